#pragma once

#include "Exceptions.h"
#include "ScriptObject.h"
#include "Variant.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>

// A script error: syntax, a name nobody answers, a wrong call, a failure while the script runs.
class EJvInterpreterError : public Exception {
public:
    EJvInterpreterError(int errPos, int errLine, QString errMessage)
        : Exception(errMessage), FErrPos(errPos), FErrLine(errLine), FErrMessage(std::move(errMessage)) {}
    // Character position of the token where the error arose, 0-based, in the source text.
    int ErrPos() const { return FErrPos; }
    // Its line, 1-based.
    int ErrLine() const { return FErrLine; }
    const QString& ErrMessage() const { return FErrMessage; }

private:
    int FErrPos;
    int FErrLine;
    QString FErrMessage;
};

// The arguments of a call that reaches the get-value handler, the first at 0.
class TJvInterpreterArgs {
public:
    explicit TJvInterpreterArgs(std::span<const TVariant> values) : FValues(values) {}
    int Count() const { return static_cast<int>(FValues.size()); }
    // The argument at index; an empty value past the last one, for handlers that read by position.
    const TVariant& Values(int index) const {
        static const TVariant empty;
        return index >= 0 && index < Count() ? FValues[index] : empty;
    }
    const TVariant& operator[](int index) const { return Values(index); }

private:
    std::span<const TVariant> FValues;
};

// Asked for every name the script and the library do not declare, once per use: the identifier as the
// script wrote it, the value to fill (an object reference for an object), the call's arguments (none for a
// plain name) and Done, set when the handler answered. An exception the handler raises passes through the
// run unchanged unless the script catches it; EScriptError becomes a script error on the call's line.
using TJvInterpreterGetValueEvent = std::function<void(const QString& identifier, TVariant& value,
                                                       const TJvInterpreterArgs& args, bool& done)>;

namespace script {
class TUnit;
}

// The Pascal script engine: parses the unit in Pas and runs its procedure main.
class TJvInterpreterProgram {
public:
    TJvInterpreterProgram();
    ~TJvInterpreterProgram();
    TJvInterpreterProgram(const TJvInterpreterProgram&) = delete;
    TJvInterpreterProgram& operator=(const TJvInterpreterProgram&) = delete;

    // The source text: one unit with a procedure main.
    QString Pas;
    TJvInterpreterGetValueEvent OnGetValue;
    // ShowMessage of a script; without a handler the message is dropped.
    std::function<void(const QString& message)> OnShowMessage;
    // Asked now and then while a script runs (on its thread); true stops the run as Abort does.
    std::function<bool()> Cancelled;
    // Where a run reads the time its budget is measured by; unset, the steady clock. Tests set a
    // clock of their own so that the budget runs out exactly where they say.
    std::function<std::chrono::steady_clock::time_point()> Clock;

    // Parses Pas (unless it is unchanged since the last run) and runs main on the calling thread.
    // Script errors raise EJvInterpreterError; the handler's own exceptions pass through.
    void Run();
    // Parses Pas without running it; a syntax error raises EJvInterpreterError.
    void Compile();

    // Longest time a run may take, in milliseconds; 0 (the default) sets no limit.
    void SetTimeBudget(qint64 milliseconds) { FTimeBudgetMs = milliseconds; }
    qint64 TimeBudget() const { return FTimeBudgetMs; }
    // Stops the running script at its next loop turn or call (from any thread), and every later run at
    // once, until ResetAbort.
    void Abort() { FAbort.store(true, std::memory_order_relaxed); }
    void ResetAbort() { FAbort.store(false, std::memory_order_relaxed); }

private:
    std::shared_ptr<script::TUnit> FUnit;
    QString FUnitSource;
    qint64 FTimeBudgetMs = 0;
    std::atomic<bool> FAbort{false};
};
