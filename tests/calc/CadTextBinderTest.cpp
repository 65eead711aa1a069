// The CAD text binder: fallbacks without the text library, bound functions with it.

#include "calc/CadTextBinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace quelvo::calc;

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
    for (const std::filesystem::path& file : {cut, other}) {
        SCOPED_TRACE(file.string());
        UnbindCadTexts();
        BindCadTextsFrom(file.string());
        EXPECT_FALSE(CadTextLoaded());
        EXPECT_EQ(CallCadText("txtFileNotFound"), "invalid Res-DLL");
    }
    // The complete library still binds.
    BindCadTextsFrom(QUELVO_CALC_TEXTS_FIXTURE);
    EXPECT_TRUE(CadTextLoaded());
    EXPECT_EQ(CallCadText("txtFileNotFound"), "Datei nicht gefunden");
    UnbindCadTexts();
    std::filesystem::remove_all(folder);
}
