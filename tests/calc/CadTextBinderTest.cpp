// The CAD text binder: fallbacks without the text library, bound functions with it, and only
// for a text library that the installation record beside the program lists.

#include "calc/CadTextBinder.h"

#include "project/InstallationRecord.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PlatformLocationsGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

using namespace quelvo::calc;

namespace {

// A program folder of its own whose installation record lists the given files as the text
// library, as an installation that provides one would.
class TRecordedTexts {
public:
    explicit TRecordedTexts(const std::vector<std::filesystem::path>& listed = {QUELVO_CALC_TEXTS_FIXTURE})
        : guard_(Locations(folder_.Path())) {
        for (const std::filesystem::path& file : listed)
            EXPECT_TRUE(damaged_libraries::RecordAs(Record(), file, kCadTextLibrary));
    }
    std::filesystem::path Record() const { return folder_.Path() / kInstallationRecordName; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    static Win::TPlatformLocations Locations(const std::filesystem::path& folder) {
        Win::TPlatformLocations locations;
        locations.ProgramFile = folder / "QuelvoHelmquad";
        return locations;
    }
    TTempFolder folder_;
    TPlatformLocationsGuard guard_;
};

} // namespace

TEST(CadTextBinder, FallbacksWithoutTheTextLibrary) {
    UnbindCadTexts();
    BindCadTextsFrom("/nonexistent/folder/DrafmoxelResources.so");
    EXPECT_FALSE(CadTextLoaded());
    int numbers = 0;
    for (int i = 0; i < CadTextSlotCount; ++i) {
        const std::string name = CadTextSlotName(i);
        if (IsCadNumberSlot(i)) {
            ++numbers;
            EXPECT_EQ(CallCadNumber(name), 0) << name;
        } else {
            EXPECT_EQ(CallCadText(name), "invalid Res-DLL") << name;
        }
    }
    EXPECT_EQ(numbers, 3);
    EXPECT_STREQ(CadTextSlotName(0), "EStr_FreeImageLibraryNotLoaded");
    EXPECT_STREQ(CadTextSlotName(CadTextSlotCount - 1), "txtNoRights");
}

TEST(CadTextBinder, RelativePathIsNeverLoaded) {
    UnbindCadTexts();
    BindCadTextsFrom("calc_test_cadtexts.so");
    EXPECT_FALSE(CadTextLoaded());
}

TEST(CadTextBinder, LibraryWithOneExportLeavesTheOtherSlotsAtTheirFallbacks) {
    const TRecordedTexts recorded;
    UnbindCadTexts();
    BindCadTextsFrom(QUELVO_CALC_TEXTS_FIXTURE);
    ASSERT_TRUE(CadTextLoaded());
    EXPECT_EQ(CallCadText("txtFileNotFound"), "Datei nicht gefunden");
    EXPECT_EQ(CallCadText("txtNoRights"), "invalid Res-DLL");
    EXPECT_EQ(CallCadNumber("idCBfrmLayerAll"), 0);
    // Binding again while loaded changes nothing.
    BindCadTextsFrom("/nonexistent/DrafmoxelResources.so");
    EXPECT_TRUE(CadTextLoaded());
    EXPECT_EQ(CallCadText("txtFileNotFound"), "Datei nicht gefunden");
    UnbindCadTexts();
    EXPECT_FALSE(CadTextLoaded());
    EXPECT_EQ(CallCadText("txtFileNotFound"), "invalid Res-DLL");
}

// A text library that is not a complete library for this machine is never handed to the loader
// (one cut short would fault when the loader touches it): the slots keep their fallbacks.
TEST(CadTextBinder, ALibraryCutShortOrForAnotherMachineIsNotLoaded) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cadtexts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path cut = folder / "cut.so";
    const std::filesystem::path other = folder / "other.so";
    std::filesystem::copy_file(QUELVO_CALC_TEXTS_FIXTURE, cut,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(QUELVO_CALC_TEXTS_FIXTURE, other,
                               std::filesystem::copy_options::overwrite_existing);
    // Headers and the first page kept, the segments after it gone.
    std::filesystem::resize_file(cut, 4096);
    {
        std::fstream f(other, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(18);                                                         // e_machine
        const char machine[2] = {char(sizeof(void*) == 8 ? 0x03 : 0x3E), 0}; // i386, or x86-64
        f.write(machine, 2);
    }
    // Listed by the record, as a record regenerated over a damaged installation would list them.
    const TRecordedTexts recorded({QUELVO_CALC_TEXTS_FIXTURE});
    for (const std::filesystem::path& file : {cut, other}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(damaged_libraries::RecordAs(recorded.Record(), file, kCadTextLibrary));
        UnbindCadTexts();
        BindCadTextsFrom(file.string());
        EXPECT_FALSE(CadTextLoaded());
        EXPECT_EQ(CallCadText("txtFileNotFound"), "invalid Res-DLL");
    }
    // The complete library still binds.
    ASSERT_TRUE(damaged_libraries::RecordAs(recorded.Record(), QUELVO_CALC_TEXTS_FIXTURE, kCadTextLibrary));
    BindCadTextsFrom(QUELVO_CALC_TEXTS_FIXTURE);
    EXPECT_TRUE(CadTextLoaded());
    EXPECT_EQ(CallCadText("txtFileNotFound"), "Datei nicht gefunden");
    UnbindCadTexts();
    std::filesystem::remove_all(folder);
}

// The text library goes the one way every library of the program goes: only the bytes the record
// beside the program lists under the text library's name are loaded, from their sealed copy; a
// file the record does not vouch for is never loaded, and the file changed after the check does
// not reach the bound texts.
TEST(CadTextBinder, OnlyATextLibraryTheRecordListsIsLoaded) {
    struct Row {
        const char* what;
        std::function<void(const TRecordedTexts&)> arrange;
        bool loaded;
    };
    const Row rows[] = {
        {"no record", [](const TRecordedTexts& r) { std::filesystem::remove(r.Record()); }, false},
        {"a record without its line",
         [](const TRecordedTexts& r) {
             std::ofstream(r.Record(), std::ios::trunc) << std::string(64, 'a') << "  Quelvo_EURO.so\n";
         },
         false},
        {"a record that lists other bytes",
         [](const TRecordedTexts& r) {
             std::ofstream(r.Record(), std::ios::trunc)
                 << std::string(64, 'a') << "  " << kCadTextLibrary << "\n";
         },
         false},
        {"a record that lists it", [](const TRecordedTexts&) {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TRecordedTexts recorded;
        const std::filesystem::path library = recorded.Folder() / kCadTextLibrary;
        std::filesystem::copy_file(QUELVO_CALC_TEXTS_FIXTURE, library);
        row.arrange(recorded);
        UnbindCadTexts();
        BindCadTextsFrom(library.string());
        EXPECT_EQ(CadTextLoaded(), row.loaded);
        std::filesystem::resize_file(library, 0); // after the check: nothing of the file is read again
        EXPECT_EQ(CallCadText("txtFileNotFound"), row.loaded ? "Datei nicht gefunden" : "invalid Res-DLL");
        UnbindCadTexts();
    }
    // At the design library's load the binder looks beside the program.
    const TRecordedTexts recorded;
    std::filesystem::copy_file(QUELVO_CALC_TEXTS_FIXTURE, recorded.Folder() / kCadTextLibrary);
    UnbindCadTexts();
    BindCadTexts();
    EXPECT_TRUE(CadTextLoaded());
    UnbindCadTexts();
}
