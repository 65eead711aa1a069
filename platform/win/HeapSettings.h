#pragma once
// How the C library's heap serves the large blocks of the window's repaints.

#include <cstddef>

// The size of the mapped block that PrepareHeapForRepaints frees.
inline constexpr std::size_t kHeapStartBlock = 8u << 20;

// Called once at the start, before the first window: takes and frees one block of
// kHeapStartBlock, which the C library maps from the system. Freeing a mapped block raises the
// GNU C library's own thresholds to its size (blocks up to it come from the heap) and to twice it
// (the heap's free top is given back above it); later, larger freed blocks raise them further,
// as the library adjusts them by itself (a mallopt setting would fix them instead).
// A window that holds an OpenGL view is composed through OpenGL: each repaint copies the
// window's image twice (the whole image and the repainted part) into new memory and frees it.
// Below these thresholds the copies came from fresh pages at every repaint. Does nothing
// where the C library adjusts no such thresholds.
void PrepareHeapForRepaints();
