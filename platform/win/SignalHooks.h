#pragma once
// What the process does when a signal ends it: a hook of the program's runs first, then the
// signal takes its default action (the process ends as the signal asks, a core file included).
// And a file written whole from inside such a hook, with calls that are safe in a signal handler.
// Qt-free.

#include <string>
#include <string_view>
#include <vector>

namespace Win {

// The signals that report a fault of the code that runs (a crash): SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGTRAP, SIGSYS.
bool IsFaultSignal(int Signal);
// The signals with which someone asks the process to end: SIGTERM, SIGINT, SIGHUP, SIGQUIT.
bool IsEndingSignal(int Signal);

// The hook runs in the signal handler of the thread the signal came to (for a fault: the thread
// that faulted), once per process: only calls that are safe there. It is given the signal. The
// handlers run on an alternate stack on the calling thread (a stack overflow is reported too);
// other threads use their own stacks.
using TSignalHook = void (*)(int Signal);
// Installs the hook for the fault and ending signals; false when a handler cannot be installed.
bool InstallSignalHook(TSignalHook Hook);
// Puts the signals' earlier handlers back.
void RemoveSignalHook();

// A file replaced whole from a signal handler: the text goes to a temporary file beside it
// (created exclusively, never through a symbolic link, under the hidden name form of the atomic
// save, ".<name>.~save-XXXXXX", whose leftovers the next save removes), is synced, and is renamed
// over the file; the folder is synced. Everything is prepared ahead: Write allocates nothing.
class TPreparedFileWrite {
public:
    TPreparedFileWrite() = default;
    // For the file at Path, the end of any chain of symbolic links (its folder exists).
    explicit TPreparedFileWrite(const std::string& Path);
    bool Prepared() const { return !FPath.empty(); }
    const std::string& Path() const { return FPath; }
    // Writes the parts one after the other as the file's text; false when that failed. Safe in a
    // signal handler.
    bool Write(const std::string_view* Parts, int Count) const;

private:
    std::string FPath, FFolder;
    std::vector<std::string> FTemporaries; // a few names, tried in turn
};

} // namespace Win
