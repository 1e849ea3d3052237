/*
 * Table-driven checks of the slideshow's size and layout arithmetic. FitPictureSize scales a
 * picture so that its longer side fills a square box. DivideRoundHalfEven divides and sends ties
 * to the even neighbour. FadeStep turns the fade-speed setting into an opacity step and a pause.
 * LayoutAroundPicture places the rectangle, the captions and the status line around the fitted
 * picture. Each table row runs as one case of a parameterised suite.
 */
#include "Fitting.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The picture's width and height and the box side, then the expected fitted width and height.
struct FitCase {
    const char* name;
    int pw, ph, maxSize;
    int width, height;
};

// gtest finds this overload by argument lookup, so a failing row is printed by its name instead of
// as raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

// Worked rows: 800x500 into 100 gives 500*100/800 = 62.5, and the half goes to even 62. 800x300
// gives 37.5, which goes to 38. 2000x1 into 500 would give a height of 0, so the original size is
// kept.
const FitCase fitCases[] = {
    {"portrait 600x800 into 400", 600, 800, 400, 300, 400},
    {"square 500x500 into 320", 500, 500, 320, 320, 320},
    {"landscape half rounds down to even", 800, 500, 100, 100, 62},
    {"landscape half rounds up to even", 800, 300, 100, 100, 38},
    {"1024x640 into 500", 1024, 640, 500, 500, 312},
    {"640x1024 into 500", 640, 1024, 500, 312, 500},
    {"enlarged", 40, 30, 320, 320, 240},
    {"very thin would round to nothing: keeps its size", 2000, 1, 500, 2000, 1},
    {"no box keeps its size", 40, 30, 0, 40, 30},
    {"no width keeps its size", 0, 200, 320, 0, 200},
    {"no picture", 0, 0, 320, 0, 0},
};

class FitPicture : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPicture, LongerSideTakesTheBox) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitPictureSize(c.pw, c.ph, c.maxSize), QSize(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Table, FitPicture, ::testing::ValuesIn(fitCases));

// Ties go to the even neighbour on both signs: -5/2 is -2.5 and gives -2, while -7/2 is -3.5 and
// gives -4. Other quotients round to the nearest integer: 251/100 gives 3 and 249/100 gives 2.
TEST(DivideRoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(DivideRoundHalfEven(1, 2), 0);
    EXPECT_EQ(DivideRoundHalfEven(3, 2), 2);
    EXPECT_EQ(DivideRoundHalfEven(5, 2), 2);
    EXPECT_EQ(DivideRoundHalfEven(-5, 2), -2);
    EXPECT_EQ(DivideRoundHalfEven(-7, 2), -4);
    EXPECT_EQ(DivideRoundHalfEven(251, 100), 3);
    EXPECT_EQ(DivideRoundHalfEven(249, 100), 2);
    EXPECT_EQ(DivideRoundHalfEven(-251, 100), -3);
    EXPECT_EQ(DivideRoundHalfEven(85, 10), 8);
    EXPECT_EQ(DivideRoundHalfEven(75, 10), 8);
}

// The fade-speed setting, then the opacity change per tick and the pause between ticks that it
// should give.
struct FadeCase {
    int value, step, delay;
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << "FadeValue " << c.value;
}

// Higher speeds first shorten the pause down to 1, and only then does the step grow (1, 3, 5, 6).
// Values below 0 give the same result as 0, and very large values the same as 200.
const FadeCase fadeCases[] = {
    {0, 1, 11},
    {5, 1, 11},
    {15, 1, 9},
    {25, 1, 9},
    {50, 1, 6},
    {75, 1, 3},
    {95, 1, 1},
    {100, 1, 1},
    {110, 1, 1},
    {130, 3, 1},
    {150, 3, 1},
    {175, 5, 1},
    {200, 6, 1},
    // Outside the slider's range a hand-edited value counts as the nearest end.
    {-100000, 1, 11},
    {100000, 6, 1},
};

class FadeSteps : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeSteps, StepAndDelayOfTheFadeSpeed) {
    const TFadeStep step = FadeStep(GetParam().value);
    EXPECT_EQ(step.Step, GetParam().step);
    EXPECT_EQ(step.Delay, GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Table, FadeSteps, ::testing::ValuesIn(fadeCases));

struct LayoutCase {
    const char* name;
    bool isEmpty;
    bool captionVisible;
    int loadingTop;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Picture 300x400 at (9, 9) in a rectangle at (0, 0): the rectangle is 318 x 418.
const LayoutCase layoutCases[] = {
    {"caption shown: status below the caption", false, true, 418 + 5 + 13 + 2},
    {"caption hidden: status below the rectangle", false, false, 418 + 2},
    {"no picture yet: status below the rectangle", true, true, 418 + 2},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Label1 sits 5 below the rectangle at its given left (418+5 = 423), and Label3 one pixel right of
// and one below Label1. The status line goes 2 below the caption when the caption is shown
// (423+13+2 = 438); otherwise it goes 2 below the rectangle (420).
TEST_P(Layout, PartsAroundThePicture) {
    TLayoutInput in;
    in.Image1 = QRect(9, 9, 300, 400);
    in.Shape1 = QPoint(0, 0);
    in.Label1Left = 8;
    in.Label1Height = 13;
    in.IsEmpty = GetParam().isEmpty;
    in.CaptionVisible = GetParam().captionVisible;
    const TLayout out = LayoutAroundPicture(in);
    EXPECT_EQ(out.Shape1, QRect(0, 0, 318, 418));
    EXPECT_EQ(out.Label1, QPoint(8, 423));
    EXPECT_EQ(out.Label3, QPoint(9, 424));
    EXPECT_EQ(out.lLoading, QPoint(8, GetParam().loadingTop));
}

INSTANTIATE_TEST_SUITE_P(Table, Layout, ::testing::ValuesIn(layoutCases));

} // namespace
