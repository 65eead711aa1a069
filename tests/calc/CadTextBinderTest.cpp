// The CAD text binder: fallbacks without the text library, bound functions with it.

#include "calc/CadTextBinder.h"

#include <gtest/gtest.h>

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
