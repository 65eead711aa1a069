// The project views of geometry, loads, material, connection profile and project data:
// reset values, substitutions for missing values, binding.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <pwd.h>
#include <unistd.h>

#include "dataobjects/UniNumberLists.h"
#include "platform/win/TextConvert.h"
#include "project/Datenformat.h"
#include "tests/project/ProjectTestSupport.h"

using K = TExpectKind;

namespace {

// Texts of the language library the reset values take.
std::u16string TestTexts(int32_t id) {
    // Stands in for the language library passed to TMaterial: id 40001 supplies the concrete class
    // text and id 20018 the text stored at 210, as the material test checks, and every other id
    // gets an empty text.
    switch (id) {
    case 40001:
        return u"C20/25";
    case 20018:
        return u"Alle";
    default:
        return u"";
    }
}

} // namespace

// ---- reset values -------------------------------------------------------------------------------

TEST(DatenformatReset, GeometryWritesItsTable) {
    // Each test builds its own list, so objects and values never leak from one test into another.
    TUniversalList list;
    TGeometrie view(&list);
    // Reset needs a list to write into; it creates the geometry object (type 102) with its full
    // table of start values and binds the view to it.
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 102);
    EXPECT_EQ(obj->Key, 102);
    EXPECT_EQ(obj->IdLevel, 0);
    EXPECT_EQ(obj->Name, "Geometrie");
    // Each row is property id, expected kind and expected value; ExpectProperty checks that the
    // property exists, holds that kind and has that value.
    const TExpectedProperty rows[] = {
        {100, K::LongInt, 0},    {101, K::LongInt, 0},    {102, K::Byte, 1},       {103, K::LongInt, 250},
        {104, K::LongInt, 250},  {105, K::LongInt, 0},    {106, K::LongInt, 0},    {107, K::LongInt, 125},
        {108, K::LongInt, 125},  {109, K::LongInt, 125},  {110, K::LongInt, 125},  {111, K::LongInt, 0},
        {112, K::LongInt, 0},    {113, K::Double, 10.0},  {114, K::LongInt, 2000}, {115, K::LongInt, 2000},
        {116, K::LongInt, 2000}, {117, K::LongInt, 2000}, {118, K::LongInt, 0},    {119, K::LongInt, 0},
        {120, K::Byte, 0},       {172, K::LongInt, 0},    {173, K::Double, 1.0},   {174, K::Boolean, 0},
        {175, K::Boolean, 1},    {181, K::Boolean, 0},
    };
    // The ids 114 to 117 hold 2000 here; the edge getters below still read 2000, the value they
    // answer for an edge that is switched off.
    for (const auto& row : rows) ExpectProperty(obj, row);
    // Id 180 is the layer thickness that a file may lack (see the optional-value test), so Reset
    // leaves it out and it is not part of the rows above.
    EXPECT_EQ(obj->FindShortProp(180), nullptr) << "the layer thickness is not written by Reset";
    // All edges off: every edge distance reads 2000.
    EXPECT_EQ(view.GetEdgeDistanceLeft(), 2000);
    EXPECT_EQ(view.GetEdgeDistanceRight(), 2000);
    EXPECT_EQ(view.GetEdgeDistanceBottom(), 2000);
    EXPECT_EQ(view.GetEdgeDistanceTop(), 2000);
}

// The loads table: twelve zeros for the load values, the safety factors 1.35 and 1.5 at 20 and 21,
// six more zeros, and the design-values switch at 28 set to true.
TEST(DatenformatReset, LoadsWriteTheirTable) {
    TUniversalList list;
    TBelastung view(&list);
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 101);
    EXPECT_EQ(obj->Name, "Belastung");
    for (int32_t id = 1; id <= 12; ++id) ExpectProperty(obj, {id, K::Double, 0.0});
    ExpectProperty(obj, {20, K::Double, 1.35});
    ExpectProperty(obj, {21, K::Double, 1.5});
    for (int32_t id = 22; id <= 27; ++id) ExpectProperty(obj, {id, K::Double, 0.0});
    ExpectProperty(obj, {28, K::Boolean, 1});
    // Id 40 is never written by Reset.
    EXPECT_EQ(obj->FindShortProp(40), nullptr);
    // Right after Reset the switch at 28 is on and the design values are 0, so combinations 0 to 2
    // all give 0.
    for (uint8_t k = 0; k < 3; ++k) {
        EXPECT_EQ(view.GetCombinedN(k), 0.0);
        EXPECT_EQ(view.GetCombinedMz(k), 0.0);
    }
}

TEST(DatenformatReset, MaterialWritesItsTableWithTheLanguageTexts) {
    TUniversalList list;
    // The material view takes its texts from the function passed here rather than from the real
    // language library.
    TMaterial view(&list, TestTexts);
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 103);
    EXPECT_EQ(obj->Name, "Material");
    // Id 206 is written as narrow text and id 210 as a wide string; the other rows hold numbers
    // and switches.
    const TExpectedProperty rows[] = {
        {200, K::LongInt, 30000},
        {201, K::LongInt, 210000},
        {202, K::Boolean, 1},
        {203, K::Double, 25.0},
        {204, K::Boolean, 1},
        {205, K::Boolean, 1},
        {207, K::Double, 1.0},
        {208, K::Byte, 1},
        {209, K::Byte, 1},
        {211, K::Byte, 14},
        {212, K::Boolean, 1},
        {213, K::Double, 1.0},
        {206, K::Text, 0, u"", "C20/25"},
        {210, K::WideString, 0, u"Alle"},
    };
    for (const auto& row : rows) ExpectProperty(obj, row);
    // GetConcreteClass answers the narrow text stored at 206.
    EXPECT_EQ(view.GetConcreteClass(), "C20/25");
}

TEST(DatenformatReset, MaterialClassTextIsStoredAsWindows1252) {
    TUniversalList list;
    // Only id 40001 gets a text, one that has characters outside ASCII, so the conversion to the
    // narrow stored form can be seen.
    TMaterial view(&list,
                   [](int32_t id) { return id == 40001 ? std::u16string(u"C20/25 \u20ac\u00e4") : u""; });
    ASSERT_TRUE(view.Reset());
    // The two wide characters each become one byte in the stored narrow text, the Windows-1252
    // form the test name states.
    EXPECT_EQ(view.GetConcreteClass(), "C20/25 \x80\xe4");
}

TEST(DatenformatReset, ConnectionProfileWritesItsTable) {
    TUniversalList list;
    // The connection profile table: two sides of 40, a thickness of 2.9, a type byte of 13 and the
    // designation at 306 as a wide string.
    TAnschlussprofil view(&list);
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 104);
    EXPECT_EQ(obj->Name, "Anschlussprofil");
    const TExpectedProperty rows[] = {
        {300, K::Double, 40.0}, {301, K::Double, 40.0},
        {302, K::Double, 2.9},  {303, K::Boolean, 1},
        {304, K::Byte, 13},     {305, K::LongInt, 1},
        {307, K::Boolean, 0},   {306, K::WideString, 0, u"40 x 40 x 2,9"},
    };
    for (const auto& row : rows) ExpectProperty(obj, row);
}

TEST(DatenformatReset, ProjectDataWritesItsTable) {
    TUniversalList list;
    list.SetHeaderInt(77);
    TProjektParameter view(&list);
    // Both the user name and the clock are replaced, so the author name and the date written by
    // Reset are known values.
    view.UserNameSource = [] { return std::u16string(u"M\u00fcller"); };
    const auto savedClock = UniNowFunction;
    // UniNowFunction is a global hook; the saved value is put back right after Reset so that later
    // tests see the real clock again.
    UniNowFunction = [] { return 46000.25; };
    ASSERT_TRUE(view.Reset());
    // Restoring here, before the assertions, keeps a failing expectation below from leaving the
    // replacement clock in place.
    UniNowFunction = savedClock;
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 109);
    EXPECT_EQ(obj->Name, "ProjektParameter");
    // Resetting the project data also sets the list's header integer to 0.
    EXPECT_EQ(list.HeaderInt(), 0);
    const TExpectedProperty rows[] = {
        {3000, K::Boolean, 1}, {3001, K::Boolean, 1},    {3002, K::Boolean, 1},
        {3034, K::Boolean, 1}, {3005, K::LongInt, 2002}, {3007, K::Boolean, 1},
        {3008, K::LongInt, 1}, {3027, K::Boolean, 1},    {3028, K::Boolean, 1},
        {3029, K::Boolean, 1}, {3030, K::Boolean, 1},    {3031, K::Boolean, 1},
        {3032, K::Boolean, 1}, {3033, K::Boolean, 1},    {3024, K::WideString, 0, u"M\u00fcller"},
    };
    for (const auto& row : rows) ExpectProperty(obj, row);
    // The fifteen text fields from 3009 to 3023 start as empty wide strings.
    for (int32_t id = 3009; id <= 3023; ++id) ExpectProperty(obj, {id, K::WideString, 0, u""});
    // The region is left out of Reset; the project data getter test shows that a missing region
    // reads 0.
    EXPECT_EQ(obj->FindShortProp(3004), nullptr) << "the region is written only by a new project";
    EXPECT_EQ(obj->FindShortProp(3026), nullptr);
    double date = 0;
    // GetDateTime returns null when the property is missing or holds another kind, so the
    // assertion also proves that 3025 was written as a date.
    ASSERT_NE(obj->GetDateTime(3025, date), nullptr);
    EXPECT_DOUBLE_EQ(date, 46000.25);

    // The diameter filter holds the number-list block [0]: marker 24, count 1, the double 0.
    TMemoryStream* stream = view.GetDiameterStream();
    ASSERT_NE(stream, nullptr);
    // 13 bytes are 1 marker byte, a 4-byte count and one 8-byte double: 1 + 4 + 8.
    ASSERT_EQ(stream->Size(), 13);
    EXPECT_EQ(stream->Memory()[0], 24);
    int32_t count = 0;
    double value = -1;
    // memcpy reads the count and the double without needing aligned access; count sits at offset 1
    // and the double at offset 5.
    std::memcpy(&count, stream->Memory() + 1, 4);
    std::memcpy(&value, stream->Memory() + 5, 8);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(value, 0.0);
}

TEST(DatenformatReset, ProjectDataTakesTheAccountNameByDefault) {
    TUniversalList list;
    // No UserNameSource is set, so Reset falls back to the name of the account running the
    // process.
    TProjektParameter view(&list);
    ASSERT_TRUE(view.Reset());
    // The account database's name of the user running the tests.
    const passwd* entry = getpwuid(geteuid());
    // Skipped rather than failed on systems where the account has no name, since then there is
    // nothing to compare against.
    if (!entry || !entry->pw_name || !*entry->pw_name) GTEST_SKIP() << "the test user has no account name";
    // The author name is kept as a wide string; it is converted to UTF-8 to compare it with the
    // account database's name.
    EXPECT_EQ(ProjectText::WideToUtf8(view.GetAuthorEngineer()), entry->pw_name);
}

TEST(DatenformatReset, ResetTwiceLeavesOneObjectAtTheEnd) {
    TUniversalList list;
    TGeometrie geometry(&list);
    TBelastung loads(&list);
    // Geometry comes first and loads second; the second geometry Reset then shows where the fresh
    // object ends up.
    ASSERT_TRUE(geometry.Reset());
    ASSERT_TRUE(loads.Reset());
    // A changed value that the second Reset has to throw away.
    geometry.SetPlateWidthY(999);
    // A second Reset drops the view's old object and appends a new one, so the list still holds
    // one geometry and one loads object.
    ASSERT_TRUE(geometry.Reset());
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(CountObjects(list, 102), 1);
    // After the old geometry at index 0 is dropped, the loads object moves to 0 and the fresh
    // geometry sits at index 1, after it.
    EXPECT_EQ(list.Items(1), geometry.Object()) << "the fresh object is appended";
    // 250 is the start width from the reset table, not the 999 stored before.
    EXPECT_EQ(geometry.GetPlateWidthY(), 250);
}

TEST(DatenformatReset, WithoutAListNothingHappens) {
    // A view made with a null list cannot create an object: Reset returns false and the view stays
    // unbound.
    TGeometrie geometry(nullptr);
    EXPECT_FALSE(geometry.Reset());
    EXPECT_FALSE(geometry.IsBound());
    TProjektParameter data(nullptr);
    EXPECT_FALSE(data.Reset());
}

// ---- getters and their substitutions -------------------------------------------------------

TEST(DatenformatGeometry, PlateThicknessSubstitutes) {
    TUniversalList list;
    TGeometrie view(&list);
    ASSERT_TRUE(view.Reset());
    // Each row changes the freshly reset object in one way and gives the thickness the getter must
    // then answer.
    struct Row {
        const char* what;
        std::function<void(TUniversalObject*)> store;
        double expected;
    };
    // The stored value 12.5 is read as it is; NaN, a missing property, or a LongInt at 113 instead
    // of a Double all read as 1.0.
    const Row rows[] = {
        {"stored", [](TUniversalObject* o) { o->SetDouble(12.5, 113); }, 12.5},
        {"NaN", [](TUniversalObject* o) { o->SetDouble(std::numeric_limits<double>::quiet_NaN(), 113); },
         1.0},
        {"missing", [](TUniversalObject* o) { o->ShortProps()->Clear(); }, 1.0},
        {"another kind",
         [](TUniversalObject* o) {
             o->ShortProps()->Clear();
             o->SetLongInt(12, 113);
         },
         1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts again from a fresh object, because earlier rows clear the property list.
        ASSERT_TRUE(view.Reset());
        row.store(view.Object());
        EXPECT_EQ(view.GetPlateThickness(), row.expected);
    }
}

TEST(DatenformatGeometry, EdgeRule) {
    TUniversalList list;
    TGeometrie view(&list);
    ASSERT_TRUE(view.Reset());
    // The four distances are stored once, and only the flags change in the loop below.
    view.SetEdgeDistanceLeft(150);
    view.SetEdgeDistanceRight(160);
    view.SetEdgeDistanceBottom(170);
    view.SetEdgeDistanceTop(180);
    struct Row {
        uint8_t flags;
        int32_t left, right, bottom, top;
    };
    // Bit 1 is left, 2 right, 4 top and 8 bottom; an edge whose bit is clear reads 2000. For
    // example 15 & ~4 is 11, which clears only the top bit, so top reads 2000 and the other three
    // keep their stored values.
    const Row rows[] = {
        {0, 2000, 2000, 2000, 2000},    {1, 150, 2000, 2000, 2000}, {2, 2000, 160, 2000, 2000},
        {4, 2000, 2000, 2000, 180},     {8, 2000, 2000, 170, 2000}, {15, 150, 160, 170, 180},
        {15 & ~4, 150, 160, 170, 2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.flags));
        // Changing the flags never rewrites the distances, so each row sees the values stored
        // above.
        view.SetEdgeFlags(row.flags);
        EXPECT_EQ(view.GetEdgeDistanceLeft(), row.left);
        EXPECT_EQ(view.GetEdgeDistanceRight(), row.right);
        EXPECT_EQ(view.GetEdgeDistanceBottom(), row.bottom);
        EXPECT_EQ(view.GetEdgeDistanceTop(), row.top);
        // Each HasEdge getter follows exactly its own bit.
        EXPECT_EQ(view.HasEdgeLeft(), (row.flags & 1) != 0);
        EXPECT_EQ(view.HasEdgeRight(), (row.flags & 2) != 0);
        EXPECT_EQ(view.HasEdgeTop(), (row.flags & 4) != 0);
        EXPECT_EQ(view.HasEdgeBottom(), (row.flags & 8) != 0);
    }
    // The stored distance survives switching the edge off and on.
    int32_t stored = 0;
    // Id 117 holds the top distance, and it still holds 180 even after rows in which the top bit
    // was off.
    view.Object()->GetLongInt(117, stored);
    EXPECT_EQ(stored, 180);
}

TEST(DatenformatGeometry, EdgeBitSettersTouchOnlyTheirBit) {
    TUniversalList list;
    TGeometrie view(&list);
    ASSERT_TRUE(view.Reset());
    // The upper four bits have no edge meaning; the setters below must keep them as they are.
    view.SetEdgeFlags(0xF0); // unused upper bits are kept
    view.SetHasEdgeLeft(true);
    // 0xF0 with bit 1 is 0xF1; adding bottom (8) gives 0xF9; top (4) and right (2) fill the low
    // nibble to 0xFF; clearing top gives 0xFB.
    EXPECT_EQ(view.GetEdgeFlags(), 0xF1);
    view.SetHasEdgeBottom(true);
    EXPECT_EQ(view.GetEdgeFlags(), 0xF9);
    view.SetHasEdgeTop(true);
    view.SetHasEdgeRight(true);
    EXPECT_EQ(view.GetEdgeFlags(), 0xFF);
    view.SetHasEdgeTop(false);
    EXPECT_EQ(view.GetEdgeFlags(), 0xFB);
}

TEST(DatenformatGeometry, EdgeBitSetWithDistanceMissingReadsZero) {
    TUniversalList list;
    TGeometrie view(&list);
    ASSERT_TRUE(view.Reset());
    // Clearing removes every property, including the stored distances, so only the flag written
    // next exists.
    view.Object()->ShortProps()->Clear();
    view.SetHasEdgeLeft(true);
    // With its bit set and no distance stored, the left edge reads 0; the right bit is clear, so
    // that edge still reads 2000.
    EXPECT_EQ(view.GetEdgeDistanceLeft(), 0);
    EXPECT_EQ(view.GetEdgeDistanceRight(), 2000);
}

TEST(DatenformatGeometry, NewProjectValuesGiveEdgesOf200) {
    // The values a new project writes over the reset geometry.
    TUniversalList list;
    TGeometrie view(&list);
    ASSERT_TRUE(view.Reset());
    // These setters copy the values that a new project writes over the reset geometry.
    view.SetPlateType(6);
    view.SetMemberThickness(300);
    view.SetHasEdgeLeft(true);
    view.SetHasEdgeRight(true);
    view.SetHasEdgeBottom(true);
    view.SetHasEdgeTop(true);
    view.SetEdgeDistanceLeft(200);
    view.SetEdgeDistanceRight(200);
    view.SetEdgeDistanceBottom(200);
    view.SetEdgeDistanceTop(200);
    view.SetAnchorSpacingY1(150);
    view.SetAnchorSpacingZ1(150);
    // The four edge setters together give 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(view.GetEdgeFlags(), 15);
    EXPECT_EQ(view.GetEdgeDistanceLeft(), 200);
    EXPECT_EQ(view.GetEdgeDistanceRight(), 200);
    EXPECT_EQ(view.GetEdgeDistanceBottom(), 200);
    EXPECT_EQ(view.GetEdgeDistanceTop(), 200);
    EXPECT_EQ(view.GetPlateType(), 6);
    EXPECT_EQ(view.GetMemberThickness(), 300);
    EXPECT_EQ(view.GetAnchorSpacingY1(), 150);
    EXPECT_EQ(view.GetAnchorSpacingZ1(), 150);
    // The margin at 107 keeps its reset value of 125; setting the edges and spacings does not
    // change it.
    EXPECT_EQ(view.GetPlateMarginY1(), 125) << "the margins are written as they stand";
}

TEST(DatenformatGetters, AbsentValuesOfAnEmptyObject) {
    // An object without any property: every getter gives the absent value of its table.
    TUniversalList list;
    // Each object gets its own type id as id and key at id level 0 and holds no properties, so
    // every getter has to substitute.
    for (int32_t typeId : {101, 102, 103, 104, 109}) list.Add(typeId, 0, typeId, "x")->ShortProps();
    TGeometrie geometry(&list);
    TBelastung loads(&list);
    TMaterial material(&list);
    TAnschlussprofil profile(&list);
    TProjektParameter data(&list);
    // Bind looks the object up by the view's type id; each view finds the matching empty object.
    ASSERT_TRUE(geometry.Bind(&list));
    ASSERT_TRUE(loads.Bind(&list));
    ASSERT_TRUE(material.Bind(&list));
    ASSERT_TRUE(profile.Bind(&list));
    ASSERT_TRUE(data.Bind(&list));

    // These are the values the getters substitute for missing properties, not the start values
    // Reset writes: for example the width reads 0 here but 250 after Reset.
    EXPECT_EQ(geometry.GetPlateThickness(), 1.0);
    EXPECT_EQ(geometry.GetRestraintFactor(), 0.0);
    EXPECT_EQ(geometry.GetPlateWidthY(), 0);
    EXPECT_FALSE(geometry.GetClearanceHoleOk());
    EXPECT_EQ(geometry.GetEdgeDistanceTop(), 2000);
    EXPECT_TRUE(loads.GetDesignValuesEntered()) << "an older file without 28 is design input";
    EXPECT_FALSE(loads.GetAltPulloutSet());
    EXPECT_EQ(loads.GetPermanentSafetyFactor(), 0.0);
    // A missing crack-width switch reads true, while a missing cracked-concrete switch reads
    // false.
    EXPECT_TRUE(material.GetCrackWidthLimited());
    EXPECT_FALSE(material.GetCrackedConcrete());
    // A missing class reads as an empty text, but a missing profile designation reads as a single
    // space.
    EXPECT_EQ(material.GetConcreteClass(), "");
    EXPECT_TRUE(profile.GetProfileDesignation() == u" ");
    EXPECT_FALSE(profile.GetNotRotated());
    EXPECT_EQ(data.GetRegion(), 0);
    // With no filter stored the getter answers null; it does not create a stream.
    EXPECT_EQ(data.GetDiameterStream(), nullptr);
    const auto savedClock = UniNowFunction;
    // The clock is replaced so that the date substituted for a missing project date is a known
    // value.
    UniNowFunction = [] { return 45000.5; };
    EXPECT_EQ(data.GetProjectDate(), 45000.5) << "a missing project date reads as now";
    UniNowFunction = savedClock;
}

TEST(DatenformatGetters, PropertyOfAnotherKindReadsAbsentAndIsNotOverwritten) {
    TUniversalList list;
    TBelastung loads(&list);
    ASSERT_TRUE(loads.Reset());
    // After clearing, 28 is written as a LongInt, so the property exists but is not the Boolean
    // the view expects.
    loads.Object()->ShortProps()->Clear();
    loads.Object()->SetLongInt(1, 28); // 28 held by a LongInt
    // A property of another kind reads as the missing value, which is true for this switch.
    EXPECT_TRUE(loads.GetDesignValuesEntered());
    // The setter returns false and keeps the LongInt rather than replacing it with a Boolean, as
    // the next lines check.
    EXPECT_FALSE(loads.SetDesignValuesEntered(false));
    int32_t still = 0;
    EXPECT_NE(loads.Object()->GetLongInt(28, still), nullptr);
    EXPECT_EQ(still, 1);
}

TEST(DatenformatProfile, EachFamilyHasItsOutlineShape) {
    using S = TAnschlussprofil::TShape;
    const struct Row {
        int32_t type;
        S shape;
    } rows[] = {{0, S::None},    {1, S::ISection}, {5, S::ISection}, {8, S::ISection},
                {9, S::Bar},     {10, S::Bar},     {11, S::Pipe},    {12, S::Hollow},
                {13, S::Hollow}, {14, S::None},    {-1, S::None},    {255, S::None}};
    // ShapeOf is static and needs no list; among the sampled types, 1, 5 and 8 give ISection, 9
    // and 10 Bar, 11 Pipe, 12 and 13 Hollow, and 0, 14, -1 and 255 None.
    for (const Row& r : rows) EXPECT_EQ(TAnschlussprofil::ShapeOf(r.type), r.shape) << r.type;
}

TEST(DatenformatProfile, DesignationFallsBackToOlderAnsiText) {
    TUniversalList list;
    TAnschlussprofil view(&list);
    ASSERT_TRUE(view.Reset());
    view.Object()->ShortProps()->Clear();
    // Only the older narrow text is stored at 306; the getter converts it to wide because the wide
    // string is missing.
    view.Object()->SetText("HEA 100 \xe4", 306);
    EXPECT_TRUE(view.GetProfileDesignation() == u"HEA 100 \u00e4");
    view.Object()->ShortProps()->Clear();
    // With neither form stored the designation reads as a single space.
    EXPECT_TRUE(view.GetProfileDesignation() == u" ");
    // The setter writes the wide form, which the getter then answers.
    view.SetProfileDesignation(u"IPE 200");
    EXPECT_TRUE(view.GetProfileDesignation() == u"IPE 200");
}

// ---- combined loads ---------------------------------------------------------------------------

TEST(DatenformatLoads, CombinedValuesPerCombination) {
    struct Row {
        bool design;
        double g, q, d, gammaG, gammaQ;
        uint8_t k;
        double expected;
    };
    // For characteristic input, k 0 gives gammaG·g + gammaQ·q, k 1 gives g + gammaQ·q, k 2 gives
    // gammaG·g, and any other k gives 0; the design value d does not enter. For design input only
    // k 0 gives d, and every other k gives 0.
    const Row rows[] = {
        // characteristic input: 1.35·10000 + 1.5·2000, 10000 + 1.5·2000, 1.35·10000
        {false, 10000, 2000, 777, 1.35, 1.5, 0, 16500},
        {false, 10000, 2000, 777, 1.35, 1.5, 1, 13000},
        {false, 10000, 2000, 777, 1.35, 1.5, 2, 13500},
        {false, 10000, 2000, 777, 1.35, 1.5, 3, 0},
        {false, -4000, 1000, 0, 1.2, 1.4, 0, -3400}, // -4800 + 1400
        {false, -4000, 1000, 0, 1.2, 1.4, 1, -2600}, // -4000 + 1400
        {false, -4000, 1000, 0, 1.2, 1.4, 2, -4800},
        // design input: only combination 0 carries the design value
        {true, 10000, 2000, -5000, 1.35, 1.5, 0, -5000},
        {true, 10000, 2000, -5000, 1.35, 1.5, 1, 0},
        {true, 10000, 2000, -5000, 1.35, 1.5, 2, 0},
        {true, 10000, 2000, -5000, 1.35, 1.5, 7, 0},
    };
    TUniversalList list;
    TBelastung view(&list);
    ASSERT_TRUE(view.Reset());
    // The same rows are run for each load component from lcN to lcMz, each writing to that
    // component's own three ids.
    for (int c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        for (const Row& row : rows) {
            SCOPED_TRACE("component " + std::to_string(c) + " k " + std::to_string(row.k));
            // Each row starts from a fresh object so that the values of the previous row cannot
            // carry over.
            ASSERT_TRUE(view.Reset());
            view.SetDesignValuesEntered(row.design);
            view.SetPermanentSafetyFactor(row.gammaG);
            view.SetVariableSafetyFactor(row.gammaQ);
            // The static id functions give the property ids of a component's permanent, variable
            // and design values, so the rows write straight into the object.
            view.Object()->SetDouble(row.g, TBelastung::PermanentId(component));
            view.Object()->SetDouble(row.q, TBelastung::VariableId(component));
            view.Object()->SetDouble(row.d, TBelastung::DesignId(component));
            EXPECT_NEAR(view.GetCombined(component, row.k), row.expected, 1e-9);
            // The other components stay at 0.
            const auto other = static_cast<TLoadComponent>((c + 1) % 6);
            EXPECT_EQ(view.GetCombined(other, row.k), 0.0);
        }
    }
}

TEST(DatenformatLoads, NamedCombinedGettersUseTheirIds) {
    TUniversalList list;
    TBelastung view(&list);
    ASSERT_TRUE(view.Reset());
    // Characteristic input with factors 2 and 3 makes each combination easy to work out by hand.
    view.SetDesignValuesEntered(false);
    view.SetPermanentSafetyFactor(2.0);
    view.SetVariableSafetyFactor(3.0);
    view.SetPermanentN(1);
    view.SetVariableN(10);
    view.SetPermanentVy(2);
    view.SetVariableVy(20);
    view.SetPermanentVz(3);
    view.SetVariableVz(30);
    view.SetPermanentMx(4);
    view.SetVariableMx(40);
    view.SetPermanentMy(5);
    view.SetVariableMy(50);
    view.SetPermanentMz(6);
    view.SetVariableMz(60);
    EXPECT_EQ(view.GetCombinedN(0), 32);   // 2·1 + 3·10
    EXPECT_EQ(view.GetCombinedVy(0), 64);  // 2·2 + 3·20
    EXPECT_EQ(view.GetCombinedVz(1), 93);  // 3 + 3·30
    EXPECT_EQ(view.GetCombinedMx(2), 8);   // 2·4
    EXPECT_EQ(view.GetCombinedMy(0), 160); // 2·5 + 3·50
    EXPECT_EQ(view.GetCombinedMz(1), 186); // 6 + 3·60
    // With the switch on, the design values take over: combination 0 answers them directly.
    view.SetDesignValuesEntered(true);
    view.SetDesignN(-1);
    view.SetDesignVy(-2);
    view.SetDesignVz(-3);
    view.SetDesignMx(-4);
    view.SetDesignMy(-5);
    view.SetDesignMz(-6);
    EXPECT_EQ(view.GetCombinedN(0), -1);
    EXPECT_EQ(view.GetCombinedVy(0), -2);
    EXPECT_EQ(view.GetCombinedVz(0), -3);
    EXPECT_EQ(view.GetCombinedMx(0), -4);
    EXPECT_EQ(view.GetCombinedMy(0), -5);
    EXPECT_EQ(view.GetCombinedMz(0), -6);
}

// ---- binding ----------------------------------------------------------------------------------

TEST(DatenformatBind, LooksAtTheListsOwnObjectsOnly) {
    // Root > case 1 > (geometry A) and root > case 2 > (geometry B); also a top-level geometry C
    // after them: only C belongs to the list itself.
    TUniversalList root;
    // Both load cases sit at top level ahead of C; each holds a nested geometry with its own width
    // at 103 (111 and 222).
    TUniversalObject* case1 = root.Add(1, 0, 2, "Lastfall 1");
    case1->Children()->Add(102, 0, 102, "Geometrie")->SetLongInt(111, 103);
    TUniversalObject* case2 = root.Add(2, 0, 2, "Lastfall 2");
    case2->Children()->Add(102, 0, 102, "Geometrie")->SetLongInt(222, 103);
    TUniversalObject* c = root.Add(102, 0, 102, "Geometrie");
    c->SetLongInt(333, 103);
    TGeometrie view(nullptr);
    // Bind looks only at the list's own top-level objects, so it skips both nested geometries and
    // finds C.
    ASSERT_TRUE(view.Bind(&root));
    EXPECT_EQ(view.Object(), c);
    EXPECT_EQ(view.GetPlateWidthY(), 333);

    TUniversalList nestedOnly;
    nestedOnly.Add(1, 0, 2, "Lastfall 1")->Children()->Add(102, 0, 102, "Geometrie");
    // A geometry only inside a child list is not found, so Bind fails.
    EXPECT_FALSE(view.Bind(&nestedOnly));
}

// An anchor list of 109 or more anchors holds anchor objects numbered 101 to 109; written
// ahead of the other project objects they come first in depth-first order. Each view still
// binds the project's own top-level object.
TEST(DatenformatBind, AnchorNumbersDoNotShadowTheProjectObjects) {
    TUniversalList list;
    // 120 anchors are more than 109, so anchor objects numbered 101 to 109 exist ahead of the
    // project objects.
    TDuebelList anchors(&list);
    ASSERT_TRUE(anchors.Reset());
    for (int32_t i = 0; i < 120; ++i) anchors.AddAnchor(TPoint2D{double(i), 0.0});
    TBelastung loads(&list);
    TGeometrie geometry(&list);
    TMaterial material(&list);
    TAnschlussprofil profile(&list);
    TErgebnis results(&list);
    TProjektParameter projectData(&list);
    // Every view is reset into the same list after the anchors, so the anchor objects come first
    // in it.
    ASSERT_TRUE(loads.Reset() && geometry.Reset() && material.Reset() && profile.Reset() && results.Reset() &&
                projectData.Reset());
    // Two marker values, checked after the views are bound again, show that profile and geometry
    // found their own objects.
    profile.SetProfileType(3);
    geometry.SetPlateThickness(25.0);

    const std::vector<TProjectView*> views{&loads, &geometry, &material, &profile, &results, &projectData};
    for (TProjectView* view : views) {
        // Unbind first, so that each Bind has to search the list anew instead of keeping its
        // object.
        view->Unbind();
        ASSERT_TRUE(view->Bind(&list));
        // An object whose owner list is the list itself sits at top level, not in an anchor's
        // child list.
        EXPECT_EQ(view->Object()->OwnerList(), &list) << view->Object()->Name;
    }
    ASSERT_TRUE(anchors.Bind(&list));
    EXPECT_EQ(anchors.Object()->OwnerList(), &list);
    // Binding again keeps all 120 anchors.
    EXPECT_EQ(anchors.GetAnchorCount(), 120);
    EXPECT_EQ(profile.GetProfileType(), 3);
    EXPECT_EQ(geometry.GetPlateThickness(), 25.0);
}

TEST(DatenformatBind, IgnoresObjectsAtAnotherIdLevel) {
    TUniversalList list;
    // The id and key match but the id level is 1, and Bind accepts only level 0.
    list.Add(102, 1, 102, "Geometrie");
    TGeometrie view(&list);
    EXPECT_FALSE(view.Bind(&list));
}

TEST(DatenformatBind, AFailedBindLeavesTheViewUnboundWithDefaults) {
    // The view was bound into a list that is then emptied; binding again finds nothing and
    // must not keep the freed object.
    TUniversalList list;
    TGeometrie geometry(&list);
    TBelastung loads(&list);
    ASSERT_TRUE(geometry.Reset());
    ASSERT_TRUE(loads.Reset());
    geometry.SetPlateThickness(20.0);
    loads.SetDesignValuesEntered(false);
    // Clearing the list frees the objects that both views were bound to.
    list.Clear();
    EXPECT_FALSE(geometry.Bind(&list));
    EXPECT_FALSE(loads.Bind(&list));
    // A failed Bind leaves the view unbound but keeps the list it was given, so a later Reset
    // knows where to write.
    EXPECT_FALSE(geometry.IsBound());
    EXPECT_EQ(geometry.List(), &list);
    // Unbound getters answer the substituted values: 1.0 thickness, 2000 edge distance and true
    // for the design switch, not the 20.0 and false set earlier.
    EXPECT_EQ(geometry.GetPlateThickness(), 1.0);
    EXPECT_EQ(geometry.GetEdgeDistanceLeft(), 2000);
    EXPECT_TRUE(loads.GetDesignValuesEntered());
    // Setters on an unbound view return false, and the list stays empty.
    EXPECT_FALSE(geometry.SetPlateWidthY(300)) << "an unbound view stores nothing";
    EXPECT_EQ(list.Count(), 0);
    // A reset after the failed bind creates the object in the list it was given.
    ASSERT_TRUE(geometry.Reset());
    EXPECT_EQ(list.Count(), 1);
    // The fresh object holds the reset thickness of 10.0.
    EXPECT_EQ(geometry.GetPlateThickness(), 10.0);
}

TEST(DatenformatBind, BindingANewListLeavesTheOldOneAlone) {
    TUniversalList first;
    TUniversalList second;
    TMaterial view(&first);
    ASSERT_TRUE(view.Reset());
    view.SetCubeStrength(30.0);
    TMaterial other(&second);
    ASSERT_TRUE(other.Reset());
    other.SetCubeStrength(45.0);
    // Binding the second list moves the view to that list's material object and leaves the first
    // list as it was.
    ASSERT_TRUE(view.Bind(&second));
    EXPECT_EQ(view.GetCubeStrength(), 45.0);
    // Reset replaces the object in the list the view is bound to now, so the second list gets a
    // fresh material and the first keeps its one.
    ASSERT_TRUE(view.Reset()); // frees the object of the second list, not of the first
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(first.Count(), 1);
    double cube = 0;
    // Id 203 is the cube strength; the first list's object still holds the 30.0 set earlier.
    first.Items(0)->GetDouble(203, cube);
    EXPECT_EQ(cube, 30.0);
}

TEST(DatenformatBind, ANestedObjectIsNotBoundAndResetAddsTheViewsOwn) {
    TUniversalList root;
    TUniversalObject* holder = root.Add(1, 0, 1, "Lastfall 1");
    // The only loads object is nested under a load case, so Bind finds nothing at top level.
    holder->Children()->Add(101, 0, 101, "Belastung");
    TBelastung view(&root);
    EXPECT_FALSE(view.Bind(&root));
    // Reset appends the view's own object at top level after the load case and leaves the nested
    // one where it is.
    ASSERT_TRUE(view.Reset());
    EXPECT_EQ(holder->Children()->Count(), 1) << "the nested object is not the view's";
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Items(1), view.Object());
}

// ---- project data -----------------------------------------------------------------------------

TEST(DatenformatProjectData, EnsureDefaults) {
    // Each row sets the diameter filter or not, the five category switches, and the expected
    // show-all result after EnsureDefaults.
    struct Row {
        const char* what;
        bool withStream;
        bool categories[5];
        bool expectAll;
    };
    // Only the row with one category set gives false; with no filter and every switch off, or with
    // every switch on, the result is true.
    const Row rows[] = {
        {"older file: no filter, no category", false, {false, false, false, false, false}, true},
        {"one category set", true, {false, false, true, false, false}, false},
        {"all set", true, {true, true, true, true, true}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TUniversalList list;
        TProjektParameter view(&list);
        ASSERT_TRUE(view.Reset());
        TUniversalObject* obj = view.Object();
        // A filter holding 8 and 12, so the test can see that EnsureDefaults keeps an existing
        // filter.
        const TMemoryStream custom = MakeDiameterStream({8.0, 12.0});
        if (row.withStream)
            view.SetDiameterStream(&custom);
        else
            obj->ShortProps()->Clear();
        // The five category switches are the ids 3027 to 3031.
        for (int i = 0; i < 5; ++i) obj->SetBoolean(row.categories[i], 3027 + i);
        // EnsureDefaults fills in what the object lacks: the show-all switch, the category
        // switches and a missing filter.
        view.EnsureDefaults();
        EXPECT_EQ(view.GetShowAllCategories(), row.expectAll);
        // After EnsureDefaults the category switches from 3028 to 3031 exist in every row.
        for (int i = 1; i < 5; ++i) EXPECT_EQ(obj->FindShortProp(3027 + i) != nullptr, true);
        TMemoryStream* stream = view.GetDiameterStream();
        ASSERT_NE(stream, nullptr);
        // Position 1 skips the marker byte, so that ReadFromStream starts at the count.
        stream->SetPosition(1);
        TDoubleList diameters;
        diameters.ReadFromStream(*stream);
        if (row.withStream) {
            ASSERT_EQ(diameters.Count(), 2);
            EXPECT_EQ(diameters.Items(0), 8.0);
            EXPECT_EQ(diameters.Items(1), 12.0);
        } else {
            // Without a filter of its own, EnsureDefaults writes the same one-value list [0] that
            // Reset writes.
            ASSERT_EQ(diameters.Count(), 1);
            EXPECT_EQ(diameters.Items(0), 0.0);
        }
    }
}

TEST(DatenformatProjectData, DiameterStreamGetterAnswersTheOwnStream) {
    TUniversalList list;
    TProjektParameter view(&list);
    ASSERT_TRUE(view.Reset());
    TMemoryStream* own = view.GetDiameterStream();
    ASSERT_NE(own, nullptr);
    // Repeated calls return the same stream pointer.
    EXPECT_EQ(view.GetDiameterStream(), own);
    TMemoryStream replacement = MakeDiameterStream({10.0});
    ASSERT_TRUE(view.SetDiameterStream(&replacement));
    // Clearing the caller's stream does not touch the stored one, which still holds 13 bytes:
    // marker, count and one double.
    replacement.Clear(); // the property holds a copy
    EXPECT_EQ(view.GetDiameterStream()->Size(), 13);
}

TEST(DatenformatProjectData, AllAccessorsRoundTrip) {
    TUniversalList list;
    TProjektParameter view(&list);
    ASSERT_TRUE(view.Reset());
    view.SetRegion(4);
    // The stored mode reads back as 2003.
    view.SetReportDateMode(ReportDateProject);
    view.SetRemarks(u"Zeile 1\r\nZeile 2");
    view.SetClientEmail(u"a@b.example");
    view.SetProjectDate(45500.0);
    view.SetShowLoads(false);
    EXPECT_EQ(view.GetRegion(), 4);
    EXPECT_EQ(view.GetReportDateMode(), 2003);
    EXPECT_TRUE(view.GetRemarks() == u"Zeile 1\r\nZeile 2");
    EXPECT_TRUE(view.GetClientEmail() == u"a@b.example");
    EXPECT_EQ(view.GetProjectDate(), 45500.0);
    EXPECT_FALSE(view.GetShowLoads());
    // The dimensions switch was never changed and keeps its reset value of true.
    EXPECT_TRUE(view.GetShowDimensions());
}

// ---- values a file may lack ---------------------------------------------------------------------

// The loads' design-values switch and the geometry's intermediate layer are the values a file may
// lack; their ids name other values, or none yet, in the other objects, which are not optional.
TEST(DatenformatOptionalValue, OnlyTheObjectsOwnValueOfTheIdIsOptional) {
    struct Row {
        int32_t Object;
        int32_t Property;
        bool Optional;
    };
    // The optional ids are taken from the view classes so that the rows follow any change to them.
    const int32_t designValues = TBelastung::IdDesignValuesEntered;
    const int32_t layer = TGeometrie::IdLayerThickness;
    // A value is optional only as a pair of object and id: each optional id is checked in every
    // other object, and one other id is checked in each of the two objects.
    const Row rows[] = {
        {DatenIdBelastung, designValues, true},
        {DatenIdGeometrie, layer, true},
        // the same ids in another object
        {DatenIdGeometrie, designValues, false},
        {DatenIdMaterial, designValues, false},
        {DatenIdAnschlussprofil, designValues, false},
        {DatenIdErgebnis, designValues, false},
        {DatenIdProjektParameter, designValues, false},
        {DatenIdBelastung, layer, false},
        {DatenIdMaterial, layer, false},
        {DatenIdAnschlussprofil, layer, false},
        {DatenIdErgebnis, layer, false},
        {DatenIdProjektParameter, layer, false},
        // other values of the same objects
        {DatenIdBelastung, TBelastung::IdDesignN, false},
        {DatenIdGeometrie, TGeometrie::IdPlateThickness, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsOptionalProjectValue(row.Object, row.Property), row.Optional)
            << "object " << row.Object << ", property " << row.Property;
}

// ---- text conversions ---------------------------------------------------------------------------

TEST(DatenformatText, ConversionsRoundTrip) {
    const std::string ansi = "Ma\xdf \x80 \x9f";
    // AnsiToWide maps each byte to one UTF-16 character; 0x80 and 0x9F become characters outside
    // Latin-1, as the next line expects.
    const std::u16string wide = ProjectText::AnsiToWide(ansi);
    EXPECT_TRUE(wide == u"Ma\u00df \u20ac \u0178");
    // Converting back gives the same bytes, so the round trip keeps every byte.
    EXPECT_EQ(ProjectText::WideToAnsi(wide), ansi);
    // A character with no single-byte form becomes a question mark.
    EXPECT_EQ(ProjectText::WideToAnsi(u"\u4e2d"), "?");
    // UTF-8 to UTF-16 also handles a four-byte sequence, which becomes a surrogate pair in the
    // wide text.
    EXPECT_TRUE(ProjectText::Utf8ToWide("J\xc3\xb6rg \xf0\x9f\x98\x80") == u"J\u00f6rg \U0001F600");
    EXPECT_EQ(ProjectText::WideToUtf8(u"J\u00f6rg \U0001F600"), "J\xc3\xb6rg \xf0\x9f\x98\x80");
    // A sequence cut off at the end of the input gives one replacement character, and the text
    // before it is kept.
    EXPECT_TRUE(ProjectText::Utf8ToWide("a\xc3") == u"a\ufffd") << "a cut sequence";
    // The program's one rule for ill-formed text: each maximal ill-formed part becomes one U+FFFD;
    // C0 can never start a sequence, so this overlong form is two such parts.
    EXPECT_TRUE(ProjectText::Utf8ToWide("\xc0\xaf") == u"\ufffd\ufffd") << "an overlong form";
    EXPECT_TRUE(ProjectText::Utf8ToWide("\xe0\x80\xaf") == u"\ufffd") << "an overlong three-byte form";
    // Each unpaired surrogate becomes the three-byte UTF-8 form of U+FFFD, and the letters around
    // them are kept.
    EXPECT_EQ(ProjectText::WideToUtf8(u"a\xD800"
                                      u"b\xDC00"),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd")
        << "lone surrogates";
}
