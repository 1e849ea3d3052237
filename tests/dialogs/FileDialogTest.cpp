/*
 * Drives TFileDialog::Execute through the file dialog seam with a table of cases. The handler
 * records the request and answers the chosen paths. The test then checks that each setting reached
 * the request unchanged, that the owner is the window given to Execute, and what the result, Files
 * and FileName became.
 */
#include "FileDialog.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A dialog's settings before Execute, what the user chose, and what must follow.
struct DialogCase {
    const char* name;
    TFileDialogKind kind;
    const char* filter;
    int filterIndex;
    const char* initialDir;
    const char* fileName; // offered at first
    bool multiSelect;
    // What the handler answers in place of the user; an empty list is a cancel.
    QStringList chosen;
    bool result;
    QStringList files;
    // The first chosen path when there is a choice; the name from before otherwise.
    const char* fileNameAfter;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

// A choice replaces Files wholly; a cancel, or a choice of one empty path, leaves Files empty,
// returns false and keeps FileName.
const DialogCase dialogCases[] = {
    {"several files at the second filter",
     TFileDialogKind::Open,
     "A|*.a|B|*.b",
     2,
     "/start",
     "",
     true,
     {"/x/1.b", "/x/2.b"},
     true,
     {"/x/1.b", "/x/2.b"},
     "/x/1.b"},
    {"a save offers the name it holds",
     TFileDialogKind::Save,
     "S|*.script",
     1,
     "/scripts",
     "/old/a.script",
     false,
     {"/new/b.script"},
     true,
     {"/new/b.script"},
     "/new/b.script"},
    {"a folder",
     TFileDialogKind::Folder,
     "",
     1,
     "/home",
     "",
     false,
     {"/home/pics"},
     true,
     {"/home/pics"},
     "/home/pics"},
    {"a cancel keeps the name",
     TFileDialogKind::Open,
     "A|*.a",
     1,
     "",
     "/kept.a",
     false,
     {},
     false,
     {},
     "/kept.a"},
    {"an empty path is no choice",
     TFileDialogKind::Folder,
     "",
     1,
     "/",
     "/kept",
     false,
     {""},
     false,
     {},
     "/kept"},
};

class FileDialogTable : public ::testing::TestWithParam<DialogCase> {};

TEST_P(FileDialogTable, AsksWithItsSettingsAndKeepsTheChoice) {
    const DialogCase& c = GetParam();
    QWidget window;
    TFileDialog dialog(c.kind);
    dialog.Filter = c.filter;
    dialog.FilterIndex = c.filterIndex;
    dialog.InitialDir = c.initialDir;
    dialog.FileName = c.fileName;
    dialog.MultiSelect = c.multiSelect;
    // Seeded so each case shows that Execute replaces or clears an earlier list.
    dialog.Files = {"/from/an/earlier/choice"};
    std::vector<TFileDialogRequest> asked;
    const TFileDialogHandler previous = SetFileDialogHandler([&](const TFileDialogRequest& request) {
        asked.push_back(request);
        return c.chosen;
    });
    const bool result = dialog.Execute(&window);
    // Put back before any assertion, since a failing ASSERT returns early and would leave the
    // handler installed.
    SetFileDialogHandler(previous);

    // Execute asks the seam exactly once.
    ASSERT_EQ(asked.size(), 1u);
    const TFileDialogRequest& request = asked.front();
    EXPECT_EQ(request.Kind, c.kind);
    EXPECT_EQ(request.Filter, c.filter);
    EXPECT_EQ(request.FilterIndex, c.filterIndex);
    EXPECT_EQ(request.InitialDir, c.initialDir);
    EXPECT_EQ(request.FileName, c.fileName);
    EXPECT_EQ(request.MultiSelect, c.multiSelect);
    EXPECT_EQ(request.Owner, &window) << "the dialog opens over the window that asked";
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dialog.Files, c.files);
    EXPECT_EQ(dialog.FileName, c.fileNameAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, FileDialogTable, ::testing::ValuesIn(dialogCases));

} // namespace
