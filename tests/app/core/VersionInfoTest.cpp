/*
 * Checks that Win::GetFileVersionString returns the build's version for built libraries. It also
 * checks that it returns empty text for anything without a valid record: a plain text file, a bare
 * ELF start, a missing file, a folder, a library built without a record, or a record whose mark is
 * damaged.
 */
#include "platform/win/VersionInfo.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, ABuiltLibraryCarriesTheBuildsVersion) {
    EXPECT_EQ(Win::GetFileVersionString(QUELVO_BIN_DIR "/QuelvoResources_deu.so"), QUELVO_TEST_FILE_VERSION);
    EXPECT_EQ(Win::GetFileVersionString(QUELVO_SHARED_DIR "/DLL/Quelvo_EURO.so"), QUELVO_TEST_FILE_VERSION);
}

TEST(VersionInfo, FilesWithoutARecordGiveTheEmptyText) {
    TTempFolder folder;
    WriteTextFile(folder.Path() / "text.txt", "no ELF file at all");
    // The literal is split because "\x7fELF" would read E and F as further hex digits of the
    // escape.
    WriteTextFile(folder.Path() / "short", "\x7f"
                                           "ELF");
    // The last entry is the folder itself, not a file.
    for (const std::string& file :
         {std::string(QUELVO_TEST_NORECORD_LIB), folder.File("text.txt"), folder.File("short"),
          folder.File("missing.so"), folder.Path().string()}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Win::GetFileVersionString(file), "");
    }
}

TEST(VersionInfo, ARecordWithAWrongMarkIsNoRecord) {
    // A copy of a built library with the record's mark overwritten.
    const std::string library = ReadTextFile(QUELVO_BIN_DIR "/QuelvoResources_deu.so");
    const size_t at = library.find("QVERSION");
    ASSERT_NE(at, std::string::npos);
    std::string damaged = library;
    // Only the first byte of the first "QVERSION" is changed, so the file keeps its size and
    // layout.
    damaged[at] = 'X';
    TTempFolder folder;
    WriteTextFile(folder.Path() / "damaged.so", damaged);
    EXPECT_EQ(Win::GetFileVersionString(folder.File("damaged.so")), "");
}

} // namespace
