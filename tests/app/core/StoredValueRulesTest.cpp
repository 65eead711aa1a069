// The input rules applied to the values of an opened project: a value no editor would store is
// listed with its node, one row per damaged value; a project the editors can make passes.

#include "app/core/StoredValueRules.h"
#include "app/core/PlausibilityRules.h"
#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/Extini_nav.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "tests/app/core/PlausibleProject.h"
#include "tests/support/BuiltProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::u16string Texts(int32_t id) {
    switch (id) {
    case 40001:
        return u"C20/25";
    case 40002:
        return u"C30/37";
    case 40003:
        return u"C40/50";
    case 40004:
        return u"C50/60";
    default:
        return u"";
    }
}

// A plausible four-anchor project (as the plausibility tests have it), with the concrete class
// of the list's first item.
class StoredValues : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpPlausiblePlate(doc);
        doc.Geometry->SetPlateThickness(20);
        doc.Loads->SetDesignValuesEntered(true);
        doc.Loads->SetDesignN(10000);
    }
    static std::vector<int32_t> Ids(const std::vector<TInputError>& errors) {
        std::vector<int32_t> ids;
        for (const TInputError& e : errors) {
            EXPECT_EQ(e.TextId, TextInputInvalid);
            ids.push_back(e.ParameterId);
        }
        return ids;
    }
    TParameters doc{Texts};
};

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(StoredValues, AProjectTheEditorsMakePasses) {
    TParameters fresh{Texts};
    fresh.NewProject();
    EXPECT_TRUE(CheckStoredValues(fresh).empty());
    EXPECT_TRUE(CheckStoredValues(doc).empty());
    EXPECT_TRUE(CheckPlausibility(doc).empty());
}

TEST_F(StoredValues, EachValueNoRuleAcceptsMarksItsNode) {
    struct Row {
        const char* what;
        std::function<void(TParameters&)> damage;
        std::vector<int32_t> nodes;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto profile = [](uint8_t type, double length, double width, double thickness) {
        return [=](TParameters& p) {
            p.Profile->SetProfileType(type);
            p.Profile->SetLength(length);
            p.Profile->SetWidth(width);
            p.Profile->SetThickness(thickness);
        };
    };
    const auto restraint = [](double factor) {
        return [=](TParameters& p) { p.Geometry->SetRestraintFactor(factor); };
    };
    const auto characteristic = [](TParameters& p) {
        p.Loads->SetDesignValuesEntered(false);
        p.Loads->SetPermanentN(10000);
    };
    const Row rows[] = {
        {"plate thickness +inf",
         [](TParameters& p) { p.Geometry->Object()->SetDouble(inf, 113); },
         {ParamId::PlateThickness}},
        {"plate thickness NaN",
         [&](TParameters& p) { p.Geometry->Object()->SetDouble(nan, 113); },
         {ParamId::PlateThickness}},
        {"plate thickness below the editor's 4",
         [](TParameters& p) { p.Geometry->SetPlateThickness(3.5); },
         {ParamId::PlateThickness}},
        {"spacing 2^31 - 1",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingY1(2147483647); },
         {ParamId::SpacingSy1}},
        // The spacing editor takes 0 to 2000; a spacing below an anchor's minimum is the layout
        // pre-check's to report, per candidate.
        {"spacing 0, which its editor takes", [](TParameters& p) { p.Geometry->SetAnchorSpacingY1(0); }, {}},
        {"spacing missing from the file",
         [](TParameters& p) {
             p.Geometry->Object()->ShortProps()->DeleteById(TGeometrie::IdAnchorSpacingY1);
         },
         {}},
        // The layout generation sums every spacing of a direction: a hidden one moves the anchors.
        {"spacing of an axis the layout lacks",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingY2(2147483647); },
         {ParamId::AnchorArrangement}},
        {"second spacing in z the layout lacks, 30 mm",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingZ2(30); },
         {ParamId::AnchorArrangement}},
        {"spacings of a single anchor left at 0",
         [](TParameters& p) {
             p.Geometry->SetPlateType(1);
             p.Geometry->SetAnchorSpacingY1(0);
             p.Geometry->SetAnchorSpacingZ1(0);
         },
         {}},
        {"edge distance 2^31 - 1 on a present edge",
         [](TParameters& p) {
             p.Geometry->SetHasEdgeLeft(true);
             p.Geometry->SetEdgeDistanceLeft(2147483647);
         },
         {ParamId::EdgeDistanceLeft}},
        {"eccentricity beyond 1000",
         [](TParameters& p) { p.Geometry->SetProfileEccentricityZ(1001); },
         {ParamId::EccentricityZ}},
        {"plate width negative",
         [](TParameters& p) { p.Geometry->SetPlateWidthY(-300); },
         {ParamId::PlateWidthY}},
        {"concrete class no calculation knows",
         [](TParameters& p) { p.Material->SetConcreteClass("C99/999"); },
         {ParamId::ConcreteClass}},
        {"concrete class C12/15",
         [](TParameters& p) { p.Material->SetConcreteClass("C12/15"); },
         {ParamId::ConcreteClass}},
        {"concrete class empty",
         [](TParameters& p) { p.Material->SetConcreteClass(""); },
         {ParamId::ConcreteClass}},
        {"concrete class missing from the file",
         [](TParameters& p) { p.Material->Object()->ShortProps()->DeleteById(TMaterial::IdConcreteClass); },
         {ParamId::ConcreteClass}},
        {"concrete class in lower case",
         [](TParameters& p) { p.Material->SetConcreteClass("c30/37"); },
         {ParamId::ConcreteClass}},
        {"edge reinforcement code 129",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(129); },
         {ParamId::WithEdgeReinforcement}},
        {"edge reinforcement code 0",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(0); },
         {ParamId::WithEdgeReinforcement}},
        {"edge reinforcement code 1, none", [](TParameters& p) { p.Material->SetEdgeReinforcement(1); }, {}},
        {"edge reinforcement code 3, with stirrups",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(3); },
         {}},
        {"edge reinforcement code 4",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(4); },
         {ParamId::WithEdgeReinforcement}},
        {"plate steel grade 200",
         [](TParameters& p) { p.Material->SetPlateMaterial(200); },
         {ParamId::PlateSteel}},
        {"plate steel grade 0",
         [](TParameters& p) { p.Material->SetPlateMaterial(0); },
         {ParamId::PlateSteel}},
        {"plate steel grade 4, the last", [](TParameters& p) { p.Material->SetPlateMaterial(4); }, {}},
        {"plate steel grade 5",
         [](TParameters& p) { p.Material->SetPlateMaterial(5); },
         {ParamId::PlateSteel}},
        {"layout code 99",
         [](TParameters& p) { p.Geometry->SetPlateType(99); },
         {ParamId::AnchorArrangement}},
        {"partial factors 5e-324",
         [](TParameters& p) {
             p.Loads->SetPermanentSafetyFactor(5e-324);
             p.Loads->SetVariableSafetyFactor(5e-324);
         },
         {ParamId::ExternalLoads}},
        {"gamma G 1.85 is allowed", [](TParameters& p) { p.Loads->SetPermanentSafetyFactor(1.85); }, {}},
        {"both partial factors exactly 1",
         [](TParameters& p) {
             p.Loads->SetPermanentSafetyFactor(1.0);
             p.Loads->SetVariableSafetyFactor(1.0);
         },
         {}},
        {"gamma Q just below 1",
         [](TParameters& p) { p.Loads->SetVariableSafetyFactor(std::nextafter(1.0, 0.0)); },
         {ParamId::ExternalLoads}},
        {"gamma Q infinite",
         [](TParameters& p) { p.Loads->SetVariableSafetyFactor(inf); },
         {ParamId::ExternalLoads}},
        {"gamma G 0.9",
         [](TParameters& p) { p.Loads->SetPermanentSafetyFactor(0.9); },
         {ParamId::ExternalLoads}},
        // Loads: those of the chosen input are read.
        {"design N NaN", [&](TParameters& p) { p.Loads->SetDesignN(nan); }, {ParamId::DesignN}},
        {"design V_y +inf and M_z -inf",
         [](TParameters& p) {
             p.Loads->SetDesignVy(inf);
             p.Loads->SetDesignMz(-inf);
         },
         {ParamId::DesignVy, ParamId::DesignMz}},
        {"design N 1e300 N", [](TParameters& p) { p.Loads->SetDesignN(1e300); }, {}},
        {"permanent M_x -inf with characteristic input",
         [&](TParameters& p) {
             characteristic(p);
             p.Loads->SetPermanentMx(-inf);
         },
         {ParamId::PermanentMx}},
        {"variable N NaN with characteristic input",
         [&](TParameters& p) {
             characteristic(p);
             p.Loads->SetVariableN(nan);
         },
         {ParamId::VariableN}},
        {"characteristic V_z +inf while design values are entered",
         [](TParameters& p) { p.Loads->SetPermanentVz(inf); },
         {}},
        {"design M_y NaN while characteristic values are entered",
         [&](TParameters& p) {
             characteristic(p);
             p.Loads->SetDesignMy(nan);
         },
         {}},
        // The connection profile: the extents the calculation reads, while a profile is chosen.
        {"no profile, dimensions 0", profile(0, 0, 0, 0), {}},
        {"no profile, dimensions NaN", profile(0, nan, nan, nan), {}},
        {"HEB 200", profile(3, 200, 200, 9), {}},
        {"HEB with length 0", profile(3, 0, 200, 9), {ParamId::ProfileType}},
        {"HEB with width NaN", profile(3, 200, nan, 9), {ParamId::ProfileType}},
        {"HEB with length -inf", profile(3, -inf, 200, 9), {ParamId::ProfileType}},
        {"HEB with width -1", profile(3, 200, -1, 9), {ParamId::ProfileType}},
        {"HEB with thickness 0", profile(3, 200, 200, 0), {}},
        {"HEB with thickness -1", profile(3, 200, 200, -1), {ParamId::ProfileType}},
        {"HEB with thickness NaN", profile(3, 200, 200, nan), {ParamId::ProfileType}},
        {"pipe with length 0, its width the diameter", profile(11, 0, 100, 5), {}},
        {"pipe with diameter 0", profile(11, 100, 0, 5), {ParamId::ProfileType}},
        {"the last family", profile(13, 100, 100, 5), {}},
        {"profile type 14", profile(14, 100, 100, 5), {ParamId::ProfileType}},
        {"profile dimensions missing from the file",
         [](TParameters& p) {
             p.Profile->SetProfileType(1);
             p.Profile->Object()->ShortProps()->DeleteById(TAnschlussprofil::IdLength);
             p.Profile->Object()->ShortProps()->DeleteById(TAnschlussprofil::IdWidth);
         },
         {ParamId::ProfileType}},
        // The degree of restraint of the anchor bending dialog: 1.0 to 2.0.
        {"restraint factor 1.0", restraint(1.0), {}},
        {"restraint factor 1.3", restraint(1.3), {}},
        {"restraint factor 2.0", restraint(2.0), {}},
        {"restraint factor just below 1", restraint(std::nextafter(1.0, 0.0)), {ParamId::AnchorBending}},
        {"restraint factor just above 2", restraint(std::nextafter(2.0, 3.0)), {ParamId::AnchorBending}},
        {"restraint factor -inf", restraint(-inf), {ParamId::AnchorBending}},
        {"restraint factor NaN", restraint(nan), {ParamId::AnchorBending}},
        {"restraint factor missing from the file",
         [](TParameters& p) {
             p.Geometry->Object()->ShortProps()->DeleteById(TGeometrie::IdRestraintFactor);
         },
         {ParamId::AnchorBending}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        row.damage(doc);
        EXPECT_EQ(Ids(CheckStoredValues(doc)), row.nodes);
        // The plausibility mechanism lists them too, so Calc stays off while they stand.
        const std::vector<TInputError> all = CheckPlausibility(doc);
        for (int32_t id : row.nodes)
            EXPECT_NE(std::find(all.begin(), all.end(),
                                TInputError{FindInputNodeDef(id)->Tree, id, TextInputInvalid}),
                      all.end())
                << id;
    }
}

// Every class of the calculation's class table is accepted, whatever the editor's list offers.
TEST_F(StoredValues, EveryConcreteClassTheCalculationKnowsPasses) {
    for (const TConcreteClassRow& row : ConcreteClasses) {
        SCOPED_TRACE(row.Name);
        doc.Material->SetConcreteClass(row.Name);
        EXPECT_TRUE(CheckStoredValues(doc).empty());
        EXPECT_TRUE(CheckPlausibility(doc).empty());
    }
}

// The region chooses the catalogue records' article groups: a key no record of the installed
// catalogue has is marked on the anchor group; without a catalogue (or with an empty one)
// nothing is compared.
TEST_F(StoredValues, ARegionNoCatalogueRecordHasIsMarked) {
    const TBuiltProgram program;
    UniErrorsAsMessages = false;
    const TExNav sample(std::string(QUELVO_SHARED_DIR) + "/data/", Texts);
    const TExNav empty("", Texts);
    UniErrorsAsMessages = true;
    ASSERT_GT(sample.Anchors().Count(), 0);
    ASSERT_NE(GetRegionGroup(sample.Anchors().Items(0), 1), nullptr); // the sample's one region
    struct Row {
        int32_t region;
        const TExNav* catalogue;
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {1, &sample, {}},
        {2, &sample, {ParamId::Anchors}},
        {0, &sample, {ParamId::Anchors}},
        {std::numeric_limits<int32_t>::min(), &sample, {ParamId::Anchors}},
        {std::numeric_limits<int32_t>::min(), &empty, {}},
        {std::numeric_limits<int32_t>::min(), nullptr, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.region);
        doc.ProjectData->SetRegion(row.region);
        EXPECT_EQ(Ids(CheckStoredValues(doc, row.catalogue)), row.nodes);
        EXPECT_EQ(CheckPlausibility(doc, row.catalogue).size(), row.nodes.size());
    }
}

// Through a file: an opened project keeps the damaged value as it was (nothing is changed
// silently) and the rules list it.
TEST_F(StoredValues, AnOpenedFileIsCheckedAndKeptAsItWas) {
    doc.Material->SetConcreteClass("C99/999");
    doc.Geometry->Object()->SetDouble(inf, 113);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("stored-values-" + std::to_string(::getpid()) + ".rzq"))
            .string();
    ASSERT_TRUE(doc.SaveProject(path));
    TParameters opened{Texts};
    ASSERT_TRUE(opened.LoadProject(path));
    std::remove(path.c_str());
    EXPECT_EQ(opened.Material->GetConcreteClass(), "C99/999");
    EXPECT_EQ(opened.Geometry->GetPlateThickness(), inf);
    EXPECT_EQ(Ids(CheckStoredValues(opened)),
              (std::vector<int32_t>{ParamId::ConcreteClass, ParamId::PlateThickness}));
}
