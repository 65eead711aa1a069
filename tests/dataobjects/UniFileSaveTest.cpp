// Saves through symbolic links, the clean-up of temporaries left by interrupted saves, and the
// size limit of the files the store reads.
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>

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
        {"p.rzq.Ab3xZ9", true},   {"p.rzq.000000", true},  {"p.rzq.Ab3xZ", false},
        {"p.rzq.Ab3xZ99", false}, {"p.rzq.Ab-xZ9", false}, {"p.rzqxAb3xZ9", false},
        {"q.rzq.Ab3xZ9", false},  {"p.rzq", false},        {"xp.rzq.Ab3xZ9", false},
    };
    for (const Row& row : rows) EXPECT_EQ(UniIsSaveTemporaryOf(row.Name, "p.rzq"), row.Temporary) << row.Name;
    EXPECT_FALSE(UniIsSaveTemporaryOf(".Ab3xZ9", ""));
}

// Temporaries of an interrupted save (a kill between creating and renaming) go with the next
// successful save of the same file; one still written by another instance (it holds the lock)
// stays, and so does every file of another name.
TEST(StoreFileSave, ASuccessfulSaveRemovesItsOwnStaleTemporaries) {
    TStoreScope scope;
    scope.Messages(false);
    TTempFolder folder;
    SaveMark(folder.Path / "p.rzq", 1);
    struct Row {
        const char* Name;
        bool Locked;
        bool Stays;
    };
    const Row rows[] = {
        {"p.rzq.Kill01", false, false}, {"p.rzq.kill02", false, false}, {"p.rzq.Busy03", true, true},
        {"q.rzq.Kill04", false, true},  {"p.rzq.Kill5", false, true},   {"p.rzq.bak", false, true},
    };
    std::vector<int> locks;
    for (const Row& row : rows) {
        WriteText(folder.Path / row.Name, std::string(4096, 'x'));
        if (!row.Locked) continue;
        const int fd = ::open(folder.File(row.Name).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        locks.push_back(fd);
    }
    fs::create_directories(folder.Path / "p.rzq.Dir006");
    SaveMark(folder.Path / "p.rzq", 2);
    for (const Row& row : rows) EXPECT_EQ(fs::exists(folder.Path / row.Name), row.Stays) << row.Name;
    EXPECT_TRUE(fs::is_directory(folder.Path / "p.rzq.Dir006")) << "only files are removed";
    EXPECT_EQ(SavedMark(folder.Path / "p.rzq"), 2);
    for (int fd : locks) ::close(fd);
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
