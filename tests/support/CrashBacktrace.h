#pragma once
// A test program that dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) writes its call stack to
// its error output first, so that a crash that comes only now and then (under load, beside other
// programs) leaves in the test's output where it happened: each frame as program or library with
// the offset, which `addr2line -f -C -e <file> <offset>` names against the build. The program
// then dies of the same signal, as it would have without this (a core dump where allowed).

#include <execinfo.h>

#include <csignal>
#include <initializer_list>
#include <unistd.h>

inline void WriteCallStackOnFault() {
    // The stack walker loads its library on its first use, which a signal handler must not do.
    void* warm[1];
    backtrace(warm, 1);
    struct sigaction action {};
    action.sa_handler = [](int signal) {
        static const char text[] = "\n*** the test program died of a fault; its call stack:\n";
        ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
        (void)written;
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
        // Back to the default action (SA_RESETHAND): the signal raised again ends the program.
        raise(signal);
    };
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
}
