/*
 * Tests for the grip corner and turns each pointer move of a grip drag into new frame, picture and
 * caption boxes. GripPosition puts positions into Shape1's coordinates, and each ResizeStep's Last
 * is fed to the next step.
 */
#include "ResizeGrip.h"

#include <algorithm>

namespace {

constexpr int GripReach = 15;

// A side after a move of delta, held at or above the bound unless it already lies below it.
int BoundedSide(int side, int delta, int bound) {
    // With bound 16, side 20 and delta -10 gives max(10, 16) = 16; side 10, already below, stays
    // at 10 but grows to 13 by +3.
    return std::max(side + delta, std::min(side, bound));
}

} // namespace

QPoint GripPosition(TGripSender sender, QPoint pos, const TGripGeometry& geometry) {
    if (sender == TGripSender::Corner)
        return pos + geometry.Corner - geometry.Shape1.topLeft();
    return pos;
}

bool InGrip(TGripSender sender, QPoint pos, const TGripGeometry& geometry) {
    const QPoint p = GripPosition(sender, pos, geometry);
    const QRect& s = geometry.Shape1;
    return p.x() > s.left() + s.width() - GripReach && p.y() > s.top() + s.height() - GripReach;
}

TResizeStep ResizeStep(const TResizeStepInput& in) {
    const int insetX = in.Image1.left() - in.Shape1.left();
    const int insetY = in.Image1.top() - in.Shape1.top();
    const QPoint delta = in.Pointer - in.Last;
    // The bound adds the inset on both sides, so Image1 keeps at least MinImageSide.
    const int height = BoundedSide(in.Shape1.height(), delta.y(), MinImageSide + 2 * insetY);
    const int width = BoundedSide(in.Shape1.width(), delta.x(), MinImageSide + 2 * insetX);

    TResizeStep out;
    out.Shape1 = QRect(in.Shape1.topLeft(), QSize(width, height));
    out.Image1 = QRect(in.Image1.topLeft(), QSize(width - 2 * insetX, height - 2 * insetY));
    TLayoutInput layout;
    layout.Image1 = out.Image1;
    layout.Shape1 = out.Shape1.topLeft();
    layout.Label1Left = in.Label1Left;
    layout.Label1Height = in.Label1Height;
    layout.IsEmpty = in.IsEmpty;
    layout.CaptionVisible = in.CaptionVisible;
    out.Captions = LayoutAroundPicture(layout);
    // Only the change actually made is added: a -10 move held to -6 leaves the pointer 4 pixels
    // short, made up before the box grows again.
    out.Last = in.Last + QPoint(width - in.Shape1.width(), height - in.Shape1.height());
    return out;
}

int ResizedMaxSize(QSize image1) {
    return image1.width() > image1.height() ? image1.width() : image1.height();
}
