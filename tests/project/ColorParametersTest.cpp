// Colour scheme: base and program defaults, colour-design files.
#include <gtest/gtest.h>

#include <vector>

#include "project/ColorParameters.h"
#include "tests/project/DocumentTestSupport.h"

namespace {

// One expected colour for one slot number.
struct TSlotValue {
    int32_t Slot;
    int32_t Color;
};

// Compares each listed slot's colour and tags a failure with its slot number.
void ExpectSlots(const TColorParameter& set, const std::vector<TSlotValue>& rows) {
    for (const TSlotValue& r : rows) EXPECT_EQ(set.GetColor(r.Slot), r.Color) << "slot " << r.Slot;
}

} // namespace

TEST(ColorParameters, BaseDefaults) {
    TColorParameter set;
    ExpectSlots(set, {{2002, ColorBtnFace}, // not set: the button-face colour
                      {2003, 0xC0C0C0},
                      {2004, 0x808080},
                      {2005, ColorBtnFace},
                      {2006, ColorBtnFace},
                      {2007, ColorBtnFace},
                      {2008, 0xC0C0C0},
                      {2009, ColorBtnFace},
                      {2010, ColorWindowText},
                      {2011, 0xC0C0C0},
                      {2012, ColorBtnFace}});
    int32_t stored = 0;
    // A null return means nothing is stored for 2002, so the colour read above is a fallback.
    EXPECT_EQ(set.ColorsObject()->GetLongInt(2002, stored), nullptr);
    EXPECT_EQ(set.ColorsObject()->Key, TColorParameter::ColorsKey);
    EXPECT_EQ(set.ColorsObject()->Name, "colors");
    EXPECT_TRUE(set.CustomColors.empty());
}

TEST(ColorParameters, ProgramScheme) {
    TQuelvoColors set;
    // The program scheme differs from the base defaults in slots 2004 and 2006 to 2012.
    ExpectSlots(set, {{2002, ColorBtnFace},
                      {2003, 0xC0C0C0},
                      {2004, 0x1F81F4},
                      {2005, ColorBtnFace},
                      {2006, 0x1F81F4},
                      {2007, 0x794100},
                      {2008, 0xF0CAA6},
                      {2009, ColorBtnFace},
                      {2010, 0x794100},
                      {2011, 0x794100},
                      {2012, 0x1F81F4}});
    // 2002 is stored now, copied from 2005.
    int32_t stored = 0;
    EXPECT_NE(set.ColorsObject()->GetLongInt(2002, stored), nullptr);
    // Back to the base defaults through the base class's slot.
    set.TColorParameter::SetDefaults();
    EXPECT_EQ(set.GetColor(2004), 0x808080);
}

TEST(ColorParameters, DesignFileRoundTrip) {
    TTempFolder folder;
    const std::string file = folder.File("scheme.qcd");
    TColorParameter saved;
    // Each slot gets a distinct value: slot 2002 gets 0x010203 * 2 = 0x020406, slot 2012 gets
    // 0x010203 * 12 = 0x0C1824.
    for (int32_t slot = 2002; slot <= 2012; ++slot) saved.SetColor(slot, 0x010203 * (slot - 2000));
    saved.CustomColors = {"ColorA=1F81F4", "ColorB=794100", "ColorC=D1D1CF", "ColorD=C5C5C2"};
    ASSERT_TRUE(saved.SaveToFile(file));

    TColorParameter loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    for (int32_t slot = 2002; slot <= 2012; ++slot)
        EXPECT_EQ(loaded.GetColor(slot), 0x010203 * (slot - 2000));
    EXPECT_EQ(loaded.CustomColors, saved.CustomColors);

    // The file holds the colours and the custom colours as the format says.
    TUniversalList list;
    // Reading the file as a plain data-object list checks the stored layout without going through
    // TColorParameter.
    ASSERT_TRUE(list.LoadFromFile(file, "", false));
    const TUniversalObject* custom = list.FindByKey(TColorParameter::CustomColorsKey, true);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Name, "custom colors");
    std::string text;
    // Field 2 holds the third custom colour, so the entries are stored in order.
    ASSERT_NE(custom->GetText(2, text), nullptr);
    EXPECT_EQ(text, "ColorC=D1D1CF");
}

TEST(ColorParameters, ShrunkCustomColoursKeepTheSurplusInTheFile) {
    TTempFolder folder;
    const std::string file = folder.File("scheme.qcd");
    TColorParameter set;
    set.CustomColors = {"ColorA=000001", "ColorB=000002", "ColorC=000003"};
    // The second save writes one entry over a file holding three; loading must give the new first
    // entry with the old ColorB and ColorC.
    ASSERT_TRUE(set.SaveToFile(file));
    set.CustomColors = {"ColorA=0000AA"};
    ASSERT_TRUE(set.SaveToFile(file));

    TColorParameter loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    EXPECT_EQ(loaded.CustomColors,
              (std::vector<std::string>{"ColorA=0000AA", "ColorB=000002", "ColorC=000003"}));
}

TEST(ColorParameters, UnreadableFilesLeaveTheSetAsItWas) {
    TTempFolder folder;
    TStoreMessages messages;
    const std::string damaged = folder.File("damaged.qcd");
    WriteBytes(damaged, "not a colour design");
    // A readable data-object file without a colours object.
    const std::string noColors = folder.File("nocolors.qcd");
    {
        TUniversalList other;
        other.Add(5, 0, 5, "other")->SetLongInt(1, 2005);
        ASSERT_TRUE(other.SaveToFile(noColors, false, "", false, 0));
    }
    // A file of bytes that is no data-object file, one without a colours object and one that does
    // not exist must each return false and leave the colours, including defaults such as 2004, and
    // the custom colours as set.
    for (const std::string& file : {damaged, noColors, folder.File("missing.qcd")}) {
        SCOPED_TRACE(file);
        TColorParameter set;
        set.SetColor(2005, 0x123456);
        set.CustomColors = {"ColorA=ABCDEF"};
        EXPECT_FALSE(set.LoadFromFile(file));
        EXPECT_EQ(set.GetColor(2005), 0x123456);
        EXPECT_EQ(set.GetColor(2004), 0x808080);
        EXPECT_EQ(set.CustomColors, std::vector<std::string>{"ColorA=ABCDEF"});
        ASSERT_NE(set.ColorsObject(), nullptr);
    }
}

TEST(ColorParameters, AFailedSaveSaysSo) {
    TTempFolder folder;
    TStoreMessages messages;
    TColorParameter set;
    // The folder itself cannot be written as a file.
    EXPECT_FALSE(set.SaveToFile(folder.Path().string()));
    EXPECT_FALSE(messages.Texts.empty());
}

TEST(ColorParameters, DesignFilesAreUncompressedCurrentVersion) {
    TTempFolder folder;
    const std::string file = folder.File("plain.qcd");
    TColorParameter set;
    ASSERT_TRUE(set.SaveToFile(file));
    // The raw bytes are read so the header can be checked at fixed offsets.
    const std::string raw = ReadBytes(file);
    ASSERT_GT(raw.size(), 12u);
    EXPECT_EQ(raw[0], 1);   // the header block itself, no container around it
    EXPECT_EQ(raw[5], 0);   // no password
    EXPECT_EQ(raw[10], 16); // format version 16
    EXPECT_EQ(raw[11], 0);
}
