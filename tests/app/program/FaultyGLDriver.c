/* A stand-in for a graphics driver that fails at a chosen point, preloaded into the program. The
 * variable QUELVO_TEST_GL_FAULT chooses the point:
 *   context      (or unset) every GLX and EGL context creation raises SIGSEGV;
 *   hang         every context creation sleeps for ten minutes;
 *   draw         glClear, glDrawArrays and glBegin raise SIGSEGV: a context stands, the first
 *                frame brings the crash;
 *   multisample  glRenderbufferStorageMultisample and glBlitFramebuffer (and their EXT names)
 *                raise SIGSEGV;
 *   read         glReadPixels raises SIGSEGV: a frame or a picture read back;
 *   readhang     glReadPixels sleeps for ten minutes;
 *   renderbuffer glRenderbufferStorage (and its EXT name) raises SIGSEGV: a render buffer without
 *                samples (a picture buffer's depth and stencil);
 *   drawhang     glClear sleeps for ten minutes: the first frame or picture hangs.
 * With QUELVO_TEST_GL_FAULT_EXIT set, a failing call exits with status 1 instead of raising the
 * signal, as a crash handler does that does not re-raise it.
 * The function fails whether called by name or through the address that glXGetProcAddress(ARB)
 * or eglGetProcAddress hands out (as Qt asks for most of them). Every other call, and every call
 * outside the chosen point, is the real driver's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*TFunction)(void);
typedef TFunction (*TGetProcAddress)(const char* name);

enum TFault { FaultContext, FaultHang, FaultDraw, FaultMultisample, FaultRead, FaultReadHang, FaultRenderbuffer,
              FaultDrawHang };

static enum TFault Fault(void) {
    static const struct {
        const char* Name;
        enum TFault Fault;
    } faults[] = {{"hang", FaultHang},         {"draw", FaultDraw},         {"multisample", FaultMultisample},
                  {"read", FaultRead},         {"readhang", FaultReadHang},
                  {"renderbuffer", FaultRenderbuffer}, {"drawhang", FaultDrawHang}};
    const char* fault = getenv("QUELVO_TEST_GL_FAULT");
    for (size_t i = 0; fault && i < sizeof faults / sizeof faults[0]; ++i)
        if (strcmp(fault, faults[i].Name) == 0) return faults[i].Fault;
    return FaultContext;
}

static void Crash(void) {
    if (getenv("QUELVO_TEST_GL_FAULT_EXIT")) _exit(1);
    raise(SIGSEGV);
}

static void Hang(void) {
    struct timespec left = {600, 0};
    while (nanosleep(&left, &left) != 0) {
    }
}

/* The real driver's function of that name: through its own glXGetProcAddressARB, else by symbol. */
static TFunction Real(const char* name) {
    TGetProcAddress next = NULL;
    void* symbol = dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    memcpy(&next, &symbol, sizeof next);
    TFunction function = next ? next(name) : NULL;
    if (!function) {
        symbol = dlsym(RTLD_NEXT, name);
        memcpy(&function, &symbol, sizeof function);
    }
    return function;
}

/* A context creation: crashes or hangs, or is the real driver's. */
#define CONTEXT_CREATION(name, parameters, arguments)                                                          \
    void* name parameters {                                                                                    \
        if (Fault() == FaultContext) Crash();                                                                  \
        if (Fault() == FaultHang) Hang();                                                                      \
        typedef void* (*TReal) parameters;                                                                     \
        TFunction real = Real(#name);                                                                          \
        TReal call;                                                                                            \
        memcpy(&call, &real, sizeof call);                                                                     \
        return call ? call arguments : NULL;                                                                   \
    }

CONTEXT_CREATION(glXCreateContext, (void* display, void* visual, void* share, int direct),
                 (display, visual, share, direct))
CONTEXT_CREATION(glXCreateNewContext, (void* display, void* config, int type, void* share, int direct),
                 (display, config, type, share, direct))
CONTEXT_CREATION(glXCreateContextAttribsARB,
                 (void* display, void* config, void* share, int direct, const int* attributes),
                 (display, config, share, direct, attributes))

void* eglCreateContext(void* display, void* config, void* share, const int* attributes) {
    if (Fault() == FaultContext) Crash();
    if (Fault() == FaultHang) Hang();
    typedef void* (*TReal)(void*, void*, void*, const int*);
    void* symbol = dlsym(RTLD_NEXT, "eglCreateContext");
    TReal call;
    memcpy(&call, &symbol, sizeof call);
    return call ? call(display, config, share, attributes) : NULL;
}

/* A drawing call of the given fault: crashes at that fault, else is the real driver's. */
#define DRAWING_CALL(fault, name, parameters, arguments)                                                       \
    void name parameters {                                                                                     \
        if (Fault() == fault) Crash();                                                                         \
        typedef void(*TReal) parameters;                                                                       \
        TFunction real = Real(#name);                                                                          \
        TReal call;                                                                                            \
        memcpy(&call, &real, sizeof call);                                                                     \
        if (call) call arguments;                                                                              \
    }

void glClear(unsigned mask) {
    if (Fault() == FaultDraw) Crash();
    if (Fault() == FaultDrawHang) Hang();
    typedef void (*TReal)(unsigned);
    TFunction real = Real("glClear");
    TReal call;
    memcpy(&call, &real, sizeof call);
    if (call) call(mask);
}
DRAWING_CALL(FaultDraw, glDrawArrays, (unsigned mode, int first, int count), (mode, first, count))
DRAWING_CALL(FaultDraw, glBegin, (unsigned mode), (mode))
DRAWING_CALL(FaultMultisample, glRenderbufferStorageMultisample,
             (unsigned target, int samples, unsigned format, int width, int height),
             (target, samples, format, width, height))
DRAWING_CALL(FaultMultisample, glRenderbufferStorageMultisampleEXT,
             (unsigned target, int samples, unsigned format, int width, int height),
             (target, samples, format, width, height))
DRAWING_CALL(FaultMultisample, glBlitFramebuffer,
             (int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1, unsigned mask, unsigned filter),
             (x0, y0, x1, y1, u0, v0, u1, v1, mask, filter))
DRAWING_CALL(FaultMultisample, glBlitFramebufferEXT,
             (int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1, unsigned mask, unsigned filter),
             (x0, y0, x1, y1, u0, v0, u1, v1, mask, filter))

DRAWING_CALL(FaultRenderbuffer, glRenderbufferStorage, (unsigned target, unsigned format, int width, int height),
             (target, format, width, height))
DRAWING_CALL(FaultRenderbuffer, glRenderbufferStorageEXT,
             (unsigned target, unsigned format, int width, int height), (target, format, width, height))

void glReadPixels(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels) {
    if (Fault() == FaultRead) Crash();
    if (Fault() == FaultReadHang) Hang();
    typedef void (*TReal)(int, int, int, int, unsigned, unsigned, void*);
    TFunction real = Real("glReadPixels");
    TReal call;
    memcpy(&call, &real, sizeof call);
    if (call) call(x, y, width, height, format, type, pixels);
}

/* This stand-in's function of that name, or NULL. */
static TFunction OwnFunction(const char* name) {
    static const struct {
        const char* Name;
        TFunction Function;
    } own[] = {
        {"glXCreateContext", (TFunction)glXCreateContext},
        {"glXCreateNewContext", (TFunction)glXCreateNewContext},
        {"glXCreateContextAttribsARB", (TFunction)glXCreateContextAttribsARB},
        {"eglCreateContext", (TFunction)eglCreateContext},
        {"glClear", (TFunction)glClear},
        {"glDrawArrays", (TFunction)glDrawArrays},
        {"glBegin", (TFunction)glBegin},
        {"glRenderbufferStorageMultisample", (TFunction)glRenderbufferStorageMultisample},
        {"glRenderbufferStorageMultisampleEXT", (TFunction)glRenderbufferStorageMultisampleEXT},
        {"glBlitFramebuffer", (TFunction)glBlitFramebuffer},
        {"glBlitFramebufferEXT", (TFunction)glBlitFramebufferEXT},
        {"glRenderbufferStorage", (TFunction)glRenderbufferStorage},
        {"glRenderbufferStorageEXT", (TFunction)glRenderbufferStorageEXT},
        {"glReadPixels", (TFunction)glReadPixels},
    };
    for (size_t i = 0; i < sizeof own / sizeof own[0]; ++i)
        if (strcmp(name, own[i].Name) == 0) return own[i].Function;
    return NULL;
}

/* The real driver's getter of that name, asked for the name. */
static TFunction RealThrough(const char* getter, const char* name) {
    TGetProcAddress next = NULL;
    void* symbol = dlsym(RTLD_NEXT, getter);
    memcpy(&next, &symbol, sizeof next);
    return next ? next(name) : NULL;
}

TFunction glXGetProcAddressARB(const unsigned char* name) {
    TFunction own = OwnFunction((const char*)name);
    return own ? own : RealThrough("glXGetProcAddressARB", (const char*)name);
}

TFunction glXGetProcAddress(const unsigned char* name) {
    TFunction own = OwnFunction((const char*)name);
    return own ? own : RealThrough("glXGetProcAddress", (const char*)name);
}

TFunction eglGetProcAddress(const char* name) {
    TFunction own = OwnFunction(name);
    return own ? own : RealThrough("eglGetProcAddress", name);
}
