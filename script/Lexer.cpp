/*
 * Turns script source text into a flat vector of tokens and maps character positions back to line
 * numbers. Tokenize skips blanks and comments, records where each token starts, then picks a
 * reader by the token's first character; each reader advances the shared position FPos and fills
 * the token. Reserved words are told from identifiers through a hash built once from the Keywords
 * table, and the same tables give the spellings TokenDisplay uses in messages. Every lexical error
 * goes through Fail, which throws EJvInterpreterError with the 1-based line that TLineMap
 * computes.
 */
#include "Lexer.h"

#include "JvInterpreter.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace script {

namespace {

// How a reserved word or a symbol is written.
struct TSpelling {
    // Lowercase for reserved words, because identifiers are lowercased before the lookup; symbols
    // are matched against the text as written.
    const char* Text;
    TTok Kind;
};

// Each reserved word with its token kind. KeywordTable indexes it by spelling and TokenDisplay
// searches it linearly, so its order does not matter.
const TSpelling Keywords[] = {
    {"and", TTok::KAnd},
    {"array", TTok::KArray},
    {"as", TTok::KAs},
    {"begin", TTok::KBegin},
    {"case", TTok::KCase},
    {"class", TTok::KClass},
    {"const", TTok::KConst},
    {"constructor", TTok::KConstructor},
    {"destructor", TTok::KDestructor},
    {"div", TTok::KDiv},
    {"do", TTok::KDo},
    {"downto", TTok::KDownto},
    {"else", TTok::KElse},
    {"end", TTok::KEnd},
    {"except", TTok::KExcept},
    {"file", TTok::KFile},
    {"finalization", TTok::KFinalization},
    {"finally", TTok::KFinally},
    {"for", TTok::KFor},
    {"function", TTok::KFunction},
    {"goto", TTok::KGoto},
    {"if", TTok::KIf},
    {"implementation", TTok::KImplementation},
    {"in", TTok::KIn},
    {"inherited", TTok::KInherited},
    {"initialization", TTok::KInitialization},
    {"interface", TTok::KInterface},
    {"is", TTok::KIs},
    {"label", TTok::KLabel},
    {"mod", TTok::KMod},
    {"nil", TTok::KNil},
    {"not", TTok::KNot},
    {"object", TTok::KObject},
    {"of", TTok::KOf},
    {"or", TTok::KOr},
    {"packed", TTok::KPacked},
    {"procedure", TTok::KProcedure},
    {"program", TTok::KProgram},
    {"property", TTok::KProperty},
    {"raise", TTok::KRaise},
    {"record", TTok::KRecord},
    {"repeat", TTok::KRepeat},
    {"set", TTok::KSet},
    {"shl", TTok::KShl},
    {"shr", TTok::KShr},
    {"string", TTok::KString},
    {"then", TTok::KThen},
    {"to", TTok::KTo},
    {"try", TTok::KTry},
    {"type", TTok::KType},
    {"unit", TTok::KUnit},
    {"until", TTok::KUntil},
    {"uses", TTok::KUses},
    {"var", TTok::KVar},
    {"while", TTok::KWhile},
    {"with", TTok::KWith},
    {"xor", TTok::KXor},
};

// Two-character symbols first, so ':=' is not read as ':' and '='.
const TSpelling Symbols[] = {
    {":=", TTok::Assign}, {"<>", TTok::Ne},    {"<=", TTok::Le},      {">=", TTok::Ge},
    {"..", TTok::DotDot}, {"+", TTok::Plus},   {"-", TTok::Minus},    {"*", TTok::Star},
    {"/", TTok::Slash},   {"=", TTok::Eq},     {"<", TTok::Lt},       {">", TTok::Gt},
    {"(", TTok::LParen},  {")", TTok::RParen}, {"[", TTok::LBracket}, {"]", TTok::RBracket},
    {",", TTok::Comma},   {";", TTok::Semi},   {":", TTok::Colon},    {".", TTok::Dot},
    {"^", TTok::Caret},   {"@", TTok::At},
};

// Built on the first call as a function-local static, then shared by every lexer.
const QHash<QString, TTok>& KeywordTable() {
    static const QHash<QString, TTok> table = [] {
        QHash<QString, TTok> t;
        for (const auto& k : Keywords)
            t.insert(QString::fromLatin1(k.Text), k.Kind);
        return t;
    }();
    return table;
}

bool IsIdentStart(QChar c) {
    // isLetter accepts any Unicode letter, so identifiers are not limited to ASCII.
    return c == QLatin1Char('_') || c.isLetter();
}
bool IsIdentPart(QChar c) {
    // isLetterOrNumber also accepts non-ASCII digits, which may continue an identifier although
    // IsDigit lets only '0' to '9' start a number.
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
int HexValue(QChar c) {
    // 'f' and 'F' both give 15; any character outside 0-9, a-f and A-F gives -1.
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
// -1 for a character that is no digit in the base (10 or 16).
int DigitValue(QChar c, int base) {
    const int value = HexValue(c);
    // HexValue's -1 is below any base and is returned as it is. In base 10 a letter such as 'a'
    // gives 10, which is not below 10, so it also becomes -1.
    return value < base ? value : -1;
}

} // namespace

QString TokenDisplay(TTok kind) {
    switch (kind) {
    case TTok::Eof:
        return QStringLiteral("end of file");
    case TTok::Ident:
        return QStringLiteral("identifier");
    case TTok::Int:
        return QStringLiteral("integer constant");
    case TTok::Float:
        return QStringLiteral("real constant");
    case TTok::Str:
        return QStringLiteral("string constant");
    default:
        break;
    }
    // Only symbols and reserved words get here, and they are quoted as written: TTok::Semi shows
    // as ';' with its quotes, TTok::KBegin as 'begin'.
    for (const auto& s : Symbols)
        if (s.Kind == kind)
            return QStringLiteral("'%1'").arg(QLatin1String(s.Text));
    for (const auto& k : Keywords)
        if (k.Kind == kind)
            return QStringLiteral("'%1'").arg(QLatin1String(k.Text));
    // For a kind found in neither table.
    return QStringLiteral("token");
}

// FSource is kept as a reference and FText points into its data, so the QString must outlive the
// lexer and stay unchanged while Tokenize runs.
TLexer::TLexer(const QString& source)
    : FSource(source), FText(source.constData()), FLength(static_cast<int>(source.size())) {}

void TLexer::Fail(int pos, const QString& message) const {
    // The line map over the whole source is built only when an error is thrown, so a successful
    // lexing never pays for it.
    throw EJvInterpreterError(pos, TLineMap(FSource).LineOf(pos), message);
}

std::vector<TToken> TLexer::Tokenize() {
    // The limit is 16 Mi UTF-16 units. It is checked before any token is read and reported at
    // position 0.
    if (FSource.size() > 16 * 1024 * 1024)
        Fail(0, QStringLiteral("Source text too long"));
    std::vector<TToken> tokens;
    // Guesses one token per eight characters, capped at 2^20, plus 16: an 800-character source
    // reserves 116 tokens.
    tokens.reserve(std::min(FLength / 8, 1 << 20) + 16);
    for (;;) {
        SkipBlanksAndComments();
        TToken token;
        // Taken after blanks and comments are skipped, so it is the first character of the token
        // itself.
        token.Pos = FPos;
        if (FPos >= FLength) {
            token.Kind = TTok::Eof;
            tokens.push_back(std::move(token));
            return tokens;
        }
        const QChar c = FText[FPos];
        // A string may start with a character code such as #13 as well as with a quote.
        if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
            ReadString(token);
        else if (c == QLatin1Char('$') || IsDigit(c))
            ReadNumber(token);
        else if (IsIdentStart(c))
            ReadIdentifier(token);
        else if (!ReadSymbol(token))
            Fail(FPos, QStringLiteral("Illegal character in input file: '%1' ($%2)")
                           .arg(c)
                           .arg(QString::number(c.unicode(), 16).toUpper()));
        // Checked before the token is moved into the vector. A '.' right after an 'end' token
        // closes the unit, even with blanks or comments between the two.
        const bool unitEnd = token.Kind == TTok::Dot && !tokens.empty() && tokens.back().Kind == TTok::KEnd;
        tokens.push_back(std::move(token));
        if (unitEnd) {
            // Whatever follows the unit's final "end." is not read.
            TToken eof;
            // Kind keeps its default, Eof.
            eof.Pos = FPos;
            tokens.push_back(std::move(eof));
            return tokens;
        }
    }
}

bool TLexer::ReadSymbol(TToken& token) {
    // A view on the remaining text, so testing each symbol copies nothing.
    const QStringView rest(FText + FPos, FLength - FPos);
    // The first entry that matches wins, which is why the two-character symbols come first in
    // Symbols.
    for (const auto& symbol : Symbols) {
        const QLatin1String text(symbol.Text);
        if (rest.startsWith(text)) {
            token.Kind = symbol.Kind;
            FPos += static_cast<int>(text.size());
            return true;
        }
    }
    return false;
}

void TLexer::SkipBlanksAndComments() {
    while (FPos < FLength) {
        const QChar c = FText[FPos];
        // Every control character, the space (codes up to 32) and U+FEFF, the byte order mark,
        // count as blanks.
        if (c.unicode() <= ' ' || c.unicode() == 0xFEFF) {
            ++FPos;
        } else if (c == QLatin1Char('{')) {
            // A brace comment ends at the first '}', so braces do not nest; an unterminated one is
            // reported at its opening brace.
            const int start = FPos;
            while (FPos < FLength && FText[FPos] != QLatin1Char('}'))
                ++FPos;
            if (FPos >= FLength)
                Fail(start, QStringLiteral("Unterminated comment"));
            ++FPos;
        } else if (c == QLatin1Char('(') && FPos + 1 < FLength && FText[FPos + 1] == QLatin1Char('*')) {
            const int start = FPos;
            FPos += 2;
            // The search starts after "(*", so "(*)" does not close itself and is reported as
            // unterminated.
            while (FPos + 1 < FLength &&
                   !(FText[FPos] == QLatin1Char('*') && FText[FPos + 1] == QLatin1Char(')')))
                ++FPos;
            if (FPos + 1 >= FLength)
                Fail(start, QStringLiteral("Unterminated comment"));
            FPos += 2;
        } else if (c == QLatin1Char('/') && FPos + 1 < FLength && FText[FPos + 1] == QLatin1Char('/')) {
            // Stops before the line break, which the blank branch then skips.
            while (FPos < FLength && FText[FPos] != QLatin1Char('\n') && FText[FPos] != QLatin1Char('\r'))
                ++FPos;
        } else {
            return;
        }
    }
}

void TLexer::ReadNumber(TToken& token) {
    const int start = FPos;
    if (FText[FPos] == QLatin1Char('$')) {
        ++FPos;
        quint64 value = 0;
        int digits = 0;
        // digits counts only significant digits: leading zeros keep value at 0 and are not
        // counted. So "$0000000000000000FF" is accepted, while a seventeenth significant digit
        // fails before it could overflow 64 bits.
        while (FPos < FLength && HexValue(FText[FPos]) >= 0) {
            if (digits == 16)
                Fail(start, QStringLiteral("Integer constant too large"));
            value = value * 16 + static_cast<quint64>(HexValue(FText[FPos]));
            if (value != 0)
                ++digits;
            ++FPos;
        }
        // A '$' with no hex digit after it.
        if (FPos == start + 1)
            Fail(start, QStringLiteral("Syntax error in hexadecimal constant"));
        token.Kind = TTok::Int;
        // Sixteen significant digits can exceed the signed range and come out negative:
        // $FFFFFFFFFFFFFFFF gives -1.
        token.IntValue = static_cast<qint64>(value);
        return;
    }
    while (FPos < FLength && IsDigit(FText[FPos]))
        ++FPos;
    bool isFloat = false;
    // A '.' is a decimal point only when a digit follows. So "1..5" lexes as Int, DotDot, Int, and
    // in "1." the dot becomes a token of its own.
    if (FPos + 1 < FLength && FText[FPos] == QLatin1Char('.') && IsDigit(FText[FPos + 1])) {
        isFloat = true;
        ++FPos;
        while (FPos < FLength && IsDigit(FText[FPos]))
            ++FPos;
    }
    // The exponent is taken only when digits follow the optional sign. Otherwise the 'e' is left
    // for the next token, so "2e" lexes as Int 2 followed by the identifier e.
    if (FPos < FLength && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
        int p = FPos + 1;
        if (p < FLength && (FText[p] == QLatin1Char('+') || FText[p] == QLatin1Char('-')))
            ++p;
        if (p < FLength && IsDigit(FText[p])) {
            isFloat = true;
            FPos = p;
            while (FPos < FLength && IsDigit(FText[FPos]))
                ++FPos;
        }
    }
    const QString text = FSource.mid(start, FPos - start);
    if (isFloat) {
        token.Kind = TTok::Float;
        token.FloatValue = text.toDouble();
        // A literal such as 1e400 converts to infinity and is rejected here.
        if (!std::isfinite(token.FloatValue))
            Fail(start, QStringLiteral("Real constant too large"));
        return;
    }
    bool ok = false;
    token.Kind = TTok::Int;
    // A leading '-' is a separate symbol, so only non-negative text gets here; anything above
    // 9223372036854775807 fails the conversion.
    token.IntValue = text.toLongLong(&ok);
    if (!ok)
        Fail(start, QStringLiteral("Integer constant too large"));
}

void TLexer::ReadString(TToken& token) {
    const int start = FPos;
    QString value;
    // Quoted parts and #-codes written with nothing between them join into one token, so 'a'#13'b'
    // is a single three-character string.
    for (;;) {
        if (FPos < FLength && FText[FPos] == QLatin1Char('\'')) {
            ++FPos;
            for (;;) {
                // A string may not run past the end of its line.
                if (FPos >= FLength || FText[FPos] == QLatin1Char('\n') || FText[FPos] == QLatin1Char('\r'))
                    Fail(start, QStringLiteral("Unterminated string"));
                if (FText[FPos] == QLatin1Char('\'')) {
                    // Two quotes inside a string stand for one quote character.
                    if (FPos + 1 < FLength && FText[FPos + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                value += FText[FPos++];
            }
        } else if (FPos < FLength && FText[FPos] == QLatin1Char('#')) {
            const int charStart = FPos;
            ++FPos;
            // #$ is followed by hex digits, a plain # by decimal digits.
            const int base = FPos < FLength && FText[FPos] == QLatin1Char('$') ? 16 : 10;
            if (base == 16)
                ++FPos;
            quint64 code = 0; // held below 2^31, so one more digit cannot overflow it
            int digits = 0;
            while (FPos < FLength && DigitValue(FText[FPos], base) >= 0) {
                code = std::min<quint64>(code * base + DigitValue(FText[FPos], base), 0x7FFFFFFF);
                ++FPos;
                ++digits;
            }
            if (digits == 0)
                Fail(charStart, QStringLiteral("Syntax error in character constant"));
            // Codes above U+10FFFF are rejected. The clamp above keeps any larger input above this
            // limit, so such inputs fail here too.
            if (code > 0x10FFFF)
                Fail(charStart, QStringLiteral("Character constant too large"));
            const char32_t character = static_cast<char32_t>(code);
            // fromUcs4 writes a surrogate pair for codes above U+FFFF, so one #-code can add two
            // UTF-16 units to the value.
            value += QString::fromUcs4(&character, 1);
        } else {
            break;
        }
    }
    token.Kind = TTok::Str;
    token.Text = std::move(value);
}

void TLexer::ReadIdentifier(TToken& token) {
    const int start = FPos;
    while (FPos < FLength && IsIdentPart(FText[FPos]))
        ++FPos;
    // Text keeps the spelling as written while the lookup uses lowercase, so BEGIN and Begin are
    // both the reserved word.
    token.Text = FSource.mid(start, FPos - start);
    const auto& table = KeywordTable();
    const auto it = table.constFind(token.Text.toLower());
    token.Kind = it == table.cend() ? TTok::Ident : it.value();
}

TLineMap::TLineMap(const QString& source) {
    FStarts.push_back(0);
    const QChar* text = source.constData();
    const int length = static_cast<int>(source.size());
    for (int i = 0; i < length; ++i) {
        if (text[i] == QLatin1Char('\n')) {
            FStarts.push_back(i + 1);
        } else if (text[i] == QLatin1Char('\r')) {
            // CR LF counts as one line break: the LF is skipped so the next line starts after it.
            if (i + 1 < length && text[i + 1] == QLatin1Char('\n'))
                ++i;
            FStarts.push_back(i + 1);
        }
    }
}

int TLineMap::LineOf(int pos) const {
    const auto it = std::upper_bound(FStarts.begin(), FStarts.end(), pos);
    return static_cast<int>(it - FStarts.begin());
}

} // namespace script
