#include "Lexer.h"

#include "JvInterpreter.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace script {

namespace {

struct TKeyword {
    const char* Text;
    TTok Kind;
};

const TKeyword Keywords[] = {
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
    return c == QLatin1Char('_') || c.isLetter();
}
bool IsIdentPart(QChar c) {
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
int HexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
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
    case TTok::Assign:
        return QStringLiteral("':='");
    case TTok::Plus:
        return QStringLiteral("'+'");
    case TTok::Minus:
        return QStringLiteral("'-'");
    case TTok::Star:
        return QStringLiteral("'*'");
    case TTok::Slash:
        return QStringLiteral("'/'");
    case TTok::Eq:
        return QStringLiteral("'='");
    case TTok::Ne:
        return QStringLiteral("'<>'");
    case TTok::Lt:
        return QStringLiteral("'<'");
    case TTok::Gt:
        return QStringLiteral("'>'");
    case TTok::Le:
        return QStringLiteral("'<='");
    case TTok::Ge:
        return QStringLiteral("'>='");
    case TTok::LParen:
        return QStringLiteral("'('");
    case TTok::RParen:
        return QStringLiteral("')'");
    case TTok::LBracket:
        return QStringLiteral("'['");
    case TTok::RBracket:
        return QStringLiteral("']'");
    case TTok::Comma:
        return QStringLiteral("','");
    case TTok::Semi:
        return QStringLiteral("';'");
    case TTok::Colon:
        return QStringLiteral("':'");
    case TTok::Dot:
        return QStringLiteral("'.'");
    case TTok::DotDot:
        return QStringLiteral("'..'");
    case TTok::Caret:
        return QStringLiteral("'^'");
    case TTok::At:
        return QStringLiteral("'@'");
    default:
        break;
    }
    for (const auto& k : Keywords)
        if (k.Kind == kind)
            return QStringLiteral("'%1'").arg(QLatin1String(k.Text));
    return QStringLiteral("token");
}

TLexer::TLexer(const QString& source)
    : FSource(source), FText(source.constData()), FLength(static_cast<int>(source.size())) {}

void TLexer::Fail(int pos, const QString& message) const {
    throw EJvInterpreterError(pos, TLineMap(FSource).LineOf(pos), message);
}

std::vector<TToken> TLexer::Tokenize() {
    if (FSource.size() > 16 * 1024 * 1024)
        Fail(0, QStringLiteral("Source text too long"));
    std::vector<TToken> tokens;
    tokens.reserve(std::min(FLength / 8, 1 << 20) + 16);
    for (;;) {
        SkipBlanksAndComments();
        TToken token;
        token.Pos = FPos;
        if (FPos >= FLength) {
            token.Kind = TTok::Eof;
            tokens.push_back(std::move(token));
            return tokens;
        }
        const QChar c = FText[FPos];
        const QChar next = FPos + 1 < FLength ? FText[FPos + 1] : QChar();
        auto symbol = [&](TTok kind, int length) {
            token.Kind = kind;
            FPos += length;
        };
        switch (c.unicode()) {
        case ':':
            next == QLatin1Char('=') ? symbol(TTok::Assign, 2) : symbol(TTok::Colon, 1);
            break;
        case '+':
            symbol(TTok::Plus, 1);
            break;
        case '-':
            symbol(TTok::Minus, 1);
            break;
        case '*':
            symbol(TTok::Star, 1);
            break;
        case '/':
            symbol(TTok::Slash, 1);
            break;
        case '=':
            symbol(TTok::Eq, 1);
            break;
        case '<':
            if (next == QLatin1Char('>'))
                symbol(TTok::Ne, 2);
            else if (next == QLatin1Char('='))
                symbol(TTok::Le, 2);
            else
                symbol(TTok::Lt, 1);
            break;
        case '>':
            next == QLatin1Char('=') ? symbol(TTok::Ge, 2) : symbol(TTok::Gt, 1);
            break;
        case '(':
            symbol(TTok::LParen, 1);
            break;
        case ')':
            symbol(TTok::RParen, 1);
            break;
        case '[':
            symbol(TTok::LBracket, 1);
            break;
        case ']':
            symbol(TTok::RBracket, 1);
            break;
        case ',':
            symbol(TTok::Comma, 1);
            break;
        case ';':
            symbol(TTok::Semi, 1);
            break;
        case '.':
            next == QLatin1Char('.') ? symbol(TTok::DotDot, 2) : symbol(TTok::Dot, 1);
            break;
        case '^':
            symbol(TTok::Caret, 1);
            break;
        case '@':
            symbol(TTok::At, 1);
            break;
        case '\'':
        case '#':
            ReadString(token);
            break;
        case '$':
            ReadNumber(token);
            break;
        default:
            if (IsDigit(c))
                ReadNumber(token);
            else if (IsIdentStart(c))
                ReadIdentifier(token);
            else
                Fail(FPos, QStringLiteral("Illegal character in input file: '%1' ($%2)")
                               .arg(c)
                               .arg(QString::number(c.unicode(), 16).toUpper()));
        }
        const bool unitEnd = token.Kind == TTok::Dot && !tokens.empty() && tokens.back().Kind == TTok::KEnd;
        tokens.push_back(std::move(token));
        if (unitEnd) {
            // Whatever follows the unit's final "end." is not read.
            TToken eof;
            eof.Pos = FPos;
            tokens.push_back(std::move(eof));
            return tokens;
        }
    }
}

void TLexer::SkipBlanksAndComments() {
    while (FPos < FLength) {
        const QChar c = FText[FPos];
        if (c.unicode() <= ' ' || c.unicode() == 0xFEFF) {
            ++FPos;
        } else if (c == QLatin1Char('{')) {
            const int start = FPos;
            while (FPos < FLength && FText[FPos] != QLatin1Char('}'))
                ++FPos;
            if (FPos >= FLength)
                Fail(start, QStringLiteral("Unterminated comment"));
            ++FPos;
        } else if (c == QLatin1Char('(') && FPos + 1 < FLength && FText[FPos + 1] == QLatin1Char('*')) {
            const int start = FPos;
            FPos += 2;
            while (FPos + 1 < FLength &&
                   !(FText[FPos] == QLatin1Char('*') && FText[FPos + 1] == QLatin1Char(')')))
                ++FPos;
            if (FPos + 1 >= FLength)
                Fail(start, QStringLiteral("Unterminated comment"));
            FPos += 2;
        } else if (c == QLatin1Char('/') && FPos + 1 < FLength && FText[FPos + 1] == QLatin1Char('/')) {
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
        while (FPos < FLength && HexValue(FText[FPos]) >= 0) {
            if (digits == 16)
                Fail(start, QStringLiteral("Integer constant too large"));
            value = value * 16 + static_cast<quint64>(HexValue(FText[FPos]));
            if (value != 0)
                ++digits;
            ++FPos;
        }
        if (FPos == start + 1)
            Fail(start, QStringLiteral("Syntax error in hexadecimal constant"));
        token.Kind = TTok::Int;
        token.IntValue = static_cast<qint64>(value);
        return;
    }
    while (FPos < FLength && IsDigit(FText[FPos]))
        ++FPos;
    bool isFloat = false;
    if (FPos + 1 < FLength && FText[FPos] == QLatin1Char('.') && IsDigit(FText[FPos + 1])) {
        isFloat = true;
        ++FPos;
        while (FPos < FLength && IsDigit(FText[FPos]))
            ++FPos;
    }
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
        if (!std::isfinite(token.FloatValue))
            Fail(start, QStringLiteral("Real constant too large"));
        return;
    }
    bool ok = false;
    token.Kind = TTok::Int;
    token.IntValue = text.toLongLong(&ok);
    if (!ok)
        Fail(start, QStringLiteral("Integer constant too large"));
}

void TLexer::ReadString(TToken& token) {
    const int start = FPos;
    QString value;
    for (;;) {
        if (FPos < FLength && FText[FPos] == QLatin1Char('\'')) {
            ++FPos;
            for (;;) {
                if (FPos >= FLength || FText[FPos] == QLatin1Char('\n') || FText[FPos] == QLatin1Char('\r'))
                    Fail(start, QStringLiteral("Unterminated string"));
                if (FText[FPos] == QLatin1Char('\'')) {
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
            quint32 code = 0;
            int digits = 0;
            if (FPos < FLength && FText[FPos] == QLatin1Char('$')) {
                ++FPos;
                while (FPos < FLength && HexValue(FText[FPos]) >= 0) {
                    code = std::min<quint32>(code * 16 + static_cast<quint32>(HexValue(FText[FPos])),
                                             0x7FFFFFFF);
                    ++FPos;
                    ++digits;
                }
            } else {
                while (FPos < FLength && IsDigit(FText[FPos])) {
                    code = std::min<quint32>(code * 10 + (FText[FPos].unicode() - '0'), 0x7FFFFFFF);
                    ++FPos;
                    ++digits;
                }
            }
            if (digits == 0)
                Fail(charStart, QStringLiteral("Syntax error in character constant"));
            if (code > 0x10FFFF)
                Fail(charStart, QStringLiteral("Character constant too large"));
            value += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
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
