#pragma once

#include <QString>
#include <vector>

namespace script {

enum class TTok : quint8 {
    Eof,
    Ident,
    Int,
    Float,
    Str,
    // symbols
    Assign,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semi,
    Colon,
    Dot,
    DotDot,
    Caret,
    At,
    // reserved words
    KAnd,
    KArray,
    KAs,
    KBegin,
    KCase,
    KClass,
    KConst,
    KConstructor,
    KDestructor,
    KDiv,
    KDo,
    KDownto,
    KElse,
    KEnd,
    KExcept,
    KFile,
    KFinalization,
    KFinally,
    KFor,
    KFunction,
    KGoto,
    KIf,
    KImplementation,
    KIn,
    KInherited,
    KInitialization,
    KInterface,
    KIs,
    KLabel,
    KMod,
    KNil,
    KNot,
    KObject,
    KOf,
    KOr,
    KPacked,
    KProcedure,
    KProgram,
    KProperty,
    KRaise,
    KRecord,
    KRepeat,
    KSet,
    KShl,
    KShr,
    KString,
    KThen,
    KTo,
    KTry,
    KType,
    KUnit,
    KUntil,
    KUses,
    KVar,
    KWhile,
    KWith,
    KXor,
};

struct TToken {
    TTok Kind = TTok::Eof;
    int Pos = 0;  // 0-based character position in the source
    QString Text; // identifier as written, or the value of a string literal
    qint64 IntValue = 0;
    double FloatValue = 0;
};

// Splits a source text into tokens; a lexical error raises EJvInterpreterError.
class TLexer {
public:
    explicit TLexer(const QString& source);
    std::vector<TToken> Tokenize();

private:
    [[noreturn]] void Fail(int pos, const QString& message) const;
    void SkipBlanksAndComments();
    void ReadNumber(TToken& token);
    void ReadString(TToken& token);
    void ReadIdentifier(TToken& token);
    bool ReadSymbol(TToken& token);

    const QString& FSource;
    const QChar* FText;
    int FLength;
    int FPos = 0;
};

// How a token kind is written in messages: ';', 'end', 'identifier'.
QString TokenDisplay(TTok kind);

// Start positions of the source's lines (after CR LF, LF or CR), for turning positions into line numbers.
class TLineMap {
public:
    explicit TLineMap(const QString& source);
    int LineOf(int pos) const; // 1-based

private:
    std::vector<int> FStarts;
};

} // namespace script
