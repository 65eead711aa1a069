#include "platform/win/HeapSettings.h"

#include <algorithm>
#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kMiB = 1u << 20;
// A mapped block's size is its request with the library's header, rounded up to the page: a
// request one page short of a whole number of MiB is mapped as exactly that number.
constexpr std::size_t kPage = 4096;

constexpr std::size_t RoundUpToMiB(std::size_t bytes) {
    return (bytes + kMiB - 1) / kMiB * kMiB;
}

// The thresholds PrepareHeapForRepaints and PrepareHeapForWindowImage have set so far.
THeapThresholds& SetSoFar() {
    static THeapThresholds thresholds = kHeapLibraryDefaults;
    return thresholds;
}

#if defined(__GLIBC__)
void Do(const THeapStep& step) {
    switch (step.Kind) {
    case THeapStep::TKind::None:
        return;
    case THeapStep::TKind::FreeMappedBlock: {
        // Only the pointer's address is ever read: the block's pages are never touched. volatile
        // keeps the compiler from dropping the pair.
        void* volatile block = std::malloc(step.Block);
        std::free(block);
        break;
    }
    case THeapStep::TKind::Fix:
        // mallopt takes an int: the thresholds of a window image stay far below its range.
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(step.After.MappedAbove));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(step.After.TrimAbove));
        break;
    }
    SetSoFar() = step.After;
}
#endif

} // namespace

std::size_t WindowImageBytes(int64_t deviceWidth, int64_t deviceHeight) {
    if (deviceWidth <= 0 || deviceHeight <= 0) return 0;
    return static_cast<std::size_t>(deviceWidth) * static_cast<std::size_t>(deviceHeight) * 4;
}

THeapStep HeapStepForWindowImage(std::size_t imageBytes, const THeapThresholds& now) {
    THeapStep step;
    step.After = now;
    // A copy with its header and a page to spare must lie below the mapping threshold.
    if (imageBytes == 0 || imageBytes + kPage > kHeapMappedLimit) return step;
    const std::size_t mapped = RoundUpToMiB(imageBytes + std::max(imageBytes / 8, kMiB));
    const std::size_t trim = 2 * mapped;
    // Up to the limit, a copy has less room: it still lies below it.
    if (std::min(mapped, kHeapMappedLimit) <= now.MappedAbove && trim <= now.TrimAbove) return step;
    if (!now.Fixed && mapped <= kHeapMappedLimit) {
        step.Kind = THeapStep::TKind::FreeMappedBlock;
        step.Block = mapped - kPage;
        step.After = {std::max(mapped, now.MappedAbove), std::max(trim, now.TrimAbove), false};
        return step;
    }
    step.Kind = THeapStep::TKind::Fix;
    step.After = {kHeapMappedLimit, std::max({trim, 2 * kHeapMappedLimit, now.TrimAbove}), true};
    return step;
}

void PrepareHeapForRepaints() {
#if defined(__GLIBC__)
    THeapStep step;
    step.Kind = THeapStep::TKind::FreeMappedBlock;
    step.Block = kHeapStartBlock;
    const THeapThresholds now = SetSoFar();
    step.After = {std::max(kHeapStartBlock, now.MappedAbove), std::max(2 * kHeapStartBlock, now.TrimAbove),
                  now.Fixed};
    if (!now.Fixed) Do(step);
#endif
}

void PrepareHeapForWindowImage(int64_t deviceWidth, int64_t deviceHeight) {
#if defined(__GLIBC__)
    Do(HeapStepForWindowImage(WindowImageBytes(deviceWidth, deviceHeight), SetSoFar()));
#else
    (void)deviceWidth;
    (void)deviceHeight;
#endif
}

THeapThresholds HeapThresholdsSetSoFar() {
    return SetSoFar();
}
