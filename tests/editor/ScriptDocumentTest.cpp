// How script files become the editor's text and back, and which names count as scripts.
#include "ScriptDocument.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char* name;
    const char* file;   // as read from the file
    const char* editor; // as the editor shows it
    const char* saved;  // as written back
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

const LinesCase linesCases[] = {
    {"empty", "", "", ""},
    {"no final break gains one", "a\r\nb", "a\nb", "a\r\nb\r\n"},
    {"a final break is no extra line", "a\r\nb\r\n", "a\nb", "a\r\nb\r\n"},
    {"blank lines at the end stay", "a\r\n\r\n\r\n", "a\n\n", "a\r\n\r\n\r\n"},
    {"lone CR and LF are line breaks", "a\rb\nc", "a\nb\nc", "a\r\nb\r\nc\r\n"},
    {"one blank line", "\r\n", "", ""},
    {"blanks are kept", " \r\n  ", " \n  ", " \r\n  \r\n"},
};

class ScriptLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ScriptLines, RoundTrip) {
    const LinesCase& c = GetParam();
    const QString editor = oseditor::EditorTextFromFile(QString::fromLatin1(c.file));
    EXPECT_EQ(editor, QString::fromLatin1(c.editor));
    EXPECT_EQ(oseditor::FileTextFromEditor(editor), QString::fromLatin1(c.saved));
    // What was saved once loads and saves the same.
    EXPECT_EQ(oseditor::FileTextFromEditor(oseditor::EditorTextFromFile(QString::fromLatin1(c.saved))),
              QString::fromLatin1(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Texts, ScriptLines, ::testing::ValuesIn(linesCases));

TEST(ScriptFileNames, TheExtensionDecidesWithoutRegardToCase) {
    const struct {
        const char* path;
        bool script;
    } cases[] = {
        {"/x/A.SCRIPT", true},
        {"/x/b.Script", true},
        {"C:\\Scripts\\c.script", true},
        {"/x/notes.txt", false},
        {"/x/a.script.txt", false},
        {"/x/folder.script/file", false},
        {"/x/noext", false},
        {"", false},
        {"http://host/a.script", true},
        {"/x/.script", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oseditor::IsScriptFile(QString::fromLatin1(c.path)), c.script) << c.path;
}

} // namespace
