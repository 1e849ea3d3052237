// The play panel on a real desktop: where it shows over the picture under the pointer, and that it
// follows the picture when the window is fitted to a picture of another shape.
#include "DesktopFixture.h"

namespace {

using namespace desktoptest;

// The panel is 153 x 39; it sits on the bottom edge of the picture, centred (76 of its 153 px left
// of the middle, the half rounded to even).
QPoint PanelPlace(QPoint window, QRect picture) {
    return window + QPoint(picture.left() + picture.width() / 2 - 76, picture.bottom() + 1 - 39);
}

class Panel : public DesktopTest {
protected:
    void Start() {
        const QString wide = MakeBmp(program->ScratchFolder() + "wide.bmp", {400, 300}, QColor(200, 40, 40));
        const QString tall = MakeBmp(program->ScratchFolder() + "tall.bmp", {300, 400}, QColor(40, 40, 200));
        program->WritePlayList("1", {wide, tall});
        program->WriteListIni("[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=70\r\nLeft=60\r\n");
        program->Start();
        ASSERT_NE(WindowAt(place), 0u) << "the window is not at its stored place";
    }
    // The panel's place and size once it shows there; the last seen otherwise.
    std::optional<QRect> PanelOnceAt(QPoint at) {
        std::optional<QRect> seen;
        WaitUntil([&] {
            const auto panel = program->PlayPanel();
            seen = panel ? display->Geometry(*panel) : std::nullopt;
            return seen && seen->topLeft() == at;
        });
        return seen;
    }

    const QPoint place{60, 70};
};

TEST_F(Panel, ShowsOnTheBottomEdgeOfThePictureUnderThePointer) {
    Start();
    // The 400 x 300 picture fitted to 320 x 240 with an inset of 9.
    display->MouseMove(place + QPoint(100, 100));
    const QPoint expected = PanelPlace(place, QRect(9, 9, 320, 240));
    EXPECT_EQ(PanelOnceAt(expected), QRect(expected, QSize(153, 39)));
    display->MouseMove({1000, 740});
    EXPECT_TRUE(WaitUntil([&] { return !program->PlayPanel(); })) << "the panel hides with the pointer gone";
}

TEST_F(Panel, FollowsThePictureWhenTheNextOneHasAnotherShape) {
    Start();
    const QColor red(200, 40, 40);
    display->MouseMove(place + QPoint(100, 100));
    ASSERT_TRUE(Near(PixelOnceNear(place + QPoint(100, 100), red), red)) << "the first picture does not show";
    const QPoint wide = PanelPlace(place, QRect(9, 9, 320, 240));
    ASSERT_EQ(PanelOnceAt(wide), QRect(wide, QSize(153, 39)));
    // The panel's next button; the pointer stays there, on the picture, as the tall one comes. The
    // click waits until the panel shows it is hovered: its grey body at 170 of 255 over the red.
    display->MouseGlide(place + QPoint(100, 100), wide + QPoint(124, 19), 4);
    const QColor hovered((117 * 170 + 200 * 85) / 255, (117 * 170 + 40 * 85) / 255,
                         (117 * 170 + 40 * 85) / 255);
    ASSERT_TRUE(Near(PixelOnceNear(wide + QPoint(5, 19), hovered), hovered)) << "the panel is not hovered";
    display->Click(wide + QPoint(124, 19), 1);
    const QPoint tall = PanelPlace(place, QRect(9, 9, 240, 320));
    EXPECT_EQ(PanelOnceAt(tall), QRect(tall, QSize(153, 39)));
}

} // namespace
