/*
 * Checks conversion between TColor and QColor. Explicit colours keep red in the low byte and blue
 * in the third byte, while system colours are resolved through the current application palette.
 * The SystemColours fixture saves the palette in SetUp and restores it in TearDown, so a palette
 * set by one test does not reach the next. Other tests pin the integer values of system colour
 * constants and show what happens to unknown indices, top-byte flags, alpha and non-RGB colour
 * models.
 */
#include "VclColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

struct NamedColor {
    const char* name;
    TColor color;
    QColor rgb;
};

void PrintTo(const NamedColor& c, std::ostream* os) {
    *os << c.name;
}

// The mixed case shows the byte order: 0x123456 is red 0x56, green 0x34 and blue 0x12.
const NamedColor namedColors[] = {
    {"clBlack", clBlack, QColor(0, 0, 0)},       {"clMaroon", clMaroon, QColor(128, 0, 0)},
    {"clGreen", clGreen, QColor(0, 128, 0)},     {"clNavy", clNavy, QColor(0, 0, 128)},
    {"clRed", clRed, QColor(255, 0, 0)},         {"clBlue", clBlue, QColor(0, 0, 255)},
    {"clYellow", clYellow, QColor(255, 255, 0)}, {"clSilver", clSilver, QColor(192, 192, 192)},
    {"clWhite", clWhite, QColor(255, 255, 255)}, {"mixed", 0x123456, QColor(0x56, 0x34, 0x12)},
};

class ExplicitColors : public ::testing::TestWithParam<NamedColor> {};

TEST_P(ExplicitColors, ByteOrderIsBlueGreenRed) {
    const NamedColor& c = GetParam();
    EXPECT_EQ(ColorToQColor(c.color), c.rgb);
    EXPECT_EQ(QColorToColor(c.rgb), c.color);
}

INSTANTIATE_TEST_SUITE_P(Colors, ExplicitColors, ::testing::ValuesIn(namedColors));

TEST(VclColor, SystemColoursAreTheNegativeIntegersTheSettingsStore) {
    // These constants must keep the exact integers that stored settings hold.
    EXPECT_EQ(clWindowText, -2147483640);
    EXPECT_EQ(clBtnFace, -2147483633);
    EXPECT_EQ(clInactiveBorder, -2147483637);
    EXPECT_EQ(clHighlight, -2147483635);
    EXPECT_EQ(clInactiveCaption, -2147483645);
}

class SystemColours : public ::testing::Test {
protected:
    void SetUp() override { saved = QGuiApplication::palette(); }
    void TearDown() override { QGuiApplication::setPalette(saved); }
    QPalette saved;
};

TEST_F(SystemColours, FollowTheApplicationPalette) {
    QPalette p = saved;
    // Each role gets a different colour, so a system colour read from the wrong role fails.
    // clWindow maps to Base, clWindowText to Text, clBtnFace to Button, clHighlight to Highlight
    // and clInactiveBorder to AlternateBase.
    p.setColor(QPalette::All, QPalette::Base, QColor(1, 2, 3));
    p.setColor(QPalette::All, QPalette::Text, QColor(4, 5, 6));
    p.setColor(QPalette::All, QPalette::Button, QColor(7, 8, 9));
    p.setColor(QPalette::All, QPalette::Highlight, QColor(10, 11, 12));
    p.setColor(QPalette::All, QPalette::AlternateBase, QColor(13, 14, 15));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(ColorToQColor(clWindow), QColor(1, 2, 3));
    EXPECT_EQ(ColorToQColor(clWindowText), QColor(4, 5, 6));
    EXPECT_EQ(ColorToQColor(clBtnFace), QColor(7, 8, 9));
    EXPECT_EQ(ColorToQColor(clHighlight), QColor(10, 11, 12));
    EXPECT_EQ(ColorToQColor(clInactiveBorder), QColor(13, 14, 15));
}

TEST_F(SystemColours, TextColoursStandOutFromTheirBackgrounds) {
    // Contrast is the distance in lightness, which runs from 0 to 255, so more than 100 means a
    // clear difference under the palette in force.
    auto contrast = [](const QColor& a, const QColor& b) {
        return std::abs(a.lightness() - b.lightness());
    };
    EXPECT_GT(contrast(ColorToQColor(clWindowText), ColorToQColor(clWindow)), 100);
    EXPECT_GT(contrast(ColorToQColor(clWindowText), ColorToQColor(clInactiveBorder)), 100);
    EXPECT_GT(contrast(ColorToQColor(clWindowText), ColorToQColor(clGradientInactiveCaption)), 100);
    EXPECT_GT(contrast(ColorToQColor(clInfoText), ColorToQColor(clInfoBk)), 100);
    EXPECT_NE(ColorToQColor(clInactiveCaption), ColorToQColor(clWindowText)) << "dimmed text must differ";
    EXPECT_EQ(ColorToQColor(clInactiveBorder).alpha(), 255);
}

TEST(VclColor, UnknownSystemIndexIsBlackAndTopByteFlagsAreIgnored) {
    // An index with no mapped colour gives black. Extra bits in the top byte do not change that.
    EXPECT_EQ(ColorToQColor(SystemColor(0xFF)), QColor(Qt::black));
    EXPECT_EQ(ColorToQColor(static_cast<TColor>(0x80FF0005)), QColor(Qt::black));
    // The top byte 0x02 is ignored, and the low byte 0x80 is red 128, which is clMaroon.
    EXPECT_EQ(ColorToQColor(0x02000080), QColor(128, 0, 0)) << "palette-relative flag on clMaroon";
}

TEST(VclColor, AlphaAndColourModelAreDropped) {
    // Alpha 10 is dropped. A fully saturated, full-value HSV colour with hue 240 converts to pure
    // blue.
    EXPECT_EQ(QColorToColor(QColor(128, 0, 0, 10)), clMaroon);
    EXPECT_EQ(QColorToColor(QColor::fromHsv(240, 255, 255)), clBlue);
}

} // namespace
