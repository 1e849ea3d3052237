/*
 * Builds and positions a window's eight frame controls. Place walks the parts in enum order and
 * makes a TImage per corner and a TTiledPanel per edge on first use. It gives each control its
 * tile only when the cache key differs, then sets its geometry and shows it. The handles are
 * QPointers, so they turn null if the window deletes the controls. Remove deletes the controls and
 * clears the handles, so the next Place builds them anew.
 */
#include "FrameControls.h"

#include "Controls.h"
#include "FrameTiles.h"
#include "TiledPanel.h"

namespace {

const char* ControlName(TFramePart part) {
    // Indexed by TFramePart, so the order must match the enum; these become the controls' object
    // names.
    static const char* const names[FramePartCount] = {"imTopLeft", "imTopRight", "imBotLeft", "imBotRight",
                                                      "tpTop",     "tpLeft",     "tpBot",     "tpRight"};
    return names[static_cast<int>(part)];
}

} // namespace

void TFrameControls::Place(const TFrameTiles& tiles, const TFrameRects& rects) {
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        const QImage& tile = tiles.Tile(part);
        QWidget* control = nullptr;
        if (IsCorner(part)) {
            TImage* corner = FCorners[part];
            // A null handle means the corner was never made or has been deleted since.
            const bool made = !corner;
            if (made) {
                corner = new TImage(FWindow, QString::fromLatin1(ControlName(part)));
                corner->SetStretch(false);
                corner->SetProportional(false);
                corner->SetCenter(false);
                // Presses on the frame do nothing (the window routes the grip corner's itself).
                corner->setAttribute(Qt::WA_NoMousePropagation);
                FCorners[part] = corner;
            }
            // Equal cache keys mean the same image data, so an unchanged frame re-laid out skips
            // SetPicture.
            if (corner->Picture().cacheKey() != tile.cacheKey())
                corner->SetPicture(tile);
            // Fires only for a newly made bottom-right corner, and only when a callback is set.
            if (made && part == TFramePart::BotRight && BotRightMade)
                BotRightMade(corner);
            control = corner;
        } else {
            TTiledPanel* edge = FEdges[part];
            if (!edge) {
                // Made after the corners, so it lies above them.
                edge = new TTiledPanel(FWindow, QString::fromLatin1(ControlName(part)));
                FEdges[part] = edge;
            }
            if (edge->Tile().cacheKey() != tile.cacheKey())
                edge->SetTile(tile);
            control = edge;
        }
        control->setGeometry(rects[part]);
        control->show();
    }
}

void TFrameControls::Remove() {
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        // Deleting a null pointer does nothing, so Remove may run when no control was ever built.
        delete FCorners[part].data();
        delete FEdges[part].data();
        FCorners[part] = nullptr;
        FEdges[part] = nullptr;
    }
}
