/*
 * Replays scripted pointer events through one TWindowGesture and compares each returned
 * TGestureAction, flattened by Describe into words, with the expected text. The harness plays the
 * window's part: it turns each position into a screen point, applies every ResizeTo to the
 * TGestureWindow and every MoveTo to the window's place on the screen. The sequences cover the
 * three-pixel start of a move, snapping, grip resizing from the picture, frame and corner,
 * hovering, and the events that cut a gesture short, and each must leave the gesture idle. A
 * separate test checks that the resize error flag fires once per grip drag.
 */
#include "WindowGesture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

using Part = TPointerPart;

// One pointer event, as the window hands it to its gesture.
struct TEvent {
    // On matters for Press, Move, Release, Enter and Leave, and Pos only for Press and Move; the
    // other kinds reach the gesture without either.
    enum Kind { Press, Move, Release, DoubleClick, Menu, Enter, Leave, DragSeen, DropEnded } Kind;
    Part On = Part::Picture;
    Qt::MouseButtons Buttons = Qt::NoButton;
    QPoint Pos; // in the coordinates of the part it is on
};

TEvent Press(Part on, Qt::MouseButton button, QPoint pos) {
    return {TEvent::Press, on, button, pos};
}
TEvent Move(Part on, Qt::MouseButtons buttons, QPoint pos) {
    return {TEvent::Move, on, buttons, pos};
}
TEvent Release(Part on) {
    return {TEvent::Release, on};
}
TEvent Enter(Part on) {
    return {TEvent::Enter, on};
}
TEvent Leave(Part on) {
    return {TEvent::Leave, on};
}
const TEvent DoubleClick{TEvent::DoubleClick};
const TEvent Menu{TEvent::Menu};
const TEvent DragSeen{TEvent::DragSeen};
const TEvent DropEnded{TEvent::DropEnded};

const Qt::MouseButton L = Qt::LeftButton;
const Qt::MouseButton R = Qt::RightButton;
const Qt::MouseButtons None = Qt::NoButton;

// The window of every sequence: a 200 x 150 frame at (100, 100) on the screen around a picture
// inset by 3, so the picture's own corner reaches into the grip (x > 185, y > 135); the corner
// tile at (190, 140).
const QPoint GripOnPicture(190, 140);
// GripOnCorner is in the corner tile's own coordinates and GripOnShape in the frame's, five pixels
// in from the far corner of the 200 x 150 frame.
const QPoint GripOnCorner(5, 5);
const QPoint GripOnShape(195, 145);

// What an action does, in the order the window does it; "[moving]" while the window moves itself.
std::string Describe(const TGestureAction& a, bool moving) {
    QStringList parts;
    if (a.FinishResize)
        parts << "finish";
    if (a.BeginResize)
        parts << "begin";
    if (a.Raise)
        parts << "raise";
    if (a.Hover)
        parts << (*a.Hover == THover::Enter ? "hover:enter" : "hover:leave");
    if (a.Cursor)
        parts << (*a.Cursor == TPointerCursor::Grip ? "cursor:grip" : "cursor:default");
    if (a.ResizeTo)
        parts << QString("resize:%1x%2").arg(a.ResizeTo->Shape1.width()).arg(a.ResizeTo->Shape1.height());
    if (a.ShowPanel)
        parts << "panel";
    if (a.MoveTo)
        parts << QString("move:%1,%2").arg(a.MoveTo->x()).arg(a.MoveTo->y());
    if (a.WritePlace)
        parts << "write-place";
    if (a.LaunchCommand)
        parts << "launch";
    if (a.OpenMenu)
        parts << "menu";
    // An action with no field set reads "nothing"; MovingWindow is asked after the event, so
    // "[moving]" shows the state that event left behind.
    if (parts.isEmpty())
        parts << "nothing";
    if (moving)
        parts << "[moving]";
    return parts.join(' ').toStdString();
}

struct TStep {
    TEvent Event;
    const char* Expected;
};

struct TSequence {
    const char* Name;
    std::vector<TStep> Steps;
    QList<QPoint> Others; // the other windows' top-lefts
};

void PrintTo(const TSequence& c, std::ostream* os) {
    *os << c.Name;
}

// Feeds the events to one gesture, doing to the window what a resize or move asks, as the window
// would, so each event sees the window the earlier ones left.
class GestureSequence : public ::testing::TestWithParam<TSequence> {};

TEST_P(GestureSequence, EachEventGivesItsActionAndEveryGestureEnds) {
    const TSequence& c = GetParam();
    TWindowGesture gesture;
    QPoint onScreen(100, 100);
    TGestureWindow window;
    window.Shape1 = QRect(0, 0, 200, 150);
    window.Image1 = QRect(3, 3, 194, 144);
    // The corner tile's top-left in frame coordinates; the harness keeps it 9 left of and above
    // the frame's bottomRight after every resize.
    window.Corner = QPoint(190, 140);
    window.Label1Left = 3;
    window.Label1Height = 13;
    // The gesture gets the other windows' top-lefts for snapping through this callback, which
    // hands back the sequence's Others.
    window.OtherWindows = [&c] {
        return c.Others;
    };
    for (size_t i = 0; i < c.Steps.size(); ++i) {
        const TEvent& e = c.Steps[i].Event;
        // Picture positions count from the picture, so its inset is added: (24,20) with the window
        // at (100,100) and the picture at (3,3) is (127,123) on the screen. Other parts' positions
        // are taken as counted from the window.
        const QPoint screen = onScreen + e.Pos + (e.On == Part::Picture ? window.Image1.topLeft() : QPoint());
        // Press takes one button: right when the event holds it, otherwise left, so an event with
        // no buttons counts as left.
        const Qt::MouseButton button = e.Buttons.testFlag(R) ? R : L;
        TGestureAction a;
        switch (e.Kind) {
        case TEvent::Press:
            a = gesture.Press(e.On, button, e.Pos, window);
            break;
        case TEvent::Move:
            a = gesture.Move(e.On, e.Buttons, e.Pos, screen, window);
            break;
        case TEvent::Release:
            a = gesture.Release(e.On);
            break;
        case TEvent::DoubleClick:
            a = gesture.DoubleClick();
            break;
        case TEvent::Menu:
            a = gesture.ContextMenu();
            break;
        case TEvent::Enter:
            // In the Enter sequence the panel comes with Enter only sometimes: after the move with
            // the left button held, and after DragSeen, Enter gives hover:enter alone until
            // DropEnded.
            a = gesture.Enter(e.On);
            break;
        case TEvent::Leave:
            a = gesture.Leave(e.On);
            break;
        // DragSeen and DropEnded return no action, so a stays empty and is described as "nothing".
        case TEvent::DragSeen:
            gesture.DragSeen();
            break;
        case TEvent::DropEnded:
            gesture.DropEnded();
            break;
        }
        EXPECT_EQ(Describe(a, gesture.MovingWindow()), c.Steps[i].Expected) << "step " << i + 1;
        if (a.ResizeTo) {
            window.Shape1 = a.ResizeTo->Shape1;
            window.Image1 = a.ResizeTo->Image1;
            // QRect::bottomRight is one pixel in from the far edges, so a 210 x 160 frame puts the
            // corner at (200, 150), the same 9-pixel step that gives (190, 140) for 200 x 150.
            window.Corner = window.Shape1.bottomRight() - QPoint(9, 9); // the frame moves its corner along
        }
        // Later screen positions count from the new place: after move:104,100 the picture position
        // (22,20) is screen x 129, two right of the last 127, so the window goes to 106.
        if (a.MoveTo)
            onScreen = *a.MoveTo;
    }
    // Whatever ended it, each sequence must leave no window move running and ResizeStart false.
    EXPECT_FALSE(gesture.MovingWindow()) << "a gesture was left running";
    EXPECT_FALSE(gesture.ResizeStart());
    EXPECT_NE(gesture.Movetag(), 100);
}

// Expected sizes follow the window at each step: the first frame drag leaves 200 x 160, so the
// corner's +10,+20 gives 210 x 180, and the picture's grip at (190,140) dragged +10,+10 gives 210
// x 160 from 200 x 150. A move needs more than three pixels on one axis: (23,17) from (20,20)
// moves nothing, (24,20) gives 104,100. With Others at (300,108), a wanted top of 105 is 3 short
// and is caught at 108.
INSTANTIATE_TEST_SUITE_P(
    Cases, GestureSequence,
    ::testing::Values(
        TSequence{"AClickWritesThePlace",
                  {{Press(Part::Picture, L, {20, 20}), "raise"}, {Release(Part::Picture), "write-place"}}},
        TSequence{"AMoveStartsPastThreePixelsAndKeepsThePointerOnThePicture",
                  {{Press(Part::Picture, L, {20, 20}), "raise"},
                   {Move(Part::Picture, L, {23, 17}), "cursor:default panel"},
                   {Move(Part::Picture, L, {24, 20}), "cursor:default panel move:104,100 [moving]"},
                   // Positions on the picture now count from the window's new place.
                   {Move(Part::Picture, L, {22, 20}), "cursor:default panel move:106,100 [moving]"},
                   {Release(Part::Picture), "write-place"}}},
        TSequence{"AMoveCatchesTheTopOfAnotherWindow",
                  {{Press(Part::Picture, L, {20, 20}), "raise"},
                   {Move(Part::Picture, L, {20, 25}), "cursor:default panel move:100,108 [moving]"},
                   {Release(Part::Picture), "write-place"}},
                  {{300, 108}}},
        TSequence{"TheRightButtonMovesNothingAndItsMenuEndsThePress",
                  {{Press(Part::Picture, R, {20, 20}), "raise"},
                   {Menu, "write-place menu"},
                   {Move(Part::Picture, R, {20, 70}), "cursor:default panel"}}},
        TSequence{"ARightPressOnThePicturesGripGripsNothingAndTheMenuEndsIt",
                  {{Press(Part::Picture, R, GripOnPicture), "raise"},
                   {Menu, "write-place menu"},
                   {Move(Part::Picture, None, GripOnPicture + QPoint(2, 2)), "cursor:grip"},
                   {Move(Part::Picture, None, {50, 50}), "cursor:default panel"},
                   {Press(Part::Picture, L, {50, 50}), "raise"},
                   {Release(Part::Picture), "write-place"}}},
        TSequence{
            "TheMenuDuringAGripDragEndsIt",
            {{Press(Part::Picture, L, GripOnPicture), "begin raise [moving]"},
             {Move(Part::Picture, L, GripOnPicture + QPoint(10, 10)), "cursor:grip resize:210x160 [moving]"},
             {Menu, "finish menu"},
             {Move(Part::Picture, None, GripOnPicture + QPoint(20, 20)), "cursor:grip"}}},
        TSequence{
            "AGripDragOnThePictureResizesFromStepToStep",
            {{Press(Part::Picture, L, GripOnPicture), "begin raise [moving]"},
             {Move(Part::Picture, L, GripOnPicture + QPoint(10, 10)), "cursor:grip resize:210x160 [moving]"},
             {Move(Part::Picture, L, GripOnPicture + QPoint(15, 10)), "cursor:grip resize:215x160 [moving]"},
             {Move(Part::Picture, L, {50, 50}), "cursor:default resize:60x60 [moving]"},
             {Release(Part::Picture), "finish"}}},
        TSequence{
            "AnyButtonGripsOnTheFrameAndItsCorner",
            {{Press(Part::Shape, R, GripOnShape), "begin [moving]"},
             {Move(Part::Shape, R, GripOnShape + QPoint(0, 10)), "cursor:grip resize:200x160 [moving]"},
             {Release(Part::Shape), "finish"},
             {Press(Part::Corner, L, GripOnCorner), "begin [moving]"},
             {Move(Part::Corner, L, GripOnCorner + QPoint(10, 20)), "cursor:grip resize:210x180 [moving]"},
             {Release(Part::Corner), "finish"}}},
        TSequence{"EveryReleaseOnTheFrameFitsAndReloads",
                  {{Press(Part::Shape, L, {10, 10}), "nothing"},
                   {Move(Part::Shape, L, {12, 10}), "cursor:default"},
                   {Release(Part::Shape), "finish"}}},
        TSequence{"APressWithoutItsReleaseEndsTheGripDragFirst",
                  {{Press(Part::Picture, L, GripOnPicture), "begin raise [moving]"},
                   {Press(Part::Picture, L, {20, 20}), "finish raise"},
                   {Move(Part::Picture, L, {20, 60}), "cursor:default panel move:100,140 [moving]"},
                   {Release(Part::Picture), "write-place"},
                   {Press(Part::Shape, L, GripOnShape), "begin [moving]"},
                   {Press(Part::Shape, L, {10, 10}), "finish"},
                   {Move(Part::Shape, L, {30, 30}), "cursor:default"},
                   {Release(Part::Shape), "finish"}}},
        TSequence{"AMoveWithoutTheLeftButtonEndsAMoveThatLostItsRelease",
                  {{Press(Part::Picture, L, {20, 20}), "raise"},
                   {Move(Part::Picture, L, {20, 60}), "cursor:default panel move:100,140 [moving]"},
                   {Move(Part::Picture, None, {20, 80}), "cursor:default panel"},
                   {Move(Part::Picture, L, {20, 120}), "cursor:default panel"}}},
        TSequence{"ADoubleClickEndsAMove",
                  {{Press(Part::Picture, L, {20, 20}), "raise"},
                   {Move(Part::Picture, L, {20, 60}), "cursor:default panel move:100,140 [moving]"},
                   {DoubleClick, "launch"},
                   {Move(Part::Picture, L, {20, 90}), "cursor:default panel"},
                   {Release(Part::Picture), "write-place"}}},
        TSequence{
            "ADoubleClickEndsAGripDrag",
            {{Press(Part::Picture, L, GripOnPicture), "begin raise [moving]"},
             {Move(Part::Picture, L, GripOnPicture + QPoint(10, 10)), "cursor:grip resize:210x160 [moving]"},
             {DoubleClick, "finish launch"},
             {Move(Part::Picture, L, {50, 50}), "cursor:default panel"},
             {Release(Part::Picture), "write-place"}}},
        TSequence{"LeavingThePictureEndsAMove",
                  {{Press(Part::Picture, L, {20, 20}), "raise"},
                   {Move(Part::Picture, L, {20, 60}), "cursor:default panel move:100,140 [moving]"},
                   {Leave(Part::Picture), "hover:leave"},
                   {Move(Part::Picture, L, {20, 90}), "cursor:default panel"}}},
        TSequence{"EnteringThePictureShowsThePanelUnlessADragWasSeen",
                  {{Enter(Part::Picture), "hover:enter panel"},
                   {Move(Part::Picture, L, {20, 20}), "cursor:default panel"},
                   {Enter(Part::Picture), "hover:enter"},
                   {DropEnded, "nothing"},
                   {Enter(Part::Picture), "hover:enter panel"},
                   {DragSeen, "nothing"},
                   {Enter(Part::Picture), "hover:enter"}}},
        TSequence{"TheFrameAndCaptionsHover",
                  {{Enter(Part::Shape), "hover:enter"},
                   {Leave(Part::Shape), "hover:leave cursor:default"},
                   {Enter(Part::Corner), "hover:enter"},
                   {Leave(Part::Corner), "hover:leave cursor:default"},
                   {Enter(Part::Caption), "hover:enter"},
                   {Press(Part::Caption, L, {2, 2}), "nothing"},
                   {Leave(Part::Caption), "hover:leave"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// FirstErrorOfDrag answers true only the first time within a grip drag; after the Release, the
// next grip Press makes it true once more.
TEST(GestureResizeError, ShowsOncePerGripDrag) {
    TWindowGesture gesture;
    TGestureWindow window;
    window.Shape1 = QRect(0, 0, 200, 150);
    window.Image1 = QRect(9, 9, 182, 132);
    for (int drag = 0; drag < 2; ++drag) {
        gesture.Press(Part::Shape, L, GripOnShape, window);
        EXPECT_TRUE(gesture.FirstErrorOfDrag());
        EXPECT_FALSE(gesture.FirstErrorOfDrag());
        gesture.Release(Part::Shape);
    }
}

} // namespace
