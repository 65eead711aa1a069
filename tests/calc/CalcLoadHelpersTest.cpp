// Per-combination helpers of the checks (shear maxima, the load's shear resultant, torsion,
// the edges near the loaded anchors) and the shear acting towards each concrete edge.

#include "calc/calc_EUR_Unit.h"
#include "tests/calc/CalcHelperRows.h"
#include "tests/calc/CalcTestCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quelvo::calc;
using namespace quelvo::calc::test;

TEST(CalcLoadHelpers, ShearMaximumResultantAndTorsion) {
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100, 0)});
    c.Anchors[0].Shear[0] = 5000;
    c.Anchors[1].Shear[0] = -7000;
    c.Anchors[0].Shear[1] = -3000;
    EXPECT_EQ(MaxAnchorShear(c, 0), 7000.0); // magnitude
    EXPECT_EQ(MaxAnchorShear(c, 1), 3000.0);
    EXPECT_EQ(MaxAnchorShear(c, 2), 0.0);

    c.Loads.Vy[0] = 3000;
    c.Loads.Vz[0] = -4000;
    EXPECT_EQ(LoadShearResultant(c, 0), 5000.0);
    EXPECT_EQ(LoadShearResultant(c, 1), 0.0);

    struct Row {
        double ty, tz;
        bool present;
    } rows[] = {{0, 0, false}, {1e-8, -1e-8, false}, {1.5e-8, 0, true}, {0, -2e-8, true}, {-400, 0, true}};
    for (const auto& r : rows) {
        c.Anchors[1].TorsionShearY[2] = r.ty;
        c.Anchors[1].TorsionShearZ[2] = r.tz;
        EXPECT_EQ(TorsionShearPresent(c, 2), r.present) << r.ty << " " << r.tz;
    }
}

TEST(CalcLoadHelpers, ShearCentreAndCentroidOfTheShearedAnchors) {
    // Anchors at (0, 0), (100, 0) and (0, 50). The centre weights the positions by the shear,
    // the centroid averages the anchors with any shear; a shear sum of 1e-12 or less has no
    // centre.
    struct Row {
        const char* what;
        double shear[3];
        double centreY, centreZ, centroidY, centroidZ;
    } rows[] = {
        {"3 and 1 kN", {3000, 1000, 0}, 25, 0, 50, 0},
        {"all three", {1000, 1000, 2000}, 25, 25, 100.0 / 3, 50.0 / 3},
        {"1e-10 N counts", {0, 1e-10, 0}, 100, 0, 100, 0},
        {"1e-13 N is no centre", {0, 1e-13, 0}, 0, 0, 100, 0},
        {"no shear", {0, 0, 0}, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        TCalcCase c = BaseCase(3, {Anchor(1, 0, 0), Anchor(2, 100, 0), Anchor(3, 0, 50)});
        for (int i = 0; i < 3; ++i) c.Anchors[i].Shear[1] = r.shear[i];
        const TPoint2D centre = ShearLoadCentre(c, 1), centroid = ShearAnchorCentroid(c, 1);
        EXPECT_NEAR(centre.x, r.centreY, 1e-9) << r.what;
        EXPECT_NEAR(centre.y, r.centreZ, 1e-9) << r.what;
        EXPECT_NEAR(centroid.x, r.centroidY, 1e-9) << r.what;
        EXPECT_NEAR(centroid.y, r.centroidZ, 1e-9) << r.what;
        const TPoint2D e = ShearEccentricity(c, 1);
        EXPECT_NEAR(e.x, std::fabs(r.centreY - r.centroidY), 1e-9) << r.what;
        EXPECT_NEAR(e.y, std::fabs(r.centreZ - r.centroidZ), 1e-9) << r.what;
        // Other combinations carry nothing; k outside 0..2 answers the origin.
        EXPECT_EQ(ShearAnchorCentroid(c, 0).x, 0.0) << r.what;
        EXPECT_EQ(ShearLoadCentre(c, 3).x, 0.0) << r.what;
    }
}

TEST(CalcLoadHelpers, NearEdgeCount) {
    // Edge lines from the first anchor (0, 0) and the last (200, 100): c1 at y = -100,
    // c2 at y = 350, c3 at z = 100 - 80 = 20, c4 absent at z = 2000.
    struct Row {
        const char* what;
        bool firstLoaded, lastLoaded;
        TLoadedBy by;
        int count;
        double cMax;
    } rows[] = {
        // distances c1 100, c2 150 (not below c_cr,N), c3 20, c4 1900
        {"both loaded", true, true, TLoadedBy::Tension, 2, 100},
        // c1 300, c2 150, c3 80
        {"last loaded", false, true, TLoadedBy::Tension, 1, 80},
        // c1 100, c2 350, c3 20
        {"first sheared", true, false, TLoadedBy::Shear, 2, 100},
        {"nothing loaded", false, false, TLoadedBy::Tension, 0, 0},
    };
    for (const auto& r : rows) {
        TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 200, 100)});
        SetEdge(c, EdgeC1, 100);
        SetEdge(c, EdgeC2, 150);
        SetEdge(c, EdgeC3, 80);
        double* force[2] = {r.by == TLoadedBy::Tension ? c.Anchors[0].Tension : c.Anchors[0].Shear,
                            r.by == TLoadedBy::Tension ? c.Anchors[1].Tension : c.Anchors[1].Shear};
        if (r.firstLoaded) force[0][1] = 1000;
        if (r.lastLoaded) force[1][1] = 1000;
        // The other force and the other combinations do not count.
        for (auto& a : c.Anchors) {
            a.Tension[0] = a.Shear[0] = 5000;
            if (r.by == TLoadedBy::Tension)
                a.Shear[1] = 5000;
            else
                a.Tension[1] = 5000;
        }
        const TNearEdges near = NearEdgeCount(c, 1, r.by, 150);
        EXPECT_EQ(near.Count, r.count) << r.what;
        EXPECT_EQ(near.CMax, r.cMax) << r.what;
    }

    // A positive distance is rounded up too: 149.2 becomes 150, which is not below 150.
    TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 0.2, 0)});
    SetEdge(c, EdgeC2, 149);
    c.Anchors[0].Tension[0] = 1000;
    EXPECT_EQ(NearEdgeCount(c, 0, TLoadedBy::Tension, 150).Count, 0);
    EXPECT_EQ(NearEdgeCount(c, 0, TLoadedBy::Tension, 150.5).Count, 1);
    EXPECT_EQ(NearEdgeCount(c, 0, TLoadedBy::Tension, 150.5).CMax, 150.0);
}

TEST(CalcLoadHelpers, AnchorTakesPartRows) {
    const TTakesPartRow rows[] = {
        {EdgeC1, 2, 21, false}, {EdgeC2, 1, 11, false}, {EdgeC3, 1, 11, true},  {EdgeC3, 1, 22, false},
        {EdgeC1, 2, 22, true},  {EdgeC1, 3, 4, false},  {EdgeC2, 3, 4, true},   {EdgeC3, 2, 5, false},
        {EdgeC4, 1, 5, true},   {EdgeC4, 3, 13, false}, {EdgeC3, 4, 7, false},  {EdgeC3, 5, 7, true},
        {EdgeC4, 6, 16, false}, {EdgeC1, 5, 16, true},  {EdgeC1, 6, 8, false},  {EdgeC2, 5, 17, false},
        {EdgeC4, 2, 8, true},   {EdgeC2, 2, 24, false}, {EdgeC4, 3, 24, false}, {EdgeC4, 1, 24, true},
        {EdgeC1, 2, 25, false}, {EdgeC3, 2, 25, false}, {EdgeC4, 3, 25, false}, {EdgeC4, 1, 25, true},
        {EdgeC3, 1, 30, true},  {EdgeC4, 3, 79, true},  {EdgeC1, 2, 1, true},   {EdgeC3, 1, 9, true},
    };
    ExpectTakesPart(rows);
}

TEST(CalcLoadHelpers, EdgeShearLoadAtEveryEdge) {
    std::vector<TEdgeShearRow> rows;
    {
        // Torsion alone (design shear 0) counts as pointing away from every edge.
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].TorsionShearY[0] = 3000;
        rows.push_back({"torsion along y at c1", c, EdgeC1, 3000, 180});
        rows.push_back({"torsion along y at c2", c, EdgeC2, 3000, 180});
        c.Anchors[0].TorsionShearY[0] = 0;
        c.Anchors[0].TorsionShearZ[0] = 3000;
        rows.push_back({"torsion along z at c3", c, EdgeC3, 3000, 180});
        rows.push_back({"torsion along z at c4", c, EdgeC4, 3000, 180});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].ShearZ[0] = -4000;
        c.Loads.Vz[0] = -4000;
        rows.push_back({"downwards at c3", c, EdgeC3, 4000, 0});
        rows.push_back({"downwards at c4", c, EdgeC4, 4000, 180});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].ShearY[0] = 3000;
        c.Anchors[0].ShearZ[0] = 3000;
        c.Loads.Vy[0] = 3000;
        c.Loads.Vz[0] = 3000;
        rows.push_back({"45 degrees towards c2", c, EdgeC2, std::sqrt(2.0) * 3000, 45});
        rows.push_back({"45 degrees at c1", c, EdgeC1, std::sqrt(2.0) * 3000, 135});
        rows.push_back({"45 degrees towards c4", c, EdgeC4, std::sqrt(2.0) * 3000, 45});
    }
    {
        TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
        c.Anchors[0].ShearY[0] = -2000;
        c.Anchors[0].ShearZ[0] = -2000;
        c.Loads.Vy[0] = -2000;
        c.Loads.Vz[0] = -2000;
        rows.push_back({"down and left at c3", c, EdgeC3, std::sqrt(2.0) * 2000, 45});
        rows.push_back({"down and left at c1", c, EdgeC1, std::sqrt(2.0) * 2000, 45});
    }
    {
        // Layout code 6: along c3 only anchors 3 and 4 count, along c4 only 1 and 2.
        TCalcCase c =
            BaseCase(6, {Anchor(1, -75, 75), Anchor(2, 75, 75), Anchor(3, -75, -75), Anchor(4, 75, -75)});
        c.Loads.Vy[0] = 10000;
        for (auto& a : c.Anchors) a.ShearY[0] = 2500;
        rows.push_back({"code 6 along c3", c, EdgeC3, 5000, 90});
        rows.push_back({"code 6 along c4", c, EdgeC4, 5000, 90});
        rows.push_back({"code 6 towards c2", c, EdgeC2, 10000, 0});
    }
    {
        // Every anchor adds its across part, loaded or not; the torsion part keeps its size.
        TCalcCase c = BaseCase(2, {Anchor(1, 0, 0), Anchor(2, 100, 0)});
        c.Loads.Vy[0] = -1000;
        c.Anchors[0].ShearY[0] = -500;
        c.Anchors[0].TorsionShearY[0] = 800;
        c.Anchors[1].ShearY[0] = -500;
        c.Anchors[1].TorsionShearY[0] = -800;
        // Lower branch: min(-800, 300) + min(-800, -1300) = -2100.
        rows.push_back({"torsion does not cancel at c1", c, EdgeC1, 2100, 0});
    }
    {
        TCalcCase c = BaseCase(1, {});
        rows.push_back({"no anchors at c1", c, EdgeC1, 0, 180});
        rows.push_back({"no anchors at c2", c, EdgeC2, 0, 0});
        rows.push_back({"no anchors at c3", c, EdgeC3, 0, 90});
    }
    ExpectEdgeShear(rows);
}
