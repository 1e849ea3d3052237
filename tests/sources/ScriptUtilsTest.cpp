// The text routines scripts call, the answers ScriptGetValue gives the engine, and a whole script run
// against a real HTTP server.
#include "ScriptUtils.h"

#include "HttpClient.h"
#include "JvInterpreter.h"
#include "ScriptObject.h"
#include "TestHttpServer.h"
#include "Variant.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

QString U(const char16_t* text) {
    return QStringView(text).toString();
}

enum class Routine { ReplaceSubString, RemoveTags, ReplaceHTMLTags };

struct TextCase {
    const char* name;
    Routine routine;
    const char16_t* source;
    const char16_t* oldText;
    const char16_t* newText;
    const char16_t* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

const TextCase textCases[] = {
    {"hyphens to plus signs", Routine::ReplaceSubString, u"a-b-c", u"-", u"+", u"a+b+c"},
    {"empty old text changes nothing", Routine::ReplaceSubString, u"a-b", u"", u"+", u"a-b"},
    {"case is regarded", Routine::ReplaceSubString, u"ABC abc", u"abc", u"x", u"ABC x"},
    {"empty source", Routine::ReplaceSubString, u"", u"a", u"b", u""},
    {"old text longer than source", Routine::ReplaceSubString, u"ab", u"abc", u"x", u"ab"},
    {"replacement forms a new occurrence", Routine::ReplaceSubString, u"aab", u"ab", u"b", u"b"},
    {"new occurrence in the middle", Routine::ReplaceSubString, u"xaabx", u"ab", u"b", u"xbx"},
    {"new occurrence reaching back", Routine::ReplaceSubString, u"aaab", u"aab", u"b", u"ab"},
    {"swaps until none is left", Routine::ReplaceSubString, u"aabb", u"ab", u"ba", u"bbaa"},
    {"removal joins the parts around it", Routine::ReplaceSubString, u"ababcabcc", u"abc", u"", u""},
    {"partial matches before the match", Routine::ReplaceSubString, u"abababc", u"abc", u"X", u"ababX"},
    {"overlapping occurrences", Routine::ReplaceSubString, u"aaaa", u"aa", u"b", u"bb"},
    {"new text holds the old one", Routine::ReplaceSubString, u"aXbXc", u"X", u"XX", u"aXXbXXc"},
    {"new text holds the old one twice", Routine::ReplaceSubString, u"aa", u"a", u"aba", u"abaaba"},
    {"surrogate pairs", Routine::ReplaceSubString, u"\U0001F600x\U0001F600", u"\U0001F600", u"y", u"yxy"},

    {"two opening, a, two closing", Routine::RemoveTags, u"<<a>>", nullptr, nullptr, u">"},
    {"tags between text", Routine::RemoveTags, u"a<b>c<d>e", nullptr, nullptr, u"ace"},
    {"stray > before the first tag", Routine::RemoveTags, u"x>y<b>z", nullptr, nullptr, u"x>y<b>z"},
    {"stops at a > before the next <", Routine::RemoveTags, u"<b>x</b> > <i>y</i>", nullptr, nullptr,
     u"x > <i>y</i>"},
    {"only an opening", Routine::RemoveTags, u"a<b", nullptr, nullptr, u"a<b"},
    {"only a closing", Routine::RemoveTags, u"a>b", nullptr, nullptr, u"a>b"},
    {"nothing", Routine::RemoveTags, u"", nullptr, nullptr, u""},
    {"tag across lines", Routine::RemoveTags, u"a<b\r\nc>d", nullptr, nullptr, u"ad"},

    {"entities and a bold tag", Routine::ReplaceHTMLTags, u"&amp;, &quot;1&quot;, &#39;2&#39;, <b>x</b>",
     nullptr, nullptr, u"&, \"1\", '2', x"},
    {"tags kept behind a stray >", Routine::ReplaceHTMLTags, u"> <b>x</b>", nullptr, nullptr, u"> <b>x</b>"},
    {"doubled amp becomes one &", Routine::ReplaceHTMLTags, u"&amp;amp;", nullptr, nullptr, u"&"},
    {"amp; without & in a word", Routine::ReplaceHTMLTags, u"camp;", nullptr, nullptr, u"c&"},
    {"quote; without &", Routine::ReplaceHTMLTags, u"say quote;hi", nullptr, nullptr, u"say \"hi"},
    {"escaped quot stays after its step", Routine::ReplaceHTMLTags, u"&amp;quot;", nullptr, nullptr,
     u"&quot;"},
    {"escaped apostrophe is decoded later", Routine::ReplaceHTMLTags, u"&amp;#39;", nullptr, nullptr, u"'"},
    {"numeric double quote", Routine::ReplaceHTMLTags, u"&#34;x&#34;", nullptr, nullptr, u"\"x\""},
    {"other entities stay", Routine::ReplaceHTMLTags, u"&lt;&gt;&nbsp;", nullptr, nullptr, u"&lt;&gt;&nbsp;"},
};

class TextRoutines : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoutines, GiveTheExpectedText) {
    const TextCase& c = GetParam();
    switch (c.routine) {
    case Routine::ReplaceSubString:
        EXPECT_EQ(ReplaceSubString(U(c.source), U(c.oldText), U(c.newText)), U(c.expected));
        break;
    case Routine::RemoveTags:
        EXPECT_EQ(RemoveTags(U(c.source)), U(c.expected));
        break;
    case Routine::ReplaceHTMLTags:
        EXPECT_EQ(ReplaceHTMLTags(U(c.source)), U(c.expected));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Script, TextRoutines, ::testing::ValuesIn(textCases));

// The definition as it stands: search from the start, replace the first occurrence, again, until
// none is left. nullopt when the text grows past maxLength first (or, for a new text that holds the
// old one, would never stop growing).
std::optional<QString> ReplaceFromStart(QString text, const QString& oldText, const QString& newText,
                                        qint64 maxLength) {
    for (;;) {
        const qsizetype at = text.indexOf(oldText);
        if (at < 0)
            return text;
        text.replace(at, oldText.size(), newText);
        if (text.size() > maxLength)
            return std::nullopt;
    }
}

// What the function under test gives: its text, or nullopt for the length bound's error.
std::optional<QString> Replaced(const QString& source, const QString& oldText, const QString& newText,
                                qint64 maxLength) {
    try {
        return ReplaceSubString(source, oldText, newText, maxLength);
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Out of memory: string too long");
        return std::nullopt;
    }
}

QString Word(QRandomGenerator& random, const char16_t* letters, int minLength, int maxLength) {
    const int count = int(std::char_traits<char16_t>::length(letters));
    QString s;
    const int length = minLength + random.bounded(maxLength - minLength + 1);
    for (int i = 0; i < length; ++i)
        s += QChar(letters[random.bounded(count)]);
    return s;
}

struct TGeneratedCase {
    const char* Name;
    const char16_t* Letters;
    int MinSource, MaxSource, MaxOld, MaxNew;
    qint64 MaxLength; // the length bound under test
    int Rounds;
};

void PrintTo(const TGeneratedCase& c, std::ostream* os) {
    *os << c.Name;
}

// Pairs that end, shrink, swap, grow to an end or grow for ever (past the bound), over short texts
// and long ones; each against the definition, run to its end or to the same length bound.
const TGeneratedCase generatedCases[] = {
    {"short texts", u"abc", 0, 12, 3, 4, 4000, 20000},
    {"short texts of two letters", u"ab", 0, 16, 3, 4, 4000, 20000},
    {"long texts", u"ab", 200, 600, 3, 4, 3000, 300},
    {"long texts of three letters", u"abc", 1000, 3000, 4, 5, 6000, 200},
    {"long old texts", u"ab", 100, 400, 40, 40, 2000, 300},
};

class ReplaceSubStringDefinition : public ::testing::TestWithParam<TGeneratedCase> {};

TEST_P(ReplaceSubStringDefinition, GivesTheTextOfTheSearchFromTheStart) {
    const TGeneratedCase& c = GetParam();
    QRandomGenerator random(20240517);
    for (int round = 0; round < c.Rounds; ++round) {
        const QString source = Word(random, c.Letters, c.MinSource, c.MaxSource);
        const QString oldText = Word(random, c.Letters, 1, c.MaxOld);
        const QString newText = Word(random, c.Letters, 0, c.MaxNew);
        // A new text that holds the old one never ends: it is replaced forward, as QString does.
        std::optional<QString> expected;
        if (!newText.contains(oldText))
            expected = ReplaceFromStart(source, oldText, newText, c.MaxLength);
        else if (const QString forward = QString(source).replace(oldText, newText);
                 forward.size() <= c.MaxLength)
            expected = forward;
        ASSERT_EQ(Replaced(source, oldText, newText, c.MaxLength), expected)
            << source.toStdString() << ": " << oldText.toStdString() << " -> " << newText.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, ReplaceSubStringDefinition, ::testing::ValuesIn(generatedCases),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Ends too long for the search from the start to be run in a test, where the definition's result is
// known: a growth bound once cut these short ("ab" -> "ba" kept an "ab" past 100 of each).
TEST(ReplaceSubString, LongChainsOfReplacementsReachTheDefinitionsEnd) {
    struct TChain {
        QString Source;
        const char* Old;
        const char* New;
        QString Expected;
    };
    const TChain chains[] = {
        {QString(300, u'a') + QString(300, u'b'), "ab", "ba", QString(300, u'b') + QString(300, u'a')},
        {QString(3000, u'a') + QString(3000, u'b'), "ab", "ba", QString(3000, u'b') + QString(3000, u'a')},
        // each a doubles the b's behind it: 2^20 b's after as many replacements
        {QString(20, u'a') + u'b', "ab", "bba", QString(1 << 20, u'b') + QString(20, u'a')},
        {QString(100000, u'a') + u'b', "ab", "b", QStringLiteral("b")},
        {QStringLiteral("x") + QString(50000, u'(') + QString(50000, u')') + u'y', "()", "",
         QStringLiteral("xy")},
    };
    for (const TChain& c : chains)
        EXPECT_EQ(ReplaceSubString(c.Source, QString::fromLatin1(c.Old), QString::fromLatin1(c.New)),
                  c.Expected)
            << c.Old << " -> " << c.New << " over " << c.Source.size();
}

// A new text that holds the old one was replaced by a general replace that moves the rest of the text
// for every few occurrences: 'a' -> 'aa' over 16M characters took minutes, the budget could not stop
// it, and its result passed the script length bound.
TEST(ReplaceSubString, NewTextHoldingTheOldIsLinearAndBounded) {
    EXPECT_EQ(ReplaceSubString(QString(4000000, u'a'), QStringLiteral("a"), QStringLiteral("aa")),
              QString(8000000, u'a'));
    try {
        ReplaceSubString(QString(40000000, u'a'), QStringLiteral("a"), QStringLiteral("aa"));
        ADD_FAILURE() << "no error";
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Out of memory: string too long");
    }
}

// A clock that a test moves: the run's budget runs out exactly where the test says.
struct TTestClock {
    std::chrono::steady_clock::time_point Now{};
    std::chrono::milliseconds Step{0}; // added at every reading
    void Attach(TJvInterpreterProgram& program) {
        program.Clock = [this] {
            return std::exchange(Now, Now + Step);
        };
    }
};

// A run whose handler answers Big with a text of its own and the script functions as both programs do.
struct TReplaceRun {
    TJvInterpreterProgram Program;
    TTestClock Clock;
    QString Big;
    std::function<void()> BeforeFunction = [] {
    };

    explicit TReplaceRun(qint64 budget) {
        Program.SetTimeBudget(budget);
        Clock.Attach(Program);
        Program.OnGetValue = [this](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                                    bool& done) {
            if (name == QLatin1String("Big")) {
                value = Big;
                done = true;
                return;
            }
            BeforeFunction();
            done = ScriptGetValue(name, value, args);
        };
    }

    // The script error of the run of ReplaceSubString(Big, oldText, newText) on line 6.
    EJvInterpreterError Fails(const char* oldText, const char* newText) {
        Program.Pas = QStringLiteral("unit U;\nprocedure Main;\nvar S: string;\nbegin\n  S := Big;\n"
                                     "  S := ReplaceSubString(S, '%1', '%2');\nend;\nend.")
                          .arg(QLatin1String(oldText), QLatin1String(newText));
        try {
            Program.Run();
        } catch (const EJvInterpreterError& e) {
            return e;
        }
        return EJvInterpreterError(0, 0, QStringLiteral("no error"));
    }
};

// Inside a run the replacement is a script error on the line of the call, and long work ends with the
// run's time budget even though no loop of the script turns meanwhile.
TEST(ReplaceSubString, InsideARunEndsOnItsLine) {
    TReplaceRun pastTheBound(0);
    pastTheBound.Big = QString(40000000, u'a');
    const EJvInterpreterError tooLong = pastTheBound.Fails("a", "aa");
    EXPECT_EQ(tooLong.ErrMessage().toStdString(), "Out of memory: string too long");
    EXPECT_EQ(tooLong.ErrLine(), 6);

    // The budget runs out between the call and the replacement's first look at it: exactly then,
    // however loaded the machine is.
    TReplaceRun late(1);
    late.Big = QString(1000000, u'a');
    late.BeforeFunction = [&late] {
        late.Clock.Now += std::chrono::milliseconds(2);
    };
    const EJvInterpreterError stopped = late.Fails("a", "aa");
    EXPECT_EQ(stopped.ErrMessage().toStdString(), "Script stopped: time budget exceeded");
    EXPECT_EQ(stopped.ErrLine(), 6);
}

// Pairs whose replacements never end, or end only after far more work than a run may take, are ended
// by the run's budget, as a script's own endless loop is: an error, never a result.
TEST(ReplaceSubString, ChainsPastTheRunsBudgetEndTheRun) {
    struct TBudgetCase {
        QString Source;
        const char* Old;
        const char* New;
    };
    const TBudgetCase cases[] = {
        {QStringLiteral("aab"), "ab", "bbaa"},       // grows for ever, two characters a replacement
        {QStringLiteral("abcabc"), "abc", "ccabab"}, // grows for ever, three characters a replacement
        {QString(200000, u'a') + QString(200000, u'b'), "ab", "ba"}, // 4 * 10^10 swaps to its end
    };
    for (const TBudgetCase& c : cases) {
        TReplaceRun run(50);
        run.Clock.Step = std::chrono::milliseconds(1);
        run.Big = c.Source;
        const EJvInterpreterError e = run.Fails(c.Old, c.New);
        EXPECT_EQ(e.ErrMessage().toStdString(), "Script stopped: time budget exceeded")
            << c.Old << " -> " << c.New;
        EXPECT_EQ(e.ErrLine(), 6);
    }
}

struct Utf8Case {
    const char* name;
    const char* codePage;
    const char16_t* text;
    const char16_t* expected;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.codePage << " " << c.name;
}

const Utf8Case utf8Cases[] = {
    {"e acute read as two characters", "CP1252", u"Caf\u00C3\u00A9", u"Caf\u00E9"},
    {"euro sign read as three characters", "CP1252", u"\u00E2\u201A\u00AC5", u"\u20AC5"},
    {"plain ASCII", "CP1252", u"abc", u"abc"},
    {"empty", "CP1252", u"", u""},
    {"a lone lead byte does not fail", "CP1252", u"\u00C3(", u"\uFFFD("},
    {"a character the code page lacks", "CP1252", u"\u4E2D", u"?"},
    {"UTF-8 code page leaves the text alone", "UTF-8", u"Caf\u00C3\u00A9 \u4E2D", u"Caf\u00C3\u00A9 \u4E2D"},
};

class Utf8ToAnsiCases : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToAnsiCases, RepairText) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(Utf8ToAnsi(U(c.text), c.codePage), U(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Script, Utf8ToAnsiCases, ::testing::ValuesIn(utf8Cases));

// ScriptGetValue on its own: which names it answers and how it takes its arguments.
struct GetValueCase {
    const char* name;
    const char* identifier;
    std::vector<TVariant> args;
    const char16_t* expected; // nullptr: not answered
};

void PrintTo(const GetValueCase& c, std::ostream* os) {
    *os << c.name;
}

const GetValueCase getValueCases[] = {
    {"ParseBetween", "ParseBetween", {"x<a>y</a>", "<a>", "</a>"}, u"y"},
    {"names ignore case", "PARSEbetween", {"[1]", "[", "]"}, u"1"},
    {"ReplaceSubString", "replacesubstring", {"a-b", "-", "+"}, u"a+b"},
    {"ReplaceHTMLTags", "ReplaceHtmlTags", {"<i>&amp;</i>"}, u"&"},
    {"Utf8ToAnsi", "utf8toansi", {"abc"}, u"abc"},
    {"numbers are taken as their text", "ReplaceSubString", {qint64(1231), 1, 7}, u"7237"},
    {"an empty value is ''", "ReplaceSubString", {"ab", TVariant(), "x"}, u"ab"},
    {"missing arguments are ''", "ParseBetween", {"abc"}, u""},
    {"extra arguments are not looked at", "ReplaceHTMLTags", {"<b>x</b>", TVariant::Null()}, u"x"},
    {"SetImageURL is the program's own", "SetImageURL", {"a", "b", "c"}, nullptr},
    {"an unknown name", "DownloadPage", {"a"}, nullptr},
    {"no partial names", "ParseBetweenX", {"a", "b", "c"}, nullptr},
};

class GetValue : public ::testing::TestWithParam<GetValueCase> {};

TEST_P(GetValue, AnswersTheScriptFunctions) {
    const GetValueCase& c = GetParam();
    TVariant value(42);
    const bool answered =
        ScriptGetValue(QString::fromLatin1(c.identifier), value, TJvInterpreterArgs(c.args));
    if (c.expected) {
        ASSERT_TRUE(answered);
        ASSERT_TRUE(value.IsString());
        EXPECT_EQ(value.Str(), U(c.expected));
    } else {
        EXPECT_FALSE(answered);
        ASSERT_TRUE(value.IsInteger());
        EXPECT_EQ(value.Int(), 42);
    }
}

INSTANTIATE_TEST_SUITE_P(Script, GetValue, ::testing::ValuesIn(getValueCases));

TEST(GetValue, NullArgumentFailsTheCallAndLeavesTheValue) {
    const std::vector<TVariant> args{"a", TVariant::Null(), "c"};
    TVariant value(42);
    EXPECT_THROW(ScriptGetValue(QStringLiteral("ReplaceSubString"), value, TJvInterpreterArgs(args)),
                 EVariantTypeCastError);
    EXPECT_TRUE(value.IsInteger());
}

// A whole run as both programs make it: ScriptGetValue first, then the program's SetImageURL.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        program.OnGetValue = [this](const QString& identifier, TVariant& value,
                                    const TJvInterpreterArgs& args, bool& done) {
            if (ScriptGetValue(identifier, value, args)) {
                done = true;
            } else if (identifier.compare(QLatin1String("SetImageURL"), Qt::CaseInsensitive) == 0) {
                results.append({args[0].ToText(), args[1].ToText(), args[2].ToText()});
                done = true;
            }
        };
    }

    void Run(const QString& pageUrl) {
        program.Pas = QStringLiteral("unit Gallery;\r\n"
                                     "\r\n"
                                     "procedure Main;\r\n"
                                     "var Page, ImageURL, PageURL, ImageCaption: string;\r\n"
                                     "begin\r\n"
                                     "  PageURL := '%1';\r\n"
                                     "  Page := DownloadHTML(PageURL);\r\n"
                                     "  ImageURL := ParseBetween(Page, '<img src=\"', '\"');\r\n"
                                     "  ImageCaption := ParseBetween(Page, '<h1>', '</h1>');\r\n"
                                     "  ImageCaption := ReplaceHTMLTags(ImageCaption);\r\n"
                                     "  ImageCaption := Utf8ToAnsi(ImageCaption);\r\n"
                                     "  SetImageURL(ImageURL, PageURL, ImageCaption);\r\n"
                                     "end;\r\n"
                                     "\r\n"
                                     "end.")
                          .arg(pageUrl);
        program.Run();
    }

    testsupport::TestHttpServer server;
    TJvInterpreterProgram program;
    QList<QStringList> results;
};

TEST_F(ScriptRun, DownloadsCutsAndHandsOverThePicture) {
    server.Reply("/gallery", "<html>\n<h1><b>Caf\xC3\xA9 &amp; Sea</b> &quot;2024&quot;</h1>\n"
                             "<img src=\"http://pics.example/sun.jpg\" border=0>\n</html>\n");
    Run(server.Url(QStringLiteral("/gallery")));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], (QStringList{QStringLiteral("http://pics.example/sun.jpg"),
                                       server.Url(QStringLiteral("/gallery")),
                                       QStringLiteral("Caf\u00E9 & Sea \"2024\"")}));
    EXPECT_EQ(server.RequestCount("/gallery"), 1);
}

TEST_F(ScriptRun, FailedDownloadEndsTheRunWithTheClientsException) {
    server.Reply("/gone", "nothing here", 404);
    try {
        Run(server.Url(QStringLiteral("/gone")));
        FAIL() << "the run went on";
    } catch (const EJvInterpreterError& e) {
        FAIL() << "engine error: " << e.what();
    } catch (const EIdHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
        EXPECT_EQ(e.Message(), QStringLiteral("HTTP/1.1 404 Not Found"));
    }
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(ScriptRun, UnreachableServerEndsTheRunWithTheClientsException) {
    try {
        Run(QStringLiteral("http://127.0.0.1:%1/page").arg(testsupport::TestHttpServer::UnusedPort()));
        FAIL() << "the run went on";
    } catch (const EJvInterpreterError& e) {
        FAIL() << "engine error: " << e.what();
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.Reason(), THttpFailure::Connect);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_TRUE(results.isEmpty());
}

} // namespace
