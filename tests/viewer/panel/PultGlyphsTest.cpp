#include "PultGlyphs.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QImage Drawn(TPultGlyph glyph, qreal ratio) {
    return PultGlyph(glyph, ratio).toImage().convertToFormat(QImage::Format_RGB32);
}

// Which columns hold any symbol pixel, and how many each holds.
QList<int> ColumnCounts(const QImage& image) {
    QList<int> counts(image.width(), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++counts[x];
    return counts;
}

// The device column that holds the point x of the 15-unit square.
int Column(qreal x, int side) {
    return int(x * side / 15);
}

class Glyphs : public ::testing::TestWithParam<qreal> {};

TEST_P(Glyphs, FifteenSquareAndCrispAtTheScreensRatio) {
    const qreal ratio = GetParam();
    for (const TPultGlyph glyph :
         {TPultGlyph::Previous, TPultGlyph::Next, TPultGlyph::Pause, TPultGlyph::Play}) {
        const QPixmap pixmap = PultGlyph(glyph, ratio);
        EXPECT_NEAR(pixmap.deviceIndependentSize().width(), 15, 0.5 / ratio + 1e-9);
        EXPECT_NEAR(pixmap.deviceIndependentSize().height(), 15, 0.5 / ratio + 1e-9);
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
        const QImage image = Drawn(glyph, ratio);
        ASSERT_EQ(image.size(), QSize(qRound(15 * ratio), qRound(15 * ratio)));
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                ASSERT_TRUE(p == qRgb(255, 255, 255) || p == qRgb(0, 0, 0))
                    << "no smoothed edges at " << x << "," << y;
                ink += p == qRgb(0, 0, 0);
            }
        EXPECT_GT(ink, image.width() * image.height() / 8) << "a symbol is drawn";
        // Each symbol is symmetric top to bottom.
        EXPECT_EQ(image, image.mirrored(false, true));
    }
}

TEST_P(Glyphs, SymbolsPointTheRightWay) {
    const qreal ratio = GetParam();
    const int side = qRound(15 * ratio);
    // Next is Previous turned left to right.
    EXPECT_EQ(Drawn(TPultGlyph::Next, ratio), Drawn(TPultGlyph::Previous, ratio).mirrored(true, false));

    // Play: a triangle narrowing to the right.
    const QList<int> play = ColumnCounts(Drawn(TPultGlyph::Play, ratio));
    const int first = int(std::find_if(play.begin(), play.end(), [](int n) { return n > 0; }) - play.begin());
    ASSERT_LT(first, side);
    for (int x = first + 1; x < side; ++x)
        EXPECT_LE(play[x], play[x - 1]) << x;
    EXPECT_GT(play[first], 4 * play[Column(10.5, side)]);

    // Previous: a full-height bar, then a gap, then a triangle widening to the right.
    const QList<int> previous = ColumnCounts(Drawn(TPultGlyph::Previous, ratio));
    const int barHeight = *std::max_element(previous.begin(), previous.end());
    EXPECT_EQ(previous[Column(3.5, side)], barHeight);
    EXPECT_EQ(previous[Column(5.5, side)], 0);
    EXPECT_LT(previous[Column(6.5, side)], previous[Column(11.5, side)]);

    // Pause: two bars of one height with a clear gap between them.
    const QList<int> pause = ColumnCounts(Drawn(TPultGlyph::Pause, ratio));
    EXPECT_EQ(pause[Column(4.5, side)], pause[Column(10.5, side)]);
    EXPECT_GT(pause[Column(4.5, side)], 0);
    EXPECT_EQ(pause[Column(7.5, side)], 0);
    EXPECT_EQ(pause, QList<int>(pause.rbegin(), pause.rend()));
}

INSTANTIATE_TEST_SUITE_P(Ratios, Glyphs, ::testing::Values(1.0, 2.0, 1.5));

} // namespace
