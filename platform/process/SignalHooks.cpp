// Signal hooks.
//
// A fault's hook runs before the handler that was there; the fault is taken back once its thread
// is seen past it. A handler that returns has not yet recovered: the instruction runs again, and
// may fault again (a crash reporter that hands the fault on to the default action returns too).
// The thread is seen past it at its next fault, jump or SettleReturnedFaults, or when the caller
// of RanOnPastFault saw it run on. A handler that leaves otherwise is seen as it leaves: by a jump
// (siglongjmp, longjmp) or setcontext in the jump itself (the program's own definitions come before
// the C library's in the lookup order of every library: the link exports them from the program,
// and each hands on to the C library's), by a C++ exception as it unwinds the hook's frame. A jump
// whose target lies on the stack between the jump and the hook's frame stays inside the handler (a
// probe of its own): the fault is not yet survived.
#include "platform/process/SignalHooks.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace Proc {

namespace {

constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array<int, 15> kEndingSignals = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT,   SIGUSR1,
                                                SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,
                                                SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
// A fault that comes again before its thread ran this long after the earlier handler returned
// is the same fault, not mended; a thread that ran this long since without it ran on past it.
constexpr long kAtOnceNs = 20 * 1000 * 1000;
// How long a fault waits for another thread's fault to be told.
constexpr int kTurnWaitMs = 3000;

std::atomic<TSignalHook> Hook{nullptr};
std::atomic<TSurvivedHook> SurvivedHook{nullptr};
std::atomic<TReturnedHook> ReturnedHook{nullptr};
std::atomic<TAgainHook> AgainHook{nullptr};
// The thread whose fault is being told (0: none): the process ends, or the fault is survived and
// the turn given back.
std::atomic<long> FaultTurn{0};
struct sigaction Earlier[NSIG];
bool Hooked[NSIG];
bool Installed = false;

// The alternate stack of the thread that installed the hook, where it had none of its own: a stack
// overflow there still runs it (mapped once, kept for a later install).
void* InstallersStack = nullptr;
bool InstallersStackSet = false; // set by the install, to be taken off by the removal

// What a fault on this thread left: the fault in the earlier handler now, and the last one survived.
struct TFaultKey {
    int Signal = 0;
    int Code = 0;
    const void* Address = nullptr;
    const void* Instruction = nullptr;
    bool operator==(const TFaultKey&) const = default;
};
struct TThreadFault {
    bool InEarlier = false;             // the earlier handler of this thread's fault runs...
    const char* EarlierFrame = nullptr; // ...below this frame of the hook's
    TFaultKey Fault;
    bool Told = false;     // the hook ran for Fault
    bool Returned = false; // the earlier handler returned from Fault...
    timespec ReturnedAt{}; // ...at this CPU time of the thread
};
thread_local TThreadFault ThisThread;

// The told faults whose earlier handler returned, their thread not yet seen past them: one a
// thread at most (its next fault is the same one, or it ran on past the earlier one). Thread: 0
// free, negative while being filled.
struct TReturnedFault {
    std::atomic<long> Thread{0};
    int Signal = 0;
    clockid_t Clock{};
    timespec At{};
};
TReturnedFault ReturnedFaults[64];

long ThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

void PutReturned(long thread, int signal, const timespec& at) {
    for (TReturnedFault& slot : ReturnedFaults) {
        long free = 0;
        if (!slot.Thread.compare_exchange_strong(free, -thread)) continue;
        slot.Signal = signal;
        if (pthread_getcpuclockid(pthread_self(), &slot.Clock) != 0) slot.Clock = CLOCK_THREAD_CPUTIME_ID;
        slot.At = at;
        slot.Thread.store(thread, std::memory_order_release);
        return;
    }
}

// Takes the thread's returned fault off the list: its signal, 0 where there is none (or another
// thread took it).
int TakeReturned(long thread) {
    for (TReturnedFault& slot : ReturnedFaults) {
        if (slot.Thread.load(std::memory_order_acquire) != thread) continue;
        const int signal = slot.Signal;
        long expected = thread;
        if (slot.Thread.compare_exchange_strong(expected, 0)) return signal;
    }
    return 0;
}

void TellSurvived(int signal, long thread) {
    if (TSurvivedHook survived = SurvivedHook.load()) survived(signal, thread);
}

timespec ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}

long NsBetween(const timespec& then, const timespec& now) {
    return (now.tv_sec - then.tv_sec) * 1000000000L + (now.tv_nsec - then.tv_nsec);
}
long NsSince(const timespec& then) {
    return NsBetween(then, ThreadCpuTime());
}

bool IsHandler(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN && action.sa_handler != nullptr;
}

void RunHook(int signal, const siginfo_t* info, const void* context) {
    const bool ending = IsFaultSignal(signal) || !HasEarlierHandler(signal);
    if (TSignalHook hook = Hook.load()) hook(signal, info, context, ending);
}

void LeaveEarlier();

// The earlier handler, as the system would have run it: the mask of the code it interrupted, its
// own mask and the signal (unless it asked not to be) blocked while it runs, reset first where it
// asked to run once. A handler that leaves by a C++ exception leaves the mask as the system would.
void RunEarlier(int signal, siginfo_t* info, void* context) {
    const struct sigaction earlier = Earlier[signal];
    if ((earlier.sa_flags & SA_RESETHAND) != 0) {
        Earlier[signal] = {};
        Earlier[signal].sa_handler = SIG_DFL;
    }
    sigset_t mask, before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    mask = context ? static_cast<const ucontext_t*>(context)->uc_sigmask : before;
    sigorset(&mask, &mask, &earlier.sa_mask);
    if ((earlier.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, signal);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    struct TLeaving {
        int Exceptions = std::uncaught_exceptions();
        ~TLeaving() {
            // Unwound by an exception out of the earlier handler: the thread goes on elsewhere.
            if (std::uncaught_exceptions() > Exceptions && ThisThread.InEarlier) LeaveEarlier();
        }
    } leaving;
    ThisThread.EarlierFrame = static_cast<const char*>(__builtin_frame_address(0));
    if ((earlier.sa_flags & SA_SIGINFO) != 0)
        earlier.sa_sigaction(signal, info, context);
    else
        earlier.sa_handler(signal);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void DefaultAction(int signal) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // A fault raised by the code itself comes again when the handler returns; one sent, or
    // raised by abort, is sent again.
    raise(signal);
}

// The thread left the earlier handler of its fault other than by returning (a jump, setcontext, an
// exception): it goes on elsewhere, past the fault. The hook's part is taken back, the turn given
// back.
void LeaveEarlier() {
    ThisThread.InEarlier = false;
    if (ThisThread.Told) TellSurvived(ThisThread.Fault.Signal, ThreadId());
    FaultTurn.store(0);
}

// The thread runs the program's code after a fault whose earlier handler returned: past it.
void RanOnHere() {
    if (!ThisThread.Returned || !ThisThread.Told) return;
    const long me = ThreadId();
    if (const int signal = TakeReturned(me)) TellSurvived(signal, me);
}

// Waits for the fault turn; false when another thread's fault kept it for the whole wait.
bool TakeFaultTurn(long me) {
    for (int i = 0; i < kTurnWaitMs; ++i) {
        long free = 0;
        if (FaultTurn.compare_exchange_strong(free, me)) return true;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void OnFault(int signal, siginfo_t* info, void* context) {
    TThreadFault& thread = ThisThread;
    const long me = ThreadId();
    if (thread.InEarlier || FaultTurn.load() == me) {
        // A fault of the hook or of the earlier handler while they tell this thread's fault.
        DefaultAction(signal);
        return;
    }
    const TFaultKey fault{signal, info ? info->si_code : 0, info ? info->si_addr : nullptr,
                          FaultingInstruction(context)};
    if (thread.Returned) {
        thread.Returned = false;
        // The thread's fault before this one: the same again at once was not mended (what the hook
        // told of it stands); another one, or one it was seen past, it ran on past.
        const bool same = thread.Fault == fault && NsSince(thread.ReturnedAt) < kAtOnceNs;
        const int pending = thread.Told ? TakeReturned(me) : 0;
        if (same && (pending != 0 || !thread.Told)) {
            if (!thread.Told && TakeFaultTurn(me)) RunHook(signal, info, context);
            // Told before: the program learns that it was not mended after all.
            if (TAgainHook again = AgainHook.load(); again && thread.Told && TakeFaultTurn(me)) again(signal);
            DefaultAction(signal);
            return;
        }
        if (pending != 0) TellSurvived(pending, me);
    }
    thread.Told = TakeFaultTurn(me);
    if (thread.Told) RunHook(signal, info, context);
    if (HasEarlierHandler(signal)) {
        thread.Fault = fault;
        thread.InEarlier = thread.Told;
        RunEarlier(signal, info, context);
        // It returned: it mended the fault, or the instruction faults again at once (a handler
        // that handed the fault on to the default action returns too). Not yet survived.
        thread.InEarlier = false;
        thread.Returned = true;
        thread.ReturnedAt = ThreadCpuTime();
        if (thread.Told) {
            if (TReturnedHook returned = ReturnedHook.load()) returned(signal);
            FaultTurn.store(0);
            PutReturned(me, signal, thread.ReturnedAt);
        }
        return;
    }
    DefaultAction(signal);
}

void OnSignal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    if (IsFaultSignal(signal)) {
        OnFault(signal, info, context);
    } else {
        RunHook(signal, info, context);
        errno = saved;
        // The earlier handler decides what a signal that is no fault means.
        if (HasEarlierHandler(signal))
            RunEarlier(signal, info, context);
        else
            DefaultAction(signal);
    }
    errno = saved;
}

// Whether a thread's handlers of the signal run on its alternate stack: a fault's always (the
// thread's own stack may be what overflowed); another signal's where its earlier handler asked so,
// else on the stack the system would have given that handler.
bool OnAlternateStack(int Signal, const struct sigaction& Earlier) {
    return Signal == SIGSEGV || Signal == SIGBUS || (Earlier.sa_flags & SA_ONSTACK) != 0;
}

// An alternate stack of kAlternateStackBytes with an inaccessible page below it, so that a handler
// that runs past its end faults there rather than writing over other memory; null where none can
// be mapped.
void* MapAlternateStack() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, kAlternateStackBytes + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* stack = static_cast<char*>(mapped) + page;
    if (mprotect(stack, kAlternateStackBytes, PROT_READ | PROT_WRITE) != 0) {
        munmap(mapped, kAlternateStackBytes + page);
        return nullptr;
    }
    return stack;
}
void UnmapAlternateStack(void* Stack) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    munmap(static_cast<char*>(Stack) - page, kAlternateStackBytes + page);
}

// Whether the calling thread has an alternate stack already.
bool HasAlternateStack() {
    stack_t now{};
    return sigaltstack(nullptr, &now) == 0 && (now.ss_flags & SS_DISABLE) == 0;
}
bool SetAlternateStack(void* Stack) {
    stack_t stack{};
    stack.ss_sp = Stack;
    stack.ss_size = kAlternateStackBytes;
    return sigaltstack(&stack, nullptr) == 0;
}
// Takes the calling thread's alternate stack off where it is Stack and no handler runs on it.
bool TakeAlternateStackOff(const void* Stack) {
    stack_t now{};
    if (sigaltstack(nullptr, &now) != 0 || now.ss_sp != Stack || (now.ss_flags & SS_ONSTACK) != 0)
        return false;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    return sigaltstack(&off, nullptr) == 0;
}

thread_local struct TThreadStack {
    void* Memory = nullptr;
    ~TThreadStack() {
        if (Memory && TakeAlternateStackOff(Memory)) UnmapAlternateStack(Memory);
    }
} ThreadStack;

// The C library's jumps, found once ahead (the first jump may come in a signal handler).
using TJump = void (*)(void*, int);
std::atomic<TJump> NextJumps[4];
constexpr const char* kJumpNames[4] = {"siglongjmp", "longjmp", "_longjmp", "__longjmp_chk"};

TJump NextJump(int Which) {
    TJump next = NextJumps[Which].load(std::memory_order_relaxed);
    if (!next) {
        next = reinterpret_cast<TJump>(dlsym(RTLD_NEXT, kJumpNames[Which]));
        NextJumps[Which].store(next, std::memory_order_relaxed);
    }
    return next;
}

// The stack pointer a jump buffer goes back to, where the C library's buffer can be read (glibc on
// x86-64: the pointer kept mangled with the thread's pointer guard); null elsewhere.
#if defined(__x86_64__) && defined(__GLIBC__)
const char* StackOfUnchecked(const void* Buffer) {
    std::uintptr_t guard = 0;
    asm("mov %%fs:0x30, %0" : "=r"(guard));
    std::uintptr_t kept = 0;
    std::memcpy(&kept, static_cast<const char*>(Buffer) + 6 * sizeof kept, sizeof kept);
    return reinterpret_cast<const char*>(((kept >> 0x11) | (kept << (64 - 0x11))) ^ guard);
}
// The C library's setjmp (its header is not taken in: it declares the jumps this file defines).
extern "C" int _setjmp(void* Buffer) __attribute__((returns_twice));
// Whether the buffer reads as above: a buffer set here holds a stack pointer just below this frame.
bool BuffersRead() {
    static const bool read = [] {
        alignas(16) char buffer[512];
        if (_setjmp(buffer) != 0) return false;
        const char* stack = StackOfUnchecked(buffer);
        const char* frame = static_cast<const char*>(__builtin_frame_address(0));
        return stack <= frame && frame - stack < 4096;
    }();
    return read;
}
const char* StackOf(const void* Buffer) {
    return BuffersRead() ? StackOfUnchecked(Buffer) : nullptr;
}
#else
bool BuffersRead() {
    return false;
}
const char* StackOf(const void*) {
    return nullptr;
}
#endif

[[noreturn]] void Jump(int Which, void* Buffer, int Value) {
    // A jump out of the earlier handler of this thread's fault: the process goes on elsewhere. One
    // to a place inside that handler (deeper on its stack than the hook) keeps it running.
    const char* target = StackOf(Buffer);
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const bool inside = target && target > here && target < ThisThread.EarlierFrame;
    if (ThisThread.InEarlier && !inside) LeaveEarlier();
    // A jump after a fault whose earlier handler returned: the thread ran on past it.
    RanOnHere();
    NextJump(Which)(Buffer, Value);
    std::abort();
}

// The C library's setcontext, found once ahead.
using TSetContext = int (*)(const ucontext_t*);
std::atomic<TSetContext> NextSetContextFunction{nullptr};
TSetContext NextSetContext() {
    TSetContext next = NextSetContextFunction.load(std::memory_order_relaxed);
    if (!next) {
        next = reinterpret_cast<TSetContext>(dlsym(RTLD_NEXT, "setcontext"));
        NextSetContextFunction.store(next, std::memory_order_relaxed);
    }
    return next;
}

// The stack pointer a context goes on with (null where it cannot be read).
const char* StackOfContext(const ucontext_t* Context) {
#if defined(__x86_64__)
    return reinterpret_cast<const char*>(Context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const char*>(Context->uc_mcontext.sp);
#else
    (void)Context;
    return nullptr;
#endif
}

int SetContext(const ucontext_t* Context) {
    const char* target = Context ? StackOfContext(Context) : nullptr;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const bool inside = target && target > here && target < ThisThread.EarlierFrame;
    if (ThisThread.InEarlier && !inside) LeaveEarlier();
    RanOnHere();
    const TSetContext next = NextSetContext();
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(Context);
}

// Whether the thread waits in a system call now: it left the signal handler (whose own system
// calls do not wait) and ran past the instruction that faulted.
bool WaitsInASystemCall(long Thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", Thread);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char first = 0;
    const bool read1 = read(fd, &first, 1) == 1;
    close(fd);
    // "running", "-1 ..." (waits, but not in a call: a page read in, a stop) or the call's number.
    return read1 && first >= '0' && first <= '9';
}

// Whether a thread whose fault's earlier handler returned at At (its CPU time) was seen past it:
// it ended, waits in a system call, or ran for the at-once time since with the signal still
// handled here or by the default action (either would have told the same fault again).
bool RanOnSince(long Thread, const TReturnedFault& Fault) {
    timespec now{};
    if (clock_gettime(Fault.Clock, &now) != 0) return true;
    if (NsBetween(Fault.At, now) >= kAtOnceNs) {
        struct sigaction action {};
        if (sigaction(Fault.Signal, nullptr, &action) == 0 &&
            (((action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnSignal) ||
             ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL)))
            return true;
    }
    return WaitsInASystemCall(Thread);
}

} // namespace

bool IsFaultSignal(int Signal) {
    for (int s : kFaultSignals)
        if (s == Signal) return true;
    return false;
}

bool IsEndingSignal(int Signal) {
    for (int s : kEndingSignals)
        if (s == Signal) return true;
    return Signal >= SIGRTMIN && Signal <= SIGRTMAX;
}

bool IsOwnFault(int Signal, const siginfo_t* Info) {
    if (!IsFaultSignal(Signal)) return false;
    if (Info == nullptr) return true;
    // Sent by a process (kill, sigqueue, tgkill): the process's own only when it sent it itself
    // (raise and abort are a tgkill of this process); a fault of the code (a positive code, the
    // kernel's) is the process's own.
    if (Info->si_code == SI_USER || Info->si_code == SI_QUEUE || Info->si_code == SI_TKILL)
        return Info->si_pid == getpid();
    return true;
}

const void* FaultingInstruction(const void* Context) {
    if (!Context) return nullptr;
    const auto* context = static_cast<const ucontext_t*>(Context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(context->uc_mcontext.pc);
#else
    (void)context;
    return nullptr;
#endif
}

bool HasEarlierHandler(int Signal) {
    return Signal > 0 && Signal < NSIG && IsHandler(Earlier[Signal]);
}

bool InstallSignalHook(TSignalHook HookFunction, TSurvivedHook Survived, TReturnedHook Returned,
                       TAgainHook Again) {
    Hook.store(HookFunction);
    SurvivedHook.store(Survived);
    ReturnedHook.store(Returned);
    AgainHook.store(Again);
    if (Installed) return true;
    for (int i = 0; i < 4; ++i) NextJump(i);
    NextSetContext();
    BuffersRead();
    // An alternate stack the thread had is kept.
    if (!HasAlternateStack()) {
        if (!InstallersStack) InstallersStack = MapAlternateStack();
        InstallersStackSet = InstallersStack && SetAlternateStack(InstallersStack);
    }
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    bool all = true;
    auto hook = [&](int s) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) != 0) {
            all = false;
            return;
        }
        Earlier[s] = now;
        // A signal the process was started to ignore (nohup) stays ignored.
        if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN) return;
        // A system call the signal interrupts is restarted where the earlier handler asked so (the
        // system decides it from the action installed now, before any handler runs).
        struct sigaction hooked = action;
        hooked.sa_flags |= now.sa_flags & SA_RESTART;
        if (OnAlternateStack(s, now)) hooked.sa_flags |= SA_ONSTACK;
        Hooked[s] = sigaction(s, &hooked, nullptr) == 0;
        all = Hooked[s] && all;
    };
    for (int s : kFaultSignals) hook(s);
    for (int s : kEndingSignals) hook(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) hook(s);
    Installed = true;
    return all;
}

void RemoveSignalHook() {
    if (!Installed) return;
    // Only where the hook is still the signal's handler: one installed after it (a library that
    // came later) stays.
    for (int s = 1; s < NSIG; ++s)
        if (Hooked[s]) {
            struct sigaction now {};
            if (sigaction(s, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0 &&
                now.sa_sigaction == OnSignal)
                sigaction(s, &Earlier[s], nullptr);
            Hooked[s] = false;
        }
    if (InstallersStackSet) TakeAlternateStackOff(InstallersStack);
    InstallersStackSet = false;
    Installed = false;
    Hook.store(nullptr);
    SurvivedHook.store(nullptr);
    ReturnedHook.store(nullptr);
    AgainHook.store(nullptr);
}

void SettleReturnedFaults(bool ProcessEndsNormally) {
    const long me = ThreadId();
    for (TReturnedFault& slot : ReturnedFaults) {
        const long thread = slot.Thread.load(std::memory_order_acquire);
        if (thread <= 0) continue;
        const TReturnedFault copy{{}, slot.Signal, slot.Clock, slot.At};
        if (!ProcessEndsNormally && thread != me && !RanOnSince(thread, copy)) continue;
        long expected = thread;
        if (slot.Thread.compare_exchange_strong(expected, 0)) TellSurvived(copy.Signal, thread);
    }
}

bool RanOnPastFault(long Thread) {
    const int signal = TakeReturned(Thread);
    if (signal != 0) TellSurvived(signal, Thread);
    return signal != 0;
}

bool FaultReturned() {
    for (const TReturnedFault& slot : ReturnedFaults)
        if (slot.Thread.load(std::memory_order_relaxed) != 0) return true;
    return false;
}

void UseAlternateStack() {
    if (ThreadStack.Memory || HasAlternateStack()) return;
    void* stack = MapAlternateStack();
    if (!stack) return;
    if (!SetAlternateStack(stack)) {
        UnmapAlternateStack(stack);
        return;
    }
    ThreadStack.Memory = stack;
}

} // namespace Proc

// The jumps out of a signal handler (the buffer is the C library's jmp_buf or sigjmp_buf).
extern "C" {
[[noreturn]] void siglongjmp(void* Buffer, int Value) {
    Proc::Jump(0, Buffer, Value);
}
[[noreturn]] void longjmp(void* Buffer, int Value) {
    Proc::Jump(1, Buffer, Value);
}
[[noreturn]] void _longjmp(void* Buffer, int Value) {
    Proc::Jump(2, Buffer, Value);
}
[[noreturn]] void __longjmp_chk(void* Buffer, int Value) {
    Proc::Jump(3, Buffer, Value);
}
int setcontext(const ucontext_t* Context) noexcept {
    return Proc::SetContext(Context);
}
}
