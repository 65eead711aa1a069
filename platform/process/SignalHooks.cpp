// Signal hooks.
//
// A fault's hook runs before the handler that was there; where that handler recovers, the fault
// is taken back. A handler that returns is seen as it returns. One that jumps out (siglongjmp,
// longjmp) is seen in the jump itself: the program's own definitions of the jumps come before the
// C library's in the lookup order of every library (the link exports them from the program), and
// each hands on to the C library's. A jump whose target lies on the stack between the jump and the
// hook's frame stays inside the handler (a probe of its own): the fault is not yet survived.
#include "platform/process/SignalHooks.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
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
// is the same fault, not mended.
constexpr long kAtOnceNs = 20 * 1000 * 1000;
// How long a fault waits for another thread's fault to be told.
constexpr int kTurnWaitMs = 3000;

std::atomic<TSignalHook> Hook{nullptr};
std::atomic<TSurvivedHook> SurvivedHook{nullptr};
// The thread whose fault is being told (0: none): the process ends, or the fault is survived and
// the turn given back.
std::atomic<long> FaultTurn{0};
struct sigaction Earlier[NSIG];
bool Hooked[NSIG];
bool Installed = false;

// The alternate stack of the thread that installed the hook: a stack overflow there still runs it.
alignas(16) char AlternateStack[64 * 1024];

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
    bool Returned = false; // the earlier handler returned from Fault...
    timespec ReturnedAt{}; // ...at this CPU time of the thread
};
thread_local TThreadFault ThisThread;

long ThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

timespec ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now;
}

long NsSince(const timespec& then) {
    const timespec now = ThreadCpuTime();
    return (now.tv_sec - then.tv_sec) * 1000000000L + (now.tv_nsec - then.tv_nsec);
}

bool IsHandler(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN && action.sa_handler != nullptr;
}

bool HasEarlierHandler(int signal) {
    return signal > 0 && signal < NSIG && IsHandler(Earlier[signal]);
}

void RunHook(int signal, const siginfo_t* info, const void* context) {
    const bool ending = IsFaultSignal(signal) || !HasEarlierHandler(signal);
    if (TSignalHook hook = Hook.load()) hook(signal, info, context, ending);
}

// The earlier handler, as the system would have run it: its mask (and the signal, unless it asked
// not to be) blocked while it runs, reset first where it asked to run once.
void RunEarlier(int signal, siginfo_t* info, void* context) {
    const struct sigaction earlier = Earlier[signal];
    if ((earlier.sa_flags & SA_RESETHAND) != 0) {
        Earlier[signal] = {};
        Earlier[signal].sa_handler = SIG_DFL;
    }
    sigset_t mask = earlier.sa_mask, before;
    if ((earlier.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, signal);
    pthread_sigmask(SIG_BLOCK, &mask, &before);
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

// The process goes on after this thread's fault: the hook's part taken back, the turn given back.
void Survive() {
    ThisThread.InEarlier = false;
    if (TSurvivedHook survived = SurvivedHook.load()) survived(ThisThread.Fault.Signal);
    FaultTurn.store(0);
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
    const bool again = thread.Returned && thread.Fault == fault && NsSince(thread.ReturnedAt) < kAtOnceNs;
    thread.Returned = false;
    const bool turn = TakeFaultTurn(me);
    if (turn) RunHook(signal, info, context);
    if (!again && HasEarlierHandler(signal)) {
        thread.Fault = fault;
        thread.InEarlier = turn;
        RunEarlier(signal, info, context);
        // It returned: it mended the fault, or the instruction faults again at once.
        if (turn) Survive();
        thread.Returned = true;
        thread.ReturnedAt = ThreadCpuTime();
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

thread_local struct TThreadStack {
    void* Memory = nullptr;
    ~TThreadStack() {
        if (!Memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(Memory);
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
    if (ThisThread.InEarlier && !inside) Survive();
    NextJump(Which)(Buffer, Value);
    std::abort();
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

bool InstallSignalHook(TSignalHook HookFunction, TSurvivedHook Survived) {
    Hook.store(HookFunction);
    SurvivedHook.store(Survived);
    if (Installed) return true;
    for (int i = 0; i < 4; ++i) NextJump(i);
    BuffersRead();
    stack_t stack{};
    stack.ss_sp = AlternateStack;
    stack.ss_size = sizeof AlternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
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
        Hooked[s] = sigaction(s, &action, nullptr) == 0;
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
    for (int s = 1; s < NSIG; ++s)
        if (Hooked[s]) {
            sigaction(s, &Earlier[s], nullptr);
            Hooked[s] = false;
        }
    Installed = false;
    Hook.store(nullptr);
    SurvivedHook.store(nullptr);
}

void UseAlternateStack(std::size_t Size) {
    if (ThreadStack.Memory) return;
    void* memory = std::malloc(Size);
    if (!memory) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = Size;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return;
    }
    ThreadStack.Memory = memory;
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
}
