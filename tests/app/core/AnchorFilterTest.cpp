// The anchor-list filters and the candidate test of the Calc command, which share them.
#include "app/core/AnchorFilter.h"

#include "dataobjects/UniObject.h"
#include "project/DatenformatEinstellungen.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quelvo::app;

namespace {

// Bits that describe a test record. SetRecord turns each bit into a boolean under its own id.
enum Flag : uint32_t {
    G58 = 1,
    G68 = 2,
    G88 = 4,
    G109 = 8,
    A4 = 16,
    HCR = 32, // steel
    Exp = 64,
    Bond = 128,
    Under = 256,
    Other = 512, // category
};
// Bits that describe the project's filters. SetProject hands each one to its setter; ShowCustom
// goes to the settings, not the project data.
enum Show : uint32_t {
    ShowGalv = 1,
    ShowA4 = 2,
    ShowHcr = 4, // steel filters
    AllCat = 8,
    ShowExp = 16,
    ShowBond = 32,
    ShowUnder = 64,
    ShowOther = 128,
    ShowCustom = 256,
};

// One table case. visible is the expected answer; in ShownAndTickedIsCalculated it is the expected
// Calc answer instead.
struct Row {
    const char* what;
    uint32_t flags;
    double diameter;
    int32_t key; // object key: not 0 = custom anchor
    uint32_t show;
    std::vector<double> diameterFilter; // empty: a filter holding nothing
    bool visible;
};

void SetRecord(TUniversalObject* rec, const Row& r) {
    // Each flag bit is paired with the boolean id it is written under. Every id is written, so a
    // cleared bit stores false rather than leaving the value unset.
    const std::pair<uint32_t, int32_t> ids[] = {{G58, 60}, {G68, 61}, {G88, 62},  {G109, 63},  {A4, 6},
                                                {HCR, 7},  {Exp, 72}, {Bond, 73}, {Under, 74}, {Other, 75}};
    for (auto [flag, id] : ids) rec->SetBoolean((r.flags & flag) != 0, id);
    // The diameter is stored under id 4. It is what the diameter filter compares against.
    rec->SetDouble(r.diameter, 4);
    rec->Key = r.key;
}

void SetProject(TParameters& doc, const Row& r) {
    TProjektParameter& p = *doc.ProjectData;
    p.SetShowGalvanizedAnchors(r.show & ShowGalv);
    p.SetShowStainlessAnchors(r.show & ShowA4);
    p.SetShowHcrAnchors(r.show & ShowHcr);
    p.SetShowAllCategories(r.show & AllCat);
    p.SetShowExpansionAnchors(r.show & ShowExp);
    p.SetShowBondedAnchors(r.show & ShowBond);
    p.SetShowUndercutAnchors(r.show & ShowUnder);
    p.SetShowOtherAnchors(r.show & ShowOther);
    doc.Settings->SetShowCustomAnchors(r.show & ShowCustom);
    // The diameter list is turned into a stream, and the setter gets a pointer to this local.
    const TMemoryStream stream = MakeDiameterStream(r.diameterFilter);
    p.SetDiameterStream(&stream);
}

// A catalogue of one record and a project, both set as a row says.
struct TFilterCase {
    TParameters Doc;
    TUniversalList Catalogue;
    // Members initialise in declaration order, so Catalogue exists before Add makes its one
    // record, and both are ready before the constructor body runs.
    TUniversalObject* Rec = Catalogue.Add(1, 0, 0, "rec");
    explicit TFilterCase(const Row& r) {
        SetRecord(Rec, r);
        SetProject(Doc, r);
    }
};

// A filter holding only 0 lets every diameter through: rows with diameter 10 and All count as
// visible.
const std::vector<double> All = {0};

TEST(AnchorFilter, VisibilityTable) {
    const Row rows[] = {
        {"no steel flag is never shown", Exp, 10, 0, ShowGalv | ShowA4 | ShowHcr | AllCat | ShowCustom, All,
         false},
        {"galvanized shown", G88 | Exp, 10, 0, ShowGalv | AllCat, All, true},
        {"galvanized hidden", G88 | Exp, 10, 0, ShowA4 | ShowHcr | AllCat, All, false},
        {"each galvanized flag counts", G109, 10, 0, ShowGalv | AllCat, All, true},
        {"A4 shown", A4, 10, 0, ShowA4 | AllCat, All, true},
        {"A4 hidden", A4, 10, 0, ShowGalv | AllCat, All, false},
        {"HCR shown", HCR, 10, 0, ShowHcr | AllCat, All, true},
        {"galvanized and A4, only A4 shown", G58 | A4, 10, 0, ShowA4 | AllCat, All, true},
        {"diameter in the filter", G58, 12, 0, ShowGalv | AllCat, {10, 12}, true},
        {"diameter not in the filter", G58, 16, 0, ShowGalv | AllCat, {10, 12}, false},
        {"an empty filter hides every diameter", G58, 10, 0, ShowGalv | AllCat, {}, false},
        {"expansion only, record bonded", G58 | Bond, 10, 0, ShowGalv | ShowExp, All, false},
        {"bonded shown", G58 | Bond, 10, 0, ShowGalv | ShowBond, All, true},
        {"undercut shown", G58 | Under, 10, 0, ShowGalv | ShowUnder, All, true},
        {"other shown", G58 | Other, 10, 0, ShowGalv | ShowOther, All, true},
        {"no category filter", G58 | Exp, 10, 0, ShowGalv, All, false},
        {"custom anchor hidden", G58, 10, 1, ShowGalv | AllCat, All, false},
        {"custom anchor shown", G58, 10, 1, ShowGalv | AllCat | ShowCustom, All, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TFilterCase f(r);
        EXPECT_EQ(AnchorVisibleByFilters(f.Rec, f.Doc), r.visible);
        // After checking visibility, the expected value is written as the list mark, and
        // IsAnchorInList must read it back unchanged.
        SetAnchorInList(f.Rec, r.visible);
        EXPECT_EQ(IsAnchorInList(f.Rec), r.visible);
    }
}

// The Calc command takes what the list marked in 59 (ticked and shown), then skips a record of
// which any steel kind is hidden; a record without a steel flag passes the steel test.
TEST(AnchorFilter, CalcCandidateTable) {
    struct CalcRow {
        const char* what;
        uint32_t flags;
        int32_t key;
        uint32_t show;
        bool inList;
        bool candidate;
    };
    // Unlike the list, Calc needs every steel kind of a record shown. G58 | A4 with only ShowA4 is
    // visible but not a candidate, while a record with no steel flag passes even with all steel
    // hidden.
    const CalcRow rows[] = {
        {"galvanized shown", G88, 0, ShowGalv, true, true},
        {"galvanized hidden", G88, 0, ShowA4 | ShowHcr, true, false},
        {"galvanized and A4, galvanized hidden", G58 | A4, 0, ShowA4, true, false},
        {"galvanized and A4, A4 hidden", G58 | A4, 0, ShowGalv, true, false},
        {"galvanized and A4, both shown", G58 | A4, 0, ShowGalv | ShowA4, true, true},
        {"A4 and HCR, HCR hidden", A4 | HCR, 0, ShowGalv | ShowA4, true, false},
        {"HCR shown", HCR, 0, ShowHcr, true, true},
        {"custom anchor without steel flag", 0, 1, ShowGalv | ShowA4 | ShowHcr | ShowCustom, true, true},
        {"no steel flag, all steel hidden", 0, 0, 0, true, true},
        {"not in the list", G88, 0, ShowGalv, false, false},
    };
    for (const CalcRow& c : rows) {
        SCOPED_TRACE(c.what);
        // Exp with AllCat, a diameter of 10 and the All filter keep category and diameter from
        // deciding. Only steel, key and list mark then matter.
        const Row r{c.what, c.flags | Exp, 10, c.key, c.show | AllCat, All, false};
        const TFilterCase f(r);
        SetAnchorInList(f.Rec, c.inList);
        EXPECT_EQ(IsCalcCandidate(f.Rec, f.Doc), c.candidate);
    }
}

// What the list shows ticked after its filters is calculated, except a record of two steel
// kinds while one of them is hidden.
TEST(AnchorFilter, ShownAndTickedIsCalculated) {
    const Row rows[] = {
        {"galvanized", G88 | Exp, 10, 0, ShowGalv | AllCat, All, true},
        {"A4", A4 | Exp, 10, 0, ShowA4 | AllCat, All, true},
        {"galvanized and A4, both shown", G58 | A4 | Exp, 10, 0, ShowGalv | ShowA4 | AllCat, All, true},
        {"galvanized and A4, galvanized hidden", G58 | A4 | Exp, 10, 0, ShowA4 | AllCat, All, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TFilterCase f(r);
        // Each row must first pass the list's filters, so any Calc refusal comes from the stricter
        // steel test.
        ASSERT_TRUE(AnchorVisibleByFilters(f.Rec, f.Doc));
        SetAnchorInList(f.Rec, true);
        EXPECT_EQ(IsCalcCandidate(f.Rec, f.Doc), r.visible);
    }
}

TEST(AnchorFilter, OnlyRecordsInTheListAreCandidates) {
    const Row r{"", G58 | Exp, 10, 0, ShowGalv | AllCat, All, true};
    const TFilterCase f(r);
    // A fresh record carries no list mark, so it is not a candidate until SetAnchorInList writes
    // one.
    EXPECT_FALSE(IsCalcCandidate(f.Rec, f.Doc)); // 59 missing
    SetAnchorInList(f.Rec, true);
    EXPECT_TRUE(IsCalcCandidate(f.Rec, f.Doc));
    SetAnchorInList(f.Rec, false);
    EXPECT_FALSE(IsCalcCandidate(f.Rec, f.Doc));
    // A null record is not a candidate.
    EXPECT_FALSE(IsCalcCandidate(nullptr, f.Doc));
}

} // namespace
