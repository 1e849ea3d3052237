/*
 * Checks that TileImage repeats a tile from the painter's origin and stops exactly at the given
 * area, and that TTiledPanel paints its tile over itself and keeps mouse presses from its parent.
 * Each check paints onto an image and compares every pixel with the tile taken modulo its size.
 * The canvas is filled with a background first, so any pixel painted outside the area shows up.
 */
#include "TiledPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 4 x 3 tile whose every pixel differs, so a shifted or scaled copy shows.
QImage PatternTile() {
    // Red steps by 50 per column and green by 60 per row, so all 12 pixels differ. For example,
    // (1, 2) is qRgb(90, 180, 200).
    QImage tile(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(40 + 50 * x, 60 + 60 * y, 200));
    return tile;
}

// Every pixel of the area is the tile's pixel at that place modulo the tile; every other pixel is
// the background.
void ExpectTiled(const QImage& canvas, const QImage& tile, int width, int height, QRgb background) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // With a 10-wide area and the 4-wide tile, x = 9 expects tile column 9 % 4 = 1. Any x
            // of 10 or more expects the background.
            const QRgb want =
                x < width && y < height ? tile.pixel(x % tile.width(), y % tile.height()) : background;
            // RGB_MASK drops the alpha byte, so only colour is compared. ASSERT stops at the first
            // wrong pixel instead of reporting the whole canvas.
            ASSERT_EQ(canvas.pixel(x, y) & RGB_MASK, want & RGB_MASK) << "at " << x << ", " << y;
        }
}

TEST(TileImage, RepeatsFromTheOriginAndCutsOffAtTheAreasEdge) {
    const QImage tile = PatternTile();
    const QRgb background = qRgb(1, 2, 3);
    // The areas are: not a multiple of the tile, exactly one tile, smaller than one tile, and
    // nearly the whole 15 x 9 canvas. Each leaves background around it to catch overruns.
    for (const QSize area : {QSize(10, 5), QSize(4, 3), QSize(3, 2), QSize(13, 7)}) {
        QImage canvas(15, 9, QImage::Format_RGB32);
        canvas.fill(background);
        QPainter painter(&canvas);
        // TileImage takes the height before the width.
        TileImage(QPixmap::fromImage(tile), painter, area.height(), area.width());
        // The painter is ended before the canvas is read, so all painting has reached the image.
        painter.end();
        SCOPED_TRACE(testing::Message() << area.width() << " x " << area.height());
        ExpectTiled(canvas, tile, area.width(), area.height(), background);
    }
}

TEST(TileImage, NoTileOrNoAreaPaintsNothing) {
    const QRgb background = qRgb(1, 2, 3);
    QImage canvas(8, 8, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    // A null pixmap, a zero height and a negative width must each leave the canvas untouched. An
    // area of 0 x 0 below expects background everywhere.
    TileImage(QPixmap(), painter, 8, 8);
    TileImage(QPixmap::fromImage(PatternTile()), painter, 0, 8);
    TileImage(QPixmap::fromImage(PatternTile()), painter, 8, -3);
    painter.end();
    ExpectTiled(canvas, PatternTile(), 0, 0, background);
}

TEST(TiledPanel, PaintsItsTileOverItsWholeArea) {
    QWidget window;
    window.resize(40, 40);
    TTiledPanel panel(&window, "tpTop");
    panel.setGeometry(2, 3, 11, 5);
    panel.SetTile(PatternTile());
    window.show();
    // grab() gives an image the panel's size, 11 x 5, so every pixel lies in the tiled area.
    ExpectTiled(panel.grab().toImage(), PatternTile(), 11, 5, 0);

    // A null image clears the tile, and Tile() then reports it as null.
    panel.SetTile(QImage());
    EXPECT_TRUE(panel.Tile().isNull());
}

class PressRecorder : public QWidget {
public:
    int Presses = 0;

protected:
    // Counts the presses that reach the window.
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

TEST(TiledPanel, PressesDoNotReachTheWindow) {
    PressRecorder window;
    window.resize(40, 40);
    TTiledPanel panel(&window, "tpLeft");
    panel.setGeometry(0, 0, 10, 30);
    window.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), panel.mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press goes straight to the panel. In Qt, an event the panel ignores propagates to its
    // parent, so a count of zero means the panel accepted it.
    QApplication::sendEvent(&panel, &press);
    EXPECT_EQ(window.Presses, 0);
}

} // namespace
