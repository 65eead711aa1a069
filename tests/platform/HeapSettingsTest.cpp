#include "platform/win/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

// The GNU C library's own heap (a sanitizer's allocator replaces it and keeps no such thresholds).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>

namespace {

// Blocks the C library has mapped from the system, and the bytes its main heap holds.
struct THeapState {
    size_t Mapped;
    size_t Heap;
};
THeapState HeapState() {
    const struct mallinfo2 info = mallinfo2();
    return {info.hblks, info.arena};
}

// Takes and fills a block of `bytes` (as a repaint or a frame read back does). The callers keep it in a
// volatile pointer: the compiler may drop a block that is only filled and freed.
void* FilledBlock(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) std::memset(block, 1, bytes);
    return block;
}

// Exit codes of the checks below, run in a process of their own (the heap's thresholds are
// state of the whole process, which the other tests of this binary move).
enum : int {
    kHeld = 0,
    kCopyMapped = 2,
    kHeapGivenBack = 3,
    kLargerStillMapped = 4,
    kNotRaised = 5,
    kFreedKept = 6,
};

// Passing blocks of a few megabytes (a frame of 1280 x 1024 pixels and half of one), taken and
// freed again and again.
int RepaintCopiesStayInTheHeap() {
    PrepareHeapForRepaints();
    constexpr size_t image = 1280u * 1024 * 4;
    for (int repaint = 0; repaint < 4; ++repaint) {
        const THeapState before = HeapState();
        void* volatile whole = FilledBlock(image);
        void* volatile part = FilledBlock(image / 2);
        const THeapState taken = HeapState();
        std::free(part);
        std::free(whole);
        const THeapState after = HeapState();
        if (taken.Mapped != before.Mapped) return kCopyMapped;
        if (repaint > 0 && after.Heap < taken.Heap) return kHeapGivenBack;
    }
    return kHeld;
}

// A block larger than the start's is mapped, and once freed raises the thresholds again: the C
// library still adjusts them itself.
int LargerBlocksStillRaiseTheThresholds() {
    PrepareHeapForRepaints();
    constexpr size_t larger = kHeapStartBlock + (4u << 20);
    const THeapState before = HeapState();
    void* volatile first = FilledBlock(larger);
    if (HeapState().Mapped != before.Mapped + 1) return kLargerStillMapped;
    std::free(first);
    void* volatile second = FilledBlock(larger - (1u << 20));
    const bool mapped = HeapState().Mapped != before.Mapped;
    std::free(second);
    return mapped ? kNotRaised : kHeld;
}

// The bytes of the process in memory.
size_t Resident() {
    size_t size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A thread that takes blocks of a few kilobytes (a compile's), fills them and frees them all but a
// few scattered ones, then ends: what it freed stays in its heap until given back.
int WhatAnEndedThreadFreedGoesBack() {
    PrepareHeapForRepaints();
    constexpr size_t kBlock = 24u << 10, kBlocks = 256; // 6 MiB
    std::vector<void*> kept;
    std::thread([&] {
        std::vector<void*> blocks;
        for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(FilledBlock(kBlock));
        for (size_t i = 0; i < kBlocks; ++i)
            if (i % 64 == 63)
                kept.push_back(blocks[i]);
            else
                std::free(blocks[i]);
    }).join();
    const size_t before = Resident();
    GiveFreedHeapBack();
    const size_t after = Resident();
    for (void* block : kept) std::free(block);
    return before > after && before - after >= (4u << 20) ? kHeld : kFreedKept;
}

} // namespace

TEST(HeapSettings, WhatAnEndedThreadFreedIsGivenBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(WhatAnEndedThreadFreedGoesBack()), testing::ExitedWithCode(kHeld), "");
}

TEST(HeapSettings, PassingBlocksOfAFewMegabytesStayInTheHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: a heap no test has moved
    EXPECT_EXIT(std::exit(RepaintCopiesStayInTheHeap()), testing::ExitedWithCode(kHeld), "");
}

TEST(HeapSettings, LargerBlocksStillRaiseTheThresholdsAsTheLibraryAdjustsThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(LargerBlocksStillRaiseTheThresholds()), testing::ExitedWithCode(kHeld), "");
}

#endif
