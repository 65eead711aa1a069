// The one size limit of files the program reads, judged from the size alone, and the reads that
// keep to it.
#include "platform/win/FileSizeLimit.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// A file read in pieces is refused as a whole read refuses it, with the same reason, before
// anything of it is handed over; a pipe does not block the read.
TEST(FileSizeLimit, AFileReadInPiecesIsRefusedAsAWholeRead) {
    TTempFolder temp;
    const std::filesystem::path pipe = temp.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WriteSparseFile(temp.Path() / "beyond", "", MaxReadFileSize + 1);
    WriteTextFile(temp.Path() / "hundred", std::string(100, 'x'));
    struct Row {
        const char* what;
        std::filesystem::path path;
        uint64_t limit;
    } rows[] = {
        {"no file", temp.Path() / "missing", MaxReadFileSize},
        {"a folder", temp.Path(), MaxReadFileSize},
        {"a pipe", pipe, MaxReadFileSize},
        {"one byte beyond the limit", temp.Path() / "beyond", MaxReadFileSize},
        {"beyond the caller's limit", temp.Path() / "hundred", 99},
    };
    for (const Row& r : rows) {
        int pieces = 0;
        std::string reason, wholeReason, bytes;
        EXPECT_FALSE(ReadFileInPieces(
            r.path,
            [&](std::string_view) {
                ++pieces;
                return true;
            },
            &reason, r.limit))
            << r.what;
        EXPECT_EQ(pieces, 0) << r.what;
        EXPECT_FALSE(ReadWholeFile(r.path, bytes, &wholeReason, r.limit)) << r.what;
        EXPECT_FALSE(reason.empty()) << r.what;
        EXPECT_EQ(reason, wholeReason) << r.what;
    }
    // At the caller's limit the file is read.
    std::string read;
    EXPECT_TRUE(ReadFileInPieces(
        temp.Path() / "hundred",
        [&](std::string_view piece) {
            read += piece;
            return true;
        },
        nullptr, 100));
    EXPECT_EQ(read, std::string(100, 'x'));
}

// A piece that is refused ends the read: no later piece is handed over, and the reason is the
// refusing piece's to give.
TEST(FileSizeLimit, ARefusedPieceEndsTheRead) {
    TTempFolder temp;
    const std::filesystem::path file = temp.Path() / "file";
    WriteTextFile(file, std::string(3 * FilePieceSize + 5, 'y'));
    int pieces = 0;
    std::string reason = "the piece's own";
    EXPECT_FALSE(ReadFileInPieces(
        file, [&](std::string_view) { return ++pieces < 2; }, &reason));
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(reason, "the piece's own");
}

// A file that grows or shrinks while it is read in pieces is refused once its pieces are read, as
// the whole read refuses it: it is being replaced. The file is changed from the first piece's hook.
TEST(FileSizeLimit, AFileThatChangesWhileReadInPiecesIsRefused) {
    TTempFolder temp;
    const std::filesystem::path file = temp.Path() / "file";
    const std::string content(2 * FilePieceSize + 5, 'z');
    const struct {
        const char* what;
        std::function<void()> change;
        bool refused;
    } rows[] = {
        {"unchanged", [] {}, false},
        {"grows", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << "more"; }, true},
        {"shrinks", [&] { std::filesystem::resize_file(file, FilePieceSize); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteTextFile(file, content);
        int pieces = 0;
        std::string reason;
        const bool read = ReadFileInPieces(
            file,
            [&](std::string_view) {
                if (pieces++ == 0) row.change();
                return true;
            },
            &reason);
        EXPECT_EQ(read, !row.refused);
        EXPECT_EQ(reason, row.refused ? file.string() + " changed while it was read" : "");
    }
}

// The store's limit of a file it loads is this one limit.
static_assert(MaxReadFileSize == uint64_t(256) << 20);

// The file behind a descriptor the caller holds is read whole with the same refusals; the
// descriptor stays the caller's, its offset untouched.
TEST(FileSizeLimit, AFileBehindADescriptorIsReadWhole) {
    TTempFolder temp;
    WriteTextFile(temp.Path() / "hundred", std::string(100, 'x'));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const struct {
        const char* What;
        int Fd;
        uint64_t Limit;
        bool Read;
    } rows[] = {
        {"a file", open((temp.Path() / "hundred").c_str(), O_RDONLY), MaxReadFileSize, true},
        {"a file over the limit", open((temp.Path() / "hundred").c_str(), O_RDONLY), 99, false},
        {"a folder", open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY), MaxReadFileSize, false},
        {"a pipe (never waited on)", pipeEnds[0], MaxReadFileSize, false},
        {"no descriptor", -1, MaxReadFileSize, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        std::string bytes = "before";
        EXPECT_EQ(ReadWholeFile(row.Fd, bytes, row.Limit), row.Read);
        EXPECT_EQ(bytes, row.Read ? std::string(100, 'x') : std::string());
        if (row.Fd >= 0) {
            EXPECT_EQ(fcntl(row.Fd, F_GETFD), 0) << "still open";
            close(row.Fd);
        }
    }
    close(pipeEnds[1]);
}
