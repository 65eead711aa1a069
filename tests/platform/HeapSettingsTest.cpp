#include "platform/win/HeapSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kMiB = 1u << 20;

struct TWindowCase {
    const char* Name;
    int64_t Width, Height; // device pixels
    THeapStep::TKind Kind;
};

} // namespace

// The step for each window from the start's thresholds (8 MiB mapped, 16 MiB trimmed), and what
// holds after it: one copy of the image with its header below the mapping threshold, both
// copies below the trim threshold, neither threshold lowered.
TEST(HeapSettings, EachWindowImageGetsThresholdsAboveItsTwoCopies) {
    const THeapThresholds start{kHeapStartBlock, 2 * kHeapStartBlock, false};
    using K = THeapStep::TKind;
    const TWindowCase cases[] = {
        {"1024 x 768", 1024, 768, K::None},
        {"1280 x 1024", 1280, 1024, K::None},
        {"1920 x 1080 (7.9 MiB, close under the start's block)", 1920, 1080, K::FreeMappedBlock},
        {"1920 x 1200", 1920, 1200, K::FreeMappedBlock},
        {"2560 x 1440", 2560, 1440, K::FreeMappedBlock},
        {"2560 x 1600 (also 1280 x 800 at scale 2)", 2560, 1600, K::FreeMappedBlock},
        {"3840 x 2160 (a copy just under the library's limit)", 3840, 2160, K::Fix},
    };
    for (const TWindowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t image = WindowImageBytes(c.Width, c.Height);
        ASSERT_EQ(image, static_cast<std::size_t>(c.Width * c.Height * 4));
        const THeapStep step = HeapStepForWindowImage(image, start);
        EXPECT_EQ(step.Kind, c.Kind);
        EXPECT_GT(step.After.MappedAbove, image + 4096);
        EXPECT_LE(step.After.MappedAbove, kHeapMappedLimit);
        EXPECT_GE(step.After.TrimAbove, 2 * image + 2 * kMiB);
        EXPECT_GE(step.After.MappedAbove, start.MappedAbove);
        EXPECT_GE(step.After.TrimAbove, start.TrimAbove);
        if (step.Kind == K::FreeMappedBlock) {
            // The freed block is mapped (above the thresholds now) and sets them as the library
            // does: its size with header and page rounding, and twice that.
            EXPECT_GT(step.Block, start.MappedAbove);
            EXPECT_EQ(step.After.MappedAbove, step.Block + 4096);
            EXPECT_EQ(step.After.TrimAbove, 2 * step.After.MappedAbove);
            EXPECT_FALSE(step.After.Fixed);
        }
        if (step.Kind == K::Fix) {
            // Fixed at or above anything the library could set itself.
            EXPECT_EQ(step.After.MappedAbove, kHeapMappedLimit);
            EXPECT_GE(step.After.TrimAbove, 2 * kHeapMappedLimit);
            EXPECT_TRUE(step.After.Fixed);
        }
        if (step.Kind == K::None) {
            EXPECT_EQ(step.After, start);
        }
    }
}

// A window that grows steps up; one that shrinks, or keeps its size, leaves the thresholds as
// they are; fixed thresholds are only ever raised by a mallopt setting again; an image whose copy
// lies above the library's limit is mapped whatever is set, and nothing is done for it.
TEST(HeapSettings, ThresholdsOnlyRiseAndStopAtTheLibrarysLimit) {
    using K = THeapStep::TKind;
    THeapThresholds now{kHeapStartBlock, 2 * kHeapStartBlock, false};
    const THeapStep large = HeapStepForWindowImage(WindowImageBytes(2560, 1600), now);
    ASSERT_EQ(large.Kind, K::FreeMappedBlock);
    now = large.After;
    EXPECT_EQ(HeapStepForWindowImage(WindowImageBytes(2560, 1600), now).Kind, K::None);
    EXPECT_EQ(HeapStepForWindowImage(WindowImageBytes(1920, 1200), now).Kind, K::None);

    const THeapStep huge = HeapStepForWindowImage(WindowImageBytes(3840, 2160), now);
    ASSERT_EQ(huge.Kind, K::Fix);
    now = huge.After;
    EXPECT_EQ(HeapStepForWindowImage(WindowImageBytes(3840, 2160), now).Kind, K::None);
    EXPECT_EQ(HeapStepForWindowImage(WindowImageBytes(2560, 1600), now).Kind, K::None);
    // Fixed lower than the image needs (set for a smaller one): set again, the trim threshold
    // raised with the image.
    const THeapThresholds fixedLow{kHeapMappedLimit, 2 * kHeapMappedLimit, true};
    const std::size_t image = WindowImageBytes(3840, 2160);
    const THeapStep grown = HeapStepForWindowImage(image, fixedLow);
    ASSERT_EQ(grown.Kind, K::Fix);
    EXPECT_EQ(grown.After.MappedAbove, kHeapMappedLimit);
    EXPECT_GE(grown.After.TrimAbove, 2 * image + 2 * kMiB);
    EXPECT_GT(grown.After.TrimAbove, fixedLow.TrimAbove);

    for (const std::size_t image :
         {WindowImageBytes(4096, 2160), WindowImageBytes(5120, 2880), std::size_t{0}}) {
        SCOPED_TRACE(image);
        const THeapStep step = HeapStepForWindowImage(image, {kHeapStartBlock, 2 * kHeapStartBlock, false});
        EXPECT_EQ(step.Kind, K::None);
        EXPECT_EQ(step.After, (THeapThresholds{kHeapStartBlock, 2 * kHeapStartBlock, false}));
    }
}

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

// Takes and fills a block of `bytes` (as a repaint does with its copies). The callers keep it in a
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
    kPictureMapped = 6
};

// The repaints of a window of 1280 x 1024 pixels: the whole image and its repainted part copied,
// then freed, again and again.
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

// The repaints of the whole window (a language switch) at a window of device width x height
// pixels, made ready for as the main window does: both copies are the whole image. After the
// first, none maps a copy nor gives the heap's top back.
int WholeRepaintsStayInTheHeap(int64_t width, int64_t height) {
    PrepareHeapForRepaints();
    PrepareHeapForWindowImage(width, height);
    const size_t image = WindowImageBytes(width, height);
    for (int repaint = 0; repaint < 4; ++repaint) {
        const THeapState before = HeapState();
        void* volatile whole = FilledBlock(image);
        void* volatile upload = FilledBlock(image);
        const THeapState taken = HeapState();
        std::free(upload);
        std::free(whole);
        const THeapState after = HeapState();
        if (taken.Mapped != before.Mapped) return kCopyMapped;
        if (repaint > 0 && after.Heap < taken.Heap) return kHeapGivenBack;
    }
    return kHeld;
}

// A block of 24 MiB (as large as the report's picture buffers, below the library's limit) is
// mapped once at most, as the library would do itself: its second take comes from the heap,
// whether the window's step freed a smaller block or fixed the thresholds.
int LargerBlockComesFromTheHeapAgain(int64_t width, int64_t height) {
    PrepareHeapForRepaints();
    PrepareHeapForWindowImage(width, height);
    constexpr size_t picture = 24u << 20;
    void* volatile first = FilledBlock(picture);
    std::free(first);
    const THeapState before = HeapState();
    void* volatile second = FilledBlock(picture);
    const bool mapped = HeapState().Mapped != before.Mapped;
    std::free(second);
    return mapped ? kPictureMapped : kHeld;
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

} // namespace

TEST(HeapSettings, RepaintCopiesOfALargeWindowStayInTheHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: a heap no test has moved
    EXPECT_EXIT(std::exit(RepaintCopiesStayInTheHeap()), testing::ExitedWithCode(kHeld), "");
}

TEST(HeapSettings, LargerBlocksStillRaiseTheThresholdsAsTheLibraryAdjustsThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(LargerBlocksStillRaiseTheThresholds()), testing::ExitedWithCode(kHeld), "");
}

// Windows whose image lies above the start's 8 MiB block, and one whose copy lies just under the
// library's limit.
TEST(HeapSettings, WholeRepaintsOfALargeWindowStayInTheHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct { int64_t Width, Height; } windows[] = {{1920, 1200}, {2560, 1600}, {3840, 2160}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.Width << " x " << w.Height);
        EXPECT_EXIT(std::exit(WholeRepaintsStayInTheHeap(w.Width, w.Height)), testing::ExitedWithCode(kHeld),
                    "");
    }
}

TEST(HeapSettings, APictureSizedBlockIsMappedOnceAtMostAfterTheWindowsStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct { int64_t Width, Height; } windows[] = {{1920, 1200}, {3840, 2160}};
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.Width << " x " << w.Height);
        EXPECT_EXIT(std::exit(LargerBlockComesFromTheHeapAgain(w.Width, w.Height)),
                    testing::ExitedWithCode(kHeld), "");
    }
}

#endif
