#pragma once

#include <QtGlobal>

namespace script {

// The process's pseudo-random generator as scripts draw from it: seeded from the system once, when the
// process first draws, and shared by every run on every thread, so no two runs and no two processes
// repeat one sequence. Safe to call from any thread.
double RandomFraction(); // 0 <= x < 1
// 0 .. range - 1; range must be positive.
qint64 RandomBelow(qint64 range);
// Randomize: a fresh seed from the system.
void Reseed();

} // namespace script
