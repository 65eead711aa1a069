/* A stand-in for a graphics driver that fails at a chosen call, preloaded into the program (x86-64).
 *
 * Every GL, GLX and EGL function the program calls goes through a trampoline of this library: the
 * functions of <GL/gl.h>, <GL/glx.h> and <EGL/egl.h> exported by name (the list is generated from
 * the headers at build time), and every address glXGetProcAddress(ARB) or eglGetProcAddress hands
 * out. A trampoline saves the argument registers, asks FaultyGLCall() what to do with the call,
 * restores the registers and jumps to the real driver's function, so no signature has to be known.
 *
 *   QUELVO_TEST_GL_FAULT_CALL=<name>  the function that fails (none: every call is the driver's)
 *   QUELVO_TEST_GL_FAULT_NTH=<n>      at its n-th call (default 1); "<n>+" at the n-th and every
 *                                     later one
 *   QUELVO_TEST_GL_FAULT_HOW=<how>    crash   a segmentation fault (the default)
 *                                     hang    the call never returns
 *                                     kill    SIGKILL to itself
 *                                     exit    exits with status 1, as a crash handler that does
 *                                             not re-raise the signal
 *                                     nothing the call does nothing and returns 0 (or NULL)
 *                                     term, int, hup, quit, usr1, usr2, alrm, pipe, xcpu, xfsz
 *                                             sends itself that signal, then makes the call
 *                                     worker  hands the call's work to a thread it starts, which
 *                                             faults while the call waits for it
 *                                     later   starts a thread that faults a while after the call
 *                                             has returned (QUELVO_TEST_GL_LATER_MS, default 300)
 *                                     pool    starts a worker thread at the function's first
 *                                             call; at the n-th call that thread faults while the
 *                                             call waits for it
 *                                     stop    stops the process (SIGSTOP), then makes the call
 *                                             once it is continued
 *                                     nextworker  as worker, the thread started through the C
 *                                             library's pthread_create looked up past the program's
 *                                             (dlsym RTLD_NEXT)
 *                                     c11worker   as worker, the thread started with thrd_create
 *                                     ctorpool    a worker started when the library was loaded (its
 *                                             constructor), before the program ran, faults when the
 *                                             call gives it work and waits
 *                                             (these three threads fault inside the C library, not
 *                                             in this library's code: only how they were started,
 *                                             or their start routine here, makes them the driver's)
 *                                     barrier a handler of the library's own, installed when it was
 *                                             loaded, recovers from the call's fault: a store to a
 *                                             page kept read-only, which the handler makes writable
 *                                             before it returns; then the call is made
 *                                     probe   the same with a read of a page that cannot be read,
 *                                             out of which the handler jumps with siglongjmp
 *                                     sent-kill, sent-queue, sent-tgkill  another process sends
 *                                             the calling thread SIGSEGV (kill, sigqueue, tgkill),
 *                                             and the call waits for it
 *   QUELVO_TEST_GL_DELAY_US=<us>      every call sleeps that long first: a slow but healthy driver
 *   QUELVO_TEST_GL_COUNT_FILE=<path>  the functions called, one "<name> <calls>" line each in the
 *                                     order of their first calls, rewritten at each function's
 *                                     first call and at the end (replaced whole, never half
 *                                     written) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <threads.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "the stand-in driver's trampolines are x86-64 code"
#endif

typedef void (*TFunction)(void);
typedef TFunction (*TGetProcAddress)(const char* name);

#define QUELVO_STRING(x) #x
#define QUELVO_STRING_OF(x) QUELVO_STRING(x)

/* Slot layout: the exported functions, then the three getters (which are C functions below, their
 * slots only count them), then a pool for the addresses the getters hand out. Each slot is one
 * 16-byte trampoline at FaultyGLSlots + 16 * index. The generated list holds QUELVO_GL_EXPORTED,
 * the count, and QUELVO_GL_NAME(<index>, <name>) lines where QUELVO_GL_NAME is defined. */
#include "FaultyGLDriverNames.h"
#define QUELVO_GL_GETTERS 3
#define QUELVO_GL_POOL 4096
enum { Getters = QUELVO_GL_GETTERS, Pool = QUELVO_GL_POOL };
enum { FirstGetter = QUELVO_GL_EXPORTED, FirstPooled = QUELVO_GL_EXPORTED + Getters,
       Slots = QUELVO_GL_EXPORTED + Getters + Pool };

__asm__(".text\n"
        ".balign 16\n"
        ".globl FaultyGLSlots\n.hidden FaultyGLSlots\n"
        "FaultyGLSlots:\n"
#define QUELVO_GL_NAME(index, name)                                                                            \
    ".globl " #name "\n.type " #name ", @function\n.balign 16\n" #name ":\n"                                   \
    "movl $" #index ", %r11d\njmp FaultyGLTrampoline\n"
#include "FaultyGLDriverNames.h"
#undef QUELVO_GL_NAME
        /* The getters' slots and the pool, numbered on. */
        ".set faulty_gl_slot, " QUELVO_STRING_OF(QUELVO_GL_EXPORTED) "\n"
        ".rept " QUELVO_STRING_OF(QUELVO_GL_GETTERS) " + " QUELVO_STRING_OF(QUELVO_GL_POOL) "\n"
        ".balign 16\n"
        "movl $faulty_gl_slot, %r11d\n"
        "jmp FaultyGLTrampoline\n"
        ".set faulty_gl_slot, faulty_gl_slot + 1\n"
        ".endr\n"
        /* The common body: the caller's arguments (integer, vector, and al's count of vector
         * arguments) kept across the check, the stack as the caller left it for the real function. */
        ".balign 16\n"
        ".globl FaultyGLTrampoline\n.hidden FaultyGLTrampoline\n.type FaultyGLTrampoline, @function\n"
        "FaultyGLTrampoline:\n"
        "push %rbp\n"
        "mov %rsp, %rbp\n"
        "sub $192, %rsp\n"
        "mov %rdi, 0(%rsp)\nmov %rsi, 8(%rsp)\nmov %rdx, 16(%rsp)\nmov %rcx, 24(%rsp)\n"
        "mov %r8, 32(%rsp)\nmov %r9, 40(%rsp)\nmov %rax, 48(%rsp)\n"
        "movdqu %xmm0, 64(%rsp)\nmovdqu %xmm1, 80(%rsp)\nmovdqu %xmm2, 96(%rsp)\nmovdqu %xmm3, 112(%rsp)\n"
        "movdqu %xmm4, 128(%rsp)\nmovdqu %xmm5, 144(%rsp)\nmovdqu %xmm6, 160(%rsp)\nmovdqu %xmm7, 176(%rsp)\n"
        "mov %r11d, %edi\n"
        "call FaultyGLCall\n"
        "mov %rax, %r11\n"
        "mov 0(%rsp), %rdi\nmov 8(%rsp), %rsi\nmov 16(%rsp), %rdx\nmov 24(%rsp), %rcx\n"
        "mov 32(%rsp), %r8\nmov 40(%rsp), %r9\nmov 48(%rsp), %rax\n"
        "movdqu 64(%rsp), %xmm0\nmovdqu 80(%rsp), %xmm1\nmovdqu 96(%rsp), %xmm2\nmovdqu 112(%rsp), %xmm3\n"
        "movdqu 128(%rsp), %xmm4\nmovdqu 144(%rsp), %xmm5\nmovdqu 160(%rsp), %xmm6\nmovdqu 176(%rsp), %xmm7\n"
        "leave\n"
        "jmp *%r11\n"
        ".size FaultyGLTrampoline, .-FaultyGLTrampoline\n"
        /* A call that does nothing: 0 in the integer and the first vector return register. */
        ".balign 16\n"
        ".globl FaultyGLNothing\n.hidden FaultyGLNothing\n.type FaultyGLNothing, @function\n"
        "FaultyGLNothing:\n"
        "xor %eax, %eax\n"
        "pxor %xmm0, %xmm0\n"
        "ret\n"
        ".size FaultyGLNothing, .-FaultyGLNothing\n");

__attribute__((visibility("hidden"))) extern const char FaultyGLSlots[];
__attribute__((visibility("hidden"))) extern const char FaultyGLNothing[];

static TFunction SlotAddress(unsigned slot) {
    TFunction function;
    const char* address = FaultyGLSlots + 16 * (size_t)slot;
    memcpy(&function, &address, sizeof function);
    return function;
}

static TFunction Nothing(void) {
    TFunction function;
    const char* address = FaultyGLNothing;
    memcpy(&function, &address, sizeof function);
    return function;
}

static const char* const kExported[QUELVO_GL_EXPORTED] = {
#define QUELVO_GL_NAME(index, name) #name,
#include "FaultyGLDriverNames.h"
#undef QUELVO_GL_NAME
};
static const char* const kGetters[Getters] = {"glXGetProcAddressARB", "glXGetProcAddress", "eglGetProcAddress"};

enum THow { HowCrash, HowHang, HowKill, HowExit, HowNothing, HowSignal, HowWorker, HowLater, HowPool, HowStop,
            HowNextWorker, HowC11Worker, HowCtorPool, HowBarrier, HowProbe, HowSent };

/* The choice, read once when the library is loaded. */
static struct {
    const char* Call;
    unsigned long Nth;
    int AndLater;
    enum THow How;
    int Signal;
    unsigned long DelayUs;
    unsigned long LaterMs;
    const char* CountFile;
} Choice;

/* Per slot: its function's name, the real address (set once), its calls, and whether it fails. */
static const char* Names[Slots];
static TFunction Real[Slots];
static unsigned long Calls[Slots];
static int Fails[Slots];
static unsigned Pooled; /* pool slots handed out, under Lock */
static unsigned Order[Slots];
static unsigned Ordered; /* slots in Order, under Lock */
static pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;

static void Say(const char* text) {
    const char prefix[] = "faulty GL stand-in: ";
    if (write(2, prefix, sizeof prefix - 1) < 0 || write(2, text, strlen(text)) < 0 || write(2, "\n", 1) < 0)
        return;
}

static void Name(unsigned slot, const char* name) {
    Names[slot] = name;
    Fails[slot] = Choice.Call && strcmp(Choice.Call, name) == 0;
}


static void Crash(void);
static void CrashInTheCLibrary(void);
static void StartThread(void* (*body)(void*), int wait);

/* The pooled worker: started at the failing function's first call (pool) or when the library is
 * loaded (ctorpool); it faults when it is given work. */
static pthread_mutex_t PoolLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t PoolWork = PTHREAD_COND_INITIALIZER;
static int PoolStarted, PoolHasWork;

static void* PoolWorker(void* unused) {
    (void)unused;
    pthread_mutex_lock(&PoolLock);
    while (!PoolHasWork) pthread_cond_wait(&PoolWork, &PoolLock);
    pthread_mutex_unlock(&PoolLock);
    if (Choice.How == HowCtorPool) CrashInTheCLibrary();
    Crash();
    return NULL;
}

static void StartPoolNow(void) {
    pthread_mutex_lock(&PoolLock);
    const int start = !PoolStarted;
    PoolStarted = 1;
    pthread_mutex_unlock(&PoolLock);
    if (start) StartThread(PoolWorker, 0);
}

/* The recovering handler's pages: one kept read-only (barrier), one that cannot be read (probe). */
static char* Guarded;
static size_t GuardedSize;
static sigjmp_buf ProbeJump;
static volatile sig_atomic_t Probing;

static void Recover(int number, siginfo_t* info, void* context) {
    (void)context;
    const char* address = (const char*)info->si_addr;
    if (number == SIGSEGV && Guarded && address >= Guarded && address < Guarded + 2 * GuardedSize) {
        if (Probing) {
            Probing = 0;
            siglongjmp(ProbeJump, 1);
        }
        mprotect(Guarded, GuardedSize, PROT_READ | PROT_WRITE);
        return;
    }
    /* Not ours: the fault's default action once this returns. */
    signal(number, SIG_DFL);
}

static void InstallRecoveringHandler(void) {
    GuardedSize = (size_t)sysconf(_SC_PAGESIZE);
    void* pages = mmap(NULL, 2 * GuardedSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    Guarded = (char*)pages;
    mprotect(Guarded + GuardedSize, GuardedSize, PROT_NONE);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = Recover;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, NULL);
}

/* The call's fault that the handler recovers from; each time anew. */
static void RecoveredFault(void) {
    if (!Guarded) {
        Say("no guarded pages");
        return;
    }
    if (Choice.How == HowBarrier) {
        mprotect(Guarded, GuardedSize, PROT_READ);
        *(volatile char*)Guarded = 1;
        return;
    }
    if (sigsetjmp(ProbeJump, 1) == 0) {
        Probing = 1;
        (void)*(volatile char*)(Guarded + GuardedSize);
        Say("the probe read a page that cannot be read");
    }
}

/* Another process sends the calling thread SIGSEGV, and the call waits for it. */
static void SentFault(int how) {
    const pid_t process = getpid();
    const pid_t thread = (pid_t)syscall(SYS_gettid);
    const pid_t sender = fork();
    if (sender == 0) {
        if (how == 0) kill(process, SIGSEGV);
        else if (how == 1) {
            union sigval value;
            value.sival_int = 0;
            sigqueue(process, SIGSEGV, value);
        } else syscall(SYS_tgkill, process, thread, SIGSEGV);
        _exit(0);
    }
    if (sender > 0) waitpid(sender, NULL, 0);
    for (;;) pause();
}

__attribute__((constructor)) static void ReadChoice(void) {
    static const struct {
        const char* Name;
        enum THow How;
        int Signal;
    } hows[] = {{"crash", HowCrash, 0},   {"hang", HowHang, 0},           {"kill", HowKill, 0},
                {"exit", HowExit, 0},     {"nothing", HowNothing, 0},     {"term", HowSignal, SIGTERM},
                {"int", HowSignal, SIGINT}, {"hup", HowSignal, SIGHUP},   {"quit", HowSignal, SIGQUIT},
                {"usr1", HowSignal, SIGUSR1}, {"usr2", HowSignal, SIGUSR2}, {"alrm", HowSignal, SIGALRM},
                {"pipe", HowSignal, SIGPIPE}, {"xcpu", HowSignal, SIGXCPU}, {"xfsz", HowSignal, SIGXFSZ},
                {"worker", HowWorker, 0}, {"later", HowLater, 0}, {"pool", HowPool, 0}, {"stop", HowStop, 0},
                {"nextworker", HowNextWorker, 0}, {"c11worker", HowC11Worker, 0}, {"ctorpool", HowCtorPool, 0},
                {"barrier", HowBarrier, 0}, {"probe", HowProbe, 0}, {"sent-kill", HowSent, 0},
                {"sent-queue", HowSent, 1}, {"sent-tgkill", HowSent, 2}};
    const char* call = getenv("QUELVO_TEST_GL_FAULT_CALL");
    Choice.Call = call && *call ? call : NULL;
    Choice.Nth = 1;
    const char* nth = getenv("QUELVO_TEST_GL_FAULT_NTH");
    if (nth && *nth) {
        char* end = NULL;
        const unsigned long n = strtoul(nth, &end, 10);
        if (n > 0) Choice.Nth = n;
        Choice.AndLater = end && *end == '+';
    }
    const char* how = getenv("QUELVO_TEST_GL_FAULT_HOW");
    for (size_t i = 0; how && i < sizeof hows / sizeof hows[0]; ++i)
        if (strcmp(how, hows[i].Name) == 0) {
            Choice.How = hows[i].How;
            Choice.Signal = hows[i].Signal;
        }
    const char* delay = getenv("QUELVO_TEST_GL_DELAY_US");
    if (delay) Choice.DelayUs = strtoul(delay, NULL, 10);
    const char* later = getenv("QUELVO_TEST_GL_LATER_MS");
    Choice.LaterMs = later && *later ? strtoul(later, NULL, 10) : 300;
    const char* countFile = getenv("QUELVO_TEST_GL_COUNT_FILE");
    Choice.CountFile = countFile && *countFile ? countFile : NULL;
    for (unsigned i = 0; i < QUELVO_GL_EXPORTED; ++i) Name(i, kExported[i]);
    for (unsigned i = 0; i < Getters; ++i) Name(FirstGetter + i, kGetters[i]);
    if (Choice.How == HowCtorPool) StartPoolNow();
    if (Choice.How == HowBarrier || Choice.How == HowProbe) InstallRecoveringHandler();
}

/* The count file replaced whole with the calls so far; under Lock. A process that called nothing
 * (a helper program that inherited the preload) leaves it to the one that did. */
static void WriteCounts(void) {
    if (!Choice.CountFile || Ordered == 0) return;
    char temporary[4096];
    if (snprintf(temporary, sizeof temporary, "%s.%d.tmp", Choice.CountFile, (int)getpid()) >= (int)sizeof temporary)
        return;
    FILE* out = fopen(temporary, "w");
    if (!out) return;
    for (unsigned i = 0; i < Ordered; ++i)
        fprintf(out, "%s %lu\n", Names[Order[i]], __atomic_load_n(&Calls[Order[i]], __ATOMIC_RELAXED));
    if (fclose(out) == 0) rename(temporary, Choice.CountFile);
    else unlink(temporary);
}

__attribute__((destructor)) static void WriteCountsAtTheEnd(void) {
    pthread_mutex_lock(&Lock);
    WriteCounts();
    pthread_mutex_unlock(&Lock);
}

static TFunction RealGetter(const char* getter) {
    TGetProcAddress next = NULL;
    void* symbol = dlsym(RTLD_NEXT, getter);
    memcpy(&next, &symbol, sizeof next);
    TFunction function;
    memcpy(&function, &next, sizeof function);
    return function;
}

/* The real function of a slot: the one a getter handed out, else the next library's symbol, else
 * the real GLX getter's. */
static TFunction RealOf(unsigned slot) {
    TFunction real = __atomic_load_n(&Real[slot], __ATOMIC_ACQUIRE);
    if (real) return real;
    if (slot >= FirstGetter && slot < FirstPooled) real = RealGetter(Names[slot]);
    else {
        void* symbol = dlsym(RTLD_NEXT, Names[slot]);
        memcpy(&real, &symbol, sizeof real);
        if (!real) {
            TGetProcAddress getter = NULL;
            TFunction getterFunction = RealGetter("glXGetProcAddressARB");
            memcpy(&getter, &getterFunction, sizeof getter);
            if (getter) real = getter(Names[slot]);
        }
    }
    if (!real) {
        Say("no real function, the call does nothing:");
        Say(Names[slot]);
        real = Nothing();
    }
    __atomic_store_n(&Real[slot], real, __ATOMIC_RELEASE);
    return real;
}

static void Crash(void) {
    static int* volatile nowhere = NULL;
    *nowhere = 1;
    abort();
}

/* A fault whose instruction lies in the C library: a store through a null pointer by memset,
 * called through a pointer the compiler cannot see through. */
static void CrashInTheCLibrary(void) {
    void* (*volatile set)(void*, int, size_t) = memset;
    set(NULL, 0, 64);
    abort();
}

/* The driver's own threads: one that faults at once, one that faults a while later, and a pooled
 * worker that faults when it is given work. */
static void* FaultNow(void* unused) {
    (void)unused;
    Crash();
    return NULL;
}

static void* FaultLater(void* unused) {
    (void)unused;
    struct timespec delay = {(time_t)(Choice.LaterMs / 1000), (long)(Choice.LaterMs % 1000) * 1000000};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
    Crash();
    return NULL;
}

static void StartThread(void* (*body)(void*), int wait) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, body, NULL) != 0) {
        Say("no thread could be started");
        return;
    }
    if (wait) pthread_join(thread, NULL);
    else pthread_detach(thread);
}

/* A worker started past the program's pthread_create (the C library's, looked up after it), or
 * with thrd_create; the call waits for it. */
static void StartThreadPastTheProgram(void* (*body)(void*)) {
    typedef int (*TCreate)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    TCreate create = NULL;
    void* symbol = dlsym(RTLD_NEXT, "pthread_create");
    memcpy(&create, &symbol, sizeof create);
    pthread_t thread;
    if (!create || create(&thread, NULL, body, NULL) != 0) {
        Say("no thread could be started past the program");
        return;
    }
    pthread_join(thread, NULL);
}

static void* FaultNowInTheCLibrary(void* unused) {
    (void)unused;
    CrashInTheCLibrary();
    return NULL;
}

static int FaultNowC11(void* unused) {
    (void)unused;
    CrashInTheCLibrary();
    return 0;
}

static void StartC11Thread(void) {
    thrd_t thread;
    if (thrd_create(&thread, FaultNowC11, NULL) != thrd_success) {
        Say("no thread could be started");
        return;
    }
    thrd_join(thread, NULL);
}

/* What a call of the slot's function does: counted, maybe delayed or failed; returns the address
 * the trampoline goes on to. */
__attribute__((visibility("hidden"))) TFunction FaultyGLCall(unsigned slot) {
    const unsigned long calls = __atomic_add_fetch(&Calls[slot], 1, __ATOMIC_RELAXED);
    if (calls == 1 && Choice.CountFile) {
        pthread_mutex_lock(&Lock);
        Order[Ordered++] = slot;
        WriteCounts();
        pthread_mutex_unlock(&Lock);
    }
    if (Choice.DelayUs) {
        struct timespec delay = {(time_t)(Choice.DelayUs / 1000000), (long)(Choice.DelayUs % 1000000) * 1000};
        while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
        }
    }
    if (Fails[slot] && Choice.How == HowPool && calls == 1) StartPoolNow();
    if (!Fails[slot] || calls < Choice.Nth || (calls > Choice.Nth && !Choice.AndLater)) return RealOf(slot);
    switch (Choice.How) {
    case HowCrash:
        Crash();
        break;
    case HowHang:
        for (;;) pause();
    case HowKill:
        raise(SIGKILL);
        break;
    case HowExit:
        _exit(1);
    case HowNothing:
        return Nothing();
    case HowSignal:
        raise(Choice.Signal);
        break;
    case HowWorker:
        StartThread(FaultNow, 1);
        break;
    case HowLater:
        StartThread(FaultLater, 0);
        break;
    case HowPool:
        pthread_mutex_lock(&PoolLock);
        PoolHasWork = 1;
        pthread_cond_signal(&PoolWork);
        pthread_mutex_unlock(&PoolLock);
        for (;;) pause(); /* waits for the work, which never comes back */
    case HowStop:
        raise(SIGSTOP);
        break;
    case HowNextWorker:
        StartThreadPastTheProgram(FaultNowInTheCLibrary);
        break;
    case HowC11Worker:
        StartC11Thread();
        break;
    case HowCtorPool:
        pthread_mutex_lock(&PoolLock);
        PoolHasWork = 1;
        pthread_cond_signal(&PoolWork);
        pthread_mutex_unlock(&PoolLock);
        for (;;) pause();
    case HowBarrier:
    case HowProbe:
        RecoveredFault();
        break;
    case HowSent:
        SentFault(Choice.Signal);
        break;
    }
    return RealOf(slot);
}

static TFunction OwnGetter(unsigned getter);

/* The slot of a function a getter hands out: the exported one of that name, else one of the pool
 * (the same for the same name). NULL stays NULL: the driver does not have the function. */
static TFunction Wrapped(const char* name, TFunction real) {
    if (!name || !real) return real;
    for (unsigned i = 0; i < Getters; ++i)
        if (strcmp(name, kGetters[i]) == 0) return OwnGetter(i);
    pthread_mutex_lock(&Lock);
    unsigned slot = Slots;
    for (unsigned i = 0; i < QUELVO_GL_EXPORTED && slot == Slots; ++i)
        if (strcmp(name, Names[i]) == 0) slot = i;
    for (unsigned i = FirstPooled; i < FirstPooled + Pooled && slot == Slots; ++i)
        if (strcmp(name, Names[i]) == 0) slot = i;
    if (slot == Slots && Pooled < Pool) {
        char* copy = strdup(name);
        if (copy) {
            slot = FirstPooled + Pooled++;
            Name(slot, copy);
        }
    }
    if (slot != Slots && !__atomic_load_n(&Real[slot], __ATOMIC_ACQUIRE))
        __atomic_store_n(&Real[slot], real, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&Lock);
    if (slot == Slots) {
        Say("no slot left, handed out unguarded:");
        Say(name);
        return real;
    }
    return SlotAddress(slot);
}

/* A getter's call: counted and failed as any, then the real getter asked and its answer wrapped. */
static TFunction Get(unsigned getter, const char* name) {
    const unsigned slot = FirstGetter + getter;
    TFunction call = FaultyGLCall(slot);
    TGetProcAddress real;
    memcpy(&real, &call, sizeof real);
    return call == Nothing() ? NULL : Wrapped(name, real(name));
}

TFunction glXGetProcAddressARB(const unsigned char* name) { return Get(0, (const char*)name); }
TFunction glXGetProcAddress(const unsigned char* name) { return Get(1, (const char*)name); }
TFunction eglGetProcAddress(const char* name) { return Get(2, name); }

static TFunction OwnGetter(unsigned getter) {
    TFunction (*const arb)(const unsigned char*) = glXGetProcAddressARB;
    TFunction (*const glx)(const unsigned char*) = glXGetProcAddress;
    TFunction (*const egl)(const char*) = eglGetProcAddress;
    TFunction function;
    if (getter == 0) memcpy(&function, &arb, sizeof function);
    else if (getter == 1) memcpy(&function, &glx, sizeof function);
    else memcpy(&function, &egl, sizeof function);
    return function;
}
