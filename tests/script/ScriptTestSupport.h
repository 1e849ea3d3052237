#pragma once

#include "JvInterpreter.h"

#include <QString>
#include <QStringList>
#include <functional>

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

} // namespace scripttest
