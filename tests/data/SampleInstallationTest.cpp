// The sample installation written by the build: anchor and profile catalogues, product pictures
// and documents, read the way the program reads them.
#include <gtest/gtest.h>
#include <optional>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "calc/QuelvoCalc.h"
#include "calc/calc_EUR_Unit.h"
#include "data/CatalogueSource.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/TextConvert.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordDomains.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/InstallationRecord.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/StoreSwitchesGuard.h"

namespace fs = std::filesystem;

namespace {

// Root of the installed shared files, fixed by the build; kData ends with a slash so that
// catalogue file names can be appended directly, and InstalledDataFolder is later compared against
// it.
const std::string kShared = QUELVO_SHARED_DIR;
const std::string kData = kShared + "/data/";

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, which
// the byte checks below then fail on.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The catalogue as the program loads it (store errors would be exceptions).
class SampleInstallation : public ::testing::Test {
protected:
    // Builds one TExNav for the whole suite, so every test reads the same loaded catalogues; the
    // program and switches guard live only while the constructor runs, and with
    // UniErrorsAsMessages false a damaged store throws here instead of showing a message. The
    // empty second argument means no text function, so messages are not looked up.
    static void SetUpTestSuite() {
        const TBuiltProgram program;
        TStoreSwitchesGuard guard;
        UniErrorsAsMessages = false;
        Nav = new TExNav(kData, {});
    }
    // Pairs with SetUpTestSuite; resetting to null keeps a later suite from seeing a dangling
    // pointer.
    static void TearDownTestSuite() {
        delete Nav;
        Nav = nullptr;
    }
    static TExNav* Nav;
};
TExNav* SampleInstallation::Nav = nullptr;

// Name and type joined by a space, the same two fields FamilyOf hands to the design library, so a
// trace shows what picked the family.
std::u16string Title(const TUniversalObject* rec) {
    return GetAnchorName(rec) + u" " + GetAnchorType(rec);
}

// The family is derived from the title fields alone, not from the record's category flags; the
// tests compare the two.
quelvo::calc::TProductFamily FamilyOf(const TUniversalObject* rec) {
    quelvo::calc::TCalcProduct product;
    product.Name = GetAnchorName(rec);
    product.Type = GetAnchorType(rec);
    return quelvo::calc::ProductFamily(product);
}

} // namespace

TEST_F(SampleInstallation, EveryRecordLoadsAndIsActive) {
    TUniversalList raw;
    // Loads the store directly, without the navigator, so that the count below shows the navigator
    // dropped no record.
    ASSERT_TRUE(raw.LoadFromFile(kData + "QuelvoAnchors.db", "", false));
    ASSERT_GE(raw.Count(), 30);
    EXPECT_EQ(Nav->Anchors().Count(), raw.Count());
    std::set<int32_t> ids;
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        EXPECT_TRUE(IsRecordActive(rec));
        EXPECT_EQ(rec->Key, 0); // no custom anchors in the sample
        // A set insert that returns false means a repeated id.
        EXPECT_TRUE(ids.insert(rec->Id).second);
        // Every sample record carries the sample marker in its approval text.
        EXPECT_NE(ProjectText::WideToUtf8(GetAnchorApproval(rec)).find("sample data"), std::string::npos);
    }
    // The build wrote the current sources.
    EXPECT_EQ(ReadAnchorSource(std::string(QUELVO_DATA_SOURCES) + "/anchors.txt").size(),
              static_cast<size_t>(raw.Count()));
}

// The domains of the record's values guard the user's own catalogue; the installed one lies
// within them as the build writes it, and so does the custom catalogue of the window tests.
TEST_F(SampleInstallation, EveryRecordLiesWithinTheDomainsOfItsValues) {
    ASSERT_GE(Nav->Anchors().Count(), 30);
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        // An empty fault list means every value lies within its domain.
        EXPECT_EQ(AnchorRecordDomainFaults(rec), std::vector<std::string>());
    }
    TUniversalList custom;
    for (const TAnchorSource& source :
         ReadAnchorSource(std::string(QUELVO_DATA_SOURCES) + "/../tests/fixtures/custom_anchors.txt"))
        AddAnchorRecord(custom, source);
    // The custom fixture holds two records, and the domain check is made on the first of them.
    ASSERT_EQ(custom.Count(), 2);
    EXPECT_EQ(AnchorRecordDomainFaults(custom.Items(0)), std::vector<std::string>());
}

TEST_F(SampleInstallation, EveryProductFamilyOfTheDesignLibraryIsPresent) {
    std::map<quelvo::calc::TProductFamily, int> families;
    // map operator[] starts a family at zero, so a family with no record gives 0 and fails the
    // checks below.
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) ++families[FamilyOf(Nav->Anchors().Items(i))];
    EXPECT_GT(families[quelvo::calc::TProductFamily::Standard], 0);
    EXPECT_GT(families[quelvo::calc::TProductFamily::Bonded], 0);
    EXPECT_GT(families[quelvo::calc::TProductFamily::Wzq], 0);
    // The families the titles select agree with the records' categories.
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(ProjectText::WideToUtf8(Title(rec)));
        // Each title-derived family must agree with the category flag on the record. For bonded
        // and WZQ records, the alternative pullout value must also be set, because those branches
        // use it as their basic resistance.
        switch (FamilyOf(rec)) {
        case quelvo::calc::TProductFamily::Bonded:
            EXPECT_TRUE(IsBondedAnchor(rec));
            EXPECT_GT(GetPulloutResistanceAlt(rec), 0.0); // the bond resistance the cone check reads
            break;
        case quelvo::calc::TProductFamily::Wzq:
            EXPECT_TRUE(IsUndercutAnchor(rec));
            EXPECT_GT(GetPulloutResistanceAlt(rec), 0.0);
            break;
        case quelvo::calc::TProductFamily::Standard:
            EXPECT_TRUE(IsExpansionAnchor(rec));
            break;
        }
    }
}

TEST_F(SampleInstallation, SizesSteelsAndApprovalsAreCovered) {
    std::set<double> sizes;
    int galvanized = 0, a4 = 0, hcr = 0, crackedAndUncracked = 0, uncrackedOnly = 0;
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        sizes.insert(GetAnchorDiameter(rec));
        // Zinc covers the four galvanized grades, so together with A4 and HCR each record must
        // have exactly one steel class.
        const bool zinc = IsAnchorGalvanized58(rec) || IsAnchorGalvanized68(rec) ||
                          IsAnchorGalvanized88(rec) || IsAnchorGalvanized109(rec);
        EXPECT_EQ(int(zinc) + int(IsAnchorStainlessA4(rec)) + int(IsAnchorHcr(rec)), 1);
        galvanized += zinc;
        a4 += IsAnchorStainlessA4(rec);
        hcr += IsAnchorHcr(rec);
        // A record needs at least one approval state. The two counters below show that both the
        // both-states case and the non-cracked-only case occur.
        EXPECT_TRUE(IsApprovedCracked(rec) || IsApprovedUncracked(rec));
        crackedAndUncracked += IsApprovedCracked(rec) && IsApprovedUncracked(rec);
        uncrackedOnly += !IsApprovedCracked(rec) && IsApprovedUncracked(rec);
        // Exactly one of the four categories is set.
        EXPECT_EQ(int(IsExpansionAnchor(rec)) + int(IsBondedAnchor(rec)) + int(IsUndercutAnchor(rec)) +
                      int(IsOtherAnchor(rec)),
                  1);

        // Plausible values: the spacing/edge line falls towards larger spacings, the member is
        // deeper than the anchorage, resistances and factors are set.
        EXPECT_LE(GetMinEdgeDistanceCracked(rec), GetEdgeAtMinSpacingCracked(rec));
        EXPECT_GE(GetSpacingAtMinEdgeCracked(rec), GetMinSpacingCracked(rec));
        EXPECT_GT(GetAnchorMinMemberThickness(rec), GetAnchorEmbedmentDepth(rec));
        EXPECT_GE(GetAnchorClearanceHoleDiameter(rec), GetAnchorDiameter(rec));
        EXPECT_GT(GetSteelTensionResistance(rec), GetAnchorSteelShearResistance(rec));
        EXPECT_GT(GetPulloutResistanceUncracked(rec), GetPulloutResistanceCracked(rec));
        EXPECT_GT(GetAnchorBendingResistance(rec), 0.0);
        for (double gamma : {GetSteelTensionPartialFactor(rec), GetPulloutPartialFactor(rec),
                             GetAnchorConePartialFactor(rec), GetAnchorSteelShearPartialFactor(rec),
                             GetAnchorLeverArmPartialFactor(rec), GetAnchorPryoutPartialFactor(rec),
                             GetAnchorEdgePartialFactor(rec), GetAnchorSplittingPartialFactor(rec)})
            EXPECT_GE(gamma, 1.0);
        // This loop relies on the concrete classes from ccC25_30 to ccC50_60 being contiguous enum
        // values.
        for (int c = ccC25_30; c <= ccC50_60; ++c)
            EXPECT_GE(GetPulloutPsiC(rec, static_cast<TConcreteClass>(c)), 1.0);
    }
    // The set of diameters must be exactly these five sizes, with none missing and none extra.
    EXPECT_EQ(sizes, (std::set<double>{8, 10, 12, 16, 20}));
    EXPECT_GT(galvanized, 0);
    EXPECT_GT(a4, 0);
    EXPECT_GT(hcr, 0);
    EXPECT_GT(crackedAndUncracked, 0);
    EXPECT_GT(uncrackedOnly, 0);
}

TEST_F(SampleInstallation, ShearValuesForTheConcreteEdgeFollowTheDesignMethod) {
    // The effective length under shear is h_ef, but at most 8 d_nom; the outside diameter is at
    // least the anchor's and passes the fixture's clearance hole.
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        double lf = 0, dnom = 0;
        // Values 47 and 48 are read as the effective shear length and the outside diameter;
        // ASSERT_NE stops the test if either is absent.
        ASSERT_NE(rec->GetDouble(47, lf), nullptr);
        ASSERT_NE(rec->GetDouble(48, dnom), nullptr);
        // This is an exact double comparison, so the stored value must equal the minimum. For
        // example, h_ef 100 and d_nom 10 give min(100, 80) = 80.
        EXPECT_EQ(lf, std::min(GetAnchorEmbedmentDepth(rec), 8 * dnom));
        EXPECT_GE(dnom, GetAnchorDiameter(rec));
        EXPECT_GE(GetAnchorDrillDiameter(rec), dnom);
        EXPECT_GT(GetAnchorClearanceHoleDiameter(rec), dnom);
    }
}

TEST_F(SampleInstallation, RegionGroupOneHoldsArticlesDocumentsAndPictures) {
    const fs::path images = fs::path(kShared) / "products" / "images";
    const fs::path pdf = fs::path(kShared) / "products" / "pdf";
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        // Region group 1 must hold an articles node with at least one row.
        const TUniversalObject* rows = GetRegionArticles(rec, 1);
        ASSERT_NE(rows, nullptr);
        ASSERT_GT(rows->ChildList()->Count(), 0);
        // Starting at 0 also requires the first article to allow a fixture thickness above zero.
        int32_t previousMax = 0;
        for (int32_t r = 0; r < rows->ChildList()->Count(); ++r) {
            const TUniversalObject* row = rows->ChildList()->Items(r);
            EXPECT_FALSE(GetArticleNumber(row).empty());
            EXPECT_FALSE(GetArticleDesignation(row).empty());
            EXPECT_GT(GetArticleMaxFixtureThickness(row), previousMax); // offered thinnest first
            previousMax = GetArticleMaxFixtureThickness(row);
            // The article length must exceed the thickest fixture it takes.
            EXPECT_GT(GetArticleLength(row), GetArticleMaxFixtureThickness(row));
            EXPECT_GT(GetArticlePackingUnit(row), 0);
            const std::string picture = ProjectText::WideToUtf8(GetArticlePicture(row));
            EXPECT_TRUE(fs::is_regular_file(images / picture)) << picture;
        }
        std::vector<std::u16string> documents, pictures;
        ListDocuments(rec, 1, documents);
        ListPictures(rec, 1, pictures);
        ASSERT_FALSE(documents.empty());
        ASSERT_FALSE(pictures.empty());
        for (const auto& d : documents) {
            const std::string name = ProjectText::WideToUtf8(d);
            // A name equal to its own filename has no directory part, so it resolves inside the
            // pdf folder.
            EXPECT_EQ(fs::path(name).filename().string(), name); // plain names
            const std::string bytes = ReadFile(pdf / name);
            // rfind with position 0 only matches at the very start, so the header must be the
            // first bytes of the file.
            EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u) << name;
            EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << name;
        }
        for (const auto& p : pictures) {
            const std::string name = ProjectText::WideToUtf8(p);
            EXPECT_EQ(fs::path(name).filename().string(), name);
            const std::string bytes = ReadFile(images / name);
            // At least four bytes are needed before both the first two and the last two bytes are
            // indexed.
            ASSERT_GT(bytes.size(), 4u) << name;
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF); // JPEG start of image
            EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
            EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 2]), 0xFF); // end of image
            EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 1]), 0xD9);
        }
    }
}

TEST_F(SampleInstallation, PdfCrossReferencePointsAtTheObjects) {
    const fs::path pdf = fs::path(kShared) / "products" / "pdf";
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(pdf)) {
        const std::string bytes = ReadFile(entry.path());
        // The last startxref line is used. Its number, which follows the 10 characters of the
        // keyword and newline, is the byte offset of the xref table.
        const size_t start = bytes.rfind("startxref\n");
        ASSERT_NE(start, std::string::npos);
        const size_t xref = std::stoul(bytes.substr(start + 10));
        ASSERT_EQ(bytes.compare(xref, 4, "xref"), 0) << entry.path();
        // Object n's offset is the n-th entry after the free entry.
        const size_t first = bytes.find("65535 f \n", xref) + 9;
        for (int n = 1; n <= 5; ++n) {
            const size_t offset = std::stoul(bytes.substr(first + 20 * (n - 1), 10));
            // The comparison covers the object number plus the 6 characters of " 0 obj". For
            // object 3, that is 7 bytes of "3 0 obj" at the listed offset.
            EXPECT_EQ(bytes.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0);
        }
        ++checked;
    }
    // The folder must hold at least three documents, so an empty or nearly empty folder cannot
    // pass.
    EXPECT_GE(checked, 3);
}

TEST_F(SampleInstallation, ArticlePicturesArePng) {
    // The set visits each picture file once, even when several articles share it; a record without
    // articles is skipped by the null test in the loop condition.
    std::set<std::string> names;
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rows = GetRegionArticles(Nav->Anchors().Items(i), 1);
        for (int32_t r = 0; rows && r < rows->ChildList()->Count(); ++r)
            names.insert(ProjectText::WideToUtf8(GetArticlePicture(rows->ChildList()->Items(r))));
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string bytes = ReadFile(fs::path(kShared) / "products" / "images" / name);
        // The signature must sit at offset 0, and the end chunk must appear somewhere in the file.
        EXPECT_EQ(bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0u) << name;
        EXPECT_NE(bytes.find("IEND"), std::string::npos) << name;
    }
}

TEST_F(SampleInstallation, EveryRecordFitsANewProjectInAnApprovedConcreteState) {
    // One default project is shared by all records. Only the concrete state and the bending switch
    // change per record, and both are reset before the next record is checked.
    TParameters doc;
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        // Each record has at least one approved state, so cracked is chosen when approved and
        // non-cracked otherwise.
        doc.Material->SetCrackedConcrete(IsApprovedCracked(rec));
        TUniversalList errors;
        // The layout check must pass and also leave the error list empty.
        EXPECT_TRUE(Nav->CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(),
                                     *doc.ProjectData, rec, &errors));
        EXPECT_EQ(errors.Count(), 0);
        // No article sets a lever-arm threshold (id 6 is 0), so the new project's 10 mm plate
        // gets no lever arm: one applies only when anchor bending is asked for, then
        // 0 + 10 div 2 = 5 mm.
        const TUniversalList* rows = GetRegionArticles(rec, 1)->ChildList();
        for (int32_t r = 0; r < rows->Count(); ++r) {
            int32_t leverLimit = -1;
            rows->Items(r)->GetLongInt(6, leverLimit);
            EXPECT_EQ(leverLimit, 0) << "article " << r;
        }
        // The first call runs without bending, so it gives no lever arm; the second call runs with
        // bending and must give 5 mm.
        UpdateLeverArm(*doc.Geometry, rec);
        EXPECT_EQ(doc.Geometry->GetLeverArm(), 0);
        doc.Geometry->SetConsiderAnchorBending(true);
        UpdateLeverArm(*doc.Geometry, rec);
        EXPECT_EQ(doc.Geometry->GetLeverArm(), 5);
        // Bending is restored so that the next record starts from the default project.
        doc.Geometry->SetConsiderAnchorBending(false);
    }
}

// Sample values as an assessment would give them: the bonded family's bond resistance (id 31) is
// the cracked-concrete value, the undercut family's stays below its cracked cone, the undercut
// member thickness is 2 h_ef and the M16 splitting distances 3 h_ef and 1.5 h_ef; the HCR bolt
// anchors are approved for both states; the second mortar is its own non-cracked-only product.
TEST_F(SampleInstallation, CorrectedSampleValues) {
    // Zero in MinMember or SplitSpacing marks a value that this row does not pin, and the check
    // for it is skipped.
    struct TRow {
        int32_t Id;
        double BondOrAlt;    // id 31, kN
        int32_t MinMember;   // id 14, mm (0: not pinned)
        double SplitSpacing; // id 29 (0: not pinned)
        double SplitEdge;    // id 30
    };
    // The undercut thicknesses are 2 h_ef: 160, 200 and 250 for h_ef of 80, 100 and 125. For 3003,
    // 375 = 3 x 125 and 187.5 = 1.5 x 125.
    const TRow rows[] = {
        {2001, 11.0, 0, 0, 0},   {2002, 15.5, 0, 0, 0},           {2003, 22.8, 0, 0, 0},
        {2004, 34.6, 0, 0, 0},   {2005, 58.7, 0, 0, 0},           {3001, 25.0, 160, 0, 0},
        {3002, 35.0, 200, 0, 0}, {3003, 50.0, 250, 375.0, 187.5},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Id);
        // A lookup that finds nothing stops this row, because ASSERT_NE returns from the test.
        const TUniversalObject* rec = Nav->Anchors().FindById(row.Id, 0, true);
        ASSERT_NE(rec, nullptr);
        EXPECT_DOUBLE_EQ(GetPulloutResistanceAlt(rec), row.BondOrAlt);
        if (row.MinMember) {
            EXPECT_EQ(GetAnchorMinMemberThickness(rec), row.MinMember);
        }
        if (row.SplitSpacing) {
            double spacing = 0, edge = 0;
            rec->GetDouble(29, spacing);
            rec->GetDouble(30, edge);
            EXPECT_DOUBLE_EQ(spacing, row.SplitSpacing);
            EXPECT_DOUBLE_EQ(edge, row.SplitEdge);
        }
    }
    // These three records must be approved for both concrete states.
    for (int32_t id : {1021, 1022, 1023}) {
        const TUniversalObject* rec = Nav->Anchors().FindById(id, 0, true);
        ASSERT_NE(rec, nullptr) << id;
        EXPECT_TRUE(IsApprovedCracked(rec)) << id;
        EXPECT_TRUE(IsApprovedUncracked(rec)) << id;
    }
    // These two records must be non-cracked-only, with their own approval, documents and HCR
    // article numbers.
    for (int32_t id : {2021, 2022}) {
        const TUniversalObject* rec = Nav->Anchors().FindById(id, 0, true);
        ASSERT_NE(rec, nullptr) << id;
        EXPECT_FALSE(IsApprovedCracked(rec)) << id;
        EXPECT_TRUE(IsApprovedUncracked(rec)) << id;
        EXPECT_EQ(GetAnchorApproval(rec), u"ETA-99/0404 (sample data)");
        std::vector<std::u16string> documents;
        ListDocuments(rec, 1, documents);
        EXPECT_EQ(documents, (std::vector<std::u16string>{u"eta-sample-zjv.pdf", u"datasheet-zjv.pdf"}));
        // The first eight characters are compared, which is the length of the prefix.
        EXPECT_EQ(GetArticleNumber(GetRegionArticles(rec, 1)->ChildList()->Items(0)).substr(0, 8),
                  u"ZJV-HCR-");
    }
}

TEST_F(SampleInstallation, ProfileCatalogueHoldsEveryFamily) {
    // An empty error string means the profile catalogue was accepted.
    EXPECT_TRUE(Nav->ProfileCatalogueError.empty());
    std::map<int32_t, int> perFamily;
    bool defaultProfile = false;
    for (int32_t i = 0; i < Nav->Profiles().Count(); ++i) {
        const TUniversalObject* row = Nav->Profiles().Items(i);
        ++perFamily[row->Key];
        // Values 1 to 3 are the dimensions of each row, and every one of them must be present and
        // positive.
        for (int32_t id = 1; id <= 3; ++id) {
            double v = 0;
            ASSERT_NE(row->GetDouble(id, v), nullptr) << row->Name;
            EXPECT_GT(v, 0.0) << row->Name;
        }
        if (row->Key == 13 && row->Name == "40 x 40 x 2,9") defaultProfile = true;
    }
    // The map is filled for families 1 to 13 here, but never for 0, so the count check below still
    // sees only rows with Key 0.
    for (int32_t family = 1; family <= 13; ++family) EXPECT_GT(perFamily[family], 0) << family;
    EXPECT_EQ(perFamily.count(0), 0u);
    EXPECT_TRUE(defaultProfile); // the connection profile of a new project
    // A HEB 200 row: h 200, b 200, t_w 9.
    const TUniversalObject* heb = nullptr;
    // If several rows have this name, the last one found is kept.
    for (int32_t i = 0; i < Nav->Profiles().Count(); ++i)
        if (Nav->Profiles().Items(i)->Name == "HEB 200") heb = Nav->Profiles().Items(i);
    ASSERT_NE(heb, nullptr);
    // Family 3 holds HEB rows, which agrees with the source reader test below.
    EXPECT_EQ(heb->Key, 3);
    double h = 0, b = 0, t = 0;
    heb->GetDouble(1, h);
    heb->GetDouble(2, b);
    heb->GetDouble(3, t);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(t, 9);
}

TEST_F(SampleInstallation, TheMachineHiveLeadsToTheCatalogues) {
    Win::TPlatformLocations locations;
    // The machine hive points at the registry file the build writes beside the binaries.
    locations.MachineHive = fs::path(QUELVO_BIN_DIR) / "machine.reg";
    std::optional<TPlatformLocationsGuard> place(std::in_place, locations);
    const std::string folder = TExNav::InstalledDataFolder();
    // Resetting the guard right after the lookup means only InstalledDataFolder runs under the
    // redirected locations.
    place.reset();
    ASSERT_FALSE(folder.empty());
    // An equivalent path, not equal text, is required; the appends below rely on the returned
    // folder ending in a separator.
    EXPECT_TRUE(fs::equivalent(folder, kData));
    EXPECT_TRUE(fs::is_regular_file(folder + "QuelvoAnchors.db"));
    EXPECT_TRUE(fs::is_regular_file(folder + "profiles.db"));
}

// The pre-check messages as the installed English library shows them.
TEST_F(SampleInstallation, PreCheckMessagesReadAsTheEnglishLibraryGivesThem) {
    Win::TPlatformLocations locations;
    locations.ProgramFile = fs::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    locations.MachineHive = fs::path(QUELVO_BIN_DIR) / "machine.reg";
    // The resources are loaded while both the program file and the machine hive point into the
    // build's bin folder; the guard is released straight afterwards.
    std::optional<TPlatformLocationsGuard> place(std::in_place, locations);
    TGetResources english(2);
    place.reset();
    ASSERT_TRUE(english.HasTextFunction());
    // This navigator reads no catalogue, because its folder is empty; it only formats messages
    // through the English text lookup. Records come from the suite's Nav.
    TExNav nav(std::string(), [&](int32_t id) { return english.GetText(id); });
    struct TRow {
        int32_t TextId;
        std::u16string Detail;
        std::u16string Shown;
    };
    // The detail is either substituted into the text or appended to it, as in the 20009 and 220005
    // rows; the double space in the 20009 text is kept as the library gives it.
    const std::vector<TRow> rows = {
        {60018, u"", u"The anchor is not approved for cracked concrete."},
        {60019, u"", u"The anchor is not approved for non-cracked concrete."},
        {20009, u"14", u"Distance of  screw from fixture edge < 14 mm"},
        {220005, u"; sy1 < 50 mm", u"invalid spacing; sy1 < 50 mm"},
        {220008, u"; c < 80 mm", u"invalid edge distance; c < 80 mm"},
        {220006, u"", u"invalid spacing or edge distance"},
        {220007, u"; h < 140 mm", u"invalid member thickness; h < 140 mm"},
        {20023, u"; tfix = 15 mm > tfixmax = 12 mm",
         u"Fixture thickness resp. thickness of non load-bearing layer too large; tfix = 15 mm > tfixmax = "
         u"12 mm"},
        {60017, u"", u"Interspace installation with clamping not allowed."},
    };
    for (const TRow& r : rows) EXPECT_EQ(nav.FormatMessage(r.Detail, r.TextId), r.Shown) << r.TextId;

    // A sample record approved for non-cracked concrete only, in the new project (cracked).
    const TUniversalObject* uncrackedOnly = nullptr;
    // The first record that is not approved for cracked concrete is taken, and the loop ends
    // there.
    for (int32_t i = 0; i < Nav->Anchors().Count() && !uncrackedOnly; ++i)
        if (!IsApprovedCracked(Nav->Anchors().Items(i))) uncrackedOnly = Nav->Anchors().Items(i);
    ASSERT_NE(uncrackedOnly, nullptr);
    TParameters doc;
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    TUniversalList errors;
    // The default project is cracked, so the check must fail for a non-cracked-only record.
    EXPECT_FALSE(nav.CheckLayout(*doc.AnchorList, *doc.Geometry, *doc.Material, doc.Settings.get(),
                                 *doc.ProjectData, uncrackedOnly, &errors));
    // Errors are grouped under the node with ErrorObjectKey, with one child per record id.
    const TUniversalObject* entry =
        errors.FindByKey(TExNav::ErrorObjectKey, true)->ChildList()->FindById(uncrackedOnly->Id, 0, true);
    ASSERT_NE(entry, nullptr);
    // Exactly one property, the 60018 detail, shows that no other error was raised for this
    // record.
    ASSERT_EQ(entry->ShortPropList()->Count(), 1);
    std::u16string detail;
    entry->GetWideString(60018, detail);
    EXPECT_EQ(nav.FormatMessage(detail, 60018), u"The anchor is not approved for cracked concrete.");
}

// ---- the records through the design library --------------------------------------------------------

#include "tests/support/CalcExchangeTrees.h"

namespace {

using quelvo::calc::test::CallCalc;
using quelvo::calc::test::CaseList;
using quelvo::calc::test::LoadTree;
using quelvo::calc::test::SaveTree;

// The library handle is opened once, on first use, and kept for the whole run. RTLD_NOW resolves
// every symbol at load time, and a failed load or a missing symbol gives nullptr.
TCalcFunction DesignLibraryCalc() {
    static void* handle = dlopen((kShared + "/DLL/Quelvo_EURO.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<TCalcFunction>(dlsym(handle, "calc")) : nullptr;
}

// Results are read from node 107 of the case list. If that node is not found, -1 is returned, so
// the positive expectations fail instead of crashing.
double ResultOf(const TUniversalList& caseList, int32_t id) {
    const TUniversalObject* results = caseList.FindById(107, 0, true);
    double value = -1;
    if (results) results->GetDouble(id, value);
    return value;
}

} // namespace

// Every sample record, in the case tree of the selected anchor, through calc of the installed
// design library: one anchor under 20 kN tension in non-cracked C20/25, three edges at 0.6 c_cr,N
// (a narrow member), the crack width not limited so that splitting is checked. The family of the
// record's title picks the cone and splitting branch:
//   standard: N0 = 0.0072 sqrt(25) (h_ef c / c_cr,N)^1.5, psi_ucr,N 1.4, splitting N0 from h_ef;
//   bonded:   basic resistance N_bond c / c_cr,N, psi_ucr,N 1.0, splitting N0 = N_bond;
//   WZQ:      basic resistance N_bond (not narrowed), psi_ucr,N 1.0, splitting N0 = N_bond.
TEST_F(SampleInstallation, RecordsDriveTheDesignLibrarysThreeFamilyBranches) {
    const TCalcFunction calc = DesignLibraryCalc();
    ASSERT_NE(calc, nullptr) << dlerror();
    std::map<quelvo::calc::TProductFamily, int> calculated;
    for (int32_t i = 0; i < Nav->Anchors().Count(); ++i) {
        const TUniversalObject* rec = Nav->Anchors().Items(i);
        SCOPED_TRACE(rec->Id);
        double cCrN = 0;
        ASSERT_NE(rec->GetDouble(39, cCrN), nullptr);
        // The distance is truncated to whole millimetres. For example, c_cr,N 150 gives c = 90,
        // which the basic resistance below then uses.
        const int32_t c = static_cast<int32_t>(0.6 * cCrN);

        TParameters doc;
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(1);
        g.SetEdgeFlags(0);
        g.SetHasEdgeLeft(true);
        g.SetHasEdgeRight(true);
        g.SetHasEdgeBottom(true);
        g.SetEdgeDistanceLeft(c);
        g.SetEdgeDistanceRight(c);
        g.SetEdgeDistanceBottom(c);
        // The member is twice its minimum thickness, so only the three edges make the member
        // narrow.
        g.SetMemberThickness(2 * GetAnchorMinMemberThickness(rec));
        GenerateAnchorLayout(g, *doc.AnchorList);
        // The layout generated for this plate must hold exactly one anchor to carry the load.
        ASSERT_EQ(doc.AnchorList->GetAnchorCount(), 1);
        // The first load case carries 20000 of tension, which corresponds to the 20 kN in the test
        // comment.
        doc.AnchorList->GetAnchor(0)->SetTension(0, 20000);
        TMaterial& m = *doc.Material;
        m.SetCrackedConcrete(false);
        m.SetDenseReinforcement(false);
        m.SetCrackWidthLimited(false);
        m.SetConcreteClass("C20/25");
        // The chosen concrete class is applied against the record, and the lever arm is updated
        // for it before the tree is built.
        ApplyConcreteClass(m, rec);
        UpdateLeverArm(g, rec);

        TUniversalList tree;
        // The first node holds a deep clone of the record. The second node nests a case and an
        // item that receive clones of every project object; the names are the node texts the
        // library reads.
        tree.Add(1, 0, 1, "Duebelobject")->Children()->AddClone(rec, true, true, 0);
        TUniversalList* caseList = tree.Add(2, 0, 2, "Lastfaelle")
                                       ->Children()
                                       ->Add(1, 0, 0, "Lastfall 1")
                                       ->Children()
                                       ->Add(1, 0, 0, "Item1")
                                       ->Children();
        for (int32_t o = 0; o < doc.ProjectList->Count(); ++o)
            caseList->AddClone(doc.ProjectList->Items(o), true, true, 0);
        // The tree is serialized and passed to calc, which must return 0; the bytes it writes back
        // are reloaded for the results.
        std::vector<uint8_t> bytes = SaveTree(tree);
        ASSERT_EQ(CallCalc(calc, bytes), 0);
        const auto back = LoadTree(bytes);
        const TUniversalList* calculatedList = CaseList(*back, 0, 0);
        ASSERT_NE(calculatedList, nullptr);
        const TUniversalList& calculatedCase = *calculatedList;

        const double hef = GetAnchorEmbedmentDepth(rec);
        const double bond = GetPulloutResistanceAlt(rec);
        const quelvo::calc::TProductFamily family = FamilyOf(rec);
        ++calculated[family];
        double basic = 0, splitting = 0, ucr = 1.0;
        switch (family) {
        case quelvo::calc::TProductFamily::Standard:
            // The factor 5 is sqrt(25) for C20/25. For example, h_ef 80 with c / c_cr,N = 0.6
            // gives 0.036 x 48^1.5, about 11.97.
            basic = 0.0072 * 5 * std::pow(hef * c / cCrN, 1.5);
            splitting = 0.0072 * 5 * std::pow(hef, 1.5);
            ucr = 1.4;
            break;
        case quelvo::calc::TProductFamily::Bonded:
            // For bonded records the bond value is narrowed by c / c_cr,N. For WZQ records the
            // bond value is used unchanged.
            basic = bond * c / cCrN;
            splitting = bond;
            break;
        case quelvo::calc::TProductFamily::Wzq:
            basic = bond;
            splitting = bond;
            break;
        }
        // The relative tolerance of 1e-9 allows only rounding differences. The psi_ucr,N values,
        // however, are compared exactly.
        EXPECT_NEAR(ResultOf(calculatedCase, 907), basic, 1e-9 * basic);
        EXPECT_EQ(ResultOf(calculatedCase, 758), ucr);
        EXPECT_NEAR(ResultOf(calculatedCase, 801), splitting, 1e-9 * splitting);
        EXPECT_EQ(ResultOf(calculatedCase, 808), ucr);
        EXPECT_GT(ResultOf(calculatedCase, 750), 0.0);
        EXPECT_GT(ResultOf(calculatedCase, 804), 0.0);
    }
    EXPECT_GT(calculated[quelvo::calc::TProductFamily::Standard], 0);
    EXPECT_GT(calculated[quelvo::calc::TProductFamily::Bonded], 0);
    EXPECT_GT(calculated[quelvo::calc::TProductFamily::Wzq], 0);
}

// ---- the source readers -------------------------------------------------------------------------

namespace {

// The process id in the name keeps concurrent runs apart. The temporary stream is closed at the
// end of the statement, so the text is on disk before the path is returned.
std::string WriteSource(const std::string& name, const std::string& text) {
    const fs::path file =
        fs::temp_directory_path() / ("quelvo-source-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(file) << text;
    return file.string();
}

} // namespace

// One bit flipped in an installed catalogue where the flipped file still reads as a catalogue
// (a value changed, as a steel resistance four times its own): the catalogue is refused with one
// message naming the file and the installation record, and nothing of it is offered; the sound
// catalogue beside it is read.
TEST(SampleCatalogues, ACatalogueWithOneBitFlippedIsRefused) {
    // Each pass damages one catalogue and leaves the other one sound.
    for (const char* name : {"QuelvoAnchors.db", "profiles.db"}) {
        SCOPED_TRACE(name);
        const std::string sound = ReadFile(kData + name);
        ASSERT_FALSE(sound.empty());
        // mkdtemp replaces the X characters in place, so pattern then holds the new folder's name.
        char pattern[] = "/tmp/quelvo_flipped_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path folder = pattern;
        // Both catalogues are copied fresh on each pass, so only the named one is changed.
        for (const char* file : {"QuelvoAnchors.db", "profiles.db"})
            fs::copy_file(kData + file, folder / file);
        // The first flip from the middle on that the store still reads whole.
        std::string flipped;
        // Starting from the middle, each byte in turn gets one bit flipped, and the file is
        // rewritten with truncation. The first version that still loads with at least one row is
        // kept.
        for (size_t at = sound.size() / 2; at < sound.size() && flipped.empty(); ++at) {
            std::string bytes = sound;
            bytes[at] = char(bytes[at] ^ 0x04);
            std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
            TStoreSwitchesGuard quiet;
            // With error messages off, a rejected store throws; the catch turns that into the next
            // attempt.
            UniErrorsAsMessages = false;
            TUniversalList read;
            try {
                if (read.LoadFromFile((folder / name).string(), "", false) && read.Count() > 0)
                    flipped = bytes;
            } catch (const std::exception&) {
            }
        }
        // The test stops if no single flip leaves the file readable as a catalogue.
        ASSERT_FALSE(flipped.empty()) << "no flip reads as a catalogue";
        std::vector<std::string> messages;
        {
            const TBuiltProgram program;
            TStoreSwitchesGuard guard;
            UniErrorsAsMessages = false;
            // Every message shown is collected, and returning 0 answers each one without blocking.
            UniOnError = [&](const std::string& text, TUniMsgDlgType, TUniMsgDlgButtons, int32_t) {
                messages.push_back(text);
                return 0;
            };
            // The folder is given with a trailing slash, as kData has.
            TExNav nav(folder.string() + "/", {});
            const bool anchors = std::string(name) == "QuelvoAnchors.db";
            const std::string& error = anchors ? nav.AnchorCatalogueError : nav.ProfileCatalogueError;
            // The refused catalogue offers no rows, while the sound one is still read.
            EXPECT_EQ((anchors ? nav.Anchors() : nav.Profiles()).Count(), 0);
            EXPECT_GT((anchors ? nav.Profiles() : nav.Anchors()).Count(), 0);
            EXPECT_NE(error.find(name), std::string::npos) << error;
            EXPECT_NE(error.find(kInstallationRecordName), std::string::npos) << error;
            // Exactly one message is shown, and its text is the stored error.
            EXPECT_EQ(messages, std::vector<std::string>{error});
        }
        fs::remove_all(folder);
    }
}

TEST(CatalogueSource, MistakesStopWithTheirLine) {
    const std::string base = "[template t]\nsteel = A4\ncategory = bonded\napproved = cracked\n";
    struct TRow {
        const char* Title;
        std::string Text;
        const char* Where;
    };
    // The digit 7 is followed by a letter, so the value is not a number. The short article row has
    // three fields, while the inherit test uses seven.
    const std::vector<TRow> rows = {
        {"unknown key", base + "[anchor 1 : t]\ncolour = red\n", ":6"},
        {"bad number", base + "[anchor 1 : t]\nh_ef = 7O\n", "h_ef"},
        {"unknown template", base + "[anchor 1 : nothing]\n", ":5"},
        {"repeated id", base + "[anchor 1 : t]\n[anchor 1 : t]\n", ":6"},
        {"unknown steel", "[anchor 1]\nsteel = copper\ncategory = bonded\napproved = cracked\n", "steel"},
        {"no approval", "[anchor 1]\nsteel = A4\ncategory = bonded\n", "approved"},
        {"short article", base + "[anchor 1 : t]\narticle = a | b | c\n", ":6"},
        {"five psi values", base + "[anchor 1 : t]\npsi_cone = 1 1 1 1 1\n", "psi_cone"},
        {"value outside a block", "d = 8\n", ":1"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Title);
        const std::string file = WriteSource("anchors.txt", r.Text);
        try {
            ReadAnchorSource(file);
            // A reader that returns without throwing is counted as a failure.
            ADD_FAILURE() << "no error";
        } catch (const ECatalogueSourceError& e) {
            // Only the position or key must appear in the message, not its exact wording.
            EXPECT_NE(std::string(e.what()).find(r.Where), std::string::npos) << e.what();
        }
        fs::remove(file);
    }
}

// Anchor 7 inherits through m10 from base. Its d of 10 overrides the 8 from base, and "article =
// -" drops the inherited article before b is added.
TEST(CatalogueSource, TemplatesAreInheritedAndOverridden) {
    const std::string file =
        WriteSource("inherit.txt", "[template base]\nsteel = A4\ncategory = bonded\napproved = cracked "
                                   "uncracked\nd = 8\narticle = a | A | a.png | 80 | 10 | 50 | 8\n"
                                   "[template m10 : base]\nd = 10\n"
                                   "[anchor 7 : m10]\nname = X\narticle = -\n"
                                   "article = b | B | b.png | 90 | 20 | 25 | 10\n");
    const std::vector<TAnchorSource> records = ReadAnchorSource(file);
    fs::remove(file);
    ASSERT_EQ(records.size(), 1u);
    TUniversalList list;
    const TUniversalObject* rec = AddAnchorRecord(list, records[0]);
    EXPECT_EQ(rec->Id, 7);
    EXPECT_EQ(GetAnchorDiameter(rec), 10);
    EXPECT_TRUE(IsAnchorStainlessA4(rec));
    EXPECT_FALSE(IsAnchorHcr(rec));
    // Both approval words on one line set both states.
    EXPECT_TRUE(IsApprovedCracked(rec) && IsApprovedUncracked(rec));
    EXPECT_TRUE(IsBondedAnchor(rec));
    const TUniversalObject* rows = GetRegionArticles(rec, 1);
    ASSERT_EQ(rows->ChildList()->Count(), 1);
    EXPECT_EQ(GetArticleNumber(rows->ChildList()->Items(0)), u"b");
    // A fixture thickness of 20 selects the only article left, b.
    EXPECT_EQ(FindArticleForFixtureThickness(rec, 20), rows->ChildList()->Items(0));
}

TEST(CatalogueSource, ProfileRows) {
    // The line starting with # is skipped. The profile name keeps its comma, while the dimension
    // is written with a point.
    const std::string good = WriteSource(
        "profiles.txt", "# c\nHEB | HEB 100 | 100 | 100 | 6\nQH | 40 x 40 x 2,9 | 40 | 40 | 2.9\n");
    const std::vector<TProfileSource> rows = ReadProfileSource(good);
    fs::remove(good);
    ASSERT_EQ(rows.size(), 2u);
    // HEB maps to family 3 and QH to family 13, the same keys the installed catalogue test
    // expects.
    EXPECT_EQ(rows[0].Family, 3);
    EXPECT_EQ(rows[1].Family, 13);
    EXPECT_EQ(rows[1].Dimensions[2], 2.9);
    // The three bad rows are an unknown family, a row with only two dimensions, and a negative
    // dimension; each must throw.
    for (const std::string bad : {"XY | a | 1 | 2 | 3\n", "HEB | a | 1 | 2\n", "HEB | a | 1 | -2 | 3\n"}) {
        const std::string file = WriteSource("bad.txt", bad);
        EXPECT_THROW(ReadProfileSource(file), ECatalogueSourceError) << bad;
        fs::remove(file);
    }
}
