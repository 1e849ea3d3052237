#include "EditorLaunch.h"
#include "ViewerFixture.h"

#include <QFile>
#include <thread>

using namespace viewertest;

namespace {

// Started programs run on their own: waits until the file holds that many lines.
QStringList WaitForLines(const QString& path, int count) {
    // Polls every 10 ms for up to 20 seconds. On timeout it returns the lines read so far, so a
    // failed comparison shows them.
    QDeadlineTimer deadline(20000);
    QStringList lines;
    do {
        lines = QString::fromUtf8(testsupport::ReadBytes(path)).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (!deadline.hasExpired());
    return lines;
}

// A stand-in program: each start appends its argument count and its arguments, a line each.
void WriteStandIn(const QString& path) {
    // ">>" appends, and "$#" comes first. One start with "/s/a.script" adds the lines "1" and
    // "/s/a.script".
    testsupport::WriteBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"$0.log\"\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The program's window with a program folder of its own, holding a stand-in "oseditor".
class LaunchCommands : public ViewerProcess {
protected:
    void SetUp() override {
        ViewerProcess::SetUp();
        ASSERT_TRUE(programFolder.isValid());
        WriteStandIn(Editor());
        // Set before Start so that the viewer looks for the editor in this folder.
        Program().ScriptEditorFolder = programFolder.path();
        Start();
    }
    QString Editor() const { return programFolder.filePath("oseditor"); }
    QString EditorLog() const { return Editor() + ".log"; }

    QTemporaryDir programFolder;
};

TEST_F(LaunchCommands, EditScriptOpensTheCurrentScriptOnly) {
    const QString quoted = Pictures() + "/My Scripts/it's \"$HOME\".script";
    const QString folder = Pictures();
    // Only scripts open the editor, and a current index of -1 opens nothing. With IsHistory set,
    // the command takes the history's entry at Position instead of the playlist item: here the
    // first entry added.
    const struct {
        const char* label;
        QStringList playList;
        int current;
        QString historyItem; // shown from the history when set
        QString expected;    // the editor's one argument; none when empty
    } cases[] = {
        {"capitals", {"/home/ann/WEATHER.SCRIPT"}, 0, {}, "/home/ann/WEATHER.SCRIPT"},
        {"blanks and quotes", {"/p/a.jpg", quoted}, 1, {}, quoted},
        {"a picture", {"/p/a.jpg"}, 0, {}, {}},
        {"a folder", {folder}, 0, {}, {}},
        {"a web address", {"http://example.com/pic.jpg"}, 0, {}, {}},
        {"before the first item", {"/s/a.script"}, -1, {}, {}},
        {"a script that is gone", {"/gone/away.script"}, 0, {}, "/gone/away.script"},
        {"the history's entry", {"/s/playing.script"}, 0, "/s/shown.script", "/s/shown.script"},
        {"a picture from the history", {"/s/playing.script"}, 0, "/p/old.jpg", {}},
    };
    // Adds up across the cases because the log is appended to. Cases with no expected argument add
    // nothing, and later comparisons would catch a start they made.
    QStringList expected;
    for (const auto& c : cases) {
        Program().Form1->PlayList = c.playList;
        Program().Form1->CurPlayCount = c.current;
        Program().Form1->HistoryList = TPicsHistory();
        Program().Form1->IsHistory = !c.historyItem.isEmpty();
        if (Program().Form1->IsHistory) {
            Program().Form1->HistoryList.Add("u1", c.historyItem, "c", "");
            Program().Form1->HistoryList.Add("u2", "/s/newer.script", "c", "");
            Program().Form1->HistoryList.Position = 1;
        }
        Program().Form1->Commands().aEditScript->trigger();
        if (!c.expected.isEmpty()) {
            expected << "1" << c.expected;
            EXPECT_EQ(WaitForLines(EditorLog(), int(expected.size())), expected) << c.label;
        }
    }
    // One more start closes the run: anything started by mistake has written by then.
    Program().Form1->IsHistory = false;
    Program().Form1->PlayList = {"/s/last.script"};
    Program().Form1->CurPlayCount = 0;
    Program().Form1->Commands().aEditScript->trigger();
    expected << "1"
             << "/s/last.script";
    EXPECT_EQ(WaitForLines(EditorLog(), int(expected.size())), expected);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(WaitForLines(EditorLog(), int(expected.size())), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(LaunchCommands, NoEditorBesideTheProgramIsNoError) {
    // With the editor removed, the command must raise no message.
    ASSERT_TRUE(QFile::remove(Editor()));
    Program().Form1->PlayList = {"/s/a.script"};
    Program().Form1->CurPlayCount = 0;
    Program().Form1->Commands().aEditScript->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The log could have been written: with the editor back, the same command writes it, and it
    // then holds that one start only.
    WriteStandIn(Editor());
    Program().Form1->Commands().aEditScript->trigger();
    EXPECT_EQ(WaitForLines(EditorLog(), 2), (QStringList{"1", "/s/a.script"}));
}

TEST_F(LaunchCommands, OpenListFileStartsTheListEditorAsItStands) {
    const QString editor = programFolder.filePath("My Tools/list editor");
    WriteStandIn(editor);
    // The list editor comes from the Basic section's ListEditor key, and its path holds blanks.
    Program().ConfIni->WriteString("Basic", "ListEditor", editor);
    // The command can be triggered although its menu entry is hidden.
    EXPECT_FALSE(Program().Form1->Commands().aOpenLst->isVisible())
        << "the command is there, its menu entry is not";
    // The playlist file is removed; its path is still passed to the editor.
    QFile::remove(Program().Form1->PlayListFile()); // need not exist
    Program().Form1->Commands().aOpenLst->trigger();
    EXPECT_EQ(WaitForLines(editor + ".log", 2), (QStringList{"1", Program().Form1->PlayListFile()}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(LaunchCommands, AListEditorThatCannotStartIsNoError) {
    // A path with nothing there: the start fails without a message.
    Program().ConfIni->WriteString("Basic", "ListEditor", programFolder.filePath("no such editor"));
    Program().Form1->Commands().aOpenLst->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
