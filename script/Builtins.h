#pragma once

#include "Runtime.h"

#include <QString>

namespace script {

// One call of a library routine: evaluated arguments, and for var parameters the variables themselves.
struct TBuiltinCall {
    TRuntime& Rt;
    int Pos;
    const TVariant* const* Args; // where each value stands; a var parameter's entry is unused
    TVariant** Refs;
    int Count;

    const TVariant& Arg(int i) const { return *Args[i]; }
    TVariant& Ref(int i) const { return *Refs[i]; }
    qint64 Int(int i) const;
    double Float(int i) const;
    const QString& Str(int i) const;
    bool Bool(int i) const;
    [[noreturn]] void Error(const QString& message,
                            const QString& scriptClass = QStringLiteral("EJvInterpreterError")) const {
        Rt.Error(Pos, message, scriptClass);
    }
    [[noreturn]] void TypeError(int i, const char* expected) const;
};

using TBuiltinFn = TVariant (*)(TBuiltinCall&);

struct TBuiltin {
    const char* Name;
    int MinArgs;
    int MaxArgs;
    quint32 RefMask; // bit i: argument i is a var parameter
    TBuiltinFn Fn;
};

const TBuiltin* FindBuiltin(const QString& name);
// Predeclared constants: True, False, MaxInt, rfReplaceAll, ...
bool FindConstant(const QString& name, TVariant& value);
// Exception classes a script can create and name in 'on E: ... do'.
bool IsExceptionClass(const QString& name, QString* canonical = nullptr);
// Classes a script can create with Create.
bool IsCreatableClass(const QString& name);

// Library routines shared with the string list.
QString FormatText(TBuiltinCall& call, const QString& format, TVariantSpan args);
QString FormatDateTimeText(const QString& format, double dateTime);
double NowAsDateTime();

} // namespace script
