/* A stand-in for a graphics driver that crashes while it makes a context: preloaded into the
 * program, every GLX and EGL context creation raises SIGSEGV, whether called by name or through
 * the address that glXGetProcAddress(ARB) or eglGetProcAddress hands out (as Qt asks for
 * glXCreateContextAttribsARB). Every other GL function is the real driver's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>

typedef void (*TFunction)(void);
typedef TFunction (*TGetProcAddress)(const char* name);

static void* Crash(void) {
    raise(SIGSEGV);
    return NULL;
}

void* glXCreateContext(void* display, void* visual, void* share, int direct) {
    (void)display, (void)visual, (void)share, (void)direct;
    return Crash();
}

void* glXCreateNewContext(void* display, void* config, int type, void* share, int direct) {
    (void)display, (void)config, (void)type, (void)share, (void)direct;
    return Crash();
}

void* glXCreateContextAttribsARB(void* display, void* config, void* share, int direct, const int* attributes) {
    (void)display, (void)config, (void)share, (void)direct, (void)attributes;
    return Crash();
}

void* eglCreateContext(void* display, void* config, void* share, const int* attributes) {
    (void)display, (void)config, (void)share, (void)attributes;
    return Crash();
}

/* The crashing function of that name, or NULL. */
static TFunction CrashingFunction(const char* name) {
    if (strcmp(name, "glXCreateContext") == 0) return (TFunction)glXCreateContext;
    if (strcmp(name, "glXCreateNewContext") == 0) return (TFunction)glXCreateNewContext;
    if (strcmp(name, "glXCreateContextAttribsARB") == 0) return (TFunction)glXCreateContextAttribsARB;
    if (strcmp(name, "eglCreateContext") == 0) return (TFunction)eglCreateContext;
    return NULL;
}

/* The real driver's function of that name, through its own glXGetProcAddress(ARB) or
 * eglGetProcAddress. */
static TFunction RealFunction(const char* getter, const char* name) {
    TGetProcAddress next = NULL;
    void* symbol = dlsym(RTLD_NEXT, getter);
    memcpy(&next, &symbol, sizeof next);
    return next ? next(name) : NULL;
}

TFunction glXGetProcAddressARB(const unsigned char* name) {
    TFunction crashing = CrashingFunction((const char*)name);
    return crashing ? crashing : RealFunction("glXGetProcAddressARB", (const char*)name);
}

TFunction glXGetProcAddress(const unsigned char* name) {
    TFunction crashing = CrashingFunction((const char*)name);
    return crashing ? crashing : RealFunction("glXGetProcAddress", (const char*)name);
}

TFunction eglGetProcAddress(const char* name) {
    TFunction crashing = CrashingFunction(name);
    return crashing ? crashing : RealFunction("eglGetProcAddress", name);
}
