#include "ResizeGrip.h"

#include <gtest/gtest.h>

namespace {

// A window 200 x 150 whose picture sits inside Shape1 by the frame width plus one, and whose
// picture frame, when it has one, puts a 20 x 20 corner tile one pixel in from the bottom right.
TGripGeometry Geometry() {
    return {QRect(0, 0, 200, 150), QPoint(200 - 20 - 1, 150 - 20 - 1)};
}

QRect Image1(int frameWidth) {
    const int inset = frameWidth + 1;
    return QRect(inset, inset, 200 - 2 * inset, 150 - 2 * inset);
}

struct GripCase {
    const char* label;
    int frameWidth;
    TGripSender sender;
    QPoint pos; // in the sender's own coordinates
    bool inGrip;
};

void PrintTo(const GripCase& c, std::ostream* os) {
    *os << c.label;
}

class Grip : public ::testing::TestWithParam<GripCase> {};

TEST_P(Grip, LiesStrictlyInsideTheLastFourteenPixels) {
    const GripCase& c = GetParam();
    // The picture only reports positions inside itself.
    if (c.sender == TGripSender::Image) {
        ASSERT_TRUE(QRect(QPoint(0, 0), Image1(c.frameWidth).size()).contains(c.pos));
    }
    EXPECT_EQ(InGrip(c.sender, c.pos, Geometry()), c.inGrip);
}

const GripCase gripCases[] = {
    {"frame: the grip's first pixel", 8, TGripSender::Shape, {186, 136}, true},
    {"frame: the last pixel", 8, TGripSender::Shape, {199, 149}, true},
    {"frame: one column left of it", 8, TGripSender::Shape, {185, 140}, false},
    {"frame: one row above it", 8, TGripSender::Shape, {190, 135}, false},
    {"frame: top-left corner", 8, TGripSender::Shape, {0, 0}, false},
    // Inset 9: the picture's last pixel is (181, 131), short of the grip.
    {"picture, width 8: its last pixel", 8, TGripSender::Image, {181, 131}, false},
    {"picture, width 7: its last pixel", 7, TGripSender::Image, {183, 133}, false},
    // Inset 6: the last 14 - 12 = 2 columns and rows act as grip.
    {"picture, width 5: its last pixel", 5, TGripSender::Image, {187, 137}, true},
    {"picture, width 5: second-last pixel", 5, TGripSender::Image, {186, 136}, true},
    {"picture, width 5: third-last column", 5, TGripSender::Image, {185, 137}, false},
    {"picture, width 5: third-last row", 5, TGripSender::Image, {187, 135}, false},
    // Inset 1: 12 columns and rows.
    {"picture, width 0: twelfth column from the end", 0, TGripSender::Image, {186, 136}, true},
    {"picture, width 0: thirteenth column from the end", 0, TGripSender::Image, {185, 136}, false},
    // The corner tile at (179, 129): its (7, 7) is Shape1's (186, 136).
    {"corner tile: its top-left", 8, TGripSender::Corner, {0, 0}, false},
    {"corner tile: the grip's first pixel", 8, TGripSender::Corner, {7, 7}, true},
    {"corner tile: one column left of it", 8, TGripSender::Corner, {6, 7}, false},
    {"corner tile: one row above it", 8, TGripSender::Corner, {7, 6}, false},
    {"corner tile: its last pixel", 8, TGripSender::Corner, {19, 19}, true},
};
INSTANTIATE_TEST_SUITE_P(Positions, Grip, ::testing::ValuesIn(gripCases));

TEST(Grip, ShapeAwayFromTheWindowCornerMovesTheGrip) {
    const TGripGeometry geometry{QRect(10, 20, 100, 80), QPoint(10 + 100 - 21, 20 + 80 - 21)};
    EXPECT_TRUE(InGrip(TGripSender::Shape, QPoint(96, 86), geometry));
    EXPECT_FALSE(InGrip(TGripSender::Shape, QPoint(95, 86), geometry));
    // The tile's offset from Shape1, not from the window, is added.
    EXPECT_EQ(GripPosition(TGripSender::Corner, QPoint(5, 5), geometry), QPoint(84, 64));
}

TResizeStepInput StepFrom(QPoint last, QPoint pointer) {
    TResizeStepInput in;
    in.Shape1 = QRect(0, 0, 200, 150);
    in.Image1 = Image1(8);
    in.Last = last;
    in.Pointer = pointer;
    in.Label1Left = 4;
    in.Label1Height = 13;
    return in;
}

TEST(ResizeStep, FrameFollowsThePointerAndThePictureKeepsItsInset) {
    const TResizeStep step = ResizeStep(StepFrom({190, 140}, {215, 130}));
    EXPECT_EQ(step.Shape1, QRect(0, 0, 225, 140));
    EXPECT_EQ(step.Image1, QRect(9, 9, 225 - 18, 140 - 18));
    EXPECT_EQ(step.Captions.Label1, QPoint(4, 145));
    EXPECT_EQ(step.Captions.Label3, QPoint(5, 146));
    EXPECT_EQ(step.Captions.lLoading, QPoint(4, 145 + 13 + 2));
    EXPECT_EQ(step.Last, QPoint(215, 130)) << "the next step measures from here";
}

TEST(ResizeStep, StatusLineOfAnEmptyWindowSitsUnderTheFrame) {
    TResizeStepInput in = StepFrom({190, 140}, {190, 150});
    in.IsEmpty = true;
    EXPECT_EQ(ResizeStep(in).Captions.lLoading, QPoint(4, 160 + 2));
}

TEST(ResizeStep, ThePictureBoxStopsAtSixteenPixels) {
    // Far past the top-left corner: the picture would be negative.
    const TResizeStep step = ResizeStep(StepFrom({190, 140}, {-300, -300}));
    EXPECT_EQ(step.Image1.size(), QSize(MinImageSide, MinImageSide));
    EXPECT_EQ(step.Shape1.size(), QSize(MinImageSide + 18, MinImageSide + 18));
    EXPECT_GT(ResizedMaxSize(step.Image1.size()), 0);
    // The corner stays where the bound held it until the pointer is back there.
    EXPECT_EQ(step.Last, QPoint(190 - (200 - 34), 140 - (150 - 34)));
    TResizeStepInput back = StepFrom(step.Last, step.Last + QPoint(-50, 0));
    back.Shape1 = step.Shape1;
    back.Image1 = step.Image1;
    EXPECT_EQ(ResizeStep(back).Image1.size(), QSize(MinImageSide, MinImageSide));
    back.Pointer = step.Last + QPoint(10, 3);
    EXPECT_EQ(ResizeStep(back).Image1.size(), QSize(MinImageSide + 10, MinImageSide + 3));
}

TEST(ResizeStep, APictureAlreadyBelowTheBoundMayGrowButNotShrink) {
    TResizeStepInput in = StepFrom({100, 100}, {95, 104});
    in.Shape1 = QRect(0, 0, 28, 28);
    in.Image1 = QRect(9, 9, 10, 10);
    const TResizeStep step = ResizeStep(in);
    EXPECT_EQ(step.Image1.size(), QSize(10, 14));
}

TEST(ResizedMaxSize, IsThePictureBoxsLongerSide) {
    EXPECT_EQ(ResizedMaxSize(QSize(300, 200)), 300);
    EXPECT_EQ(ResizedMaxSize(QSize(200, 300)), 300);
    EXPECT_EQ(ResizedMaxSize(QSize(250, 250)), 250);
}

} // namespace
