// Memory made ready ahead: written a megabyte at a time while the engineer's input is quiet, and the
// heap given touched memory for the blocks that follow.
#include "platform/win/MemoryAhead.h"
#include "platform/win/HeapSettings.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

namespace {

// A clock of the test's own: a sleep moves it on by the time asked, which it notes.
struct TTestClock {
    std::chrono::steady_clock::time_point Time{std::chrono::hours(1000)};
    std::vector<std::chrono::steady_clock::duration> Sleeps;
    std::function<void()> OnSleep;
    TTestClock() {
        SetMemoryAheadClock({[this] { return Time; },
                             [this](std::chrono::steady_clock::duration d) {
                                 Sleeps.push_back(d);
                                 Time += d;
                                 if (OnSleep) OnSleep();
                             }});
    }
    ~TTestClock() { SetMemoryAheadClock({}); }
    TTestClock(const TTestClock&) = delete;
    TTestClock& operator=(const TTestClock&) = delete;
};

// How many of the pages of the memory are in memory.
size_t ResidentPages(const void* data, size_t length) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(data) / page * page;
    const size_t span = reinterpret_cast<uintptr_t>(data) + length - first;
    std::vector<unsigned char> resident((span + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), span, resident.data()) != 0) return 0;
    return static_cast<size_t>(
        std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

struct TMapped {
    size_t Length;
    unsigned char* Data;
    explicit TMapped(size_t length)
        : Length(length), Data(static_cast<unsigned char*>(mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~TMapped() { munmap(Data, Length); }
    TMapped(const TMapped&) = delete;
    TMapped& operator=(const TMapped&) = delete;
};

} // namespace

// The writing waits until the engineer's input has been quiet for the time given, again for input
// meanwhile, and not for input long past.
TEST(MemoryAhead, WritingWaitsWhileTheEngineerGivesInput) {
    using std::chrono::milliseconds;
    const TMapped memory(size_t{2} << 20);
    ASSERT_NE(memory.Data, MAP_FAILED);
    {
        TTestClock clock;
        clock.Time += milliseconds(100);
        NoteEngineerInput();
        clock.Time += milliseconds(100);
        clock.OnSleep = [&] {
            // Nothing written while it waits; a second input during the first wait.
            EXPECT_EQ(ResidentPages(memory.Data, memory.Length), 0u);
            if (clock.Sleeps.size() == 1) NoteEngineerInput();
        };
        TouchWhenQuiet(memory.Data, memory.Length);
        ASSERT_EQ(clock.Sleeps.size(), 2u);
        EXPECT_EQ(clock.Sleeps[0], milliseconds(400));
        EXPECT_EQ(clock.Sleeps[1], kQuietAfterInput);
        EXPECT_EQ(ResidentPages(memory.Data, memory.Length),
                  memory.Length / static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    }
    {
        TTestClock clock;
        NoteEngineerInput();
        clock.Time += kQuietAfterInput;
        const TMapped other(size_t{1} << 20);
        TouchWhenQuiet(other.Data, other.Length);
        EXPECT_TRUE(clock.Sleeps.empty());
        EXPECT_EQ(ResidentPages(other.Data, other.Length),
                  other.Length / static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    }
}

namespace {

enum : int {
    kTouched = 0,
    kFresh = 2,
    kHeldOtherThanAsked = 3,
    kNotAllGivenBack = 4,
    kTakenAgain = 5,
    kWrittenAfterGivenBack = 6
};

bool AllResident(void* block, size_t size) {
    return ResidentPages(block, size) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) >= size;
}

// The heap made ready (its blocks held until given back), then the moment it is for: the driver's
// two frame buffers and some text, each already in memory before anything writes it.
int BlocksTakeTouchedMemory() {
    PrepareHeapForRepaints();
    const size_t before = mallinfo2().uordblks;
    constexpr size_t frame = size_t{1200} * 900 * 4;
    PrepareHeapAheadHere(2 * frame + (size_t{5} << 20));
    // What was asked for, in whole blocks.
    const size_t held = mallinfo2().uordblks - before;
    if (held + kHeapAheadBlock <= 2 * frame + (size_t{5} << 20) || held > 2 * frame + (size_t{5} << 20))
        return kHeldOtherThanAsked;
    GiveHeapAheadBack();
    const size_t sizes[] = {frame, frame, 64 << 10, 200 << 10};
    std::vector<void*> blocks;
    int result = kTouched;
    for (const size_t size : sizes) {
        void* block = std::malloc(size);
        if (!AllResident(block, size)) result = kFresh;
        blocks.push_back(block);
    }
    for (void* block : blocks) std::free(block);
    return result;
}

// Given back while its thread writes the first of them: that one stays the writer's until it is
// written (memory taken meanwhile is never written by it) and then goes back too; none is taken
// again after.
int GivenBackWhileOneIsWritten() {
    PrepareHeapForRepaints();
    std::atomic<std::chrono::steady_clock::rep> now{std::chrono::hours(1000).count()};
    std::promise<void> writing;
    std::promise<void> go;
    const std::shared_future<void> goOn = go.get_future().share();
    std::atomic<bool> first{true};
    SetMemoryAheadClock({[&now] {
                             return std::chrono::steady_clock::time_point(
                                 std::chrono::steady_clock::duration(now.load()));
                         },
                         [&](std::chrono::steady_clock::duration d) {
                             if (first.exchange(false)) {
                                 writing.set_value();
                                 goOn.wait();
                             }
                             now += d.count();
                         }});
    NoteEngineerInput(); // the writer waits in its first block
    const size_t before = mallinfo2().uordblks;
    PrepareHeapAhead(size_t{16} << 20);
    writing.get_future().wait();
    GiveHeapAheadBack();
    std::vector<unsigned char*> taken;
    for (int i = 0; i < 8; ++i) {
        taken.push_back(static_cast<unsigned char*>(std::malloc(kHeapAheadBlock)));
        std::memset(taken.back(), 0xab, kHeapAheadBlock);
    }
    go.set_value();
    const size_t mine = taken.size() * kHeapAheadBlock + (size_t{1} << 20);
    for (long i = 0; mallinfo2().uordblks > before + mine; ++i) {
        if (i > 20'000'000) return kNotAllGivenBack;
        sched_yield();
    }
    for (unsigned char* block : taken)
        if (std::any_of(block, block + kHeapAheadBlock, [](unsigned char b) { return b != 0xab; }))
            return kWrittenAfterGivenBack;
    PrepareHeapAhead(size_t{16} << 20); // once only: the moment has come
    return mallinfo2().uordblks > before + mine ? kTakenAgain : kTouched;
}

} // namespace

TEST(MemoryAhead, TheHeapKeepsTouchedMemoryForTheMomentItIsGivenBack) {
    if (!kHeapAheadTaken) GTEST_SKIP() << "the heap is not the GNU C library's";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: a heap no test has moved
    EXPECT_EXIT(std::exit(BlocksTakeTouchedMemory()), testing::ExitedWithCode(kTouched), "");
    EXPECT_EXIT(std::exit(GivenBackWhileOneIsWritten()), testing::ExitedWithCode(kTouched), "");
}
