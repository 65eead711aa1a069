// The installation record: what it vouches for when whole, damaged in part, empty, missing or
// oversized, and the one read of a file it is asked to vouch for.
#include "project/InstallationRecord.h"

#include "platform/win/DynamicLibrary.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/Sha256.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PlatformLocationsGuard.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kBuiltEnglish = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoResources_eng.so";

// The digest of a file, read in pieces.
std::string FileDigest(const std::filesystem::path& file) {
    Win::TSha256 hash;
    const bool read = Win::ReadFileInPieces(file, [&](std::string_view piece) {
        hash.Update(piece);
        return true;
    });
    return read ? hash.FinalHex() : std::string();
}

const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

TEST(InstallationRecord, WhatARecordVouchesFor) {
    using TState = TInstallationRecord::TState;
    struct TRow {
        const char* what;
        std::function<void(const std::filesystem::path& record)> write;
        TState state;
        int32_t damaged;
        std::vector<std::pair<const char*, std::string>> digests; // name and its digest (empty: none)
    };
    const std::string upperA(64, 'A');
    const TRow rows[] = {
        {"missing", [](const std::filesystem::path&) {}, TState::Missing, 0, {{"a.so", ""}}},
        {"empty",
         [](const std::filesystem::path& r) { WriteTextFile(r, ""); },
         TState::NoEntry,
         0,
         {{"a.so", ""}}},
        {"nothing of the record's form",
         [](const std::filesystem::path& r) { WriteTextFile(r, "garbage\n0123  a.so\n" + kA + "  \n"); },
         TState::NoEntry,
         3,
         {{"a.so", ""}}},
        {"larger than any record",
         [](const std::filesystem::path& r) {
             WriteSparseFile(r, kA + "  a.so\n", uintmax_t(250) << 20); // 250 MB
         },
         TState::TooLarge,
         0,
         {{"a.so", ""}}},
        {"a folder",
         [](const std::filesystem::path& r) { std::filesystem::create_directories(r); },
         TState::Unreadable,
         0,
         {{"a.so", ""}}},
        {"whole",
         [](const std::filesystem::path& r) {
             WriteTextFile(r, kA + "  a.so\n" + kB + "  Quelvo_EURO.so\n");
         },
         TState::Read,
         0,
         {{"a.so", kA}, {"Quelvo_EURO.so", kB}, {"c.so", ""}}},
        {"one line damaged: the others still vouch",
         [](const std::filesystem::path& r) {
             WriteTextFile(r, kA + "  a.so\n" + kB.substr(0, 60) + "#\x01xx  b.so\n" + kC + "  c.db\n");
         },
         TState::Read,
         1,
         {{"a.so", kA}, {"b.so", ""}, {"c.db", kC}}},
        {"checksum-tool forms: upper case, binary mark, CR LF",
         [&](const std::filesystem::path& r) { WriteTextFile(r, upperA + " *a.so\r\n"); },
         TState::Read,
         0,
         {{"a.so", kA}}},
        {"a name recorded twice with different digests vouches for neither",
         [](const std::filesystem::path& r) {
             WriteTextFile(r, kA + "  a.so\n" + kB + "  a.so\n" + kC + "  c.db\n" + kC + "  c.db\n");
         },
         TState::Read,
         1,
         {{"a.so", ""}, {"c.db", kC}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TTempFolder folder;
        const std::filesystem::path path = folder.Path() / kInstallationRecordName;
        row.write(path);
        const TInstallationRecord record(path);
        EXPECT_EQ(record.State(), row.state);
        EXPECT_EQ(record.Usable(), row.state == TState::Read);
        EXPECT_EQ(record.DamagedLines(), row.damaged);
        // An unusable record is named in its fault.
        EXPECT_EQ(record.Fault().find(path.string()) != std::string::npos, !record.Usable())
            << record.Fault();
        for (const auto& [name, digest] : row.digests) EXPECT_EQ(record.Digest(name), digest) << name;
    }
}

TEST(InstallationRecord, BesideTheProgram) {
    TTempFolder folder;
    WriteTextFile(folder.Path() / kInstallationRecordName, kA + "  a.so\n");
    Win::TPlatformLocations locations;
    locations.ProgramFile = folder.Path() / "QuelvoHelmquad";
    const TPlatformLocationsGuard guard(locations);
    EXPECT_EQ(TInstallationRecord::BesideProgram().Digest("a.so"), kA);
}

// A file is handed out only as the bytes of one read that match the line of its name.
TEST(InstallationRecord, AFileIsTrustedOnlyAsRecorded) {
    TTempFolder folder;
    const std::filesystem::path library = folder.Path() / "lib" / "Quelvo_EURO.so";
    const std::filesystem::path other = folder.Path() / "lib" / "Quelvo_SK.so";
    WriteTextFile(library, "the design library");
    WriteTextFile(other, "the anchor-force library");
    const std::filesystem::path recordPath = folder.Path() / kInstallationRecordName;
    WriteTextFile(recordPath, Win::Sha256Hex("the design library") + "  Quelvo_EURO.so\n" +
                                  Win::Sha256Hex("the anchor-force library") + "  Quelvo_SK.so\n");
    const TInstallationRecord record(recordPath);
    std::string bytes, reason;
    ASSERT_TRUE(record.ReadTrusted(library, "Quelvo_EURO.so", bytes, &reason)) << reason;
    EXPECT_EQ(bytes, "the design library");

    struct TRow {
        const char* what;
        std::function<void()> change;
        std::filesystem::path file;
        const char* name;
        std::vector<std::string> reasonNames; // what the reason names
    };
    const TRow rows[] = {
        {"one byte changed",
         [&] { WriteTextFile(library, "the design librarz"); },
         library,
         "Quelvo_EURO.so",
         {library.string(), recordPath.string()}},
        {"the other library under its name",
         [&] { WriteTextFile(library, "the anchor-force library"); },
         library,
         "Quelvo_EURO.so",
         {library.string(), recordPath.string()}},
        {"a name the record does not list", [] {}, other, "profiles.db", {other.string(), "profiles.db"}},
        {"missing", [&] { std::filesystem::remove(library); }, library, "Quelvo_EURO.so", {library.string()}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        bytes = "old";
        reason.clear();
        EXPECT_FALSE(record.ReadTrusted(row.file, row.name, bytes, &reason));
        EXPECT_EQ(bytes, "");
        for (const std::string& named : row.reasonNames)
            EXPECT_NE(reason.find(named), std::string::npos) << reason;
    }

    // Without a usable record nothing is trusted, and the reason names the record.
    const TInstallationRecord none(folder.Path() / "missing.sha256");
    EXPECT_FALSE(none.ReadTrusted(other, "Quelvo_SK.so", bytes, &reason));
    EXPECT_NE(reason.find("missing.sha256"), std::string::npos) << reason;
}

// A refusal by the record says what is wrong with the file's line: none, or two lines that
// contradict each other (which is not the same as a record that never listed the file).
TEST(InstallationRecord, ARefusalNamesWhatIsWrongWithTheLine) {
    TTempFolder folder;
    const std::filesystem::path library = folder.Path() / "Quelvo_EURO.so";
    WriteTextFile(library, "the design library");
    const std::string right = Win::Sha256Hex("the design library");
    struct TRow {
        const char* what;
        std::string record;
        std::string says, saysNot;
    };
    const TRow rows[] = {
        {"no line for it", kA + "  Quelvo_SK.so\n", "lists no Quelvo_EURO.so", "twice"},
        {"two lines that contradict",
         right + "  Quelvo_EURO.so\n" + kB + "  Quelvo_EURO.so\n" + kC + "  c.db\n",
         "lists Quelvo_EURO.so twice, with different digests", "lists no"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::filesystem::path recordPath = folder.Path() / kInstallationRecordName;
        WriteTextFile(recordPath, row.record);
        const TInstallationRecord record(recordPath);
        std::string bytes, reason;
        EXPECT_FALSE(record.ReadTrusted(library, "Quelvo_EURO.so", bytes, &reason));
        EXPECT_NE(reason.find(row.says), std::string::npos) << reason;
        EXPECT_EQ(reason.find(row.saysNot), std::string::npos) << reason;
        EXPECT_NE(reason.find(recordPath.string()), std::string::npos) << reason;
    }
}

// A library is handed out sealed only when its file is byte for byte the one recorded under its
// name; the refusal names the file and, where the record refuses it, the record.
TEST(InstallationRecord, ALibraryIsSealedOnlyAsRecorded) {
    TTempFolder folder;
    const std::filesystem::path library = folder.Path() / "lib" / "QuelvoResources_eng.so";
    const std::filesystem::path text = folder.Path() / "lib" / "Quelvo_SK.so";
    std::filesystem::create_directories(library.parent_path());
    std::filesystem::copy_file(kBuiltEnglish, library);
    WriteTextFile(text, "no library at all");
    const std::filesystem::path recordPath = folder.Path() / kInstallationRecordName;
    WriteTextFile(recordPath,
                  FileDigest(library) + "  QuelvoResources_eng.so\n" + FileDigest(text) + "  Quelvo_SK.so\n");
    const TInstallationRecord record(recordPath);
    std::string reason;
    const std::unique_ptr<Win::TSealedModuleImage> image =
        record.SealTrusted(library, "QuelvoResources_eng.so", &reason);
    ASSERT_NE(image, nullptr) << reason;
    EXPECT_EQ(image->RecordedName(), "QuelvoResources_eng.so");
    Win::TModuleHandle loaded = image->Load(&reason);
    ASSERT_NE(loaded, nullptr) << reason;
    Win::FreeModule(loaded);

    std::string changed = ReadTextFile(library);
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    struct TRow {
        const char* what;
        std::function<void()> change;
        std::filesystem::path file;
        const char* name;
        std::vector<std::string> reasonNames; // what the reason names
    };
    const TRow rows[] = {
        {"recorded, but no library", [] {}, text, "Quelvo_SK.so", {"Quelvo_SK.so is not a shared library"}},
        {"a name the record does not list",
         [] {},
         library,
         "QuelvoResources_deu.so",
         {library.string(), "QuelvoResources_deu.so", recordPath.string()}},
        {"one bit changed",
         [&] { WriteTextFile(library, changed); },
         library,
         "QuelvoResources_eng.so",
         {library.string(), recordPath.string()}},
        {"missing",
         [&] { std::filesystem::remove(library); },
         library,
         "QuelvoResources_eng.so",
         {library.string()}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.change();
        reason.clear();
        TCause cause;
        EXPECT_EQ(record.SealTrusted(row.file, row.name, &reason, &cause), nullptr);
        EXPECT_FALSE(cause.Empty());
        for (const std::string& named : row.reasonNames)
            EXPECT_NE(reason.find(named), std::string::npos) << reason;
    }
    // Without a usable record nothing is trusted, and the reason names the record.
    const TInstallationRecord none(folder.Path() / "missing.sha256");
    EXPECT_EQ(none.SealTrusted(text, "Quelvo_SK.so", &reason), nullptr);
    EXPECT_NE(reason.find("missing.sha256"), std::string::npos) << reason;
}

#if !defined(__SANITIZE_ADDRESS__)
// Whether a block of size bytes gets a mapping of its own: glibc's allocator maps a block above
// its threshold of the moment, which starts at 128 KiB and rises to the size of every such block
// freed (up to 32 MiB); below it, a block comes from the heap and its pages stay when it is freed.
bool MappedOnItsOwn(size_t size) {
    const size_t before = mallinfo2().hblks;
    void* block = std::malloc(size);
    asm volatile("" : : "r"(block) : "memory"); // the block is taken, not optimised away
    const bool own = mallinfo2().hblks == before + 1;
    std::free(block);
    return own;
}
#endif

// A library of many megabytes is checked and sealed without a block of its size taken and freed:
// such a block would lift the threshold above the window's buffers and the print preview's
// pictures, whose pages would then stay with the process after they are freed.
TEST(InstallationRecord, ALargeLibraryIsSealedWithoutABlockOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such threshold";
#else
    TTempFolder folder;
    // The built language library made 12 MiB long: the bytes added lie past its segments.
    const std::filesystem::path library = folder.Path() / "QuelvoResources_eng.so";
    std::filesystem::copy_file(kBuiltEnglish, library);
    std::filesystem::resize_file(library, size_t(12) << 20);
    const std::filesystem::path recordPath = folder.Path() / kInstallationRecordName;
    WriteTextFile(recordPath, FileDigest(library) + "  QuelvoResources_eng.so\n");
    // In a process of its own, whose allocator has seen no large block before.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto leave = [&](int code, const char* why) {
                std::fputs(why, stderr);
                std::error_code ec;
                std::filesystem::remove_all(folder.Path(), ec);
                ::_exit(code);
            };
            if (!MappedOnItsOwn(size_t(256) << 10)) leave(2, "the threshold was high before the check");
            std::string reason;
            if (!TInstallationRecord(recordPath).SealTrusted(library, "QuelvoResources_eng.so", &reason))
                leave(3, reason.c_str());
            if (!MappedOnItsOwn(size_t(8) << 20))
                leave(1, "after the check an 8 MiB block came from the heap");
            leave(0, "");
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
#endif
}

} // namespace
