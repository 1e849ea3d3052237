#include "EditorLaunch.h"

#include "DataFolders.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Started programs run on their own: waits until the stand-in has written its arguments.
bool WaitForLines(const QString& path) {
    // Polls every 10 ms for up to 20 seconds until the file ends in a newline, and returns false
    // on timeout.
    QDeadlineTimer deadline(20000);
    while (!testsupport::ReadBytes(path).endsWith('\n')) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program folder holding a stand-in editor that writes each argument it gets on a line of its own.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // $0 is the script's own path, so the arguments land in the editor's path plus ".args".
        // The > redirection overwrites that file on each start.
        testsupport::WriteBytes(Editor(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        ASSERT_TRUE(QFile::setPermissions(Editor(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Ends in a slash; a separate test passes the folder without one.
    QString Folder() const { return dir.path() + "/"; }
    QString Editor() const { return dir.filePath("oseditor"); }
    QTemporaryDir dir;
};

// As the table shows, a .script ending matches in any letter case, a missing or relative script
// still opens, and a web address opens only when .script ends it with no query. A .script in a
// folder name, a .bak suffix, or an empty item do not open.
TEST_F(ProgramFolder, OnlyScriptsOpenTheEditor) {
    const struct {
        const char* item;
        bool opens;
    } cases[] = {
        {"/home/ann/Scripts/weather.script", true},
        {"/home/ann/Scripts/WEATHER.SCRIPT", true},
        {"/home/ann/My Scripts/it's \"quoted\".Script", true},
        {"/home/ann/gone.script", true}, // the editor reports a missing script itself
        {"relative.script", true},
        {"/home/ann/Pictures/a.jpg", false},
        {"/home/ann/Pictures", false},
        {"/home/ann/x.script/pictures", false},
        {"/home/ann/x.d/y", false},
        {"http://example.com/page.script?x=1", false},
        {"http://example.com/show.script", true},
        {"/home/ann/a.script.bak", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        // A script yields the folder's oseditor with the item, unchanged, as its only argument.
        const auto launch = ScriptEditorLaunch(item, Folder());
        if (c.opens)
            EXPECT_EQ(launch, (TProgramLaunch{Editor(), {item}})) << c.item;
        else
            EXPECT_EQ(launch, std::nullopt) << c.item;
    }
}

TEST_F(ProgramFolder, FolderWithoutTheSlashToo) {
    EXPECT_EQ(ScriptEditorLaunch("/s/a.script", dir.path()), (TProgramLaunch{Editor(), {"/s/a.script"}}));
}

TEST_F(ProgramFolder, NoEditorNoLaunch) {
    QFile::remove(Editor());
    EXPECT_EQ(ScriptEditorLaunch("/s/a.script", Folder()), std::nullopt);
    // Something else by that name is no editor either.
    ASSERT_TRUE(QDir().mkpath(Editor()));
    EXPECT_EQ(ScriptEditorLaunch("/s/a.script", Folder()), std::nullopt);
}

TEST_F(ProgramFolder, TheEditorGetsThePathAsOneArgument) {
    // The name holds a blank, quotes, $HOME and backticks. The printed line equals the path
    // exactly, so it arrived as one argument with nothing expanded.
    const QString script = dir.filePath("My Scripts/it's \"$HOME\" `x`.script");
    const auto launch = ScriptEditorLaunch(script, Folder());
    ASSERT_TRUE(launch);
    ASSERT_TRUE(StartDetached(*launch));
    const QString args = Editor() + ".args";
    EXPECT_TRUE(WaitForLines(args));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadBytes(args)), script + "\n");
}

TEST_F(ProgramFolder, ListEditorUnderABlankGetsThePlaylistAsOneArgument) {
    const QString editor = dir.filePath("My Tools/list editor");
    testsupport::WriteBytes(editor, testsupport::ReadBytes(Editor()));
    ASSERT_TRUE(QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString playList = dir.filePath("Glimmora Lists/12.lst"); // need not exist
    const auto launch = ListEditorLaunch(editor, playList);
    ASSERT_EQ(launch, (TProgramLaunch{editor, {playList}}));
    ASSERT_TRUE(StartDetached(*launch));
    EXPECT_TRUE(WaitForLines(editor + ".args"));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadBytes(editor + ".args")), playList + "\n");
    // An empty editor path gives no launch.
    EXPECT_EQ(ListEditorLaunch(QString(), playList), std::nullopt);
}

// What the started program gets as its one argument, through a real start of the stand-in.
QString StartedWith(const TProgramLaunch& launch) {
    const QString args = launch.Program + ".args";
    QFile::remove(args);
    if (!StartDetached(launch) || !WaitForLines(args))
        return QStringLiteral("<not started>");
    QString line = QString::fromUtf8(testsupport::ReadBytes(args));
    line.chop(1);
    return line;
}

// Relative names beginning with a dash get a "./" prefix, so the editor cannot read them as
// options. Absolute names and names already starting with "./" are passed as they are.
TEST_F(ProgramFolder, NamesBeginningWithADashReachBothEditorsAsPathsNotOptions) {
    const struct {
        const char* item;
        const char* argument;
    } cases[] = {
        {"-stylesheet=red.script", "./-stylesheet=red.script"},
        {"--help.script", "./--help.script"},
        {"-platform offscreen.script", "./-platform offscreen.script"},
        {"/home/ann/-reverse.script", "/home/ann/-reverse.script"},
        {"./-x.script", "./-x.script"},
    };
    for (const auto& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        const auto script = ScriptEditorLaunch(item, Folder());
        ASSERT_TRUE(script) << c.item;
        const QString argument = StartedWith(*script);
        EXPECT_EQ(argument, QString::fromUtf8(c.argument)) << c.item;
        // The same file, seen from the folder the program starts in.
        EXPECT_EQ(QDir::cleanPath(QDir::current().absoluteFilePath(argument)),
                  QDir::cleanPath(QDir::current().absoluteFilePath(item)));

        // The same name with .lst instead of .script, given to the list editor, gets the same
        // prefix.
        const QString playList = QString(item).replace(".script", ".lst");
        const auto list = ListEditorLaunch(Editor(), playList);
        ASSERT_TRUE(list);
        EXPECT_EQ(StartedWith(*list), QString::fromUtf8(c.argument).replace(".script", ".lst")) << c.item;
    }
}

// With no oseditor in the test program's folder, none of these calls starts anything or raises an
// error.
TEST(OpenScriptEditor, ANonScriptOrAMissingEditorDoesNothing) {
    // The test program's folder holds no editor: nothing starts and nothing is raised.
    ASSERT_FALSE(QFile::exists(datafolders::ProgramFolder() + "oseditor"));
    OpenScriptEditor("/home/ann/a.script");
    OpenScriptEditor("/home/ann/a.jpg");
    OpenScriptEditor(QString());
}

} // namespace
