/* Another library's handlers of SIGUSR2 and SIGPROF (C, no Qt), installed when it is loaded, before
 * the program, without asking for an alternate stack (SA_RESTART only): each uses 256 kB of stack,
 * as a profiler's or a runtime's may, and says on standard error that it ran:
 * "large handler: SIGUSR2 ran" (or SIGPROF). */
#define _GNU_SOURCE
#include <signal.h>
#include <string.h>
#include <unistd.h>

static void Say(const char* text) {
    if (write(2, text, strlen(text)) < 0) return;
}

__attribute__((noinline)) static void UseStack(void) {
    volatile char used[256 * 1024];
    for (size_t i = 0; i < sizeof used; i += 256) used[i] = (char)i;
    __asm__ volatile("" ::: "memory");
}

static void Handle(int number) {
    UseStack();
    Say(number == SIGUSR2 ? "large handler: SIGUSR2 ran\n" : "large handler: SIGPROF ran\n");
}

__attribute__((constructor)) static void Install(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = Handle;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, NULL);
    sigaction(SIGPROF, &action, NULL);
}
