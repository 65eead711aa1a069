#pragma once
// How the C library's heap serves the passing large blocks of the window's repaints and the
// drawing's frames.
//
// The GNU C library maps a block above its mapping threshold from the system and gives it back
// when freed, and gives the heap's free top back once it exceeds its trim threshold; below either
// threshold, a block of a few megabytes taken and freed at each repaint comes from fresh pages
// every time (hundreds of page faults per repaint). The library adjusts both thresholds by itself:
// a freed mapped block raises the mapping threshold to its size and the trim threshold to twice
// that, up to its own limit.

#include <cstddef>

// The size of the mapped block that PrepareHeapForRepaints frees.
inline constexpr std::size_t kHeapStartBlock = 8u << 20;

// Called once at the start, before the first window: takes and frees one block of
// kHeapStartBlock, which the C library maps from the system (its thresholds rise to 8 MiB and
// 16 MiB, and it goes on adjusting them for larger blocks). Does nothing where the C library
// adjusts no such thresholds.
void PrepareHeapForRepaints();

// Gives the memory the C library's heaps hold free back to the system, in whole pages: for a thread
// that has ended, whose heap (the GNU C library gives threads heaps of their own) keeps what the
// thread freed for threads started later. Takes well under a millisecond. Does nothing where the C
// library keeps no such heaps.
void GiveFreedHeapBack();
