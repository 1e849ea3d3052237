#pragma once

#include "JvInterpreter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

namespace scripttest {

// How Out(value) records a value: integers as digits, floats with an 'f' after them, strings quoted,
// Booleans as True/False, so a table can tell 3 from 3.0 from '3'.
QString Describe(const TVariant& value);

// Runs a unit whose Out(...) calls are collected; Twice(s) answers s + s and Counter counts its uses.
// Extra answers come first.
struct TRecorder {
    QStringList Output;
    int CounterUses = 0;
    std::function<bool(const QString& name, TVariant& value, const TJvInterpreterArgs& args)> Extra;

    void Attach(TJvInterpreterProgram& program);
    // Output joined with '|'.
    QString Joined() const { return Output.join(QLatin1Char('|')); }
};

// Runs source and returns Out's values joined with '|'.
QString RunAndCollect(const QString& source);
// The same, and when the run ends in a script error, '!' and its message after the values.
QString RunAndDescribe(const QString& source);

// A row of a table of small programs and what they hand back through Out(...).
struct TProgramCase {
    const char* Name;
    const char* Decls; // declarations before Main; a text starting with "unit" is the whole source
    const char* Main;  // Main's var part and body, without the closing "end;"
    const char* Expected;
};
void PrintTo(const TProgramCase& c, std::ostream* os);
QString SourceOf(const TProgramCase& c);

} // namespace scripttest
