// The nine design checks on plain inputs, against hand calculations of the design method.

#include "calc/calc_EUR.h"
#include "project/ResultIds.h"
#include "tests/calc/CalcTestCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quelvo::calc;
using namespace quelvo::calc::test;

namespace {

// One anchor at the origin, built by BaseCase; most tests below start from it and change only what
// they check.
TCalcCase OneAnchor() {
    return BaseCase(1, {Anchor(1, 0, 0)});
}

} // namespace

TEST(CalcChecks, SteelTensionTakesTheLargestTensionOfTheCombinations) {
    TCalcCase c = OneAnchor();
    c.Anchors[0].Tension[0] = 12000;
    c.Anchors[0].Tension[1] = 15000;
    c.Anchors[0].Tension[2] = 9000;
    TCalcProduct p = BaseProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    // Combination 1's 15000 N is the largest tension and governs: 15 kN is 37.5 % of a 40 kN
    // design steel resistance from BaseProduct. Utilisations are in per cent, so a force in
    // newtons times 0.1 over a resistance in kilonewtons gives them: 15000 × 0.1 / 40.
    checks.CheckSteelTension();
    EXPECT_EQ(r.GetResult(ResultId::MaxAnchorTension), 15000);
    EXPECT_NEAR(r.GetResult(ResultId::SteelTensionUtilisation), 37.5, 1e-12);
    EXPECT_NEAR(r.GetResult(ResultId::MaxUtilisation), 37.5, 1e-12);
}

TEST(CalcChecks, CompressionOnlyGivesZeroTensionUtilisations) {
    TCalcCase c = OneAnchor();
    for (int k = 0; k < 3; ++k) c.Anchors[0].Tension[k] = -5000;
    TCalcProduct p = BaseProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    checks.CheckSteelTension();
    checks.CheckPullOut();
    // Compression is negative tension; with no combination in tension, the largest tension reads 0
    // rather than -5000, and both utilisations stay 0.
    EXPECT_EQ(r.GetResult(ResultId::MaxAnchorTension), 0.0);
    EXPECT_EQ(r.GetResult(ResultId::SteelTensionUtilisation), 0.0);
    EXPECT_EQ(r.GetResult(ResultId::PullOutUtilisation), 0.0);
}

TEST(CalcChecks, PullOutAndTheAlternativeValueSet) {
    struct Row {
        const char* what;
        bool cracked;
        double alt;
        double expected;
        bool altSet;
    } rows[] = {
        {"non-cracked switches to id 31", false, 20, 60, true},
        {"cracked keeps id 27", true, 20, 120, true},
        {"no alternative value", false, 0, 60 * 2, false},
    };
    // Non-cracked with an alternative value of 20 uses it: 800 / (20 / 1.5) = 60 %. Cracked keeps
    // the cracked value 10: 800 / (10 / 1.5) = 120 %. With no alternative value, the non-cracked
    // case uses its own 10, also 120 %. AltPulloutSet is written on each call, so the true carried
    // in is cleared in the last row.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Material.Cracked = row.cracked;
        c.Anchors[0].Tension[0] = 8000;
        TCalcProduct p = BaseProduct();
        p.NRkpCracked = 10;
        p.NRkpUncracked = 10;
        p.NRkpAlt = row.alt;
        TCalcResultMap r;
        r.AltPulloutSet = true; // carried in from an earlier calculation: no effect
        TDesignChecks checks(c, p, r);
        checks.CheckPullOut();
        EXPECT_NEAR(r.GetResult(ResultId::PullOutUtilisation), row.expected, 1e-9) << row.what;
        EXPECT_EQ(r.AltPulloutSet, row.altSet) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::MaxUtilisation), r.GetResult(ResultId::PullOutUtilisation))
            << row.what;
    }
}

TEST(CalcChecks, PullOutStopsEarlyOnZeroValues) {
    for (int which = 0; which < 3; ++which) {
        TCalcCase c = OneAnchor();
        c.Anchors[0].Tension[0] = 8000;
        TCalcProduct p = BaseProduct();
        if (which == 0) p.NRkpCracked = 0;
        if (which == 1) c.Material.PulloutPsiC = 0;
        if (which == 2) p.GammaMp = 0;
        TCalcResultMap r;
        // A zero in the cracked value, the concrete factor or gamma_Mp makes the check return
        // before writing anything of its own: the largest tension stays unwritten and the preset
        // 12.5 survives as the overall utilisation.
        r.Values[ResultId::MaxUtilisation] = 12.5;
        TDesignChecks checks(c, p, r);
        checks.CheckPullOut();
        EXPECT_EQ(r.GetResult(ResultId::PullOutUtilisation), 0.0) << which;
        EXPECT_FALSE(r.Has(ResultId::MaxAnchorTension)) << which;
        EXPECT_EQ(r.GetResult(ResultId::MaxUtilisation), 12.5) << which;
    }
}

TEST(CalcChecks, SteelShearAndLeverArm) {
    struct Row {
        const char* what;
        int32_t l;
        bool clamped;
        double steelTension;
        double mrks, vrks, u;
    } rows[] = {
        {"unclamped", 20, false, 50, 30, 2 * 30.0 / 26, 6000 * 0.1 / ((2 * 30.0 / 26) / 1.25)},
        {"clamped", 20, true, 50, 30, 2 * 30.0 / 20, 6000 * 0.1 / ((2 * 30.0 / 20) / 1.25)},
        {"steel fully used", 20, false, 100, 0, 0, 0},
        {"no lever arm", 0, false, 50, 0, 0, 0},
    };
    // The design steel shear resistance is 30 / 1.25 = 24 kN, so 6000 N gives 600 / 24 = 25 % in
    // every row. M_Rk,s shrinks with the steel tension utilisation: 30 Nm at 50 % and 0 when steel
    // is fully used. V_Rk,s = 2 × M_Rk,s over an effective lever of 26 mm unclamped and 20 mm
    // clamped; with no lever arm all three values stay 0.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Anchors[0].Shear[0] = 6000;
        c.Geometry.LeverArm = row.l;
        c.Geometry.RestraintFactor = 2;
        c.Geometry.Clamped = row.clamped;
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        // CheckLeverArm reads the steel tension utilisation from the map, so it is preset here as
        // a steel check would leave it.
        r.Values[ResultId::SteelTensionUtilisation] = row.steelTension;
        TDesignChecks checks(c, p, r);
        checks.CheckSteelShear();
        EXPECT_NEAR(r.GetResult(ResultId::SteelShearUtilisation), 6000 * 0.1 / (30 / 1.25), 1e-9) << row.what;
        checks.CheckLeverArm();
        EXPECT_NEAR(r.GetResult(ResultId::LeverArmMRks), row.mrks, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::LeverArmVRks), row.vrks, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::LeverArmShearUtilisation), row.u, 1e-9) << row.what;
    }
    // The worked example: l = 20, alpha_M = 2, unclamped, d0 = 12, M0_Rk,s = 60 Nm, 715 = 50:
    // 852 = 30 Nm, 1024 = 2 x 30 / 26 = 2.3077 kN.
    TCalcCase c = OneAnchor();
    c.Geometry.LeverArm = 20;
    c.Geometry.RestraintFactor = 2;
    TCalcProduct p = BaseProduct();
    TCalcResultMap r;
    r.Values[ResultId::SteelTensionUtilisation] = 50;
    TDesignChecks checks(c, p, r);
    checks.CheckLeverArm();
    EXPECT_EQ(r.GetResult(ResultId::LeverArmMRks), 30.0);
    EXPECT_NEAR(r.GetResult(ResultId::LeverArmVRks), 2.3077, 5e-5);
    EXPECT_EQ(r.GetResult(ResultId::LeverArmShearUtilisation), 0.0); // no shear on the anchor
}

TEST(CalcChecks, ConeStandard) {
    struct Row {
        const char* what;
        int32_t c1;
        bool cracked;
        double a, psiS, nrkc, u;
    } rows[] = {
        {"no edges", -1, true, 900, 1, 36, 50.0},
        {"edge c1 at 75", 75, true, 675, 0.85, 22.95, 12000 * 0.1 / (22.95 / 1.5)},
        {"non-cracked", -1, false, 900, 1, 50.4, 12000 * 0.1 / (50.4 / 1.5)},
    };
    // A0 = 900 cm² is a 300 mm square. Edge c1 at 75 cuts the area to 300 × 225 mm² = 675 cm² and
    // gives psi_s = 0.7 + 0.3 × 75 / 150 = 0.85, so N_Rk,c = 36 × 675 / 900 × 0.85 = 22.95 kN.
    // Without edges, 1200 / (36 / 1.5) = 50 %; non-cracked concrete multiplies by 1.4, giving 50.4
    // kN.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        // A c1 of -1 in a row means that no edge is set.
        if (row.c1 >= 0) SetEdge(c, 0, row.c1);
        c.Material.Cracked = row.cracked;
        c.Anchors[0].Tension[0] = 12000;
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.CheckConeFailure();
        EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc0), 36, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeAcN0), 900, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeAcN), row.a, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConePsiSN), row.psiS, 1e-12) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::ConePsiReN), 1.0) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::ConePsiEcN), 1.0) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::ConePsiUcrN), row.cracked ? 1.0 : 1.4) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc), row.nrkc, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeUtilisation), row.u, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::PryoutNRkc0), 36, 1e-9) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::GroupTension), 12000) << row.what; // combination 0 evaluated last
    }
    EXPECT_NEAR(12000 * 0.1 / (22.95 / 1.5), 78.43, 0.005);
}

TEST(CalcChecks, ConeLeavesTheValuesOfTheGoverningCombination) {
    // Two anchors 100 mm apart. Combination 0: 6 kN on anchor 1 (900 cm², 25 %);
    // combination 1: 8 kN on each (1200 cm², 16 kN / (48 / 1.5) = 50 %); combination 2: 3 kN on
    // anchor 2 (12.5 %). Combination 1 governs and is evaluated again last.
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100, 0)});
    c.Anchors[0].Tension[0] = 6000;
    c.Anchors[0].Tension[1] = 8000;
    c.Anchors[1].Tension[1] = 8000;
    c.Anchors[1].Tension[2] = 3000;
    TCalcProduct p = BaseProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    checks.CheckConeFailure();
    EXPECT_NEAR(r.GetResult(ResultId::ConeUtilisation), 50, 1e-9);
    EXPECT_EQ(r.GetResult(ResultId::GroupTension), 16000);
    EXPECT_NEAR(r.GetResult(ResultId::ConeAcN), 1200, 1e-9);
    EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc), 48, 1e-9);
    // The tension points of every combination stay written: resultant and centroid coincide.
    const double y[3] = {0, 50, 100};
    // The y positions are the centroids of the loaded anchors per combination: 0 (anchor 1 only),
    // 50 (both) and 100 (anchor 2 only), all on z = 0.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.GetResult(703 + 2 * k), y[k]) << k;
        EXPECT_EQ(r.GetResult(704 + 2 * k), 0.0) << k;
        EXPECT_EQ(r.GetResult(709 + 2 * k), y[k]) << k;
        EXPECT_EQ(r.GetResult(710 + 2 * k), 0.0) << k;
    }
}

TEST(CalcChecks, ConeInANarrowMember) {
    // Four anchors 100 mm apart, edges c1, c2, c3 at 100 mm: three edges within c_cr,N.
    TCalcCase c =
        BaseCase(6, {Anchor(1, -50, 50), Anchor(2, 50, 50), Anchor(3, -50, -50), Anchor(4, 50, -50)});
    SetEdge(c, 0, 100);
    SetEdge(c, 1, 100);
    SetEdge(c, 2, 100);
    for (auto& a : c.Anchors) a.Tension[0] = 5000;
    TCalcProduct p = BaseProduct();
    p.Hef = 120; // psi_re = 1.0 whatever the narrowing
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    const double u = checks.ConeUtilisationStandard(0);
    // h' = 120 x 100 / 150 = 80, s = 200, c_cr = 100.
    EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc0), 25.7595031008, 1e-9); // 0.0072 * 5 * 80^1.5 kN
    // A0 = 200 × 200 mm² = 400 cm², from the narrowed spacing s = 200.
    EXPECT_NEAR(r.GetResult(ResultId::ConeAcN0), 400, 1e-9);
    EXPECT_NEAR(r.GetResult(ResultId::ConeAcN), 900, 1e-9); // squares of 200 reach the three edge lines
    EXPECT_EQ(r.GetResult(ResultId::ConePsiSN), 1.0);
    EXPECT_EQ(r.GetResult(ResultId::ConePsiReN), 1.0);
    const double nrkc = 57.9588819768; // 25.7595 kN * 900 / 400
    EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc), nrkc, 1e-9);
    EXPECT_NEAR(u, 20000 * 0.1 / (nrkc / 1.5), 1e-9);
    // psi_re keeps the catalogue's h_ef: with dense reinforcement and h_ef 100 it stays 1.0.
    p.Hef = 90;
    TCalcResultMap r2;
    TDesignChecks checks2(c, p, r2);
    checks2.ConeUtilisationStandard(0);
    EXPECT_NEAR(r2.GetResult(ResultId::ConePsiReN), 0.95, 1e-12);
}

TEST(CalcChecks, ConeBondedAndWzq) {
    // One anchor: the bond set (N_bond, s_cr,N) against the cone set (3 h_ef, 1.5 h_ef).
    struct Row {
        const char* what;
        const char16_t* name;
        double nBond, sCrN;
        bool narrow;
        double n0907, n0752, a0;
    };
    const double n02 = 0.011625 * std::pow(100.0, 1.5) * 5; // 58.125 kN
    const Row rows[] = {
        {"bond governs", u"YQZ - VE - ZJV", 30, 300, false, 30, 30, 900},
        {"cone governs", u"YQZ - VE - ZJV", 80, 300, false, 80, n02, 900},
        {"equal sets write the cone set", u"YQZ - VE - ZJV", n02, 200, false, n02, n02, 900},
        {"bond governs with its own spacing", u"YQZ - VE - ZJV", 40, 200, false, 40, 40, 400},
        {"WZQ in a narrow member keeps N_bond", u"QUELVO WZQ", 20, 300, true, 20, 20, 400},
        {"bonded in a narrow member scales N_bond", u"YQZ - VE - TILP", 20, 300, true, 20 * 100.0 / 150,
         20 * 100.0 / 150, 400},
    };
    // Each row runs one anchor under 10 kN in non-cracked concrete. The lower of N_bond and the
    // cone value 58.125 kN decides which set goes into the cone ids: N_bond 30 or 40 is written
    // with its own spacing (A0 = 900 for 300 mm, 400 for 200 mm), while 80 leaves the cone set. In
    // the narrow rows the product name decides: one keeps 20 kN, the other scales it by 100 / 150
    // to 13.33 kN.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        if (row.narrow) {
            SetEdge(c, 0, 100);
            SetEdge(c, 1, 100);
            SetEdge(c, 2, 100);
        }
        c.Anchors[0].Tension[0] = 10000;
        c.Material.Cracked = false;
        TCalcProduct p = BaseProduct();
        p.Name = row.name;
        p.NRkpAlt = row.nBond;
        p.ConeSpacing = row.sCrN;
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.CheckConeFailure();
        EXPECT_NEAR(r.GetResult(ResultId::PryoutNRkc0), row.n0907, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc0), row.n0752, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::ConeAcN0), row.a0, 1e-9) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::ConePsiUcrN), 1.0) << row.what;
        const double nrkc = r.GetResult(ResultId::ConeNRkc);
        EXPECT_NEAR(r.GetResult(ResultId::ConeUtilisation), 10000 * 0.1 / (nrkc / 1.5), 1e-9) << row.what;
        // In a narrow member, the cone area and factors change N_Rk,c, so only the unnarrowed rows
        // compare it with the basic value.
        if (!row.narrow) {
            EXPECT_NEAR(nrkc, row.n0752, 1e-9) << row.what;
        }
    }
}

TEST(CalcChecks, SplittingSkipRules) {
    struct Row {
        const char* what;
        int32_t h;
        bool crackLimited;
        bool evaluated;
    } rows[] = {
        {"large member far from edges", 400, false, false},
        {"thin member, crack width limited", 200, true, false},
        {"thin member", 200, false, true},
    };
    // A 400 mm member far from edges and a thin member with limited crack width both skip the
    // check, leaving the preset 77. The thin member without that limit is evaluated: A = A0 = 400
    // × 400 mm² = 1600 cm², N_Rk,sp = 36 kN and 1200 / (36 / 1.5) = 50 %.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Geometry.MemberThickness = row.h;
        c.Material.CrackWidthLimited = row.crackLimited;
        c.Anchors[0].Tension[0] = 12000;
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        r.Values[ResultId::SplitNRksp] = 77; // kept when the check is skipped
        TDesignChecks checks(c, p, r);
        checks.CheckSplitting();
        if (row.evaluated) {
            EXPECT_NEAR(r.GetResult(ResultId::SplittingUtilisation), 50.0, 1e-9) << row.what;
            EXPECT_NEAR(r.GetResult(ResultId::SplitNRkc0), 36, 1e-9) << row.what;
            EXPECT_NEAR(r.GetResult(ResultId::SplitAcN), 1600, 1e-9) << row.what;
            EXPECT_NEAR(r.GetResult(ResultId::SplitAcN0), 1600, 1e-9) << row.what;
            EXPECT_EQ(r.GetResult(ResultId::SplitPsiHsp), 1.0) << row.what;
            EXPECT_NEAR(r.GetResult(ResultId::SplitNRksp), 36, 1e-9) << row.what;
        } else {
            EXPECT_EQ(r.GetResult(ResultId::SplittingUtilisation), 0.0) << row.what;
            EXPECT_EQ(r.GetResult(ResultId::SplitNRksp), 77) << row.what;
        }
    }
}

TEST(CalcChecks, SplittingMemberThicknessFactor) {
    struct Row {
        int32_t h;
        double psiH;
    } rows[] = {{300, 1.310371}, {800, 1.5}, {100, 0.629961}};
    // The expected factors match (h / 200)^(2/3) capped at 1.5: 300 gives 1.5^(2/3) = 1.3104, 800
    // would give 2.52 and is capped, and 100 gives 0.63 with no lower cap.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Geometry.MemberThickness = row.h;
        SetEdge(c, 0, 100); // required
        c.Material.CrackWidthLimited = false;
        c.Anchors[0].Tension[0] = 12000;
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.CheckSplitting();
        EXPECT_NEAR(r.GetResult(ResultId::SplitPsiHsp), row.psiH, 5e-7) << row.h;
    }
}

TEST(CalcChecks, SplittingAlternativeSetNeedsBothValues) {
    struct Row {
        double altSpacing, altEdge, expectedA0;
    } rows[] = {{500, 250, 2500}, {500, 0, 1600}};
    // An alternative spacing of 500 with edge 250 gives A0 = 500 × 500 mm² = 2500 cm². With the
    // edge value 0 the standard 400 mm set stays, giving 1600 cm².
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Geometry.MemberThickness = 200;
        c.Material.CrackWidthLimited = false;
        c.Anchors[0].Tension[0] = 12000;
        TCalcProduct p = BaseProduct();
        p.SplitSpacingAlt = row.altSpacing;
        p.SplitEdgeAlt = row.altEdge;
        TCalcResultMap r;
        r.AltPulloutSet = true;
        TDesignChecks checks(c, p, r);
        checks.CheckSplitting();
        EXPECT_NEAR(r.GetResult(ResultId::SplitAcN0), row.expectedA0, 1e-9);
    }
}

TEST(CalcChecks, PryOutWithAndWithoutTorsion) {
    struct Row {
        const char* what;
        bool torsion;
        double area, nrkc, vrkcp, u;
        bool single;
    } rows[] = {
        {"shear loads only", false, 1200, 48, 96, 31.25, false},
        {"with torsion", true, 600, 24, 48, 43.75, true},
    };
    // Without torsion, two anchors 100 mm apart give A = 1200 cm², N_Rk,c = 36 × 1200 / 900 = 48
    // kN and V_Rk,cp = 96 kN, so 20 kN of shear gives 2000 / (96 / 1.5) = 31.25 %. With torsion,
    // the check takes a single anchor with 600 cm², 24 kN and 48 kN, and the acting force is the
    // preset largest anchor shear: 1400 / (48 / 1.5) = 43.75 %.
    for (const auto& row : rows) {
        TCalcCase c = BaseCase(2, {Anchor(1, -50, 0), Anchor(2, 50, 0)});
        c.Loads.Vy[0] = 20000;
        for (auto& a : c.Anchors) a.Shear[0] = 10000;
        if (row.torsion) c.Anchors[1].TorsionShearZ[0] = 500;
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        // CheckPryOut reads the cone check's basic resistance and factors from the map, so they
        // are preset here as a cone check would leave them.
        r.Values[ResultId::PryoutNRkc0] = 36;
        r.Values[ResultId::ConePsiReN] = 1;
        r.Values[ResultId::ConePsiUcrN] = 1;
        r.Values[ResultId::MaxAnchorShear] = 14000;
        TDesignChecks checks(c, p, r);
        checks.CheckPryOut();
        EXPECT_NEAR(r.GetResult(ResultId::PryoutAcN0), 900, 1e-9) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::PryoutPsiSN), 1.0) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::PryoutAcN), row.area, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::PryoutNRkc), row.nrkc, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::PryoutVRkcp), row.vrkcp, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::PryOutUtilisation), row.u, 1e-9) << row.what;
        EXPECT_EQ(r.Bools[ResultId::PryoutSingleAnchor], row.single) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::PryoutVSd), row.torsion ? 14000 : 20000) << row.what;
    }
}

TEST(CalcChecks, PryOutSingleShearedAnchorOfFourWithTorsion) {
    TCalcCase c =
        BaseCase(6, {Anchor(1, -200, 200), Anchor(2, 200, 200), Anchor(3, -200, -200), Anchor(4, 200, -200)});
    c.Anchors[1].Shear[0] = 8000;
    c.Anchors[1].TorsionShearY[0] = 8000;
    TCalcProduct p = BaseProduct();
    TCalcResultMap r;
    r.Values[ResultId::PryoutNRkc0] = 36;
    r.Values[ResultId::ConePsiReN] = 1;
    r.Values[ResultId::ConePsiUcrN] = 1;
    TDesignChecks checks(c, p, r);
    // Only anchor 2 carries shear, all of it matched by its torsion part; the area expected for it
    // is 900 / 4 = 225 cm².
    checks.PryOutUtilisation(0);
    EXPECT_NEAR(r.GetResult(ResultId::PryoutAcN), 900.0 / 4, 1e-9);
}

namespace {

// The edge example: one anchor, only edge c1 at distance c, shear towards c1 at angle α.
TCalcCase EdgeCase(int32_t c1, int32_t h, double angleDeg, double shear = 5000) {
    TCalcCase c = OneAnchor();
    c.Geometry.MemberThickness = h;
    SetEdge(c, 0, c1);
    const double rad = angleDeg * M_PI / 180.0;
    c.Anchors[0].Shear[0] = shear;
    // Angle 0 points the shear in -y, straight at c1; 90 degrees turns it fully into +z. With one
    // anchor, the case loads equal the anchor's shear components.
    c.Anchors[0].ShearY[0] = -shear * std::cos(rad);
    c.Anchors[0].ShearZ[0] = shear * std::sin(rad);
    c.Loads.Vy[0] = c.Anchors[0].ShearY[0];
    c.Loads.Vz[0] = c.Anchors[0].ShearZ[0];
    return c;
}

// Catalogue values for the edge tests; the V0 in EdgeFactorsOfEdgeC1 uses d_nom 12 and l_f 80 from
// here.
TCalcProduct EdgeProduct() {
    TCalcProduct p = BaseProduct();
    p.Hef = 80;
    p.DNom = 12;
    p.Lf = 80;
    p.GammaMcV = 1.5;
    return p;
}

} // namespace

TEST(CalcChecks, EdgeFailureSingleAnchor) {
    TCalcCase c = EdgeCase(100, 300, 0);
    TCalcProduct p = EdgeProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    checks.CheckConcreteEdge();
    // Edge c1 at 100 mm in a 300 mm member: A = A0 = 4.5 c² = 45000 mm² = 450 cm², and every
    // factor is 1. So V_Rk,c = V0 = 11390.8 N, and 5000 / (11390.8 / 1.5) = 65.84 %.
    EXPECT_NEAR(r.GetResult(951), 11390.8, 0.05);
    EXPECT_NEAR(r.GetResult(952), 450, 1e-9);
    EXPECT_NEAR(r.GetResult(953), 450, 1e-9);
    for (int id = 954; id <= 957; ++id) EXPECT_EQ(r.GetResult(id), 1.0) << id;
    EXPECT_EQ(r.GetResult(ResultId::EdgePsiUcrV), 1.0);
    EXPECT_NEAR(r.GetResult(950), 11390.8, 0.05);
    EXPECT_NEAR(r.GetResult(ResultId::Edge1VSd), 5000, 1e-9);
    EXPECT_NEAR(r.GetResult(ResultId::EdgeFailureUtilisation), 65.84, 0.005);
    EXPECT_FALSE(r.Has(1000)); // c2 is absent
}

TEST(CalcChecks, EdgeFactorsOfEdgeC1) {
    // Edge c1 at 100 mm, c' = 100: V0 = 11390.8 N, A0 = 450 cm², shear straight at c1.
    const double v0 = 11390.8173829; // 0.45 * sqrt(12) * (80 / 12)^0.2 * 5 * 100^1.5
    struct Row {
        const char* what;
        std::function<void(TCalcCase&)> change;
        double a, psiS, psiH, psiEc, psiUcr;
    };
    const Row rows[] = {
        {"thin member: H = 120, psi_h = (150 / 120)^(1/3)",
         [](TCalcCase& c) { c.Geometry.MemberThickness = 120; }, 360, 1, std::cbrt(1.25), 1, 1},
        {"edge c3 at 60 beside: side part 60, psi_s = 0.7 + 0.3 x 60 / 150",
         [](TCalcCase& c) { SetEdge(c, EdgeC3, 60); }, 315, 0.82, 1, 1, 1},
        {"non-cracked", [](TCalcCase& c) { c.Material.Cracked = false; }, 450, 1, 1, 1, 1.4},
        {"edge reinforcement", [](TCalcCase& c) { c.Material.EdgeReinforcement = 2; }, 450, 1, 1, 1, 1.2},
        {"edge reinforcement and stirrups", [](TCalcCase& c) { c.Material.EdgeReinforcement = 3; }, 450, 1, 1,
         1, 1.4},
        // Two anchors 100 mm apart along c1 (code 3) carrying 3 and 1 kN: the shear centre lies
        // 25 mm from their centroid, psi_ec = 1 / (1 + 2 x 25 / 300); W = min(300, 100).
        {"eccentric shear",
         [](TCalcCase& c) {
             c.Geometry.LayoutCode = 3;
             c.Anchors = {Anchor(1, 0, -50), Anchor(2, 0, 50)};
             c.Anchors[0].Shear[0] = 3000;
             c.Anchors[0].ShearY[0] = -3000;
             c.Anchors[1].Shear[0] = 1000;
             c.Anchors[1].ShearY[0] = -1000;
             c.Loads.Vy[0] = -4000;
         },
         600, 1, 1, 1 / (1 + 50.0 / 300), 1},
    };
    // The unreduced area is 300 × 150 mm² (3 c wide, 1.5 c deep). H = 120 limits the depth: 300 ×
    // 120 = 360 cm². c3 at 60 cuts the width to 210: 210 × 150 = 315 cm². Two anchors 100 mm apart
    // widen it to 400 × 150 = 600 cm². The shear centre of 3 kN at z = -50 and 1 kN at z = 50 lies
    // at (-150000 + 50000) / 4000 = -25 mm.
    for (const auto& row : rows) {
        TCalcCase c = EdgeCase(100, 300, 0);
        row.change(c);
        TCalcProduct p = EdgeProduct();
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.EdgeUtilisation(0);
        EXPECT_NEAR(r.GetResult(951), v0, 1e-6) << row.what;
        EXPECT_NEAR(r.GetResult(952), row.a, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(953), 450, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(954), row.psiS, 1e-12) << row.what;
        EXPECT_NEAR(r.GetResult(955), row.psiH, 1e-12) << row.what;
        EXPECT_EQ(r.GetResult(956), 1.0) << row.what;
        EXPECT_NEAR(r.GetResult(957), row.psiEc, 1e-12) << row.what;
        EXPECT_EQ(r.GetResult(ResultId::EdgePsiUcrV), row.psiUcr) << row.what;
        // The expected V_Rk,c is V0 scaled by A / A0 and multiplied by every factor, e.g. 600 /
        // 450 × V0 / (1 + 50 / 300) for the eccentric row.
        const double vrkc = row.a / 450 * v0 * row.psiS * row.psiH * row.psiEc * row.psiUcr;
        EXPECT_NEAR(r.GetResult(950), vrkc, 1e-6) << row.what;
    }
}

TEST(CalcChecks, EdgeLoadAngleFactor) {
    struct Row {
        double angle, psi;
    } rows[] = {{0, 1.0}, {55, 1.0}, {60, 1.0718}, {90, 2.0}, {135, 2.0}};
    // The angle factor stays 1 at 0 and 55 degrees, rises to 1.0718 at 60, reaches 2 at 90 and
    // stays 2 at 135.
    for (const auto& row : rows) {
        TCalcCase c = EdgeCase(100, 300, row.angle);
        TCalcProduct p = EdgeProduct();
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.EdgeUtilisation(0);
        EXPECT_NEAR(r.GetResult(956), row.psi, 5e-5) << row.angle;
    }
}

TEST(CalcChecks, EdgeFarAwayIsSkipped) {
    TCalcCase c = EdgeCase(800, 300, 0);
    TCalcProduct p = EdgeProduct();
    TCalcResultMap r;
    r.Values[950] = 123; // an earlier evaluation's block stays
    TDesignChecks checks(c, p, r);
    // An edge at 800 mm is not evaluated: the call returns 0 and writes the edge's acting shear as
    // 0.
    EXPECT_EQ(checks.EdgeUtilisation(0), 0.0);
    EXPECT_EQ(r.GetResult(950), 123);
    EXPECT_EQ(r.GetResult(ResultId::Edge1VSd), 0.0);
}

TEST(CalcChecks, EdgeEffectiveDistanceInANarrowThinMember) {
    struct Row {
        int32_t h;
        int32_t cEff;
    } rows[] = {{200, 100}, {140, 93}};
    for (const auto& row : rows) {
        TCalcCase c = EdgeCase(100, row.h, 0);
        SetEdge(c, 2, 120);
        SetEdge(c, 3, 120);
        TCalcProduct p = EdgeProduct();
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        checks.EdgeUtilisation(0);
        // A0 is 4.5 c'² mm² over 100, i.e. 0.045 c'² cm². That is 450 cm² for c' = 100 in the 200
        // mm member, and 389.205 cm² for c' = 93 in the 140 mm one, where the edges at 120 on both
        // sides and the thinner member shrink the distance.
        EXPECT_NEAR(r.GetResult(953), row.cEff * row.cEff * 0.045, 1e-9) << row.h;
    }
}

TEST(CalcChecks, EdgeEvaluatedForTorsionWithoutShear) {
    TCalcCase c = OneAnchor();
    SetEdge(c, 0, 100);
    // Vy and Vz stay 0; the moment Mx with its torsion shear on the anchor is enough for the edge
    // check to run.
    c.Loads.Mx[0] = 1e6;
    c.Anchors[0].Shear[0] = 3000;
    c.Anchors[0].TorsionShearY[0] = -3000;
    TCalcProduct p = EdgeProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    EXPECT_GT(checks.EdgeUtilisation(0), 0.0);
    EXPECT_TRUE(r.Has(950));
    // No shear and no torsion: nothing but the shear ids is written.
    TCalcCase quiet = OneAnchor();
    SetEdge(quiet, 0, 100);
    quiet.Anchors[0].Shear[0] = 3000;
    TCalcResultMap r2;
    TDesignChecks checks2(quiet, p, r2);
    EXPECT_EQ(checks2.EdgeUtilisation(0), 0.0);
    EXPECT_FALSE(r2.Has(950));
    EXPECT_EQ(r2.GetResult(ResultId::Edge1VSd), 0.0);
}

TEST(CalcChecks, InteractionForms) {
    struct Row {
        const char* what;
        double u715, u716, u750, u804, u850, u851, u903, u959;
        double expected;
    } rows[] = {
        {"steel governs both", 60, 40, 50, 0, 30, 0, 20, 10, 45.0},
        {"power form", 40, 0, 60, 0, 30, 0, 0, 0, (std::pow(0.6, 1.5) + std::pow(0.3, 1.5)) * 100},
        {"linear form", 0, 0, 80, 0, 0, 0, 0, 70, 125.0},
        {"tension only", 0, 0, 80, 20, 0, 0, 0, 0, 80},
        {"shear only", 0, 0, 0, 0, 10, 35, 0, 0, 35},
        {"lever arm governs shear", 60, 0, 0, 0, 30, 40, 0, 0, 52.0},
    };
    // The rows show which form applies. Steel governing both tension and shear gives the sum of
    // squares: 0.6² + 0.3² = 0.45, or 0.6² + 0.4² = 0.52 with the lever arm's 40 %. Cone tension
    // with steel shear gives the 1.5 powers, 62.91 %. Cone tension with edge shear gives (0.8 +
    // 0.7) / 1.2 = 125 %. With only tension or only shear, the largest step is taken: 80 and 35.
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        r.Values = {
            {ResultId::SteelTensionUtilisation, row.u715}, {ResultId::PullOutUtilisation, row.u716},
            {ResultId::ConeUtilisation, row.u750},         {ResultId::SplittingUtilisation, row.u804},
            {ResultId::SteelShearUtilisation, row.u850},   {ResultId::LeverArmShearUtilisation, row.u851},
            {ResultId::PryOutUtilisation, row.u903},       {ResultId::EdgeFailureUtilisation, row.u959}};
        TDesignChecks checks(c, p, r);
        checks.CheckInteraction();
        EXPECT_NEAR(r.GetResult(ResultId::InteractionUtilisation), row.expected, 1e-9) << row.what;
        EXPECT_NEAR(r.GetResult(ResultId::MaxUtilisation), row.expected, 1e-9) << row.what;
    }
    EXPECT_NEAR((std::pow(0.6, 1.5) + std::pow(0.3, 1.5)) * 100, 62.91, 0.005);
}

TEST(CalcChecks, ZeroPartialFactorsFailTheCase) {
    struct Row {
        const char* what;
        double TCalcProduct::*field;
    } rows[] = {
        {"gamma_Ms", &TCalcProduct::GammaMs},    {"N_Rk,s", &TCalcProduct::NRks},
        {"gamma_Ms,V", &TCalcProduct::GammaMsV}, {"V_Rk,s", &TCalcProduct::VRks},
        {"s_cr,N", &TCalcProduct::ConeSpacing},  {"gamma_Mc", &TCalcProduct::GammaMc},
        {"d_nom", &TCalcProduct::DNom},          {"gamma_Mc,V", &TCalcProduct::GammaMcV},
    };
    for (const auto& row : rows) {
        TCalcCase c = EdgeCase(100, 300, 0);
        c.Anchors[0].Tension[0] = 5000;
        TCalcProduct p = EdgeProduct();
        // A member pointer picks the catalogue value to zero, so each row spoils exactly one
        // field; with tension and edge shear present, any of these zeros makes Calculate throw.
        p.*row.field = 0;
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        EXPECT_THROW(checks.Calculate(), ECalcError) << row.what;
    }
}

TEST(CalcChecks, OverallUtilisationIsTheLargestStep) {
    TCalcCase c = EdgeCase(100, 300, 30, 4000);
    c.Anchors[0].Tension[0] = 9000;
    c.Anchors[0].Tension[1] = 7000;
    c.Geometry.LeverArm = 15;
    c.Geometry.RestraintFactor = 1;
    c.Material.CrackWidthLimited = false;
    TCalcProduct p = EdgeProduct();
    TCalcResultMap r;
    r.Values[ResultId::MaxUtilisation] = 999; // reset at the start of the case
    TDesignChecks checks(c, p, r);
    // The overall value must equal the largest step exactly, which shows that the preset 999 does
    // not enter the maximum.
    checks.Calculate();
    double largest = 0;
    for (int id :
         {ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation, ResultId::ConeUtilisation,
          ResultId::SplittingUtilisation, ResultId::SteelShearUtilisation, ResultId::LeverArmShearUtilisation,
          ResultId::PryOutUtilisation, ResultId::EdgeFailureUtilisation, ResultId::InteractionUtilisation}) {
        EXPECT_TRUE(std::isfinite(r.GetResult(id))) << id;
        EXPECT_GE(r.GetResult(id), 0.0) << id;
        largest = std::max(largest, r.GetResult(id));
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_EQ(r.GetResult(ResultId::MaxUtilisation), largest);
}

TEST(CalcChecks, InputsThatAreNotFiniteFailTheCaseBeforeAnythingIsWritten) {
    const double nan = std::nan(""), inf = INFINITY;
    struct Row {
        const char* what;
        std::function<void(TCalcCase&, TCalcProduct&)> spoil;
    } rows[] = {
        {"tension", [&](TCalcCase& c, TCalcProduct&) { c.Anchors[0].Tension[2] = nan; }},
        {"torsion shear", [&](TCalcCase& c, TCalcProduct&) { c.Anchors[0].TorsionShearZ[1] = inf; }},
        {"position", [&](TCalcCase& c, TCalcProduct&) { c.Anchors[0].Z = nan; }},
        {"load", [&](TCalcCase& c, TCalcProduct&) { c.Loads.Mx[0] = -inf; }},
        {"cube strength", [&](TCalcCase& c, TCalcProduct&) { c.Material.CubeStrength = nan; }},
        {"catalogue value", [&](TCalcCase&, TCalcProduct& p) { p.Lf = nan; }},
    };
    for (const auto& row : rows) {
        TCalcCase c = OneAnchor();
        c.Anchors[0].Tension[0] = 5000;
        TCalcProduct p = BaseProduct();
        row.spoil(c, p);
        TCalcResultMap r;
        TDesignChecks checks(c, p, r);
        EXPECT_THROW(checks.Calculate(), ECalcError) << row.what;
        // An empty map after the throw shows that the inputs are checked before any check writes,
        // whichever input is spoiled.
        EXPECT_TRUE(r.Values.empty()) << row.what;
    }
}

// A custom record with every value inside its bounds (h_ef = l_f = 20 mm, s_cr,N = 20 mm,
// c_cr,N = 10000 mm) in a member with four edges at 80 mm under tension with a moment: the
// narrow-member rule shrinks the cone resistance to about 1.5e-7 kN. The check applies (three
// anchors carry tension), so the fastening is overloaded, and so are the interaction and the
// whole case: never 0 %, which reads as "not decisive".
TEST(CalcChecks, AConeThatTheNarrowMemberRuleShrinksToNothingIsOverloaded) {
    const TCalcCase c = FourAnchorsInANarrowMember();
    const TCalcProduct p = ConeShrinkingProduct();
    TCalcResultMap r;
    TDesignChecks checks(c, p, r);
    checks.Calculate();
    const double nrkc = ConeShrinkingResistance();
    // The assertions below mean something only if the shared case and product really shrink the
    // resistance this far.
    ASSERT_LT(nrkc, 1e-6);
    // Relative tolerances, since the values span many orders of magnitude.
    EXPECT_NEAR(r.GetResult(ResultId::ConeNRkc), nrkc, 1e-9 * nrkc);
    const double u = 15000 * 0.1 / (nrkc / 1.5);
    EXPECT_NEAR(r.GetResult(ResultId::ConeUtilisation), u, 1e-9 * u);
    // The tension and interaction summaries both exceed 100 %, so the overload also shows where
    // the steps are combined.
    EXPECT_GT(r.GetResult(ResultId::TensionUtilisation), 100.0);
    EXPECT_GT(r.GetResult(ResultId::InteractionUtilisation), 100.0);
    EXPECT_NEAR(r.GetResult(ResultId::MaxUtilisation), u, 1e-9 * u);
    // The other steps stay what they are: steel 9 kN / (60 / 1.5), pull-out 9 kN / (40 / 1.5).
    EXPECT_NEAR(r.GetResult(ResultId::SteelTensionUtilisation), 22.5, 1e-9);
    EXPECT_NEAR(r.GetResult(ResultId::PullOutUtilisation), 33.75, 1e-9);
}

// A concrete check whose resistance lies within 1e-6 kN of 0: 0 % only where the check does not
// apply (no anchor carries its force, or the catalogue's pry-out factor is 0); where it applies a
// positive resistance gives its utilisation, however large, and no resistance at all fails the
// case, naming the resistance.
TEST(CalcChecks, AResistanceThatVanishesIsZeroOnlyWhereItsCheckDoesNotApply) {
    enum TVerdict { NotApplicable, Overloaded, NoVerdict };
    struct Row {
        const char* what;
        TCalcCase data;
        std::function<void(TCalcProduct&, TCalcResultMap&)> arrange;
        void (TDesignChecks::*check)();
        int32_t utilisation;
        TVerdict verdict;
        double expected;   // Overloaded: the utilisation by hand
        const char* named; // NoVerdict: the resistance the cause names
    };
    // Swaps in the product whose cone resistance the narrow-member rule drives close to 0.
    const auto shrinking = [](TCalcProduct& p, TCalcResultMap&) { p = ConeShrinkingProduct(); };
    // Takes the case by value, so each row gets its own copy with the concrete factor 0.
    const auto noConcrete = [](TCalcCase c) {
        c.Material.ConePsiC = 0;
        return c;
    };
    // Sets the product name of the bonded rows and the bond resistance the row tests.
    const auto bonded = [](double nBond) {
        return [nBond](TCalcProduct& p, TCalcResultMap&) {
            p.Name = u"YQZ - VE - TILP";
            p.NRkpAlt = nBond;
        };
    };
    // One anchor under 12 kN in a member thin enough for splitting to apply.
    TCalcCase tension = OneAnchor();
    tension.Anchors[0].Tension[0] = 12000;
    tension.Geometry.MemberThickness = 200;
    tension.Material.CrackWidthLimited = false;
    TCalcCase compression = tension;
    compression.Anchors[0].Tension[0] = -12000;
    TCalcCase narrowCompression = FourAnchorsInANarrowMember();
    // Negating every tension leaves no anchor of the narrow case in tension.
    for (auto& a : narrowCompression.Anchors) a.Tension[0] = -a.Tension[0];
    // Two anchors 100 mm apart, 10 kN shear on each (the pry-out example: A = 1200, A0 = 900).
    TCalcCase shear = BaseCase(2, {Anchor(1, -50, 0), Anchor(2, 50, 0)});
    shear.Loads.Vy[0] = 20000;
    for (auto& a : shear.Anchors) a.Shear[0] = 10000;
    TCalcCase shearOnNoAnchor = shear;
    // The case shear Vy stays 20000 while no anchor carries any, so pry-out has no anchor to
    // check.
    for (auto& a : shearOnNoAnchor.Anchors) a.Shear[0] = 0;
    // Presets what a cone check would leave (the basic resistance n0 and factors of 1) together
    // with the catalogue's pry-out factor kcp.
    const auto pryoutBasis = [](double n0, double kcp) {
        return [n0, kcp](TCalcProduct& p, TCalcResultMap& r) {
            p.Kcp = kcp;
            r.Values[ResultId::PryoutNRkc0] = n0;
            r.Values[ResultId::ConePsiReN] = 1;
            r.Values[ResultId::ConePsiUcrN] = 1;
        };
    };
    const auto none = [](TCalcProduct&, TCalcResultMap&) {};
    const Row rows[] = {
        // The check applies.
        {"cone narrowed to nothing under tension", FourAnchorsInANarrowMember(), shrinking,
         &TDesignChecks::CheckConeFailure, ResultId::ConeUtilisation, Overloaded,
         15000 * 0.1 / (ConeShrinkingResistance() / 1.5), ""},
        {"cone without concrete factor under tension", noConcrete(tension), none,
         &TDesignChecks::CheckConeFailure, ResultId::ConeUtilisation, NoVerdict, 0, "N_Rk,c"},
        {"bond resistance of 1e-7 kN under tension", tension, bonded(1e-7), &TDesignChecks::CheckConeFailure,
         ResultId::ConeUtilisation, Overloaded, 12000 * 0.1 / (1e-7 / 1.5), ""},
        {"bond resistance 0 under tension", tension, bonded(0), &TDesignChecks::CheckConeFailure,
         ResultId::ConeUtilisation, NoVerdict, 0, "N_Rk,c"},
        {"splitting with a bond resistance of 1e-7 kN under tension", tension, bonded(1e-7),
         &TDesignChecks::CheckSplitting, ResultId::SplittingUtilisation, Overloaded,
         12000 * 0.1 / (1e-7 / 1.5), ""},
        {"splitting with bond resistance 0 under tension", tension, bonded(0), &TDesignChecks::CheckSplitting,
         ResultId::SplittingUtilisation, NoVerdict, 0, "N_Rk,sp"},
        {"pry-out of a basic resistance of 1e-7 kN under shear", shear, pryoutBasis(1e-7, 2),
         &TDesignChecks::CheckPryOut, ResultId::PryOutUtilisation, Overloaded,
         20000 * 0.1 / (2 * 1e-7 * 1200 / 900 / 1.5), ""},
        {"pry-out of no basic resistance under shear", shear, pryoutBasis(0, 2), &TDesignChecks::CheckPryOut,
         ResultId::PryOutUtilisation, NoVerdict, 0, "V_Rk,cp"},
        // The check does not apply.
        {"cone narrowed to nothing, no anchor in tension", narrowCompression, shrinking,
         &TDesignChecks::CheckConeFailure, ResultId::ConeUtilisation, NotApplicable, 0, ""},
        {"cone without concrete factor, no anchor in tension", noConcrete(compression), none,
         &TDesignChecks::CheckConeFailure, ResultId::ConeUtilisation, NotApplicable, 0, ""},
        {"bond resistance 0, no anchor in tension", compression, bonded(0), &TDesignChecks::CheckConeFailure,
         ResultId::ConeUtilisation, NotApplicable, 0, ""},
        {"splitting with bond resistance 0, no anchor in tension", compression, bonded(0),
         &TDesignChecks::CheckSplitting, ResultId::SplittingUtilisation, NotApplicable, 0, ""},
        {"pry-out factor 0 under shear", shear, pryoutBasis(36, 0), &TDesignChecks::CheckPryOut,
         ResultId::PryOutUtilisation, NotApplicable, 0, ""},
        {"pry-out of no basic resistance, no anchor in shear", shearOnNoAnchor, pryoutBasis(0, 2),
         &TDesignChecks::CheckPryOut, ResultId::PryOutUtilisation, NotApplicable, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TCalcProduct p = BaseProduct();
        TCalcResultMap r;
        row.arrange(p, r);
        TDesignChecks checks(row.data, p, r);
        // NoVerdict rows must throw, and the message has to name the resistance, e.g. "resistance
        // N_Rk,c vanishes".
        if (row.verdict == NoVerdict) {
            try {
                (checks.*row.check)();
                ADD_FAILURE() << "the case did not fail";
            } catch (const ECalcError& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("resistance ") + row.named + " vanishes"),
                          std::string::npos)
                    << e.what();
            }
            continue;
        }
        // NotApplicable rows must give exactly 0. Overloaded rows must give a value above 100 %
        // equal to the hand value, which also becomes the overall utilisation.
        EXPECT_NO_THROW((checks.*row.check)());
        const double u = r.GetResult(row.utilisation);
        if (row.verdict == NotApplicable) {
            EXPECT_EQ(u, 0.0);
        } else {
            EXPECT_GT(u, 100.0);
            EXPECT_NEAR(u, row.expected, 1e-9 * row.expected);
            EXPECT_EQ(r.GetResult(ResultId::MaxUtilisation), u);
        }
    }
}
