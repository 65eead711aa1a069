#include "platform/win/HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

void PrepareHeapForRepaints() {
#if defined(__GLIBC__)
    // Only the pointer's address is ever read: the block's pages are never touched. volatile keeps
    // the compiler from dropping the pair.
    void* volatile block = std::malloc(kHeapStartBlock);
    std::free(block);
#endif
}
