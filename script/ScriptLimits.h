#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <memory>

namespace script {

// Largest script file read, in bytes: real scripts take a few kilobytes, and the engine's tree of a
// source takes several times its size, so a larger file is refused before it is parsed.
constexpr qint64 MaxSourceFileSize = qint64(4) << 20;

// Longest string a script may build, in UTF-16 units: growth past it is a script error, not an
// exhausted machine.
constexpr qint64 MaxStringLength = 64 * 1024 * 1024;

// Most memory one run may hold in its string lists and in the calls under way, in UTF-16 units
// (512 MiB). Lists count what they really take (StringUnits, SlotUnits) and a split counts the text
// it splits, so the process's peak follows the count. Past it the growing step is a script error.
constexpr qint64 MaxHeldLength = 256 * 1024 * 1024;

// A list's array holds one QString per item.
constexpr qint64 SlotUnits = qint64(sizeof(QString)) / 2;

// What the allocator hands out for the characters of s, in units: the block's header, the
// characters it has room for and the terminator, rounded up to the allocator's 16-byte chunks with
// their 8-byte head. Nothing for the shared empty string.
inline qint64 StringUnits(const QString& s) {
    if (s.capacity() == 0)
        return 0;
    const qint64 bytes = 16 + 2 * (qint64(s.capacity()) + 1) + 8;
    return ((bytes + 15) & ~qint64(15)) / 2;
}

// A list's array of capacity slots, in units.
inline qint64 ArrayUnits(qsizetype capacity) {
    return capacity == 0 ? 0 : (16 + capacity * SlotUnits * 2 + 8 + 15) / 16 * 8;
}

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
        FPeak = std::max(FPeak, FHeld);
    }
    void Give(qint64 units) { FHeld -= units; }
    qint64 Held() const { return FHeld; }
    // The most it has held at once.
    qint64 Peak() const { return FPeak; }

private:
    qint64 FHeld = 0;
    qint64 FPeak = 0;
};
using TMemoryBoundRef = std::shared_ptr<TMemoryBound>;

// For a program's handler doing long work for the script running on this thread (a replacement over
// a large text): checks the run's time budget and abort flag, and ends the run as the engine's own
// loops do when either has run out. Does nothing outside a run.
void CheckScriptBudget();

} // namespace script
