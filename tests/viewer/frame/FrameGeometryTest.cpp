/*
 * Checks the pure frame geometry. FrameRects turns a window shape and eight tile sizes into the
 * rectangles of the four corners and four edges. LayOutFrame widens the frame to the corner tiles
 * and moves the picture and shape before placing the parts. InsetPicture puts the picture inside
 * the frame width plus a one pixel line. Sizes takes the sizes in TFramePart order, and Square
 * gives all eight the same side.
 */
#include "FrameGeometry.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using enum TFramePart;

TFrameSizes Sizes(QSize topLeft, QSize topRight, QSize botLeft, QSize botRight, QSize top, QSize left,
                  QSize bot, QSize right) {
    return {{topLeft, topRight, botLeft, botRight, top, left, bot, right}};
}

TFrameSizes Square(int side) {
    const QSize s(side, side);
    return Sizes(s, s, s, s, s, s, s, s);
}

struct RectsCase {
    const char* name;
    QRect shape1;
    TFrameSizes sizes;
    TFrameRects expected;
};

void PrintTo(const RectsCase& c, std::ostream* os) {
    *os << c.name;
}

// For 100 by 80 with 10 px tiles, the corners sit one pixel in, the right ones at 100 - 1 - 10 =
// 89. The top edge spans 100 - 2 - 20 = 78 from x 11, and the left edge runs 59 rows from y 11
// down to the bottom corner's top row, 69. With unequal tiles each edge takes its own tile's
// thickness and runs between its two corners. A zero tile gives a zero-thickness edge; overlapping
// corners give zero-length edges.
const RectsCase rectsCases[] = {
    {"matching 10 px tiles",
     QRect(0, 0, 100, 80),
     Square(10),
     {{QRect(1, 1, 10, 10), QRect(89, 1, 10, 10), QRect(1, 69, 10, 10), QRect(89, 69, 10, 10),
       QRect(11, 1, 78, 10), QRect(1, 11, 10, 59), QRect(11, 69, 78, 10), QRect(89, 11, 10, 59)}}},
    {"tiles of unequal sizes",
     QRect(0, 0, 120, 90),
     Sizes({12, 12}, {8, 14}, {10, 6}, {16, 16}, {40, 5}, {7, 30}, {40, 9}, {3, 30}),
     {{QRect(1, 1, 12, 12), QRect(111, 1, 8, 14), QRect(1, 83, 10, 6), QRect(103, 73, 16, 16),
       QRect(13, 1, 98, 5), QRect(1, 13, 7, 71), QRect(11, 83, 92, 9), QRect(103, 15, 3, 59)}}},
    {"edges without a tile have no thickness",
     QRect(0, 0, 100, 80),
     Sizes({10, 10}, {10, 10}, {10, 10}, {10, 10}, {0, 0}, {10, 10}, {10, 10}, {0, 0}),
     {{QRect(1, 1, 10, 10), QRect(89, 1, 10, 10), QRect(1, 69, 10, 10), QRect(89, 69, 10, 10),
       QRect(11, 1, 78, 0), QRect(1, 11, 10, 59), QRect(11, 69, 78, 10), QRect(89, 11, 0, 59)}}},
    {"window smaller than two corners: corners overlap, edges empty",
     QRect(0, 0, 30, 25),
     Square(20),
     {{QRect(1, 1, 20, 20), QRect(9, 1, 20, 20), QRect(1, 4, 20, 20), QRect(9, 4, 20, 20),
       QRect(21, 1, 0, 20), QRect(1, 21, 20, 0), QRect(21, 4, 0, 20), QRect(9, 21, 20, 0)}}},
};

class FrameRectsTable : public ::testing::TestWithParam<RectsCase> {};

// Compares part by part so a failure names the part index.
TEST_P(FrameRectsTable, EightControlsPlaced) {
    const RectsCase& c = GetParam();
    const TFrameRects rects = FrameRects(c.shape1, c.sizes);
    for (int i = 0; i < FramePartCount; ++i)
        EXPECT_EQ(rects.Items[i], c.expected.Items[i]) << "part " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, FrameRectsTable, ::testing::ValuesIn(rectsCases));

TEST(FrameRects, SideEdgesCoverTheBottomCornersTopRow) {
    const TFrameRects r = FrameRects(QRect(0, 0, 200, 150), Square(16));
    // The side edges end on the bottom corners' top row, while the top edge and top corners meet
    // without overlap.
    EXPECT_EQ(r[Left].bottom(), r[BotLeft].top());
    EXPECT_EQ(r[Right].bottom(), r[BotRight].top());
    EXPECT_EQ(r[Left].top(), r[TopLeft].bottom() + 1);
    EXPECT_EQ(r[Top].right() + 1, r[TopRight].left());
    EXPECT_EQ(r[Bot].right() + 1, r[BotRight].left());
}

TEST(LayOutFrame, WiderCornerSetsFrameWidthBeforeThePartsArePlaced) {
    const QRect image1(9, 9, 320, 240);
    const QRect shape1(0, 0, 338, 258);
    const TFrameSizes tiles = Square(20);
    // The 20 px corner is wider than the frame width 8, so the width becomes 20. The picture moves
    // to 20 + 1 = 21, and the shape grows by 2 * (20 - 8) = 24 each way.
    const TFrameLayout layout = LayOutFrame(shape1, image1, 8, &tiles);
    EXPECT_EQ(layout.FrameWidth, 20);
    EXPECT_TRUE(layout.FrameWidthChanged);
    EXPECT_EQ(layout.Image1, QRect(21, 21, 320, 240));
    EXPECT_EQ(layout.Shape1, QRect(0, 0, 338 + 24, 258 + 24));
    // The parts sit on the new Shape1: the picture exactly between the corners.
    EXPECT_EQ(layout.Parts[TopLeft], QRect(1, 1, 20, 20));
    EXPECT_EQ(layout.Parts[TopRight].left(), layout.Image1.right() + 1);
    EXPECT_EQ(layout.Parts[BotRight].top(), layout.Image1.bottom() + 1);
    // The top edge spans exactly the picture's width, 320.
    EXPECT_EQ(layout.Parts[Top], QRect(21, 1, 320, 20));
}

TEST(LayOutFrame, CornerAsWideAsTheFrameFollowsShape1AsItIs) {
    // During a corner drag Shape1 is larger than the picture's margins; the frame follows Shape1.
    const QRect image1(21, 21, 320, 240);
    const QRect shape1(0, 0, 500, 400);
    const TFrameSizes tiles = Square(20);
    // The frame width already equals the corner, so Shape1 is taken as given; the bottom-right
    // corner lands at 500 - 1 - 20 = 479, 400 - 1 - 20 = 379.
    const TFrameLayout layout = LayOutFrame(shape1, image1, 20, &tiles);
    EXPECT_FALSE(layout.FrameWidthChanged);
    EXPECT_EQ(layout.Image1, image1);
    EXPECT_EQ(layout.Shape1, shape1);
    EXPECT_EQ(layout.Parts, FrameRects(shape1, tiles));
    EXPECT_EQ(layout.Parts[BotRight], QRect(479, 379, 20, 20));
}

TEST(LayOutFrame, PlainFrameKeepsWidthAndHasNoParts) {
    const QRect image1(9, 9, 320, 240);
    const QRect shape1(0, 0, 338, 258);
    // No tiles means a plain frame: nothing moves and the parts stay default.
    const TFrameLayout layout = LayOutFrame(shape1, image1, 8, nullptr);
    EXPECT_FALSE(layout.Tiled);
    EXPECT_FALSE(layout.FrameWidthChanged);
    EXPECT_EQ(layout.FrameWidth, 8);
    EXPECT_EQ(layout.Image1, image1);
    EXPECT_EQ(layout.Shape1, shape1);
    EXPECT_EQ(layout.Parts, TFrameRects{});
}

TEST(InsetPicture, FrameWidthAndPenLineOnEverySide) {
    // The picture starts at frame width plus one, 9, and the shape is the size plus 2 * (8 + 1) =
    // 18; with width 0, only the one pixel line remains.
    const TFrameInset inset = InsetPicture(QPoint(0, 0), QSize(100, 50), 8);
    EXPECT_EQ(inset.Image1, QRect(9, 9, 100, 50));
    EXPECT_EQ(inset.Shape1, QRect(0, 0, 118, 68));
    const TFrameInset none = InsetPicture(QPoint(0, 0), QSize(100, 50), 0);
    EXPECT_EQ(none.Image1, QRect(1, 1, 100, 50));
    EXPECT_EQ(none.Shape1, QRect(0, 0, 102, 52));
}

} // namespace
