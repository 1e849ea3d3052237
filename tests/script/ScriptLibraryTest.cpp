// Library routines and classes where scripts meet the class library's corners: float formatting, hex
// prefixes, name=value and sorted string lists, strings changed where they stand. The expected texts
// are what the same statements print compiled by Free Pascal in Delphi mode, except where a row says
// otherwise.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

class LibraryTable : public ::testing::TestWithParam<TProgramCase> {};

TEST_P(LibraryTable, GivesWhatCompiledCodeGives) {
    const TProgramCase& c = GetParam();
    EXPECT_EQ(RunAndDescribe(SourceOf(c)).toStdString(), c.Expected) << SourceOf(c).toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<TProgramCase>& info) {
    return info.param.Name;
}

// Halves go away from zero, judged on the decimal text of 15 significant digits: 1.005 is stored as
// 1.00499999999999989... and still gives 1.01.
const TProgramCase FloatFormats[] = {
    {"format_f_halves", "",
     "begin Out(Format('%.0f|%8.1f|%.1f|%.2f|%.0f|%.0f|%.1f', [2.5, -1.25, 0.05, 1.005, 0.5, -0.5, 0.25]));",
     "'3|    -1.3|0.1|1.01|1|-1|0.3'"},
    {"format_f_decimal_text", "",
     "begin Out(Format('%.3f|%.1f|%.0f|%.0f|%.1f|%.2f|%.2f', [1.0005, 0.15, 1.5, 3.5, 2.45, 2.675, 1.015]));",
     "'1.001|0.2|2|4|2.5|2.68|1.02'"},
    {"format_f_zero_and_large", "",
     "begin Out(Format('%.0f|%.1f|%.16f|%.1f|%.0f', [-0.4, -0.04, 0.1, 1e20, 1e15]));",
     "'0|0.0|0.1000000000000000|100000000000000000000.0|1000000000000000'"},
    {"format_f_width", "", "begin Out(Format('%8.2f|%-8.1f|', [3.14159, 2.25]));", "'    3.14|2.3     |'"},
    {"format_n", "", "begin Out(Format('%.2n|%.0n|%.0n|%.1n', [1234.565, 2.5, 1234567.5, -2.25]));",
     "'1,234.57|3|1,234,568|-2.3'"},
    {"format_e", "", "begin Out(Format('%.3e|%.2e|%.4e', [1.125, -2.675, 12345.5]));",
     "'1.13E+000|-2.7E+000|1.235E+004'"},
    // FloatToStr and %g: 2^-22 = 2.384185791015625E-7 has a 5 just past the 15th digit.
    {"float_to_str_and_format_g", "",
     "begin Out(FloatToStr(2.384185791015625E-7), FloatToStr(0.0001), FloatToStr(2.5), FloatToStr(1e20), "
     "Format('%g|%g', [0.125, 12345.678]));",
     "'2.38418579101563E-7'|'0.0001'|'2.5'|'1E20'|'0.125|12345.678'"},
    {"float_to_str_f_fixed_and_number", "",
     "begin Out(FloatToStrF(2.5, ffFixed, 15, 0), FloatToStrF(-1.25, ffFixed, 15, 1), FloatToStrF(2.675, "
     "ffFixed, 15, 2), FloatToStrF(-0.5, ffFixed, 15, 0), FloatToStrF(1234.5, ffNumber, 15, 0), "
     "FloatToStrF(1234567.125, ffNumber, 15, 2));",
     "'3'|'-1.3'|'2.68'|'-1'|'1,235'|'1,234,567.13'"},
    {"float_to_str_f_exponent_and_general", "",
     "begin Out(FloatToStrF(1.25, ffExponent, 2, 2), FloatToStrF(1.125, ffExponent, 3, 2), FloatToStrF(1.25, "
     "ffGeneral, 2, 0), FloatToStrF(0.000125, ffGeneral, 2, 0), FloatToStrF(123.456, ffGeneral, 4, 0));",
     "'1.3E+00'|'1.13E+00'|'1.3'|'0.00013'|'123.5'"},
    {"format_float_fixed", "",
     "begin Out(FormatFloat('0', 2.5), FormatFloat('0.0', -1.25), FormatFloat('#,##0.00', 1234.565), "
     "FormatFloat('0.00', 0.125), FormatFloat('#.##', 0.5), FormatFloat('#.##', 0), FormatFloat('0.000', "
     "1.0005), "
     "FormatFloat('#,##0', 999.5), FormatFloat('00000', 42.5), FormatFloat('0.0#', 1.25), "
     "FormatFloat('0.0#', 1.2));",
     "'3'|'-1.3'|'1,234.57'|'0.13'|'.5'|''|'1.001'|'1,000'|'00043'|'1.25'|'1.2'"},
    {"format_float_sections_and_text", "",
     "begin Out(FormatFloat('0.00;(0.00);zero', -2.345), FormatFloat('0.00;(0.00);zero', 0), "
     "FormatFloat('0.00;(0.00)', 0.004), FormatFloat('$#,##0.00', -1234567.891), "
     "FormatFloat('\"Price: \"0.00\" EUR\"', 3.005), FormatFloat('', 2.5));",
     "'(2.35)'|'zero'|'0.00'|'-$1,234,567.89'|'Price: 3.01 EUR'|'2.5'"},
    {"format_float_exponent", "",
     "begin Out(FormatFloat('0.00E+00', 12345.5), FormatFloat('0.0E-0', 0.000125), FormatFloat('##0.0E+0', "
     "1234.5));",
     "'1.23E+04'|'1.3E-4'|'123.5E+1'"},
};
INSTANTIATE_TEST_SUITE_P(FloatFormats, LibraryTable, ::testing::ValuesIn(FloatFormats), CaseName);

const TProgramCase HexPrefixes[] = {
    {"str_to_int", "",
     "begin Out(StrToInt('x1F'), StrToInt('X1f'), StrToInt('0x10'), StrToInt('$10'), StrToInt(' -x10'));",
     "31|31|16|16|-16"},
    {"str_to_int_def_and_int64", "",
     "begin Out(StrToIntDef('x', -1), StrToIntDef('-x10', 7), StrToIntDef('xg', 5), "
     "StrToInt64('xFFFFFFFF'));",
     "-1|-16|5|4294967295"},
    {"val", "",
     "var v, code: Integer; begin Val('x1A', v, code); Out(v, code); Val('xZ', v, code); Out(v, code); "
     "Val('12', v, code); Out(v, code);",
     "26|0|0|2|12|0"},
    {"x_alone_is_no_number", "", "begin Out(1); Out(StrToInt('x'));", "1|!'x' is not a valid integer value"},
};
INSTANTIATE_TEST_SUITE_P(HexPrefixes, LibraryTable, ::testing::ValuesIn(HexPrefixes), CaseName);

const TProgramCase StringLists[] = {
    {"names_and_values", "",
     "var L: TStringList; begin L := TStringList.Create; L.Add('b=2'); L.Add('a=1'); L.Add('c'); "
     "L.Add('A=3'); "
     "Out(L.Names[0], L.Values['a'], L.Values['A'], L.ValueFromIndex[0], L.IndexOfName('A'), L.Names[2], "
     "L.Values['c']);",
     "'b'|'1'|'1'|'2'|1|''|''"},
    {"values_written", "",
     "var L: TStringList; begin L := TStringList.Create; L.Add('b=2'); L.Add('a=1'); L.Add('c'); "
     "L.Add('A=3'); "
     "L.Values['d'] := '4'; L.Values['a'] := 'x'; Out(L.CommaText); L.Sort; Out(L.CommaText);",
     "'b=2,a=x,c,A=3,d=4'|'A=3,a=x,b=2,c,d=4'"},
    {"case_sensitive", "",
     "var L: TStringList; begin L := TStringList.Create; L.CommaText := 'A=3,a=x,b=2,c,d=4'; "
     "L.CaseSensitive := True; Out(L.IndexOfName('A'), L.Values['a'], L.IndexOf('C'), L.IndexOf('c'), "
     "L.ValueFromIndex[1]);",
     "0|'x'|-1|3|'x'"},
    {"sorted_add_and_find", "",
     "var L: TStringList; i: Integer; begin L := TStringList.Create; L.Sorted := True; L.Add('m'); "
     "L.Add('b'); "
     "L.Add('z'); L.Add('B'); Out(L.CommaText, L.Find('c', i), i, L.Find('M', i), i, L.Add('m'), L.Count);",
     "'b,m,z'|False|1|True|1|1|3"},
    {"sorted_duplicates_error", "",
     "var L: TStringList; begin L := TStringList.Create; L.Sorted := True; L.Add('z'); L.Duplicates := "
     "dupError; try L.Add('z'); except on E: EStringListError do Out(E.Message); end; "
     "try L.Insert(0, 'q'); except on E: EStringListError do Out(E.Message); end;",
     "'String list does not allow duplicates'|'Operation not allowed on sorted list'"},
    {"sorted_duplicates_accept", "",
     "var L: TStringList; begin L := TStringList.Create; L.Duplicates := dupAccept; L.Sorted := True; "
     "L.Add('b'); L.Add('a'); L.Add('b'); Out(L.CommaText, L.IndexOf('b'));",
     "'a,b,b'|1"},
    {"name_value_separator", "",
     "var L: TStringList; begin L := TStringList.Create; L.NameValueSeparator := ':'; L.Add('k:v'); "
     "Out(L.Values['k'], L.Names[L.IndexOfName('k')]);",
     "'v'|'k'"},
    // Delphi's class: an empty value takes the item out (Free Pascal keeps 'b='), and an item without a
    // separator has no value (Free Pascal gives the whole item).
    {"delphi_empty_value_and_no_separator", "",
     "var L: TStringList; begin L := TStringList.Create; L.CommaText := 'b=2,c,d=4'; L.Values['b'] := ''; "
     "Out(L.CommaText, L.ValueFromIndex[0]);",
     "'c,d=4'|''"},
    {"find_needs_a_variable", "",
     "var L: TStringList; begin L := TStringList.Create; Out(1); L.Find('a', 3);", "1|!Variable required"},
};
INSTANTIATE_TEST_SUITE_P(StringLists, LibraryTable, ::testing::ValuesIn(StringLists), CaseName);

// Appends and cuts done where the string stands must give what copies give, shared strings included.
const TProgramCase InPlaceStrings[] = {
    {"append_reads_the_part_first", "var G: string;\nfunction F: string; begin G := 'z'; Result := 'y'; end;",
     "begin G := 'a'; G := G + F; Out(G);", "'zy'"},
    {"several_parts_read_the_variable_first",
     "var G: string;\nfunction F: string; begin G := 'z'; Result := 'y'; end;\n"
     "function H: string; begin G := G + '!'; Result := '?'; end;",
     "begin G := 'a'; G := G + 'b' + F; Out(G); G := 'a'; G := G + H + H; Out(G);", "'aby'|'a??'"},
    {"shared_copies_keep_their_text", "",
     "var S, T: string; i: Integer; begin S := 'ab'; T := S; S := S + 'c'; S := S + S; Out(S, T); "
     "T := S; for i := 1 to 3 do S := S + IntToStr(i) + '-'; Out(S, T);",
     "'abcabc'|'ab'|'abcabc1-2-3-'|'abcabc'"},
    {"append_through_var_parameters_and_outer_variables",
     "procedure Add(var S: string; const X: string); begin S := S + X; end;\n"
     "function Outer: string; var R: string;\n  procedure Inner; begin R := R + 'i'; end;\n"
     "begin R := 'o'; Inner; Inner; Result := R; end;",
     "var S: string; begin S := 'v'; Add(S, 'w'); Add(S, 'x'); Out(S, Outer);", "'vwx'|'oii'"},
    {"append_to_a_variant_and_errors", "",
     "var V: Variant; S: string; begin V := 1; V := V + 2; Out(V); V := 'a'; V := V + 'b'; Out(V); S := 's'; "
     "S := S + 1;",
     "3|'ab'|!Incompatible types: 'String' and 'Integer'"},
    {"copy_of_itself", "",
     "var S, T: string; begin S := 'abcdef'; S := Copy(S, 3, 2); Out(S); S := 'abcdef'; S := Copy(S, -1, 3); "
     "Out(S); S := 'abcdef'; T := S; S := Copy(S, 5, 100); Out(S, T); S := 'abcdef'; S := Copy(S, 7, 1); "
     "Out(S); S := 'abc'; S := Copy(S, 2); Out(S);",
     "'cd'|'abc'|'ef'|'abcdef'|''|'bc'"},
    {"copy_of_itself_with_a_bad_argument", "", "var S: string; begin S := 'abc'; S := Copy(S, 'x', 1);",
     "!Incompatible types: 'Integer' and 'String'"},
    {"chars_read_and_written_in_place", "",
     "var S, T: string; i: Integer; begin S := 'hello'; T := S; S[1] := 'j'; for i := 1 to Length(S) do "
     "if S[i] = 'l' then S[i] := 'L'; Out(S, T, S[5], Ord(S[2]));",
     "'jeLLo'|'hello'|'o'|101"},
    {"delete_and_pos_on_the_same_text", "",
     "var S: string; p: Integer; begin S := '<a href=\"x1\"><a href=\"y22\">'; p := Pos('href=\"', S); "
     "while p > 0 do begin Delete(S, 1, p + 5); p := Pos('\"', S); Out(Copy(S, 1, p - 1)); Delete(S, 1, p); "
     "p := PosEx('href=\"', S, 1); end; Out(S);",
     "'x1'|'y22'|'>'"},
    {"append_past_the_length_bound", "",
     "var S: string; i: Integer; begin S := 'x'; for i := 1 to 26 do S := S + S; Out(Length(S)); "
     "S := S + S;",
     "67108864|!Out of memory: string too long"},
};
INSTANTIATE_TEST_SUITE_P(InPlaceStrings, LibraryTable, ::testing::ValuesIn(InPlaceStrings), CaseName);

} // namespace
