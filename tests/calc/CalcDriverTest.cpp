// The two calculation libraries in the driver's order: the anchor-force library writes the
// per-anchor forces of every case, then the design library checks them.

#include "tests/calc/CalcCaseTrees.h"
#include "tests/calc/CalcTestCases.h"

#include "project/Datenformat.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"
#include "project/LayoutCodes.h"
#include "project/ResultIds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <string>

using namespace quelvo::calc;
using namespace quelvo::calc::test;

namespace {

// The handle is cached in a function-local static, so the library is opened at most once per
// process; after a failed open it stays null and the next call tries again. A missing or
// unreadable file or a failed dlopen yields nullptr, which the test turns into a readable
// assertion message. The symbol is looked up on every call.
TCalcFunction AnchorForceCalc() {
    static void* handle = nullptr;
    if (handle == nullptr) {
        const std::string path = std::string(QUELVO_SHARED_DIR) + "/DLL/Quelvo_SK.so";
        if (access(path.c_str(), R_OK) != 0) return nullptr;
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
    }
    return reinterpret_cast<TCalcFunction>(dlsym(handle, "calc"));
}

// A project case as the program copies it into the exchange tree: characteristic loads in
// all six components, the anchors of the layout code, edges on all four sides.
void WriteProjectCase(TUniversalList& c, int code) {
    TGeometrie geometry(&c);
    geometry.Reset();
    // The layout code must be in the geometry before GenerateAnchorLayout reads it further down.
    SetCentredLayout(geometry, code);
    geometry.SetPlateThickness(20);
    geometry.SetEdgeFlags(15);
    geometry.SetEdgeDistanceLeft(150);
    geometry.SetEdgeDistanceRight(180);
    geometry.SetEdgeDistanceBottom(160);
    geometry.SetEdgeDistanceTop(170);
    geometry.SetMemberThickness(300);
    geometry.SetLeverArm(10);

    TMaterial material(&c);
    material.Reset();
    material.SetCrackWidthLimited(false);
    TBelastung loads(&c);
    loads.Reset();
    loads.SetDesignValuesEntered(false);
    loads.SetPermanentN(8000);
    loads.SetVariableN(4000);
    loads.SetPermanentVy(3000);
    loads.SetVariableVy(1000);
    loads.SetPermanentVz(-2000);
    loads.SetVariableVz(-1500);
    loads.SetPermanentMx(1.0e6);
    loads.SetVariableMx(0.5e6);
    loads.SetPermanentMy(2.0e6);
    loads.SetVariableMy(1.0e6);
    loads.SetPermanentMz(-1.5e6);
    loads.SetVariableMz(-0.5e6);
    TDuebelList anchors(&c);
    anchors.Reset();
    // The anchors come from the geometry already written, so their number and places follow the
    // layout code.
    GenerateAnchorLayout(geometry, anchors);
    TErgebnis results(&c);
    results.Reset();
    TAnschlussprofil profile(&c);
    profile.Reset();
    TProjektParameter project(&c);
    project.Reset();
}

} // namespace

TEST(CalcDriver, AnchorForcesThenDesignChecksForEveryLayoutCode) {
    TCalcFunction forces = AnchorForceCalc();
    ASSERT_NE(forces, nullptr) << "the anchor-force library is not built";
    TCalcFunction design = LibraryCalc();
    ASSERT_NE(design, nullptr);
    int calculated = 0;
    // Each layout code from 1 to 79 gets a fresh tree, so no forces or results of an earlier code
    // remain in the exchange data.
    for (int code = 1; code < 80; ++code) {
        TUniversalList tree(nullptr);
        TUniversalObject* anchorObject = tree.Add(-2, 0, 1, "DuebelObject 1");
        TUniversalObject* rec = anchorObject->Children()->Add(1, 0, 0, "record");
        WriteProductRecord(*rec, BaseProduct());
        rec->SetDouble(12, 4); // anchor diameter
        TUniversalObject* group = tree.Add(-3, 0, 2, "Lastfaelle ");
        // This case lies at group 0, case 0, and CaseList(*back, 0, 0) reads the results back from
        // the same place.
        TUniversalList* c =
            group->Children()->Add(-4, 0, 0, "Lastfall 1")->Children()->Add(-5, 0, 0, "Params 0")->Children();
        WriteProjectCase(*c, code);
        TDuebelList anchors(c);
        anchors.Bind(c);
        // Codes whose layout produces no anchors are skipped and do not count towards the total
        // checked at the end.
        if (anchors.GetAnchorCount() == 0) continue;

        std::vector<uint8_t> bytes = SaveTree(tree);
        // Both libraries are handed the same byte buffer: the design library reads the per-anchor
        // forces the anchor-force call wrote into it, so swapping the two calls would check a case
        // without forces.
        ASSERT_EQ(CallCalc(forces, bytes), 0) << "layout code " << code;
        ASSERT_EQ(CallCalc(design, bytes), 0) << "layout code " << code;
        auto back = LoadTree(bytes);
        TUniversalList& r = *CaseList(*back, 0, 0);
        TErgebnis results(&r);
        results.Bind(&r);
        // A case the design library refuses must leave the maximum utilisation at exactly 0 and is
        // not counted as calculated.
        if (!results.GetErrorText().empty()) {
            EXPECT_EQ(results.GetMaxUtilisation(), 0.0) << "layout code " << code;
            continue;
        }
        ++calculated;
        // Starting at 0 lets the nine checks below raise it; a negative or non-finite value
        // already fails its own expectation.
        double largest = 0;
        for (int32_t id :
             {ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation, ResultId::ConeUtilisation,
              ResultId::SplittingUtilisation, ResultId::SteelShearUtilisation,
              ResultId::LeverArmShearUtilisation, ResultId::PryOutUtilisation,
              ResultId::EdgeFailureUtilisation, ResultId::InteractionUtilisation}) {
            const double u = ResultValue(r, id);
            EXPECT_TRUE(std::isfinite(u) && u >= 0.0) << "layout code " << code << ", id " << id;
            largest = std::max(largest, u);
        }
        EXPECT_GT(largest, 0.0) << "layout code " << code;
        // Exact equality requires the reported maximum to be one of the nine stored values
        // unchanged, with no rounding applied.
        EXPECT_EQ(results.GetMaxUtilisation(), largest) << "layout code " << code;
    }
    // At least 50 of the 79 layout codes must pass the full calculation without an error text.
    EXPECT_GE(calculated, 50);
}
