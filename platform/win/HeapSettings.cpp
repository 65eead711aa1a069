#include "platform/win/HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepLargeBlocksInHeap() {
#if defined(__GLIBC__)
    // The largest threshold the C library would choose itself after freeing such a block, and
    // twice it for giving the heap's free top back to the system, as it would set it then.
    constexpr int threshold = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, 2 * threshold);
#endif
}
