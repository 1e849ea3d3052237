#pragma once

#include "FrameGeometry.h"

#include <QPointer>
#include <functional>

class QWidget;
class TFrameTiles;
class TImage;
class TTiledPanel;

// The eight controls of a window's image frame, made on demand with the window as their parent
// (imTopLeft, imTopRight, imBotLeft, imBotRight, tpTop, tpLeft, tpBot, tpRight). The corners lie
// above what the window showed before them, the edges above the corners. The window owns them:
// they go with it, or with Remove.
class TFrameControls {
public:
    explicit TFrameControls(QWidget* window) : FWindow(window) {}

    // Places the controls where the window's layout puts them, making those that are missing and
    // giving each the tile the set holds; a control whose tile did not change keeps its picture, so
    // nothing is repainted or scanned again for it.
    void Place(const TFrameTiles& tiles, const TFrameRects& rects);
    // Frees the eight controls: the plain frame shows.
    void Remove();

    bool Built() const { return !FCorners[TFramePart::TopLeft].isNull(); }
    TImage* Corner(TFramePart part) const { return FCorners[part]; }
    TTiledPanel* Edge(TFramePart part) const { return FEdges[part]; }

    // Called when the bottom-right corner is made: the window routes its mouse events to Shape1's
    // handlers, as it lies over the resize grip.
    std::function<void(TImage*)> BotRightMade;

private:
    QWidget* FWindow;
    TFrameParts<QPointer<TImage>> FCorners;
    TFrameParts<QPointer<TTiledPanel>> FEdges;
};
