// Runs as the programs do them: the editor's default script, handler answers and exceptions, objects a
// program hands over, and the bounds that keep a script from taking the process down.
#include "ScriptTestSupport.h"
#include "StringListObject.h"

#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace scripttest;

namespace {

// The script uses CRLF line ends, and the test below asserts exactly 17 of them, so any edit to
// this literal must keep that count. ImageCaption and PageURL are never assigned, which is why
// SetImageURL receives them empty.
const char* const DefaultScript =
    "unit Unit1;\r\n"
    "\r\n"
    "procedure Main;\r\n"
    "var ImageURL, PageURL, ImageCaption: string;\r\n"
    "begin\r\n"
    " \r\n"
    "  ImageURL:=DownloadHTML('http://...');\r\n"
    "  ImageURL:=ParseBetween(ImageURL,'<h3>Top Rated Photos</h3></div>','border=0');\r\n"
    "  \r\n"
    "  //Memo1.Text:=ImageURL; //test\r\n"
    "  // exit;\r\n"
    "\r\n"
    "  ImageCaption:=ReplaceHTMLTags(ImageCaption); // remove HTML tags\r\n"
    "  //ImageCaption:=Utf8ToAnsi(ImageCaption); //convert from UTF8 if needed\r\n"
    "  SetImageURL(ImageURL, PageURL, ImageCaption);\r\n"
    "end;\r\n"
    "\r\n"
    "end.";

// A failure of the program's own, such as a download that did not work.
class EDownloadFailed : public Exception {
public:
    using Exception::Exception;
};

// The five script functions and SetImageURL, answered the simple way the programs do.
struct TScriptFunctions {
    QStringList Downloads;
    QList<QStringList> Results;
    bool FailDownload = false;

    // Replaces OnGetValue on the program. Names match without regard to case. A name not listed
    // returns with done left false, which leaves it unanswered, and the engine then reports it as
    // undeclared. SetImageURL sets no value because it is called as a statement.
    void Attach(TJvInterpreterProgram& program) {
        program.OnGetValue = [this](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                                    bool& done) {
            auto is = [&](const char* n) {
                return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
            };
            if (is("DownloadHTML")) {
                Downloads.append(args[0].ToText());
                if (FailDownload)
                    throw EDownloadFailed(QStringLiteral("Socket Error # 10061 Connection refused."));
                value = QStringLiteral(
                    "<html><h3>Top Rated Photos</h3></div><img src=\"a.jpg\" border=0></html>\r\n");
            } else if (is("ParseBetween")) {
                const QString source = args[0].ToText(), start = args[1].ToText(), end = args[2].ToText();
                const qsizetype a = source.indexOf(start);
                // The end marker is searched only after the end of the start marker. If either
                // marker is missing, the result is an empty string rather than a partial slice.
                const qsizetype b = a < 0 ? -1 : source.indexOf(end, a + start.size());
                value = a < 0 || b < 0 ? QString() : source.mid(a + start.size(), b - a - start.size());
            } else if (is("ReplaceSubString")) {
                value = args[0].ToText().replace(args[1].ToText(), args[2].ToText());
            } else if (is("ReplaceHTMLTags") || is("Utf8ToAnsi")) {
                value = args[0].ToText();
            } else if (is("SetImageURL")) {
                Results.append({args[0].ToText(), args[1].ToText(), args[2].ToText()});
            } else {
                return;
            }
            // Reached only for the names answered above. Setting done is what tells the engine the
            // name was handled.
            done = true;
        };
    }
};

TEST(ScriptRun, DefaultEditorScriptRunsWithTheScriptFunctions) {
    TJvInterpreterProgram program;
    TScriptFunctions functions;
    functions.Attach(program);
    program.Pas = QString::fromLatin1(DefaultScript);
    // The expected count is 17, as noted at the DefaultScript literal.
    ASSERT_EQ(program.Pas.count(QLatin1String("\r\n")), 17);
    program.Run();
    EXPECT_EQ(functions.Downloads, QStringList{QStringLiteral("http://...")});
    ASSERT_EQ(functions.Results.size(), 1);
    // Tracing ParseBetween on the canned page, the text after "</div>" up to "border=0" is <img
    // src="a.jpg" with a trailing space. The other two arguments are the never-assigned caption
    // and page variables.
    EXPECT_EQ(functions.Results[0],
              (QStringList{QStringLiteral("<img src=\"a.jpg\" "), QString(), QString()}));
}

TEST(ScriptRun, MainIsFoundWithoutRegardToCaseAndRunsAgain) {
    TJvInterpreterProgram program;
    TRecorder recorder;
    recorder.Attach(program);
    program.Pas = QStringLiteral(
        "unit U; var Runs: Integer; procedure MAIN; begin Runs := Runs + 1; Out(Runs); end; end.");
    program.Run();
    program.Run(); // globals start afresh on every run
    EXPECT_EQ(recorder.Joined(), QStringLiteral("1|1"));
    // The new Pas text is what the next Run uses. The lower-case "main" is still found as the
    // entry point.
    program.Pas = QStringLiteral("unit U; procedure main; begin Out('changed'); end; end.");
    program.Run();
    EXPECT_EQ(recorder.Joined(), QStringLiteral("1|1|'changed'"));
}

TEST(ScriptRun, UnansweredNameIsAScriptErrorAndAnsweredNamesReachTheHandlerOncePerUse) {
    TJvInterpreterProgram program;
    QStringList asked;
    program.OnGetValue = [&](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                             bool& done) {
        asked.append(QStringLiteral("%1/%2").arg(name).arg(args.Count()));
        if (name == QLatin1String("Known")) {
            value = QStringLiteral("k");
            done = true;
        }
    };
    program.Pas =
        QStringLiteral("unit U;\nprocedure Main; var s: string;\nbegin\n  s := Known + Known('a', 2);\n"
                       "  Unknown(s);\nend;\nend.");
    try {
        program.Run();
        FAIL() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_EQ(e.ErrLine(), 5);
        EXPECT_EQ(e.ErrMessage(), QStringLiteral("Undeclared identifier: 'Unknown'"));
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Known/0"), QStringLiteral("Known/2"),
                                  QStringLiteral("Unknown/1")}));
}

// Reading past the last argument, or at -1, gives an empty variant instead of failing, so handlers
// can read optional arguments.
TEST(ScriptRun, ArgumentsPastTheLastReadAsEmpty) {
    std::vector<TVariant> values{TVariant(QStringLiteral("a"))};
    const TJvInterpreterArgs args(values);
    EXPECT_EQ(args.Count(), 1);
    EXPECT_EQ(args[0].ToText(), QStringLiteral("a"));
    EXPECT_TRUE(args[1].IsEmpty());
    EXPECT_TRUE(args.Values(-1).IsEmpty());
}

TEST(ScriptRun, HandlerExceptionPassesThroughUnchanged) {
    TJvInterpreterProgram program;
    TScriptFunctions functions;
    functions.FailDownload = true;
    functions.Attach(program);
    program.Pas = QString::fromLatin1(DefaultScript);
    try {
        program.Run();
        FAIL() << "no exception";
    } catch (const EJvInterpreterError&) {
        // This catch comes before the EDownloadFailed one, so wrapping the handler's exception in
        // a script error is detected as its own failure. Results stays empty because the exception
        // leaves Main before SetImageURL.
        FAIL() << "became a script error";
    } catch (const EDownloadFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Socket Error # 10061 Connection refused."));
    }
    EXPECT_TRUE(functions.Results.isEmpty());

    // Also through finally blocks and handlers that do not match, and for exceptions of any type.
    program.OnGetValue = [](const QString&, TVariant&, const TJvInterpreterArgs&, bool&) {
        throw std::runtime_error("plain");
    };
    // Fail is unanswered by this handler, which throws a non-script exception. The exception must
    // pass through the finally block and the non-matching EConvertError handler and reach Run's
    // caller.
    program.Pas = QStringLiteral("unit U; procedure Main; begin try try Fail; finally end; "
                                 "except on E: EConvertError do ; end; end; end.");
    EXPECT_THROW(program.Run(), std::runtime_error);
}

TEST(ScriptRun, ScriptCanCatchAHandlerExceptionOrRaiseItAgain) {
    TJvInterpreterProgram program;
    TScriptFunctions functions;
    functions.FailDownload = true;
    functions.Attach(program);
    QString seen;
    // Copies the handler that Attach installed before replacing it. The new handler answers Seen
    // itself and forwards every other name, so DownloadHTML still throws.
    auto inner = program.OnGetValue;
    program.OnGetValue = [&](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                             bool& done) {
        if (name == QLatin1String("Seen")) {
            seen = args[0].ToText();
            done = true;
            return;
        }
        inner(name, value, args, done);
    };
    program.Pas = QStringLiteral(
        "unit U; procedure Main; var s: string; begin try s := DownloadHTML('http://x'); "
        "except on E: EDownloadFailed do Seen(E.ClassName + ': ' + E.Message); end; end; end.");
    program.Run();
    // The script's handler matched on the C++ exception's class name, and E.ClassName and
    // E.Message read back the same text.
    EXPECT_EQ(seen, QStringLiteral("EDownloadFailed: Socket Error # 10061 Connection refused."));

    program.Pas = QStringLiteral("unit U; procedure Main; begin try DownloadHTML('http://x'); "
                                 "except on E: Exception do begin Seen('again'); raise; end; end; end; end.");
    // A bare raise re-throws the original exception, so the caller sees EDownloadFailed, not a
    // script error. The same holds for raise E below.
    EXPECT_THROW(program.Run(), EDownloadFailed);
    EXPECT_EQ(seen, QStringLiteral("again"));

    program.Pas = QStringLiteral("unit U; procedure Main; begin try DownloadHTML('http://x'); "
                                 "except on E: Exception do raise E; end; end; end.");
    EXPECT_THROW(program.Run(), EDownloadFailed);
}

// An object a program hands to scripts, counting how many are alive.
class TCounted : public TScriptObject {
public:
    // Incremented by each constructor and decremented by each destructor. It is reset to 0 before
    // the release test counts, so it reads as the number of objects still alive.
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    ~TCounted() override { --Alive; }
    QString ClassName() const override { return QStringLiteral("TCounted"); }
    bool GetProperty(const QString& name, TVariant& value) override {
        // Only Caption can be read. Any other name returns false, meaning this object does not
        // handle it.
        if (!IsName(name, "Caption"))
            return false;
        value = Caption;
        return true;
    }
    bool SetProperty(const QString& name, const TVariant& value) override {
        if (IsName(name, "Caption")) {
            Caption = value.ToText();
            return true;
        }
        if (IsName(name, "Locked"))
            throw EScriptError(QStringLiteral("Cannot assign to a read-only property"));
        return false;
    }
    bool GetIndexed(const QString& name, TVariantSpan index, TVariant& value) override {
        // An empty name is the default index, so both Self[3] and Self.Item[4] land here.
        // CheckArgCount then requires exactly one index.
        if (!name.isEmpty() && !IsName(name, "Item"))
            return false;
        CheckArgCount(index, 1, 1);
        value = QStringLiteral("item%1").arg(index[0].ToInteger());
        return true;
    }
    bool CallMethod(const QString& name, TVariantSpan args, TVariant& result) override {
        if (IsName(name, "Lines")) {
            CheckArgCount(args, 0, 0);
            // Created on first use and kept, so every Lines call returns the same shared list.
            // Self.Lines.Add and the later Text read and write therefore reach one list.
            if (!Lines)
                Lines = std::make_shared<TScriptStringList>();
            result = TScriptObjectRef(Lines);
            return true;
        }
        if (IsName(name, "Join")) {
            // Accepts one to three arguments. Self.Join with none fails, as checked at the end of
            // the test.
            CheckArgCount(args, 1, 3);
            QStringList parts;
            for (const auto& a : args)
                parts.append(a.ToText());
            result = parts.join(QLatin1Char('+'));
            return true;
        }
        return false;
    }
    QString Caption;
    std::shared_ptr<TScriptStringList> Lines;
};

TEST(ScriptRun, ObjectAdapterMembersWithoutRegardToCase) {
    auto form = std::make_shared<TCounted>();
    TJvInterpreterProgram program;
    TRecorder recorder;
    // Answers only Self, with the test's own form object. Every other name returns false.
    recorder.Extra = [&](const QString& name, TVariant& value, const TJvInterpreterArgs&) {
        if (name.compare(QLatin1String("Self"), Qt::CaseInsensitive) != 0)
            return false;
        value = TScriptObjectRef(form);
        return true;
    };
    recorder.Attach(program);
    program.Pas = QStringLiteral(
        "unit U; procedure Main; begin self.caption := 'Title'; Out(SELF.CAPTION, Self[3], "
        "Self.item[4], Self.Join('a', 1), Self.ClassName); Self.Lines.Add('l1'); "
        "Self.lines.Text := Self.Lines.Text + 'l2'; Out(Self.Lines.Count); Self.Free; end; end.");
    program.Run();
    // The Lines count of 2 follows from Text: after Add('l1') it reads l1 followed by CRLF, so
    // appending 'l2' and assigning it back yields the two lines l1 and l2.
    EXPECT_EQ(recorder.Joined(), QStringLiteral("'Title'|'item3'|'item4'|'a+1'|'TCounted'|2"));
    EXPECT_EQ(form->Caption, QStringLiteral("Title"));
    EXPECT_EQ(form->Lines->Items(), (QStringList{QStringLiteral("l1"), QStringLiteral("l2")}));

    // The adapter's own failures are script errors at the member.
    program.Pas = QStringLiteral("unit U;\nprocedure Main;\nbegin\n  Self.Locked := 1;\nend;\nend.");
    try {
        program.Run();
        FAIL() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_EQ(e.ErrLine(), 4);
        EXPECT_EQ(e.ErrMessage(), QStringLiteral("Cannot assign to a read-only property"));
    }
    program.Pas = QStringLiteral("unit U;\nprocedure Main;\nbegin\n  Out(Self.Join);\nend;\nend.");
    EXPECT_THROW(program.Run(), EJvInterpreterError);
}

TEST(ScriptRun, ObjectsAreReleasedWhenTheRunEnds) {
    // Reset because the counter is static and earlier tests may have created objects.
    TCounted::Alive = 0;
    {
        TJvInterpreterProgram program;
        TRecorder recorder;
        recorder.Extra = [&](const QString& name, TVariant& value, const TJvInterpreterArgs&) {
            if (name != QLatin1String("Make"))
                return false;
            value = TScriptObjectRef(std::make_shared<TCounted>());
            return true;
        };
        recorder.Attach(program);
        program.Pas = QStringLiteral("unit U; var Keep: TObject; procedure Hold(o: TObject); var local: "
                                     "TObject; begin local := o; end; "
                                     "procedure Main; var i: Integer; a: TObject; begin Keep := Make; for i "
                                     ":= 1 to 50 do begin a := Make; "
                                     "Hold(a); end; try raise Exception.Create('x'); except on E: Exception "
                                     "do a := Make; end; end; end.");
        program.Run();
        // Every object Make returned must be released by the end of the run. That includes the one
        // kept in a global, the fifty passed through a and Hold's local, and the one made inside
        // the except handler.
        EXPECT_EQ(TCounted::Alive, 0);
        program.Pas =
            QStringLiteral("unit U; var Keep: TObject; procedure Main; begin Keep := Make; Fail; end; end.");
        // Fail is unanswered, so the run ends in a script error. Even so, the object in the global
        // Keep must be released.
        EXPECT_THROW(program.Run(), EJvInterpreterError);
        EXPECT_EQ(TCounted::Alive, 0);
    }
}

TEST(ScriptRun, TimeBudgetStopsEndlessLoopsThatTheScriptCannotCatch) {
    const char* const endless[] = {
        "while True do ;",
        "repeat until False;",
        "try while True do ; except Out('caught'); end;",
        "try while True do ; finally while True do ; end;",
        "for i := 0 to 9223372036854775807 do ;",
    };
    for (const char* body : endless) {
        TJvInterpreterProgram program;
        TRecorder recorder;
        recorder.Attach(program);
        // The budget value is handed to the engine as is; running out of it raises a script error
        // whose message mentions "time budget".
        program.SetTimeBudget(30);
        program.Pas = QStringLiteral("unit U;\nprocedure Main;\nvar i: Integer;\nbegin\n  %1\nend;\nend.")
                          .arg(QLatin1String(body));
        try {
            program.Run();
            ADD_FAILURE() << body;
        } catch (const EJvInterpreterError& e) {
            EXPECT_TRUE(e.ErrMessage().contains(QLatin1String("time budget")))
                << e.ErrMessage().toStdString();
            EXPECT_EQ(e.ErrLine(), 5) << body;
        }
        // Empty output proves the except handler never printed "caught". The budget error passes
        // try blocks without being caught.
        EXPECT_TRUE(recorder.Output.isEmpty()) << body;
    }
}

TEST(ScriptRun, AbortFromAnotherThreadStopsTheRun) {
    TJvInterpreterProgram program;
    program.Pas = QStringLiteral("unit U; procedure Spin(n: Integer); begin if n > 0 then Spin(n - 1); end; "
                                 "procedure Main; begin while True do Spin(10); end; end.");
    // Runs on another thread and sets the abort flag after 50 ms, while Main spins in recursive
    // calls that never end by themselves.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        program.Abort();
    });
    try {
        program.Run();
        ADD_FAILURE() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_EQ(e.ErrMessage(), QStringLiteral("Script aborted"));
    }
    stopper.join();
    EXPECT_THROW(program.Run(), EJvInterpreterError); // the flag stays until reset
    // After an abort, every Run fails until ResetAbort clears the flag.
    program.ResetAbort();
    program.Pas = QStringLiteral("unit U; procedure Main; begin end; end.");
    EXPECT_NO_THROW(program.Run());
}

TEST(ScriptRun, DeepRecursionIsAStackOverflowScriptError) {
    const char* const sources[] = {
        "unit U;\nprocedure R;\nbegin\n  R;\nend;\nprocedure Main;\nbegin\n  try R; except Out('caught'); "
        "end;\nend;\nend.",
        "unit U;\nfunction F(s: string; n: Integer): string;\nbegin\n  Result := F(s + 'x', n + 1) + "
        "s;\nend;\n"
        "procedure Main;\nbegin\n  Out(F('', 0));\nend;\nend.",
    };
    for (const char* source : sources) {
        TJvInterpreterProgram program;
        TRecorder recorder;
        recorder.Attach(program);
        program.Pas = QString::fromLatin1(source);
        try {
            program.Run();
            ADD_FAILURE() << "no error";
        } catch (const EJvInterpreterError& e) {
            EXPECT_EQ(e.ErrMessage(), QStringLiteral("Stack overflow"));
            EXPECT_EQ(e.ErrLine(), 4);
        }
        EXPECT_TRUE(recorder.Output.isEmpty());
    }
    // Recursion of an ordinary depth works.
    EXPECT_EQ(RunAndCollect(QStringLiteral(
                  "unit U; function D(n: Integer): Integer; begin if n = 0 then Result := 0 "
                  "else Result := D(n - 1) + 1; end; procedure Main; begin Out(D(1000)); end; end.")),
              QStringLiteral("1000"));
}

TEST(ScriptRun, EnginesOnSeveralThreadsRunIndependently) {
    // The picture program runs one engine per load, several loads at a time.
    constexpr int Threads = 4;
    auto runOnce = [](int t) {
        TJvInterpreterProgram program;
        TRecorder recorder;
        recorder.Attach(program);
        program.Pas = QStringLiteral("unit U; procedure Main; var L: TStringList; i: Integer; begin "
                                     "L := TStringList.Create; for i := 1 to 200 do L.Add(IntToStr(i * %1)); "
                                     "Out(L[199], Format('%d', [Length(L.CommaText)])); end; end.")
                          .arg(t + 1);
        program.Run();
        return recorder.Joined();
    };
    std::vector<QString> expected, results(Threads);
    // Each script is first run alone, on this thread, to get the expected output. For t = 3,
    // L[199] is 200 * 4 = 800, which the next line checks.
    for (int t = 0; t < Threads; ++t)
        expected.push_back(runOnce(t));
    EXPECT_TRUE(expected[3].startsWith(QLatin1String("'800'|"))) << expected[3].toStdString();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &results, &expected, &runOnce] {
            results[t] = expected[t];
            // Each thread repeats its own script 30 times. Any result that differs from the
            // expected output is recorded as "differs".
            for (int run = 0; run < 30; ++run)
                if (runOnce(t) != expected[t])
                    results[t] = QStringLiteral("differs");
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(results, expected);
}

TEST(ScriptRun, StackBoundsHoldOnAThreadWithASmallStack) {
    QString recursionError, nestingError;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        TJvInterpreterProgram program;
        program.Pas =
            QStringLiteral("unit U; function F(n: Integer): Integer; begin Result := F(n + 1) + 1; end; "
                           "procedure Main; begin F(0); end; end.");
        try {
            program.Run();
        } catch (const EJvInterpreterError& e) {
            recursionError = e.ErrMessage();
        }
        program.Pas = QStringLiteral("unit U; procedure Main; var x: Integer; begin x := %1x%2; end; end.")
                          .arg(QString(390, QLatin1Char('(')), QString(390, QLatin1Char(')')));
        try {
            program.Run();
            nestingError = QStringLiteral("none");
        } catch (const EJvInterpreterError& e) {
            nestingError = e.ErrMessage();
        }
    }));
    // Must be set before start to take effect. Both bounds are therefore checked on a stack far
    // smaller than a usual main thread's.
    thread->setStackSize(1024 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    EXPECT_EQ(recursionError, QStringLiteral("Stack overflow"));
    EXPECT_TRUE(nestingError == QLatin1String("none") || nestingError == QLatin1String("Nesting too deep"))
        << nestingError.toStdString();
}

TEST(ScriptRun, DeepNestingInTheTextIsASyntaxErrorNotACrash) {
    const QString prefix = QStringLiteral("unit U; procedure Main; var x: Integer; begin x := ");
    const QString suffix = QStringLiteral("; end; end.");
    // Eight shapes that nest 100000 levels deep: parentheses, a long chain of +1, unary minus,
    // not, begin blocks, if chains, unclosed Copy calls and repeated indexing. Each must fail with
    // a "too deep" or "too complex" message.
    const QString cases[] = {
        prefix + QString(100000, QLatin1Char('(')) + QStringLiteral("1") + QString(100000, QLatin1Char(')')) +
            suffix,
        prefix + QStringLiteral("1") + QStringLiteral("+1").repeated(100000) + suffix,
        prefix + QStringLiteral("-").repeated(100000) + QStringLiteral("x") + suffix,
        prefix + QStringLiteral("not ").repeated(100000) + QStringLiteral("x") + suffix,
        QStringLiteral("unit U; procedure Main; begin ") + QStringLiteral("begin ").repeated(100000) +
            QStringLiteral("end; ").repeated(100000) + suffix,
        QStringLiteral("unit U; procedure Main; begin ") + QStringLiteral("if True then ").repeated(100000) +
            suffix,
        prefix + QStringLiteral("Copy(").repeated(100000) + suffix,
        prefix + QStringLiteral("x") + QStringLiteral("[1]").repeated(100000) + suffix,
    };
    for (const QString& source : cases) {
        TJvInterpreterProgram program;
        program.Pas = source;
        try {
            program.Run();
            ADD_FAILURE() << "no error";
        } catch (const EJvInterpreterError& e) {
            EXPECT_TRUE(e.ErrMessage().contains(QLatin1String("too deep")) ||
                        e.ErrMessage().contains(QLatin1String("too complex")))
                << e.ErrMessage().toStdString();
        }
    }
    // Long flat texts are fine.
    QString flat = QStringLiteral("unit U; procedure Main; var x: Integer; begin ");
    // 20000 statements in sequence do not nest, so they must run and leave x at 20000.
    flat += QStringLiteral("x := x + 1; ").repeated(20000);
    flat += QStringLiteral("Out(x); end; end.");
    EXPECT_EQ(RunAndCollect(flat), QStringLiteral("20000"));
}

TEST(ScriptRun, StringGrowthIsBounded) {
    TJvInterpreterProgram program;
    // Doubling makes the string 2^n characters long after n steps, so the engine's length bound
    // must stop it with "string too long".
    program.Pas = QStringLiteral(
        "unit U; procedure Main; var s: string; begin s := 'x'; while True do s := s + s; end; end.");
    try {
        program.Run();
        ADD_FAILURE() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_TRUE(e.ErrMessage().contains(QLatin1String("string too long")))
            << e.ErrMessage().toStdString();
    }
}

TEST(ScriptRun, ShowMessageGoesToItsHandler) {
    TJvInterpreterProgram program;
    QStringList shown;
    program.Pas = QStringLiteral(
        "unit U; procedure Main; begin ShowMessage('hello'); ShowMessage(IntToStr(5)); end; end.");
    // The existing comment already notes that without a handler the messages are dropped; the run
    // must still not throw.
    EXPECT_NO_THROW(program.Run()); // no handler: dropped
    program.OnShowMessage = [&](const QString& text) {
        shown.append(text);
    };
    program.Run();
    // Each ShowMessage reaches the handler in order, and IntToStr(5) arrives as the text 5.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("hello"), QStringLiteral("5")}));
}

TEST(ScriptRun, CompileReportsSyntaxErrorsWithoutRunning) {
    TJvInterpreterProgram program;
    int asked = 0;
    program.OnGetValue = [&](const QString&, TVariant&, const TJvInterpreterArgs&, bool&) {
        ++asked;
    };
    program.Pas = QStringLiteral("unit U; procedure Main; begin Foo; end; end.");
    // Compile only parses. The unanswered Foo is not reported here, because names are looked up
    // only when the program runs.
    EXPECT_NO_THROW(program.Compile());
    program.Pas = QStringLiteral("unit U;\nprocedure Main;\nbegin\n  Foo(;\nend;\nend.");
    try {
        program.Compile();
        FAIL() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_EQ(e.ErrLine(), 4);
    }
    // The handler was never asked, so neither Compile call looked up a name.
    EXPECT_EQ(asked, 0);
}

TEST(ScriptVariant, TextFormAsTheScriptFunctionsNeedIt) {
    EXPECT_EQ(TVariant().ToText(), QString());
    EXPECT_EQ(TVariant(qint64(-12)).ToText(), QStringLiteral("-12"));
    EXPECT_EQ(TVariant(2.5).ToText(), QStringLiteral("2.5"));
    EXPECT_EQ(TVariant(true).ToText(), QStringLiteral("True"));
    EXPECT_EQ(TVariant(QStringLiteral("x")).ToText(), QStringLiteral("x"));
    // Null and object references have no text form and throw instead.
    EXPECT_THROW(TVariant::Null().ToText(), EVariantTypeCastError);
    EXPECT_THROW(TVariant(TScriptObjectRef(std::make_shared<TScriptStringList>())).ToText(),
                 EVariantTypeCastError);
    // Spaces around the digits are accepted, but trailing letters such as in 4x throw.
    EXPECT_EQ(TVariant(QStringLiteral(" 42 ")).ToInteger(), 42);
    EXPECT_THROW(TVariant(QStringLiteral("4x")).ToInteger(), EVariantTypeCastError);

    // Copies share nothing a later change could reach.
    TVariant a(QStringLiteral("abc"));
    TVariant b = a;
    // Str gives writable access to a's string. The copy made earlier must keep "abc", so the two
    // variants do not share storage.
    a.Str().append(QLatin1Char('d'));
    EXPECT_EQ(b.Str(), QStringLiteral("abc"));
    b = TVariant(qint64(1));
    // Assigning over an integer variant takes a's current value, "abcd". The move below then hands
    // that value back to a.
    b = a;
    EXPECT_EQ(b.ToText(), QStringLiteral("abcd"));
    a = std::move(b);
    EXPECT_EQ(a.ToText(), QStringLiteral("abcd"));
}

} // namespace
