// Whether a start of the program may make OpenGL contexts.
#include "platform/scene/GLStart.h"

#include "platform/win/FailureLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Arguments must match a switch exactly, so a form such as "--no-opengl=1" is not taken; a
// repeated switch just sets its flag again.
TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments) {
    TOpenGLSwitches switches;
    for (const std::string& a : Arguments) {
        if (a == kNoOpenGLSwitch) switches.NoOpenGL = true;
        if (a == kProbeOpenGLSwitch) switches.ProbeOpenGL = true;
    }
    return switches;
}

bool IsOpenGLSwitch(std::string_view Argument) {
    return Argument == kNoOpenGLSwitch || Argument == kProbeOpenGLSwitch;
}

bool ChildProbeNeeded(const TGLStartFacts& Facts) {
    return !Facts.NoOpenGLSwitch && Facts.GuardFound;
}

TGLStartPlan PlanOpenGLStart(const TGLStartFacts& Facts) {
    // The switch is checked before the guard, so a start asked to run without OpenGL gets Asked
    // even when a guard is there and no child runs.
    if (Facts.NoOpenGLSwitch) return {false, false, TGLOffReason::Asked};
    if (!Facts.GuardFound) return {true, true, TGLOffReason::None};
    switch (Facts.Child) {
    case TGLChildProbe::ContextMade:
    case TGLChildProbe::NoContext:
        // The driver no longer crashes: this process probes again under a guard of its own.
        return {true, true, TGLOffReason::None};
    case TGLChildProbe::NotRun:
    // With a guard found, a child that never ran also lands here. For example, a guard found with
    // the child Crashed gives {false, false, DriverCrashed}: no new guard is written, so the old
    // one stays for the next start.
    case TGLChildProbe::Crashed:
    case TGLChildProbe::NotStarted:
        break;
    }
    return {false, false, TGLOffReason::DriverCrashed};
}

TGLChildProbe ChildProbeFromEnd(const Win::TProgramEnd& End) {
    switch (End.Kind) {
    case Win::TProgramEnd::TKind::NotStarted:
        return TGLChildProbe::NotStarted;
    case Win::TProgramEnd::TKind::Exited:
        // Any exit code other than kProbeContextMade, kProbeNoContext or any other code alike,
        // counts as NoContext.
        return End.ExitCode == kProbeContextMade ? TGLChildProbe::ContextMade : TGLChildProbe::NoContext;
    case Win::TProgramEnd::TKind::Signalled:
    case Win::TProgramEnd::TKind::TimedOut:
        break;
    }
    return TGLChildProbe::Crashed;
}

std::filesystem::path TGLStartGuard::FileIn(const std::filesystem::path& ConfigFolder) {
    // An empty folder gives an empty path, for which Present is false, Write fails and Remove
    // reports success.
    if (ConfigFolder.empty()) return {};
    return ConfigFolder / ".quelvo" / "Helmquad" / "OpenGLStart.guard";
}

bool TGLStartGuard::Present() const {
    std::error_code ec;
    return !FFile.empty() && std::filesystem::exists(FFile, ec);
}

bool TGLStartGuard::Write() const {
    if (FFile.empty()) return false;
    std::error_code ec;
    // A failure here is not checked; the open below then fails and is logged.
    std::filesystem::create_directories(FFile.parent_path(), ec);
    // Written beside the guard under a name of this process, then renamed over it.
    const std::filesystem::path temporary =
        FFile.parent_path() / (FFile.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    const std::string text = "An OpenGL context is being made by process " + std::to_string(getpid()) +
                             ". A start that finds this file asks whether the graphics driver still "
                             "ends the program while it makes one.\n";
    // Mode 0600 keeps the guard to its user; O_TRUNC empties a temporary left by an earlier
    // process with the same id.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    if (written) {
        size_t done = 0;
        while (written && done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes counts as a failure, so the loop cannot spin forever.
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        written = close(fd) == 0 && written;
    }
    // The rename replaces the guard in one step, so a reader finds the old guard or the full new
    // one.
    if (written) written = std::rename(temporary.c_str(), FFile.c_str()) == 0;
    if (!written) {
        // errno is saved first because unlink may change it.
        const int err = errno;
        unlink(temporary.c_str());
        Win::LogFailure("OpenGL start guard not written: " + FFile.string() + ": " + std::strerror(err));
    }
    return written;
}

bool TGLStartGuard::Remove() const {
    if (FFile.empty()) return true;
    // ENOENT counts as success: the guard is already gone.
    if (unlink(FFile.c_str()) == 0 || errno == ENOENT) return true;
    Win::LogFailure("OpenGL start guard not removed: " + FFile.string() + ": " + std::strerror(errno));
    return false;
}
