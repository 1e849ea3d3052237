#pragma once

#include <QtGlobal>
#include <memory>

namespace script {

// Largest script file read, in bytes: real scripts take a few kilobytes, and the engine's tree of a
// source takes several times its size, so a larger file is refused before it is parsed.
constexpr qint64 MaxSourceFileSize = qint64(4) << 20;

// Longest string a script may build, in UTF-16 units: growth past it is a script error, not an
// exhausted machine.
constexpr qint64 MaxStringLength = 64 * 1024 * 1024;

// Most text one run may hold in its string lists and in the calls under way, in UTF-16 units; each
// list item counts ItemOverhead more. Past it the growing step is a script error.
constexpr qint64 MaxHeldLength = 256 * 1024 * 1024;
constexpr qint64 ItemOverhead = 16;

// Raises the script error of a string past MaxStringLength.
[[noreturn]] void StringTooLong();
// Raises the script error of a run that would hold more than MaxHeldLength.
[[noreturn]] void HeldTooMuch();

// What a run holds against MaxHeldLength; shared with the lists it made, which may outlive it.
class TMemoryBound {
public:
    // Adds units, or raises HeldTooMuch and adds nothing.
    void Take(qint64 units) {
        if (units > MaxHeldLength - FHeld)
            HeldTooMuch();
        FHeld += units;
    }
    void Give(qint64 units) { FHeld -= units; }
    qint64 Held() const { return FHeld; }

private:
    qint64 FHeld = 0;
};
using TMemoryBoundRef = std::shared_ptr<TMemoryBound>;

// For a program's handler doing long work for the script running on this thread (a replacement over
// a large text): checks the run's time budget and abort flag, and ends the run as the engine's own
// loops do when either has run out. Does nothing outside a run.
void CheckScriptBudget();

} // namespace script
