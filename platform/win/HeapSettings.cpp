#include "platform/win/HeapSettings.h"

#include <algorithm>
#include <array>
#include <cstdlib> // defines __GLIBC__ with the GNU C library

void PrepareHeapForRepaints() {
#if defined(__GLIBC__)
    // Only the pointer's address is ever read: the block's pages are never touched. volatile keeps
    // the compiler from dropping the pair.
    void* volatile block = std::malloc(kHeapStartBlock);
    std::free(block);
#endif
}

void PrepareHeapForSmallBlocks(std::size_t Bytes) {
#if defined(__GLIBC__)
    constexpr std::size_t block = 256u << 10;
    constexpr std::size_t page = 4096;
    constexpr std::size_t most = kHeapStartBlock * 3 / 2;
    std::array<void*, most / block> blocks{};
    const std::size_t count = std::min(Bytes, most) / block;
    std::size_t taken = 0;
    for (; taken < count; ++taken) {
        blocks[taken] = std::malloc(block);
        if (!blocks[taken]) break;
        // Volatile writes: a block only written and freed may otherwise be dropped whole.
        volatile char* bytes = static_cast<char*>(blocks[taken]);
        for (std::size_t at = 0; at < block; at += page) bytes[at] = 0;
    }
    while (taken > 0) std::free(blocks[--taken]);
#else
    (void)Bytes;
#endif
}
