/*
 * Checks ParseBetween against a table of cases. Each row gives a source text, a start mark, an end
 * mark and the expected cut, and becomes one test instance. Rows are turned into QString from
 * UTF-8 before the call, so rows with multi-byte characters are compared as characters.
 */
#include "Useful.h"

#include <gtest/gtest.h>

namespace {

struct BetweenCase {
    const char* label;
    const char* source;
    const char* start;
    const char* end;
    const char* expected;
};

// Lets gtest name a failing instance by its label instead of dumping the struct's pointer fields.
void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.label;
}

// The rows expect an empty result whenever a mark is missing, empty or differs in case. The search
// takes the first start mark, then the first end mark after it; for example "[1]2]" gives "1",
// while "]x[abc" gives "" because its only end mark lies before the start.
const BetweenCase betweenCases[] = {
    {"text between the marks", "<b>bold</b>", "<b>", "</b>", "bold"},
    {"address from a page", "<a><img src=\"http://x.org/a.jpg\" alt=\"\"></a>", "src=\"", "\"",
     "http://x.org/a.jpg"},
    {"first start mark wins", "a[1]b[2]", "[", "]", "1"},
    {"first end mark after the start wins", "[1]2]", "[", "]", "1"},
    {"end mark only before the start", "]x[abc", "[", "]", ""},
    {"equal marks", "|a|b|", "|", "|", "a"},
    {"end mark right after the start", "<b></b>", "<b>", "</b>", ""},
    {"end mark sought only after the start mark", "abc", "ab", "bc", ""},
    {"start mark missing", "bold</b>", "<b>", "</b>", ""},
    {"end mark missing", "<b>bold", "<b>", "</b>", ""},
    {"empty source", "", "<b>", "</b>", ""},
    {"empty start mark", "<b>bold</b>", "", "</b>", ""},
    {"empty end mark", "<b>bold</b>", "<b>", "", ""},
    {"case regarded in the start mark", "<B>bold</b>", "<b>", "</b>", ""},
    {"case regarded in the end mark", "<b>bold</B>", "<b>", "</b>", ""},
    {"marks at both ends", "start-middle-end", "start-", "-end", "middle"},
    {"non-ASCII text",
     "Gr\xc3\xb6\xc3\x9f"
     "e: 12 cm",
     "Gr\xc3\xb6\xc3\x9f"
     "e: ",
     " cm", "12"},
    {"characters beyond the basic plane", "\xf0\x9f\x98\x80x\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80",
     "\xf0\x9f\x98\x80", "x"},
};

class ParseBetweenTable : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ParseBetweenTable, CutsTheText) {
    const BetweenCase& c = GetParam();
    // Every field goes through fromUtf8, so the expected value and the result are compared as the
    // same kind of text.
    EXPECT_EQ(ParseBetween(QString::fromUtf8(c.source), QString::fromUtf8(c.start), QString::fromUtf8(c.end)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseBetweenTable, ::testing::ValuesIn(betweenCases));

} // namespace
