/*
 * Tests three things. First, QtFileFilters, which turns a
 * description|patterns|description|patterns string into Qt file-dialog filters. Second, the
 * last-resort error boxes raised by ShowException and HandleCurrentException, recorded through a
 * replaced message-box handler. Third, TDialogSeam, whose handler may replace itself while it
 * runs.
 */
#include "Dialogs.h"

#include "Exceptions.h"
#include "MessageSeam.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct FilterCase {
    const char* name;
    QString filter;
    QStringList filters;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// For example, "Scripts|*.script|All|*.*" gives two entries. Semicolons between patterns become
// spaces, spaces around the patterns are trimmed, and a trailing description without patterns is
// dropped.
const FilterCase filterCases[] = {
    {"the picture window's filter",
     "Supported images|*.jpg;*.bmp|Ondrila scipt|*.script",
     {"Supported images (*.jpg *.bmp)", "Ondrila scipt (*.script)"}},
    {"the editor's filter", "Scripts|*.script|All|*.*", {"Scripts (*.script)", "All (*.*)"}},
    {"spaces around the patterns", "Pictures| *.jpg; *.bmp ", {"Pictures (*.jpg *.bmp)"}},
    {"a description without patterns is left out", "Pictures|*.jpg|Orphan", {"Pictures (*.jpg)"}},
    {"no filter", "", {}},
};

class FileFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilters, AsAQtFileDialogTakesThem) {
    EXPECT_EQ(QtFileFilters(GetParam().filter), GetParam().filters);
}

INSTANTIATE_TEST_SUITE_P(Table, FileFilters, ::testing::ValuesIn(filterCases));

// The error box a failure nobody handled ends in, recorded.
class LastResort : public ::testing::Test {
protected:
    // Every box is answered with OK and kept. TearDown puts back the previous handler so later
    // tests see the usual one.
    void SetUp() override {
        previous = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request);
            return int(mrOk);
        });
    }
    void TearDown() override { SetMessageBoxHandler(previous); }
    std::vector<TMessageBoxRequest> boxes;
    TMessageBoxHandler previous;
};

TEST_F(LastResort, ShowsTheMessageOfEveryKindOfFailureInAnErrorBox) {
    ShowException(EIniFileException("Unable to write to list.ini"));
    ShowException(std::runtime_error("plain failure"));
    // An int carries no message, so its box is expected to read "Unknown error".
    try {
        throw 42;
    } catch (...) {
        HandleCurrentException();
    }
    try {
        throw EInOutError("I/O error 28");
    } catch (...) {
        HandleCurrentException();
    }
    // Every case (two shown directly, two caught through HandleCurrentException) ends in exactly
    // one error box, in call order.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Text, "Unable to write to list.ini");
    EXPECT_EQ(boxes[1].Text, "plain failure");
    EXPECT_EQ(boxes[2].Text, "Unknown error");
    EXPECT_EQ(boxes[3].Text, "I/O error 28");
    for (const TMessageBoxRequest& box : boxes)
        EXPECT_EQ(box.Type, mtError);
}

TEST(DialogSeam, AHandlerThatReplacesItselfRunsToItsEnd) {
    TDialogSeam<std::function<int()>> seam;
    EXPECT_FALSE(seam.Get());
    int calls = 0;
    seam.Set([&] {
        ++calls;
        seam.Set([] { return 2; }); // destroys the installed copy, not the one running
        return calls;
    });
    // The first call returns 1 and installs a new handler, so the second call runs the new one and
    // returns 2.
    EXPECT_EQ(seam.Get()(), 1);
    EXPECT_EQ(seam.Get()(), 2);
    // Set returns the handler it replaces. Setting nullptr leaves Get empty.
    const auto previous = seam.Set(nullptr);
    EXPECT_EQ(previous(), 2);
    EXPECT_FALSE(seam.Get());
}

} // namespace
