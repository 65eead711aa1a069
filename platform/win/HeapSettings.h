#pragma once
// How the C library's heap serves the large blocks of the window's repaints.
//
// A window that holds an OpenGL view is composed through OpenGL: each repaint copies the
// window's image twice (the whole image and the repainted part, the whole image again when the
// whole window repaints) into new memory and frees both after the upload. The GNU C library maps
// a block above its mapping threshold from the system and gives it back when freed, and gives
// the heap's free top back once it exceeds its trim threshold. Below either threshold, the
// copies came from fresh pages at every repaint: thousands of page faults per repaint of a large
// window. The library adjusts both thresholds by itself: a freed mapped block raises the mapping
// threshold to its size and the trim threshold to twice that, up to its own limit (a mapping
// threshold of kHeapMappedLimit); a mallopt setting fixes them instead and ends the adjustment.

#include <cstddef>
#include <cstdint>

// The size of the mapped block that PrepareHeapForRepaints frees.
inline constexpr std::size_t kHeapStartBlock = 8u << 20;

// The GNU C library's largest mapping threshold (32 MiB on 64 bits, 512 KiB on 32): freed blocks
// larger than it raise nothing, and it refuses a setting above it.
inline constexpr std::size_t kHeapMappedLimit = sizeof(long) >= 8 ? (4u << 20) * sizeof(long) : 512u << 10;

// The heap's thresholds as this program has set them: blocks from MappedAbove bytes on are mapped
// from the system, the free top is given back from TrimAbove bytes on. Fixed: set with mallopt,
// no longer adjusted by the library.
struct THeapThresholds {
    std::size_t MappedAbove = 0;
    std::size_t TrimAbove = 0;
    bool Fixed = false;
    bool operator==(const THeapThresholds&) const = default;
};

// The library's own thresholds before any block was freed (its defaults).
inline constexpr THeapThresholds kHeapLibraryDefaults{128u << 10, 128u << 10, false};

// What brings the heap to serve the repaints of a window image.
struct THeapStep {
    enum class TKind {
        None,            // the thresholds serve it already, or no threshold can (a copy above the limit)
        FreeMappedBlock, // take and free a mapped block of Block bytes: the library raises its own
        Fix,             // set the thresholds to After with mallopt
    };
    TKind Kind = TKind::None;
    std::size_t Block = 0;
    THeapThresholds After; // the thresholds once the step is done (unchanged for None)
};

// The bytes of a window image of device width x height pixels (4 bytes a pixel); 0 for an empty
// size.
std::size_t WindowImageBytes(int64_t deviceWidth, int64_t deviceHeight);

// The step that lets both copies of a repaint of an image of `imageBytes` come from the heap and
// stay in it when freed, from the thresholds `now`: the mapping threshold above one copy with an
// eighth of it (at least 1 MiB) to spare, the trim threshold at twice that (both copies and what
// lies free at the heap's top besides). More room keeps more of the blocks a little larger than a
// copy in the heap: at 1920 x 1200, half a copy to spare held 26 MB more after a long session.
// Thresholds only ever rise, as the library raises them itself. While the library still adjusts
// them and the mapping threshold fits under its limit, a freed block raises them (and the library
// goes on adjusting them for larger blocks). A copy that fits under the limit only without that
// room (a window of 3840 x 2160 device pixels) fixes the mapping threshold at the limit and the
// trim threshold at twice the copy with its room: at or above anything the library could set
// itself, so no block it would have kept in the heap is mapped. A copy above the limit is always
// mapped: nothing is done for it.
THeapStep HeapStepForWindowImage(std::size_t imageBytes, const THeapThresholds& now);

// Called once at the start, before the first window: takes and frees one block of
// kHeapStartBlock, which the C library maps from the system (its thresholds rise to 8 MiB and
// 16 MiB), which covers the repaints of a window image up to about 7 MiB. Does nothing where the
// C library adjusts no such thresholds.
void PrepareHeapForRepaints();

// Called when the window's image changes its size (device pixels), before it repaints at the new
// size: does the HeapStepForWindowImage step from the thresholds set so far by these two
// functions (the library's defaults before the first). Call it from one thread only (the
// window's). Does nothing where the C library adjusts no such thresholds.
void PrepareHeapForWindowImage(int64_t deviceWidth, int64_t deviceHeight);

// The thresholds these functions have set so far (the library's defaults before the first).
THeapThresholds HeapThresholdsSetSoFar();
