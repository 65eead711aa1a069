// Memory made ready ahead: every page written, by a thread of its own at the lowest priority.
#include "platform/win/MemoryAhead.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

// How many of the pages of the memory are in memory.
size_t ResidentPages(const void* data, size_t length) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((length + page - 1) / page);
    if (mincore(const_cast<void*>(data), length, resident.data()) != 0) return 0;
    return static_cast<size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

TEST(MemoryAhead, EveryPageOfTheMemoryIsWritten) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // A whole number of pages and one that ends inside its last page.
    for (const size_t length : {size_t{2} << 20, (size_t{1} << 20) + 1}) {
        const size_t mapped = (length + page - 1) / page * page;
        void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(data, MAP_FAILED);
        ASSERT_EQ(ResidentPages(data, mapped), 0u);
        TouchPages(static_cast<unsigned char*>(data), length);
        EXPECT_EQ(ResidentPages(data, mapped), mapped / page) << length << " bytes";
        munmap(data, mapped);
    }
}

// The thread the work ran on, its nice value there, and whether it was let go on before it ended.
struct TRanOn {
    pid_t Thread = 0;
    int Nice = 0;
    bool LetGoOn = false;
};

TEST(MemoryAhead, TheWorkRunsOnAThreadOfItsOwnAtTheLowestPriorityThatNothingWaitsFor) {
    ASSERT_LT(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 19)
        << "the test runs at the lowest priority already: it could not tell";
    // Shared with the thread, which may outlive a test that gave up on it.
    struct TShared {
        std::promise<TRanOn> Ran;
        std::promise<void> GoOn;
    };
    auto shared = std::make_shared<TShared>();
    std::future<TRanOn> ran = shared->Ran.get_future();
    RunAhead([shared, goOn = shared->GoOn.get_future().share()] {
        TRanOn on;
        on.LetGoOn = goOn.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        on.Thread = gettid();
        errno = 0;
        on.Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(on.Thread));
        if (errno != 0) on.Nice = -100;
        shared->Ran.set_value(on);
    });
    shared->GoOn.set_value(); // only once RunAhead has returned: the work still runs
    ASSERT_EQ(ran.wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "the work did not end within a minute";
    const TRanOn on = ran.get();
    EXPECT_TRUE(on.LetGoOn) << "RunAhead waited for its work";
    EXPECT_NE(on.Thread, gettid());
    EXPECT_EQ(on.Nice, 19);
}

} // namespace
