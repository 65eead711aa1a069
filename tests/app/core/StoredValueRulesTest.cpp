// The input rules applied to the values of an opened project: a value no editor would store is
// listed with its node, one row per damaged value; a project the editors can make passes.

#include "app/core/StoredValueRules.h"
#include "app/core/LayoutGroups.h"
#include "app/core/PlausibilityRules.h"
#include "dataobjects/UniErrors.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/DatenformatBase.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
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

// Takes a value out of the view's object, as a file without it holds it.
void drop(TProjectView& view, int32_t id) {
    view.Object()->ShortProps()->DeleteById(id);
}

// Puts a second property of the id before the first, with another value: the view reads it.
void duplicateFirst(TProjectView& view, int32_t id) {
    TPropertyList_Short* props = view.Object()->ShortProps();
    TUniversalList scratch;
    TUniversalObject* copy = scratch.Add(1, 0, 1, "copy");
    copy->ShortProps()->Assign(props, false);
    props->Clear();
    TPropertyObject_Short* second = props->AddCopy(copy->ShortPropList()->FindById(id));
    if (auto* number = UniPropertyCast<TPr_Double_Short>(second)) number->SetValue(1e6);
    if (auto* number = UniPropertyCast<TPr_LongInt_Short>(second)) number->SetValue(7);
    for (int32_t i = 0; i < copy->ShortPropList()->Count(); ++i)
        props->AddCopy(copy->ShortPropList()->Items(i));
}

// Saves the project and opens the file again.
void Reopen(TParameters& doc) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("stored-reopen-" + std::to_string(::getpid()) + ".rzq"))
            .string();
    ASSERT_TRUE(doc.SaveProject(path));
    ASSERT_TRUE(doc.LoadProject(path));
    std::remove(path.c_str());
}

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
    const auto layer = [](int32_t thickness) {
        return [=](TParameters& p) { p.Geometry->SetLayerThickness(thickness); };
    };
    const auto mask = [](int32_t bits) {
        return [=](TParameters& p) { p.Geometry->SetSlottedHoleMask(bits); };
    };
    // The material's inputs the calculation reads, in the order they are marked.
    const std::vector<int32_t> kMaterialInputs = {ParamId::ConcreteClass,
                                                  ParamId::ConcreteCondition,
                                                  ParamId::EdgeReinforcement,
                                                  ParamId::SurfaceReinforcement,
                                                  ParamId::CrackWidthLimitation,
                                                  ParamId::PlateSteel,
                                                  ParamId::Anchors};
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
         {ParamId::SpacingSy1}},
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
        // An editor's maximum is a value it stores.
        {"spacing 2000, its editor's maximum",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingY1(2000); },
         {}},
        {"eccentricity 1000, its editor's maximum",
         [](TParameters& p) { p.Geometry->SetProfileEccentricityZ(1000); },
         {}},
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
         {ParamId::EdgeReinforcement}},
        {"edge reinforcement code 0",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(0); },
         {ParamId::EdgeReinforcement}},
        {"edge reinforcement code 1, none", [](TParameters& p) { p.Material->SetEdgeReinforcement(1); }, {}},
        {"edge reinforcement code 3, with stirrups",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(3); },
         {}},
        {"edge reinforcement code 4",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(4); },
         {ParamId::EdgeReinforcement}},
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
        // No input sets the partial factors: a project keeps the 1.35 and 1.5 it was made with.
        {"partial factors 1.35 and 1.5",
         [](TParameters& p) {
             p.Loads->SetPermanentSafetyFactor(1.35);
             p.Loads->SetVariableSafetyFactor(1.5);
         },
         {}},
        {"gamma G 1.85",
         [](TParameters& p) { p.Loads->SetPermanentSafetyFactor(1.85); },
         {ParamId::ExternalLoads}},
        {"both partial factors exactly 1",
         [](TParameters& p) {
             p.Loads->SetPermanentSafetyFactor(1.0);
             p.Loads->SetVariableSafetyFactor(1.0);
         },
         {ParamId::ExternalLoads}},
        {"gamma Q missing from the file",
         [](TParameters& p) { drop(*p.Loads, TBelastung::IdVariableSafetyFactor); },
         {ParamId::ExternalLoads}},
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
        {"restraint factor 1.7, as the track bar stores it", restraint(7 / 10.0 + 1), {}},
        {"restraint factor 1.05, between two positions of the track bar",
         restraint(1.05),
         {ParamId::AnchorBending}},
        {"restraint factor just below 1", restraint(std::nextafter(1.0, 0.0)), {ParamId::AnchorBending}},
        {"restraint factor just above 2", restraint(std::nextafter(2.0, 3.0)), {ParamId::AnchorBending}},
        {"restraint factor -inf", restraint(-inf), {ParamId::AnchorBending}},
        {"restraint factor NaN", restraint(nan), {ParamId::AnchorBending}},
        {"restraint factor missing from the file",
         [](TParameters& p) {
             p.Geometry->Object()->ShortProps()->DeleteById(TGeometrie::IdRestraintFactor);
         },
         {ParamId::AnchorBending}},
        // Every value the calculation or the pre-check reads is there, once, of its kind.
        {"design N missing from the file",
         [](TParameters& p) { drop(*p.Loads, TBelastung::IdDesignN); },
         {ParamId::DesignN}},
        {"design N missing while characteristic values are entered",
         [&](TParameters& p) {
             characteristic(p);
             drop(*p.Loads, TBelastung::IdDesignN);
         },
         {}},
        {"permanent V_y missing with characteristic input",
         [&](TParameters& p) {
             characteristic(p);
             drop(*p.Loads, TBelastung::IdPermanentVy);
         },
         {ParamId::PermanentVy}},
        {"a second design N placed first",
         [](TParameters& p) { duplicateFirst(*p.Loads, TBelastung::IdDesignN); },
         {ParamId::DesignN}},
        {"a second eccentricity placed first",
         [](TParameters& p) { duplicateFirst(*p.Geometry, TGeometrie::IdProfileEccentricityY); },
         {ParamId::EccentricityY}},
        {"the input mode missing: an older file, with design input",
         [](TParameters& p) { drop(*p.Loads, TBelastung::IdDesignValuesEntered); },
         {}},
        {"eccentricity e_y missing from the file",
         [](TParameters& p) { drop(*p.Geometry, TGeometrie::IdProfileEccentricityY); },
         {ParamId::EccentricityY}},
        {"eccentricity e_z held as a number with decimals",
         [](TParameters& p) {
             drop(*p.Geometry, TGeometrie::IdProfileEccentricityZ);
             p.Geometry->Object()->SetDouble(10.0, TGeometrie::IdProfileEccentricityZ);
         },
         {ParamId::EccentricityZ}},
        {"edge bits missing from the file",
         [](TParameters& p) { drop(*p.Geometry, TGeometrie::IdEdgeFlags); },
         {ParamId::EdgeDistances}},
        {"edge bits 16, a bit no edge has",
         [](TParameters& p) { p.Geometry->SetEdgeFlags(16); },
         {ParamId::EdgeDistances}},
        {"all four edges, 0 to 2000 mm away",
         [](TParameters& p) {
             p.Geometry->SetEdgeFlags(15);
             p.Geometry->SetEdgeDistanceLeft(0);
             p.Geometry->SetEdgeDistanceRight(2000);
             p.Geometry->SetEdgeDistanceBottom(150);
             p.Geometry->SetEdgeDistanceTop(150);
         },
         {}},
        {"an edge whose distance is missing from the file",
         [](TParameters& p) {
             p.Geometry->SetHasEdgeTop(true);
             drop(*p.Geometry, TGeometrie::IdEdgeDistanceTop);
         },
         {ParamId::EdgeDistanceTop}},
        {"anchor bending switch missing from the file",
         [](TParameters& p) { drop(*p.Geometry, TGeometrie::IdConsiderAnchorBending); },
         {ParamId::AnchorBending}},
        {"clamping missing from the file",
         [](TParameters& p) { drop(*p.Geometry, TGeometrie::IdClamped); },
         {ParamId::AnchorBending}},
        // A new geometry object has no intermediate layer until the dialog stores one.
        {"intermediate layer missing from the file", [](TParameters& p) { drop(*p.Geometry, 180); }, {}},
        {"intermediate layer 0", layer(0), {}},
        {"intermediate layer 30 mm", layer(30), {}},
        {"intermediate layer -1", layer(-1), {ParamId::AnchorBending}},
        {"intermediate layer -2^31", layer(std::numeric_limits<int32_t>::min()), {ParamId::AnchorBending}},
        // The formation dialog's masks for the four-anchor pattern: 0, 10, 5, 192, 768, 771, 204.
        {"slotted holes 0", mask(0), {}},
        {"slotted holes 10", mask(10), {}},
        {"slotted holes 771", mask(771), {}},
        {"slotted holes 15", mask(15), {ParamId::AnchorArrangement}},
        {"slotted holes 63", mask(63), {ParamId::AnchorArrangement}},
        {"slotted holes 960, a mask of another pattern", mask(960), {ParamId::AnchorArrangement}},
        {"slotted holes 4095", mask(4095), {ParamId::AnchorArrangement}},
        {"slotted holes -1", mask(-1), {ParamId::AnchorArrangement}},
        {"slotted holes 2^31 - 1", mask(std::numeric_limits<int32_t>::max()), {ParamId::AnchorArrangement}},
        {"slotted holes missing from the file",
         [](TParameters& p) { drop(*p.Geometry, TGeometrie::IdSlottedHoleMask); },
         {ParamId::AnchorArrangement}},
        {"cracked concrete missing from the file",
         [](TParameters& p) { drop(*p.Material, TMaterial::IdCrackedConcrete); },
         {ParamId::ConcreteCondition}},
        {"uncracked concrete", [](TParameters& p) { p.Material->SetCrackedConcrete(false); }, {}},
        {"crack-width limitation missing from the file",
         [](TParameters& p) { drop(*p.Material, TMaterial::IdCrackWidthLimited); },
         {ParamId::CrackWidthLimitation}},
        {"dense reinforcement missing from the file",
         [](TParameters& p) { drop(*p.Material, TMaterial::IdDenseReinforcement); },
         {ParamId::SurfaceReinforcement}},
        {"steel modulus 210000, as every project has it",
         [](TParameters& p) { p.Material->SetSteelModulus(210000); },
         {}},
        {"steel modulus 100000", [](TParameters& p) { p.Material->SetSteelModulus(100000); }, {ParamId::Anchors}},
        {"steel modulus missing from the file",
         [](TParameters& p) { drop(*p.Material, TMaterial::IdSteelModulus); },
         {ParamId::Anchors}},
        {"material object removed from the file",
         [](TParameters& p) {
             p.Material->Object()->Release();
             Reopen(p);
         },
         kMaterialInputs},
        {"material object's type id damaged",
         [](TParameters& p) {
             p.Material->Object()->Id = 113;
             Reopen(p);
         },
         kMaterialInputs},
        {"a project saved and opened again", [](TParameters& p) { Reopen(p); }, {}},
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

// The moduli the anchor-force library reads, held as another kind by a file: both are named as
// ignored and dropped, so that the concrete class writes its modulus before a calculation; a
// steel modulus no project holds otherwise is marked.
TEST_F(StoredValues, ModuliOfAnotherKindAreDroppedAndNamed) {
    doc.Material->SetConcreteClass("C50/60");
    for (int32_t id : {TMaterial::IdConcreteModulus, TMaterial::IdSteelModulus}) {
        doc.Material->Object()->ShortProps()->DeleteById(id);
        doc.Material->Object()->SetDouble(12345.0, id);
    }
    Reopen(doc);
    EXPECT_EQ(doc.IgnoredValueIds,
              (std::vector<int32_t>{TMaterial::IdConcreteModulus, TMaterial::IdSteelModulus}));
    EXPECT_EQ(Ids(CheckStoredValues(doc)), std::vector<int32_t>{ParamId::Anchors});
    ApplyConcreteClass(*doc.Material, nullptr);
    int32_t modulus = 0;
    ASSERT_TRUE(doc.Material->Object()->GetLongInt(TMaterial::IdConcreteModulus, modulus));
    EXPECT_EQ(modulus, ConcreteClasses[size_t(FindConcreteClass("C50/60"))].Modulus);
}

namespace {

// Stores the switch's byte as 2, as a file written elsewhere may hold it: the views read it as
// true, a calculation library need not.
void storeTwo(TProjectView& view, int32_t id) {
    auto* flag = UniPropertyCast<TPr_Boolean_Short>(view.Object()->ShortProps()->FindById(id));
    ASSERT_NE(flag, nullptr) << id;
    TMemoryStream record;
    flag->WriteToStream(record, 16);
    const uint8_t two = 2;
    record.SetPosition(record.Size() - 1);
    record.Write(&two, 1);
    // The list reads the record's first two bytes (its kind) before the property reads the rest.
    record.SetPosition(2);
    flag->ReadFromStream(record, 16);
    // The record the file gets ends with the 2.
    TMemoryStream again;
    flag->WriteToStream(again, 16);
    uint8_t last = 0;
    again.SetPosition(again.Size() - 1);
    again.Read(&last, 1);
    ASSERT_EQ(last, 2);
    ASSERT_TRUE(flag->GetValue());
}

// Puts a copy of the project object of the type before (or after) the real one, with one value
// changed as the copy holds it; the views are bound anew, as after opening the file.
void holdTwice(TParameters& doc, int32_t typeId, bool before,
               const std::function<void(TUniversalObject&)>& change) {
    TUniversalList& list = *doc.ProjectList;
    TUniversalList scratch;
    const TUniversalObject* real = list.FindById(typeId, 0, true);
    ASSERT_NE(real, nullptr);
    TUniversalObject* copy = nullptr;
    if (before) copy = scratch.AddClone(real, true, true, 0);
    for (int32_t i = 0; i < list.Count(); ++i) scratch.AddClone(list.Items(i), true, true, 0);
    if (!before) copy = scratch.AddClone(real, true, true, 0);
    ASSERT_NE(copy, nullptr);
    change(*copy);
    doc.AssignFrom(scratch);
}

} // namespace

// A project object held twice: the views read the first, the file's author may have meant
// either. Each value of it the calculation reads is marked, as a property held twice is; the
// anchor list and the results (the calculation writes them anew) are not looked at.
TEST_F(StoredValues, AProjectObjectHeldTwiceIsMarkedLikeAPropertyHeldTwice) {
    const TBuiltProgram program;
    UniErrorsAsMessages = false;
    const TExNav sample(std::string(QUELVO_SHARED_DIR) + "/data/", Texts);
    UniErrorsAsMessages = true;
    ASSERT_GT(sample.Anchors().Count(), 0);
    std::vector<int32_t> designLoads;
    for (int32_t c = 0; c < 6; ++c) designLoads.push_back(ParamId::DesignN + c);
    std::vector<int32_t> loads = {ParamId::ExternalLoads, ParamId::DesignValuesEntered};
    loads.insert(loads.end(), designLoads.begin(), designLoads.end());
    struct Row {
        const char* what;
        int32_t type;
        std::function<void(TUniversalObject&)> change; // on the copy
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {"material, a C50/60 on uncracked concrete",
         DatenIdMaterial,
         [](TUniversalObject& o) {
             o.SetText("C50/60", TMaterial::IdConcreteClass);
             o.SetBoolean(false, TMaterial::IdCrackedConcrete);
         },
         {ParamId::ConcreteClass, ParamId::ConcreteCondition, ParamId::EdgeReinforcement,
          ParamId::SurfaceReinforcement, ParamId::CrackWidthLimitation, ParamId::PlateSteel,
          ParamId::Anchors}},
        {"loads, another design load", DatenIdBelastung,
         [](TUniversalObject& o) { o.SetDouble(1000.0, TBelastung::DesignId(lcN)); }, loads},
        {"geometry, another plate thickness",
         DatenIdGeometrie,
         [](TUniversalObject& o) { o.SetDouble(40.0, TGeometrie::IdPlateThickness); },
         {ParamId::EdgeDistances, ParamId::PlateWidthY, ParamId::PlateWidthZ, ParamId::PlateThickness,
          ParamId::EccentricityY, ParamId::EccentricityZ, ParamId::MemberThickness, ParamId::SpacingSy1,
          ParamId::SpacingSz1, ParamId::AnchorPlate, ParamId::AnchorArrangement, ParamId::AnchorBending}},
        {"connection profile, the same",
         DatenIdAnschlussprofil,
         [](TUniversalObject&) {},
         {ParamId::ProfileType}},
        // The region they hold chooses the catalogue's articles.
        {"project data, the same", DatenIdProjektParameter, [](TUniversalObject&) {}, {ParamId::Anchors}},
        // Written anew before they are read.
        {"anchor list", DatenIdDuebelList, [](TUniversalObject&) {}, {}},
        {"results", DatenIdErgebnis, [](TUniversalObject&) {}, {}},
    };
    for (const Row& row : rows)
        for (bool before : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (before ? ", copy before" : ", copy after"));
            // A project of its own: a new project keeps the objects its list holds.
            TParameters twice{Texts};
            SetUpPlausiblePlate(twice);
            twice.Geometry->SetPlateThickness(20);
            twice.Loads->SetDesignValuesEntered(true);
            twice.Loads->SetDesignN(10000);
            EXPECT_TRUE(CheckStoredValues(twice, &sample).empty());
            holdTwice(twice, row.type, before, row.change);
            EXPECT_EQ(Ids(CheckStoredValues(twice, &sample)), row.nodes);
        }
}

// A switch is stored as 0 or 1; any other byte reads as true in the views but is no value its
// check box stores.
TEST_F(StoredValues, ASwitchStoredAsAnotherByteThanZeroOrOneIsMarked) {
    struct Row {
        const char* what;
        std::function<TProjectView&(TParameters&)> view;
        int32_t id;
        int32_t node;
    };
    const Row rows[] = {
        {"cracked concrete", [](TParameters& p) -> TProjectView& { return *p.Material; },
         TMaterial::IdCrackedConcrete, ParamId::ConcreteCondition},
        {"crack-width limitation", [](TParameters& p) -> TProjectView& { return *p.Material; },
         TMaterial::IdCrackWidthLimited, ParamId::CrackWidthLimitation},
        {"dense reinforcement", [](TParameters& p) -> TProjectView& { return *p.Material; },
         TMaterial::IdDenseReinforcement, ParamId::SurfaceReinforcement},
        {"anchor bending", [](TParameters& p) -> TProjectView& { return *p.Geometry; },
         TGeometrie::IdConsiderAnchorBending, ParamId::AnchorBending},
        {"clamping", [](TParameters& p) -> TProjectView& { return *p.Geometry; }, TGeometrie::IdClamped,
         ParamId::AnchorBending},
        {"design values entered", [](TParameters& p) -> TProjectView& { return *p.Loads; },
         TBelastung::IdDesignValuesEntered, ParamId::DesignValuesEntered},
        {"profile not rotated", [](TParameters& p) -> TProjectView& { return *p.Profile; },
         TAnschlussprofil::IdNotRotated, ParamId::ProfileType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        doc.Material->SetCrackedConcrete(true);
        doc.Material->SetCrackWidthLimited(true);
        doc.Material->SetDenseReinforcement(true);
        doc.Geometry->SetConsiderAnchorBending(true);
        doc.Geometry->SetClamped(true);
        doc.Profile->SetProfileType(3);
        doc.Profile->SetWidth(100);
        doc.Profile->SetLength(100);
        EXPECT_TRUE(CheckStoredValues(doc).empty());
        storeTwo(row.view(doc), row.id);
        Reopen(doc);
        EXPECT_EQ(Ids(CheckStoredValues(doc)), std::vector<int32_t>{row.node});
    }
}

// The plate width z is read for every shape; a shape without a width z of its own (its input
// hidden) derives it from width y, as the shape commands and the rule of width y write it: any
// other value is marked, on width y, whose input is shown.
TEST_F(StoredValues, AHiddenPlateWidthZOtherThanItsShapeDerivesIsMarked) {
    struct Row {
        int32_t shape;
        int32_t widthY, widthZ;
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {PlateShapeRectangle, 300, 250, {}},
        {PlateShapeEllipse, 300, 250, {}},
        {PlateShapeEllipse, 300, 2001, {ParamId::PlateWidthZ}},
        {PlateShapeCircle, 300, 300, {}},
        {PlateShapeCircle, 300, 301, {ParamId::PlateWidthY}},
        {PlateShapeRhombus, 300, 300, {}},
        {PlateShapeRhombus, 300, 250, {ParamId::PlateWidthY}},
        {PlateShapeOctagon, 300, 299, {ParamId::PlateWidthY}},
        {PlateShapeUprightHexagon, 250, 289, {}},
        {PlateShapeUprightHexagon, 250, 288, {ParamId::PlateWidthY}},
        {PlateShapeWideHexagon, 250, 217, {}},
        {PlateShapeWideHexagon, 250, 250, {ParamId::PlateWidthY}},
        {PlateShapeWideHexagon, 2000, 1733, {}},
        // A width y no editor stores is marked alone: nothing is derived from it.
        {PlateShapeUprightHexagon, std::numeric_limits<int32_t>::max(), 300, {ParamId::PlateWidthY}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.shape) + " " + std::to_string(row.widthY) + " x " +
                     std::to_string(row.widthZ));
        SetUp();
        TGeometrie& g = *doc.Geometry;
        g.SetPlateType(static_cast<uint8_t>(LayoutCode(row.shape, GetLayoutPattern(g.GetPlateType()))));
        g.SetPlateWidthY(row.widthY);
        g.SetPlateWidthZ(row.widthZ);
        EXPECT_EQ(Ids(CheckStoredValues(doc)), row.nodes);
    }
}

// Every stored number has a bound, so that no sum of stored values leaves the range: the
// intermediate layer and the plate margins too. A margin the chain rules make negative is the
// plausibility rules' to mark (an anchor outside the plate).
TEST_F(StoredValues, LayerAndMarginsHaveTheBoundsOfTheirEditors) {
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    struct Row {
        const char* what;
        std::function<void(TParameters&)> damage;
        std::vector<int32_t> nodes;
    };
    const Row rows[] = {
        {"layer 2000", [](TParameters& p) { p.Geometry->SetLayerThickness(2000); }, {}},
        {"layer 2001", [](TParameters& p) { p.Geometry->SetLayerThickness(2001); }, {ParamId::AnchorBending}},
        {"layer 2^31 - 1",
         [](TParameters& p) { p.Geometry->SetLayerThickness(big); },
         {ParamId::AnchorBending}},
        {"margin y1 -5", [](TParameters& p) { p.Geometry->SetPlateMarginY1(-5); }, {}},
        {"margin y1 -6000", [](TParameters& p) { p.Geometry->SetPlateMarginY1(-6000); }, {}},
        {"margin y1 -6001",
         [](TParameters& p) { p.Geometry->SetPlateMarginY1(-6001); },
         {ParamId::AnchorPlate}},
        {"margin z2 2^31 - 1",
         [](TParameters& p) { p.Geometry->SetPlateMarginZ2(big); },
         {ParamId::AnchorPlate}},
        {"margin y2 -2^31",
         [](TParameters& p) { p.Geometry->SetPlateMarginY2(std::numeric_limits<int32_t>::min()); },
         {ParamId::AnchorPlate}},
        {"profile length 2001",
         [](TParameters& p) {
             p.Profile->SetProfileType(3);
             p.Profile->SetLength(2001);
         },
         {ParamId::ProfileType}},
        {"profile thickness 1e300",
         [](TParameters& p) {
             p.Profile->SetProfileType(3);
             p.Profile->SetThickness(1e300);
         },
         {ParamId::ProfileType}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        row.damage(doc);
        EXPECT_EQ(Ids(CheckStoredValues(doc)), row.nodes);
    }
}

// Each marked value once with its property, in the table's order: the note names them by it.
TEST_F(StoredValues, TheFaultsNameTheMarkedValues) {
    doc.Geometry->SetLayerThickness(std::numeric_limits<int32_t>::max());
    doc.Geometry->SetPlateMarginY1(-7000);
    doc.Geometry->SetPlateMarginZ1(-7000);
    EXPECT_EQ(StoredValueFaults(doc),
              (std::vector<TStoredFault>{{TGeometrie::IdPlateMarginY1, ParamId::PlateMarginSyr1},
                                         {TGeometrie::IdPlateMarginZ1, ParamId::PlateMarginSzr1},
                                         {TGeometrie::IdLayerThickness, ParamId::AnchorBending}}));
    EXPECT_EQ(Ids(CheckStoredValues(doc)),
              (std::vector<int32_t>{ParamId::AnchorPlate, ParamId::AnchorBending}));
}

// A value whose absence has a meaning of its own (a file without the design-values switch has
// design input, one without the intermediate layer has none), held as another kind by a file:
// read as absent it would make another fastening without a word (the stale design loads of a
// characteristic project, no layer under the plate). It is named, marked as a value no editor
// stores, and kept through saving until the engineer sets it.
TEST_F(StoredValues, AnOptionalValueOfAnotherKindIsMarkedUntilItIsSet) {
    const auto replace = [](int32_t id, const std::function<void(TUniversalObject&)>& store) {
        return [id, store](TParameters& p) {
            TProjectView& view = id == TBelastung::IdDesignValuesEntered
                                     ? static_cast<TProjectView&>(*p.Loads)
                                     : static_cast<TProjectView&>(*p.Geometry);
            drop(view, id);
            store(*view.Object());
        };
    };
    const auto characteristic = [](TParameters& p) {
        p.SetDesignLoads(false);
        p.Loads->SetPermanentN(8000);
    };
    // The layer as the anchor bending dialog stores it with OK.
    const auto storeLayer = [](int32_t thickness) {
        return [thickness](TParameters& p) {
            p.Geometry->DropOtherKind<TViewProp_LongInt>(TGeometrie::IdLayerThickness);
            p.Geometry->SetLayerThickness(thickness);
        };
    };
    struct Row {
        const char* what;
        std::function<void(TParameters&)> before; // the project as it was saved
        int32_t id;
        std::function<void(TUniversalObject&)> store; // the value as the file holds it
        std::function<void(TParameters&)> set;        // the engineer's edit
        int32_t node;
    };
    const Row rows[] = {
        {"design-values switch as a whole number 0 in a characteristic project", characteristic,
         TBelastung::IdDesignValuesEntered, [](TUniversalObject& o) { o.SetLongInt(0, 28); },
         [](TParameters& p) { p.SetDesignLoads(false); }, ParamId::DesignValuesEntered},
        {"design-values switch as a decimal number 1", [](TParameters&) {}, TBelastung::IdDesignValuesEntered,
         [](TUniversalObject& o) { o.SetDouble(1, 28); }, [](TParameters& p) { p.SetDesignLoads(true); },
         ParamId::DesignValuesEntered},
        {"design-values switch as a text", characteristic, TBelastung::IdDesignValuesEntered,
         [](TUniversalObject& o) { o.SetText("0", 28); }, [](TParameters& p) { p.SetDesignLoads(false); },
         ParamId::DesignValuesEntered},
        {"intermediate layer as a decimal number", [](TParameters&) {}, TGeometrie::IdLayerThickness,
         [](TUniversalObject& o) { o.SetDouble(30, 180); }, storeLayer(30), ParamId::AnchorBending},
        {"intermediate layer as a switch", [](TParameters&) {}, TGeometrie::IdLayerThickness,
         [](TUniversalObject& o) { o.SetBoolean(true, 180); }, storeLayer(0), ParamId::AnchorBending},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        row.before(doc);
        ASSERT_TRUE(CheckStoredValues(doc).empty());
        replace(row.id, row.store)(doc);
        Reopen(doc);
        EXPECT_EQ(doc.IgnoredValueIds, std::vector<int32_t>{row.id});
        const std::vector<TStoredFault> marked{{row.id, row.node}};
        EXPECT_EQ(StoredValueFaults(doc), marked);
        // Calc stays off while it stands.
        const std::vector<TInputError> all = CheckPlausibility(doc);
        EXPECT_NE(std::find(all.begin(), all.end(),
                            TInputError{FindInputNodeDef(row.node)->Tree, row.node, TextInputInvalid}),
                  all.end());
        // Saved unchanged and opened again, it is still the file's value, named and marked.
        Reopen(doc);
        EXPECT_EQ(doc.IgnoredValueIds, std::vector<int32_t>{row.id});
        EXPECT_EQ(StoredValueFaults(doc), marked);
        // Set by the engineer, it is stored as its kind: nothing is marked, now or after saving.
        row.set(doc);
        EXPECT_TRUE(StoredValueFaults(doc).empty());
        Reopen(doc);
        EXPECT_TRUE(doc.IgnoredValueIds.empty());
        EXPECT_TRUE(StoredValueFaults(doc).empty());
    }
}

// The design-values switch held as another kind says neither which load set is the engineer's:
// setting it keeps both sets as the file holds them, in place of converting one into the other.
TEST_F(StoredValues, SettingADesignSwitchOfAnotherKindConvertsNoLoads) {
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "ticked" : "unticked");
        SetUp();
        doc.SetDesignLoads(false);
        doc.Loads->SetPermanentN(8000);
        doc.Loads->SetVariableN(2000);
        doc.Loads->SetDesignN(20000);
        drop(*doc.Loads, TBelastung::IdDesignValuesEntered);
        doc.Loads->Object()->SetLongInt(0, TBelastung::IdDesignValuesEntered);
        Reopen(doc);
        doc.SetDesignLoads(design);
        EXPECT_EQ(doc.Loads->GetDesignValuesEntered(), design);
        EXPECT_EQ(doc.Loads->GetPermanentN(), 8000);
        EXPECT_EQ(doc.Loads->GetVariableN(), 2000);
        EXPECT_EQ(doc.Loads->GetDesignN(), 20000);
    }
}
