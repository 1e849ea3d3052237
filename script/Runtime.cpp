/*
 * Keeps the state of one script run and the checks made while it runs: a tick countdown that
 * periodically consults the abort flag, the cancel callback and the deadline, and a depth and
 * stack check on each call. Each TRuntime makes itself the thread's current run until it is
 * destroyed, so runs started inside handlers nest. ScriptExceptionOf turns any C++ exception into
 * the object a script's handler sees.
 */
#include "Runtime.h"

#include "Nodes.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace script {

namespace {

// How deep script calls may nest, and how much of the real stack they may take.
constexpr int MaxCallDepth = 2000;
// Measured from the frame address recorded when the run was made, in either direction, so the
// check does not depend on which way the stack grows.
constexpr std::ptrdiff_t MaxStackBytes = 3 * 1024 * 1024;
// Ticks between two looks at the clock and the abort flag; Charge subtracts more for long strings.
constexpr int TicksPerCheck = 4096;

// The innermost run on this thread; each TRuntime saves the previous value in FOuter, so runs must
// end in the reverse order they began.
thread_local TRuntime* CurrentRun = nullptr;

// The class library's exception families, for 'on E: EMathError do' and the like.
const char* ParentClass(const QString& name) {
    // Each entry names one parent only; a name not found has no parent here, and InheritsFrom
    // stops there.
    static const struct {
        const char* Child;
        const char* Parent;
    } table[] = {
        {"EDivByZero", "EIntError"},
        {"ERangeError", "EIntError"},
        {"EIntOverflow", "EIntError"},
        {"EZeroDivide", "EMathError"},
        {"EInvalidOp", "EMathError"},
        {"EOverflow", "EMathError"},
        {"EUnderflow", "EMathError"},
        {"EStringListError", "EListError"},
        {"EVariantTypeCastError", "EVariantError"},
    };
    for (const auto& entry : table)
        if (name.compare(QLatin1String(entry.Child), Qt::CaseInsensitive) == 0)
            return entry.Parent;
    return nullptr;
}

QString DemangledClassName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed below; on failure the raw type name is kept.
    // Only the part after the last '::' stays, so std::out_of_range becomes out_of_range.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(type.name());
    std::free(name);
    const int colon = result.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? result.mid(colon + 2) : result;
}

} // namespace

bool TScriptException::GetProperty(const QString& name, TVariant& value) {
    if (IsName(name, "Message")) {
        value = Message;
        return true;
    }
    return false;
}

bool TScriptException::SetProperty(const QString& name, const TVariant& value) {
    if (IsName(name, "Message")) {
        Message = value.ToText();
        return true;
    }
    return false;
}

bool TScriptException::CallMethod(const QString& name, TVariantSpan args, TVariant& result) {
    if (IsName(name, "ClassName")) {
        CheckArgCount(args, 0, 0);
        result = FClass;
        return true;
    }
    return false;
}

// Every exception matches Exception and TObject; otherwise the chain is walked from the own class,
// so EDivByZero matches EDivByZero, then EIntError, then nothing, since EIntError has no entry.
bool TScriptException::InheritsFrom(const QString& className) const {
    if (className.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0 ||
        className.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0)
        return true;
    QString current = FClass;
    for (int guard = 0; guard < 8 && !current.isEmpty(); ++guard) {
        if (current.compare(className, Qt::CaseInsensitive) == 0)
            return true;
        const char* parent = ParentClass(current);
        current = parent ? QString::fromLatin1(parent) : QString();
    }
    return false;
}

const char* StackFloor(std::size_t margin) {
#if defined(__SANITIZE_ADDRESS__)
    margin *= 4; // frames with red zones
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    margin *= 4;
#endif
#endif
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return nullptr;
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && low && size > 0;
    pthread_attr_destroy(&attr);
    // With an 8 MiB stack and a 256 KiB margin the floor is low + 256 KiB; the cap at half the
    // size keeps the floor of a small stack inside it.
    if (!known)
        return nullptr;
    // The stack grows down from low + size towards low.
    const char* floor = static_cast<const char*>(low) + std::min(margin, size / 2);
    return floor;
}

std::shared_ptr<TScriptException> ScriptExceptionOf(std::exception_ptr error) {
    std::shared_ptr<TScriptException> object;
    try {
        // The catch order matters: EScriptRuntimeError derives from EJvInterpreterError and must
        // be caught first to keep its script class.
        std::rethrow_exception(error);
    } catch (const TScriptRaise& raised) {
        return raised.Object;
    } catch (const EScriptRuntimeError& e) {
        object = std::make_shared<TScriptException>(e.ScriptClass(), e.ErrMessage());
    } catch (const EJvInterpreterError& e) {
        object = std::make_shared<TScriptException>(QStringLiteral("EJvInterpreterError"), e.ErrMessage());
    } catch (const Exception& e) {
        object = std::make_shared<TScriptException>(DemangledClassName(typeid(e)), e.Message());
    } catch (const std::exception& e) {
        object =
            std::make_shared<TScriptException>(DemangledClassName(typeid(e)), QString::fromUtf8(e.what()));
    } catch (...) {
        object = std::make_shared<TScriptException>(QStringLiteral("Exception"), QString());
    }
    // Kept so that a script raising this object again rethrows the same C++ exception.
    object->Original = error;
    return object;
}

TRuntime::TRuntime(const TUnit& unit, TJvInterpreterProgram& program, const std::atomic<bool>& abort,
                   qint64 budgetMs)
    : Unit(unit), Program(program), FAbort(abort) {
    Globals.reserve(unit.GlobalKinds.size());
    for (const TKind kind : unit.GlobalKinds)
        Globals.push_back(DefaultOf(kind));
    if (budgetMs > 0) {
        FHasDeadline = true;
        FDeadline = Now() + std::chrono::milliseconds(budgetMs);
    }
    FCountdown = TicksPerCheck;
    FStackBase = CurrentStackAddress();
    FStackFloor = StackFloor(256 * 1024);
    FOuter = CurrentRun;
    CurrentRun = this;
}

TRuntime::~TRuntime() {
    CurrentRun = FOuter;
}

TRuntime* TRuntime::Current() {
    return CurrentRun;
}

void TRuntime::Hold(int pos, qint64 units) {
    try {
        // A refused Take becomes a catchable runtime error at pos, keeping EOutOfMemory as its
        // class.
        Memory->Take(units);
    } catch (const EScriptError& e) {
        Error(pos, e.Message(), e.ScriptClass());
    }
}

void StringTooLong() {
    throw EScriptError(QStringLiteral("Out of memory: string too long"), QStringLiteral("EOutOfMemory"));
}

void HeldTooMuch() {
    throw EScriptError(QStringLiteral("Out of memory: the script holds too much text"),
                       QStringLiteral("EOutOfMemory"));
}

void CheckScriptBudget() {
    // Errors are reported at HandlerPos, the handler call under way, since the handler's own code
    // has no script position.
    if (TRuntime* run = CurrentRun)
        run->CheckBudget(run->HandlerPos);
}

void TRuntime::Error(int pos, const QString& message, const QString& scriptClass) const {
    throw EScriptRuntimeError(pos, Unit.Lines.LineOf(pos), message, scriptClass, true);
}

void TRuntime::Fatal(int pos, const QString& message) const {
    throw EScriptRuntimeError(pos, Unit.Lines.LineOf(pos), message, QStringLiteral("EJvInterpreterError"),
                              false);
}

void TRuntime::CheckBudget(int pos) {
    FCountdown = TicksPerCheck;
    // The abort flag is only a signal, so a relaxed load is enough; a cancel callback the program
    // set is asked too.
    if (FAbort.load(std::memory_order_relaxed) || (Program.Cancelled && Program.Cancelled()))
        Fatal(pos, QStringLiteral("Script aborted"));
    if (FHasDeadline && Now() >= FDeadline) {
        FCountdown = 0; // every later tick checks again, so finally blocks cannot run on for ever
        Fatal(pos, QStringLiteral("Script stopped: time budget exceeded"));
    }
}

std::chrono::steady_clock::time_point TRuntime::Now() const {
    return Program.Clock ? Program.Clock() : std::chrono::steady_clock::now();
}

void TRuntime::EnterCall(int pos) {
    Tick(pos);
    const char* here = CurrentStackAddress();
    // Depth counts up only after every check passes, so a Fatal here leaves FDepth as it was and
    // needs no LeaveCall.
    if (FDepth >= MaxCallDepth || FStackBase - here > MaxStackBytes || here - FStackBase > MaxStackBytes ||
        (FStackFloor && here < FStackFloor))
        Fatal(pos, QStringLiteral("Stack overflow"));
    ++FDepth;
}

} // namespace script
