// The editor's window as it starts: with no argument, with a script, with anything else.
#include "DataFolders.h"
#include "EditorTestSupport.h"
#include "ScriptDocument.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

using namespace editortest;
using oseditor::TForm1;

namespace {

const QString DefaultCaption = QStringLiteral("Ondrila Script editor");
// The same script as file bytes, with CR LF and a final break, and as the editor shows it, with LF
// and no final break.
const QByteArray ScriptBytes = "unit Saved;\r\nprocedure Main;\r\nbegin\r\nend;\r\nend.\r\n";
const QString ScriptText = QStringLiteral("unit Saved;\nprocedure Main;\nbegin\nend;\nend.");

struct StartCase {
    const char* name;
    QStringList arguments; // file names in the test's folder
    bool loads;            // the first argument's script is loaded
    bool fails;            // the load fails
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the first argument is looked at; "A.SCRIPT" shows the extension matches in any case, and a
// script that does not exist still counts as loaded, but failed.
const StartCase startCases[] = {
    {"no argument", {}, false, false},
    {"upper-case script", {"A.SCRIPT"}, true, false},
    {"text file", {"notes.txt"}, false, false},
    {"only the first argument counts", {"notes.txt", "A.SCRIPT"}, false, false},
    {"further arguments are ignored", {"A.SCRIPT", "notes.txt"}, true, false},
    {"script that does not exist", {"missing.script"}, true, true},
};

class EditorStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(EditorStart, TakesAFirstArgumentThatNamesAScript) {
    const StartCase& c = GetParam();
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.filePath("A.SCRIPT"), ScriptBytes);
    // notes.txt holds valid script bytes, so only its name keeps it from loading.
    testsupport::WriteBytes(dir.filePath("notes.txt"), ScriptBytes);
    QStringList arguments;
    for (const QString& name : c.arguments)
        arguments.append(dir.filePath(name));

    TDialogs dialogs;
    TForm1 form(arguments);

    // value(0) gives an empty string when there are no arguments.
    const QString first = arguments.value(0);
    if (!c.loads) {
        // Nothing was loaded, so the sample script stays.
        EXPECT_EQ(Editor(form)->text(), oseditor::DefaultScript());
        EXPECT_EQ(form.windowTitle(), DefaultCaption);
        EXPECT_EQ(form.FileName(), QString());
        EXPECT_TRUE(dialogs.Messages.empty());
    } else if (!c.fails) {
        EXPECT_EQ(Editor(form)->text(), ScriptText);
        // The caption shows the name only, not the folder.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("A.SCRIPT - Ondrila Script editor"));
        EXPECT_EQ(form.FileName(), first);
        EXPECT_TRUE(dialogs.Messages.empty());
    } else {
        // The default handler reports the failed load; the window goes on, emptied, with the name kept.
        EXPECT_EQ(Editor(form)->text(), QString());
        EXPECT_EQ(form.windowTitle(), DefaultCaption);
        EXPECT_EQ(form.FileName(), first);
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Type, mtError);
        EXPECT_TRUE(dialogs.Messages[0].Text.contains(first)) << dialogs.Messages[0].Text.toStdString();
    }
    // Dropping stays enabled whatever the arguments were.
    EXPECT_TRUE(form.acceptDrops());
}

INSTANTIATE_TEST_SUITE_P(Arguments, EditorStart, ::testing::ValuesIn(startCases));

TEST(EditorStartDefault, ShowsTheSampleScriptAndAsksANameOnSave) {
    TDialogs dialogs;
    TForm1 form({});
    const QStringList lines = Editor(form)->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[0], QStringLiteral("unit Unit1;"));
    EXPECT_EQ(lines[5], QStringLiteral(" "));
    EXPECT_EQ(lines[8], QStringLiteral("  "));
    EXPECT_EQ(lines[17], QStringLiteral("end."));
    EXPECT_TRUE(Memo(form, "ErrMemo")->isHidden());
    EXPECT_FALSE(Find<QCheckBox>(form, "cbOpenBrowser")->isChecked());

    // Without a file name "Save file" is "Save as...": the dialog opens in the program's Scripts folder.
    Find<QAction>(form, "aSaveFile")->trigger();
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    const TFileDialogRequest& request = dialogs.FileDialogs[0];
    EXPECT_EQ(request.Kind, TFileDialogKind::Save);
    EXPECT_EQ(request.InitialDir, datafolders::ProgramFolder() + QStringLiteral("Scripts"));
    // The save filter's text differs from the open dialog's.
    EXPECT_EQ(request.Filter, QStringLiteral("Ondrila script files|*.script"));
    // Cancelled: nothing changes.
    EXPECT_EQ(form.FileName(), QString());
    EXPECT_EQ(form.windowTitle(), DefaultCaption);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST(EditorStartDefault, EveryComponentCarriesItsName) {
    TForm1 form({});
    const char* names[] = {"Panel1",      "Memo1",          "Splitter1",   "CoolBar1",      "ToolBar1",
                           "ToolButton3", "ToolButton1",    "ToolButton2", "ToolButton5",   "ToolButton4",
                           "Editor1",     "SynEditSearch1", "ErrMemo",     "cbOpenBrowser", "SynPasSyn1",
                           "Interpreter", "ActionManager1", "aSaveFile",   "aSaveAs",       "aOpen",
                           "aRun",        "OpenDialog1",    "SaveDialog1", "ImageList1",    "IdHTTP1"};
    for (const char* name : names) {
        EXPECT_NE(form.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
        // Each name is found again from its upper-case form, so FindComponent ignores case.
        QObject* component = form.FindComponent(QString::fromLatin1(name).toUpper());
        ASSERT_NE(component, nullptr) << name;
        EXPECT_EQ(component->objectName(), QString::fromLatin1(name));
    }
    // The tool bar shows the actions in its order, each with its 32 x 32 icon.
    const struct {
        const char* button;
        const char* caption;
    } buttons[] = {{"ToolButton3", "Open script..."},
                   {"ToolButton1", "Save file"},
                   {"ToolButton2", "Save as..."},
                   {"ToolButton4", "Run"}};
    // x must grow strictly, so the buttons appear in the listed order.
    int lastX = -1;
    form.show();
    for (const auto& b : buttons) {
        auto* button = Find<QToolButton>(form, b.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_GT(button->x(), lastX);
        EXPECT_GE(button->width(), 110);
        EXPECT_EQ(button->height(), 38);
        lastX = button->x();
    }
    EXPECT_EQ(Memo(form)->height(), 249);
    EXPECT_EQ(Memo(form, "ErrMemo")->height(), 53);
}

TEST(EditorStartDefault, DraggingTheSplitterResizesTheResultBox) {
    TForm1 form({});
    form.show();
    QApplication::processEvents();
    auto* splitter = Find<QWidget>(form, "Splitter1");
    auto* memo = Memo(form);
    // The bar is 3 pixels high; presses land at y 1 inside it.
    ASSERT_EQ(splitter->height(), 3);
    const QPointF inside(10, 1);
    // Builds a mouse event at the press point moved by dy, with the matching global position.
    auto send = [&](QEvent::Type type, qreal dy, Qt::MouseButtons buttons) {
        const QPointF global = splitter->mapToGlobal(inside) + QPointF(0, dy);
        QMouseEvent event(type, inside + QPointF(0, dy), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    // Moving up 100 shrinks the result box from 249 to 149: the box sits above the bar.
    send(QEvent::MouseMove, -100, Qt::LeftButton);
    EXPECT_EQ(memo->height(), 149) << "the layout follows while the mouse moves";
    QApplication::processEvents();
    // The bar sits right below the result box.
    EXPECT_EQ(splitter->y(), memo->y() + 149);
    // The editor keeps room however far the bar goes down.
    send(QEvent::MouseMove, 5000, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 5000, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_GT(memo->height(), 249);
    EXPECT_GE(Editor(form)->height(), Editor(form)->minimumSizeHint().height());
    EXPECT_LE(Editor(form)->geometry().bottom(), Find<QWidget>(form, "Panel1")->height());
    // Without the button held the bar does nothing.
    const int height = memo->height();
    // A move with no button held is ignored.
    send(QEvent::MouseMove, -50, Qt::NoButton);
    EXPECT_EQ(memo->height(), height);
}

} // namespace
