// Saves through symbolic links, the clean-up of temporaries left by interrupted saves, and the
// size limit of the files the store reads.
#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dataobjects/UniFileSave.h"
#include "tests/dataobjects/StoreTestSupport.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The value of property 1 of object 1 in the file, or -1 when it does not load.
int32_t SavedMark(const fs::path& file) {
    TUniversalList list;
    int32_t mark = -1;
    if (!list.LoadFromFile(file.string(), "", false) || list.Count() != 1) return -1;
    list.Items(0)->GetLongInt(1, mark);
    return mark;
}

void SaveMark(const fs::path& file, int32_t mark) {
    TUniversalList list;
    list.Add(1, 0, 1, "Marke")->SetLongInt(mark, 1);
    ASSERT_TRUE(list.SaveToFile(file.string(), true, "", false, 16));
}

} // namespace

TEST(StoreFileSave, SavingOntoALinkWritesItsTarget) {
    TStoreScope scope;
    scope.Messages(false);
    struct Row {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Links; // link name, what it points at
        const char* Saved;                                      // the name saved through
        const char* Target;                                     // the file that gets the content
        bool TargetExists;
    };
    const Row rows[] = {
        {"relative link", {{"link.rzq", "real/p.rzq"}}, "link.rzq", "real/p.rzq", true},
        {"chain of links", {{"a.rzq", "b.rzq"}, {"b.rzq", "real/p.rzq"}}, "a.rzq", "real/p.rzq", true},
        {"link to a file not yet there", {{"link.rzq", "real/new.rzq"}}, "link.rzq", "real/new.rzq", false},
        {"link inside a linked folder", {{"real/inner.rzq", "p.rzq"}}, "real/inner.rzq", "real/p.rzq", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TTempFolder folder;
        fs::create_directories(folder.Path / "real");
        if (row.TargetExists) SaveMark(folder.Path / row.Target, 1);
        for (const auto& [link, to] : row.Links) fs::create_symlink(to, folder.Path / link);
        // An absolute link as well: the first link of the row, made absolute.
        SaveMark(folder.Path / row.Saved, 2);
        for (const auto& [link, to] : row.Links) EXPECT_TRUE(fs::is_symlink(folder.Path / link)) << link;
        EXPECT_EQ(SavedMark(folder.Path / row.Target), 2);
        EXPECT_EQ(SavedMark(folder.Path / row.Saved), 2);
        size_t inReal = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.Path / "real")) ++inReal;
        EXPECT_EQ(inReal, row.Links.front().first.starts_with("real/") ? 2u : 1u) << "no temporary left";
    }
}

TEST(StoreFileSave, AnAbsoluteLinkAndItsModeAreKept) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    fs::create_directories(folder.Path / "real");
    const fs::path target = folder.Path / "real" / "p.rzq";
    SaveMark(target, 1);
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, folder.Path / "abs.rzq");
    SaveMark(folder.Path / "abs.rzq", 7);
    EXPECT_TRUE(fs::is_symlink(folder.Path / "abs.rzq"));
    EXPECT_EQ(SavedMark(target), 7);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(StoreFileSave, ALinkLoopFailsTheSaveAndChangesNothing) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    fs::create_symlink("b.rzq", folder.Path / "a.rzq");
    fs::create_symlink("a.rzq", folder.Path / "b.rzq");
    TUniversalList list;
    list.Add(1, 0, 1, "Marke");
    EXPECT_THROW(list.SaveToFile(folder.File("a.rzq"), true, "", false, 16), EUniListWriteError);
    EXPECT_TRUE(fs::is_symlink(folder.Path / "a.rzq"));
    EXPECT_EQ(folder.EntryCount(), 2u);
}

TEST(StoreFileSave, TemporaryNamesOfASave) {
    struct Row {
        const char* Name;
        bool Temporary;
    };
    const Row rows[] = {
        {".p.rzq.~save-Ab3xZ9", true},
        {".p.rzq.~save-000000", true},
        {".p.rzq.~save-Ab3xZ", false},
        {".p.rzq.~save-Ab3xZ99", false},
        {".p.rzq.~save-Ab-xZ9", false},
        {".p.rzq.~Save-Ab3xZ9", false},
        {"p.rzq.~save-Ab3xZ9", false},
        {"..p.rzq.~save-Ab3xZ9", false},
        {".q.rzq.~save-Ab3xZ9", false},
        {"p.rzq.Ab3xZ9", false},
        {"p.rzq.backup", false},
        {".p.rzq", false},
        {"p.rzq", false},
    };
    for (const Row& row : rows) EXPECT_EQ(UniIsSaveTemporaryOf(row.Name, "p.rzq"), row.Temporary) << row.Name;
    EXPECT_FALSE(UniIsSaveTemporaryOf("..~save-Ab3xZ9", ""));
}

namespace {

// Another process that holds the lock on a file until it is ended (a save of another instance
// in progress).
class TLockingProcess {
public:
    explicit TLockingProcess(const fs::path& file) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(ready[0]);
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &locked, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char locked = 0;
        FLocked = FPid > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
    }
    ~TLockingProcess() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
    TLockingProcess(const TLockingProcess&) = delete;
    TLockingProcess& operator=(const TLockingProcess&) = delete;
    bool Locked() const { return FLocked; }

private:
    pid_t FPid = -1;
    bool FLocked = false;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A save removes only what an interrupted save of the same file left behind: a temporary of
// its own form that nobody holds locked. The copies an engineer keeps beside a project, whatever
// their names look like, stay byte for byte, and so do the temporaries of earlier versions
// ("<name>.XXXXXX"), another file's temporaries and one another instance is still writing.
TEST(StoreFileSave, ASaveRemovesOnlyItsOwnStaleTemporaries) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    SaveMark(folder.Path / "plate.rzq", 1);
    struct Row {
        const char* Name;
        bool Locked;
        bool Stays;
    };
    const Row rows[] = {
        {"plate.rzq.backup", false, true},         {"plate.rzq.201224", false, true},
        {"plate.rzq.old123", false, true},         {"plate.rzq.Backup", false, true},
        {".plate.rzq.swp", false, true},           {"plate.rzq~", false, true},
        {"plate.rzq.a1B2c3", false, true},         {".other.rzq.~save-Kill04", false, true},
        {".plate.rzq.~save-Kill01", false, false}, {".plate.rzq.~save-Busy03", true, true},
    };
    std::vector<std::unique_ptr<TLockingProcess>> locks;
    for (const Row& row : rows) {
        WriteText(folder.Path / row.Name, std::string(row.Name) + std::string(4096, '\x7f'));
        if (!row.Locked) continue;
        locks.push_back(std::make_unique<TLockingProcess>(folder.Path / row.Name));
        ASSERT_TRUE(locks.back()->Locked()) << row.Name;
    }
    fs::create_directories(folder.Path / ".plate.rzq.~save-Dir006");
    // Of the temporary's form but no regular file, or another user's file: left alone.
    ASSERT_EQ(::mkfifo((folder.Path / ".plate.rzq.~save-Fifo07").c_str(), 0600), 0);
    size_t others = 1;      // the pipe, and another user's file where one can be made
    if (::geteuid() == 0) { // only the super-user makes a file another user owns
        WriteText(folder.Path / ".plate.rzq.~save-Othr08", "another user's");
        ASSERT_EQ(::chown((folder.Path / ".plate.rzq.~save-Othr08").c_str(), 54321, 54321), 0);
        ++others;
    }
    SaveMark(folder.Path / "plate.rzq", 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_EQ(fs::exists(folder.Path / row.Name), row.Stays);
        if (!row.Stays) continue;
        EXPECT_EQ(ReadText(folder.Path / row.Name), std::string(row.Name) + std::string(4096, '\x7f'));
    }
    EXPECT_TRUE(fs::is_directory(folder.Path / ".plate.rzq.~save-Dir006")) << "only files are removed";
    EXPECT_TRUE(fs::is_fifo(folder.Path / ".plate.rzq.~save-Fifo07")) << "only regular files are removed";
    if (others == 2) {
        EXPECT_EQ(ReadText(folder.Path / ".plate.rzq.~save-Othr08"), "another user's")
            << "only the user's own files are removed";
    }
    EXPECT_EQ(SavedMark(folder.Path / "plate.rzq"), 2);
    EXPECT_EQ(folder.EntryCount(), std::size(rows) + 1 + others) << "no temporary of the save is left";
}

// Names up to the file-name limit save: the temporary's name (marker and six letters take 14
// bytes) keeps as much of the name as fits, cut at a character boundary, and a stale one of that
// form goes with the next save.
TEST(StoreFileSave, NamesUpToTheLimitAreSaved) {
    static_assert(NAME_MAX == 255);
    TStoreScope scope;
    scope.Messages(false);
    const std::string umlaut = "\xc3\xa4"; // two bytes
    struct Row {
        std::string Name;
        size_t Kept; // bytes of the name in its temporaries' names
    };
    const Row rows[] = {
        {"plate.rzq", 9},
        {std::string(237, 'p') + ".rzq", 241},
        {std::string(251, 'p') + ".rzq", 241},
        {std::string(238, 'p') + umlaut + umlaut + umlaut + ".rzq", 240},
        {std::string(239, 'p') + umlaut + umlaut + umlaut + ".rzq", 241},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name.size());
        TTempFolder folder;
        const std::string stale = "." + row.Name.substr(0, row.Kept) + ".~save-Kill01";
        EXPECT_TRUE(UniIsSaveTemporaryOf(stale, row.Name));
        SaveMark(folder.Path / row.Name, 1);
        WriteText(folder.Path / stale, "left by a killed save");
        SaveMark(folder.Path / row.Name, 2);
        EXPECT_EQ(SavedMark(folder.Path / row.Name), 2);
        EXPECT_FALSE(fs::exists(folder.Path / stale));
        EXPECT_EQ(folder.EntryCount(), 1u);
    }
}

// A file past the limit is refused from its size (a sparse file: nothing is read or stored),
// with the store's load message; the list is left empty.
TEST(StoreFileSave, FilesPastTheSizeLimitAreRefusedBeforeReading) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    const fs::path name = folder.Path / "p.rzq";
    SaveMark(name, 3);
    const uintmax_t projectSize = fs::file_size(name);
    struct Row {
        uintmax_t Size;
        bool Loads;
    };
    const Row rows[] = {{projectSize, true}, {UniMaxFileSize + 1, false}, {uintmax_t(2) << 30, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Size);
        fs::resize_file(name, row.Size); // a valid project followed by zeros, as a hole
        TUniversalList list;
        list.Add(9, 0, 9, "alt");
        if (row.Loads) {
            EXPECT_TRUE(list.LoadFromFile(name.string(), "", false));
            continue;
        }
        try {
            list.LoadFromFile(name.string(), "", false);
            ADD_FAILURE() << "loaded";
        } catch (const EUniListReadError& e) {
            EXPECT_NE(std::string(e.what()).find("is larger than 256 MiB"), std::string::npos) << e.what();
        }
        EXPECT_EQ(list.Count(), 0);
        TMemoryStream stream;
        EXPECT_THROW(stream.LoadFromFile(name.string()), std::runtime_error);
        EXPECT_EQ(stream.Size(), 0);
    }
}

// A name that is there but is no regular file is never opened for reading (a pipe would block,
// a device never end): the load fails as for a file that cannot be read, not as a missing one.
TEST(StoreFileSave, OnlyRegularFilesAreRead) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("pipe.rzq").c_str(), 0600), 0);
    fs::create_directories(folder.Path / "folder.rzq");
    for (const std::string& name :
         {folder.File("pipe.rzq"), std::string("/dev/zero"), folder.File("folder.rzq")}) {
        SCOPED_TRACE(name);
        TUniversalList list;
        try {
            list.LoadFromFile(name, "", false);
            ADD_FAILURE() << "loaded";
        } catch (const EUniListReadError& e) {
            EXPECT_EQ(std::string(e.what()), UniFormat(UniText::FileLoadFailed, name.c_str()) +
                                                 "\r\nCannot open file " + name + ": not a regular file");
        }
        TMemoryStream stream;
        EXPECT_THROW(stream.LoadFromFile(name), std::runtime_error);
    }
}

// The files the program made durable: every fsync of this test program comes here (its own
// definition comes before the C library's), is recorded with the name and size its file had at
// that moment, and is then done by the kernel.
namespace {
struct TSyncedFile {
    std::string Name;
    off_t Size;
};
std::vector<TSyncedFile>& SyncedFiles() {
    static std::vector<TSyncedFile> files;
    return files;
}
} // namespace

extern "C" int fsync(int fd) {
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    struct stat st {};
    ::fstat(fd, &st);
    SyncedFiles().push_back(
        {n > 0 ? fs::path(std::string(path, size_t(n))).filename().string() : "", st.st_size});
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// The bytes reach the disk before the temporary takes the file's name: a crash right after the
// save leaves the old file or the whole new one, never an empty or partial file under the name.
TEST(StoreFileSave, TheTemporaryIsMadeDurableWholeBeforeItIsRenamed) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    SyncedFiles().clear();
    SaveMark(folder.Path / "plate.rzq", 5);
    const auto size = off_t(fs::file_size(folder.Path / "plate.rzq"));
    const auto synced = std::find_if(SyncedFiles().begin(), SyncedFiles().end(), [&](const TSyncedFile& f) {
        return UniIsSaveTemporaryOf(f.Name, "plate.rzq") && f.Size == size;
    });
    EXPECT_NE(synced, SyncedFiles().end()) << "the temporary was not synced whole under its own name";
}

namespace {
// In a child: saves with the process's file-size limit at 1 KiB (its signal ignored, so the
// write fails with EFBIG); exits with 3 when the save threw.
[[noreturn]] void SaveOverTheFileSizeLimit(const std::string& file, const std::vector<uint8_t>& bytes) {
    const rlimit limit{1024, 1024};
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        UniWriteFileSafely(file, bytes);
    } catch (const std::runtime_error&) {
        std::_Exit(3);
    }
    std::_Exit(4);
}
} // namespace

// A save that fails while writing the temporary (the file-size limit of the process reached) or
// while renaming it over the file (a folder of that name) throws, keeps what was there, and
// leaves no temporary behind.
TEST(StoreFileSave, AFailedWriteOrRenameLeavesNoTemporary) {
    // Forked where it stands, so that the child saves into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TTempFolder folder;
    const std::vector<uint8_t> bytes(64 * 1024, 0x5a);
    // Writing, in a child.
    EXPECT_EXIT(SaveOverTheFileSizeLimit(folder.File("plate.rzq"), bytes), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(folder.EntryCount(), 0u) << "a temporary was left after the failed write";
    // Renaming: a folder holds the name.
    fs::create_directories(folder.Path / "plate.rzq" / "inside");
    EXPECT_THROW(UniWriteFileSafely(folder.File("plate.rzq"), bytes), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(folder.Path / "plate.rzq" / "inside"));
    EXPECT_EQ(folder.EntryCount(), 1u) << "a temporary was left after the failed rename";
}
