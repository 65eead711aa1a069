// The one size limit of files the program reads, judged from the size alone.
#include "platform/win/FileSizeLimit.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Win;

TEST(FileSizeLimit, JudgedFromTheSizeAndTheKindOfFile) {
    TTempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::filesystem::path folder = temp.Path() / "folder";
    std::filesystem::create_directories(folder);
    const std::filesystem::path pipe = temp.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Row {
        const char* what;
        std::filesystem::path path;
        uintmax_t size; // 0: the path is used as it is
        bool readable;
    } rows[] = {
        {"an empty file", temp.Path() / "empty", 0, true},
        {"a small file", temp.Path() / "small", 100, true},
        {"exactly the limit", temp.Path() / "limit", MaxReadFileSize, true},
        {"one byte beyond", temp.Path() / "beyond", MaxReadFileSize + 1, false},
        {"4 GiB", temp.Path() / "huge", uintmax_t(4) << 30, false},
        {"a folder", folder, 0, false},
        {"a pipe (its read would wait for a writer)", pipe, 0, false},
        {"no file", temp.Path() / "missing", 0, false},
        {"no name", std::filesystem::path(), 0, false},
    };
    for (const Row& r : rows) {
        if (r.size > 0 || std::string(r.what) == "an empty file") WriteSparseFile(r.path, "", r.size);
        EXPECT_EQ(IsReadableFileSize(r.path), r.readable) << r.what;
    }
    // Links are followed: a link to a file beyond the limit is refused like the file.
    const std::filesystem::path link = temp.Path() / "link";
    std::filesystem::create_symlink(temp.Path() / "beyond", link);
    EXPECT_FALSE(IsReadableFileSize(link));
    std::filesystem::create_symlink(temp.Path() / "small", temp.Path() / "link2");
    EXPECT_TRUE(IsReadableFileSize(temp.Path() / "link2"));
}

// The store's limit of a file it loads is this one limit.
static_assert(MaxReadFileSize == uint64_t(256) << 20);
