#include "FrameArt.h"

#include "FrameTiles.h"
#include "JpegEncoder.h"
#include "TestSupport.h"
#include "VclColor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Found by argument lookup, so beside the type.
void PrintTo(const TFrameStyle& style, std::ostream* os) {
    *os << style.Name.toStdString();
}

namespace {

using enum TFramePart;

int Difference(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The largest step between neighbouring lines of a strip along its length: line i is column i of
// a horizontal strip, row i of a vertical one; lines i and i + 1 wrap around at the end.
int LineStep(const QImage& strip, bool horizontal, int i) {
    const int length = horizontal ? strip.width() : strip.height();
    const int across = horizontal ? strip.height() : strip.width();
    const int next = (i + 1) % length;
    int step = 0;
    for (int k = 0; k < across; ++k)
        step = std::max(step, horizontal ? Difference(strip.pixel(i, k), strip.pixel(next, k))
                                         : Difference(strip.pixel(k, i), strip.pixel(k, next)));
    return step;
}

class FrameArt : public ::testing::TestWithParam<TFrameStyle> {};

TEST_P(FrameArt, CornersSquareAndStripsAsThickAsTheCorners) {
    const TFrameStyle& style = GetParam();
    const int w = style.Width;
    const int length = style.StripLength;
    for (auto part : {TopLeft, TopRight, BotLeft, BotRight})
        EXPECT_EQ(DrawFrameTile(style, part).size(), QSize(w, w));
    EXPECT_EQ(DrawFrameTile(style, Top).size(), QSize(length, w));
    EXPECT_EQ(DrawFrameTile(style, Bot).size(), QSize(length, w));
    EXPECT_EQ(DrawFrameTile(style, Left).size(), QSize(w, length));
    EXPECT_EQ(DrawFrameTile(style, Right).size(), QSize(w, length));
}

TEST_P(FrameArt, StripsRepeatWithoutASeam) {
    const TFrameStyle& style = GetParam();
    for (auto part : {Top, Left, Bot, Right}) {
        const QImage strip = DrawFrameTile(style, part);
        const bool horizontal = part == Top || part == Bot;
        const int length = horizontal ? strip.width() : strip.height();
        int inside = 0;
        for (int i = 0; i + 1 < length; ++i)
            inside = std::max(inside, LineStep(strip, horizontal, i));
        EXPECT_LE(LineStep(strip, horizontal, length - 1), inside + 2) << "part " << int(part);
    }
}

TEST_P(FrameArt, CornersContinueTheStripsThatStartAtThem) {
    // The top and left strips start where the top-left corner ends, the bottom strip where the
    // bottom-left one ends, the right strip below the top-right one: the strip's last line, the
    // one the corner continues, matches the corner's line at the joint away from the mitre.
    const TFrameStyle& style = GetParam();
    const int w = style.Width;
    const int l = style.StripLength;
    const QImage topLeft = DrawFrameTile(style, TopLeft);
    const QImage top = DrawFrameTile(style, Top);
    const QImage left = DrawFrameTile(style, Left);
    const QImage botLeft = DrawFrameTile(style, BotLeft);
    const QImage bot = DrawFrameTile(style, Bot);
    const QImage topRight = DrawFrameTile(style, TopRight);
    const QImage right = DrawFrameTile(style, Right);
    for (int k = 0; k < w - 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(Difference(topLeft.pixel(w - 1, k), top.pixel(l - 1, k)), 1);
        EXPECT_LE(Difference(topLeft.pixel(k, w - 1), left.pixel(k, l - 1)), 1);
        EXPECT_LE(Difference(botLeft.pixel(w - 1, w - 1 - k), bot.pixel(l - 1, w - 1 - k)), 1);
        EXPECT_LE(Difference(topRight.pixel(w - 1 - k, w - 1), right.pixel(w - 1 - k, l - 1)), 1);
    }
}

TEST_P(FrameArt, ReadsAsAFrameWithoutTheKeyColour) {
    // JPEG keeps no colour exact: a pixel decoded as the key colour would be cut out of the window.
    const TFrameStyle& style = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/" + style.Name;
    for (int i = 0; i < FramePartCount; ++i) {
        const auto part = static_cast<TFramePart>(i);
        testsupport::WriteBytes(folder + "/" + FrameTileName(part),
                                testsupport::ImageToJpeg(DrawFrameTile(style, part), 95, {}, true));
    }
    TFrameTiles tiles;
    tiles.SetFolder(folder);
    ASSERT_TRUE(tiles.Loaded());
    const QRgb key = ColorToQColor(clMaroon).rgb() & RGB_MASK;
    for (int i = 0; i < FramePartCount; ++i) {
        const QImage& tile = tiles.Tile(static_cast<TFramePart>(i));
        EXPECT_EQ(tile.size(), DrawFrameTile(style, static_cast<TFramePart>(i)).size());
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                ASSERT_NE(tile.pixel(x, y) & RGB_MASK, key) << "part " << i << " at " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameArt, ::testing::ValuesIn(FrameStyles()),
                         [](const ::testing::TestParamInfo<TFrameStyle>& info) {
                             return info.param.Name.toStdString();
                         });

TEST(FrameArt, DefaultFrameIsAmongThem) {
    const auto styles = FrameStyles();
    EXPECT_GE(styles.size(), 3u);
    EXPECT_TRUE(std::any_of(styles.begin(), styles.end(),
                            [](const TFrameStyle& s) { return s.Name == QLatin1String("GlassGreen"); }));
}

} // namespace
