/* A profiler's sampling (C, no Qt), started when it is loaded, before the program: a handler of
 * SIGPROF (SA_RESTART) and a timer that sends that signal a thousand times a second of the
 * process's processor time. The handler counts and lets the program go on; at its first tick it
 * says on standard error "profiler: ticks come". */
#define _GNU_SOURCE
#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

static volatile sig_atomic_t Ticks;

static void Tick(int number) {
    (void)number;
    static const char said[] = "profiler: ticks come\n";
    if (Ticks++ == 0 && write(2, said, sizeof said - 1) < 0) return;
}

__attribute__((constructor)) static void Start(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = Tick;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, NULL);
    const struct itimerval every = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_PROF, &every, NULL);
}
