// Running the editor's script: results, script errors, failures inside script functions, and the
// window's components as scripts see them.
#include "EditorTestSupport.h"
#include "HttpClient.h"
#include "ScriptUtils.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "VclColor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUrl>

using namespace editortest;
using oseditor::TForm1;

namespace {

// The active line's colour as the editor paints it, in the byte order 0x00BBGGRR.
long CaretLineBack(oseditor::TSourceEditor* editor) {
    // Scintilla gives the caret line's background as one packed integer.
    return editor->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
}

// Packs red into the low byte so it compares with CaretLineBack; a colour with only full red gives
// 0x0000FF.
long Painted(TColor color) {
    const QColor c = ColorToQColor(color);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Records what the shell would open: addresses handed to the desktop's default program.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    // setUrlHandler makes QDesktopServices::openUrl for these schemes call the slot named "Open"
    // instead of a browser; the slot is found by name, which needs Q_OBJECT and the moc include at
    // the end of the file.
    TUrlRecorder() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // Unregisters both schemes so later tests do not call into a destroyed recorder.
    ~TUrlRecorder() override {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Addresses in the order they were opened.
    QStringList Opened;

public slots:
    void Open(const QUrl& url) { Opened.append(url.toString()); }
};

class EditorRun : public ::testing::Test {
protected:
    // Shows the window and drains pending events before each case, so visibility checks such as
    // ErrorShown reflect real state.
    void SetUp() override {
        form.show();
        QApplication::processEvents();
    }
    QString MemoText(const char* name = "Memo1") { return Memo(form, name)->toPlainText(); }
    // The error box appears only when a script error is reported.
    bool ErrorShown() { return !Memo(form, "ErrMemo")->isHidden(); }

    // Declared before form, so it is built first and destroyed last, and catches every box the
    // form raises.
    TDialogs dialogs;
    // No start argument, so the editor holds the sample script.
    TForm1 form{QStringList()};
};

TEST_F(EditorRun, AScriptWritesIntoTheResultBoxByAnyCaseOfItsName) {
    // "memo1" in lower case still reaches Memo1; #13#10 is a line break, which toPlainText shows
    // as "\n".
    RunScript(form, Unit("  memo1.Text := 'first'#13#10'second';"));
    EXPECT_EQ(MemoText(), QStringLiteral("first\nsecond"));
    EXPECT_FALSE(ErrorShown());

    // A run that does not call SetImageURL leaves the result box alone.
    RunScript(form, Unit("  ShowMessage(MEMO1.Lines[1] + '/' + IntToStr(Memo1.Lines.Count));"));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, QStringLiteral("second/2"));
    EXPECT_EQ(MemoText(), QStringLiteral("first\nsecond"));
}

TEST_F(EditorRun, SetImageURLShowsThreeLinesAndLeavesAnEmptyCaptionEmpty) {
    Memo(form)->setPlainText("old result");
    // The second call replaces the first call's output; each of the three lines ends with '\n',
    // and the empty caption leaves nothing after "ImageCaption: ".
    RunScript(form, Unit("  SetImageURL('http://x/first.jpg', 'p', 'c');\n"
                         "  SetImageURL('http://x/a.jpg', 'http://x/page', '');"));
    EXPECT_EQ(MemoText(),
              QStringLiteral("ImageURL: http://x/a.jpg\nPageURL: http://x/page\nImageCaption: \n"));
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(dialogs.Messages.empty());

    // Values other than text take their text form.
    RunScript(form, Unit("  setimageurl(12, 1.5, True);"));
    EXPECT_EQ(MemoText(), QStringLiteral("ImageURL: 12\nPageURL: 1.5\nImageCaption: True\n"));
}

TEST_F(EditorRun, AnErrorMarksItsLineUntilTheNextKeyPress) {
    auto* editor = Editor(form);
    const QString script = QStringLiteral("unit Err; // caf\u00e9 \u00fcber\nprocedure Main;\nbegin x := 1; "
                                          "Nobody(2); end;\nend.");
    // What the engine itself reports for this text.
    TJvInterpreterProgram engine;
    // Running a separate engine on the same text gives the expected position and message without
    // the form.
    engine.Pas = script;
    int errPos = -1;
    QString message;
    try {
        engine.Run();
    } catch (const EJvInterpreterError& error) {
        errPos = error.ErrPos();
        message = error.ErrMessage();
        EXPECT_EQ(error.ErrLine(), 3);
    }
    ASSERT_GE(errPos, 0);

    // Before any error the caret line has the normal colour.
    EXPECT_EQ(CaretLineBack(editor), Painted(clInactiveBorder));
    // Focus moves elsewhere, so the later focus check proves that an error moves focus to the
    // editor.
    Find<QWidget>(form, "cbOpenBrowser")->setFocus();
    RunScript(form, script);
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(MemoText("ErrMemo"), QStringLiteral("Error at line 3: ") + message + QLatin1Char('\n'));
    // The caret sits at the error position with nothing selected.
    EXPECT_EQ(editor->SelStart(), errPos);
    EXPECT_EQ(editor->SelEnd(), errPos);
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_FALSE(editor->hasSelectedText());
    EXPECT_EQ(editor->ActiveLineColor(), oseditor::ErrorLineColor);
    // The error colour read back in the same 0x00BBGGRR packing that Painted uses.
    EXPECT_EQ(CaretLineBack(editor), 0xBBBBFF);
    EXPECT_EQ(form.focusWidget(), editor);

    // Any key, an arrow here, takes the colour back; the message stays.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(editor, &down);
    EXPECT_EQ(editor->ActiveLineColor(), clInactiveBorder);
    EXPECT_EQ(CaretLineBack(editor), Painted(clInactiveBorder));
    editor->getCursorPosition(&line, &index);
    // From index 2 the Down key reaches index 3: resetting the colour does not swallow the key.
    EXPECT_EQ(line, 3) << "the key still moves the caret";
    EXPECT_TRUE(ErrorShown());
    EXPECT_EQ(MemoText("ErrMemo"), QStringLiteral("Error at line 3: ") + message + QLatin1Char('\n'));
}

TEST_F(EditorRun, TheFontColourComesBackWithTheNextKeyPress) {
    // A TColor with red in its low byte.
    RunScript(form, Unit("  Editor1.Font.Color := $0000FF;"));
    auto* editor = Editor(form);
    EXPECT_EQ(editor->FontColor(), TColor(0x0000FF));
    // Even a modifier key on its own resets the colour.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(editor, &key);
    EXPECT_EQ(editor->FontColor(), clWindowText);
}

TEST_F(EditorRun, RunningAgainHidesTheErrorBoxBeforeTheScriptStarts) {
    // An unknown name makes a script error, which shows the error box.
    RunScript(form, Unit("  Undeclared;"));
    ASSERT_TRUE(ErrorShown());
    // The script sees the box hidden already.
    RunScript(form, Unit("  if ErrMemo.Visible then Memo1.Text := 'shown' else Memo1.Text := 'hidden';"));
    EXPECT_EQ(MemoText(), QStringLiteral("hidden"));
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(Editor(form)->ActiveLineColor(), oseditor::ErrorLineColor) << "only a key press clears it";
}

// The expected text comes from calling DownloadHTML directly on the same missing path.
TEST_F(EditorRun, AFailedDownloadGoesToAMessageBoxNotTheErrorBox) {
    testsupport::TestHttpServer server;
    const QString url = server.Url("/missing");
    QString expected;
    try {
        DownloadHTML(url);
    } catch (const EHTTPError& error) {
        expected = error.Message();
    }
    ASSERT_FALSE(expected.isEmpty());

    // An error followed by a key press first, so the final colour check shows that the failed
    // download did not mark a line.
    RunScript(form, Unit("  Undeclared;"));
    ASSERT_TRUE(ErrorShown());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(Editor(form), &key);

    // The failure stops the script: the failed assignment and 'after' never happen, so Memo1 keeps
    // 'before'.
    RunScript(form, Unit(QStringLiteral("  Memo1.Text := 'before';\n  Memo1.Text := DownloadHTML('%1');\n"
                                        "  Memo1.Text := 'after';")
                             .arg(url)));
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Text, expected);
    EXPECT_EQ(dialogs.Messages[0].Type, mtError);
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(MemoText(), QStringLiteral("before"));
    EXPECT_EQ(Editor(form)->ActiveLineColor(), clInactiveBorder);
}

TEST_F(EditorRun, AScriptFetchesAPageAndHandsBackItsPicture) {
    testsupport::TestHttpServer server;
    const QString picture = server.Url("/photos/big.jpg");
    // The picture address sits between the h3 marker and '" border=0', the caption between
    // 'border=0>' and '</html>'.
    server.Reply("/top", QStringLiteral("<html><h3>Top Rated Photos</h3></div><img src=\"%1\" border=0>"
                                        "<b>Sea &amp; sky</b></html>")
                             .arg(picture)
                             .toUtf8());
    const QString script =
        Unit(QStringLiteral("  ImageURL:=DownloadHTML('%1');\n"
                            "  ImageCaption:=ReplaceHTMLTags(ParseBetween(ImageURL,'border=0>','</html>'));\n"
                            "  ImageURL:=ParseBetween(ImageURL,'<h3>Top Rated Photos</h3></div><img "
                            "src=\"','\" border=0');\n"
                            "  SetImageURL(ImageURL, '%2', ImageCaption);")
                 .arg(server.Url("/top"), server.Url("/top")))
            .replace("begin", "var ImageURL, ImageCaption: string;\nbegin");
    // Registered before the run and unregistered when the test ends.
    TUrlRecorder shell;
    RunScript(form, script);
    EXPECT_FALSE(ErrorShown()) << MemoText("ErrMemo").toStdString();
    EXPECT_EQ(MemoText(), QStringLiteral("ImageURL: %1\nPageURL: %2\nImageCaption: Sea & sky\n")
                              .arg(picture, server.Url("/top")));
    EXPECT_TRUE(shell.Opened.isEmpty()) << "the browser opens only when asked";

    // With "Open in browser" ticked both addresses go to the shell, picture first.
    Find<QCheckBox>(form, "cbOpenBrowser")->setChecked(true);
    RunScript(form, script);
    // The picture first, then the page.
    EXPECT_EQ(shell.Opened, (QStringList{picture, server.Url("/top")}));
    // Each of the two runs fetches the page once.
    EXPECT_EQ(server.RequestCount("/top"), 2);
}

struct ComponentCase {
    const char* name;
    const char* statements;
    const char* memo; // Memo1's text afterwards
};

void PrintTo(const ComponentCase& c, std::ostream* os) {
    *os << c.name;
}

// In the lines case Insert leaves A, mid, b; Count 3 is prefixed to Lines.Text, whose lines each
// end in a break, hence the repeat and the empty last line. In the components case the lower-case
// name is still found, the window has 25 components and the first is Panel1.
const ComponentCase componentCases[] = {
    {"window caption through Self", "Self.Caption := 'Mine'; Memo1.Text := SELF.Caption;", "Mine"},
    {"lines of the result box",
     "Memo1.Lines.Add('a'); Memo1.Lines.Add('b'); Memo1.Lines[0] := 'A'; "
     "Memo1.Lines.Insert(1, 'mid'); Memo1.Lines.Add(IntToStr(Memo1.Lines.Count) + Memo1.Lines.Text);",
     "A\nmid\nb\n3A\nmid\nb\n\n"},
    {"editor lines and text",
     "Memo1.Text := IntToStr(Editor1.Lines.Count) + ':' + Editor1.Lines[0] + ':' + Copy(Editor1.Text, 1, 9);",
     "8:unit Test;:unit Test"},
    {"check box", "cbOpenBrowser.Checked := not cbOpenBrowser.Checked; Memo1.Text := cbOpenBrowser.Caption;",
     "Open in browser"},
    {"actions", "Memo1.Text := aRun.Caption + '|' + aOpen.Caption + '|' + IntToStr(aSaveAs.ImageIndex);",
     "Run|Open script...|1"},
    {"components found by the window",
     "Memo1.Text := Self.FindComponent('errmemo').Name + IntToStr(Self.ComponentCount) + "
     "Self.Components[0].Name + ImageList1.ClassName;",
     "ErrMemo25Panel1TImageList"},
    {"clear the result box", "Memo1.Text := 'x'; Memo1.Clear; Memo1.Lines.Add(IntToStr(Memo1.Lines.Count));",
     "0\n"},
};

class EditorComponents : public EditorRun, public ::testing::WithParamInterface<ComponentCase> {};

TEST_P(EditorComponents, AreReachableFromScripts) {
    const ComponentCase& c = GetParam();
    // Each statement list goes inside the test unit, indented by two spaces.
    RunScript(form, Unit(QStringLiteral("  ") + QString::fromUtf8(c.statements)));
    EXPECT_FALSE(ErrorShown()) << MemoText("ErrMemo").toStdString();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(MemoText(), QString::fromUtf8(c.memo));
}

INSTANTIATE_TEST_SUITE_P(Scripts, EditorComponents, ::testing::ValuesIn(componentCases));

TEST_F(EditorRun, ScriptChangesReachTheWindow) {
    RunScript(form,
              Unit("  Self.Caption := 'Mine'; cbOpenBrowser.Checked := True; ErrMemo.Visible := True;"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Mine"));
    EXPECT_TRUE(Find<QCheckBox>(form, "cbOpenBrowser")->isChecked());
    EXPECT_TRUE(ErrorShown());
}

struct FailureCase {
    const char* name;
    const char* statements;
    const char* message; // part of the error line
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Running the script's own Run action inside a script is reported as a script error, not started
// again.
const FailureCase failureCases[] = {
    {"a name nobody answers", "NoSuchThing(1);", "NoSuchThing"},
    {"a member the component lacks", "Memo1.Frobnicate;", "Frobnicate"},
    {"a line past the end", "Memo1.Lines[5] := 'x';", "out of bounds"},
    {"running from inside a run", "aRun.Execute;", "running already"},
};

class EditorScriptFailures : public EditorRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EditorScriptFailures, AreScriptErrorsOnTheirLine) {
    const FailureCase& c = GetParam();
    RunScript(form, Unit(QStringLiteral("  Memo1.Text := 'ran';\n  ") + QString::fromUtf8(c.statements)));
    ASSERT_TRUE(ErrorShown());
    EXPECT_TRUE(MemoText("ErrMemo").startsWith(QStringLiteral("Error at line 6: ")))
        << MemoText("ErrMemo").toStdString();
    EXPECT_TRUE(MemoText("ErrMemo").contains(QString::fromUtf8(c.message), Qt::CaseInsensitive))
        << MemoText("ErrMemo").toStdString();
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_EQ(MemoText(), QStringLiteral("ran"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, EditorScriptFailures, ::testing::ValuesIn(failureCases));

TEST_F(EditorRun, AScriptCanSaveThroughItsActions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("from-script.script");
    dialogs.FileAnswers = {path};
    // No file name yet, so Execute asks through the save dialog, which is answered with path.
    RunScript(form, Unit("  aSaveFile.Execute;"));
    EXPECT_FALSE(ErrorShown()) << MemoText("ErrMemo").toStdString();
    EXPECT_EQ(form.FileName(), path);
    // The text saved is the test unit, starting "unit Test;".
    EXPECT_TRUE(testsupport::ReadBytes(path).startsWith("unit Test;\r\n"));
}

} // namespace

#include "EditorRunTest.moc"
