/* A library preloaded beside the graphics driver, for the tests of whose code is the driver's.
 * Built twice: as a memory probe's (its own functions, and a graphics function it only uses), and
 * with QUELVO_DEFINES_GL as an interposer of the driver's calls (it defines glXGetProcAddressARB). */
#include <stddef.h>

typedef void (*TFunction)(void);

/* Used, not defined: a library that calls into the driver is not the driver for that. */
extern void glFlush(void);

static volatile int Touched;
const int QuelvoPreloadedData[64] = {1};

void QuelvoPreloadedCode(void) {
    Touched = Touched + 1;
    if (Touched < 0) glFlush();
}

#ifdef QUELVO_DEFINES_GL
TFunction glXGetProcAddressARB(const unsigned char* name) {
    (void)name;
    return NULL;
}
#endif
