// The leak check of the sanitized build, with the options every sanitized test runs with
// (cmake/QuelvoTargets.cmake): it comes to its verdict whatever thread-local storage the threads
// hold, and a block that only a thread-local variable still points at is no leak, be the variable
// the program's own or a loaded library's.

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// The sanitizer's allocator: whether p is the start of a block it handed out (GCC 12 ships no
// header for it).
extern "C" int __sanitizer_get_ownership(const volatile void* p);

namespace {

constexpr std::uintptr_t kPageSize = 4096;

using TSlotFunction = void** (*)();

void** ProgramSlot() {
    thread_local void* slot = nullptr;
    return &slot;
}

// Takes small blocks of the size the loader asks for a one-pointer thread-local block until the
// next one starts 16 bytes into a page (the allocator hands out a fresh run of one size in rising
// addresses, a fixed step apart); keep holds them. False when no such run came.
bool NextSmallBlockSixteenBytesIntoAPage(std::vector<void*>& keep) {
    std::uintptr_t previous = 0;
    while (keep.size() < keep.capacity()) {
        keep.push_back(std::malloc(sizeof(void*)));
        const auto address = reinterpret_cast<std::uintptr_t>(keep.back());
        if (previous != 0 && address > previous && (address + (address - previous)) % kPageSize == 16)
            return true;
        previous = address;
    }
    return false;
}

struct TOutcome {
    bool Placed = false; // the variable sat where the case wants it
    int Leaks = -1;      // what the leak check answered
};

// On a thread of its own (whose thread-local storage is still untouched): finds the variable,
// lets it hold a block and runs the leak check while it does.
TOutcome HoldABlockThroughTheVariable(TSlotFunction slotOf, bool atAPageStart) {
    TOutcome outcome;
    std::thread([&] {
        std::vector<void*> keep;
        keep.reserve(8192);
        if (atAPageStart && !NextSmallBlockSixteenBytesIntoAPage(keep)) return;
        void** slot = slotOf(); // the thread's first touch: the loader makes a library's block now
        const auto address = reinterpret_cast<std::uintptr_t>(slot);
        outcome.Placed = !atAPageStart || (__sanitizer_get_ownership(slot) && address % kPageSize == 16);
        if (outcome.Placed) {
            *slot = std::malloc(64);
            outcome.Leaks = __lsan_do_recoverable_leak_check();
            std::free(*slot);
            *slot = nullptr;
        }
        for (void* block : keep) std::free(block);
    }).join();
    return outcome;
}

class SanitizedLeakCheck : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = dlopen(THREAD_LOCAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        librarySlot_ = reinterpret_cast<TSlotFunction>(dlsym(library_, "ThreadLocalSlot"));
        ASSERT_NE(librarySlot_, nullptr);
    }
    void TearDown() override {
        if (library_ != nullptr) dlclose(library_);
    }
    void* library_ = nullptr;
    TSlotFunction librarySlot_ = nullptr;
};

// A block the loader gives a thread for a library's thread-local variable sits 16 bytes into a
// page when the allocator's run of that size reaches a page there. Where the leak checker guessed
// such a block's bounds from the 16 bytes before it, it searched from an address that is no
// memory, and its tracer died of it at the process's end.
TEST_F(SanitizedLeakCheck, ThreadLocalVariablesHoldTheirBlocksAndTheCheckEnds) {
    struct TCase {
        const char* Name;
        bool Library;     // the loaded library's variable, else the program's own
        bool AtPageStart; // the library's block 16 bytes into a page
    };
    const TCase cases[] = {
        {"the program's own variable", false, false},
        {"a loaded library's variable", true, false},
        {"a loaded library's variable, its block 16 bytes into a page", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSlotFunction slotOf = c.Library ? librarySlot_ : &ProgramSlot;
        TOutcome outcome;
        // The allocator's runs are taken by other threads too: a few threads may find none.
        for (int attempt = 0; attempt < 16 && !outcome.Placed; ++attempt)
            outcome = HoldABlockThroughTheVariable(slotOf, c.AtPageStart);
        ASSERT_TRUE(outcome.Placed) << "the library's block never came 16 bytes into a page";
        EXPECT_EQ(outcome.Leaks, 0);
    }
}

} // namespace
