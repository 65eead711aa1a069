#pragma once
// What the process does when a signal ends it: a hook of the program's runs first, then a handler
// that was there before (a sanitizer's report, a crash reporter), then the signal takes its default
// action (the process ends as the signal asks, a core file included). Qt-free.

#include <csignal>
#include <cstddef>

namespace Proc {

// The signals that report a fault of the code that runs (a crash): SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS.
bool IsFaultSignal(int Signal);
// The other signals whose default action ends the process, which a handler can catch: SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals.
bool IsEndingSignal(int Signal);
// Whether a fault signal came from the code that runs (a fault, abort, raise or a thread of this
// process), not from another process (kill -SEGV): one sent from outside asks the process to end.
bool IsOwnFault(int Signal, const siginfo_t* Info);

// The hook runs in the signal handler of the thread the signal came to (for a fault: the thread
// that faulted): only calls that are safe there. It is given the signal, what the system says
// of it and whether the process ends after it. The installing thread runs its handlers on an alternate stack
// (a stack overflow is reported too); other threads use their own, or one given with UseAlternateStack.
//
// A fault runs the hook once per process: a fault of another thread while it runs waits for it
// (a little while), then goes on to the default action. A signal that asks the process to end runs
// the hook whenever it comes.
//
// A handler that was installed before: it is called after the hook, with the same arguments. A
// fault then takes its default action when that handler returns; another signal does not (the
// handler that was there decided what it means, as before the hook). A signal ignored when the
// hook is installed (nohup) stays ignored.
// Ending: whether the process ends after the hook (a fault, or a signal with no handler of its own
// before the hook's); false where a handler installed before decides, and the process may go on.
using TSignalHook = void (*)(int Signal, const siginfo_t* Info, const void* Context, bool Ending);
// The process survived a fault whose hook ran: a handler installed before mended it. What the
// hook did for that fault is to be taken back. Safe in a signal handler.
using TSurvivedHook = void (*)(int Signal);
// Installs the hook for the fault and ending signals; false when a handler cannot be installed.
bool InstallSignalHook(TSignalHook Hook, TSurvivedHook Survived = nullptr);
// Puts the signals' earlier handlers back.
void RemoveSignalHook();
// Gives the calling thread an alternate signal stack of its own (Size bytes, kept until the
// thread ends), so that a stack overflow there still runs the hook.
void UseAlternateStack(std::size_t Size);

} // namespace Proc
