#pragma once
// A display of its own for a test program, with the screens it needs (a small laptop screen, two
// screens side by side): an Xvfb server with one screen area per size, joined into one desktop
// (as two monitors are), started before the application object and ended with the program. The
// program's DISPLAY names it from then on. The server chooses a free display number itself (it
// takes the number's lock file, so that servers started at the same time never share one), and
// it serves only this program and what the program starts: no other test program's windows or
// window manager reach it.

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

class TVirtualDisplay {
public:
    TVirtualDisplay() = default;
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Starts the server with the screens given as "<width>x<height>", the first the primary one,
    // and waits for it (a loaded machine starts one in well under the minute allowed); false,
    // with why in `error`, when it does not come up.
    bool Start(const std::vector<std::string>& screens, std::string& error) {
        int ready[2];
        if (pipe(ready) != 0) {
            error = "no pipe";
            return false;
        }
        // -noreset: the server stays as it is when its last client leaves for a moment (the
        // window manager's check before the application connects).
        std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                              "-nolisten", "tcp",        "-noreset"};
        for (size_t i = 0; i < screens.size(); ++i)
            arguments.insert(arguments.end(), {"-screen", std::to_string(i), screens[i] + "x24"});
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            close(ready[0]);
            std::vector<char*> argv;
            for (std::string& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts connections; the pipe closes
        // without one when it ends first.
        std::string number;
        std::array<char, 16> buffer{};
        const long deadline = Now() + 60000;
        while (pid_ > 0 && number.find('\n') == std::string::npos) {
            pollfd readable{ready[0], POLLIN, 0};
            const long left = deadline - Now();
            if (left <= 0) break;
            const int polled = poll(&readable, 1, static_cast<int>(left));
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) break;
            const ssize_t got = read(ready[0], buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            number.append(buffer.data(), static_cast<size_t>(got));
        }
        close(ready[0]);
        if (pid_ < 0 || number.find('\n') == std::string::npos) {
            error = pid_ < 0 ? "Xvfb could not be started" : "Xvfb gave no display within a minute";
            return false;
        }
        number_ = std::stoi(number);
        setenv("DISPLAY", (":" + std::to_string(number_)).c_str(), 1);
        return true;
    }

    // The server is asked to end, so that it takes away its lock file and socket, and killed
    // when it has not ended within a few seconds; what it then left of the two is removed here.
    ~TVirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (const long deadline = Now() + 10000; Now() < deadline; usleep(20 * 1000))
            if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        if (number_ < 0) return;
        const std::string lock = "/tmp/.X" + std::to_string(number_) + "-lock";
        // Only this server's: the number may be another server's already.
        if (LockHolder(lock) == pid_) {
            std::remove(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
            std::remove(lock.c_str());
        }
    }

private:
    static long Now() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
    }
    // The process the lock file names (the server writes its process id into it).
    static pid_t LockHolder(const std::string& lock) {
        FILE* file = std::fopen(lock.c_str(), "r");
        if (file == nullptr) return -1;
        long holder = -1;
        if (std::fscanf(file, "%ld", &holder) != 1) holder = -1;
        std::fclose(file);
        return static_cast<pid_t>(holder);
    }

    pid_t pid_ = -1;
    int number_ = -1;
};
