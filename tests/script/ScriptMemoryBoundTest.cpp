// A run's text in string lists and in the calls under way is bounded as a whole, not only string by
// string: each row would otherwise take from half a gigabyte to several.
#include "../platform/ChildProcess.h"
#include "ScriptTestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

using namespace scripttest;

namespace {

struct THeldCase {
    const char* Name;
    const char* Source;
    int Line; // where the script error is reported
};

void PrintTo(const THeldCase& c, std::ostream* os) {
    *os << c.Name;
}

const THeldCase HeldCases[] = {
    {"large_items_added",
     "unit U;\nprocedure Main;\nvar L: TStringList; S: string; i: Integer;\nbegin\n"
     "  L := TStringList.Create;\n  S := StringOfChar('a', 30000000);\n"
     "  for i := 1 to 20 do\n    L.Add(S + IntToStr(i));\nend;\nend.",
     8},
    {"text_split_into_millions_of_items",
     "unit U;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L := TStringList.Create;\n"
     "  L.CommaText := StringOfChar(',', 20000000);\nend;\nend.",
     6},
    {"lines_split_into_millions_of_items",
     "unit U;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L := TStringList.Create;\n"
     "  L.Text := StringOfChar(#10, 20000000);\nend;\nend.",
     6},
    {"several_lists",
     "unit U;\nprocedure Main;\nvar A, B, C: TStringList; S: string;\nbegin\n"
     "  S := StringOfChar('a', 60000000);\n  A := TStringList.Create; A.Add(S + '1'); A.Add(S + '2');\n"
     "  B := TStringList.Create; B.Add(S + '3'); B.Add(S + '4');\n"
     "  C := TStringList.Create; C.Values['x'] := S;\nend;\nend.",
     7}, // a string that + made keeps its room to grow, 64M units here: the fourth passes the bound
    {"recursion_over_large_strings",
     "unit U;\nprocedure R(n: Integer);\nvar s: string;\nbegin\n"
     "  s := StringOfChar('a', 30000000) + IntToStr(n);\n  if n < 20 then\n    R(n + 1);\nend;\n"
     "procedure Main;\nbegin\n  R(1);\nend;\nend.",
     7},
};

class ScriptHeldText : public ::testing::TestWithParam<THeldCase> {};

TEST_P(ScriptHeldText, PastTheBoundIsAScriptErrorOnItsLine) {
    const THeldCase& c = GetParam();
    TJvInterpreterProgram program;
    program.Pas = QString::fromUtf8(c.Source);
    try {
        program.Run();
        FAIL() << "no error";
    } catch (const EJvInterpreterError& e) {
        EXPECT_EQ(e.ErrMessage().toStdString(), "Out of memory: the script holds too much text");
        EXPECT_EQ(e.ErrLine(), c.Line);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptHeldText, ::testing::ValuesIn(HeldCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What a list gives up, or a list that is gone, no longer counts; the script can catch the error and
// go on once it has let go.
TEST(ScriptHeldTextBound, ReleasedTextCountsNoMore) {
    EXPECT_EQ(
        RunAndDescribe(QStringLiteral(
            "unit U; procedure Main; var L: TStringList; S: string; i, n: Integer; begin "
            "S := StringOfChar('a', 30000000); "
            "for i := 1 to 10 do begin L := TStringList.Create; L.Add(S + IntToStr(i)); end; "
            "L := TStringList.Create; for i := 1 to 10 do begin L.Add(S + IntToStr(i)); L.Delete(0); end; "
            "for i := 1 to 10 do begin L.Text := S + IntToStr(i); L.Strings[0] := S + 'x'; L.Clear; end; "
            "n := 0; try for i := 1 to 20 do begin L.Add(S + IntToStr(i)); n := n + 1; end; "
            "except on E: EOutOfMemory do begin L.Clear; Out(n); end; end; "
            "for i := 1 to 5 do L.Add(S + IntToStr(i)); Out(L.Count); end; end.")),
        QStringLiteral("7|5")); // each S + n keeps room to grow: 33.5M units
}

} // namespace

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Field field (0: the address space, 1: resident) of /proc/self/statm, in bytes.
qint64 StatmBytes(int field) {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    return fields.value(field).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Texts of about 32M characters that split into 32M empty items and into 16M items of one
// character: before their items were counted as they really are, each took the process past 900 MB.
const char* const SplitScripts[] = {
    "unit U; procedure Main; var L: TStringList; begin L := TStringList.Create; "
    "L.CommaText := StringOfChar(',', 33554432); end; end.",
    "unit U; procedure Main; var L: TStringList; S: string; i: Integer; begin S := 'a,'; "
    "for i := 1 to 24 do S := S + S; L := TStringList.Create; L.CommaText := S; end; end.",
    "unit U; procedure Main; var L: TStringList; S: string; i: Integer; begin S := 'a'#10; "
    "for i := 1 to 24 do S := S + S; L := TStringList.Create; L.Text := S; end; end.",
};

} // namespace

// Runs in a child only: the splits under an address-space limit of what the process already uses
// plus the bound and a small margin. Each must end with the bound's script error, not a failed
// allocation; then the memory must be back with the system.
TEST(ScriptHeldTextChild, SplitsUnderALimit) {
    if (!childprocess::IsChild())
        GTEST_SKIP()
            << "runs in the child of ScriptHeldTextBound.SplitsStayWithinTheBoundAndGiveTheMemoryBack";
    const qint64 resident = StatmBytes(1);
    const rlimit limit{rlim_t(StatmBytes(0) + 512 * MiB + 64 * MiB), RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    for (const char* source : SplitScripts) {
        TJvInterpreterProgram program;
        program.Pas = QString::fromLatin1(source);
        try {
            program.Run();
            std::cout << "ended: no error" << std::endl;
        } catch (const EJvInterpreterError& e) {
            std::cout << "ended: " << e.ErrMessage().toStdString() << std::endl;
        } catch (const std::bad_alloc&) {
            std::cout << "ended: allocation failed" << std::endl;
        }
    }
    std::cout << "kept MiB: " << (StatmBytes(1) - resident) / MiB << std::endl;
}

TEST(ScriptHeldTextBound, SplitsStayWithinTheBoundAndGiveTheMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory cannot live under an address-space limit";
#endif
    if (childprocess::IsChild())
        GTEST_SKIP();
    QProcess child;
    childprocess::Start(child, QStringLiteral("ScriptHeldTextChild.SplitsUnderALimit"));
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QStringList ended = output.split(u'\n').filter(QStringLiteral("ended: "));
    EXPECT_EQ(ended, QStringList(std::size(SplitScripts),
                                 QStringLiteral("ended: Out of memory: the script holds too much text")))
        << output.toStdString() << child.readAllStandardError().toStdString();
    const qsizetype at = output.indexOf(QStringLiteral("kept MiB: "));
    ASSERT_GE(at, 0) << output.toStdString();
    EXPECT_LT(output.mid(at + 10).split(u'\n').value(0).toInt(), 48) << output.toStdString();
}
