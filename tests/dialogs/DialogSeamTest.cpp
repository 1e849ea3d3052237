/*
 * Checks the seams the dialogs go through: the filter string turned into Qt's name filters, the
 * last-resort error box, the generic TDialogSeam and the Execute functions for each kind of
 * dialog. A test that installs a handler keeps what the setter returned and puts it back
 * afterwards, so no handler carries over into the next test. LastResort swaps the message box
 * handler for one that records each request, so the failures shown can be checked as data.
 */
#include "DialogSeam.h"

#include "ExceptionBox.h"
#include "Exceptions.h"
#include "FileDialogSeam.h"
#include "MessageSeam.h"
#include "ModalFormSeam.h"
#include "PickerSeams.h"
#include "RealDialogs.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One row of the filter table: the name PrintTo shows for the row, the filter as pipe-separated
// description and pattern pairs, and the list a Qt file dialog takes.
struct FilterCase {
    const char* name;
    QString filter;
    QStringList filters;
};

// gtest uses this to print the parameter, so a failing row is named by its description.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// Each description takes the patterns after it; semicolons become spaces inside the brackets, as
// "*.jpg;*.bmp" gives "(*.jpg *.bmp)". A description with no patterns after it is dropped, and an
// empty filter gives an empty list.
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
    // Each request is kept in boxes and answered mrOk in place of a real box.
    void SetUp() override {
        previous = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            boxes.push_back(request);
            return int(mrOk);
        });
    }
    // Restores the handler SetMessageBoxHandler returned in SetUp.
    void TearDown() override { SetMessageBoxHandler(previous); }
    std::vector<TMessageBoxRequest> boxes;
    TMessageBoxHandler previous;
};

// A library exception and a standard one are passed in directly; an int and an EInOutError are
// thrown and handled inside catch(...). A thrown value with no message shows "Unknown error", and
// every box is of type mtError.
TEST_F(LastResort, ShowsTheMessageOfEveryKindOfFailureInAnErrorBox) {
    ShowException(EIniFileException("Unable to write to list.ini"));
    ShowException(std::runtime_error("plain failure"));
    try {
        throw 42;
    } catch (...) {
        // Called inside the catch block, while there is a current exception to handle.
        HandleCurrentException();
    }
    try {
        throw EInOutError("I/O error 28");
    } catch (...) {
        HandleCurrentException();
    }
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Text, "Unable to write to list.ini");
    EXPECT_EQ(boxes[1].Text, "plain failure");
    EXPECT_EQ(boxes[2].Text, "Unknown error");
    EXPECT_EQ(boxes[3].Text, "I/O error 28");
    for (const TMessageBoxRequest& box : boxes)
        EXPECT_EQ(box.Type, mtError);
}

// The widget given to HandleCurrentException becomes the Owner of the request.
TEST_F(LastResort, TheBoxIsOwnedByTheWindowWhereTheFailureHappened) {
    QWidget window;
    try {
        throw EInOutError("I/O error 5");
    } catch (...) {
        HandleCurrentException(&window);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Owner, &window);
}

// Guarded runs the handler and turns a failure into one error box owned by the window. The code
// after the throw never runs, so "after" is missing from ran, and a handler that ends well adds no
// box.
TEST_F(LastResort, AGuardedHandlerEndsAtItsFailureWhichShowsOverItsWindow) {
    QWidget window;
    QStringList ran;
    Guarded(&window, [&] { ran << "quiet"; });
    EXPECT_TRUE(boxes.empty()) << "a handler that ends well shows nothing";
    Guarded(&window, [&] {
        ran << "before";
        throw EInOutError("I/O error 5");
        ran << "after";
    });
    Guarded(&window, [] { throw 42; }); // not even a non-standard failure leaves the event loop
    EXPECT_EQ(ran, QStringList({"quiet", "before"}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "I/O error 5");
    EXPECT_EQ(boxes[1].Text, "Unknown error");
    for (const TMessageBoxRequest& box : boxes)
        EXPECT_EQ(box.Owner, &window);
}

// Ask with no handler gives a default-constructed answer, 0 for int. The first handler installs a
// new one during its own call and still finishes: calls is 1, so Ask(10) gives 11, and the next
// Ask reaches the new handler and gives 2.
TEST(DialogSeam, AHandlerThatReplacesItselfRunsToItsEnd) {
    TDialogSeam<int, int> seam;
    EXPECT_EQ(seam.Ask(7), 0) << "without a handler: the default answer";
    int calls = 0;
    seam.Set([&](int request) {
        ++calls;
        seam.Set([](int) { return 2; }); // destroys the installed copy, not the one running
        return request + calls;
    });
    EXPECT_EQ(seam.Ask(10), 11);
    EXPECT_EQ(seam.Ask(10), 2);
    // Set returns the handler it displaced, which still answers after removal; with none installed
    // Ask gives 0 again.
    const auto previous = seam.Set(nullptr);
    EXPECT_EQ(previous(0), 2);
    EXPECT_EQ(seam.Ask(3), 0);
}

// A fallback given to the constructor answers while no handler is set (4 gives -4); a handler set
// later takes over.
TEST(DialogSeam, WithoutAHandlerTheFallbackAnswers) {
    TDialogSeam<int, int> seam([](const int& request) { return -request; });
    EXPECT_EQ(seam.Ask(4), -4);
    seam.Set([](int) { return 1; });
    EXPECT_EQ(seam.Ask(4), 1);
}

// A form that records whether anyone showed it.
class TWatchedForm : public QDialog {
public:
    // Set in showEvent, so a test can tell whether the form was opened or only answered for.
    bool shown = false;

protected:
    void showEvent(QShowEvent* event) override {
        shown = true;
        QDialog::showEvent(event);
    }
};

// With no handler installed no dialog opens (a test that forgets one cannot hang) and each answers
// as cancelled.
TEST(DialogSeamsWithoutHandler, EveryDialogIsCancelledAtOnce) {
    ASSERT_TRUE(ExecuteFileDialog({}).isEmpty());
    EXPECT_TRUE(ExecuteFileDialog({TFileDialogKind::Folder}).isEmpty());
    EXPECT_TRUE(ExecuteFileDialog({TFileDialogKind::Save, {}, 1, {}, "name.script"}).isEmpty());
    EXPECT_EQ(ExecuteFontDialog({QFont("Sans", 12)}), std::nullopt);
    EXPECT_EQ(ExecuteColorDialog({Qt::red}), std::nullopt);
    EXPECT_EQ(ExecutePopupMenu({{"Copy", "", "Move"}, QPoint(5, 5)}), -1);
    TWatchedForm form;
    EXPECT_EQ(ExecuteModalForm(form), QDialog::Rejected);
    // The form was never shown, so showEvent never ran.
    EXPECT_FALSE(form.shown);
}

// Each setter returns the previous handler, which is put back right after that seam's check. The
// file handler sees the request as given, including MultiSelect and Owner; for the other seams,
// Execute returns the answer the handler builds from the request.
TEST(DialogSeamsWithHandler, EachSeamHandsTheRequestToItsHandlerAndReturnsItsAnswer) {
    QWidget owner;
    TFileDialogRequest fileSeen;
    auto previousFiles = SetFileDialogHandler([&](const TFileDialogRequest& request) {
        fileSeen = request;
        return QStringList{"/a.jpg", "/b.jpg"};
    });
    TFileDialogRequest files;
    files.MultiSelect = true;
    files.Owner = &owner;
    EXPECT_EQ(ExecuteFileDialog(files), QStringList({"/a.jpg", "/b.jpg"}));
    EXPECT_TRUE(fileSeen.MultiSelect);
    EXPECT_EQ(fileSeen.Owner, &owner);
    SetFileDialogHandler(previousFiles);

    auto previousFont = SetFontDialogHandler([](const TFontDialogRequest& request) {
        QFont bigger = request.Initial;
        bigger.setPointSize(request.Initial.pointSize() + 1);
        return std::optional(bigger);
    });
    EXPECT_EQ(ExecuteFontDialog({QFont("Sans", 12)})->pointSize(), 13);
    SetFontDialogHandler(previousFont);

    auto previousColor = SetColorDialogHandler(
        [](const TColorDialogRequest& request) { return std::optional(request.Initial.darker()); });
    EXPECT_EQ(ExecuteColorDialog({QColor(200, 100, 50)}), QColor(200, 100, 50).darker());
    SetColorDialogHandler(previousColor);

    auto previousMenu = SetPopupMenuHandler(
        [](const TPopupMenuRequest& request) { return int(request.Items.indexOf("Move")); });
    // "Move" is at index 2, counting the empty entry at 1.
    EXPECT_EQ(ExecutePopupMenu({{"Copy", "", "Move"}}), 2);
    SetPopupMenuHandler(previousMenu);

    auto previousForm = SetModalFormHandler([](const TModalFormRequest& request) {
        // The request carries the form itself, so the handler can change it before answering.
        request.Form->setWindowTitle("filled in");
        return int(QDialog::Accepted);
    });
    TWatchedForm form;
    EXPECT_EQ(ExecuteModalForm(form), QDialog::Accepted);
    EXPECT_EQ(form.windowTitle(), "filled in");
    SetModalFormHandler(previousForm);
}

} // namespace
