#include "platform/win/Process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Win {

namespace {

// The argument vector of execv: the program file, the arguments, a null.
std::vector<char*> ArgumentVector(const std::string& file, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Reads the errno a child wrote before it gave up, or 0 when the pipe closed without one (the exec
// succeeded).
int ReadExecFailure(int fd) {
    int err = 0;
    ssize_t n;
    do {
        n = read(fd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    return n == 0 ? 0 : (err != 0 ? err : EIO);
}

// A child forked to execute the program, and whether it was executed.
struct TSpawned {
    pid_t Child = -1; // -1: no child was made
    bool Executed = false;
};

// Forks and executes the program file with the argument vector, without a shell; a failed exec is
// told back through a pipe that a successful exec closes. Detached, the child forks once more and
// ends at once: the grandchild, in a session of its own, executes the program and is adopted by
// init, so nobody has to wait for it. Everything the children need is prepared before fork: after
// it only async-signal-safe calls are made.
TSpawned Spawn(std::vector<char*>& argv, bool detached) {
    TSpawned spawned;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return spawned;
    spawned.Child = fork();
    if (spawned.Child < 0) {
        close(fds[0]);
        close(fds[1]);
        return spawned;
    }
    if (spawned.Child == 0) {
        close(fds[0]);
        const pid_t executing = detached ? fork() : 0;
        if (executing == 0) {
            if (detached) setsid();
            execv(argv[0], argv.data());
        }
        if (executing > 0) _exit(0);
        // The exec failed (or the grandchild could not be made).
        const int err = errno;
        ssize_t ignored = write(fds[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(fds[1]);
    spawned.Executed = ReadExecFailure(fds[0]) == 0;
    close(fds[0]);
    return spawned;
}

} // namespace

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    if (!program.is_absolute()) return false;
    const std::string file = program.string();
    std::vector<char*> argv = ArgumentVector(file, arguments);
    const TSpawned spawned = Spawn(argv, true);
    if (spawned.Child < 0) return false;
    int status = 0;
    while (waitpid(spawned.Child, &status, 0) < 0 && errno == EINTR) {
    }
    return spawned.Executed;
}

TProgramEnd RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds timeout) {
    TProgramEnd end;
    if (!program.is_absolute()) return end;
    const std::string file = program.string();
    std::vector<char*> argv = ArgumentVector(file, arguments);
    const TSpawned spawned = Spawn(argv, false);
    if (spawned.Child < 0) return end;
    const pid_t child = spawned.Child;
    const bool executed = spawned.Executed;

    // The child is asked for its end every millisecond until the time is up: a probe that ends
    // at once is not kept waiting for a coarser step.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return end;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            end.Kind = executed ? TProgramEnd::TKind::TimedOut : TProgramEnd::TKind::NotStarted;
            return end;
        }
        const timespec step{0, 1000000};
        nanosleep(&step, nullptr);
    }
    if (!executed) return end;
    if (WIFEXITED(status)) {
        end.Kind = TProgramEnd::TKind::Exited;
        end.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.Kind = TProgramEnd::TKind::Signalled;
        end.Signal = WTERMSIG(status);
    }
    return end;
}

} // namespace Win
