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
