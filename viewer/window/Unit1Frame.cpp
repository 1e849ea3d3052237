#include "Controls.h"
#include "Unit1.h"

namespace {

// Counts the frame's own SetFrameWidth while it runs, so the build it nests stops there.
class TNesting {
public:
    explicit TNesting(int& depth) : FDepth(depth) { ++FDepth; }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

private:
    int& FDepth;
};

} // namespace

void TForm1::BuildFrame(TForm1* Window, bool Reload) {
    TForm1& w = *Window;
    TFrameTiles& tiles = w.FFrameTiles;
    if (w.FImageFrame.isEmpty()) {
        w.FFrame->Remove();
        tiles.SetFolder(QString());
        w.RefreshShape();
        return;
    }
    tiles.SetMaxTileSide(FrameTileBound(w.screen()));
    try {
        if (Reload && tiles.Folder() != w.FImageFrame) {
            tiles.SetFolder(w.FImageFrame);
        } else {
            // A folder set without reading (start-up), or read again on purpose: every tile is read.
            if (Reload || tiles.Folder() != w.FImageFrame)
                tiles.Restore(w.FImageFrame);
            tiles.LoadMissing();
        }
    } catch (...) {
        // With no frame read before, the window has none to show: it takes the plain frame, as with
        // a folder that is gone, so the error is seen once rather than at every later fit.
        if (!tiles.Loaded()) {
            w.FImageFrame.clear();
            tiles.SetFolder(QString());
            w.FFrame->Remove();
            w.RefreshShape();
        }
        throw;
    }
    if (!tiles.Loaded())
        return;
    const TFrameSizes sizes = tiles.Sizes();
    const TFrameLayout layout =
        LayOutFrame(w.Shape1->geometry(), w.Image1->geometry(), w.FFrameWidth, &sizes);
    if (layout.FrameWidthChanged && w.FFrameWidthNesting == 0) {
        const TNesting nesting(w.FFrameWidthNesting);
        w.SetFrameWidth(layout.FrameWidth);
    }
    w.FFrame->Place(tiles, w.Shape1->geometry());
    w.RefreshShape();
}

void TForm1::SetFrameWidth(int Value) {
    FFrameWidth = Value;
    const TFrameInset inset = InsetPicture(Shape1->pos(), Image1->size(), Value);
    Shape1->setGeometry(inset.Shape1);
    Image1->setGeometry(inset.Image1);
    NormalizeImage(this);
}

void TForm1::SetImageFrame(const QString& Value) {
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
