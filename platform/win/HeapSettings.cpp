#include "platform/win/HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void PrepareHeapForRepaints() {
#if defined(__GLIBC__)
    // Only the pointer's address is ever read: the block's pages are never touched. volatile keeps
    // the compiler from dropping the pair.
    void* volatile block = std::malloc(kHeapStartBlock);
    std::free(block);
#endif
}

void GiveFreedHeapBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
