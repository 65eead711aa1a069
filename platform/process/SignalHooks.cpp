// Signal hooks.
#include "platform/process/SignalHooks.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Proc {

namespace {

constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array<int, 15> kEndingSignals = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT,   SIGUSR1,
                                                SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF,
                                                SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};

std::atomic<TSignalHook> Hook{nullptr};
std::atomic<TSurvivedHook> SurvivedHook{nullptr};
// A fault runs the hook once per process; the others wait until it is done.
std::atomic_flag FaultHookRan = ATOMIC_FLAG_INIT;
std::atomic<bool> FaultHookDone{false};
struct sigaction Earlier[NSIG];
bool Hooked[NSIG];
bool Installed = false;

// The alternate stack of the thread that installed the hook: a stack overflow there still runs it.
alignas(16) char AlternateStack[64 * 1024];

bool IsHandler(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN && action.sa_handler != nullptr;
}

void RunHook(int signal, const siginfo_t* info, const void* context) {
    const bool ending = IsFaultSignal(signal) || signal <= 0 || signal >= NSIG || !IsHandler(Earlier[signal]);
    if (TSignalHook hook = Hook.load()) hook(signal, info, context, ending);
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

void OnSignal(int signal, siginfo_t* info, void* context) {
    const int saved = errno;
    const bool fault = IsFaultSignal(signal);
    if (!fault) {
        RunHook(signal, info, context);
    } else if (!FaultHookRan.test_and_set()) {
        RunHook(signal, info, context);
        FaultHookDone.store(true);
    } else {
        // Another thread's fault is being told: its hook writes first (a few seconds at most).
        for (int i = 0; i < 3000 && !FaultHookDone.load(); ++i) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    errno = saved;
    if (signal > 0 && signal < NSIG && IsHandler(Earlier[signal])) {
        const struct sigaction& earlier = Earlier[signal];
        if ((earlier.sa_flags & SA_SIGINFO) != 0)
            earlier.sa_sigaction(signal, info, context);
        else
            earlier.sa_handler(signal);
        errno = saved;
        // The earlier handler decided what a signal that is no fault means.
        if (!fault) return;
    }
    DefaultAction(signal);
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
    // Sent with kill or sigqueue by another process; raise, abort and tgkill of this process
    // (SI_TKILL) and a fault of the code (a positive code) are the process's own.
    if (Info->si_code == SI_USER || Info->si_code == SI_QUEUE) return Info->si_pid == getpid();
    return true;
}

bool InstallSignalHook(TSignalHook HookFunction, TSurvivedHook Survived) {
    Hook.store(HookFunction);
    SurvivedHook.store(Survived);
    if (Installed) return true;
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
