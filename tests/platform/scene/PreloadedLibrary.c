/* A library loaded beside the graphics driver, for the tests of whose code is the driver's. Built
 * as a memory probe's (its own functions, and a graphics function it only uses; also the stand-in
 * of a Vulkan driver), and with QUELVO_DEFINES naming what it defines besides:
 *   GETTER   an interposer of the driver's calls: glXGetProcAddressARB
 *   CALL     a wrapper of one call the program makes: glClear
 *   HELPER   a helper with a gl-named function of its own: glHelperVersion */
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

#define QUELVO_GETTER 1
#define QUELVO_CALL 2
#define QUELVO_HELPER 3
#if QUELVO_DEFINES == QUELVO_GETTER
TFunction glXGetProcAddressARB(const unsigned char* name) {
    (void)name;
    return NULL;
}
#elif QUELVO_DEFINES == QUELVO_CALL
void glClear(unsigned int mask) {
    Touched = (int)mask;
}
#elif QUELVO_DEFINES == QUELVO_HELPER
int glHelperVersion(void) {
    return 2;
}
#endif
