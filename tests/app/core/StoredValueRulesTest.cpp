// The input rules applied to the values of an opened project: a value no editor would store is
// listed with its node, one row per damaged value; a project the editors can make passes.

#include "app/core/StoredValueRules.h"
#include "app/core/PlausibilityRules.h"
#include "project/ProjectDocument.h"
#include "tests/app/core/PlausibleProject.h"

#include <gtest/gtest.h>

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
    const Row rows[] = {
        {"plate thickness +inf", [](TParameters& p) { p.Geometry->Object()->SetDouble(inf, 113); }, {10026}},
        {"plate thickness NaN",
         [](TParameters& p) {
             p.Geometry->Object()->SetDouble(std::numeric_limits<double>::quiet_NaN(), 113);
         },
         {10026}},
        {"plate thickness below the editor's 4",
         [](TParameters& p) { p.Geometry->SetPlateThickness(3.5); },
         {10026}},
        {"spacing 2^31 - 1", [](TParameters& p) { p.Geometry->SetAnchorSpacingY1(2147483647); }, {10046}},
        // The layout generation sums every spacing of a direction: a hidden one moves the anchors.
        {"spacing of an axis the layout lacks",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingY2(2147483647); },
         {10040}},
        {"second spacing in z the layout lacks, 30 mm",
         [](TParameters& p) { p.Geometry->SetAnchorSpacingZ2(30); },
         {10040}},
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
         {10007}},
        {"eccentricity beyond 1000",
         [](TParameters& p) { p.Geometry->SetProfileEccentricityZ(1001); },
         {10031}},
        {"plate width negative", [](TParameters& p) { p.Geometry->SetPlateWidthY(-300); }, {10024}},
        {"concrete class no list offers",
         [](TParameters& p) { p.Material->SetConcreteClass("C99/999"); },
         {10002}},
        {"concrete class of the list's second item",
         [](TParameters& p) { p.Material->SetConcreteClass("C30/37"); },
         {}},
        {"edge reinforcement code 129",
         [](TParameters& p) { p.Material->SetEdgeReinforcement(129); },
         {10043}},
        {"edge reinforcement code 0", [](TParameters& p) { p.Material->SetEdgeReinforcement(0); }, {10043}},
        {"plate steel grade 200", [](TParameters& p) { p.Material->SetPlateMaterial(200); }, {10105}},
        {"layout code 99", [](TParameters& p) { p.Geometry->SetPlateType(99); }, {10040}},
        {"partial factors 5e-324",
         [](TParameters& p) {
             p.Loads->SetPermanentSafetyFactor(5e-324);
             p.Loads->SetVariableSafetyFactor(5e-324);
         },
         {10079}},
        {"gamma G 1.85 is allowed", [](TParameters& p) { p.Loads->SetPermanentSafetyFactor(1.85); }, {}},
        {"gamma Q infinite", [](TParameters& p) { p.Loads->SetVariableSafetyFactor(inf); }, {10079}},
        {"gamma G 0.9", [](TParameters& p) { p.Loads->SetPermanentSafetyFactor(0.9); }, {10079}},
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
    EXPECT_EQ(Ids(CheckStoredValues(opened)), (std::vector<int32_t>{10002, 10026}));
}
