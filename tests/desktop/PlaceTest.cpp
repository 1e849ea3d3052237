// Where a picture window is, as a user sees it under a reparenting window manager: restored at its
// stored place, moved and snapped by the mouse, and the place written being the place on screen.
#include "DesktopFixture.h"

namespace {

using namespace desktoptest;

// The stored places are spelt with a leading zero, which the program never writes: a write of the
// same place changes the file, so the test sees that the click was handled.
QByteArray TwoWindows(QPoint first, QPoint second) {
    return QStringLiteral("[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=0%1\r\nLeft=0%2\r\n"
                          "[2]\r\nImageWidth=200\r\nImageHeight=150\r\nTop=0%3\r\nLeft=0%4\r\n")
        .arg(first.y())
        .arg(first.x())
        .arg(second.y())
        .arg(second.x())
        .toUtf8();
}

class Place : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString picture =
            MakeBmp(program->ScratchFolder() + "wide.bmp", {400, 300}, QColor(200, 40, 40));
        program->WritePlayList("1", {picture});
        program->WritePlayList("2", {picture});
    }
};

TEST_F(Place, RestoredWindowsStandAndStayAtTheirPlacesOverTwentyStarts) {
    const QPoint first(60, 70);
    const QPoint second(520, 330);
    for (int start = 0; start < 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        program->WriteListIni(TwoWindows(first, second));
        program->Start();
        ASSERT_NE(WindowAt(first, 2), 0u) << "the first window is not at its stored place";
        ASSERT_NE(WindowAt(second, 2), 0u) << "the second window is not at its stored place";
        // A plain click on the picture, without moving, writes the place it has on the screen.
        display->Click(first + QPoint(100, 100), 1);
        EXPECT_EQ(Written("1", first), first);
        display->Click(second + QPoint(60, 60), 1);
        EXPECT_EQ(Written("2", second), second);
        program->Stop();
        if (HasFailure())
            break;
    }
}

TEST_F(Place, ADragMovesTheWindowSnapsItsTopAndWritesWhereItStands) {
    const QPoint first(100, 100);
    const QPoint second(520, 330);
    program->WriteListIni(TwoWindows(first, second));
    program->Start();
    const quint64 moved = WindowAt(first, 2);
    ASSERT_NE(moved, 0u);
    ASSERT_NE(WindowAt(second, 2), 0u);

    // Grabbed at (50, 50) of the picture and let go where its top falls 6 px below the other
    // window's top: the top snaps to it, the left (far from any other left) does not.
    const QPoint grab = first + QPoint(50, 50);
    const QPoint target(150, second.y() + 6);
    display->MouseMove(grab);
    display->MouseDown(1);
    display->MouseGlide(grab, grab + (target - first), 10);
    display->MouseUp(1);
    EXPECT_EQ(Written("1", first), QPoint(target.x(), second.y()));
    EXPECT_TRUE(WaitUntil([&] {
        const auto g = display->Geometry(moved);
        return g && g->topLeft() == QPoint(target.x(), second.y());
    })) << "the window stands where the file says";
}

TEST_F(Place, AMoveOfThreePixelsLeavesTheWindowWhereItWas) {
    const QPoint first(100, 100);
    program->WriteListIni(TwoWindows(first, {520, 330}));
    program->Start();
    const quint64 window = WindowAt(first, 2);
    ASSERT_NE(window, 0u);
    const QPoint grab = first + QPoint(80, 80);
    display->MouseMove(grab);
    display->MouseDown(1);
    display->MouseGlide(grab, grab + QPoint(3, 3), 3);
    display->MouseUp(1);
    EXPECT_EQ(Written("1", first), first);
    EXPECT_EQ(display->Geometry(window)->topLeft(), first);
}

} // namespace
