#pragma once

// From now on, large blocks of memory (a picture's pixels, a decode's coefficients) are taken
// from the system each on its own and handed back as soon as they are freed. The C library would
// otherwise, once the first such block is freed, keep the later ones in its pools, one per thread,
// and the peak of every loader thread would stay counted to the process.
void ReturnLargeBlocksWhenFreed();

// Hands the pages of freed memory that the C library still keeps in its pools back to the system,
// for after work that freed many small blocks at once (a script's large string lists).
void ReturnFreeMemory();
