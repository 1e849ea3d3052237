#include "WindowLayout.h"

#include "Fitting.h"
#include "PultPlace.h"

#include <utility>

namespace {

QSize PictureArea(const TWindowLayoutInput& in) {
    if (!in.Fit || in.IsEmpty)
        return in.Image1.size();
    return in.RealSize ? in.Picture : FitPictureSize(in.Picture.width(), in.Picture.height(), in.MaxSize);
}

// The picture in the rectangle: inset by the frame width when it was set, else where it stands,
// with the same margins on the right and at the bottom.
TFrameInset Inset(const TWindowLayoutInput& in, QSize area) {
    if (in.InsetByFrameWidth)
        return InsetPicture(in.Shape1, area, in.FrameWidth);
    const QRect image1(in.Image1.topLeft(), area);
    return {image1, AroundPicture(in.Shape1, image1)};
}

// The window takes the size of its visible controls, as far as their places reach.
QSize WindowSize(const TWindowLayout& out, const TWindowLayoutInput& in) {
    QRect bounds = out.Shape1.united(out.Image1);
    if (out.Tiled)
        for (const QRect& part : out.Frame.Items)
            bounds = bounds.united(part);
    const std::pair<QPoint, TShownSize> labels[] = {
        {out.Label1, in.Label1}, {out.Label3, in.Label3}, {out.Loading, in.Loading}};
    for (const auto& [place, label] : labels)
        if (label.Shown)
            bounds = bounds.united(QRect(place, label.Size));
    bounds = bounds.united(in.Others);
    return bounds.isEmpty() ? QSize() : QSize(bounds.right() + 1, bounds.bottom() + 1);
}

} // namespace

TWindowLayout LayOutWindow(const TWindowLayoutInput& in) {
    const QSize area = PictureArea(in);
    const TFrameInset inset = Inset(in, area);
    const TFrameLayout frame =
        LayOutFrame(inset.Shape1, inset.Image1, in.FrameWidth, in.Tiles ? &*in.Tiles : nullptr);

    TWindowLayout out;
    out.FrameWidth = frame.FrameWidth;
    out.Image1 = frame.Image1;
    // At real size, or where the picture cannot be fitted, it keeps its own size.
    out.Resample = in.Fit && !in.IsEmpty && !in.RealSize && area != in.Picture && !area.isEmpty();
    out.Shape1 = frame.Shape1;
    out.Tiled = frame.Tiled;
    out.Frame = frame.Parts;

    TLayoutInput captions;
    captions.Image1 = out.Image1;
    captions.Shape1 = out.Shape1.topLeft();
    captions.Label1Left = in.Label1Left;
    captions.Label1Height = in.Label1.Size.height();
    captions.IsEmpty = in.IsEmpty;
    captions.CaptionVisible = in.CaptionVisible;
    const TLayout around = LayoutAroundPicture(captions);
    out.Label1 = around.Label1;
    out.Label3 = around.Label3;
    out.Loading = around.lLoading;

    out.Panel = PultPosition(QPoint(0, 0), out.Image1, in.Panel);
    out.Window = WindowSize(out, in);
    return out;
}
