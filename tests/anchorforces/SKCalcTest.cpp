// The built anchor-force library through its `calc` export: exchange trees built with the
// store and the views, serialized as the program's driver does, calculated, read back.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calc/QuelvoCalc.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/Datenformat.h"
#include "project/LayoutCodes.h"
#include "project/ResultIds.h"
#include "project/TextIds.h"
#include "tests/support/CalcExchangeTrees.h"

using namespace quelvo::calc::test;

namespace {

class TLibrary {
public:
    TLibrary() {
        const std::string path = std::string(QUELVO_SHARED_DIR) + "/DLL/Quelvo_SK.so";
        FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (FHandle) FCalc = reinterpret_cast<TCalcFunction>(dlsym(FHandle, "calc"));
    }
    ~TLibrary() {
        if (FHandle) dlclose(FHandle);
    }
    void* Handle() const { return FHandle; }
    // Calls calc on the bytes; answers its result and leaves the new bytes in place.
    int32_t Call(std::vector<uint8_t>& bytes) const { return CallCalc(FCalc, bytes); }
    bool Ready() const { return FCalc != nullptr; }

private:
    void* FHandle = nullptr;
    TCalcFunction FCalc = nullptr;
};

// ---- building the exchange tree ----

struct TCaseInput {
    int code = 6;
    int width = 250, height = 250;
    int sy1 = 150, sz1 = 150, sy2 = 0, sz2 = 0;
    int ey = 0, ez = 0;
    int32_t slotMask = 0;
    bool designLoads = true;
    double design[6] = {0, 0, 0, 0, 0, 0};    // N, V_y, V_z, M_x, M_y, M_z
    double permanent[6] = {0, 0, 0, 0, 0, 0}; // characteristic g
    double variable[6] = {0, 0, 0, 0, 0, 0};  // characteristic q
    int profileType = 0;
    double profileWidth = 100, profileLength = 100;
    bool profileNotRotated = true;
    int plateGrade = 1;
    bool noAnchors = false;
    int32_t leverArm = 0; // e1
    bool clamped = false;
    double restraint = 1.0;      // alpha_M
    int32_t steelModulus = 0;    // E_s (0: the material's reset value)
    int32_t concreteModulus = 0; // E_c (0: the material's reset value)
};

// The utilisations of the design checks, the interaction (1050) and the governing one (1053).
constexpr int32_t kUtilisationIds[] = {ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation,
                                       ResultId::ConeUtilisation,         ResultId::SplittingUtilisation,
                                       ResultId::SteelShearUtilisation,   ResultId::LeverArmShearUtilisation,
                                       ResultId::PryOutUtilisation,       ResultId::EdgeFailureUtilisation,
                                       ResultId::InteractionUtilisation,  ResultId::MaxUtilisation};

// The project objects of one case, as the program copies them into a case object.
void FillCase(TUniversalList& list, const TCaseInput& in) {
    TGeometrie g(&list);
    g.Reset();
    g.SetPlateType(static_cast<uint8_t>(in.code));
    g.SetPlateWidthY(in.width);
    g.SetPlateWidthZ(in.height);
    g.SetAnchorSpacingY1(in.sy1);
    g.SetAnchorSpacingZ1(in.sz1);
    g.SetAnchorSpacingY2(in.sy2);
    g.SetAnchorSpacingZ2(in.sz2);
    const int my = (in.width - in.sy1 - in.sy2) / 2, mz = (in.height - in.sz1 - in.sz2) / 2;
    g.SetPlateMarginY1(my);
    g.SetPlateMarginY2(in.width - in.sy1 - in.sy2 - my);
    g.SetPlateMarginZ1(mz);
    g.SetPlateMarginZ2(in.height - in.sz1 - in.sz2 - mz);
    g.SetProfileEccentricityY(in.ey);
    g.SetProfileEccentricityZ(in.ez);
    g.SetSlottedHoleMask(in.slotMask);
    g.SetLeverArm(in.leverArm);
    g.SetClamped(in.clamped);
    g.SetRestraintFactor(in.restraint);
    TMaterial m(&list);
    m.Reset();
    m.SetPlateMaterial(static_cast<uint8_t>(in.plateGrade));
    if (in.steelModulus > 0) m.SetSteelModulus(in.steelModulus);
    if (in.concreteModulus > 0) m.SetConcreteModulus(in.concreteModulus);
    TBelastung l(&list);
    l.Reset();
    l.SetDesignValuesEntered(in.designLoads);
    for (int c = 0; c < 6; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        list.FindById(DatenIdBelastung, 0)->SetDouble(in.design[c], TBelastung::DesignId(component));
        list.FindById(DatenIdBelastung, 0)->SetDouble(in.permanent[c], TBelastung::PermanentId(component));
        list.FindById(DatenIdBelastung, 0)->SetDouble(in.variable[c], TBelastung::VariableId(component));
    }
    TDuebelList d(&list);
    d.Reset();
    if (!in.noAnchors) GenerateAnchorLayout(g, d);
    TErgebnis e(&list);
    e.Reset();
    // Marks of an earlier calculation that the library must replace.
    e.SetErrorText(u"; old");
    e.SetErrorTextId(TextId::GeneralCalculationError);
    for (int32_t id : kUtilisationIds) list.FindById(107, 0, true)->SetDouble(55.0, id);
    e.SetMaxUtilisation(77.0);
    TAnschlussprofil p(&list);
    p.Reset();
    p.SetProfileType(static_cast<uint8_t>(in.profileType));
    p.SetWidth(in.profileWidth);
    p.SetLength(in.profileLength);
    p.SetNotRotated(in.profileNotRotated);
    TProjektParameter pp(&list);
    pp.Reset();
}

// Catalogue record of a 16 mm anchor in an 18 mm drill hole.
void FillRecord(TUniversalObject& record, double diameter = 16.0) {
    record.SetWideString(u"QUELVO TEST", 1);
    record.SetDouble(diameter, 4);
    record.SetDouble(18.0, 9);
}

// An exchange tree of the calculation of all candidates with the given load cases, each a
// list of case objects.
std::unique_ptr<TUniversalList> Tree(const std::vector<std::vector<TCaseInput>>& cases,
                                     bool withAnchor = true) {
    auto tree = std::make_unique<TUniversalList>();
    if (withAnchor) {
        TUniversalObject* anchor = tree->Add(-2, 0, 1, "DuebelObject 0");
        FillRecord(*anchor->Children()->Add(5, 0, 0, "record"));
    }
    AddCaseGroup(*tree, cases, FillCase);
    return tree;
}

double AnchorValue(TUniversalList& caseList, int anchor, int32_t id) {
    TDuebelList d(&caseList);
    d.Bind(&caseList);
    double v = 0;
    d.GetAnchor(anchor)->Object()->GetDouble(id, v);
    return v;
}

class SKCalc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.Handle(), nullptr) << dlerror();
        ASSERT_TRUE(lib.Ready());
    }
    // The tree of the load cases calculated and read back; nullptr when calc fails.
    std::unique_ptr<TUniversalList> Calculate(const std::vector<std::vector<TCaseInput>>& cases) const {
        std::vector<uint8_t> bytes = SaveTree(*Tree(cases));
        if (lib.Call(bytes) != 0) return nullptr;
        return LoadTree(bytes);
    }
    TLibrary lib;
};

} // namespace

TEST_F(SKCalc, OnlyCalcIsExported) {
    EXPECT_EQ(dlsym(lib.Handle(), "_ZN2sk13CalculateTreeER14TUniversalList"), nullptr);
    EXPECT_EQ(dlsym(lib.Handle(), "UniErrorsAsMessages"), nullptr);
}

TEST_F(SKCalc, FourAnchorsInThreeCombinations) {
    // Characteristic loads N_g = 10 kN, N_q = 2 kN, V_y,g = 4 kN, gamma 1.35 / 1.5:
    // N = 16500, 13000, 13500 and V_y = 5400, 4000, 5400 shared by four anchors.
    TCaseInput in;
    in.designLoads = false;
    in.permanent[0] = 10000;
    in.variable[0] = 2000;
    in.permanent[1] = 4000;
    in.profileType = 9; // flat bar 100 x 100 in the middle
    auto back = Calculate({{in}});
    ASSERT_NE(back, nullptr);
    TUniversalList* c = CaseList(*back, 0, 0);

    const double n[3] = {16500, 13000, 13500}, v[3] = {5400, 4000, 5400};
    for (int a = 0; a < 4; ++a) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(AnchorValue(*c, a, 552 + 10 * k), n[k] / 4, 1e-6) << a << " " << k;
            EXPECT_NEAR(AnchorValue(*c, a, 553 + 10 * k), v[k] / 4, 1e-6);
            EXPECT_NEAR(AnchorValue(*c, a, 556 + 10 * k), v[k] / 4, 1e-6);
            for (int id : {554, 555, 557, 558, 559, 560, 561})
                EXPECT_EQ(AnchorValue(*c, a, id + 10 * k), 0.0);
        }
    }
    TErgebnis e(c);
    ASSERT_TRUE(e.Bind(c));
    EXPECT_EQ(e.GetErrorText(), u"");
    EXPECT_EQ(e.GetErrorTextId(), 0);
    // Face y = 50, two anchors 25 mm beyond it with 4125 N each, plate 250 wide, S235.
    EXPECT_NEAR(e.GetRequiredPlateThickness(), std::sqrt(6.0 * 2 * 4125 * 25 / (250 * 235.0)), 1e-9);
    for (int32_t id : {700, 701, 702}) {
        double value = -1;
        EXPECT_NE(e.Object()->GetDouble(id, value), nullptr);
        EXPECT_EQ(value, 0.0);
    }
    EXPECT_EQ(e.GetMaxUtilisation(), 77.0); // the design library's value is not touched
}

// Soft anchors on very stiff concrete (E_s = 1000, E_c = 3e7 N/mm²): the compression zone is a
// fraction of a millimetre deep at the bottom edge of the 250 x 250 plate, which the plate turns
// about. Under M_y = 8.5 kNm the anchors at z = 75 stretch 200 / 50 = 4 times as far as those at
// z = -75: 2 T (200 + 50 / 4) = 8.5e6 Nmm gives T = 20000 N above and 5000 N below.
TEST_F(SKCalc, SoftAnchorsOnStiffConcreteCarryAMoment) {
    TCaseInput in;
    in.design[4] = 8.5e6;
    in.steelModulus = 1000;
    in.concreteModulus = 30000000;
    auto back = Calculate({{in}});
    ASSERT_NE(back, nullptr);
    TUniversalList* c = CaseList(*back, 0, 0);
    TErgebnis e(c);
    ASSERT_TRUE(e.Bind(c));
    EXPECT_EQ(e.GetErrorText(), u"");
    EXPECT_EQ(e.GetErrorTextId(), 0);
    for (int a = 0; a < 4; ++a) {
        const double expected = AnchorValue(*c, a, 551) > 0 ? 20000.0 : 5000.0;
        EXPECT_NEAR(AnchorValue(*c, a, 552), expected, 0.005 * expected) << a; // design loads: combination 0
    }
}

TEST_F(SKCalc, SensesOfTheMomentsThroughTheViews) {
    // Four anchors, design loads N = 40 kN with M_y = 1.2 kNm (top row 14 kN, bottom 6 kN),
    // and with M_z = 1.2 kNm (left column 14 kN); anchors 1..4 = top-left, top-right,
    // bottom-left, bottom-right.
    struct Row {
        int component;
        double expected[4];
    };
    const Row rows[] = {{4, {14000, 14000, 6000, 6000}}, {5, {14000, 6000, 14000, 6000}}};
    for (const auto& r : rows) {
        TCaseInput in;
        in.design[0] = 40000;
        in.design[r.component] = 1.2e6;
        auto back = Calculate({{in}});
        ASSERT_NE(back, nullptr);
        for (int a = 0; a < 4; ++a)
            EXPECT_NEAR(AnchorValue(*CaseList(*back, 0, 0), a, 552), r.expected[a], 1e-6);
        // Design input: combinations 1 and 2 carry nothing.
        for (int a = 0; a < 4; ++a) EXPECT_EQ(AnchorValue(*CaseList(*back, 0, 0), a, 562), 0.0);
    }
}

TEST_F(SKCalc, BendingMomentOfTheAnchorsWithLeverArm) {
    // Four anchors; characteristic V_y,g = 4 kN and V_z,q = 2 kN give per anchor, in the
    // combinations 0, 1, 2: V_y = 1350, 1000, 1350 and V_z = 750, 750, 0 (gamma 1.35 / 1.5),
    // so V = hypot(V_y, V_z). M = V l / alpha_M with l = e1 + d0 / 2 = 10 + 9 = 19 mm when the
    // anchor is not clamped and l = e1 when it is; no lever arm, no moment.
    struct Row {
        const char* name;
        int32_t leverArm;
        bool clamped;
        double restraint;
        double arm; // l / alpha_M
    };
    const Row rows[] = {
        {"no lever arm", 0, false, 1.0, 0.0},
        {"not clamped", 10, false, 1.0, 19.0},
        {"not clamped, restrained", 10, false, 2.0, 9.5},
        {"clamped, restrained", 10, true, 2.0, 5.0},
    };
    const double vy[3] = {1350, 1000, 1350}, vz[3] = {750, 750, 0};
    for (const auto& r : rows) {
        TCaseInput in;
        in.designLoads = false;
        in.permanent[1] = 4000;
        in.variable[2] = 2000;
        in.leverArm = r.leverArm;
        in.clamped = r.clamped;
        in.restraint = r.restraint;
        auto back = Calculate({{in}});
        ASSERT_NE(back, nullptr) << r.name;
        TUniversalList* c = CaseList(*back, 0, 0);
        for (int a = 0; a < 4; ++a)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(AnchorValue(*c, a, 553 + 10 * k), std::hypot(vy[k], vz[k]), 1e-9) << r.name;
                EXPECT_NEAR(AnchorValue(*c, a, 554 + 10 * k), std::hypot(vy[k], vz[k]) * r.arm, 1e-6)
                    << r.name << " anchor " << a << " k " << k;
            }
    }
}

TEST_F(SKCalc, SlottedHolesByAnchorNumber) {
    // Two anchors one above the other (code 3): anchor 1 at the top, anchor 2 at the bottom
    // (z = -75). Anchor 1 slotted along y (bit 0); the profile axis on anchor 2 (e_z = -75):
    // V_y = 10 kN goes to anchor 2 alone.
    TCaseInput in;
    in.code = 3;
    in.sy1 = 0;
    in.slotMask = 1;
    in.ez = -75;
    in.design[1] = 10000;
    auto back = Calculate({{in}});
    ASSERT_NE(back, nullptr);
    TUniversalList* c = CaseList(*back, 0, 0);
    EXPECT_NEAR(AnchorValue(*c, 0, 556), 0.0, 1e-9);
    EXPECT_NEAR(AnchorValue(*c, 1, 556), 10000.0, 1e-9);
    EXPECT_NEAR(AnchorValue(*c, 1, 553), 10000.0, 1e-9);
}

TEST_F(SKCalc, CasesThatCannotBeCalculated) {
    struct Row {
        const char* name;
        TCaseInput in;
        int32_t textId;
        std::u16string argument;
    };
    TCaseInput allSlottedY; // four anchors, every hole slotted along y, V_y
    allSlottedY.slotMask = 0b1111;
    allSlottedY.design[1] = 1000;
    TCaseInput allSlottedZ; // every hole slotted along z, a characteristic V_z
    allSlottedZ.slotMask = 0b1111 << 6;
    allSlottedZ.designLoads = false;
    allSlottedZ.permanent[2] = 500;
    TCaseInput torsionOnOne; // one anchor, torsion
    torsionOnOne.code = 1;
    torsionOnOne.sy1 = torsionOnOne.sz1 = 0;
    torsionOnOne.design[3] = 1e6;
    TCaseInput noAnchors;
    noAnchors.noAnchors = true;
    noAnchors.design[0] = 1000;
    const Row rows[] = {
        {"V_y, all slotted along y", allSlottedY, TextId::GeneralCalculationError, u"; Vy"},
        {"V_z, all slotted along z", allSlottedZ, TextId::GeneralCalculationError, u"; Vz"},
        {"torsion on one anchor", torsionOnOne, TextId::GeneralCalculationError, u"; Mx"},
        {"no anchors", noAnchors, TextId::NoAnchorsWereFound, u"; n = 0"},
    };
    for (const auto& r : rows) {
        // The failing case first, then a sound one in the same load case.
        TCaseInput sound;
        sound.design[0] = 8000;
        auto back = Calculate({{r.in, sound}});
        ASSERT_NE(back, nullptr) << r.name;
        TUniversalList* failed = CaseList(*back, 0, 0);
        TErgebnis e(failed);
        ASSERT_TRUE(e.Bind(failed));
        EXPECT_EQ(e.GetErrorText(), r.argument) << r.name;
        EXPECT_EQ(e.GetErrorTextId(), r.textId) << r.name;
        EXPECT_EQ(e.GetRequiredPlateThickness(), 0.0) << r.name;
        EXPECT_EQ(e.GetMaxUtilisation(), 0.0) << r.name;
        for (int32_t id : kUtilisationIds) {
            double value = -1;
            failed->FindById(107, 0, true)->GetDouble(id, value);
            EXPECT_EQ(value, 0.0) << r.name << ", utilisation " << id;
        }
        TDuebelList d(failed);
        d.Bind(failed);
        for (int a = 0; a < d.GetAnchorCount(); ++a)
            for (int32_t id = 552; id <= 581; ++id) EXPECT_EQ(AnchorValue(*failed, a, id), 0.0) << r.name;
        TUniversalList* ok = CaseList(*back, 0, 1);
        TErgebnis eo(ok);
        ASSERT_TRUE(eo.Bind(ok));
        EXPECT_EQ(eo.GetErrorText(), u"") << r.name;
        EXPECT_EQ(eo.GetErrorTextId(), 0) << r.name;
        EXPECT_NEAR(AnchorValue(*ok, 0, 552), 2000.0, 1e-6) << r.name;
    }
}

TEST_F(SKCalc, EveryCaseObjectOfEveryLoadCase) {
    // Two load cases with two case objects each, N = 4, 8, 12 and 16 kN on four anchors.
    std::vector<std::vector<TCaseInput>> cases(2, std::vector<TCaseInput>(2));
    for (int c = 0; c < 2; ++c)
        for (int o = 0; o < 2; ++o) cases[c][o].design[0] = 4000.0 * (2 * c + o + 1);
    auto back = Calculate(cases);
    ASSERT_NE(back, nullptr);
    for (int c = 0; c < 2; ++c)
        for (int o = 0; o < 2; ++o)
            EXPECT_NEAR(AnchorValue(*CaseList(*back, c, o), 3, 552), 1000.0 * (2 * c + o + 1), 1e-6);
}

// An anchor object that holds none of the thirty force values gets them appended after its own
// values, in id order; an id held by a value of another kind keeps that value and takes none.
TEST_F(SKCalc, ForceValuesMissingFromAnAnchorObject) {
    TCaseInput in;
    in.design[0] = 8000; // 2000 N on each of the four anchors
    in.design[1] = 4000; // V_y: 1000 N on each
    auto tree = Tree({{in}});
    {
        TUniversalList* c = CaseList(*tree, 0, 0);
        TDuebelList d(c);
        ASSERT_TRUE(d.Bind(c));
        TPoint2D position;
        d.GetAnchor(1)->GetPosition(position);
        TUniversalObject* anchor = d.GetAnchor(1)->Object();
        anchor->ShortProps()->Clear();
        anchor->SetDouble(position.x, 550);
        anchor->SetDouble(position.y, 551);
        anchor->SetLongInt(7, 553); // the shear of combination 0, as another kind
    }
    std::vector<uint8_t> bytes = SaveTree(*tree);
    ASSERT_EQ(lib.Call(bytes), 0);
    auto back = LoadTree(bytes);
    ASSERT_NE(back, nullptr);
    TUniversalList* c = CaseList(*back, 0, 0);
    TDuebelList d(c);
    ASSERT_TRUE(d.Bind(c));
    const TUniversalObject* anchor = d.GetAnchor(1)->Object();

    std::vector<int32_t> expected = {550, 551, 553};
    for (int32_t id = 552; id <= 581; ++id)
        if (id != 553) expected.push_back(id);
    const TPropertyList_Short* values = anchor->ShortPropList();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(values->Items(int32_t(i))->Id(), expected[i]) << i;

    int32_t kept = 0;
    EXPECT_NE(anchor->GetLongInt(553, kept), nullptr);
    EXPECT_EQ(kept, 7);
    EXPECT_NEAR(AnchorValue(*c, 1, 552), 2000.0, 1e-6);
    EXPECT_NEAR(AnchorValue(*c, 1, 556), 1000.0, 1e-6);
    for (int32_t id = 562; id <= 581; ++id) EXPECT_EQ(AnchorValue(*c, 1, id), 0.0) << id;
    // The anchor beside it, which held all thirty, is written as before.
    EXPECT_NEAR(AnchorValue(*c, 0, 552), 2000.0, 1e-6);
    EXPECT_NEAR(AnchorValue(*c, 0, 553), 1000.0, 1e-6);
}

TEST_F(SKCalc, ErrorObjectTreePassesThrough) {
    auto tree = std::make_unique<TUniversalList>();
    FillRecord(*tree->Add(-2, 0, 1, "DuebelObject 3")->Children()->Add(7, 0, 0, "record"));
    TUniversalObject* error = tree->Add(-3, 0, 3, "Fehlerobject ");
    error->Children()->Add(7, 0, 0, "")->SetWideString(u"14", 20009);
    std::vector<uint8_t> bytes = SaveTree(*tree);
    const std::vector<uint8_t> before = bytes;
    ASSERT_EQ(lib.Call(bytes), 0);
    EXPECT_EQ(bytes, before);
}

TEST_F(SKCalc, FailuresLeaveTheStreamAsItCame) {
    // Bytes that are no tree fail (-1); a tree that lacks what a case needs is refused as invalid
    // input.
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t answer;
    };
    TCaseInput in;
    in.design[0] = 1000;
    auto noRecord = Tree({{in}}, false);
    const Row rows[] = {
        {"not a stream of the store", {1, 2, 3, 4, 5, 6, 7, 8}, -1},
        {"empty stream", {}, -1},
        {"case group without the anchor object", SaveTree(*noRecord), CalcInputInvalid},
    };
    for (const auto& r : rows) {
        std::vector<uint8_t> bytes = r.bytes;
        EXPECT_EQ(lib.Call(bytes), r.answer) << r.name;
        EXPECT_EQ(bytes, r.bytes) << r.name;
    }
    // A null argument and a null reference fail as well.
    auto fn = reinterpret_cast<TCalcFunction>(dlsym(lib.Handle(), "calc"));
    EXPECT_EQ(fn(nullptr), -1);
    TStreamRef* none = nullptr;
    EXPECT_EQ(fn(&none), -1);
}

TEST_F(SKCalc, PartialTransfersAndFalseSizeClaims) {
    TCaseInput in;
    in.design[0] = 1000;
    ExpectBoundaryTransfers(reinterpret_cast<TCalcFunction>(dlsym(lib.Handle(), "calc")),
                            SaveTree(*Tree({{in}})));
}

// A case without one of its project objects is refused as invalid input.
TEST_F(SKCalc, CaseWithoutItsProjectObjectsFails) {
    TCaseInput in;
    auto tree = Tree({{in}});
    TUniversalList* c = CaseList(*tree, 0, 0);
    c->Remove(c->FindById(DatenIdErgebnis, 0));
    std::vector<uint8_t> bytes = SaveTree(*tree);
    const std::vector<uint8_t> before = bytes;
    EXPECT_EQ(lib.Call(bytes), CalcInputInvalid);
    EXPECT_EQ(bytes, before);
}

TEST_F(SKCalc, PlateThicknessFromTheProfileAndTheSteelGrade) {
    // Two anchors at (+-100, 0) on a 300 x 200 plate, N = 20 kN: 10 kN per anchor. A profile
    // 100 wide (301) and 200 long (300): upright, its faces y = +-50 leave 50 mm cantilevers
    // with M = 5e5 Nmm over the plate height 200; turned, its faces y = +-100 pass through the
    // anchors and nothing bends. A pipe of diameter 100 is never turned.
    struct Row {
        const char* name;
        int type;
        bool notRotated;
        int grade;
        double expected;
    };
    const double m = 5e5;
    const Row rows[] = {
        {"upright, S235", 1, true, 1, std::sqrt(6 * m / (200 * 235.0))},
        {"upright, A4-S355", 1, true, 4, std::sqrt(6 * m / (200 * 355.0))},
        {"turned", 1, false, 1, 0.0},
        {"pipe, turned flag ignored", 11, false, 3, std::sqrt(6 * m / (200 * 235.0))},
        {"no profile", 0, true, 1, 0.0},
        {"grade outside the table reads as S235", 9, true, 7, std::sqrt(6 * m / (200 * 235.0))},
    };
    for (const auto& r : rows) {
        TCaseInput in;
        in.code = 2;
        in.width = 300;
        in.height = 200;
        in.sy1 = 200;
        in.sz1 = 0;
        in.design[0] = 20000;
        in.profileType = r.type;
        in.profileWidth = 100;
        in.profileLength = 200;
        in.profileNotRotated = r.notRotated;
        in.plateGrade = r.grade;
        auto back = Calculate({{in}});
        ASSERT_NE(back, nullptr) << r.name;
        TUniversalList* c = CaseList(*back, 0, 0);
        EXPECT_NEAR(AnchorValue(*c, 1, 552), 10000.0, 1e-6) << r.name;
        TErgebnis e(c);
        ASSERT_TRUE(e.Bind(c));
        EXPECT_NEAR(e.GetRequiredPlateThickness(), r.expected, 1e-9) << r.name;
    }
}
