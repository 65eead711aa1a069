#pragma once
// A start of the program stood in for by a child process: it takes its token in a folder
// (platform/process/StartLiveness.h), stores the notes given in its note (in their order), tells
// its token, and runs until it is killed, which ends it as a crash or a kill would (no handler of
// the start runs).

#include "platform/process/StartLiveness.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TChildStart {
    pid_t Pid = -1;
    std::string Token;
    explicit TChildStart(const std::filesystem::path& Folder, const std::vector<std::string>& Notes = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(fds[0]);
            const std::string token = Proc::ThisStartToken(Folder);
            for (const std::string& note : Notes) Proc::ThisStartNote(Folder).Store(note);
            if (write(fds[1], token.data(), token.size()) < 0) _exit(2);
            close(fds[1]);
            for (;;) pause();
        }
        close(fds[1]);
        char buffer[64];
        const ssize_t n = Pid > 0 ? read(fds[0], buffer, sizeof buffer) : -1;
        close(fds[0]);
        if (n > 0) Token.assign(buffer, static_cast<size_t>(n));
    }
    void Kill() {
        if (Pid <= 0) return;
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
    ~TChildStart() { Kill(); }
    TChildStart(const TChildStart&) = delete;
    TChildStart& operator=(const TChildStart&) = delete;
};
