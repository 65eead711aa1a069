/*
 * Tests the guard that lets one running copy per program file exist. A guard is keyed by the
 * program's canonical path, so links and ".." reach the same key, while another folder or another
 * letter case does not. A second Acquire fails and leaves a message that the first takes once with
 * TakeMessages. The lock is released when the guard is destroyed. A lock left by a killed process
 * does not block, and a missing runtime folder never stops the start.
 */
#include "platform/win/SingleInstance.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstance : public ::testing::Test {
protected:
    // Both program copies must exist on disk, because the key is taken from their canonical paths.
    void SetUp() override {
        WriteTextFile(folder_.Path() / "a" / "QuelvoHelmquad", "program a");
        WriteTextFile(folder_.Path() / "b" / "QuelvoHelmquad", "program b");
    }
    std::filesystem::path Program(const char* copy) const { return folder_.Path() / copy / "QuelvoHelmquad"; }
    std::filesystem::path Runtime() const { return folder_.Path(); }
    TTempFolder folder_;
};

TEST_F(SingleInstance, SecondStartOfTheSameFileAsksTheFirstToComeToFront) {
    Win::TSingleInstance first(Program("a"), Runtime());
    ASSERT_TRUE(first.Acquire());
    ASSERT_GE(first.ListenHandle(), 0);
    EXPECT_FALSE(first.TakeMessages()); // nothing pending yet

    Win::TSingleInstance second(Program("a"), Runtime());
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_EQ(second.ListenHandle(), -1);
    EXPECT_TRUE(first.TakeMessages());
    EXPECT_FALSE(first.TakeMessages()); // taken once
}

TEST_F(SingleInstance, KeyedByTheCanonicalPath) {
    // The same file reached through a link and a "..": the same instance.
    std::filesystem::create_directory_symlink(folder_.Path() / "a", folder_.Path() / "link");
    Win::TSingleInstance first(Program("a"), Runtime());
    // The ".." is applied after the link is followed, so this path reaches a/QuelvoHelmquad too.
    Win::TSingleInstance viaLink(folder_.Path() / "link" / ".." / "a" / "QuelvoHelmquad", Runtime());
    Win::TSingleInstance viaLink2(folder_.Path() / "link" / "QuelvoHelmquad", Runtime());
    EXPECT_EQ(first.Key(), viaLink.Key());
    EXPECT_EQ(first.Key(), viaLink2.Key());
    ASSERT_TRUE(first.Acquire());
    EXPECT_FALSE(viaLink2.Acquire());

    // A copy at another path runs beside it, and so does a name differing only in case.
    Win::TSingleInstance copy(Program("b"), Runtime());
    EXPECT_NE(copy.Key(), first.Key());
    EXPECT_TRUE(copy.Acquire());
    // A second file whose name differs only in case gets its own key and lock.
    WriteTextFile(folder_.Path() / "a" / "quelvohelmquad", "other case");
    Win::TSingleInstance otherCase(folder_.Path() / "a" / "quelvohelmquad", Runtime());
    EXPECT_TRUE(otherCase.Acquire());
}

TEST_F(SingleInstance, ReleasedWithTheInstance) {
    {
        // Destroying this guard at the end of the block releases the lock for the next one.
        Win::TSingleInstance first(Program("a"), Runtime());
        ASSERT_TRUE(first.Acquire());
    }
    Win::TSingleInstance next(Program("a"), Runtime());
    EXPECT_TRUE(next.Acquire());
}

TEST_F(SingleInstance, ALockLeftByAKilledInstanceDoesNotBlock) {
    // The pipe makes the parent wait until the child holds the lock before it tests blocking.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Win::TSingleInstance first(Program("a"), Runtime());
        const char answer = first.Acquire() ? '1' : '0';
        (void)!write(ready[1], &answer, 1);
        // SIGKILL ends the child here, so no destructor runs and the lock file stays behind.
        pause(); // killed below, without any clean-up
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, '1');
    {
        Win::TSingleInstance blocked(Program("a"), Runtime());
        EXPECT_FALSE(blocked.Acquire());
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The lock file is still on disk; the next Acquire succeeds anyway, so a leftover file alone
    // does not block.
    EXPECT_TRUE(std::filesystem::exists(Win::TSingleInstance(Program("a"), Runtime()).LockFile()));
    Win::TSingleInstance next(Program("a"), Runtime());
    EXPECT_TRUE(next.Acquire());
}

TEST_F(SingleInstance, NoRuntimeFolderNeverKeepsTheProgramFromStarting) {
    // A runtime folder that does not exist yields true from Acquire rather than a failure.
    Win::TSingleInstance guard(Program("a"), folder_.Path() / "missing" / "folder");
    EXPECT_TRUE(guard.Acquire());
}

} // namespace
