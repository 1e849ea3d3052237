// The mouse on a picture window on a real desktop: the right button and its menu, the corner grip,
// hover opacity and the caption's hover colour.
#include "DesktopFixture.h"

namespace {

using namespace desktoptest;

const QColor Red(200, 40, 40);

// One window at (60, 70) showing a 400 x 300 picture in a 320 x 240 box; extra keys go into its
// section. The place and the sizes are spelt with a leading zero the program never writes.
class Gesture : public DesktopTest {
protected:
    void Start(const QByteArray& extraKeys = {}) {
        program->WritePlayList("1", {MakeBmp(program->ScratchFolder() + "wide.bmp", {400, 300}, Red)});
        program->WriteListIni(Section(extraKeys));
        program->Start();
        window = WindowAt(place);
        ASSERT_NE(window, 0u) << "the window is not at its stored place";
        // The gestures begin once the picture shows: its hand-over lays the window out anew.
        display->MouseMove(place + QPoint(40, 40));
        ASSERT_TRUE(Near(PixelOnceNear(place + QPoint(40, 40), Red), Red)) << "the picture does not show";
        display->MouseMove(away);
    }
    QByteArray Section(const QByteArray& extraKeys) const {
        return "[1]\r\nImageWidth=0320\r\nImageHeight=0240\r\nTop=070\r\nLeft=060\r\n" + extraKeys;
    }
    // What the screen shows where no window is.
    QColor Background() const { return QColor(display->Screenshot().pixel(away - QPoint(20, 20))); }

    const QPoint place{60, 70};
    const QPoint away{1000, 740};
    quint64 window = 0;
};

TEST_F(Gesture, ARightClickOnThePictureOpensTheMenuAndWritesThePlace) {
    Start();
    display->Click(place + QPoint(100, 100), 3);
    EXPECT_TRUE(WaitUntil([&] { return !program->Popups().isEmpty(); })) << "no context menu";
    EXPECT_EQ(Written("1", place), place);
    display->Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return program->Popups().isEmpty(); }));
}

// With a plain frame of width 3 the picture covers part of the grip; a right press there opens the
// menu, which takes the release. Nothing may go on resizing once the menu has closed.
TEST_F(Gesture, ARightPressInTheGripLeavesNoResizeRunningBehindTheMenu) {
    Start("FrameWidth=3\r\n");
    const auto before = display->Geometry(window);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->width(), 328) << "a 320 px wide picture with an inset of 4";
    // (318, 238): on the picture, and within 14 px of the 328 x 248 frame's bottom-right corner.
    const QPoint grip = place + QPoint(318, 238);
    display->Click(grip, 3);
    ASSERT_TRUE(WaitUntil([&] { return !program->Popups().isEmpty(); })) << "no context menu";
    EXPECT_EQ(Written("1", place), place) << "the menu's click writes the place";
    display->Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return program->Popups().isEmpty(); }));
    // The pointer wanders over the picture with no button held, then a plain click.
    display->MouseGlide(grip, place + QPoint(150, 110), 8);
    program->WriteListIni(Section("FrameWidth=3\r\n"));
    display->Click(place + QPoint(150, 110), 1);
    EXPECT_EQ(Written("1", place), place);
    EXPECT_EQ(program->ListValue("1", "ImageWidth"), QString("0320")) << "no size was stored";
    EXPECT_EQ(display->Geometry(window)->size(), before->size());
}

TEST_F(Gesture, TheCornerGripResizesTheBoxAndTheReleaseStoresTheFittedSize) {
    Start();
    const auto before = display->Geometry(window);
    ASSERT_TRUE(before);
    // The frame's own corner, outside the picture (inset 9): the bottom-right of a 338 x 258 frame.
    const QPoint grip = place + QPoint(333, 253);
    display->MouseMove(grip);
    display->MouseDown(1);
    display->MouseGlide(grip, grip - QPoint(80, 60), 10);
    display->MouseUp(1);
    // The fit at the start has stored 320 x 240 already.
    std::optional<int> width;
    std::optional<int> height;
    WaitUntil([&] {
        width = program->ListInt("1", "ImageWidth");
        height = program->ListInt("1", "ImageHeight");
        return width == 240 && height == 180;
    });
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 180);
    EXPECT_TRUE(WaitUntil([&] { return display->Geometry(window)->width() == 258; }))
        << "the frame fits the 240 x 180 picture";
    EXPECT_EQ(display->Geometry(window)->topLeft(), place) << "a resize does not move the window";
}

TEST_F(Gesture, HoverMakesTheWindowOpaqueAndLeavingBringsBackItsRestingOpacity) {
    Start("MaxBlendValue=128\r\n");
    // Red at 128 of 255 over what the screen shows below.
    const QColor below = Background();
    const QColor resting((Red.red() * 128 + below.red() * 127) / 255,
                         (Red.green() * 128 + below.green() * 127) / 255,
                         (Red.blue() * 128 + below.blue() * 127) / 255);
    const QPoint probe = place + QPoint(40, 40);
    EXPECT_TRUE(Near(PixelOnceNear(probe, resting), resting)) << "resting opacity";
    display->MouseMove(probe);
    EXPECT_TRUE(Near(PixelOnceNear(probe, Red), Red)) << "opaque under the pointer";
    display->MouseMove(away);
    EXPECT_TRUE(Near(PixelOnceNear(probe, resting), resting)) << "resting again";
}

TEST_F(Gesture, HoveringTheCaptionShowsItOnBlue) {
    Start("CaptionFontSize=14\r\n");
    const QColor below = Background();
    // The caption line under the frame: find a pixel of its text and one between its glyphs.
    const QRect line(place + QPoint(8, 263), QSize(200, 16));
    std::optional<QPoint> glyph;
    std::optional<QPoint> between;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage shot = display->Screenshot();
        glyph.reset();
        between.reset();
        for (int x = line.left() + 2; x < line.right() && !(glyph && between); ++x)
            for (int y = line.top(); y <= line.bottom(); ++y) {
                const QRgb p = shot.pixel(x, y);
                if (!glyph && Near(p, Qt::white, 30))
                    glyph = QPoint(x, y);
                // The screen below, right of some text: a gap inside the caption.
                if (glyph && !between && x > glyph->x() + 3 && Near(p, below, 10) &&
                    Near(shot.pixel(x, glyph->y()), below, 10))
                    between = QPoint(x, glyph->y());
            }
        return glyph && between;
    })) << "no caption to hover";
    display->MouseMove(*glyph);
    EXPECT_TRUE(Near(PixelOnceNear(*between, Qt::blue), Qt::blue)) << "the caption's background";
    display->MouseMove(away);
    const QRgb after = PixelOnceNear(*between, below);
    // Blue left behind means the leave was missed or the shape kept; the key colour, a shape not refreshed.
    EXPECT_TRUE(Near(after, below)) << "transparent again, saw " << QColor(after).name().toStdString()
                                    << " where the screen below is " << below.name().toStdString();
}

} // namespace
