#include "JvInterpreter.h"

#include "FreeMemory.h"
#include "Nodes.h"
#include "Parser.h"

#include <QScopeGuard>

using namespace script;

namespace {

// A run that held more than this (in UTF-16 units) hands the memory it freed back to the system when
// it ends: millions of list items leave the allocator's pools full otherwise.
constexpr qint64 ReturnMemoryAfter = 8 * 1024 * 1024;

} // namespace

TJvInterpreterProgram::TJvInterpreterProgram() = default;

TJvInterpreterProgram::~TJvInterpreterProgram() = default;

void TJvInterpreterProgram::Compile() {
    if (FUnit && FUnitSource == Pas)
        return;
    FUnit.reset();
    FUnit = ParseUnit(Pas);
    FUnitSource = Pas;
}

void TJvInterpreterProgram::Run() {
    Compile();
    const std::shared_ptr<TUnit> unit = FUnit; // a handler may change Pas while the run goes on
    if (!unit->Main)
        throw EJvInterpreterError(unit->EndPos, unit->Lines.LineOf(unit->EndPos),
                                  QStringLiteral("Procedure 'main' not found"));
    if (!unit->Main->Params.empty())
        throw EJvInterpreterError(unit->Main->Pos, unit->Lines.LineOf(unit->Main->Pos),
                                  QStringLiteral("Procedure 'main' must not have parameters"));
    qint64 peak = 0;
    const auto giveBack = qScopeGuard([&peak] {
        if (peak > ReturnMemoryAfter)
            ReturnFreeMemory();
    });
    TRuntime rt(*unit, *this, FAbort, FTimeBudgetMs);
    // Read before the run's lists and values go, and given back after.
    const auto notePeak = qScopeGuard([&peak, &rt] { peak = rt.Memory->Peak(); });
    TFrame top{&rt, nullptr, nullptr, nullptr};
    try {
        rt.CheckBudget(0);
        for (const auto& init : unit->Inits) {
            TVariant value = init.Value->Eval(top);
            Coerce(top, init.Pos, value, init.Kind);
            rt.Globals[init.Slot] = std::move(value);
        }
        for (const TRoutine* routine : {unit->Initialization, unit->Main, unit->Finalization})
            if (routine)
                RunRoutine(rt, *routine);
    } catch (const TScriptRaise& raised) {
        // An exception the script raised and nobody caught: a script error at its raise.
        throw EJvInterpreterError(raised.Pos, unit->Lines.LineOf(raised.Pos), raised.Object->Message);
    }
}
