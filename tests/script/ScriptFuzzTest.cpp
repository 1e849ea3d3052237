// Randomly mutated scripts, from fixed seeds: whatever the text, the engine ends with a result or an
// exception and never takes the process down.
#include "JvInterpreter.h"
#include "StringListObject.h"

#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <random>

namespace {

// Starting texts for mutation. The first uses CRLF line ends and comments. The second runs loops,
// case, var parameters, recursion and a TStringList. The third uses interface and implementation
// sections, exception handlers and the names Obj, Twice and Fail that the test's handler answers.
// Mutate also splices pieces of these into one another.
const char* const Seeds[] = {
    "unit Unit1;\r\n\r\nprocedure Main;\r\nvar ImageURL, PageURL, ImageCaption: string;\r\nbegin\r\n \r\n"
    "  ImageURL:=DownloadHTML('http://...');\r\n"
    "  ImageURL:=ParseBetween(ImageURL,'<h3>Top Rated Photos</h3></div>','border=0');\r\n  \r\n"
    "  //Memo1.Text:=ImageURL; //test\r\n  // exit;\r\n\r\n"
    "  ImageCaption:=ReplaceHTMLTags(ImageCaption); // remove HTML tags\r\n"
    "  //ImageCaption:=Utf8ToAnsi(ImageCaption); //convert from UTF8 if needed\r\n"
    "  SetImageURL(ImageURL, PageURL, ImageCaption);\r\nend;\r\n\r\nend.",

    "unit U;\nconst N = 10; S = 'abc'#13#10;\nvar G: Integer; L: TStringList;\n"
    "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - "
    "2); end;\n"
    "procedure Swap(var a, b: string); var t: string; begin t := a; a := b; b := t; end;\n"
    "procedure Main;\nvar i, j: Integer; s, t: string; d: Double; v: Variant;\nbegin\n"
    "  for i := 1 to N do begin G := G + Fib(i mod 15); if i mod 3 = 0 then continue; s := s + IntToStr(i); "
    "end;\n"
    "  t := 'x'; Swap(s, t); d := G / 3; v := Copy(s, 2, 5) + Trim('  q ');\n"
    "  case G mod 5 of 0: j := 1; 1, 2: j := 2; 3..4: j := 3; else j := 4; end;\n"
    "  while j > 0 do begin Dec(j); if Pos('a', s) > 0 then break; end;\n"
    "  repeat Inc(j) until j >= 3;\n"
    "  L := TStringList.Create; try L.Add(s); L.Add(t); L.CommaText := L.CommaText + ',\"a b\"'; L[0] := "
    "L.Text; "
    "L.Delete(1); finally L.Free; end;\n"
    "  Out(Format('%d %s %5.2f', [G, UpperCase(s), d]), v, s[1], StringReplace(s, '1', '-', "
    "[rfReplaceAll]));\n"
    "end;\nend.",

    "unit V;\ninterface\nprocedure Main;\nimplementation\nuses SysUtils;\n"
    "function Check(x: Integer): Boolean; begin Result := (x > 0) and not (x in [3, 5..7]); end;\n"
    "procedure Main;\nvar e, s: string; k: Integer;\nbegin\n"
    "  try k := StrToInt('12x'); except on E: EConvertError do e := E.Message; end;\n"
    "  try raise Exception.Create('boom'); except on E: Exception do e := e + E.ClassName; end;\n"
    "  try try k := 1 div (k - k); finally s := 'fin'; end; except s := s + '!'; end;\n"
    "  if Check(k) or (Length(e) > 3) then Out(e, s) else Out(Twice(s), Obj.Caption, Obj.Lines.Count);\n"
    "  Obj.Lines.Add(s); Obj.Caption := s + IntToHex(255, 4) + Chr(65) + QuotedStr(s); Insert('x', s, 2); "
    "Delete(s, 1, 1);\n"
    "  Out(FormatDateTime('yyyy-mm-dd', Now), Ord('a'), Random(10) >= 0, s);\n"
    "  Fail;\nend;\nend.",
};

// Snippets inserted at random positions: keywords, half-open brackets and comments, names the
// handler answers, and extreme literals such as 9223372036854775807 and 1.5e308.
const char* const Fragments[] = {
    "begin ",
    "end; ",
    "end.",
    "if ",
    " then ",
    " else ",
    "while ",
    " do ",
    "for i := 1 to 3 do ",
    "repeat ",
    " until ",
    "case ",
    " of ",
    "try ",
    " except ",
    " finally ",
    "raise ",
    "raise; ",
    "exit; ",
    "break; ",
    "continue; ",
    "var x: Integer; ",
    "const C = 1; ",
    "procedure P; ",
    "function F: Integer; ",
    "Result := ",
    "nil",
    " not ",
    " and ",
    " or ",
    " div ",
    " mod ",
    " in ",
    "; ",
    " := ",
    "(",
    ")",
    "[",
    "]",
    "'",
    "''",
    "#13",
    "#$41",
    "..",
    ".",
    ",",
    ":",
    "{",
    "}",
    "(*",
    "*)",
    "//",
    "\n",
    "TStringList.Create",
    "Out(",
    "Pos(",
    "Copy(",
    "Delete(",
    "Insert(",
    "StrToInt(",
    "Format(",
    "Main",
    "main",
    "Self",
    "Obj.",
    "Obj.Lines",
    "s[",
    "9223372036854775807",
    "-",
    "+",
    "*",
    "/",
    "=",
    "<>",
    "<",
    ">=",
    "$",
    "1.5e308",
    "Exception.Create('x')",
    "on E: Exception do ",
    "Fail",
    "Twice(",
    "s := s + s; ",
    "Fib(",
    "Swap(",
    "L.",
    "L[",
    "Length(",
    "interface ",
    "implementation ",
    "unit ",
    "uses ",
    "forward; ",
    "initialization ",
    "out ",
    "Exit(1); ",
    "with ",
    "type ",
    "array ",
    "^",
    "@",
};

// An object a program hands to scripts.
class TFuzzObject : public TScriptObject {
public:
    QString ClassName() const override { return QStringLiteral("TFuzzObject"); }
    // Answers Caption and Lines. Any other name returns false and is left to the engine. Lines is
    // handed out as a reference to the one shared list, so what a script adds to it stays there
    // across runs.
    bool GetProperty(const QString& name, TVariant& value) override {
        if (IsName(name, "Caption")) {
            value = Caption;
            return true;
        }
        if (IsName(name, "Lines")) {
            value = TScriptObjectRef(Lines);
            return true;
        }
        return false;
    }
    // Only Caption can be written. ToText may throw for a value without a text form, which the
    // test's Exception catch absorbs.
    bool SetProperty(const QString& name, const TVariant& value) override {
        if (!IsName(name, "Caption"))
            return false;
        Caption = value.ToText();
        return true;
    }
    QString Caption;
    // One instance lives for the whole test, so Lines keeps growing across runs until the trim
    // after each run.
    std::shared_ptr<TScriptStringList> Lines = std::make_shared<TScriptStringList>();
};

// Applies 1 to 4 random edits, recomputing the size before each one. Inserting a fragment is
// chosen twice as often as each other edit, because both case 2 and case 3 do it.
QString Mutate(std::mt19937& rng, const QString& source) {
    QString text = source;
    // Returns a value in 0..n-1, or 0 when n is at most 0, so an empty text never takes a modulo
    // by zero. For example, pick(4) gives 0..3 and so steps is 1..4.
    auto pick = [&](int n) {
        return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n));
    };
    const int steps = 1 + pick(4);
    for (int s = 0; s < steps; ++s) {
        const int size = static_cast<int>(text.size());
        // Ranges over 0..size inclusive, so an insertion can land after the last character; a cut
        // starting there removes nothing.
        const int at = pick(size + 1);
        switch (pick(6)) {
        case 0: // change one character
            if (size > 0)
                text[pick(size)] = QChar(static_cast<ushort>(pick(3) == 0 ? 1 + pick(0x2FF) : 32 + pick(95)));
            break;
        case 1: // cut a piece
            text.remove(at, 1 + pick(20));
            break;
        case 2: // insert a fragment
        case 3:
            text.insert(at, QString::fromLatin1(Fragments[pick(std::size(Fragments))]));
            break;
        case 4: { // repeat a piece somewhere else
            const int length = 1 + pick(60);
            // With an empty text pick(0) is 0 and mid returns an empty piece. A piece of up to 60
            // characters repeated up to 3 times adds up to 180 characters in one step.
            const QString piece = text.mid(pick(size), length);
            text.insert(pick(size + 1), piece.repeated(1 + pick(3)));
            break;
        }
        case 5: { // splice in a piece of another seed
            // Up to 80 characters from any seed, starting anywhere, so a splice can cut through a
            // string literal or a CRLF.
            const QString other = QString::fromLatin1(Seeds[pick(std::size(Seeds))]);
            text.insert(at, other.mid(pick(other.size()), 1 + pick(80)));
            break;
        }
        }
    }
    // Mutants of mutants can keep growing, so each result is capped at 200000 characters.
    return text.left(200000);
}

TEST(ScriptFuzz, MutatedScriptsNeverCrashTheEngine) {
    // Shared by every run and every seed; this is the state the trims below keep bounded.
    auto object = std::make_shared<TFuzzObject>();
    int runs = 0, scriptErrors = 0;
    // Fixed seeds make the sequence of scripts, and the handler's coin flips, repeat from one run
    // of the test to the next.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        const auto start = std::chrono::steady_clock::now();
        // Each seed stops after 4000 scripts or after 1200 ms, whichever comes first. The clock is
        // checked only between runs.
        for (int i = 0;
             i < 4000 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1200); ++i) {
            QString source = QString::fromLatin1(Seeds[rng() % std::size(Seeds)]);
            // Now and then mutate a mutant, to get further from the seeds.
            const int generations = 1 + static_cast<int>(rng() % 3);
            for (int g = 0; g < generations; ++g)
                source = Mutate(rng, source);

            TJvInterpreterProgram program;
            program.SetTimeBudget(25);
            program.Pas = source;
            // Captures rng by reference and draws from it, so the handler's answers depend on the
            // same stream as the mutations.
            program.OnGetValue = [&](const QString& name, TVariant& value, const TJvInterpreterArgs& args,
                                     bool& done) {
                // Raises an exception that is not an interpreter error, so it reaches the second
                // catch below.
                if (name.compare(QLatin1String("Fail"), Qt::CaseInsensitive) == 0)
                    throw EInOutError(QStringLiteral("handler failure"));
                // Names other than Out called without arguments get an HTML image tag on half
                // their calls, text like what the first seed's parsing expects. Calls with
                // arguments get their first argument back. Anything else returns without setting
                // done and is left to the engine.
                if (name.compare(QLatin1String("Obj"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0)
                    value = TScriptObjectRef(object);
                else if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0)
                    value = args[0].ToText() + args[0].ToText();
                else if (name.compare(QLatin1String("Out"), Qt::CaseInsensitive) != 0 && args.Count() == 0 &&
                         (rng() & 1))
                    value = QStringLiteral("<img src=\"x.jpg\">");
                else if (args.Count() > 0)
                    value = args[0];
                else
                    return;
                // Marks the name as handled by the handler, with value as its result.
                done = true;
            };
            ++runs;
            try {
                program.Run();
            } catch (const EJvInterpreterError& e) {
                ++scriptErrors;
                EXPECT_GE(e.ErrLine(), 1);
                EXPECT_GE(e.ErrPos(), 0);
                EXPECT_LE(e.ErrPos(), source.size());
            } catch (const Exception&) {
                // the handler's own failures, or a value without a text form
            }
            // Scripts keep adding to Obj.Lines and lengthening Caption, so the shared object is
            // trimmed to stop it growing without bound over thousands of runs.
            if (object->Lines->Items().size() > 1000)
                object->Lines->Clear();
            if (object->Caption.size() > 100000)
                object->Caption.clear();
        }
    }
    // Proves the loop really ran, and that mutation produced at least one script the engine
    // rejected.
    EXPECT_GT(runs, 100);
    EXPECT_GT(scriptErrors, 0);
}

} // namespace
