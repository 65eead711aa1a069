// Anchor and profile catalogues and the layout pre-check with its messages.
#include <gtest/gtest.h>
#include <optional>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/win/SpecialFolders.h"
#include "platform/win/TextConvert.h"
#include "platform/win/WideText.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordDomains.h"
#include "project/Extini_nav.h"
#include "project/InstallationRecord.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/project/DocumentTestSupport.h"
#include "tests/support/PlatformLocationsGuard.h"

namespace {

// A record that passes every check of the new project (cracked concrete, edges 200 mm, spacings
// 150 mm, member 300 mm, plate 10 mm): d_f 14, s_min 50 at c 100, c_min 50 at s 100.
TUniversalObject* AddRecord(TUniversalList& list, int32_t id) {
    TUniversalObject* rec = list.Add(id, 0, 0, "record " + std::to_string(id));
    rec->SetWideString(u"Sample anchor", 1);
    rec->SetWideString(u"SA", 2);
    rec->SetDouble(12, 4);
    rec->SetDouble(70, 8);
    rec->SetLongInt(14, 12);
    rec->SetLongInt(140, 14);
    rec->SetLongInt(50, 15);
    rec->SetLongInt(100, 16);
    rec->SetLongInt(50, 17);
    rec->SetLongInt(100, 18);
    rec->SetLongInt(50, 19);
    rec->SetLongInt(100, 20);
    rec->SetLongInt(50, 21);
    rec->SetLongInt(100, 22);
    rec->SetBoolean(true, 23);
    rec->SetBoolean(true, 24);
    rec->SetBoolean(true, 64);
    // The design values, within their domains: the checks of an M12 bolt anchor.
    const std::pair<int32_t, double> design[] = {
        {9, 12},    {25, 67.4}, {26, 1.5}, {27, 20},  {28, 30},   {29, 280},  {30, 140},
        {34, 1.5},  {38, 210},  {39, 105}, {40, 1.5}, {41, 33.7}, {42, 1.25}, {43, 104.6},
        {44, 1.25}, {45, 2},    {46, 1.5}, {47, 70},  {48, 12},   {49, 1.5},  {50, 1.5},
    };
    for (const auto& [id, value] : design) rec->SetDouble(value, id);
    TUniversalObject* region = rec->Children()->Add(1, 0, 1, "region 1");
    TUniversalObject* rows = region->Children()->Add(3, 0, 3, "articles");
    for (int32_t tfix : {10, 30}) {
        TUniversalObject* row = rows->Children()->Add(tfix, 0, 0, "row");
        row->SetLongInt(tfix, 4);
        row->SetLongInt(15, 6);
    }
    return rec;
}

void SetRows(TUniversalObject* rec, const std::vector<int32_t>& tfixMax) {
    TUniversalObject* rows = GetRegionArticles(rec, 1);
    rows->Children()->Clear();
    for (int32_t t : tfixMax) rows->Children()->Add(t, 0, 0, "row")->SetLongInt(t, 4);
}

// The filed messages of one record: (text id, detail) in their order.
std::vector<std::pair<int32_t, std::u16string>> Filed(const TUniversalList& errors, int32_t recordId) {
    std::vector<std::pair<int32_t, std::u16string>> out;
    const TUniversalObject* errorObject = errors.FindByKey(TExNav::ErrorObjectKey, true);
    if (!errorObject || !errorObject->ChildList()) return out;
    const TUniversalObject* entry = errorObject->ChildList()->FindById(recordId, 0, true);
    if (!entry || !entry->ShortPropList()) return out;
    for (int32_t i = 0; i < entry->ShortPropList()->Count(); ++i) {
        const TCustomPropertyObject* p = entry->ShortPropList()->Items(i);
        std::u16string v;
        entry->GetWideString(p->Id(), v);
        out.emplace_back(p->Id(), v);
    }
    return out;
}

using TFiled = std::vector<std::pair<int32_t, std::u16string>>;

struct TCheckFixture : ::testing::Test {
    TTempFolder Folder;
    TStoreMessages Messages; // no catalogue files: the store's reports stay here
    TParameters Doc{EnglishText};
    TExNav Nav{Folder.Path().string() + "/", EnglishText};
    TUniversalList Catalogue;
    TUniversalObject* Rec = AddRecord(Catalogue, 42);
    TUniversalList Errors;

    void Layout(uint8_t code, int32_t width, int32_t sy1, int32_t sz1, int32_t sy2 = 0, int32_t sz2 = 0) {
        TGeometrie& g = *Doc.Geometry;
        g.SetPlateType(code);
        g.SetPlateWidthY(width);
        g.SetPlateWidthZ(width);
        g.SetAnchorSpacingY1(sy1);
        g.SetAnchorSpacingZ1(sz1);
        g.SetAnchorSpacingY2(sy2);
        g.SetAnchorSpacingZ2(sz2);
        g.SetPlateMarginY1((width - sy1 - sy2) / 2);
        g.SetPlateMarginY2((width - sy1 - sy2) / 2);
        g.SetPlateMarginZ1((width - sz1 - sz2) / 2);
        g.SetPlateMarginZ2((width - sz1 - sz2) / 2);
        GenerateAnchorLayout(g, *Doc.AnchorList);
    }
    bool Check(bool withOutline = true, const TProgrammeinstellungen* settings = nullptr) {
        Errors.Clear();
        return Nav.CheckLayout(*Doc.AnchorList, *Doc.Geometry, *Doc.Material, settings, *Doc.ProjectData, Rec,
                               &Errors, withOutline);
    }
};

} // namespace

TEST_F(TCheckFixture, AFittingRecordPassesWithoutMessages) {
    Layout(6, 250, 150, 150);
    EXPECT_TRUE(Check());
    EXPECT_EQ(Errors.Count(), 0);
    // The new project itself, before any drawing exists, passes too.
    TParameters fresh(EnglishText);
    GenerateAnchorLayout(*fresh.Geometry, *fresh.AnchorList);
    EXPECT_TRUE(Nav.CheckLayout(*fresh.AnchorList, *fresh.Geometry, *fresh.Material, fresh.Settings.get(),
                                *fresh.ProjectData, Rec, nullptr));
}

TEST_F(TCheckFixture, ApprovalForTheConcreteState) {
    Layout(6, 250, 150, 150);
    Rec->SetBoolean(false, 23);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{60018, u""}}));
    EXPECT_EQ(Nav.FormatMessage(u"", 60018), u"The anchor is not approved for cracked concrete.");
    Doc.Material->SetCrackedConcrete(false);
    EXPECT_TRUE(Check());
    Rec->SetBoolean(false, 24);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{60019, u""}}));
}

TEST_F(TCheckFixture, AnchorOutsideACircularPlate) {
    // Four anchors at (+-90, +-90): 127 mm from the centre, beyond the 32-gon of radius 125.
    // H = ceil(1.2 * 14) = 17.
    Layout(23, 250, 180, 180);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{20009, u"17"}}));
    EXPECT_EQ(Nav.FormatMessage(u"17", 20009), u"Distance of  screw from fixture edge < 17 mm");
    // The same anchors on a square plate of the same width fit: 90 + 16.8 < 125.
    Layout(6, 250, 180, 180);
    EXPECT_TRUE(Check());
    // At (+-75, +-75) the ring reaches 106.1 + 16.8 = 122.9 from the centre: inside the 32-gon.
    Layout(23, 250, 150, 150);
    EXPECT_TRUE(Check());
}

TEST_F(TCheckFixture, HoleDistanceWithoutOutlineTestsTheMargins) {
    // d_f = 11: H = ceil(13.2) = 14; a margin of 13 fails.
    Rec->SetLongInt(11, 12);
    Layout(6, 250, 150, 150);
    Doc.Geometry->SetPlateMarginY2(13);
    EXPECT_FALSE(Check(false));
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{20009, u"14"}}));
    Doc.Geometry->SetPlateMarginY2(14);
    EXPECT_TRUE(Check(false));
    // A layout code without a plate shape has no outline: the margins decide.
    Doc.Geometry->SetPlateType(0);
    Doc.Geometry->SetPlateMarginZ1(13);
    EXPECT_FALSE(Check(true));
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{20009, u"14"}}));
}

TEST_F(TCheckFixture, SpacingBelowTheMinimum) {
    Rec->SetLongInt(100, 15); // s_min (cracked) 100; P2 (s 100, c 50) keeps step 6 passing
    Layout(6, 250, 50, 50);
    EXPECT_FALSE(Check());
    // Both sy1 and sz1 fail: one message, the last detail.
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{220005, u"; sz1 < 100 mm"}}));
    EXPECT_EQ(Nav.FormatMessage(u"; sz1 < 100 mm", 220005), u"invalid spacing; sz1 < 100 mm");
    // The second spacings are named sy4 and sz4.
    Layout(4, 400, 150, 0, 60);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{220005, u"; sy4 < 100 mm"}}));
    // A spacing the layout does not have is not tested.
    Layout(2, 250, 150, 10);
    EXPECT_TRUE(Check());
}

TEST_F(TCheckFixture, EdgeDistanceBelowTheMinimum) {
    Rec->SetLongInt(0, 17); // c_min reads id 16: 80
    Rec->SetLongInt(80, 16);
    Layout(6, 250, 150, 150);
    Doc.Geometry->SetEdgeDistanceLeft(60);
    EXPECT_FALSE(Check());
    TFiled filed = Filed(Errors, 42);
    ASSERT_FALSE(filed.empty());
    EXPECT_EQ(filed.front(), (std::pair<int32_t, std::u16string>{220008, u"; c < 80 mm"}));
    // Without the left edge the nearest edge is 200 mm away.
    Doc.Geometry->SetHasEdgeLeft(false);
    EXPECT_TRUE(Check());
    // Strict edge rule, three in a row, h_ef = 100: c_min = max(80, 1000).
    Rec->SetDouble(100, 8);
    Layout(4, 400, 150, 0, 150);
    TProgrammeinstellungen& settings = *Doc.Settings;
    settings.SetStrictEdgeRule(true);
    EXPECT_FALSE(Check(true, &settings));
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{220008, u"; c < 1000 mm"}}));
    // The rule needs the settings and a second spacing.
    EXPECT_TRUE(Check(true, nullptr));
    Layout(6, 250, 150, 150);
    EXPECT_TRUE(Check(true, &settings));
}

TEST_F(TCheckFixture, SpacingAgainstEdgeDistance) {
    // Line through (50, 100) and (100, 50): E >= 150 - S. S = 60 needs E >= 90.
    Layout(6, 250, 60, 60);
    Doc.Geometry->SetEdgeDistanceLeft(89);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{220006, u""}}));
    Doc.Geometry->SetEdgeDistanceLeft(90);
    EXPECT_TRUE(Check());
    // One anchor and no edge: S = E = 2147483647, the falling line passes.
    Layout(1, 250, 0, 0);
    Doc.Geometry->SetEdgeFlags(0);
    EXPECT_TRUE(Check());
}

TEST_F(TCheckFixture, MemberThicknessBelowTheMinimum) {
    Layout(6, 250, 150, 150);
    Doc.Geometry->SetMemberThickness(139);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{220007, u"; h < 140 mm"}}));
    EXPECT_EQ(Nav.FormatMessage(u"; h < 140 mm", 220007), u"invalid member thickness; h < 140 mm");
}

TEST_F(TCheckFixture, FixtureTooThickForEveryArticle) {
    // Plate 10 mm and a layer of 5 mm: tfix = 15 beyond rows of 10 and 12.
    Layout(6, 250, 150, 150);
    SetRows(Rec, {10, 12});
    Doc.Geometry->SetPlateThickness(10);
    Doc.Geometry->SetLayerThickness(5);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{20023, u"; tfix = 15 mm > tfixmax = 12 mm"}}));
    EXPECT_EQ(Nav.FormatMessage(u"; tfix = 15 mm > tfixmax = 12 mm", 20023),
              u"Fixture thickness resp. thickness of non load-bearing layer too large; tfix = 15 mm > "
              u"tfixmax = 12 mm");
    // The plate thickness is rounded up: 9.2 + 3 = 13 > 12, 8.7 + 3 = 12 fits.
    Doc.Geometry->SetLayerThickness(3);
    Doc.Geometry->SetPlateThickness(9.2);
    EXPECT_FALSE(Check());
    Doc.Geometry->SetPlateThickness(8.7);
    EXPECT_TRUE(Check());
}

TEST_F(TCheckFixture, ClampingWithAStandOffLayer) {
    Layout(6, 250, 150, 150);
    Doc.Geometry->SetLayerThickness(5);
    Doc.Geometry->SetClamped(true);
    EXPECT_TRUE(Check()); // anchor bending not considered
    Doc.Geometry->SetConsiderAnchorBending(true);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Filed(Errors, 42), (TFiled{{60017, u""}}));
    Rec->SetBoolean(true, 69);
    EXPECT_TRUE(Check());
}

TEST_F(TCheckFixture, EveryCheckRunsAndTheMessagesKeepTheirOrder) {
    Rec->SetBoolean(false, 23);
    Rec->SetLongInt(400, 14);
    Layout(6, 250, 30, 30);
    Doc.Geometry->SetPlateMarginY1(5);
    Doc.Geometry->SetEdgeDistanceTop(10);
    Doc.Geometry->SetLayerThickness(25);
    Doc.Geometry->SetClamped(true);
    Doc.Geometry->SetConsiderAnchorBending(true);
    EXPECT_FALSE(Check(false));
    const TFiled filed = Filed(Errors, 42);
    std::vector<int32_t> ids;
    for (const auto& f : filed) ids.push_back(f.first);
    EXPECT_EQ(ids, (std::vector<int32_t>{60018, 20009, 220005, 220008, 220006, 220007, 20023, 60017}));
    // The shape of the error list.
    ASSERT_EQ(Errors.Count(), 1);
    const TUniversalObject* errorObject = Errors.Items(0);
    EXPECT_EQ(errorObject->Key, 3);
    EXPECT_EQ(errorObject->Name, "Fehlerobject");
    ASSERT_EQ(errorObject->ChildList()->Count(), 1);
    const TUniversalObject* entry = errorObject->ChildList()->Items(0);
    EXPECT_EQ(entry->Id, 42);
    EXPECT_EQ(entry->Key, 0);
    EXPECT_EQ(entry->Name, "");
    EXPECT_FALSE(entry->HasResult());
    EXPECT_FALSE(entry->IsChecked());
    EXPECT_NE(entry->ChildList(), nullptr);
    // A second record files under its own child of the same error object.
    TUniversalObject* other = AddRecord(Catalogue, 43);
    other->SetLongInt(400, 14);
    EXPECT_FALSE(Nav.CheckLayout(*Doc.AnchorList, *Doc.Geometry, *Doc.Material, nullptr, *Doc.ProjectData,
                                 other, &Errors));
    EXPECT_EQ(Errors.Count(), 1);
    EXPECT_EQ(errorObject->ChildList()->Count(), 2);
    // Without an error list the result is the same.
    EXPECT_FALSE(Nav.CheckLayout(*Doc.AnchorList, *Doc.Geometry, *Doc.Material, nullptr, *Doc.ProjectData,
                                 Rec, nullptr));
}

TEST(ExNavMessages, AddErrorMessageOverwritesTheDetailOfTheSameText) {
    TUniversalList errors;
    TExNav::AddErrorMessage(&errors, 7, 220005, u"; sy1 < 50 mm");
    TExNav::AddErrorMessage(&errors, 7, 220008, u"; c < 80 mm");
    TExNav::AddErrorMessage(&errors, 7, 220005, u"; sz1 < 50 mm");
    TExNav::AddErrorMessage(nullptr, 7, 220005, u"nothing");
    EXPECT_EQ(Filed(errors, 7), (TFiled{{220005, u"; sz1 < 50 mm"}, {220008, u"; c < 80 mm"}}));
}

TEST(ExNavMessages, FormatMessageFillsThePlaceholder) {
    TExNav nav("/nonexistent-quelvo-folder/", [](int32_t id) -> std::u16string {
        switch (id) {
        case 1:
            return u"no placeholder";
        case 2:
            return u"value %d mm";
        case 3:
            return u"name %s here";
        case 4:
            return u"factor %.2f";
        case 5:
            return u"factor %f";
        default:
            return u"";
        }
    });
    struct TRow {
        int32_t Id;
        std::u16string Detail;
        std::u16string Shown;
    };
    const std::vector<TRow> rows = {
        {1, u"", u"no placeholder"},   {1, u" and more", u"no placeholder and more"},
        {2, u"14", u"value 14 mm"},    {2, u"fourteen", u"value %d mm"}, // not a whole number: the text alone
        {2, u"1.5", u"value %d mm"},   {2, u"", u"value %d mm"},
        {3, u"HEB", u"name HEB here"}, {4, u"1.256", u"factor 1.26"},
        {4, u"x", u"factor %.2f"},     {5, u"2", u"factor 2.000000"},
    };
    for (const TRow& r : rows) EXPECT_EQ(nav.FormatMessage(r.Detail, r.Id), r.Shown) << r.Id;
    const char saved = UniFormatSettings.DecimalSeparator;
    UniFormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(nav.FormatMessage(u"1,256", 4), u"factor 1,26");
    EXPECT_EQ(nav.FormatMessage(u"1.256", 4), u"factor %.2f");
    UniFormatSettings.DecimalSeparator = saved;
}

// ---- catalogue files ----------------------------------------------------------------------------

namespace {

void SaveCatalogue(const std::string& file, const std::vector<std::pair<int32_t, bool>>& records,
                   int32_t key = 0) {
    TUniversalList list;
    for (const auto& [id, active] : records) {
        TUniversalObject* rec = AddRecord(list, id);
        rec->Key = key;
        rec->SetBoolean(active, 64);
        if (id % 2 == 0) rec->ShortProps(); // an inactive record may also lack 64 entirely
    }
    ASSERT_TRUE(list.SaveToFile(file, true, "", false, 0));
}

// The one report that names the custom catalogue (empty when there is none or more than one).
std::string CustomReport(const std::vector<std::string>& texts) {
    std::vector<std::string> found;
    for (const std::string& text : texts)
        if (text.find("CustomAnchors.db") != std::string::npos) found.push_back(text);
    EXPECT_EQ(found.size(), 1u);
    return found.size() == 1 ? found[0] : std::string();
}

std::vector<int32_t> Ids(const TUniversalList& list) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Items(i)->Id);
    return ids;
}

// A program file of its own in folder/bin while alive, and its installation record, into which
// Record writes a catalogue's line as the build does for the catalogues it generates.
class TRecordedProgram {
public:
    explicit TRecordedProgram(const std::filesystem::path& folder) : bin_(folder / "bin") {
        std::filesystem::create_directories(bin_);
        Win::TPlatformLocations locations;
        locations.ProgramFile = bin_ / "QuelvoHelmquad";
        locations.MachineHive = bin_ / "machine.reg";
        guard_.emplace(locations);
    }
    void Record(const std::string& file) const {
        ASSERT_TRUE(damaged_libraries::RecordAs(bin_ / kInstallationRecordName, file,
                                                std::filesystem::path(file).filename().string()));
    }
    std::filesystem::path Bin() const { return bin_; }

private:
    std::filesystem::path bin_;
    std::optional<TPlatformLocationsGuard> guard_;
};

} // namespace

TEST(ExNavCatalogues, MainAndCustomRecordsActiveOnly) {
    TTempFolder folder;
    const TRecordedProgram program(folder.Path());
    const std::string dir = folder.Path().string() + "/";
    SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}, {2, false}, {3, true}});
    SaveCatalogue(dir + "CustomAnchors.db", {{10, false}, {11, true}}, 1);
    {
        TUniversalList profiles;
        TUniversalObject* row = profiles.Add(1, 0, 3, "HEB 200");
        row->SetDouble(200, 1);
        ASSERT_TRUE(profiles.SaveToFile(dir + "profiles.db", true, "", false, 0));
    }
    // The custom catalogue is not the build's: it is read without a line of its own.
    program.Record(dir + "QuelvoAnchors.db");
    program.Record(dir + "profiles.db");
    TStoreMessages messages;
    TExNav nav(dir);
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{1, 3, 11}));
    EXPECT_EQ(nav.Anchors().Items(2)->Key, 1);
    EXPECT_EQ(nav.Anchors().Items(2)->ChildList()->Count(), 1); // deep copy with its region group
    EXPECT_EQ(nav.Profiles().Count(), 1);
    EXPECT_TRUE(nav.AnchorCatalogueError.empty());
    EXPECT_TRUE(nav.CustomAnchorCatalogueError.empty());
    EXPECT_TRUE(nav.ProfileCatalogueError.empty());
    EXPECT_TRUE(messages.Texts.empty());
}

// An installed catalogue that is not byte for byte the file the installation record lists is
// refused: its list stays empty, and one message, kept for the window, names the file and the
// record. The custom catalogue, which no build makes, is read as it is.
TEST(ExNavCatalogues, AnInstalledCatalogueTheRecordDoesNotListAsItIsIsRefused) {
    struct TRow {
        const char* what;
        std::vector<const char*> recorded; // before the change
        bool changeAnchors;                // the anchor catalogue written again after its recording
        bool anchorsRead, profilesRead;
    };
    const TRow rows[] = {
        {"both recorded", {"QuelvoAnchors.db", "profiles.db"}, false, true, true},
        {"the anchor catalogue changed after it was recorded",
         {"QuelvoAnchors.db", "profiles.db"},
         true,
         false,
         true},
        {"the profile catalogue not recorded", {"QuelvoAnchors.db"}, false, true, false},
        {"no installation record", {}, false, false, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TTempFolder folder;
        const TRecordedProgram program(folder.Path());
        const std::string dir = folder.Path().string() + "/";
        SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}});
        SaveCatalogue(dir + "CustomAnchors.db", {{11, true}}, 1);
        SaveCatalogue(dir + "profiles.db", {{21, true}});
        for (const char* file : row.recorded) program.Record(dir + file);
        if (row.changeAnchors) SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}, {2, true}});
        TStoreMessages messages(false);
        TExNav nav(dir);
        const std::vector<int32_t> anchors =
            row.anchorsRead ? std::vector<int32_t>{1, 11} : std::vector<int32_t>{11};
        EXPECT_EQ(Ids(nav.Anchors()), anchors);
        EXPECT_EQ(nav.Profiles().Count(), row.profilesRead ? 1 : 0);
        EXPECT_TRUE(nav.CustomAnchorCatalogueError.empty());
        std::vector<std::string> expected;
        for (const auto& [read, error, file] :
             {std::tuple{row.anchorsRead, nav.AnchorCatalogueError, "QuelvoAnchors.db"},
              std::tuple{row.profilesRead, nav.ProfileCatalogueError, "profiles.db"}}) {
            EXPECT_EQ(error.empty(), read) << file;
            if (read) continue;
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_NE(error.find(kInstallationRecordName), std::string::npos) << error;
            expected.push_back(error);
        }
        EXPECT_EQ(messages.Texts, expected);
    }
}

TEST(ExNavCatalogues, RecordWithoutTheActiveFlagIsDropped) {
    TTempFolder folder;
    const std::string dir = folder.Path().string() + "/";
    TUniversalList list;
    AddRecord(list, 1);
    TUniversalObject* noFlag = AddRecord(list, 2);
    noFlag->ShortProps()->Clear();
    for (int32_t i = 0; i < list.Count(); ++i) list.Items(i)->Key = TExNav::CustomAnchorKey;
    ASSERT_TRUE(list.SaveToFile(dir + "CustomAnchors.db", true, "", false, 0));
    TStoreMessages messages;
    TExNav nav(dir);
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{1}));
}

// The custom catalogue, read without a record of its own, adds a record only when every value
// the checks read lies in its domain: a record outside is not added, so never calculated, and one
// report of the custom file names each such record with its values.
TEST(ExNavCatalogues, ACustomRecordWithAValueOutsideItsDomainIsRefusedAndNamed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TRow {
        const char* what;
        std::function<void(TUniversalObject*)> change;
        std::vector<const char*> named; // in the report; none: the record is added
    };
    auto real = [](int32_t id, double v) { return [id, v](TUniversalObject* r) { r->SetDouble(v, id); }; };
    auto whole = [](int32_t id, int32_t v) { return [id, v](TUniversalObject* r) { r->SetLongInt(v, id); }; };
    const TRow rows[] = {
        {"bending resistance 0", real(43, 0), {"M0_Rk,s (id 43) = 0 is outside 1 <= M0_Rk,s <= 100000 Nm"}},
        {"negative steel resistance", real(25, -29.3), {"N_Rk,s (id 25) = -29.3 is outside 0.1 <= N_Rk,s"}},
        {"negative partial factor",
         real(26, -1.5),
         {"gamma_Ms (id 26) = -1.5 is outside 1 <= gamma_Ms <= 10"}},
        {"partial factor below 1", real(42, 0.5), {"gamma_Ms,V (id 42) = 0.5"}},
        {"pry-out factor 0", real(45, 0), {"k (id 45) = 0"}},
        {"steel resistance missing",
         [](TUniversalObject* r) { r->ShortProps()->DeleteById(25); },
         {"N_Rk,s (id 25) = 0 (missing)"}},
        {"shear resistance not a number", real(41, nan), {"V_Rk,s (id 41) = "}},
        {"infinite steel resistance", real(25, inf), {"N_Rk,s (id 25) = "}},
        {"resistance beyond any anchor", real(41, 1e300), {"V_Rk,s (id 41) = 1E300"}},
        {"psi_c of C25/30 above (30/25)^0.5", real(65, 1.3), {"psi_c (pull-out, C25/30) (id 65) = 1.3"}},
        {"negative minimum spacing", whole(15, -50), {"s_min (cracked) (id 15) = -50"}},
        {"zero cone edge distance", real(39, 0), {"c_cr,N (id 39) = 0"}},
        {"edge distance held as a decimal number",
         [](TUniversalObject* r) {
             r->ShortProps()->DeleteById(17);
             r->SetDouble(50, 17);
         },
         {"c_min (cracked) (id 17) is held as another kind than a whole number"}},
        {"two values at once",
         [](TUniversalObject* r) { r->SetDouble(0, 43), r->SetDouble(0.9, 44); },
         {"M0_Rk,s (id 43) = 0", "; gamma_Ms (lever arm) (id 44) = 0.9"}},
        // Values so small that a check reads the resistance as not there, or no anchor has.
        {"bending resistance of the smallest double",
         real(43, 4.9e-324),
         {"M0_Rk,s (id 43) = 4.94065645841247E-324"}},
        {"bending resistance below 1 Nm", real(43, 0.99), {"M0_Rk,s (id 43) = 0.99 is outside 1 <= M0_Rk,s"}},
        {"anchorage depth 1e-300 mm",
         real(8, 1e-300),
         {"h_ef (id 8) = 1E-300 is outside 20 <= h_ef <= 2000 mm"}},
        {"anchorage depth 19 mm", real(8, 19), {"h_ef (id 8) = 19"}},
        {"drill hole of the smallest double",
         real(9, 4.9e-324),
         {"d0 (id 9) = 4.94065645841247E-324 is outside 3 <= d0"}},
        {"anchor diameter 1 mm", real(4, 1), {"d (id 4) = 1 is outside 3 <= d"}},
        {"clearance hole 2 mm", whole(12, 2), {"d_f (id 12) = 2"}},
        {"outside diameter 1e-9 mm", real(48, 1e-9), {"d_nom (id 48) = 1E-9"}},
        {"effective length 1 mm", real(47, 1), {"l_f (id 47) = 1 is outside 20 <= l_f"}},
        {"member thickness 1 mm", whole(14, 1), {"h_min (id 14) = 1 is outside 30 <= h_min"}},
        {"minimum spacing 1 mm",
         whole(15, 1),
         {"s_min (cracked) (id 15) = 1 is outside 10 <= s_min (cracked)"}},
        {"c_min 1 mm", whole(17, 1), {"c_min (cracked) (id 17) = 1 is outside c_min (cracked) = 0 or 10 <="}},
        {"cone spacing 1e-300 mm", real(38, 1e-300), {"s_cr,N (id 38) = 1E-300 is outside 20 <= s_cr,N"}},
        {"cone edge distance 1 mm", real(39, 1), {"c_cr,N (id 39) = 1"}},
        {"splitting spacing 1 mm", real(29, 1), {"s_cr,sp (id 29) = 1"}},
        {"splitting edge distance 1 mm", real(30, 1), {"c_cr,sp (id 30) = 1"}},
        {"splitting spacing of the alternative set 1 mm",
         real(32, 1),
         {"s_cr,sp (alternative set) (id 32) = 1"}},
        {"steel resistance 1e-6 kN", real(25, 1e-6), {"N_Rk,s (id 25) = 1E-6 is outside 0.1 <= N_Rk,s"}},
        {"shear resistance 0.05 kN", real(41, 0.05), {"V_Rk,s (id 41) = 0.05"}},
        {"pull-out resistance 1e-6 kN, which the check skips as not decisive",
         real(27, 1e-6),
         {"N_Rk,p (cracked) (id 27) = 1E-6 is outside N_Rk,p (cracked) = 0 or 0.1 <= N_Rk,p (cracked)"}},
        {"pull-out resistance of the alternative set 1e-300 kN", real(31, 1e-300), {"(id 31) = 1E-300"}},
        {"pry-out factor 1e-9", real(45, 1e-9), {"k (id 45) = 1E-9 is outside 1 <= k <= 10"}},
        {"pry-out factor 0.5", real(45, 0.5), {"k (id 45) = 0.5"}},
        {"a bonded anchor without a bond resistance",
         [](TUniversalObject* r) { r->SetWideString(u"YQZ - VE - TILP", 2); },
         {"N_Rk,p (alternative set) (id 31) = 0 (missing) is outside 0.1 <= N_Rk,p (alternative set)"}},
        {"an undercut anchor with bond resistance 0",
         [](TUniversalObject* r) {
             r->SetWideString(u"QUELVO WZQ", 1);
             r->SetDouble(0, 31);
         },
         {"N_Rk,p (alternative set) (id 31) = 0 is outside"}},
        // Within the domains.
        {"the sample values", [](TUniversalObject*) {}, {}},
        {"every lower bound",
         [](TUniversalObject* r) {
             for (const auto& [id, v] : std::initializer_list<std::pair<int32_t, double>>{{4, 3},
                                                                                          {8, 20},
                                                                                          {9, 3},
                                                                                          {48, 3},
                                                                                          {47, 20},
                                                                                          {38, 20},
                                                                                          {39, 20},
                                                                                          {29, 20},
                                                                                          {30, 20},
                                                                                          {32, 20},
                                                                                          {33, 20},
                                                                                          {25, 0.1},
                                                                                          {41, 0.1},
                                                                                          {27, 0.1},
                                                                                          {28, 0.1},
                                                                                          {31, 0.1},
                                                                                          {43, 1},
                                                                                          {45, 1}})
                 r->SetDouble(v, id);
             for (const auto& [id, v] : std::initializer_list<std::pair<int32_t, int32_t>>{
                      {12, 3}, {14, 30}, {15, 10}, {16, 10}, {17, 10}, {18, 10}})
                 r->SetLongInt(v, id);
         },
         {}},
        {"a bonded anchor with its bond resistance",
         [](TUniversalObject* r) {
             r->SetWideString(u"YQZ - VE - ZJV", 2);
             r->SetDouble(11, 31);
         },
         {}},
        {"no alternative set for a bolt anchor", real(31, 0), {}},
        {"non-cracked spacings 0 where not approved for non-cracked concrete",
         [](TUniversalObject* r) {
             r->SetBoolean(false, 24);
             for (int32_t id : {19, 20, 21, 22}) r->SetLongInt(0, id);
         },
         {}},
        {"pull-out not decisive", real(27, 0), {}},
        {"c_min 0 reads c at s_min", whole(17, 0), {}},
        {"psi_c below 1 is taken as 1", real(35, 0.95), {}},
        {"psi_c of C50/60 at its bound", real(37, 1.55), {}},
        {"partial factor 1", real(34, 1), {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TTempFolder folder;
        const std::string dir = folder.Path().string() + "/";
        TUniversalList list;
        AddRecord(list, 9001)->Key = TExNav::CustomAnchorKey;
        TUniversalObject* changed = AddRecord(list, 9002);
        changed->Key = TExNav::CustomAnchorKey;
        changed->SetWideString(u"M12", 3);
        row.change(changed);
        ASSERT_TRUE(list.SaveToFile(dir + "CustomAnchors.db", true, "", false, 0));
        TStoreMessages messages;
        TExNav nav(dir);
        const bool refused = !row.named.empty();
        const std::vector<int32_t> added =
            refused ? std::vector<int32_t>{9001} : std::vector<int32_t>{9001, 9002};
        EXPECT_EQ(Ids(nav.Anchors()), added);
        if (!refused) {
            EXPECT_TRUE(nav.CustomAnchorCatalogueError.empty()) << nav.CustomAnchorCatalogueError;
            continue;
        }
        // One report: the custom file, the record by its id and title, and each value outside.
        const std::string report = CustomReport(messages.Texts);
        EXPECT_EQ(report, nav.CustomAnchorCatalogueError);
        EXPECT_NE(report.find(dir + "CustomAnchors.db"), std::string::npos) << report;
        // (the family rows name their anchor by their own title)
        EXPECT_NE(report.find("Anchor 9002 \""), std::string::npos) << report;
        EXPECT_NE(report.find(" M12\" is not added and not calculated: "), std::string::npos) << report;
        EXPECT_EQ(report.find("Anchor 9001"), std::string::npos) << report;
        for (const char* named : row.named) EXPECT_NE(report.find(named), std::string::npos) << report;
    }
}

// Values each within its domain are refused too when they do not match each other where the
// design method relates them: c_cr,N from 0.25 h_ef to 3 h_ef, s_cr,N from c_cr,N to 4 c_cr,N,
// c_cr,sp from 0.5 h_ef to 5 h_ef, s_cr,sp from c_cr,sp to 4 c_cr,sp, the alternative splitting
// set alike where both its values are set. A record at a bound is added, one a step outside
// refused and named with the value it is related to.
TEST(ExNavCatalogues, ACustomRecordWhoseValuesDoNotMatchEachOtherIsRefusedAndNamed) {
    struct TRow {
        const char* what;
        std::vector<std::pair<int32_t, double>> values; // on the sample record: h_ef 70,
                                                        // s_cr,N 210, c_cr,N 105, s_cr,sp 280, c_cr,sp 140
        std::vector<const char*> named;                 // none: the record is added
        std::vector<const char*> notNamed = {};
    };
    const double up = std::numeric_limits<double>::infinity();
    const auto above = [up](double bound) { return std::nextafter(bound, up); };
    const auto below = [](double bound) { return std::nextafter(bound, 0.0); };
    const char* coneEdge = "is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = ";
    const TRow rows[] = {
        // The record of a narrow-member fastening whose cone resistance vanished.
        {"h_ef 20 mm, s_cr,N 20 mm, c_cr,N 10000 mm",
         {{8, 20}, {47, 20}, {38, 20}, {39, 10000}, {29, 80}, {30, 40}},
         {"c_cr,N (id 39) = 10000 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20",
          "; s_cr,N (id 38) = 20 is outside c_cr,N <= s_cr,N <= 4 c_cr,N for c_cr,N (id 39) = 10000"}},
        {"c_cr,N at 3 h_ef", {{39, 210}, {38, 420}}, {}},
        {"c_cr,N a step above 3 h_ef", {{39, above(210)}, {38, 420}}, {"c_cr,N (id 39) = ", coneEdge}},
        {"c_cr,N at 0.25 h_ef", {{8, 100}, {39, 25}, {38, 50}, {29, 100}, {30, 50}}, {}},
        {"c_cr,N a step below 0.25 h_ef",
         {{8, 100}, {39, below(25)}, {38, 50}, {29, 100}, {30, 50}},
         {coneEdge}},
        {"s_cr,N at c_cr,N", {{38, 105}}, {}},
        {"s_cr,N a step below c_cr,N",
         {{38, below(105)}},
         {"s_cr,N (id 38) = ", "is outside c_cr,N <= s_cr,N <= 4 c_cr,N for c_cr,N (id 39) = 105"}},
        {"s_cr,N at 4 c_cr,N", {{38, 420}}, {}},
        {"s_cr,N a step above 4 c_cr,N", {{38, above(420)}}, {"is outside c_cr,N <= s_cr,N <= 4 c_cr,N"}},
        {"c_cr,sp at 0.5 h_ef", {{30, 35}, {29, 70}}, {}},
        {"c_cr,sp a step below 0.5 h_ef",
         {{30, below(35)}, {29, 70}},
         {"c_cr,sp (id 30) = ", "is outside 0.5 h_ef <= c_cr,sp <= 5 h_ef for h_ef (id 8) = 70"}},
        {"c_cr,sp at 5 h_ef", {{30, 350}, {29, 700}}, {}},
        {"c_cr,sp a step above 5 h_ef", {{30, above(350)}, {29, 700}}, {"0.5 h_ef <= c_cr,sp <= 5 h_ef"}},
        {"s_cr,sp at c_cr,sp", {{29, 140}}, {}},
        {"s_cr,sp a step below c_cr,sp",
         {{29, below(140)}},
         {"s_cr,sp (id 29) = ", "is outside c_cr,sp <= s_cr,sp <= 4 c_cr,sp for c_cr,sp (id 30) = 140"}},
        {"s_cr,sp at 4 c_cr,sp", {{29, 560}}, {}},
        {"s_cr,sp a step above 4 c_cr,sp", {{29, above(560)}}, {"c_cr,sp <= s_cr,sp <= 4 c_cr,sp"}},
        {"alternative splitting set at its bounds", {{33, 350}, {32, 1400}}, {}},
        {"alternative c_cr,sp a step above 5 h_ef",
         {{33, above(350)}, {32, 700}},
         {"c_cr,sp (alternative set) (id 33) = ",
          "is outside 0.5 h_ef <= c_cr,sp (alternative set) <= 5 h_ef for h_ef (id 8) = 70"}},
        {"alternative s_cr,sp a step above 4 c_cr,sp",
         {{33, 350}, {32, above(1400)}},
         {"s_cr,sp (alternative set) (id 32) = ", "is outside c_cr,sp (alternative set) <= s_cr,sp "
                                                  "(alternative set) <= 4 c_cr,sp (alternative set) for "
                                                  "c_cr,sp (alternative set) (id 33) = 350"}},
        // The library reads the alternative set only with both its values: one alone relates to nothing.
        {"alternative c_cr,sp alone", {{33, 5000}}, {}},
        {"alternative s_cr,sp alone", {{32, 5000}}, {}},
        // A value outside its own domain is named for that alone.
        {"h_ef outside its domain",
         {{8, 19}},
         {"h_ef (id 8) = 19 is outside 20 <= h_ef"},
         {"for h_ef (id 8)"}},
        {"c_cr,N outside its domain",
         {{39, 1}},
         {"c_cr,N (id 39) = 1 is outside 20 <= c_cr,N"},
         {"for c_cr,N (id 39)", "for h_ef (id 8)"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        TTempFolder folder;
        const std::string dir = folder.Path().string() + "/";
        TUniversalList list;
        AddRecord(list, 9001)->Key = TExNav::CustomAnchorKey;
        TUniversalObject* changed = AddRecord(list, 9002);
        changed->Key = TExNav::CustomAnchorKey;
        changed->SetWideString(u"M12", 3);
        for (const auto& [id, value] : row.values) changed->SetDouble(value, id);
        ASSERT_TRUE(list.SaveToFile(dir + "CustomAnchors.db", true, "", false, 0));
        TStoreMessages messages;
        TExNav nav(dir);
        const bool refused = !row.named.empty();
        const std::vector<int32_t> added =
            refused ? std::vector<int32_t>{9001} : std::vector<int32_t>{9001, 9002};
        EXPECT_EQ(Ids(nav.Anchors()), added);
        if (!refused) {
            EXPECT_TRUE(nav.CustomAnchorCatalogueError.empty()) << nav.CustomAnchorCatalogueError;
            continue;
        }
        const std::string report = CustomReport(messages.Texts);
        EXPECT_EQ(report, nav.CustomAnchorCatalogueError);
        EXPECT_NE(report.find("Anchor 9002 \"Sample anchor SA M12\" is not added and not calculated: "),
                  std::string::npos)
            << report;
        for (const char* named : row.named) EXPECT_NE(report.find(named), std::string::npos) << report;
        for (const char* notNamed : row.notNamed)
            EXPECT_EQ(report.find(notNamed), std::string::npos) << report;
    }
}

// A value one step beyond a bound is named with the digits that tell it from the bound; any
// other value as short as the bounds are written.
TEST(ExNavCatalogues, AValueBesideItsBoundIsNamedSoThatItDiffersFromTheBound) {
    const struct {
        int32_t id;
        double value;
        const char* named;
    } rows[] = {
        {4, std::nextafter(3.0, 0.0), "d (id 4) = 2.9999999999999996 is outside 3 <= d <= "},
        {8, std::nextafter(2000.0, 3000.0),
         "h_ef (id 8) = 2000.0000000000002 is outside 20 <= h_ef <= 2000 mm"},
        {45, std::nextafter(10.0, 11.0), "k (id 45) = 10.000000000000002 is outside 1 <= k <= 10"},
        {43, std::nextafter(1.0, 0.0), "M0_Rk,s (id 43) = 0.9999999999999999 is outside 1 <= M0_Rk,s"},
        {8, 2000.5, "h_ef (id 8) = 2000.5 is outside"},
        {4, 2.9, "d (id 4) = 2.9 is outside"},
        {43, 1e-300, "M0_Rk,s (id 43) = 1E-300 is outside"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.named);
        TUniversalList list;
        TUniversalObject* rec = AddRecord(list, 9002);
        ASSERT_TRUE(AnchorRecordDomainFaults(rec).empty());
        rec->SetDouble(row.value, row.id);
        const std::vector<std::string> faults = AnchorRecordDomainFaults(rec);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].find(row.named), 0u) << faults[0];
    }
}

// The custom catalogue only adds user-defined anchors: a record with the installed anchors' key
// would show as an installed product (also with the user-defined anchors hidden), one with any
// other key as neither (the command that shows or hides the user-defined anchors passes it by,
// the filter takes it for one), and a record
// with the id of one the catalogue holds would be taken for it where the results find their
// anchor by id. Either is refused and named; the others of the file are added.
TEST(ExNavCatalogues, ACustomRecordThatClaimsAnInstalledKeyIsRefusedAndNamed) {
    TTempFolder folder;
    const TRecordedProgram program(folder.Path());
    const std::string dir = folder.Path().string() + "/";
    SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}, {2, false}, {3, true}});
    program.Record(dir + "QuelvoAnchors.db");
    TUniversalList custom;
    const struct {
        int32_t id, key;
        const char* refusal; // empty: added
    } rows[] = {
        {11, 0,
         "Anchor 11 \"Sample anchor SA\" is not added: it carries key 0, which marks the installed anchors"},
        {3, 1, "Anchor 3 \"Sample anchor SA\" is not added: its id is that of Anchor 3 \"Sample anchor SA\""},
        {12, 1, ""},
        {12, 1, "Anchor 12 \"Sample anchor SA\" is not added: its id is that of Anchor 12"},
        {2, 1, ""}, // the installed record 2 is not active: it is not in the catalogue
        {13, 2,
         "Anchor 13 \"Sample anchor SA\" is not added: it carries key 2, which marks no anchor (a "
         "user-defined anchor carries key 1)"},
        {14, -1, "Anchor 14 \"Sample anchor SA\" is not added: it carries key -1"},
        {15, 1, ""},
    };
    for (const auto& r : rows) AddRecord(custom, r.id)->Key = r.key;
    ASSERT_TRUE(custom.SaveToFile(dir + "CustomAnchors.db", true, "", false, 0));
    TStoreMessages messages;
    TExNav nav(dir);
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{1, 3, 12, 2, 15}));
    EXPECT_EQ(nav.Anchors().Items(1)->Key, 0);
    const std::string report = CustomReport(messages.Texts);
    EXPECT_EQ(report, nav.CustomAnchorCatalogueError);
    EXPECT_NE(report.find(dir + "CustomAnchors.db"), std::string::npos) << report;
    size_t at = 0;
    for (const auto& r : rows) {
        if (*r.refusal == 0) continue;
        const size_t found = report.find(r.refusal, at);
        EXPECT_NE(found, std::string::npos) << r.refusal << "\n" << report;
        if (found != std::string::npos) at = found;
    }
}

// A copy of the installed catalogue installed as the custom one lists every product once.
TEST(ExNavCatalogues, TheInstalledCatalogueCopiedAsTheCustomOneAddsNothing) {
    TTempFolder folder;
    const TRecordedProgram program(folder.Path());
    const std::string dir = folder.Path().string() + "/";
    SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}, {3, true}});
    program.Record(dir + "QuelvoAnchors.db");
    std::filesystem::copy_file(dir + "QuelvoAnchors.db", dir + "CustomAnchors.db");
    TStoreMessages messages;
    TExNav nav(dir);
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{1, 3}));
    const std::string report = CustomReport(messages.Texts);
    EXPECT_EQ(report, nav.CustomAnchorCatalogueError);
    for (const char* named : {"Anchor 1 \"Sample anchor SA\" is not added: it carries key 0",
                              "Anchor 3 \"Sample anchor SA\" is not added: it carries key 0"})
        EXPECT_NE(report.find(named), std::string::npos) << report;
}

TEST(ExNavCatalogues, UnreadableFilesLeaveEmptyListsAndReportEachErrorOnce) {
    for (bool asMessages : {true, false}) {
        SCOPED_TRACE(asMessages ? "messages" : "exceptions");
        TTempFolder folder;
        const TRecordedProgram program(folder.Path());
        const std::string dir = folder.Path().string() + "/";
        WriteBytes(dir + "QuelvoAnchors.db", "damaged catalogue");
        WriteBytes(dir + "CustomAnchors.db", "damaged too");
        WriteBytes(dir + "profiles.db", "no profiles here");
        // Recorded as they are: what refuses them is the store.
        program.Record(dir + "QuelvoAnchors.db");
        program.Record(dir + "profiles.db");
        TStoreMessages messages(asMessages);
        std::unique_ptr<TExNav> nav;
        ASSERT_NO_THROW(nav = std::make_unique<TExNav>(dir));
        EXPECT_EQ(nav->Anchors().Count(), 0);
        EXPECT_EQ(nav->Profiles().Count(), 0);
        const std::string errors[] = {nav->AnchorCatalogueError, nav->CustomAnchorCatalogueError,
                                      nav->ProfileCatalogueError};
        const char* files[] = {"QuelvoAnchors.db", "CustomAnchors.db", "profiles.db"};
        // In either mode each error is reported once by the catalogue loading, naming the file,
        // and kept for the window.
        ASSERT_EQ(messages.Texts.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(errors[i].empty()) << files[i];
            EXPECT_EQ(messages.Texts[i], errors[i]);
            EXPECT_NE(errors[i].find(files[i]), std::string::npos) << errors[i];
        }
    }
}

TEST(ExNavCatalogues, MissingFilesLeaveEmptyLists) {
    TTempFolder folder;
    for (bool asMessages : {true, false}) {
        TStoreMessages messages(asMessages);
        TExNav nav(folder.Path().string() + "/");
        EXPECT_EQ(nav.Anchors().Count(), 0);
        EXPECT_EQ(nav.Profiles().Count(), 0);
        // The store reports the two installed files in its message mode; the optional custom
        // catalogue is not looked for when it is not there.
        EXPECT_EQ(messages.Texts.size(), 2u);
        EXPECT_FALSE(nav.AnchorCatalogueError.empty());
        EXPECT_TRUE(nav.CustomAnchorCatalogueError.empty());
        for (const std::string& text : messages.Texts)
            EXPECT_EQ(text.find("CustomAnchors.db"), std::string::npos) << text;
    }
    EXPECT_EQ(TExNav::DataFolder("/opt/common/"), "/opt/common/Quelvo Shared/data/");
}

TEST(ExNavCatalogues, InstalledCataloguesComeFromTheCommonFilesFolder) {
    TTempFolder folder;
    std::optional<TRecordedProgram> program(std::in_place, folder.Path());
    const std::string common = folder.Path().string() + "/common/";
    std::filesystem::create_directories(common + "Quelvo Shared/data");
    SaveCatalogue(common + "Quelvo Shared/data/QuelvoAnchors.db", {{5, true}});
    program->Record(common + "Quelvo Shared/data/QuelvoAnchors.db");
    WriteBytes((program->Bin() / "machine.reg").string(),
               "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"" + common + "\"\n");
    TStoreMessages messages;
    TExNav nav(EnglishText);
    program.reset();
    EXPECT_EQ(nav.DataFolderPath(), common + "Quelvo Shared/data/");
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{5}));
}

TEST(ExNavCatalogues, NoInstallationFolderReadsNothing) {
    TTempFolder folder;
    Win::TPlatformLocations locations;
    locations.MachineHive = folder.File("missing.reg");
    std::optional<TPlatformLocationsGuard> place(std::in_place, locations);
    TStoreMessages messages;
    TExNav nav(EnglishText);
    place.reset();
    EXPECT_EQ(nav.DataFolderPath(), "");
    EXPECT_EQ(nav.Anchors().Count(), 0);
    EXPECT_EQ(nav.Profiles().Count(), 0);
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(TCheckFixture, NoRecordFailsWithoutTouchingAnything) {
    Layout(6, 250, 150, 150);
    TUniversalList errors;
    EXPECT_FALSE(Nav.CheckLayout(*Doc.AnchorList, *Doc.Geometry, *Doc.Material, nullptr, *Doc.ProjectData,
                                 nullptr, &errors));
    // Not approved, and no article for any fixture thickness.
    const TFiled filed = Filed(errors, 0);
    ASSERT_GE(filed.size(), 2u);
    EXPECT_EQ(filed.front().first, 60018);
    EXPECT_EQ(filed.back(), (std::pair<int32_t, std::u16string>{20023, u"; tfix = 10 mm > tfixmax = 0 mm"}));
}

namespace {

// The texts of a language file of the source tree (lines "<id><TAB><text>", no escapes in the
// lines read here).
TViewTextSource LanguageFileTexts(const std::string& language) {
    auto texts = std::make_shared<std::map<int32_t, std::u16string>>();
    std::ifstream file(std::string(QUELVO_FIXTURES) + "/../../languages/texts/" + language + ".txt");
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        (*texts)[std::stoi(line.substr(0, tab))] = Win::Utf8ToUtf16(line.substr(tab + 1));
    }
    return [texts](int32_t id) {
        const auto found = texts->find(id);
        return found == texts->end() ? std::u16string() : found->second;
    };
}

} // namespace

// The refusals of the custom catalogue are written in the program's language, with the record's
// title, keys, values and domains as they stand.
TEST(ExNavCatalogues, TheCustomCataloguesRefusalsAreInTheProgramsLanguage) {
    TTempFolder folder;
    const TRecordedProgram program(folder.Path());
    const std::string dir = folder.Path().string() + "/";
    SaveCatalogue(dir + "QuelvoAnchors.db", {{1, true}, {3, true}});
    program.Record(dir + "QuelvoAnchors.db");
    TUniversalList custom;
    AddRecord(custom, 11)->Key = TExNav::InstalledAnchorKey;
    AddRecord(custom, 3)->Key = TExNav::CustomAnchorKey;
    TUniversalObject* outside = AddRecord(custom, 14);
    outside->Key = TExNav::CustomAnchorKey;
    outside->ShortProps()->DeleteById(25);
    outside->SetDouble(0, 43);
    outside->ShortProps()->DeleteById(17);
    outside->SetDouble(50, 17);
    ASSERT_TRUE(custom.SaveToFile(dir + "CustomAnchors.db", true, "", false, 0));
    // A profile catalogue the installation record does not list is refused in the same language.
    std::ofstream(dir + "profiles.db") << "not listed";
    TStoreMessages messages;
    TExNav nav(dir, LanguageFileTexts("deu"));
    EXPECT_NE(nav.ProfileCatalogueError.find(
                  dir + "profiles.db wird nicht verwendet. Das Installationsverzeichnis "),
              std::string::npos)
        << nav.ProfileCatalogueError;
    EXPECT_NE(nav.ProfileCatalogueError.find(" führt kein profiles.db."), std::string::npos)
        << nav.ProfileCatalogueError;
    EXPECT_EQ(Ids(nav.Anchors()), (std::vector<int32_t>{1, 3}));
    const std::string report = nav.CustomAnchorCatalogueError;
    for (const char* line : {
             "\r\nDübel 11 „Sample anchor SA“ wird nicht aufgenommen: Er trägt den Schlüssel 0, der die "
             "installierten "
             "Dübel kennzeichnet (ein benutzerdefinierter Dübel trägt den Schlüssel 1).",
             "\r\nDübel 3 „Sample anchor SA“ wird nicht aufgenommen: Seine Nummer ist die von Dübel 3 "
             "„Sample anchor "
             "SA“ im Katalog.",
             "\r\nDübel 14 „Sample anchor SA“ wird nicht aufgenommen und nicht berechnet: c_min (cracked) "
             "(Nr. 17) ist "
             "in einer anderen Art als einer ganzen Zahl gespeichert; N_Rk,s (Nr. 25) = 0 (fehlt) liegt "
             "außerhalb von "
             "0.1 <= N_Rk,s <= 10000 kN; M0_Rk,s (Nr. 43) = 0 liegt außerhalb von 1 <= M0_Rk,s <= 100000 Nm.",
         })
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}
