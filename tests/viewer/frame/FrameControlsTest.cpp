/*
 * Tests TFrameControls, which owns the eight child widgets of a tiled frame: four corner images
 * and four edges. Place builds them on first use under the given window; later calls only move
 * them and set their tiles. Remove deletes them, and deleting the window clears them too. PlaceOn
 * feeds Place with the rectangles FrameRects gives for a window shape, so positions here follow
 * the geometry tests. Tiles come from folders written by WriteFrame or the press test and are
 * loaded through TFrameTiles.
 */
#include "FrameControls.h"

#include "Controls.h"
#include "FrameTiles.h"
#include "JpegEncoder.h"
#include "TestSupport.h"
#include "TiledPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using enum TFramePart;

// The controls where a window with that Shape1 puts them.
void PlaceOn(TFrameControls& frame, const TFrameTiles& tiles, const QRect& shape1) {
    // The same rectangles the window would compute for Shape1 from the tiles' sizes.
    frame.Place(tiles, FrameRects(shape1, tiles.Sizes()));
}

// Frame folders of 20 px tiles, each part its own shade so a wrong tile shows.
class FrameControlsTest : public ::testing::Test {
protected:
    QString WriteFrame(const QString& name, int hue) {
        const QString folder = dir.path() + "/" + name;
        // Corners are 20 by 20, top and bottom 32 by 20, left and right 20 by 32. The value 80 +
        // 20 * i gives part 7 a value of 220, so each part differs.
        for (int i = 0; i < FramePartCount; ++i) {
            const auto part = static_cast<TFramePart>(i);
            QSize size(20, 20);
            if (part == Top || part == Bot)
                size = QSize(32, 20);
            else if (part == Left || part == Right)
                size = QSize(20, 32);
            QImage tile(size, QImage::Format_RGB32);
            tile.fill(QColor::fromHsv(hue, 200, 80 + 20 * i));
            // Each tile is saved as a JPEG at quality 95 under FrameTileName's name for its part.
            testsupport::WriteBytes(folder + "/" + FrameTileName(part), testsupport::ImageToJpeg(tile, 95));
        }
        return folder;
    }
    // Finds a control by its object name.
    QWidget* Child(const char* name) const { return window.findChild<QWidget*>(name); }

    QTemporaryDir dir;
    // Declared after dir, so the window and its child controls are destroyed before the folder.
    QWidget window;
};

TEST_F(FrameControlsTest, PlacesTheEightControlsWithTheirTiles) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame("Green", 120));
    TFrameControls frame(&window);
    const QRect shape1(0, 0, 362, 282);
    PlaceOn(frame, tiles, shape1);

    const TFrameRects rects = FrameRects(shape1, tiles.Sizes());
    // Names in the order of TFramePart, so names[i] matches part i.
    const char* names[] = {"imTopLeft", "imTopRight", "imBotLeft", "imBotRight",
                           "tpTop",     "tpLeft",     "tpBot",     "tpRight"};
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        QWidget* control = Child(names[i]);
        ASSERT_NE(control, nullptr) << names[i];
        EXPECT_EQ(control->geometry(), rects[part]) << names[i];
        EXPECT_TRUE(control->isVisibleTo(&window)) << names[i];
    }
    // The controls hold the very tiles the folder loaded.
    EXPECT_EQ(frame.Corner(BotLeft)->Picture(), tiles.Tile(BotLeft));
    EXPECT_EQ(frame.Edge(Right)->Tile(), tiles.Tile(Right));
    // The left edge covers the bottom-left corner's top row: it lies above the corner.
    const QPoint overlap = rects[BotLeft].topLeft() + QPoint(5, 0);
    // childAt gives the topmost child, so the left edge must lie above the corner at their shared
    // row; one row lower, the corner shows.
    EXPECT_EQ(window.childAt(overlap), frame.Edge(Left));
    EXPECT_EQ(window.childAt(rects[BotLeft].topLeft() + QPoint(5, 1)), frame.Corner(BotLeft));
}

TEST_F(FrameControlsTest, ReLayoutKeepsControlsAndPictures) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame("Green", 120));
    TFrameControls frame(&window);
    int botRightMade = 0;
    // Fires when the bottom-right corner is made; the count proves a re-layout makes nothing new.
    frame.BotRightMade = [&](TImage* corner) {
        ++botRightMade;
        EXPECT_EQ(corner->objectName(), "imBotRight");
    };
    PlaceOn(frame, tiles, QRect(0, 0, 200, 150));
    TImage* const corner = frame.Corner(TopRight);
    // The cache key proves the picture was not reloaded or replaced.
    const qint64 picture = corner->Picture().cacheKey();

    PlaceOn(frame, tiles, QRect(0, 0, 260, 190));
    EXPECT_EQ(frame.Corner(TopRight), corner);
    EXPECT_EQ(corner->Picture().cacheKey(), picture);
    // For 260 by 190 with 20 px corners, the top-right corner is at 260 - 1 - 20 = 239. The bottom
    // edge spans 260 - 2 - 40 = 218 from x 21, at y 190 - 1 - 20 = 169.
    EXPECT_EQ(corner->geometry(), QRect(239, 1, 20, 20));
    EXPECT_EQ(frame.Edge(Bot)->geometry(), QRect(21, 169, 218, 20));
    EXPECT_EQ(botRightMade, 1);

    // Another folder: the same controls show its tiles.
    tiles.SetFolder(WriteFrame("Blue", 240));
    // Same controls, new folder's tiles.
    PlaceOn(frame, tiles, QRect(0, 0, 260, 190));
    EXPECT_EQ(frame.Corner(TopRight), corner);
    EXPECT_EQ(corner->Picture(), tiles.Tile(TopRight));
    EXPECT_EQ(frame.Edge(Top)->Tile(), tiles.Tile(Top));
}

TEST_F(FrameControlsTest, RemoveFreesAllEightAndPlaceMakesThemAnew) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame("Green", 120));
    TFrameControls frame(&window);
    int botRightMade = 0;
    frame.BotRightMade = [&](TImage*) {
        ++botRightMade;
    };
    PlaceOn(frame, tiles, QRect(0, 0, 200, 150));
    // Only the eight frame controls are children of the window.
    ASSERT_EQ(window.findChildren<QWidget*>().size(), 8);

    frame.Remove();
    EXPECT_FALSE(frame.Built());
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(frame.Edge(Top), nullptr);

    PlaceOn(frame, tiles, QRect(0, 0, 200, 150));
    EXPECT_TRUE(frame.Built());
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 8);
    // A rebuild after Remove makes a new bottom-right corner, so the hook fires again.
    EXPECT_EQ(botRightMade, 2);
}

TEST_F(FrameControlsTest, WindowSmallerThanTwoCornersShowsNoEdges) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame("Green", 120));
    TFrameControls frame(&window);
    PlaceOn(frame, tiles, QRect(0, 0, 30, 25));
    for (auto part : {Top, Left, Bot, Right})
        EXPECT_TRUE(frame.Edge(part)->geometry().isEmpty()) << int(part);
    // The top-right corner lands at 30 - 1 - 20 = 9 and overlaps the top-left one.
    EXPECT_EQ(frame.Corner(TopRight)->geometry(), QRect(9, 1, 20, 20));
    EXPECT_TRUE(frame.Corner(TopLeft)->geometry().intersects(frame.Corner(TopRight)->geometry()));
}

// Counts presses that reach the window.
class PressRecorder : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

TEST(FrameControls, PressesOnTheFrameDoNotReachTheWindow) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Grey";
    for (int i = 0; i < FramePartCount; ++i) {
        QImage tile(20, 20, QImage::Format_RGB32);
        tile.fill(Qt::gray);
        testsupport::WriteBytes(folder + "/" + FrameTileName(static_cast<TFramePart>(i)),
                                testsupport::ImageToJpeg(tile, 95));
    }
    TFrameTiles tiles;
    tiles.SetFolder(folder);
    PressRecorder window;
    TFrameControls frame(&window);
    PlaceOn(frame, tiles, QRect(0, 0, 200, 150));
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        // Corners and edges are different types, so the corner is cast for the conditional.
        QWidget* control = IsCorner(part) ? static_cast<QWidget*>(frame.Corner(part)) : frame.Edge(part);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent passes an ignored mouse press on to the parent, so a zero count means every
        // control accepts its press.
        QApplication::sendEvent(control, &press);
    }
    EXPECT_EQ(window.Presses, 0);
}

TEST_F(FrameControlsTest, ControlsGoWithTheWindow) {
    TFrameTiles tiles;
    tiles.SetFolder(WriteFrame("Green", 120));
    auto* owner = new QWidget;
    TFrameControls frame(owner);
    PlaceOn(frame, tiles, QRect(0, 0, 200, 150));
    // The owner is deleted while frame still lives.
    delete owner;
    EXPECT_EQ(frame.Corner(TopLeft), nullptr);
    // Remove after the owner is gone must not fail.
    EXPECT_NO_FATAL_FAILURE(frame.Remove());
}

} // namespace
