// A run's text in string lists and in the calls under way is bounded as a whole, not only string by
// string: each row would otherwise take from half a gigabyte to several.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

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
     8},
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
        QStringLiteral("8|5"));
}

} // namespace
