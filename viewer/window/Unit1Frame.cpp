/*
 * Reads the frame's tiles and lays the window out around its picture. Every path goes through
 * LayOut: ReadFrameTiles brings FFrameTiles in line with FImageFrame, LayoutInput gathers the
 * geometry of the picture, captions, loading label, frame tiles and panel, LayOutWindow computes
 * the result, and ApplyLayout moves the controls to it. A tile read error is held while the layout
 * is still applied, and the caller raises it afterwards. CreateFrame must make FFrame before any
 * layout, since both LayoutInput and ApplyLayout use it.
 */
#include "Controls.h"
#include "GlimmoraProgram.h"
#include "Pult.h"
#include "Resampler.h"
#include "Unit1.h"

void TForm1::BuildFrame(TForm1* Window, bool Reload) {
    if (const std::exception_ptr failure =
            Window->LayOut({.Fit = false, .FrameWidth = std::nullopt, .Reload = Reload}))
        std::rethrow_exception(failure);
}

void TForm1::SetFrameWidth(int Value) {
    // Takes the fitting path, so the picture is fitted with the new width as its inset and the
    // stored size is written.
    Normalize(Value);
}

void TForm1::SetImageFrame(const QString& Value) {
    // The same folder is only re-laid out, reading just the tiles not read yet; a new folder reads
    // every tile.
    if (Value == FImageFrame) {
        BuildFrame(this, false);
        return;
    }
    FImageFrame = Value;
    BuildFrame(this, true);
}

void TForm1::CreateFrame() {
    FFrame = std::make_unique<TFrameControls>(this);
    // The grip corner lies over Shape1's resize grip: its mouse events go where Shape1's go.
    FFrame->BotRightMade = [this](TImage* corner) {
        corner->installEventFilter(this);
    };
}

void TForm1::ReadFrameTiles(bool Reload) {
    TFrameTiles& tiles = FFrameTiles;
    // With no folder, nothing is read, so this path never raises.
    if (FImageFrame.isEmpty()) {
        tiles.SetFolder(QString());
        return;
    }
    tiles.SetMaxTileSide(FrameTileBound(screen()));
    try {
        // Cases: a reload to a new folder calls SetFolder; a reload of the same folder calls
        // Restore and then LoadMissing; without a reload, a changed folder calls Restore and then
        // LoadMissing, and an unchanged one calls only LoadMissing.
        if (Reload && tiles.Folder() != FImageFrame) {
            tiles.SetFolder(FImageFrame);
        } else {
            // A folder set without reading (start-up), or read again on purpose: every tile is read.
            if (Reload || tiles.Folder() != FImageFrame)
                tiles.Restore(FImageFrame);
            tiles.LoadMissing();
        }
    } catch (...) {
        // With no frame read before, the window has none to show: it takes the plain frame, as with
        // a folder that is gone, so the error is seen once rather than at every later fit.
        if (!tiles.Loaded()) {
            FImageFrame.clear();
            tiles.SetFolder(QString());
        }
        throw;
    }
}

std::exception_ptr TForm1::LayOut(const TLayoutRequest& request) {
    std::exception_ptr failure;
    try {
        ReadFrameTiles(request.Reload);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs even after a read failure, so the window is still laid out; the error goes back to the
    // caller.
    ApplyLayout(LayOutWindow(LayoutInput(request)));
    return failure;
}

TWindowLayoutInput TForm1::LayoutInput(const TLayoutRequest& request) const {
    TWindowLayoutInput in;
    in.Shape1 = Shape1->pos();
    in.Image1 = Image1->geometry();
    in.Fit = request.Fit;
    in.IsEmpty = IsEmpty;
    in.Picture = Image1->Picture().size();
    in.RealSize = RealSize;
    in.MaxSize = MaxSize;
    // For example, SetFrameWidth(4) gives width 4 with the inset, while BuildFrame keeps
    // FFrameWidth and no inset.
    in.FrameWidth = request.FrameWidth.value_or(FFrameWidth);
    in.InsetByFrameWidth = request.FrameWidth.has_value();
    if (FFrameTiles.Loaded())
        in.Tiles = FFrameTiles.Sizes();
    in.Label1Left = Label1->x();
    in.Label1 = {Label1->size(), Label1->isVisibleTo(this)};
    in.Label3 = {Label3->size(), Label3->isVisibleTo(this)};
    in.Loading = {lLoading->size(), lLoading->isVisibleTo(this)};
    in.CaptionVisible = CaptionVisible;
    QList<const QWidget*> placed{Shape1, Image1, Label1, Label3, lLoading};
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        placed << FFrame->Corner(part) << FFrame->Edge(part);
    }
    in.Others = ControlsBounds(placed);
    if (Program().PultForm && Program().PultForm->SourceForm() == this)
        in.Panel = Program().PultForm->size();
    return in;
}

void TForm1::ApplyLayout(const TWindowLayout& layout) {
    if (layout.Resample)
        Image1->SetPicture(ResampleCubic(Image1->Picture(), layout.Image1.size()));
    // The layout's width replaces the stored one, so a value the layout chose outlasts the one
    // requested.
    FFrameWidth = layout.FrameWidth;
    Shape1->setGeometry(layout.Shape1);
    Image1->setGeometry(layout.Image1);
    Label1->move(layout.Label1);
    Label3->move(layout.Label3);
    lLoading->move(layout.Loading);
    if (layout.Tiled)
        FFrame->Place(FFrameTiles, layout.Frame);
    else
        FFrame->Remove();
    // The panel follows only while this window is its source, placed at layout.Panel from the
    // window's screen position.
    if (Program().PultForm && Program().PultForm->SourceForm() == this)
        Program().PultForm->move(ScreenPos() + layout.Panel);
    RefreshShape(layout.Window);
}
