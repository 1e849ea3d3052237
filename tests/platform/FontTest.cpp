/*
 * Checks the mapping between TFont and QFont: each style bit to bold, italic, underline or
 * strike-out and back again, the default font, and how sizes that are not positive or are given in
 * pixels convert.
 */
#include "Font.h"

#include <gtest/gtest.h>

namespace {

struct StyleCase {
    int style;
    bool bold, italic, underline, strikeOut;
};

void PrintTo(const StyleCase& c, std::ostream* os) {
    *os << "style " << c.style;
}

// Style 15 sets all four bits; the other rows set one bit or a pair, so each flag is checked on
// its own.
const StyleCase styleCases[] = {
    {0, false, false, false, false},
    {fsBold, true, false, false, false},
    {fsItalic, false, true, false, false},
    {fsUnderline, false, false, true, false},
    {fsStrikeOut, false, false, false, true},
    {fsBold | fsUnderline, true, false, true, false},
    {15, true, true, true, true},
};

class FontStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(FontStyles, ReachTheQtFontAndComeBack) {
    const StyleCase& c = GetParam();
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 11;
    font.Style = c.style;
    font.Color = clMaroon;
    font.CharSet = 238;
    const QFont q = font.ToQFont();
    EXPECT_EQ(q.family(), "DejaVu Sans");
    EXPECT_EQ(q.pointSize(), 11);
    EXPECT_EQ(q.bold(), c.bold);
    EXPECT_EQ(q.italic(), c.italic);
    EXPECT_EQ(q.underline(), c.underline);
    EXPECT_EQ(q.strikeOut(), c.strikeOut);
    // QFont carries no colour or character set, so FromQFont takes them as arguments for the round
    // trip to compare equal.
    EXPECT_EQ(TFont::FromQFont(q, clMaroon, 238), font);
}

INSTANTIATE_TEST_SUITE_P(Styles, FontStyles, ::testing::ValuesIn(styleCases));

TEST(Font, DefaultIsEightPointTahomaInWindowText) {
    const TFont font;
    EXPECT_EQ(font.Name, "Tahoma");
    EXPECT_EQ(font.Size, 8);
    EXPECT_EQ(font.CharSet, 1);
    EXPECT_EQ(font.Color, clWindowText);
    EXPECT_EQ(font.ToQFont().pointSize(), 8);
}

TEST(Font, SizeThatIsNotPositiveKeepsQtsDefault) {
    TFont font;
    for (const int size : {0, -12}) {
        font.Size = size;
        // Only asks that the point size stays positive; the exact value is Qt's default.
        EXPECT_GT(font.ToQFont().pointSizeF(), 0) << size;
    }
}

TEST(Font, PixelSizedFontIsTakenAtNinetySixDotsPerInch) {
    QFont q("Courier New");
    q.setPixelSize(16);
    // At 96 dots per inch a point is 96/72 pixels: 16 px × 72 / 96 = 12 points, and 11 px gives
    // 8.25, which is stored as 8.
    EXPECT_EQ(TFont::FromQFont(q).Size, 12);
    q.setPixelSize(11);
    EXPECT_EQ(TFont::FromQFont(q).Size, 8);
}

} // namespace
