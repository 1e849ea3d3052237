#include "WindowGesture.h"

#include "WindowDrag.h"

namespace {

// The value a press on the picture tags its gesture with; see FMovetag.
constexpr int PressOnPicture = 100;

TGripSender GripSenderOf(TPointerPart part) {
    switch (part) {
    case TPointerPart::Picture:
        return TGripSender::Image;
    case TPointerPart::Corner:
        return TGripSender::Corner;
    default:
        return TGripSender::Shape;
    }
}

TGripGeometry GripGeometryOf(const TGestureWindow& window) {
    return {window.Shape1, window.Corner};
}

bool InGripOf(TPointerPart part, QPoint pos, const TGestureWindow& window) {
    return InGrip(GripSenderOf(part), pos, GripGeometryOf(window));
}

} // namespace

void TWindowGesture::EndMove() {
    FMovetag = 0;
    FStartDrag = false;
}

TGestureAction TWindowGesture::GripPress(TPointerPart part, QPoint pos, const TGestureWindow& window) {
    TGestureAction a;
    if (!InGripOf(part, pos, window))
        return a;
    const QPoint p = GripPosition(GripSenderOf(part), pos, GripGeometryOf(window));
    FMX = p.x();
    FMY = p.y();
    FResizeStart = true;
    FResizeErrorShown = false;
    a.BeginResize = true;
    return a;
}

TGestureAction TWindowGesture::GripMove(TPointerPart part, QPoint pos, const TGestureWindow& window) {
    TGestureAction a;
    a.Cursor = InGripOf(part, pos, window) ? TPointerCursor::Grip : TPointerCursor::Default;
    if (!FResizeStart)
        return a;
    TResizeStepInput in;
    in.Shape1 = window.Shape1;
    in.Image1 = window.Image1;
    in.Last = QPoint(FMX, FMY);
    in.Pointer = GripPosition(GripSenderOf(part), pos, GripGeometryOf(window));
    in.Label1Left = window.Label1Left;
    in.Label1Height = window.Label1Height;
    in.IsEmpty = window.IsEmpty;
    in.CaptionVisible = window.CaptionVisible;
    a.ResizeTo = ResizeStep(in);
    FMX = a.ResizeTo->Last.x();
    FMY = a.ResizeTo->Last.y();
    return a;
}

TGestureAction TWindowGesture::Press(TPointerPart part, Qt::MouseButton button, QPoint pos,
                                     const TGestureWindow& window) {
    if (part == TPointerPart::Caption)
        return {};
    // A grip drag whose release went elsewhere ends before anything new begins.
    const bool unfinished = FResizeStart;
    FResizeStart = false;
    TGestureAction a;
    if (part == TPointerPart::Picture) {
        // The menu's button grips nothing: its menu opens on the press and takes the release.
        if (button != Qt::RightButton)
            a = GripPress(part, pos, window);
        a.Raise = true;
        FStartDrag = false;
        FMovetag = PressOnPicture;
        FMX = pos.x();
        FMY = pos.y();
        FGrabOffset = pos + window.Image1.topLeft();
    } else {
        a = GripPress(part, pos, window);
    }
    a.FinishResize = unfinished;
    return a;
}

TGestureAction TWindowGesture::Move(TPointerPart part, Qt::MouseButtons buttons, QPoint pos, QPoint screenPos,
                                    const TGestureWindow& window) {
    if (part == TPointerPart::Caption)
        return {};
    if (part != TPointerPart::Picture)
        return GripMove(part, pos, window);
    const bool left = buttons.testFlag(Qt::LeftButton);
    if (left)
        FDragging = true;
    if (FResizeStart || InGripOf(part, pos, window))
        return GripMove(part, pos, window);
    TGestureAction a;
    a.Cursor = TPointerCursor::Default;
    // No left button: whatever press began the gesture has ended, its release gone elsewhere.
    if (!left)
        EndMove();
    a.ShowPanel = true;
    if (FMovetag != PressOnPicture)
        return a;
    if (DragStarted(QPoint(FMX, FMY), pos))
        FStartDrag = true;
    if (!FStartDrag)
        return a;
    // The pointer keeps its place on the picture. Reckoned from its screen position alone: a local
    // position, or Qt's idea of where the window is, lags behind while the window manager catches up
    // with the moves asked of it, and a move reckoned from them runs ahead of the pointer.
    const QList<QPoint> others = window.OtherWindows ? window.OtherWindows() : QList<QPoint>();
    a.MoveTo = SnapToWindows(screenPos - FGrabOffset, others);
    return a;
}

TGestureAction TWindowGesture::Release(TPointerPart part) {
    TGestureAction a;
    if (part == TPointerPart::Caption)
        return a;
    if (part == TPointerPart::Picture) {
        EndMove();
        // A grip drag begun on the picture ends there without writing the place.
        a.WritePlace = !FResizeStart;
    }
    a.FinishResize = FResizeStart || part != TPointerPart::Picture;
    FResizeStart = false;
    return a;
}

TGestureAction TWindowGesture::DoubleClick() {
    // It comes as a second press: one whose first press lost its release ends that gesture.
    TGestureAction a;
    a.FinishResize = FResizeStart;
    FResizeStart = false;
    EndMove();
    a.LaunchCommand = true;
    return a;
}

TGestureAction TWindowGesture::ContextMenu() {
    TGestureAction a;
    if (FMovetag == PressOnPicture || FResizeStart)
        a = Release(TPointerPart::Picture);
    a.OpenMenu = true;
    return a;
}

TGestureAction TWindowGesture::Enter(TPointerPart part) {
    TGestureAction a;
    a.Hover = THover::Enter;
    if (part == TPointerPart::Picture) {
        EndMove();
        a.ShowPanel = !FDragging;
    }
    return a;
}

TGestureAction TWindowGesture::Leave(TPointerPart part) {
    TGestureAction a;
    a.Hover = THover::Leave;
    if (part == TPointerPart::Picture)
        EndMove();
    else if (part != TPointerPart::Caption)
        a.Cursor = TPointerCursor::Default;
    return a;
}

bool TWindowGesture::FirstErrorOfDrag() {
    const bool first = !FResizeErrorShown;
    FResizeErrorShown = true;
    return first;
}
