// Broken scripts: the error, its line and the token it points at.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace scripttest;

namespace {

// One row of the table: a script that must fail. Line is compared with ErrLine, Message must
// appear somewhere in ErrMessage ignoring case, and Token must be the text that starts at ErrPos.
struct TErrorCase {
    const char* Name;
    const char* Source;
    int Line;
    const char* Message; // a part of ErrMessage
    const char* Token;   // the text at ErrPos, or "" when not checked
};

// Lets gtest print a row by its name alone in failure output, instead of dumping the struct's
// bytes.
void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

const TErrorCase Errors[] = {
    {"missing_semicolon", "unit U;\nprocedure Main;\nbegin\n  Out(1)\n  Out(2);\nend;\nend.", 5,
     "';' expected but identifier 'Out' found", "Out"},
    {"undeclared_name_asked_at_run_time", "unit U;\nprocedure Main;\nbegin\n  Out(1);\n  Foo;\nend;\nend.", 5,
     "Undeclared identifier: 'Foo'", "Foo"},
    {"undeclared_function_with_arguments",
     "unit U;\nprocedure Main;\nvar s: string;\nbegin\n  s := 'x';\n  s := Download(s, 1);\nend;\nend.", 6,
     "Undeclared identifier: 'Download'", "Download"},
    {"assignment_to_undeclared_name", "unit U;\nprocedure Main;\nbegin\n\n  Missing := 3;\nend;\nend.", 5,
     "Undeclared identifier: 'Missing'", "Missing"},
    {"unterminated_string", "unit U;\nprocedure Main;\nbegin\n  Out('abc);\nend;\nend.", 4,
     "Unterminated string", "'abc"},
    {"unterminated_comment", "unit U;\n{ open\nprocedure Main;\nbegin\nend;\nend.", 2, "Unterminated comment",
     "{"},
    {"illegal_character", "unit U;\nprocedure Main;\nbegin\n  Out(1 ? 2);\nend;\nend.", 4,
     "Illegal character", "?"},
    {"missing_main", "unit U;\nprocedure Helper;\nbegin\nend;\n\nend.", 6, "main", "end"},
    {"missing_end_of_unit", "unit U;\nprocedure Main;\nbegin\nend;\n", 5, "'end.' expected", ""},
    {"not_enough_parameters", "unit U;\nprocedure Main;\nbegin\n  Out(Copy('a'));\nend;\nend.", 4,
     "Not enough actual parameters", "Copy"},
    {"too_many_parameters", "unit U;\nprocedure Main;\nbegin\n  Out(IntToStr(1, 2));\nend;\nend.", 4,
     "Too many actual parameters", "2"},
    {"script_routine_arity",
     "unit U;\nprocedure P(a: Integer);\nbegin\nend;\nprocedure Main;\nbegin\n  P;\nend;\nend.", 7,
     "Not enough actual parameters", "P"},
    {"incompatible_assignment", "unit U;\nprocedure Main;\nvar i: Integer;\nbegin\n  i := 'abc';\nend;\nend.",
     5, "Incompatible types: 'Integer' and 'String'", ":="},
    {"incompatible_operands", "unit U;\nprocedure Main;\nbegin\n  Out('a' + 1);\nend;\nend.", 4,
     "Incompatible types: 'String' and 'Integer'", "+"},
    {"integer_division_by_zero",
     "unit U;\nprocedure Main;\nvar x, y: Integer;\nbegin\n  y := 0;\n  x := 1 div y;\nend;\nend.", 6,
     "Division by zero", "div"},
    {"float_division_by_zero", "unit U;\nprocedure Main;\nvar y: Integer;\nbegin\n  Out(1 / y);\nend;\nend.",
     5, "Division by zero", "/"},
    {"string_index_out_of_range",
     "unit U;\nprocedure Main;\nvar s: string;\nbegin\n  s := 'abc';\n  Out(s[10]);\nend;\nend.", 6,
     "Index out of range (10)", "10"},
    {"string_index_assignment_out_of_range",
     "unit U;\nprocedure Main;\nvar s: string;\nbegin\n  s := 'abc';\n  s[0] := 'x';\nend;\nend.", 6,
     "Index out of range (0)", "0"},
    {"list_index_out_of_range",
     "unit U;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L := TStringList.Create;\n  "
     "Out(L[5]);\nend;\nend.",
     6, "List index out of bounds (5)", ""},
    {"var_parameter_needs_variable",
     "unit U;\nprocedure Swap(var a, b: Integer);\nbegin\nend;\nprocedure Main;\nbegin\n  Swap(1, "
     "2);\nend;\nend.",
     7, "Variable required", "1"},
    {"break_outside_loop", "unit U;\nprocedure Main;\nbegin\n  break;\nend;\nend.", 4, "outside of loop",
     "break"},
    {"uncaught_raise", "unit U;\nprocedure Main;\nbegin\n  raise Exception.Create('custom');\nend;\nend.", 4,
     "custom", "raise"},
    {"bare_raise_outside_handler", "unit U;\nprocedure Main;\nbegin\n  raise;\nend;\nend.", 4, "Re-raising",
     "raise"},
    {"exit_value_in_procedure", "unit U;\nprocedure Main;\nbegin\n  Exit(5);\nend;\nend.", 4, "result",
     "Exit"},
    {"condition_not_boolean", "unit U;\nprocedure Main;\nbegin\n  if 1 then Out(1);\nend;\nend.", 4,
     "Type of expression must be BOOLEAN", "1"},
    {"redeclared_identifier", "unit U;\nvar a: Integer;\n    a: string;\nprocedure Main;\nbegin\nend;\nend.",
     3, "Identifier redeclared: 'a'", "a"},
    {"nil_object", "unit U;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L.Add('x');\nend;\nend.", 5,
     "Object reference is nil", "Add"},
    {"unknown_member",
     "unit U;\nprocedure Main;\nvar L: TStringList;\nbegin\n  L := TStringList.Create;\n  "
     "L.Frobnicate;\nend;\nend.",
     6, "Undeclared identifier: 'Frobnicate'", "Frobnicate"},
    {"conversion_error", "unit U;\nprocedure Main;\nbegin\n  Out(StrToInt('12a'));\nend;\nend.", 4,
     "'12a' is not a valid integer value", "StrToInt"},
    {"null_has_no_text", "unit U;\nprocedure Main;\nbegin\n  ShowMessage(Null);\nend;\nend.", 4, "Null",
     "ShowMessage"},
    {"null_into_object_property",
     "unit U;\nprocedure Main;\nbegin\n  try raise Exception.Create('x'); except on E: Exception do\n"
     "    E.Message := Null; end;\nend;\nend.",
     5, "Null", "Message"},
    {"float_for_variable",
     "unit U;\nprocedure Main;\nvar d: Double;\nbegin\n  for d := 1 to 2 do;\nend;\nend.", 5, "ordinal type",
     "d"},
    {"missing_then", "unit U;\nprocedure Main;\nbegin\n  if True Out(1);\nend;\nend.", 4, "'then' expected",
     "Out"},
    {"case_without_end",
     "unit U;\nprocedure Main;\nbegin\n  case 1 of\n    1: Out(1);\n  Out(2);\nend;\nend.", 6, "':' expected",
     ";"},
    {"forward_without_body", "unit U;\nprocedure Later; forward;\nprocedure Main;\nbegin\nend;\nend.", 2,
     "Unsatisfied forward", "Later"},
    {"expression_expected", "unit U;\nprocedure Main;\nvar i: Integer;\nbegin\n  i := ;\nend;\nend.", 5,
     "Expression expected", ";"},
    {"statement_expected_after_expression",
     "unit U;\nprocedure Main;\nvar i: Integer;\nbegin\n  i;\nend;\nend.", 5, "Statement expected", "i"},
    {"character_code_too_large", "unit U;\nprocedure Main;\nbegin\n  Out('a' + #4294967296);\nend;\nend.", 4,
     "Character constant too large", "#4294967296"},
    {"hex_character_code_too_large", "unit U;\nprocedure Main;\nbegin\n  Out(#$700000000);\nend;\nend.", 4,
     "Character constant too large", "#$700000000"},
    {"crlf_lines_counted_once", "unit U;\r\nprocedure Main;\r\nbegin\r\n\r\n  Foo;\r\nend;\r\nend.", 5,
     "Undeclared identifier: 'Foo'", "Foo"},
};

// Takes no setup of its own; INSTANTIATE_TEST_SUITE_P feeds it every row of Errors.
class ScriptError : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(ScriptError, ReportsLineAndToken) {
    const TErrorCase& c = GetParam();
    TJvInterpreterProgram program;
    TRecorder recorder;
    // The recorder is attached before the source is set and Run is called.
    recorder.Attach(program);
    // ErrPos indexes this QString, so the token check below slices the same string the engine
    // parsed.
    program.Pas = QString::fromUtf8(c.Source);
    try {
        program.Run();
        // Reached only if Run returned. FAIL also returns from the test body.
        FAIL() << "no error";
    } catch (const EJvInterpreterError& e) {
        // The actual message is streamed so that a failing row shows what the engine said.
        EXPECT_EQ(e.ErrLine(), c.Line) << e.ErrMessage().toStdString();
        EXPECT_TRUE(e.ErrMessage().contains(QString::fromUtf8(c.Message), Qt::CaseInsensitive))
            << e.ErrMessage().toStdString();
        // These are ASSERTs rather than EXPECTs so that a bad position stops the test before mid
        // slices with it. A position equal to the text's size is allowed, for errors reported at
        // the end of the text.
        ASSERT_GE(e.ErrPos(), 0);
        ASSERT_LE(e.ErrPos(), program.Pas.size());
        const QString token = QString::fromUtf8(c.Token);
        // An empty Token skips the position check, as in list_index_out_of_range.
        if (!token.isEmpty()) {
            // Near the end of the text mid returns fewer characters, so a position too close to
            // the end also fails this comparison.
            EXPECT_EQ(program.Pas.mid(e.ErrPos(), token.size()).toStdString(), token.toStdString());
        }
    }
}

// Each test is named after its row's Name, so names must be unique and made only of letters,
// digits and underscores, as every row's is.
INSTANTIATE_TEST_SUITE_P(Table, ScriptError, ::testing::ValuesIn(Errors),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
