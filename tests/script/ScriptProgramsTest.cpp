// Small programs and the values they hand back through Out(...).
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace scripttest;

namespace {

// Each row gives a test name, declarations placed before the main block, the main block, and the
// values Out is expected to hand back joined by '|'. In those values, strings come back in single
// quotes, floats with a trailing f, and booleans as True or False. Rows whose declarations are
// already a whole unit leave the main block empty. In integer_overflow_wraps, 9223372036854775807
// + 1 wraps to -9223372036854775808. Because div binds tighter than minus, the second value is
// -9223372036854775807 - (1 div -1) = -9223372036854775807 + 1.
const TProgramCase Programs[] = {
    // arithmetic and precedence
    {"integer_arithmetic", "",
     "var a, b: Integer; begin a := 7; b := 2; Out(a + b, a - b, a * b, a div b, a mod b, a / b);",
     "9|5|14|3|1|3.5f"},
    {"div_mod_signs", "", "begin Out(-7 div 2, -7 mod 2, 7 mod -2, 7 div -2);", "-3|-1|1|-3"},
    {"precedence", "",
     "begin Out(2 + 3 * 4, (2 + 3) * 4, 10 - 4 - 3, 100 div 10 div 5, -2 * 3, 2 shl 3 + 1, 5 and 3 or 8, 1 + "
     "2 = 3);",
     "14|20|3|2|-6|17|9|True"},
    {"not_binds_tighter_than_or", "", "begin Out(not True or True, not (True or True), not False and False);",
     "True|False|False"},
    {"float_arithmetic", "", "begin Out(1 / 4, 3 * 1.5, 2 + 0.5, 7 / 7, 0.1 + 0.2, -1.5e3);",
     "0.25f|4.5f|2.5f|1f|0.3f|-1500f"},
    {"integer_overflow_wraps", "", "begin Out(9223372036854775807 + 1, -9223372036854775807 - 1 div -1);",
     "-9223372036854775808|-9223372036854775806"},
    {"bitwise", "", "begin Out(6 and 3, 6 or 3, 6 xor 3, not 0, 1 shl 62, -1 shr 60, True xor True, $FF);",
     "2|7|5|-1|4611686018427387904|15|False|255"},
    {"comparisons", "",
     "begin Out('abc' < 'abd', 'B' < 'a', 'abc' = 'abc', 1 = 1.0, True > False, 3 <> 4, 2.5 >= 3, 'a' <> "
     "'A');",
     "True|True|True|True|True|True|False|True"},
    {"set_membership", "",
     "var c: Char; begin c := 'q'; Out(3 in [1..5], 6 in [1..5, 7], c in ['a'..'m', 'x'], c in ['p'..'r']);",
     "True|False|False|True"},

    // short-circuit evaluation
    {"and_or_short_circuit",
     "var Calls: Integer;\nfunction Bump(v: Boolean): Boolean; begin Calls := Calls + 1; Result := v; end;",
     "begin if Bump(False) and Bump(True) then Out('x'); Out(Calls); if Bump(True) or Bump(True) then "
     "Out('y'); "
     "Out(Calls); Out(Bump(False) and Bump(True)); Out(Calls);",
     "1|'y'|2|False|3"},
    {"guard_before_nil_use", "",
     "var L: TStringList; begin if (L <> nil) and (L.Count > 0) then Out('bad') else Out('ok'); "
     "if (L = nil) or (L.Count = 0) then Out('ok');",
     "'ok'|'ok'"},

    // statements
    {"if_else_dangling", "",
     "var i: Integer; begin for i := 1 to 3 do if i > 1 then if i > 2 then Out('big') else Out('mid') else "
     "Out('small');",
     "'small'|'mid'|'big'"},
    {"while_and_repeat", "",
     "var i, s: Integer; begin i := 0; s := 0; while i < 10 do begin i := i + 1; s := s + i; end; Out(s); "
     "repeat i := i - 3 until i < 0; Out(i); repeat Out('once') until True;",
     "55|-2|'once'"},
    {"for_up_down_and_empty", "",
     "var i: Integer; s: string; begin for i := 1 to 5 do s := s + IntToStr(i); for i := 5 downto 1 do "
     "s := s + IntToStr(i); for i := 5 to 1 do Out('never'); for i := 1 downto 5 do Out('never'); Out(s);",
     "'1234554321'"},
    {"for_bounds_evaluated_once",
     "var Calls: Integer;\nfunction Bound: Integer; begin Calls := Calls + 1; Result := 3; end;",
     "var i, n, count: Integer; begin n := 3; for i := 1 to n do begin n := 10; count := count + 1; end; "
     "Out(count); for i := 1 to Bound do ; Out(Calls);",
     "3|1"},
    {"for_at_the_integer_limit", "",
     "var i, c: Integer; begin for i := 9223372036854775806 to 9223372036854775807 do c := c + 1; Out(c);",
     "2"},
    {"for_over_chars", "", "var c: Char; s: string; begin for c := 'a' to 'e' do s := s + c; Out(s);",
     "'abcde'"},
    {"break_and_continue", "",
     "var i: Integer; s: string; begin for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then "
     "break; "
     "s := s + IntToStr(i); end; Out(s); i := 0; repeat Inc(i); if i < 3 then continue; Out(i); until i >= "
     "4; "
     "while True do begin Inc(i); if i = 6 then break; end; Out(i);",
     "'1357'|3|4|6"},
    {"exit_from_procedure_and_function",
     "procedure Early(x: Integer); begin if x > 0 then exit; Out('neg'); end;\n"
     "function Find(s: string): Integer; var i: Integer; begin Result := -1; for i := 1 to Length(s) do "
     "if s[i] = 'x' then Exit(i); end;\n"
     "function NoValue: Integer; begin Result := 7; exit; Result := 8; end;",
     "begin Early(1); Early(-1); Out(Find('abxd'), Find('abc'), NoValue);", "'neg'|3|-1|7"},
    {"case_with_ranges_and_lists", "",
     "var i: Integer; s: string; begin for i := 0 to 12 do case i of 1: s := s + 'a'; 2, 3: s := s + 'b'; "
     "4..6: s := s + 'c'; 7, 9..10: s := s + 'd'; else s := s + '-'; end; Out(s);",
     "'-abbcccd-dd--'"},
    {"case_over_chars_and_strings", "",
     "var c: Char; s: string; begin for c := 'a' to 'f' do case c of 'a', 'e': s := s + 'V'; 'b'..'d': s := "
     "s + "
     "'C'; end; Out(s); case 'two' of 'one': Out(1); 'two': Out(2); end;",
     "'VCCCV'|2"},

    // routines and parameters
    {"var_parameters",
     "procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;\n"
     "procedure Cut(var s: string); begin Delete(s, 1, 2); end;\n"
     "procedure Twice(var s: string); begin Cut(s); Cut(s); end;\n"
     "procedure Keep(x: Integer; const y: string); begin x := 99; end;",
     "var a, b: Integer; s: string; begin a := 1; b := 2; Swap(a, b); Out(a, b); s := 'abcdefg'; Twice(s); "
     "Out(s); "
     "Keep(a, s); Out(a);",
     "2|1|'efg'|2"},
    {"result_and_function_name",
     "function F1: Integer; begin Result := 5; Result := Result * 2; end;\n"
     "function F2(n: Integer): Integer; begin F2 := n + 1; end;\n"
     "function Fact(n: Integer): Integer; begin if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1); end;",
     "begin Out(F1, F2(4), Fact(20));", "10|5|2432902008176640000"},
    {"nested_routines_see_outer_locals",
     "procedure Outer; var x: Integer;\n"
     "  procedure Inner; begin x := x + 1; end;\n"
     "  function Depth(n: Integer): Integer; begin if n = 0 then Result := x else Result := Depth(n - 1); "
     "end;\n"
     "begin x := 1; Inner; Inner; Out(x, Depth(3)); end;",
     "begin Outer;", "3|3"},
    {"locals_fresh_on_every_call",
     "function Count(n: Integer): Integer; var local: Integer; begin local := local + 1; if n > 0 then "
     "Count(n - 1); "
     "Result := local; end;",
     "begin Out(Count(3), Count(0));", "1|1"},
    {"routine_declared_after_main",
     "unit T;\nprocedure Main;\nbegin\n  Out(Later(2));\nend;\n\nfunction Later(x: Integer): "
     "Integer;\nbegin\n"
     "  Result := x * 3;\nend;\n\nend.\n",
     "", "6"},
    {"interface_and_implementation",
     "unit T;\ninterface\nuses Classes, SysUtils;\nprocedure Main;\nfunction Half(x: Integer): Integer;\n"
     "implementation\nfunction Half; begin Result := x div 2; end;\nprocedure Main; begin Out(Half(9)); "
     "end;\nend.",
     "", "4"},
    {"globals_and_constants",
     "const N = 5; Greeting = 'hi'; Limit: Integer = N * 2;\nvar G: Integer; Total: Integer = 100;\n"
     "procedure Add; begin G := G + N; end;",
     "begin Add; Add; Out(G, Greeting, Limit, Total);", "10|'hi'|10|100"},
    {"typed_variables_convert", "",
     "var d: Double; v: Variant; b: Boolean; s: string; begin d := 3; Out(d); v := 5; Out(v); v := 'x'; "
     "Out(v); "
     "Out(b, s, Length(s));",
     "3f|5|'x'|False|''|0"},
    {"inc_dec", "", "var i: Integer; begin Inc(i); Inc(i, 5); Dec(i, 2); Dec(i); Out(i);", "3"},

    // strings
    {"string_indexing", "",
     "var s: string; begin s := 'hello'; Out(s[1], s[5]); s[1] := 'J'; Out(s, Length(''), 'abc'[2]);",
     "'h'|'o'|'Jello'|0|'b'"},
    {"string_literals", "", "begin Out('a'#13#10'b', Length('a'#13#10'b'), '''', 'it''s', #$41#66, '');",
     "'a\r\nb'|4|'''|'it's'|'AB'|''"},
    {"copy_edges", "",
     "begin Out(Copy('hello', 2, 3), Copy('hello', 4, 100), Copy('hello', 6, 1), Copy('hello', 0, 2), "
     "Copy('hello', 2, -1), Copy('hello', 100, 1), Copy('hello', -5, 2), Copy('hello', 3));",
     "'ell'|'lo'|''|'he'|''|''|'he'|'llo'"},
    {"pos_edges", "",
     "begin Out(Pos('l', 'hello'), Pos('z', 'hello'), Pos('', 'hello'), Pos('lo', 'hello'), Pos('hello!', "
     "'hello'), "
     "Pos('l', 'hello', 4), PosEx('l', 'hello', 5), Pos('a', ''));",
     "3|0|0|4|0|4|0|0"},
    {"delete_edges", "",
     "var s: string; begin s := 'hello'; Delete(s, 2, 2); Out(s); s := 'hello'; Delete(s, 0, 2); Out(s); "
     "Delete(s, 10, 1); Out(s); Delete(s, 4, 100); Out(s); Delete(s, 1, 0); Out(s); Delete(s, 1, -3); "
     "Out(s); "
     "Delete(s, 1, 3); Out(s);",
     "'hlo'|'hello'|'hello'|'hel'|'hel'|'hel'|''"},
    {"insert_edges", "",
     "var s: string; begin s := 'hello'; Insert('XY', s, 3); Out(s); s := 'hello'; Insert('X', s, 0); "
     "Out(s); "
     "s := 'hello'; Insert('X', s, 100); Out(s); s := ''; Insert('abc', s, 1); Out(s);",
     "'heXYllo'|'Xhello'|'helloX'|'abc'"},
    {"trim_and_case", "",
     "begin Out(Trim(' '#9' a b '#13#10), TrimLeft('  x '), TrimRight('  x '), Trim('   '), "
     "UpperCase('abcäz'), "
     "LowerCase('ABCÄZ'), AnsiUpperCase('äö'), AnsiLowerCase('ÄÖ'));",
     "'a b'|'x '|'  x'|''|'ABCäZ'|'abcÄz'|'ÄÖ'|'äö'"},
    {"conversions", "",
     "begin Out(IntToStr(-42), StrToInt(' 42'), StrToInt('$FF'), StrToInt('-0x10'), StrToIntDef('x', 7), "
     "StrToIntDef('12', 7), IntToHex(255, 4), IntToHex(-1, 2), Chr(65), Ord('A'), Ord(True));",
     "'-42'|42|255|-16|7|12|'00FF'|'FFFFFFFFFFFFFFFF'|'A'|65|1"},
    {"float_text", "",
     "begin Out(FloatToStr(0.5), FloatToStr(1e20), FloatToStr(1 / 3), FloatToStr(-2), FloatToStr(1.5e-7), "
     "StrToFloat('2.25'), Round(2.5), Round(3.5), Trunc(-2.7));",
     "'0.5'|'1E20'|'0.333333333333333'|'-2'|'1.5E-7'|2.25f|2|4|-2"},
    {"string_replace", "",
     "begin Out(StringReplace('aXbXc', 'X', '-', [rfReplaceAll]), StringReplace('aXbXc', 'X', '-', []), "
     "StringReplace('axbXc', 'X', '-', [rfReplaceAll, rfIgnoreCase]), StringReplace('abc', '', '-', "
     "[rfReplaceAll]), "
     "StringReplace('aaa', 'a', 'aa', [rfReplaceAll]));",
     "'a-b-c'|'a-bXc'|'a-b-c'|'abc'|'aaaaaa'"},
    {"quoted_and_format", "",
     "begin Out(QuotedStr('it''s'), Format('%s=%d', ['x', 5]), Format('%5.2f|%-4s|%x|%%', [3.14159, 'ab', "
     "255]), "
     "Format('%.3d|%3d|%e', [7, -5, 1234.5]), Format('%n', [1234567.891]), Format('no args'));",
     "''it''s''|'x=5'|' 3.14|ab  |FF|%'|'007| -5|1.23450000000000E+003'|'1,234,567.89'|'no args'"},
    {"format_date_time", "",
     "begin Out(FormatDateTime('yyyy-mm-dd hh:nn:ss', 40008.4375), FormatDateTime('d/m/yy \"at\" h:mm', "
     "40008.5), "
     "FormatDateTime('dddd mmmm', 40008));",
     "'2009-07-14 10:30:00'|'14/7/09 at 12:00'|'Tuesday July'"},
    {"format_date_time_short_names_and_half_days", "",
     "begin Out(FormatDateTime('ddd dd mmm yy h:n:s am/pm', 40008.4375), FormatDateTime('dddd hh:nn a/p', "
     "40008.9), FormatDateTime('ampm h, c', 40008));",
     "'Tue 14 Jul 09 10:30:0 am'|'Tuesday 09:36 p'|'AM 12, 14/07/2009'"},

    // objects
    {"string_list", "",
     "var L: TStringList; begin L := TStringList.Create; try L.Add('one'); L.Add('two words'); "
     "L.Add('th\"ree'); "
     "Out(L.Count, L[1], L.Strings[0], L.IndexOf('TWO WORDS'), L.IndexOf('none'), L.CommaText); L.Delete(0); "
     "Out(L.Text); L[0] := 'x'; L.Strings[1] := 'y'; Out(L.CommaText); L.Clear; Out(L.Count); finally "
     "L.Free; end;",
     "3|'two words'|'one'|1|-1|'one,\"two words\",\"th\"\"ree\"'|'two words\r\nth\"ree\r\n'|'x,y'|0"},
    {"string_list_text_and_delimiters", "",
     "var L: TStringList; begin L := TStringList.Create; L.Text := 'a'#13#10'b'#10'c'#13; Out(L.Count, "
     "L[2]); "
     "L.CommaText := 'a, \"b c\",d'; Out(L.Count, L[1]); L.Delimiter := ';'; L.DelimitedText := 'x;y "
     "z;\"p;q\"'; "
     "Out(L.Count, L[3], L.DelimitedText); L.Free;",
     "3|'c'|3|'b c'|4|'p;q'|'x;y;z;\"p;q\"'"},
    {"string_list_without_free_is_released", "",
     "var i: Integer; L: TStringList; begin for i := 1 to 100 do begin L := TStringList.Create; L.Add('x'); "
     "end; "
     "Out(L.Count, L.ClassName);",
     "1|'TStringList'"},

    // exceptions
    {"raise_and_catch", "",
     "begin try raise Exception.Create('boom'); Out('not here'); except on E: Exception do Out(E.Message); "
     "end;",
     "'boom'"},
    {"finally_runs_on_break_and_exception", "",
     "var i: Integer; begin for i := 1 to 3 do try if i = 2 then break; finally Out(i); end; "
     "try try raise Exception.Create('x'); finally Out('fin'); end; except Out('caught'); end;",
     "1|2|'fin'|'caught'"},
    {"runtime_errors_are_catchable", "",
     "var zero, x: Integer; begin try x := 1 div zero; except on E: EDivByZero do Out(E.ClassName, "
     "E.Message); end; "
     "try x := StrToInt('q'); except on E: EConvertError do Out(E.Message); end; "
     "try x := StrToInt('q'); except on E: EMathError do Out('no'); else Out('else'); end; "
     "try x := Length(Copy('a', 1, 1)[2]); except Out('bare'); end;",
     "'EDivByZero'|'Division by zero'|''q' is not a valid integer value'|'else'|'bare'"},
    {"reraise_and_nested_handlers", "",
     "begin try try raise ERangeError.Create('r'); except on E: EConvertError do Out('no'); end; "
     "except on E: Exception do Out(E.ClassName + ':' + E.Message); end; "
     "try try raise Exception.CreateFmt('%d items', [3]); except Out('inner'); raise; end; "
     "except on E: Exception do Out(E.Message); end;",
     "'ERangeError:r'|'inner'|'3 items'"},
    {"finally_with_exit_in_function",
     "var Log: string;\nfunction F: Integer; begin try Result := 1; exit; finally Log := 'done'; end; end;",
     "begin Out(F, Log);", "1|'done'"},

    // the get-value handler
    {"handler_functions_and_names", "",
     "var x: Integer; begin Out(Twice('ab'), Twice(21)); x := Counter; x := Counter; Out(x, Counter);",
     "'abab'|'2121'|2|3"},
    {"text_after_unit_end_is_ignored",
     "unit T;\nprocedure Main; begin Out(1); end;\nend.\nnot { Pascal 'at all", "", "1"},
    {"initialization_runs_before_main",
     "unit T;\nvar G: string;\nprocedure Main; begin Out(G); end;\ninitialization\n  G := 'ready';\nend.", "",
     "'ready'"},
    {"initialization_and_finalization_around_main",
     "unit T;\nvar G: string;\nprocedure Main; begin G := G + 'm'; Out(G); end;\nbegin\n  G := 'i';\n"
     "finalization\n  Out(G + 'f');\nend.",
     "", "'im'|'imf'"},
    {"forward_declarations_with_and_without_parameters",
     "function Triple(x: Integer): Integer; forward;\nprocedure Fill(out s: string; n: Integer); forward;\n"
     "function Both: string; var s: string; begin Fill(s, Triple(2)); Result := s; end;\n"
     "function Triple; begin Result := x * 3; end;\n"
     "procedure Fill(out s: string; n: Integer); begin s := IntToStr(n); end;",
     "begin Out(Both, Triple(1));", "'6'|3"},
};

// The fixture holds no state of its own. INSTANTIATE_TEST_SUITE_P below turns each row of Programs
// into one instance, and GetParam hands that row to the test body.
class ScriptProgram : public ::testing::TestWithParam<TProgramCase> {};

// Each instance builds the script text for its row, runs it, and compares the collected Out values
// with the row's expected string. Only script errors are turned into a readable failure here; any
// other exception goes to gtest unchanged.
TEST_P(ScriptProgram, HandsBackExpectedValues) {
    const TProgramCase& c = GetParam();
    // SourceOf turns the row into the text that is actually run. That text, not the row, is what
    // both failure messages print, so a broken case shows exactly what the engine parsed.
    const QString source = SourceOf(c);
    // Stays empty unless RunAndCollect returns. The fatal FAIL below leaves the test before this
    // value could be compared.
    QString output;
    try {
        // RunAndCollect runs the text and returns the Out values joined by '|'. In
        // and_or_short_circuit, Bump(False) and Bump(True) stops after the first call, so Calls is
        // 1. Bump(True) or Bump(True) also stops after one call, giving 2. The last expression
        // calls once more, giving 3. Together with the quoted 'y' and the boolean False, this
        // yields 1|'y'|2|False|3.
        output = RunAndCollect(source);
    } catch (const EJvInterpreterError& e) {
        // FAIL is fatal and returns from the test, so EXPECT_EQ never compares output that was
        // never produced. ErrLine counts lines of the full source, which is printed below the
        // message so the line can be found. For example, in the precedence row, 10 - 4 - 3 gives 3
        // (left to right), 2 shl 3 + 1 gives 17 (shl binds like *), and 5 and 3 or 8 gives 1 or 8
        // = 9.
        FAIL() << "line " << e.ErrLine() << ": " << e.ErrMessage().toStdString() << "\n"
               << source.toStdString();
    }
    // The comparison is on the exact text, so quoting, the f suffix and the separators all count.
    // In div_mod_signs, -7 div 2 is -3 because div truncates toward zero. -7 mod 2 is -1 and 7 mod
    // -2 is 1, because the remainder takes the sign of the dividend. In integer_arithmetic, 7 / 2
    // yields the float 3.5f while 7 div 2 yields 3.
    EXPECT_EQ(output.toStdString(), std::string(c.Expected)) << source.toStdString();
}

// The generator names each instance after the row's Name. gtest rejects duplicate names and names
// with characters other than letters, digits and underscores, so a new row needs a fresh name in
// that form.
INSTANTIATE_TEST_SUITE_P(Table, ScriptProgram, ::testing::ValuesIn(Programs),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
