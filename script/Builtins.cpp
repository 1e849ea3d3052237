/*
 * Implements the script language's built-in routines, constants and known class names. Each
 * routine receives a TBuiltinCall, reads its arguments through the Int, Float, Str and Bool
 * accessors, and returns a TVariant; the first three read an empty value as 0 or '', and the
 * accessors raise a type error for other types. Routines that write to a caller's variable reach
 * it through Ref. FindBuiltin looks the Builtins table up by lowercased name. FindConstant,
 * IsExceptionClass and IsCreatableClass answer the remaining name lookups.
 */
#include "Builtins.h"

#include "FloatText.h"
#include "Nodes.h"
#include "ProcessRandom.h"

#include <QDateTime>
#include <QHash>
#include <chrono>
#include <cmath>

namespace script {

namespace {

// This is the 32-bit maximum, served for both MaxInt and MaxLongInt even though script integers
// are 64-bit.
constexpr qint64 MaxInt32 = 2147483647;

// Each quote is doubled and the whole is wrapped in quotes, so it's becomes 'it''s'.
QString Quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The noreturn promise holds only because call.Error does not come back; the result reads like
// "'abc' is not a valid integer value".
[[noreturn]] void ConvertError(TBuiltinCall& call, const QString& text, const char* what) {
    call.Error(QStringLiteral("%1 is not a valid %2 value").arg(Quoted(text), QLatin1String(what)),
               QStringLiteral("EConvertError"));
}

// The library's StrToInt: optional blanks before, a sign, decimal digits or hex digits after $, 0x or
// x. Returns -1 when the whole text is a number, else the index of the first character that is not
// (the text's length when it ends too soon).
qsizetype ParseInteger(const QString& text, qint64& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped here; a leading tab counts as a bad character.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    auto isX = [&](qsizetype at) {
        return at < n && (text[at] == QLatin1Char('x') || text[at] == QLatin1Char('X'));
    };
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && text[i] == QLatin1Char('0') && isX(i + 1)) {
        base = 16;
        i += 2;
    } else if (isX(i)) {
        base = 16;
        ++i;
    }
    // A text of only blanks, a sign or a prefix fails at its length. For example, "" fails at 0
    // and "-" at 1.
    if (i >= n)
        return n;
    quint64 result = 0;
    // A negative number may reach 2^63, so -9223372036854775808 parses, while the positive limit
    // is 2^63 - 1.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < n; ++i) {
        const ushort c = text[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return i;
        // This tests result * base + digit > limit without overflowing. In base 10, after
        // 922337203685477580 the digit 7 fits but 8 stops the parse at its index.
        if (result > (limit - digit) / base)
            return i;
        result = result * base + digit;
    }
    // Negation is done in unsigned arithmetic, so a result of 2^63 becomes the lowest qint64.
    value = negative ? static_cast<qint64>(0 - result) : static_cast<qint64>(result);
    return -1;
}

bool IsInteger(const QString& text, qint64& value) {
    return ParseInteger(text, value) < 0;
}

// Only ASCII letters change, so non-ASCII letters keep their case; AnsiUpperCase and AnsiLowerCase
// use Qt's full case mapping instead.
QString AsciiCase(const QString& text, bool upper) {
    QString result = text;
    for (QChar& c : result) {
        const ushort u = c.unicode();
        if (upper && u >= 'a' && u <= 'z')
            c = QChar(u - 32);
        else if (!upper && u >= 'A' && u <= 'Z')
            c = QChar(u + 32);
    }
    return result;
}

// Every code up to and including the space counts as blank, control characters too.
int TrimStart(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i].unicode() <= ' ')
        ++i;
    return i;
}

int TrimEnd(const QString& s) {
    int i = static_cast<int>(s.size());
    while (i > 0 && s[i - 1].unicode() <= ' ')
        --i;
    return i;
}

// This gives null both for a non-object and for an object that is not a TScriptArray.
const TScriptArray* ArrayOf(const TVariant& value) {
    return value.IsObject() ? dynamic_cast<const TScriptArray*>(value.Obj().get()) : nullptr;
}

// ---- routines ----

TVariant Length(TBuiltinCall& c) {
    // Strings and arrays give their size and an empty value gives 0; any other type ends in a
    // TypeError that names String.
    const TVariant& v = c.Arg(0);
    if (v.IsString())
        return qint64(v.Str().size());
    if (v.IsEmpty())
        return qint64(0);
    if (const auto* array = ArrayOf(v))
        return qint64(array->Items.size());
    c.TypeError(0, "String");
}

TVariant Copy(TBuiltinCall& c) {
    const QString& s = c.Str(0);
    const qint64 length = s.size();
    qint64 index = c.Int(1);
    qint64 count = c.Count > 2 ? c.Int(2) : length;
    // The 1-based index is clamped into 0..length, and the count is clamped to what remains.
    // Copy('abcde', 4, 10) gives index 3 and count 2, so 'de'.
    index = index < 1 ? 0 : std::min(index - 1, length);
    count = count < 0 ? 0 : std::min(count, length - index);
    // Asking for the whole string returns the argument itself rather than a new piece.
    if (index == 0 && count == length)
        return s;
    return s.mid(index, count);
}

// Where sub first stands in s from from on, or -1. A short sub is found by a scan for its first
// character, which costs a script's usual searches far less than setting up a general search each time.
qsizetype FindText(QStringView s, QStringView sub, qsizetype from) {
    // A sub longer than 32 characters uses the general search. Shorter ones need sub[0], and Pos
    // guarantees sub is not empty.
    if (sub.size() > 32)
        return s.indexOf(sub, from, Qt::CaseSensitive);
    const QChar first = sub[0];
    const QStringView rest = sub.mid(1);
    // This is the last start at which sub still fits. It is negative when sub is longer than s,
    // and then the loop never runs.
    const qsizetype last = s.size() - sub.size();
    for (qsizetype at = from; at <= last; ++at) {
        // This jumps to the next match of the first character, and then the rest is compared. For
        // "abcabd" and "abd", position 0 fails on "bc", and 3 matches.
        at = s.indexOf(first, at);
        if (at < 0 || at > last)
            return -1;
        if (s.mid(at + 1, rest.size()) == rest)
            return at;
    }
    return -1;
}

// Pos and PosEx: where sub first stands in s from offset on, 1-based; 0 when nowhere.
TVariant Pos(TBuiltinCall& c) {
    const QString& sub = c.Str(0);
    const QString& s = c.Str(1);
    const qint64 offset = c.Count > 2 ? c.Int(2) : 1;
    // An empty sub, or an offset outside 1..length, gives 0 without searching.
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return qint64(0);
    // The -1 for "not found" becomes 0. Pos('b', 'abc') gives 1 + 1 = 2.
    return qint64(FindText(s, sub, offset - 1) + 1);
}

// An unassigned variable becomes '', so Delete and Insert work on a fresh variable; other types
// raise.
QString& StringVar(TBuiltinCall& c, int i) {
    TVariant& v = c.Ref(i);
    if (v.IsEmpty())
        v = QString();
    if (!v.IsString())
        c.Error(QStringLiteral("Incompatible types: 'String' and '%1'").arg(v.TypeName()));
    return v.Str();
}

TVariant Delete(TBuiltinCall& c) {
    QString& s = StringVar(c, 0);
    const qint64 index = c.Int(1);
    qint64 count = c.Int(2);
    const qint64 length = s.size();
    // An index outside the string, or a count below 1, leaves the string as it is.
    if (index >= 1 && index <= length && count > 0) {
        // The count is clipped to what follows the index. Delete on 'abcde' at 4 for 10 removes
        // 'de'.
        count = std::min(count, length - (index - 1));
        s.remove(index - 1, count);
    }
    return TVariant();
}

TVariant Insert(TBuiltinCall& c) {
    // The copy keeps the inserted text intact when the target variable is also the first argument.
    const QString sub = c.Str(0);
    QString& s = StringVar(c, 1);
    qint64 index = c.Int(2) - 1;
    // An index below 1 inserts at the front, and one past the end appends.
    index = std::clamp<qint64>(index, 0, s.size());
    // The grown length is checked before the string changes, so a rejected insert leaves the
    // variable untouched.
    c.Rt.CheckLength(c.Pos, qint64(s.size()) + sub.size());
    s.insert(index, sub);
    return TVariant();
}

TVariant Trim(TBuiltinCall& c) {
    const QString& s = c.Str(0);
    const int start = TrimStart(s);
    // An all-blank text gives '' before TrimEnd would make the length negative.
    return start >= s.size() ? QString() : s.mid(start, TrimEnd(s) - start);
}

TVariant TrimLeft(TBuiltinCall& c) {
    return c.Str(0).mid(TrimStart(c.Str(0)));
}

TVariant TrimRight(TBuiltinCall& c) {
    return c.Str(0).left(TrimEnd(c.Str(0)));
}

TVariant UpperCase(TBuiltinCall& c) {
    return AsciiCase(c.Str(0), true);
}

TVariant LowerCase(TBuiltinCall& c) {
    return AsciiCase(c.Str(0), false);
}

TVariant AnsiUpperCase(TBuiltinCall& c) {
    return c.Str(0).toUpper();
}

TVariant AnsiLowerCase(TBuiltinCall& c) {
    return c.Str(0).toLower();
}

TVariant IntToStr(TBuiltinCall& c) {
    return QString::number(c.Int(0));
}

TVariant StrToInt(TBuiltinCall& c) {
    qint64 value = 0;
    if (!IsInteger(c.Str(0), value))
        ConvertError(c, c.Str(0), "integer");
    return value;
}

TVariant StrToIntDef(TBuiltinCall& c) {
    qint64 value = 0;
    return IsInteger(c.Str(0), value) ? value : c.Int(1);
}

// Val(S, V, Code): V the number in S and Code 0, or Code the 1-based place of the first character
// that is not part of it and V 0. A float variable takes a float.
TVariant Val(TBuiltinCall& c) {
    const QString text = c.Str(0); // a copy: the variable written may be the one read
    TVariant& target = c.Ref(1);
    qint64 code = 0;
    if (target.IsFloat()) {
        bool ok = false;
        // Leading blanks are trimmed off. Then an empty text, a trailing blank, or an infinite or
        // NaN value counts as failure.
        const double value = text.trimmed().toDouble(&ok);
        ok = ok && std::isfinite(value) && !text.isEmpty() && text.back() != QLatin1Char(' ');
        target = ok ? value : 0.0;
        // A failed float reports the text's length as Code, at least 1, not the place of the bad
        // character. '1.5x' gives 4.
        code = ok ? 0 : std::max<qsizetype>(1, text.size());
    } else {
        qint64 value = 0;
        const qsizetype bad = ParseInteger(text, value);
        target = bad < 0 ? value : qint64(0);
        // An integer failure reports the 1-based place. '12a' fails at index 2, so Code is 3; ''
        // gives 1.
        code = bad < 0 ? 0 : bad + 1;
    }
    c.Ref(2) = code;
    return TVariant();
}

TVariant FormatFloat(TBuiltinCall& c) {
    const QString text = FormatFloatText(c.Str(0), c.Float(1));
    c.Rt.CheckLength(c.Pos, text.size());
    return text;
}

// FloatToStrF(Value, Format, Precision, Digits) for ffGeneral, ffExponent, ffFixed and ffNumber.
TVariant FloatToStrF(TBuiltinCall& c) {
    const double value = c.Float(0);
    const qint64 format = c.Int(1);
    // Precision is clamped to 1..18 and digits to 0..18.
    const int precision = static_cast<int>(std::clamp<qint64>(c.Int(2), 1, 18));
    const int digits = static_cast<int>(std::clamp<qint64>(c.Int(3), 0, 18));
    switch (format) {
    case 0:
        // ffGeneral and ffExponent cap digits at 4, while the fixed formats take all 18.
        return GeneralText(value, precision, std::min(digits, 4));
    case 1:
        return ExponentText(value, precision, std::min(digits, 4));
    case 2:
    case 3:
        // ffFixed and ffNumber share FixedText, told apart by its last argument. Any other format
        // number raises EConvertError.
        return FixedText(value, digits, format == 3);
    default:
        c.Error(QStringLiteral("Invalid float format"), QStringLiteral("EConvertError"));
    }
}

TVariant FloatToStr(TBuiltinCall& c) {
    return FloatToText(c.Float(0));
}

TVariant StrToFloat(TBuiltinCall& c) {
    bool ok = false;
    // Blanks on both sides are trimmed, unlike Val, which rejects a trailing blank.
    const double value = c.Str(0).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        ConvertError(c, c.Str(0), "floating point");
    return value;
}

TVariant IntToHex(TBuiltinCall& c) {
    const qint64 value = c.Int(0);
    const qint64 digits = c.Count > 1 ? std::clamp<qint64>(c.Int(1), 0, 32) : 0;
    // The value is taken as unsigned, so -1 gives FFFFFFFFFFFFFFFF.
    QString text = QString::number(static_cast<quint64>(value), 16).toUpper();
    // Padding with zeros reaches at most 32 digits and never cuts a longer number.
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

TVariant Chr(TBuiltinCall& c) {
    const qint64 code = c.Int(0);
    // Only a single UTF-16 unit, 0..0xFFFF, is accepted.
    if (code < 0 || code > 0xFFFF)
        c.Error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    return CharText(QChar(static_cast<ushort>(code)));
}

TVariant Ord(TBuiltinCall& c) {
    const TVariant& v = c.Arg(0);
    if (v.IsInteger())
        return v;
    if (v.IsBoolean())
        return qint64(v.Bool() ? 1 : 0);
    if (v.IsString() && v.Str().size() == 1)
        return qint64(v.Str()[0].unicode());
    c.Error(QStringLiteral("Ordinal type required"));
}

TVariant Step(TBuiltinCall& c, qint64 sign) {
    TVariant& v = c.Ref(0);
    const qint64 delta = c.Count > 1 ? c.Int(1) : 1;
    if (!v.IsInteger())
        c.Error(QStringLiteral("Ordinal type required"));
    // The step wraps in unsigned arithmetic, so incrementing the highest value gives the lowest
    // with no error.
    v = static_cast<qint64>(static_cast<quint64>(v.Int()) + static_cast<quint64>(sign * delta));
    return TVariant();
}

TVariant Inc(TBuiltinCall& c) {
    return Step(c, 1);
}

TVariant Dec(TBuiltinCall& c) {
    return Step(c, -1);
}

TVariant Random(TBuiltinCall& c) {
    if (c.Count == 0)
        return RandomFraction();
    const qint64 range = c.Int(0);
    // A range of zero or below gives 0 instead of calling RandomBelow.
    if (range <= 0)
        return qint64(0);
    return RandomBelow(range);
}

TVariant Randomize(TBuiltinCall&) {
    Reseed();
    return TVariant();
}

TVariant Now(TBuiltinCall&) {
    return NowAsDateTime();
}

TVariant Date(TBuiltinCall&) {
    // The whole days of NowAsDateTime give the date, and the fraction left over gives the time.
    return std::floor(NowAsDateTime());
}

TVariant Time(TBuiltinCall&) {
    const double now = NowAsDateTime();
    return now - std::floor(now);
}

TVariant FormatDateTime(TBuiltinCall& c) {
    return FormatDateTimeText(c.Str(0), c.Float(1));
}

TVariant StringReplace(TBuiltinCall& c) {
    const QString& s = c.Str(0);
    const QString& oldText = c.Str(1);
    const QString& newText = c.Str(2);
    bool all = false;
    bool ignoreCase = false;
    if (const auto* flags = ArrayOf(c.Arg(3))) {
        for (const auto& flag : flags->Items) {
            // The flag values 0 and 1 match the rfReplaceAll and rfIgnoreCase constants; other
            // entries are ignored.
            if (flag.IsInteger() && flag.Int() == 0)
                all = true;
            else if (flag.IsInteger() && flag.Int() == 1)
                ignoreCase = true;
        }
    } else if (!c.Arg(3).IsEmpty()) {
        c.TypeError(3, "TReplaceFlags");
    }
    // An empty search text returns s unchanged, where the loop would otherwise match at the same
    // place forever.
    if (oldText.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = s.indexOf(oldText, from, cs);
        if (at < 0)
            break;
        result += QStringView(s).mid(from, at - from);
        result += newText;
        // The length is checked after each replacement, so growth is caught during the loop and
        // not only at the end.
        c.Rt.CheckLength(c.Pos, result.size());
        // The search resumes after the matched text, so inserted text is never searched again.
        // Replacing 'a' with 'aa' in 'aa' with rfReplaceAll gives 'aaaa'.
        from = at + oldText.size();
        if (!all)
            break;
    }
    result += QStringView(s).mid(from);
    c.Rt.CheckLength(c.Pos, result.size());
    return result;
}

TVariant QuotedStr(TBuiltinCall& c) {
    return Quoted(c.Str(0));
}

TVariant Format(TBuiltinCall& c) {
    // An array argument spreads into the format's values, an absent or empty one gives none, and
    // any other value is the single one.
    const TVariant& args = c.Count > 1 ? c.Arg(1) : TVariant();
    if (const auto* array = ArrayOf(args))
        return FormatText(c, c.Str(0), TVariantSpan(array->Items));
    if (args.IsEmpty())
        return FormatText(c, c.Str(0), TVariantSpan());
    return FormatText(c, c.Str(0), TVariantSpan(&args, 1));
}

TVariant ShowMessage(TBuiltinCall& c) {
    const QString text = c.Arg(0).IsString() ? c.Arg(0).Str() : c.Arg(0).ToText();
    // Without a handler the message is dropped.
    if (c.Rt.Program.OnShowMessage)
        c.Rt.Program.OnShowMessage(text);
    return TVariant();
}

TVariant Abs(TBuiltinCall& c) {
    const TVariant& v = c.Arg(0);
    if (v.IsInteger())
        return v.Int() < 0 ? static_cast<qint64>(0 - static_cast<quint64>(v.Int())) : v.Int();
    return std::fabs(c.Float(0));
}

TVariant RoundOrTrunc(TBuiltinCall& c, bool round) {
    const TVariant& v = c.Arg(0);
    if (v.IsInteger())
        return v;
    // Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    const double x = round ? std::nearbyint(c.Float(0)) : std::trunc(c.Float(0));
    // A qint64 ends just above 9.22e18, so this bound keeps the cast in range.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
        c.Error(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"));
    return static_cast<qint64>(x);
}

TVariant Round(TBuiltinCall& c) {
    return RoundOrTrunc(c, true);
}

TVariant Trunc(TBuiltinCall& c) {
    return RoundOrTrunc(c, false);
}

TVariant Sqrt(TBuiltinCall& c) {
    const double x = c.Float(0);
    if (x < 0)
        c.Error(QStringLiteral("Invalid floating point operation"), QStringLiteral("EInvalidOp"));
    return std::sqrt(x);
}

TVariant Sqr(TBuiltinCall& c) {
    if (c.Arg(0).IsInteger())
        return static_cast<qint64>(static_cast<quint64>(c.Int(0)) * static_cast<quint64>(c.Int(0)));
    return c.Float(0) * c.Float(0);
}

TVariant Odd(TBuiltinCall& c) {
    return (c.Int(0) & 1) != 0;
}

TVariant Succ(TBuiltinCall& c) {
    return static_cast<qint64>(static_cast<quint64>(c.Int(0)) + 1);
}

TVariant Pred(TBuiltinCall& c) {
    return static_cast<qint64>(static_cast<quint64>(c.Int(0)) - 1);
}

TVariant MinMax(TBuiltinCall& c, bool max) {
    const TVariant& a = c.Arg(0);
    const TVariant& b = c.Arg(1);
    // Two integers keep the integer type; otherwise both are compared as floats, so Max(1, 2.5)
    // gives 2.5.
    if (a.IsInteger() && b.IsInteger())
        return max ? std::max(a.Int(), b.Int()) : std::min(a.Int(), b.Int());
    return max ? std::max(c.Float(0), c.Float(1)) : std::min(c.Float(0), c.Float(1));
}

TVariant Max(TBuiltinCall& c) {
    return MinMax(c, true);
}

TVariant Min(TBuiltinCall& c) {
    return MinMax(c, false);
}

TVariant Pi(TBuiltinCall&) {
    return M_PI;
}

TVariant Assigned(TBuiltinCall& c) {
    const TVariant& v = c.Arg(0);
    if (v.IsObject())
        return v.Obj() != nullptr;
    // Empty and Null count as unassigned, and any non-object value raises.
    if (v.IsEmpty() || v.IsNull())
        return false;
    c.TypeError(0, "TObject");
}

TVariant FreeAndNil(TBuiltinCall& c) {
    c.Ref(0) = TScriptObjectRef();
    return TVariant();
}

TVariant SameText(TBuiltinCall& c) {
    return c.Str(0).compare(c.Str(1), Qt::CaseInsensitive) == 0;
}

TVariant CompareText(TBuiltinCall& c) {
    return qint64(c.Str(0).compare(c.Str(1), Qt::CaseInsensitive));
}

TVariant CompareStr(TBuiltinCall& c) {
    return qint64(c.Str(0).compare(c.Str(1), Qt::CaseSensitive));
}

TVariant StringOfChar(TBuiltinCall& c) {
    const QString& ch = c.Str(0);
    // The first argument must be exactly one character, and a negative count gives ''.
    if (ch.size() != 1)
        c.TypeError(0, "Char");
    const qint64 count = std::max<qint64>(0, c.Int(1));
    c.Rt.CheckLength(c.Pos, count);
    return QString(count, ch[0]);
}

TVariant VarToStr(TBuiltinCall& c) {
    return c.Arg(0).IsNull() ? QString() : c.Arg(0).ToText();
}

TVariant VarIsNull(TBuiltinCall& c) {
    return c.Arg(0).IsNull();
}

TVariant VarIsEmpty(TBuiltinCall& c) {
    return c.Arg(0).IsEmpty();
}

TVariant NullValue(TBuiltinCall&) {
    return TVariant::Null();
}

// The fields are name, fewest and most arguments, a bit mask whose set bits are the argument
// positions read through Ref, and the routine. For example, Val's 6 marks positions 1 and 2.
// PosEx, StrToInt64 and UpCase share routines with other names.
const TBuiltin Builtins[] = {
    {"Length", 1, 1, 0, Length},
    {"Copy", 2, 3, 0, Copy},
    {"Pos", 2, 3, 0, Pos},
    {"PosEx", 2, 3, 0, Pos},
    {"Delete", 3, 3, 1, Delete},
    {"Insert", 3, 3, 2, Insert},
    {"Trim", 1, 1, 0, Trim},
    {"TrimLeft", 1, 1, 0, TrimLeft},
    {"TrimRight", 1, 1, 0, TrimRight},
    {"UpperCase", 1, 1, 0, UpperCase},
    {"LowerCase", 1, 1, 0, LowerCase},
    {"AnsiUpperCase", 1, 1, 0, AnsiUpperCase},
    {"AnsiLowerCase", 1, 1, 0, AnsiLowerCase},
    {"IntToStr", 1, 1, 0, IntToStr},
    {"StrToInt", 1, 1, 0, StrToInt},
    {"StrToIntDef", 2, 2, 0, StrToIntDef},
    {"StrToInt64", 1, 1, 0, StrToInt},
    {"StrToInt64Def", 2, 2, 0, StrToIntDef},
    {"Val", 3, 3, 6, Val},
    {"FloatToStrF", 4, 4, 0, FloatToStrF},
    {"FormatFloat", 2, 2, 0, FormatFloat},
    {"FloatToStr", 1, 1, 0, FloatToStr},
    {"StrToFloat", 1, 1, 0, StrToFloat},
    {"IntToHex", 1, 2, 0, IntToHex},
    {"Chr", 1, 1, 0, Chr},
    {"Ord", 1, 1, 0, Ord},
    {"Inc", 1, 2, 1, Inc},
    {"Dec", 1, 2, 1, Dec},
    {"Random", 0, 1, 0, Random},
    {"Randomize", 0, 0, 0, Randomize},
    {"Now", 0, 0, 0, Now},
    {"Date", 0, 0, 0, Date},
    {"Time", 0, 0, 0, Time},
    {"FormatDateTime", 2, 2, 0, FormatDateTime},
    {"StringReplace", 4, 4, 0, StringReplace},
    {"QuotedStr", 1, 1, 0, QuotedStr},
    {"Format", 1, 2, 0, Format},
    {"ShowMessage", 1, 1, 0, ShowMessage},
    {"Abs", 1, 1, 0, Abs},
    {"Round", 1, 1, 0, Round},
    {"Trunc", 1, 1, 0, Trunc},
    {"Sqrt", 1, 1, 0, Sqrt},
    {"Sqr", 1, 1, 0, Sqr},
    {"Odd", 1, 1, 0, Odd},
    {"Succ", 1, 1, 0, Succ},
    {"Pred", 1, 1, 0, Pred},
    {"Max", 2, 2, 0, Max},
    {"Min", 2, 2, 0, Min},
    {"Pi", 0, 0, 0, Pi},
    {"Assigned", 1, 1, 0, Assigned},
    {"FreeAndNil", 1, 1, 1, FreeAndNil},
    {"SameText", 2, 2, 0, SameText},
    {"CompareText", 2, 2, 0, CompareText},
    {"CompareStr", 2, 2, 0, CompareStr},
    {"StringOfChar", 2, 2, 0, StringOfChar},
    {"UpCase", 1, 1, 0, UpperCase},
    {"VarToStr", 1, 1, 0, VarToStr},
    {"VarIsNull", 1, 1, 0, VarIsNull},
    {"VarIsEmpty", 1, 1, 0, VarIsEmpty},
    {"Null", 0, 0, 0, NullValue},
};

// Exception class names that scripts may use, in their canonical spelling.
const char* const ExceptionClasses[] = {
    "Exception",
    "EAbort",
    "EConvertError",
    "EDivByZero",
    "EIntError",
    "ERangeError",
    "EIntOverflow",
    "EMathError",
    "EZeroDivide",
    "EInvalidOp",
    "EOverflow",
    "EUnderflow",
    "EListError",
    "EStringListError",
    "EVariantError",
    "EVariantTypeCastError",
    "EInOutError",
    "EAccessViolation",
    "EInvalidCast",
    "EOutOfMemory",
    "EArgumentException",
    "EJvInterpreterError",
    "ENotSupportedException",
};

} // namespace

qint64 TBuiltinCall::Int(int i) const {
    // Floats are not accepted here, only integers or an empty value.
    const TVariant& v = *Args[i];
    if (v.IsInteger())
        return v.Int();
    if (v.IsEmpty())
        return 0;
    TypeError(i, "Integer");
}

double TBuiltinCall::Float(int i) const {
    const TVariant& v = *Args[i];
    if (v.IsNumber())
        return v.ToFloat();
    if (v.IsEmpty())
        return 0;
    TypeError(i, "Double");
}

const QString& TBuiltinCall::Str(int i) const {
    // The static empty string lets an empty argument return a reference that stays valid after the
    // call.
    static const QString empty;
    const TVariant& v = *Args[i];
    if (v.IsString())
        return v.Str();
    if (v.IsEmpty())
        return empty;
    TypeError(i, "String");
}

bool TBuiltinCall::Bool(int i) const {
    const TVariant& v = *Args[i];
    // Unlike the other accessors, an empty value is not accepted and raises.
    if (v.IsBoolean())
        return v.Bool();
    TypeError(i, "Boolean");
}

void TBuiltinCall::TypeError(int i, const char* expected) const {
    Error(QStringLiteral("Incompatible types: '%1' and '%2'")
              .arg(QLatin1String(expected), Args[i]->TypeName()));
}

const TBuiltin* FindBuiltin(const QString& name) {
    // The table is built once, on the first call, with lowercased keys, so the lookup below
    // ignores case.
    static const QHash<QString, const TBuiltin*> table = [] {
        QHash<QString, const TBuiltin*> t;
        for (const auto& b : Builtins)
            t.insert(QString::fromLatin1(b.Name).toLower(), &b);
        return t;
    }();
    return table.value(name.toLower(), nullptr);
}

bool FindConstant(const QString& name, TVariant& value) {
    // The rf, ff and dup numbers match what StringReplace and FloatToStrF test for.
    static const QHash<QString, TVariant> table = {
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("maxint"), MaxInt32},
        {QStringLiteral("maxlongint"), MaxInt32},
        {QStringLiteral("rfreplaceall"), qint64(0)},
        {QStringLiteral("rfignorecase"), qint64(1)},
        {QStringLiteral("unassigned"), TVariant()},
        {QStringLiteral("slinebreak"), QStringLiteral("\r\n")},
        {QStringLiteral("ffgeneral"), qint64(0)},
        {QStringLiteral("ffexponent"), qint64(1)},
        {QStringLiteral("fffixed"), qint64(2)},
        {QStringLiteral("ffnumber"), qint64(3)},
        {QStringLiteral("dupignore"), qint64(0)},
        {QStringLiteral("dupaccept"), qint64(1)},
        {QStringLiteral("duperror"), qint64(2)},
    };
    const auto it = table.constFind(name.toLower());
    if (it == table.cend())
        return false;
    value = it.value();
    return true;
}

bool IsExceptionClass(const QString& name, QString* canonical) {
    // The search is a case-insensitive scan of the list, and canonical receives the listed
    // spelling, so 'econverterror' gives 'EConvertError'.
    for (const char* cls : ExceptionClasses)
        if (name.compare(QLatin1String(cls), Qt::CaseInsensitive) == 0) {
            if (canonical)
                *canonical = QString::fromLatin1(cls);
            return true;
        }
    return false;
}

bool IsCreatableClass(const QString& name) {
    return name.compare(QLatin1String("TStringList"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TStrings"), Qt::CaseInsensitive) == 0;
}

double NowAsDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    // The value is days since 30 December 1899 in local time, plus the elapsed fraction of the
    // day. For example, noon on 1 January 1900 gives 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return static_cast<double>(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace script
