// Whether a start of the program may make OpenGL contexts.
#include "app/program/GLStart.h"

#include "platform/win/FailureLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <unistd.h>

TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments, const char* ProbeMarker) {
    TOpenGLSwitches switches;
    bool probeSwitch = false;
    for (const std::string& a : Arguments) {
        if (a == kNoOpenGLSwitch) switches.NoOpenGL = true;
        if (a == kProbeOpenGLSwitch) probeSwitch = true;
    }
    const bool marked = ProbeMarker && *ProbeMarker;
    switches.ProbeOpenGL = probeSwitch && marked;
    switches.ProbeSwitchIgnored = probeSwitch && !marked;
    return switches;
}

bool IsOpenGLSwitch(std::string_view Argument) {
    return Argument == kNoOpenGLSwitch || Argument == kProbeOpenGLSwitch;
}

std::chrono::milliseconds StallLimitFrom(const char* Value) {
    if (!Value) return kDefaultStallLimit;
    const std::string_view text(Value);
    long long ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (error != std::errc() || end != text.data() + text.size() || ms <= 0) return kDefaultStallLimit;
    return std::chrono::milliseconds(ms);
}

TGLStartPlan PlanOpenGLStart(const TGLStartFacts& Facts) {
    if (Facts.NoOpenGLSwitch) return {TSceneOpenGL::SwitchedOff, false};
    if (!Facts.GuardFound) return {TSceneOpenGL::Used, false};
    return {TSceneOpenGL::DriverEnded, true};
}

TGLChildProbe ChildProbeFromEnd(const Win::TProgramEnd& End) {
    switch (End.Kind) {
    case Win::TProgramEnd::TKind::NotStarted:
        return TGLChildProbe::NotStarted;
    case Win::TProgramEnd::TKind::Exited:
        // Only the child's own codes count: a crash handler (a crash reporter's, the address
        // sanitizer's) may turn a crash into an ordinary exit.
        if (End.ExitCode == kProbeContextMade) return TGLChildProbe::ContextMade;
        if (End.ExitCode == kProbeNoContext) return TGLChildProbe::NoContext;
        break;
    case Win::TProgramEnd::TKind::Signalled:
    case Win::TProgramEnd::TKind::TimedOut:
        break;
    }
    return TGLChildProbe::Crashed;
}

bool ChildProbeClearsGuard(TGLChildProbe Probe) {
    return Probe == TGLChildProbe::ContextMade || Probe == TGLChildProbe::NoContext;
}

std::vector<std::filesystem::path> TGLStartGuard::FilesIn(const std::filesystem::path& ConfigFolder,
                                                          const std::filesystem::path& CacheFolder,
                                                          const std::filesystem::path& RuntimeFolder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path inProgramFolder =
        std::filesystem::path(".quelvo") / "Helmquad" / "OpenGLStart.guard";
    for (const std::filesystem::path& folder : {ConfigFolder, CacheFolder, RuntimeFolder})
        if (!folder.empty()) files.push_back(folder / inProgramFolder);
    return files;
}

std::vector<std::filesystem::path> TGLStartGuard::FilesOfThisUser(const std::filesystem::path& ConfigFolder) {
    auto absolute = [](const char* value) {
        const std::filesystem::path folder = value ? value : "";
        return folder.is_absolute() ? folder : std::filesystem::path();
    };
    std::filesystem::path cache = absolute(std::getenv("XDG_CACHE_HOME"));
    if (cache.empty()) {
        const std::filesystem::path home = absolute(std::getenv("HOME"));
        if (!home.empty()) cache = home / ".cache";
    }
    return FilesIn(ConfigFolder, cache, absolute(std::getenv("XDG_RUNTIME_DIR")));
}

namespace {

// Writes the guard atomically: beside it under a name of this process, then renamed over it.
// errno tells why when it fails.
bool WriteGuardFile(const std::filesystem::path& File) {
    std::error_code ec;
    std::filesystem::create_directories(File.parent_path(), ec);
    const std::filesystem::path temporary =
        File.parent_path() / (File.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    const std::string text = "An OpenGL context is being made or drawn with by process " +
                             std::to_string(getpid()) +
                             ". A start that finds this file runs without OpenGL and asks whether the "
                             "graphics driver still ends the program.\n";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    if (written) {
        size_t done = 0;
        while (written && done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        written = close(fd) == 0 && written;
    }
    if (written) written = std::rename(temporary.c_str(), File.c_str()) == 0;
    if (!written) {
        const int err = errno;
        unlink(temporary.c_str());
        errno = err;
    }
    return written;
}

} // namespace

bool TGLStartGuard::Present() const {
    std::error_code ec;
    for (const std::filesystem::path& file : FFiles)
        if (std::filesystem::exists(file, ec)) return true;
    return false;
}

bool TGLStartGuard::Write() const {
    std::string failures;
    for (const std::filesystem::path& file : FFiles) {
        if (WriteGuardFile(file)) return true;
        failures += " " + file.string() + ": " + std::strerror(errno) + ";";
    }
    Win::LogFailure("OpenGL start guard not written:" +
                    (failures.empty() ? std::string(" no folder for it") : failures));
    return false;
}

bool TGLStartGuard::Remove() const {
    bool gone = true;
    for (const std::filesystem::path& file : FFiles) {
        if (unlink(file.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) continue;
        Win::LogFailure("OpenGL start guard not removed: " + file.string() + ": " + std::strerror(errno));
        gone = false;
    }
    return gone;
}

TGLStartSteps::~TGLStartSteps() {
    if (AnyOpen()) FGuard.Remove();
}

bool TGLStartSteps::Begin(TStep Step) {
    const bool written = AnyOpen() || FGuard.Write();
    FOpen[static_cast<int>(Step)] = true;
    return written;
}

void TGLStartSteps::End(TStep Step) {
    if (!Open(Step)) return;
    FOpen[static_cast<int>(Step)] = false;
    if (!AnyOpen()) FGuard.Remove();
}

namespace {

std::atomic<const char*> StallingStep{nullptr};

// The watchdog's SIGALRM: only async-signal-safe calls.
void EndStalledStart(int) {
    char line[512];
    size_t n = 0;
    auto add = [&](const char* text) {
        while (text && *text && n < sizeof line - 1) line[n++] = *text++;
    };
    add("OpenGL start stalled in the graphics driver while ");
    add(StallingStep.load());
    add(": the start ends, and the next one runs without OpenGL\n");
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
    _exit(kStalledInDriver);
}

void SetStallTimer(std::chrono::milliseconds Limit) {
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(Limit.count() / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(Limit.count() % 1000 * 1000);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

} // namespace

TStallWatchdog::TStallWatchdog(std::chrono::milliseconds Limit) : FLimit(Limit) {
    struct sigaction action {};
    action.sa_handler = EndStalledStart;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
}

TStallWatchdog::~TStallWatchdog() {
    Disarm();
    signal(SIGALRM, SIG_DFL);
}

void TStallWatchdog::Arm(const char* What) {
    StallingStep.store(What);
    SetStallTimer(FLimit);
}

void TStallWatchdog::Disarm() {
    SetStallTimer(std::chrono::milliseconds(0));
}
