// Opening, saving and dropping script files.
#include "CodePage.h"
#include "DataFolders.h"
#include "EditorTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace editortest;
using oseditor::TForm1;

namespace {

// The caption while no file is named; Caption appends the same text after a shown name, so
// Caption("A.SCRIPT") gives "A.SCRIPT - " followed by this caption.
const QString DefaultCaption = QStringLiteral("Ondrila Script editor");

QString Caption(const QString& shown) {
    return shown + QStringLiteral(" - Ondrila Script editor");
}

class EditorFiles : public ::testing::Test {
protected:
    // Every file a case makes lives in this fixture's own temporary folder, which is removed with
    // the fixture, so cases never see each other's files.
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A script file whose first line names it.
    QString MakeScript(const QString& name) {
        const QString path = Path(name);
        // For "A.SCRIPT" the bytes are "unit A.SCRIPT;\r\nend.\r\n", so Loaded can later tell from
        // the first line which file the editor holds.
        testsupport::WriteBytes(path, "unit " + name.toUtf8() + ";\r\nend.\r\n");
        return path;
    }
    // Takes the editor text up to its first '\n'; an emptied editor gives an empty string.
    QString Loaded(TForm1& form) const { return Editor(form)->text().section(QLatin1Char('\n'), 0, 0); }

    QTemporaryDir dir;
    // Records every file dialog and message box the form raises and answers file dialogs from
    // FileAnswers; with no answer queued the dialog comes back cancelled, as
    // CancelledOpenChangesNothing shows.
    TDialogs dialogs;
};

TEST_F(EditorFiles, OpenShowsTheFullPath) {
    const QString path = MakeScript("A.SCRIPT");
    // A script passed as a start argument is loaded at once, and the caption then shows only the
    // name given, not the path the dialog route shows.
    TForm1 form({path});
    EXPECT_EQ(form.windowTitle(), Caption("A.SCRIPT"));

    // An unsaved edit does not stop the open: no box asks about it, as the empty Messages check at
    // the end proves.
    Editor(form)->setText("changed, and replaced without a question");
    dialogs.FileAnswers = {path};
    Find<QAction>(form, "aOpen")->trigger();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].Kind, TFileDialogKind::Open);
    EXPECT_EQ(dialogs.FileDialogs[0].InitialDir, datafolders::ProgramFolder() + QStringLiteral("Scripts"));
    EXPECT_EQ(dialogs.FileDialogs[0].Filter, QStringLiteral("Ondrila scripts|*.script"));
    EXPECT_EQ(Loaded(form), QStringLiteral("unit A.SCRIPT;"));
    // Loading resets the undo history as well as the text.
    EXPECT_FALSE(Editor(form)->isUndoAvailable()) << "undo does not bring the replaced text back";
    EXPECT_EQ(form.windowTitle(), Caption(path));
    EXPECT_EQ(form.FileName(), path);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(EditorFiles, CancelledOpenChangesNothing) {
    TForm1 form({});
    Editor(form)->setText("mine");
    // No answer is queued, so the dialog is cancelled and the open does nothing.
    Find<QAction>(form, "aOpen")->trigger();
    EXPECT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(Editor(form)->text(), QStringLiteral("mine"));
    EXPECT_EQ(form.windowTitle(), DefaultCaption);
    EXPECT_EQ(form.FileName(), QString());
}

TEST_F(EditorFiles, OpenThatFailsLeavesTheEditorEmptyAndTheCaption) {
    TForm1 form({});
    // This file is never created, so the load fails after the name has been chosen.
    dialogs.FileAnswers = {Path("gone.script")};
    Find<QAction>(form, "aOpen")->trigger();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Type, mtError);
    EXPECT_EQ(Editor(form)->text(), QString());
    // A failed open keeps the chosen name while the caption stays the default, so a later save
    // would write to that name.
    EXPECT_EQ(form.FileName(), Path("gone.script"));
    EXPECT_EQ(form.windowTitle(), DefaultCaption);
}

TEST_F(EditorFiles, SaveWritesTheCodePageWithCrLfAndReloads) {
    // A file in UTF-16 with its byte-order mark and lines without a final break.
    const QString path = Path("round.script");
    // Mixes CR LF and a lone LF and holds two non-ASCII letters, so the load must decode UTF-16
    // and treat both break styles alike.
    const QString text = QStringLiteral("unit Caf\u00e9;\r\n// \u00fcber\nend.");
    // FF FE is the byte-order mark of little-endian UTF-16; each character then goes low byte
    // first, e.g. U+00E9 becomes E9 00.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    testsupport::WriteBytes(path, utf16);

    TForm1 form({path});
    // Both break styles arrive as '\n', and no final break is added where the file had none.
    EXPECT_EQ(Editor(form)->text(), QStringLiteral("unit Caf\u00e9;\n// \u00fcber\nend."));
    // Two trailing breaks make two empty lines after "end." that the save must keep.
    Editor(form)->setText(Editor(form)->text() + QStringLiteral("\n\n"));
    Find<QAction>(form, "aSaveFile")->trigger();
    // With a file name known, "Save file" writes without a dialog.
    EXPECT_TRUE(dialogs.FileDialogs.empty());
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(form.windowTitle(), Caption("round.script"));

    // The code page, no byte-order mark, every line ended by CR LF; the blank lines stay.
    const QByteArray expected =
        codepage::FromUnicode(QStringLiteral("unit Caf\u00e9;\r\n// \u00fcber\r\nend.\r\n\r\n\r\n"));
    // Traced: the lines "unit Café;", "// über", "end.", "" and "" are each followed by CR LF,
    // which ends the bytes with "end.\r\n\r\n\r\n".
    EXPECT_EQ(testsupport::ReadBytes(path), expected);

    // Loading the saved file and saving it again gives the same bytes, so a load and save round
    // trip is stable.
    TForm1 again({path});
    EXPECT_EQ(Editor(again)->text(), Editor(form)->text());
    Find<QAction>(again, "aSaveFile")->trigger();
    EXPECT_EQ(testsupport::ReadBytes(path), expected);
}

TEST_F(EditorFiles, SaveAsTakesTheNameAsTypedAndOverwrites) {
    TForm1 form({});
    // A name without an extension that already holds other bytes.
    const QString plain = Path("noext");
    testsupport::WriteBytes(plain, "old contents");
    dialogs.FileAnswers = {plain};
    Find<QAction>(form, "aSaveAs")->trigger();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].Kind, TFileDialogKind::Save);
    EXPECT_TRUE(dialogs.Messages.empty());
    // No ".script" is appended to the typed name.
    EXPECT_FALSE(QFile::exists(plain + ".script"));
    // The sample script replaces the old contents.
    EXPECT_TRUE(testsupport::ReadBytes(plain).startsWith("unit Unit1;\r\n\r\nprocedure Main;\r\n"));
    EXPECT_EQ(form.FileName(), plain);
    EXPECT_EQ(form.windowTitle(), Caption(plain));

    // "Save file" now writes there without asking, and the caption stays.
    Editor(form)->setText("x");
    Find<QAction>(form, "aSaveFile")->trigger();
    // Still one dialog: the name from "Save as..." is reused.
    EXPECT_EQ(dialogs.FileDialogs.size(), 1u);
    // Even a single line without a break is written with a final CR LF.
    EXPECT_EQ(testsupport::ReadBytes(plain), QByteArray("x\r\n"));
}

TEST_F(EditorFiles, SaveAsToAFolderThatIsMissingReportsAndKeepsTheCaption) {
    TForm1 form({});
    // Three folder levels that do not exist, so the write cannot succeed.
    const QString target = Path("no/such/folder/x.script");
    dialogs.FileAnswers = {target};
    Find<QAction>(form, "aSaveAs")->trigger();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Type, mtError);
    // The name is kept though nothing was written, while the caption stays the default.
    EXPECT_EQ(form.FileName(), target);
    EXPECT_EQ(form.windowTitle(), DefaultCaption);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(EditorFiles, AScriptArgumentThatFailedToLoadIsWhereSaveWrites) {
    // This file is never created, so the start-up load fails with one box but the name is kept.
    const QString path = Path("later.script");
    TForm1 form({path});
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    Editor(form)->setText("unit Later;\nend.");
    Find<QAction>(form, "aSaveFile")->trigger();
    EXPECT_TRUE(dialogs.FileDialogs.empty());
    // The save creates the file under that name, turning each LF into CR LF and adding a final
    // break.
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("unit Later;\r\nend.\r\n"));
    // The caption stays the default even after this save succeeds.
    EXPECT_EQ(form.windowTitle(), DefaultCaption);
}

// A file far larger than any script, as a start argument, an opened and a dropped file: refused
// with its name, and the editor keeps its text and never takes the name, so no save writes over it.
TEST_F(EditorFiles, AFileTooLargeForAScriptIsRefusedAndNeverWrittenOver) {
    const QString huge = Path("huge.script");
    testsupport::WriteBytes(huge, "unit huge;\r\n");
    {
        QFile file(huge);
        // qint64(2) << 30 is 2147483648 bytes; growing the file leaves a hole, so it reports that
        // size without filling the disk.
        ASSERT_TRUE(file.resize(qint64(2) << 30)); // sparse
    }
    // Checks that exactly count boxes have been shown and that the last names the file and says
    // "too large".
    const auto refused = [&](size_t count) {
        ASSERT_EQ(dialogs.Messages.size(), count);
        EXPECT_TRUE(dialogs.Messages.back().Text.contains(huge))
            << dialogs.Messages.back().Text.toStdString();
        EXPECT_TRUE(dialogs.Messages.back().Text.contains("too large"))
            << dialogs.Messages.back().Text.toStdString();
    };

    TForm1 form({huge});
    refused(1);
    // Unlike a missing file, a refused one does not take the name.
    EXPECT_EQ(form.FileName(), QString());
    EXPECT_EQ(form.windowTitle(), DefaultCaption);

    const QString mine = MakeScript("mine.script");
    dialogs.FileAnswers = {mine};
    Find<QAction>(form, "aOpen")->trigger();
    // A real name must be in place first, so the later checks show that a refusal leaves it alone.
    ASSERT_EQ(form.FileName(), mine);
    // An unsaved edit that the refused open must not discard.
    Editor(form)->setText("unit mine;\nend.");
    dialogs.FileAnswers = {huge};
    Find<QAction>(form, "aOpen")->trigger();
    refused(2);
    EXPECT_EQ(form.FileName(), mine);
    EXPECT_EQ(Loaded(form), QStringLiteral("unit mine;"));

    // Dropping is the third route to the same refusal.
    form.DropFiles({huge});
    refused(3);
    EXPECT_EQ(form.FileName(), mine);
    EXPECT_EQ(Loaded(form), QStringLiteral("unit mine;"));

    Find<QAction>(form, "aSaveFile")->trigger();
    // The save went to mine.script; the unchanged size of the huge file shows it was never
    // written.
    EXPECT_EQ(QFileInfo(huge).size(), qint64(2) << 30);
    EXPECT_EQ(testsupport::ReadBytes(mine), QByteArray("unit mine;\r\nend.\r\n"));
}

// One drop scenario: the names in drop order and what the form must show once the drop has been
// handled.
struct DropCase {
    const char* name;
    QStringList dropped;  // names in the test's folder; "*" marks one that does not exist
    int messages;         // boxes shown
    const char* loaded;   // first line of the editor afterwards ("" when emptied)
    const char* fileName; // FileName afterwards, a name in the folder ("" when none)
};

// Google Test calls PrintTo to name a parameter, so a failing case prints its name rather than the
// struct's raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

// In the last row a.script loads, gone.script fails with an error box that empties the editor, and
// b.script is never reached, so the name stays a.script; in the third row x.txt and y.jpg each get
// their own box around the loaded b.script.
const DropCase dropCases[] = {
    {"text and script", {"notes.txt", "b.script"}, 1, "unit b.script;", "b.script"},
    {"two scripts: the second stays", {"a.script", "b.script"}, 0, "unit b.script;", "b.script"},
    {"each unsuitable name gets its box", {"x.txt", "b.script", "y.jpg"}, 2, "unit b.script;", "b.script"},
    {"a failing script ends the drop", {"a.script", "*gone.script", "b.script"}, 1, "", "a.script"},
};

// Reuses the fixture's folder and recorded dialogs for each drop row.
class EditorDrop : public EditorFiles, public ::testing::WithParamInterface<DropCase> {};

TEST_P(EditorDrop, LoadsScriptsInOrderAndRefusesTheRest) {
    const DropCase& c = GetParam();
    QStringList names;
    for (QString name : c.dropped) {
        // Strips the star and makes no file, so loading that name fails.
        if (name.startsWith('*'))
            name = name.mid(1);
        else
            MakeScript(name);
        names.append(Path(name));
    }
    TForm1 form({});
    // Calling DropFiles directly takes effect at once, without running the event loop.
    form.DropFiles(names);

    int refused = 0;
    for (const auto& message : dialogs.Messages)
        if (message.Text == QStringLiteral("Can' accepr files of this type")) {
            EXPECT_EQ(message.Type, mtInformation);
            ++refused;
        }
    EXPECT_EQ(int(dialogs.Messages.size()), c.messages);
    EXPECT_EQ(Loaded(form), QString::fromLatin1(c.loaded));
    const QString fileName = *c.fileName ? Path(c.fileName) : QString();
    EXPECT_EQ(form.FileName(), fileName);
    EXPECT_EQ(form.windowTitle(),
              fileName.isEmpty() ? DefaultCaption : Caption(QString::fromLatin1(c.fileName)));
    // Every box is a refusal except in the "a failing" row, where the one box is the load error: 1
    // message, 0 refusals.
    EXPECT_EQ(refused, c.messages - (QString::fromLatin1(c.name).startsWith("a failing") ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Names, EditorDrop, ::testing::ValuesIn(dropCases));

TEST_F(EditorFiles, ADropOnTheWindowOrTheEditorArrivesWholeOnceTheDragEnds) {
    // A name longer than 253 characters is taken whole.
    const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral(".script");
    // The name alone is 240 + 7 = 247 characters; with the folder in front the full path passes
    // 253.
    ASSERT_GT(Path(longName).size(), 253);
    MakeScript(longName);
    MakeScript("short.script");
    // false drops the long name on the window; true drops the short name on the editor's viewport,
    // where the editor would otherwise take a drop as text.
    for (const bool onEditor : {false, true}) {
        TForm1 form({});
        form.show();
        QWidget* target = onEditor ? Editor(form)->viewport() : static_cast<QWidget*>(&form);
        const QString name = onEditor ? QStringLiteral("short.script") : longName;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(name))});
        // The enter event must be accepted, since that is what lets a real drag go on to a drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The drop only posts the load; nothing is loaded while the drop event is still being
        // handled.
        EXPECT_EQ(form.FileName(), QString()) << "handled inside the drag";
        // Runs the posted load.
        QApplication::processEvents();
        EXPECT_EQ(form.FileName(), Path(name));
        EXPECT_EQ(Loaded(form), QStringLiteral("unit ") + name + QLatin1Char(';'));
        EXPECT_EQ(form.windowTitle(), Caption(name));
        // The editor keeps its text: the drop was a file, not text to insert.
        EXPECT_FALSE(Editor(form)->text().contains(QStringLiteral("file:")));
    }
    EXPECT_TRUE(dialogs.Messages.empty());
}

} // namespace
