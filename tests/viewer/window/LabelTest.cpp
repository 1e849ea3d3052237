#include "Controls.h"

#include <QFontMetrics>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The size a label of that text and font must take.
QSize SizeOf(const TLabel& label, const QString& text) {
    const QFontMetrics metrics(label.font());
    return {text.isEmpty() ? 0 : metrics.horizontalAdvance(text), metrics.height()};
}

struct SizedCase {
    const char* name;
    std::function<void(TLabel&)> change;
    QString text; // what the label then shows
};
void PrintTo(const SizedCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelSize : public ::testing::TestWithParam<SizedCase> {};

// A label sized once for its text is sized again after whatever changes what it shows, even when
// the text it is given is the one it holds.
TEST_P(LabelSize, FollowsEveryChangeOfTextOrFont) {
    QWidget form;
    TLabel label(&form, "Label1", "first caption");
    label.SetCaption("first caption");
    GetParam().change(label);
    EXPECT_EQ(label.text(), GetParam().text);
    EXPECT_EQ(label.size(), SizeOf(label, GetParam().text));
}

const SizedCase sizedCases[] = {
    {"SameText", [](TLabel& l) { l.SetCaption("first caption"); }, "first caption"},
    {"OtherText", [](TLabel& l) { l.SetCaption("a much longer second caption"); },
     "a much longer second caption"},
    {"EmptyText", [](TLabel& l) { l.SetCaption(""); }, ""},
    {"BackToTheFirstText",
     [](TLabel& l) {
         l.SetCaption("other");
         l.SetCaption("first caption");
     },
     "first caption"},
    {"LargerFontSameText",
     [](TLabel& l) {
         QFont font = l.font();
         font.setPointSize(font.pointSize() * 3);
         l.setFont(font);
         l.AdjustBounds();
     },
     "first caption"},
    {"BoldFontThenSameText",
     [](TLabel& l) {
         QFont font = l.font();
         font.setBold(true);
         l.setFont(font);
         l.SetCaption("first caption");
     },
     "first caption"},
};
INSTANTIATE_TEST_SUITE_P(Table, LabelSize, ::testing::ValuesIn(sizedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DrawnCase {
    const char* name;
    QString text;
    bool smoothed;    // the font's glyphs are smoothed
    bool transparent; // else its background colour is filled
    bool enabled;
    TColor color;
};
void PrintTo(const DrawnCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelDrawing : public ::testing::TestWithParam<DrawnCase> {};

// A caption draws the pixels a plain label of the same text, font and colours draws over the same
// background, whichever way it takes to draw them.
TEST_P(LabelDrawing, IsThePlainLabelsDrawing) {
    const DrawnCase& c = GetParam();
    const QColor behind(128, 0, 0);
    QWidget form;
    TLabel label(&form, "Label1", "");
    QFont font = label.font();
    font.setPointSize(15);
    font.setStyleStrategy(c.smoothed ? QFont::PreferAntialias : QFont::NoAntialias);
    label.setFont(font);
    label.SetFontColor(c.color);
    label.SetTransparent(c.transparent);
    label.setEnabled(c.enabled);
    label.SetCaption(c.text);

    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(font);
    plain.setPalette(label.palette());
    plain.setEnabled(c.enabled);
    plain.setText(label.text());
    plain.resize(label.size());

    // The caption over the background, and the plain label over the background the caption paints.
    auto expectPlainDrawing = [&](const char* when) {
        QImage drawn(label.size(), QImage::Format_RGB32);
        drawn.fill(behind);
        label.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage expected(label.size(), QImage::Format_RGB32);
        expected.fill(c.transparent ? behind : label.palette().color(QPalette::Window));
        plain.render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(drawn, expected) << when;
    };
    expectPlainDrawing("first");
    expectPlainDrawing("again, from what the label kept");
    label.SetCaption(c.text + "!");
    plain.setText(label.text());
    plain.resize(label.size());
    expectPlainDrawing("after a new text");
}

const DrawnCase drawnCases[] = {
    {"Latin", "Sunset over the bay.jpg", false, true, true, clWhite},
    {"RightToLeft", QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"), false, true, true,
     clYellow},
    {"MixedScripts", QString::fromUtf8("photo \u0645\u0631\u062d\u0628\u0627 01 \u4e2d\u6587"), false, true,
     true, clWhite},
    {"FilledBackground", "Loading photo.jpg...", false, false, true, clWhite},
    {"Disabled", "Paused", false, true, false, clBlack},
    {"Smoothed", "Sunset over the bay.jpg", true, true, true, clWhite},
    {"SmoothedFilled", "Sunset over the bay.jpg", true, false, true, clLime},
};
INSTANTIATE_TEST_SUITE_P(Table, LabelDrawing, ::testing::ValuesIn(drawnCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
