#pragma once

#include "JvInterpreter.h"
#include "Lexer.h"
#include "ScriptLimits.h"
#include "ScriptObject.h"
#include "Variant.h"

#include <chrono>
#include <exception>
#include <vector>

namespace script {

// A script error raised while the script runs. Catchable ones reach the script's try/except as
// ScriptClass; the others (stack overflow, time budget, abort) end the run whatever the script does.
class EScriptRuntimeError : public EJvInterpreterError {
public:
    EScriptRuntimeError(int pos, int line, QString message, QString scriptClass, bool catchable)
        : EJvInterpreterError(pos, line, std::move(message)), FScriptClass(std::move(scriptClass)),
          FCatchable(catchable) {}
    const QString& ScriptClass() const { return FScriptClass; }
    bool Catchable() const { return FCatchable; }

private:
    QString FScriptClass;
    bool FCatchable;
};

// An exception as a script sees it (on E: Exception do ... E.Message). Original is the C++ exception it
// stands for, rethrown unchanged when the script raises it again.
class TScriptException : public TScriptObject {
public:
    TScriptException(QString className, QString message)
        : FClass(std::move(className)), Message(std::move(message)) {}
    QString ClassName() const override { return FClass; }
    bool GetProperty(const QString& name, TVariant& value) override;
    bool SetProperty(const QString& name, const TVariant& value) override;
    bool CallMethod(const QString& name, TVariantSpan args, TVariant& result) override;
    // True when an 'on E: className do' handler takes this exception.
    bool InheritsFrom(const QString& className) const;

    QString FClass;
    QString Message;
    std::exception_ptr Original;
};

// Thrown by the script's raise of an exception object that stands for no C++ exception.
struct TScriptRaise {
    std::shared_ptr<TScriptException> Object;
    int Pos;
};

// [a, b, c] outside 'in': the open array of Format and the flags of StringReplace.
class TScriptArray : public TScriptObject {
public:
    QString ClassName() const override { return QStringLiteral("array"); }
    std::vector<TVariant> Items;
};

class TUnit;

// What one run shares: globals, budget, depth, the handlers.
class TRuntime {
public:
    TRuntime(const TUnit& unit, TJvInterpreterProgram& program, const std::atomic<bool>& abort,
             qint64 budgetMs);
    ~TRuntime();
    TRuntime(const TRuntime&) = delete;
    TRuntime& operator=(const TRuntime&) = delete;

    [[noreturn]] void Error(int pos, const QString& message,
                            const QString& scriptClass = QStringLiteral("EJvInterpreterError")) const;
    [[noreturn]] void Fatal(int pos, const QString& message) const;

    // Cheap check at every loop turn and call; every few thousand it looks at the clock and the abort flag.
    void Tick(int pos) {
        if (--FCountdown <= 0)
            CheckBudget(pos);
    }
    void CheckBudget(int pos);
    void EnterCall(int pos);
    void LeaveCall() { --FDepth; }

    // A string length a script asks for; past MaxStringLength a script error. Long strings count against
    // the budget by their size, so a few huge steps cannot outlast it.
    void CheckLength(int pos, qint64 length) {
        if (length > MaxStringLength)
            Error(pos, QStringLiteral("Out of memory: string too long"), QStringLiteral("EOutOfMemory"));
        Charge(pos, length);
    }
    // Work on long strings counts against the budget by its size.
    void Charge(int pos, qint64 units) {
        if (units > 4096) {
            FCountdown -= static_cast<int>(std::min<qint64>(units >> 12, 1 << 20));
            if (FCountdown <= 0)
                CheckBudget(pos);
        }
    }

    // Text held by the run's string lists and the calls under way; past the bound a script error at pos.
    void Hold(int pos, qint64 units);
    void Release(qint64 units) { Memory->Give(units); }

    // The run on this thread, for handlers' long work; null outside a run.
    static TRuntime* Current();

    const TUnit& Unit;
    TJvInterpreterProgram& Program;
    std::vector<TVariant> Globals;
    TMemoryBoundRef Memory = std::make_shared<TMemoryBound>();
    // Where the handler call under way stands, for errors its work raises.
    int HandlerPos = 0;
    // Exceptions whose except handlers run, innermost last: a bare raise raises the innermost again.
    std::vector<std::shared_ptr<TScriptException>> Handling;

private:
    std::chrono::steady_clock::time_point Now() const;

    const std::atomic<bool>& FAbort;
    bool FHasDeadline = false;
    std::chrono::steady_clock::time_point FDeadline;
    int FCountdown = 0;
    int FDepth = 0;
    const char* FStackBase = nullptr;
    const char* FStackFloor = nullptr;
    TRuntime* FOuter = nullptr; // a run a handler started inside another on this thread
};

// A routine's activation: its slots, the references of its var parameters, the frame of the routine it
// is nested in.
struct TFrame {
    TRuntime* Rt;
    TVariant* Locals;
    TVariant** Refs;
    TFrame* Parent;
    size_t Count = 0; // of Locals
};

// The lowest stack address the calling thread may use while keeping margin bytes (and a reserve for the
// sanitizers' larger frames) free; null when the thread's stack cannot be found out.
const char* StackFloor(std::size_t margin);
inline const char* CurrentStackAddress() {
    return static_cast<const char*>(__builtin_frame_address(0));
}

// The exception object a script sees for whatever exception is in flight.
std::shared_ptr<TScriptException> ScriptExceptionOf(std::exception_ptr error);

} // namespace script
