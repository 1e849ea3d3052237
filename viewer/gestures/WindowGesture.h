#pragma once

#include "HoverOpacity.h"
#include "ResizeGrip.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

// The pointer on a picture window: moving it by its picture, resizing it by its grip corner,
// hovering, the double click and the picture's menu. Each event goes in with what the window shows
// at that moment and comes back as what the window is to do; the window's widgets stay out of it.

// The part of the window the pointer is on.
enum class TPointerPart {
    Picture, // Image1
    Shape,   // Shape1, the frame rectangle
    Corner,  // imBotRight, the frame's corner tile over the grip
    Caption  // Label1, its shadow Label3, or lLoading
};

// The window as a gesture reads it, in the window's coordinates.
struct TGestureWindow {
    QRect Shape1;
    QRect Image1;
    QPoint Corner; // top-left of imBotRight when it reports
    int Label1Left = 0;
    int Label1Height = 0;
    bool IsEmpty = false;
    bool CaptionVisible = true;
    // The screen top-lefts of the other picture windows, in list order: asked only once a move
    // needs them, since each may be a round trip to the window system.
    std::function<QList<QPoint>()> OtherWindows;
};

enum class TPointerCursor { Default, Grip };

// What the window does after an event, in this order.
struct TGestureAction {
    // The grip's release: the picture is fitted to the new box, the size stored and the shown item
    // loaded again at it. Every release on the frame does it, a drag or not.
    bool FinishResize = false;
    bool BeginResize = false; // the picture is drawn in proportion while its box changes
    bool Raise = false;       // shown and brought in front of the other windows
    std::optional<THover> Hover;
    std::optional<TPointerCursor> Cursor;
    std::optional<TResizeStep> ResizeTo; // with the panel following when the window is its source
    bool ShowPanel = false;              // the play panel for this window, unless it shows already
    std::optional<QPoint> MoveTo;        // screen top-left, the panel following as above
    bool WritePlace = false;             // "Top" and "Left" from where the window stands
    bool LaunchCommand = false;          // the picture's command through the shell
    bool OpenMenu = false;               // the picture's menu at the pointer
};

class TWindowGesture {
public:
    // pos in the part's coordinates. A grip drag still under way, its release lost, ends first.
    TGestureAction Press(TPointerPart part, Qt::MouseButton button, QPoint pos, const TGestureWindow& window);
    // pos in the part's coordinates, screenPos on the screen.
    TGestureAction Move(TPointerPart part, Qt::MouseButtons buttons, QPoint pos, QPoint screenPos,
                        const TGestureWindow& window);
    TGestureAction Release(TPointerPart part);
    // A double click on the picture; Qt sends it in place of the second press. On the frame a
    // double click is a press.
    TGestureAction DoubleClick();
    // The picture's menu opens on the press and takes its release: the press's gesture ends here as
    // at a release.
    TGestureAction ContextMenu();
    TGestureAction Enter(TPointerPart part);
    TGestureAction Leave(TPointerPart part);

    // A drag seen over the picture: a file drop, or one of the program's controls dragged there.
    void DragSeen() { FDragging = true; }
    // Only the end of a file drop on the window clears it.
    void DropEnded() { FDragging = false; }

    // Whether the window moves itself: a move or a grip drag is under way.
    bool MovingWindow() const { return FStartDrag || FResizeStart; }
    // Whether a failed resize step is the first of its drag: the error shows once per drag.
    bool FirstErrorOfDrag();

    // The state, as the window's handlers name it.
    int MX() const { return FMX; }
    int MY() const { return FMY; }
    int Movetag() const { return FMovetag; }
    bool StartDrag() const { return FStartDrag; }
    bool ResizeStart() const { return FResizeStart; }
    bool Dragging() const { return FDragging; }

private:
    TGestureAction GripPress(TPointerPart part, QPoint pos, const TGestureWindow& window);
    TGestureAction GripMove(TPointerPart part, QPoint pos, const TGestureWindow& window);
    void EndMove();

    // MX, MY: the press point on the picture, or where the last grip step left the pointer.
    int FMX = 0;
    int FMY = 0;
    // Set to 100 by a press on the picture and back to 0 by whatever ends that press. Neither a
    // count nor a stray constant but a tag: a move carries the window only while it holds exactly 100.
    int FMovetag = 0;
    bool FStartDrag = false;   // the pointer has left the press point: the window follows it
    bool FResizeStart = false; // a grip drag is under way
    // A drag was seen over the picture: a move with the left button held or a drop. While set,
    // entering the picture does not bring up the play panel.
    bool FDragging = false;
    QPoint FGrabOffset; // the press on the picture, in the window's coordinates
    bool FResizeErrorShown = false;
};
