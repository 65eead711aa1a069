#pragma once
// A display of its own for a test program, with the screens it needs (a small laptop screen, two
// screens side by side): an Xvfb server with one screen area per size, joined into one desktop
// (as two monitors are), started before the application object and ended with the program. The
// program's DISPLAY names it from then on.

#include <array>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class TVirtualDisplay {
public:
    TVirtualDisplay() = default;
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Starts the server with the screens given as "<width>x<height>", the first the primary one;
    // false, with why in `error`, when it does not come up.
    bool Start(const std::vector<std::string>& screens, std::string& error) {
        int ready[2];
        if (pipe(ready) != 0) {
            error = "no pipe";
            return false;
        }
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten",
                                              "tcp"};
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
        // The server writes its display number once it accepts connections.
        std::string number;
        std::array<char, 16> buffer{};
        ssize_t got = 0;
        while ((got = read(ready[0], buffer.data(), buffer.size())) > 0) {
            number.append(buffer.data(), static_cast<size_t>(got));
            if (number.find('\n') != std::string::npos) break;
        }
        close(ready[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (pid_ < 0 || number.empty()) {
            error = "Xvfb did not start";
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    ~TVirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

private:
    pid_t pid_ = -1;
};
