/* A memory probe preloaded beside the graphics driver (C, no Qt): a thread of its own stores to a
 * page it keeps read-only, every QUELVO_TEST_PROBE_US microseconds (default 2000), and its own
 * SIGSEGV handler, installed when it was loaded, makes the page writable and returns (as a write
 * barrier does). Faults that are not its own go to the handler before it, else their default
 * action. It defines no graphics entry point: it is not the driver. At 50 faults recovered it says
 * so once on standard error: "memory probe: 50 faults recovered"; QuelvoProbeRecovered() tells
 * how many so far. */
#define _GNU_SOURCE
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static char* Page;
static size_t PageSize;
static struct sigaction Before;
static volatile sig_atomic_t Recovered;

static void Mend(int number, siginfo_t* info, void* context) {
    const char* address = (const char*)info->si_addr;
    if (Page && address >= Page && address < Page + PageSize) {
        mprotect(Page, PageSize, PROT_READ | PROT_WRITE);
        Recovered = Recovered + 1;
        return;
    }
    if ((Before.sa_flags & SA_SIGINFO) && Before.sa_sigaction) {
        Before.sa_sigaction(number, info, context);
        return;
    }
    if (Before.sa_handler != SIG_DFL && Before.sa_handler != SIG_IGN) {
        Before.sa_handler(number);
        return;
    }
    signal(number, SIG_DFL);
}

int QuelvoProbeRecovered(void) {
    return Recovered;
}

static void* Probe(void* unused) {
    (void)unused;
    const char* every = getenv("QUELVO_TEST_PROBE_US");
    const long us = every && *every ? strtol(every, NULL, 10) : 2000;
    const struct timespec pause = {us / 1000000, (us % 1000000) * 1000};
    for (unsigned long n = 0;; ++n) {
        mprotect(Page, PageSize, PROT_READ);
        ((volatile char*)Page)[n % PageSize] = 1;
        if (Recovered == 50) {
            static const char said[] = "memory probe: 50 faults recovered\n";
            if (write(2, said, sizeof said - 1) < 0) return NULL;
            Recovered = Recovered + 1;
        }
        nanosleep(&pause, NULL);
    }
    return NULL;
}

__attribute__((constructor)) static void StartProbe(void) {
    PageSize = (size_t)sysconf(_SC_PAGESIZE);
    void* page = mmap(NULL, PageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    Page = (char*)page;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = Mend;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &Before);
    pthread_t thread;
    if (pthread_create(&thread, NULL, Probe, NULL) == 0) pthread_detach(thread);
}
