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

} // namespace
