/*
 * Table-driven checks for two helpers: DragStarted, which tells from the press point and the
 * current pointer whether a drag has begun, and SnapToWindows, which pulls a wanted top-left onto
 * other windows' top-lefts. Each case carries a label that its PrintTo hands to gtest, so a
 * failing case is reported by its label.
 */
#include "WindowDrag.h"

#include <gtest/gtest.h>

namespace {

struct DragCase {
    const char* label;
    QPoint pointer; // the press was at (50, 40)
    bool moves;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.label;
}

class DragThreshold : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragThreshold, MovesOnlyPastThreePixels) {
    EXPECT_EQ(DragStarted(QPoint(50, 40), GetParam().pointer), GetParam().moves);
}

// Each axis is judged on its own: "3 up and 3 left" lies about 4.2 pixels from the press yet
// starts nothing, so a straight-line distance would fail these cases.
const DragCase dragCases[] = {
    {"still", {50, 40}, false},  {"3 right", {53, 40}, false},         {"3 left", {47, 40}, false},
    {"3 down", {50, 43}, false}, {"3 up and 3 left", {47, 37}, false}, {"4 right", {54, 40}, true},
    {"4 up", {50, 36}, true},    {"4 left", {46, 40}, true},           {"far diagonal", {80, 90}, true},
};
INSTANTIATE_TEST_SUITE_P(Moves, DragThreshold, ::testing::ValuesIn(dragCases));

struct SnapCase {
    const char* label;
    QPoint wanted;
    QList<QPoint> others; // in window-list order
    QPoint expected;
};

void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << c.label;
}

class Snapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(Snapping, EdgesCatchOtherWindowsStrictlyWithinTenPixels) {
    EXPECT_EQ(SnapToWindows(GetParam().wanted, GetParam().others), GetParam().expected);
}

// X is only matched against x and y only against y, and a gap of exactly 10 either way leaves the
// value as wanted. In the chain, 195 is caught by 200, which is then 9 from 209, which is then 8
// from 217.
const SnapCase snapCases[] = {
    {"no other window", {300, 200}, {}, {300, 200}},
    {"top 9 above", {300, 191}, {{700, 200}}, {300, 200}},
    {"top 9 below", {300, 209}, {{700, 200}}, {300, 200}},
    {"top 10 away stays", {300, 210}, {{700, 200}}, {300, 210}},
    {"top -10 away stays", {300, 190}, {{700, 200}}, {300, 190}},
    {"left 9 away", {109, 500}, {{100, 20}}, {100, 500}},
    {"left 10 away stays", {90, 500}, {{100, 20}}, {90, 500}},
    {"both edges of one window", {104, 195}, {{100, 200}}, {100, 200}},
    {"edges of two windows", {104, 395}, {{100, 20}, {600, 400}}, {100, 400}},
    {"a left edge near the top stays", {300, 500}, {{505, 0}}, {300, 500}},
    {"a top near the left stays", {300, 500}, {{0, 295}}, {300, 500}},
    // Each later window is compared with the value the earlier one left.
    {"the later window wins", {300, 205}, {{0, 200}, {0, 208}}, {300, 208}},
    {"the later window wins the other way", {300, 205}, {{0, 208}, {0, 200}}, {300, 200}},
    {"a chain of catches", {300, 195}, {{0, 200}, {0, 209}, {0, 217}}, {300, 217}},
    {"an earlier catch takes it out of reach", {300, 211}, {{0, 220}, {0, 205}}, {300, 220}},
};
INSTANTIATE_TEST_SUITE_P(Windows, Snapping, ::testing::ValuesIn(snapCases));

} // namespace
