// Signal hooks and the file written from a signal handler.
#include "platform/win/SignalHooks.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace Win {

namespace {

constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

std::atomic<TSignalHook> Hook{nullptr};
std::atomic_flag HookRan = ATOMIC_FLAG_INIT;
struct sigaction Earlier[kFaultSignals.size() + kEndingSignals.size()];
bool Installed = false;

// The alternate stack of the thread that installed the hook: a stack overflow there still runs it.
alignas(16) char AlternateStack[64 * 1024];

void OnSignal(int signal) {
    const int saved = errno;
    // Once per process: a second signal while the hook runs (another thread's, or the hook's own
    // fault) goes straight on to the default action.
    if (!HookRan.test_and_set())
        if (TSignalHook hook = Hook.load()) hook(signal);
    errno = saved;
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

} // namespace

bool IsFaultSignal(int Signal) {
    for (int s : kFaultSignals)
        if (s == Signal) return true;
    return false;
}

bool IsEndingSignal(int Signal) {
    for (int s : kEndingSignals)
        if (s == Signal) return true;
    return false;
}

bool InstallSignalHook(TSignalHook HookFunction) {
    Hook.store(HookFunction);
    if (Installed) return true;
    stack_t stack{};
    stack.ss_sp = AlternateStack;
    stack.ss_size = sizeof AlternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    size_t i = 0;
    bool all = true;
    for (int s : kFaultSignals) all = sigaction(s, &action, &Earlier[i++]) == 0 && all;
    for (int s : kEndingSignals) {
        // A signal the process was started to ignore (nohup) stays ignored.
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        Earlier[i++] = now;
        if (now.sa_handler == SIG_IGN) continue;
        all = sigaction(s, &action, nullptr) == 0 && all;
    }
    Installed = true;
    return all;
}

void RemoveSignalHook() {
    if (!Installed) return;
    size_t i = 0;
    for (int s : kFaultSignals) sigaction(s, &Earlier[i++], nullptr);
    for (int s : kEndingSignals) sigaction(s, &Earlier[i++], nullptr);
    Installed = false;
    Hook.store(nullptr);
}

TPreparedFileWrite::TPreparedFileWrite(const std::string& Path) : FPath(Path) {
    const size_t slash = Path.rfind('/');
    FFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : Path.substr(0, slash);
    const std::string name = slash == std::string::npos ? Path : Path.substr(slash + 1);
    // The atomic save's hidden temporary form: "." + name + ".~save-" and six letters or digits.
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    for (int n = 0; n < 4; ++n) {
        std::string temporary = FFolder + "/." + name + ".~save-";
        for (int k = 0; k < 6; ++k) temporary += letters[pick(random)];
        FTemporaries.push_back(std::move(temporary));
    }
}

bool TPreparedFileWrite::Write(const std::string_view* Parts, int Count) const {
    for (const std::string& temporary : FTemporaries) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue; // a leftover of that name: the next one
            return false;
        }
        bool written = true;
        for (int i = 0; written && i < Count; ++i) {
            const char* data = Parts[i].data();
            size_t left = Parts[i].size();
            while (written && left > 0) {
                const ssize_t n = write(fd, data, left);
                if (n < 0 && errno == EINTR) continue;
                written = n > 0;
                if (written) {
                    data += n;
                    left -= static_cast<size_t>(n);
                }
            }
        }
        written = fsync(fd) == 0 && written;
        written = close(fd) == 0 && written;
        if (written) written = rename(temporary.c_str(), FPath.c_str()) == 0;
        if (!written) {
            unlink(temporary.c_str());
            return false;
        }
        const int folder = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return true;
    }
    return false;
}

} // namespace Win
