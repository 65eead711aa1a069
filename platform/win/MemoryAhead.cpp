#include "platform/win/MemoryAhead.h"

#include <sys/resource.h>
#include <unistd.h>

#include <thread>
#include <utility>

void TouchPages(unsigned char* data, std::size_t length) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < length; at += page) reinterpret_cast<volatile unsigned char*>(data)[at] = 0;
}

void RunAhead(std::function<void()> work) {
    std::thread([work = std::move(work)] {
        // The lowest share of a processor: every other thread goes first. Its work writes only
        // mappings that no other thread changes meanwhile, so that a wait for a processor in the
        // middle of a fault holds up nobody.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        work();
    }).detach();
}
