#include "platform/win/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The GNU C library's own heap (a sanitizer's allocator replaces it and keeps no such thresholds).
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/resource.h>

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
    kFaultedIn = 6,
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

// The calling thread's page faults so far.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A command's small blocks after the start (a report's text layouts: 6 MB in blocks of 1 KiB,
// each written), after PrepareHeapForSmallBlocks of 8 MB in `Steps` growing calls (none: 0): kFaultedIn when
// more than a tenth of their pages were faulted in while they were taken.
int SmallBlocksOfACommand(int Steps) {
    PrepareHeapForRepaints();
    for (int step = 1; step <= Steps; ++step) PrepareHeapForSmallBlocks((8u << 20) / Steps * step);
    constexpr size_t size = 1024, count = 6 * 1024, pages = size * count / 4096;
    static void* blocks[count]; // nothing of the check's own taken while it counts
    const long before = PageFaults();
    for (void*& block : blocks) {
        block = std::malloc(size);
        if (block) static_cast<volatile char*>(block)[size / 2] = 1;
    }
    const long faults = PageFaults() - before;
    for (void* block : blocks) std::free(block);
    return faults > static_cast<long>(pages / 10) ? kFaultedIn : kHeld;
}

} // namespace

TEST(HeapSettings, PassingBlocksOfAFewMegabytesStayInTheHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: a heap no test has moved
    EXPECT_EXIT(std::exit(RepaintCopiesStayInTheHeap()), testing::ExitedWithCode(kHeld), "");
}

TEST(HeapSettings, LargerBlocksStillRaiseTheThresholdsAsTheLibraryAdjustsThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(LargerBlocksStillRaiseTheThresholds()), testing::ExitedWithCode(kHeld), "");
}

// After the heap was prepared at idle, a command's small blocks find written pages; without, their
// pages are faulted in as they are taken (which shows that the check sees them).
TEST(HeapSettings, APreparedHeapHoldsWrittenPagesForACommandsSmallBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SmallBlocksOfACommand(1)), testing::ExitedWithCode(kHeld), "") << "at once";
    EXPECT_EXIT(std::exit(SmallBlocksOfACommand(4)), testing::ExitedWithCode(kHeld), "")
        << "a quarter a step";
    EXPECT_EXIT(std::exit(SmallBlocksOfACommand(0)), testing::ExitedWithCode(kFaultedIn), "");
}

#endif
