/*
 * Exercises TScopeExit, a guard that runs its callable when it leaves scope: after the block's
 * work, during unwinding, and in reverse order of construction when guards are nested. An
 * exception thrown by the callable propagates out.
 */
#include "platform/win/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ScopeExit, RunsOnceAfterTheBlocksOwnWork) {
    std::string trace;
    {
        const TScopeExit end([&] { trace += "end;"; });
        trace += "work;";
    }
    EXPECT_EQ(trace, "work;end;");
}

TEST(ScopeExit, RunsWhenAnExceptionLeavesTheBlockAndTheExceptionGoesOn) {
    std::string trace;
    try {
        const TScopeExit end([&] { trace += "end;"; });
        trace += "work;";
        throw std::runtime_error("failed");
    } catch (const std::runtime_error& e) {
        trace += std::string("caught ") + e.what();
    }
    EXPECT_EQ(trace, "work;end;caught failed");
}

TEST(ScopeExit, LaterGuardsRunFirst) {
    std::string trace;
    {
        const TScopeExit outer([&] { trace += "outer;"; });
        const TScopeExit inner([&] { trace += "inner;"; });
    }
    EXPECT_EQ(trace, "inner;outer;");
}

// A destructor is noexcept by default, so this only passes if the guard's destructor lets the
// exception propagate instead of calling std::terminate. done shows the callable ran before it
// threw.
TEST(ScopeExit, ACleanupThatThrowsOnTheNormalWayOutPassesItsExceptionOn) {
    bool done = false;
    EXPECT_THROW(
        {
            const TScopeExit end([&] {
                done = true;
                throw std::logic_error("cleanup failed");
            });
        },
        std::logic_error);
    EXPECT_TRUE(done);
}
