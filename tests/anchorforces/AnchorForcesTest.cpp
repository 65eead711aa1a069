// The anchor-force mechanics against hand calculations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "anchorforces/AnchorForces.h"
#include "anchorforces/SKCase.h"
#include "project/PlateOutline.h"
#include "project/TextIds.h"

using namespace sk;

namespace {

// The project's plate outline of a layout code in the mechanics' form.
TOutline Shape(int code, double width, double height) {
    TPointList points;
    PlateOutline(static_cast<uint8_t>(code), points, width, height);
    TOutline outline;
    for (const TPoint3D& p : points) outline.push_back({p.x, p.y});
    return outline;
}

TOutline Rect(double width, double height) {
    return Shape(1, width, height);
}

// Concrete E_c = 30000 N/mm²; the anchor stiffness is given as n * A_s (mm²).
TPlateModel Model(TOutline outline, std::vector<TAnchorPoint> anchors, double nAs = 1000.0) {
    TPlateModel m;
    m.outline = std::move(outline);
    m.anchors = std::move(anchors);
    m.bedStiffness = 30000.0;
    m.anchorStiffness = nAs * m.bedStiffness;
    return m;
}

// Anchor layouts of the layout codes, spacings 150 (x = +-75) unless said.
const std::vector<TAnchorPoint> One = {{0, 0}};
const std::vector<TAnchorPoint> TwoSide = {{-75, 0}, {75, 0}};
const std::vector<TAnchorPoint> Four = {{-75, 75}, {75, 75}, {-75, -75}, {75, -75}};
const std::vector<TAnchorPoint> Six = {{-75, 100}, {75, 100}, {-75, 0}, {75, 0}, {-75, -100}, {75, -100}};

TLoads Load(double n, double vy, double vz, double mx, double my, double mz) {
    return {n, vy, vz, mx, my, mz};
}

// The anchor tensions of a solved combination and the bed pressure under it: each resultant
// and its moments about the origin.
struct TResultants {
    double t = 0, ty = 0, tz = 0; // anchor tensions
    double c = 0, cy = 0, cz = 0; // bed pressure
};

TResultants Resultants(const TPlateModel& m, const TTensionResult& r) {
    const TOutline pressed = ClipHalfPlane(NormalizedOutline(m.outline), r.plane.w0, r.plane.a, r.plane.b);
    const TAreaMoments a = PolygonMoments(pressed);
    TResultants s;
    // Bed pressure E_c * (-w): resultant and its moments.
    s.c = -m.bedStiffness * (r.plane.w0 * a.area + r.plane.a * a.sy + r.plane.b * a.sz);
    s.cy = -m.bedStiffness * (r.plane.w0 * a.sy + r.plane.a * a.syy + r.plane.b * a.syz);
    s.cz = -m.bedStiffness * (r.plane.w0 * a.sz + r.plane.a * a.syz + r.plane.b * a.szz);
    for (size_t i = 0; i < m.anchors.size(); ++i) {
        s.t += r.tension[i];
        s.ty += r.tension[i] * m.anchors[i].y;
        s.tz += r.tension[i] * m.anchors[i].z;
    }
    return s;
}

// Sum of the anchor tensions minus the bed resultant, and the moments of both about the origin,
// compared with the loads (moments of N at the load point included).
void ExpectEquilibrium(const TPlateModel& m, const TLoads& l, const TTensionResult& r) {
    for (size_t i = 0; i < m.anchors.size(); ++i) EXPECT_GE(r.tension[i], 0.0);
    const auto [t, ty, tz, c, cy, cz] = Resultants(m, r);
    const double scale = 1.0 + std::fabs(l.N) + (std::fabs(l.My) + std::fabs(l.Mz)) / 100.0;
    EXPECT_NEAR(t - c, l.N, 1e-6 * scale);
    EXPECT_NEAR(tz - cz, l.My + m.loadPoint.z * l.N, 1e-4 * scale);
    EXPECT_NEAR(-(ty - cy), l.Mz - m.loadPoint.y * l.N, 1e-4 * scale);
    EXPECT_NEAR(r.compression, c, 1e-6 * scale);
}

// The largest unbalanced part of N, M_y and M_z (the moments divided by the plate's half size
// h) that the anchor tensions and the bed pressure of a solved combination leave, as a fraction
// of the largest of the loads in the same form.
double Unbalance(const TPlateModel& m, const TLoads& l, const TTensionResult& r, double h) {
    const auto [t, ty, tz, c, cy, cz] = Resultants(m, r);
    const double my = l.My + m.loadPoint.z * l.N, mz = l.Mz - m.loadPoint.y * l.N;
    const double loads = std::max({std::fabs(l.N), std::fabs(my) / h, std::fabs(mz) / h});
    const double left =
        std::max({std::fabs(t - c - l.N), std::fabs(tz - cz - my) / h, std::fabs(-(ty - cy) - mz) / h});
    return left / loads;
}

} // namespace

// ---- polygon helpers ----

TEST(AnchorForcesPolygon, MomentsOfARectangle) {
    // 300 x 200 rectangle about its centre: A = 60000, I_yy = h b³/12, I_zz = b h³/12.
    const TAreaMoments m = PolygonMoments(NormalizedOutline(Rect(300, 200)));
    EXPECT_DOUBLE_EQ(m.area, 60000.0);
    EXPECT_NEAR(m.sy, 0.0, 1e-6);
    EXPECT_NEAR(m.sz, 0.0, 1e-6);
    EXPECT_NEAR(m.syy, 200.0 * 300.0 * 300.0 * 300.0 / 12.0, 1e-3);
    EXPECT_NEAR(m.szz, 300.0 * 200.0 * 200.0 * 200.0 / 12.0, 1e-3);
    EXPECT_NEAR(m.syz, 0.0, 1e-3);
}

TEST(AnchorForcesPolygon, ClipAndChord) {
    const TOutline r = NormalizedOutline(Rect(300, 200));
    // Keep y <= 50: a 200 x 200 part from y = -150 to 50, centroid y = -50.
    const TAreaMoments m = PolygonMoments(ClipHalfPlane(r, -50.0, 1.0, 0.0));
    EXPECT_NEAR(m.area, 40000.0, 1e-6);
    EXPECT_NEAR(m.sy / m.area, -50.0, 1e-9);
    // Product moment of the quarter y > 0, z > 0: (150²/2)(100²/2).
    const TAreaMoments q = PolygonMoments(ClipHalfPlane(ClipHalfPlane(r, 0, -1, 0), 0, 0, -1));
    EXPECT_NEAR(q.syz, 150.0 * 150.0 / 2 * 100.0 * 100.0 / 2, 1e-3);
    EXPECT_DOUBLE_EQ(ChordLength(r, true, 50.0), 200.0);
    EXPECT_DOUBLE_EQ(ChordLength(r, false, -20.0), 300.0);
    EXPECT_DOUBLE_EQ(ChordLength(r, true, 200.0), 0.0);
    // Rhombus of diameter 200: the chord at y = 50 is 100 long.
    EXPECT_NEAR(ChordLength(NormalizedOutline(Shape(40, 200, 0)), true, 50.0), 100.0, 1e-9);
}

TEST(AnchorForcesPolygon, OutlinesOfTheShapes) {
    struct Row {
        int code;
        size_t points;     // as built (closed shapes repeat the first point)
        double area;       // of the polygon
        double flatAcross; // chord through the centre across y, -1 = not checked
    };
    const double w = 300, h = 200, pi = std::acos(-1.0);
    const Row rows[] = {
        {6, 4, w * h, h},
        {20, 33, 32.0 / 2 * (w / 2) * (w / 2) * std::sin(2 * pi / 32), -1},
        {30, 32, 31.0 / 2 * (w / 2) * (h / 2) * std::sin(2 * pi / 31), -1},
        {40, 5, w * w / 2, w},
        {50, 9, 2.0 * w * w * (std::sqrt(2.0) - 1.0), w},                // octagon, flats w apart
        {60, 7, std::sqrt(3.0) / 2.0 * w * w, 2.0 * w / std::sqrt(3.0)}, // upright hexagon
        {70, 7, 3.0 * std::sqrt(3.0) / 8.0 * w * w, std::sqrt(3.0) / 2.0 * w},
    };
    for (const auto& r : rows) {
        const TOutline o = Shape(r.code, w, h);
        EXPECT_EQ(o.size(), r.points) << r.code;
        EXPECT_NEAR(PolygonMoments(NormalizedOutline(o)).area, r.area, 1e-6 * r.area) << r.code;
        if (r.flatAcross > 0) {
            EXPECT_NEAR(ChordLength(NormalizedOutline(o), true, 0.0), r.flatAcross, 1e-9 * w) << r.code;
        }
    }
    EXPECT_TRUE(Shape(0, w, h).empty());
    EXPECT_TRUE(Shape(80, w, h).empty());
    // The ellipse starts at the top and runs counter-clockwise.
    const TOutline e = Shape(33, w, h);
    EXPECT_NEAR(e.front().y, 0.0, 1e-12);
    EXPECT_NEAR(e.front().z, 100.0, 1e-12);
    EXPECT_LT(e[1].y, 0.0);
}

TEST(AnchorForcesPolygon, SlottedHoleBits) {
    // Bit n - 1 along y, bit n + 5 along z.
    EXPECT_TRUE(SlottedAlongY(0b1, 1));
    EXPECT_FALSE(SlottedAlongZ(0b1, 1));
    EXPECT_TRUE(SlottedAlongZ(1 << 6, 1));
    EXPECT_TRUE(SlottedAlongY(1 << 5, 6));
    EXPECT_TRUE(SlottedAlongZ(1 << 11, 6));
    EXPECT_FALSE(SlottedAlongY(-1, 7));
    EXPECT_FALSE(SlottedAlongY(-1, 0));
}

// ---- tension ----

TEST(AnchorForcesTension, CentricTension) {
    struct Row {
        const char* name;
        std::vector<TAnchorPoint> anchors;
        double n;
        double each;
    };
    const Row rows[] = {
        {"one anchor", One, 10000, 10000},     {"two anchors", TwoSide, 10000, 5000},
        {"four anchors", Four, 36000, 9000},   {"six anchors", Six, 60000, 10000},
        {"compression only", Four, -50000, 0},
    };
    for (const auto& r : rows) {
        const TPlateModel m = Model(Rect(250, 300), r.anchors);
        const TLoads l = Load(r.n, 0, 0, 0, 0, 0);
        const TTensionResult t = SolveTension(m, l);
        ASSERT_EQ(t.failure, TFailure::None) << r.name;
        for (double each : t.tension) EXPECT_NEAR(each, r.each, 1e-6 * std::fabs(r.n)) << r.name;
        EXPECT_NEAR(t.compression, r.n < 0 ? -r.n : 0.0, 1e-6 * std::fabs(r.n)) << r.name;
        ExpectEquilibrium(m, l, t);
    }
}

TEST(AnchorForcesTension, SmallEccentricityLiftsThePlateOff) {
    // Four anchors at (+-75, +-75), N = 40 kN with an eccentricity of 30 mm: all anchors in
    // tension, T = N/4 +- M*75 / (4 * 75²) = 10000 +- 4000; at the plate edge (125 mm) the
    // plane is still positive (30 <= 75²/125 = 45), so the concrete takes nothing.
    struct Row {
        const char* name;
        TLoads loads;
        TPlatePoint loadPoint;
        double expected[4];
    };
    const Row rows[] = {
        {"M_y lifts the top", Load(40000, 0, 0, 0, 1.2e6, 0), {0, 0}, {14000, 14000, 6000, 6000}},
        {"M_z lifts the left", Load(40000, 0, 0, 0, 0, 1.2e6), {0, 0}, {14000, 6000, 14000, 6000}},
        {"negative M_y", Load(40000, 0, 0, 0, -1.2e6, 0), {0, 0}, {6000, 6000, 14000, 14000}},
        {"N above the top row axis", Load(40000, 0, 0, 0, 0, 0), {0, 30}, {14000, 14000, 6000, 6000}},
        {"N right of the centre", Load(40000, 0, 0, 0, 0, 0), {30, 0}, {6000, 14000, 6000, 14000}},
    };
    for (const auto& r : rows) {
        TPlateModel m = Model(Rect(250, 250), Four);
        m.loadPoint = r.loadPoint;
        const TTensionResult t = SolveTension(m, r.loads);
        ASSERT_EQ(t.failure, TFailure::None) << r.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(t.tension[i], r.expected[i], 1e-6) << r.name << " anchor " << i;
        EXPECT_NEAR(t.compression, 0.0, 1e-6) << r.name;
        ExpectEquilibrium(m, r.loads, t);
    }
}

TEST(AnchorForcesTension, MomentWithCompressionZone) {
    // Plate 300 x 300, two anchors 200 apart, bending about one axis: a cracked section of
    // width b = 300 with anchors at depths d1 = 250 and d2 = 50 from the pressed edge,
    // n*A_s per anchor. Neutral axis depth x from b x²/2 = sum n A_s (d_i - x) over the anchors
    // below it; moment about the bed resultant (at x/3): M = sum T_i (d_i - x/3).
    //  n A_s = 20000: x = 127.698 > 50, the near anchor lies in the pressed zone and takes
    //    nothing: T1 = M / (250 - x/3) = 96416.27 N for M = 20 kNm.
    //  n A_s = 1000: x = 38.549 < 50, both anchors in tension, T_i ~ (d_i - x):
    //    T1 = 83625.24 N, T2 = 4528.72 N, C = 88153.96 N.
    struct Row {
        const char* name;
        std::vector<TAnchorPoint> anchors;
        double nAs;
        TLoads loads;
        double far, nearer, compression; // far = the anchor at depth 250
        int farIndex;
    };
    const std::vector<TAnchorPoint> column = {{0, 100}, {0, -100}}; // code 3: top, bottom
    const std::vector<TAnchorPoint> row = {{-100, 0}, {100, 0}};    // code 2: left, right
    const Row rows[] = {
        {"M_y, one anchor pressed", column, 20000, Load(0, 0, 0, 0, 2e7, 0), 96416.27092, 0, 96416.27092, 0},
        {"M_y, both pulled", column, 1000, Load(0, 0, 0, 0, 2e7, 0), 83625.23556, 4528.72357, 88153.95913, 0},
        {"-M_y lifts the bottom", column, 20000, Load(0, 0, 0, 0, -2e7, 0), 96416.27092, 0, 96416.27092, 1},
        {"M_z lifts the left", row, 20000, Load(0, 0, 0, 0, 0, 2e7), 96416.27092, 0, 96416.27092, 0},
        {"-M_z lifts the right", row, 1000, Load(0, 0, 0, 0, 0, -2e7), 83625.23556, 4528.72357, 88153.95913,
         1},
    };
    for (const auto& r : rows) {
        const TPlateModel m = Model(Rect(300, 300), r.anchors, r.nAs);
        const TTensionResult t = SolveTension(m, r.loads);
        ASSERT_EQ(t.failure, TFailure::None) << r.name;
        EXPECT_NEAR(t.tension[r.farIndex], r.far, 1e-3) << r.name;
        EXPECT_NEAR(t.tension[1 - r.farIndex], r.nearer, 1e-3) << r.name;
        EXPECT_NEAR(t.compression, r.compression, 1e-3) << r.name;
        ExpectEquilibrium(m, r.loads, t);
    }
}

TEST(AnchorForcesTension, LargeMomentLiftsOneSide) {
    // Four anchors (+-75, +-75) on 250 x 250, n A_s = 5000 each, N = 40 kN, M_y = 12 kNm
    // (eccentricity 300 mm): the plate lifts off at the top and presses at the bottom.
    // With the bottom row in the pressed zone: T (200 - x/3) = M_y + N (125 - x/3),
    // C = T - N, T / C = 2 n A_s (200 - x) / (125 x²); x = 75 satisfies both:
    // T = 1.6e7 / 175 = 91428.57 (45714.29 per anchor), C = 51428.57.
    const TPlateModel m = Model(Rect(250, 250), Four, 5000);
    const TLoads l = Load(40000, 0, 0, 0, 1.2e7, 0);
    const TTensionResult t = SolveTension(m, l);
    ASSERT_EQ(t.failure, TFailure::None);
    EXPECT_NEAR(t.tension[0], 45714.28571, 1e-3);
    EXPECT_NEAR(t.tension[1], 45714.28571, 1e-3);
    EXPECT_EQ(t.tension[2], 0.0);
    EXPECT_EQ(t.tension[3], 0.0);
    EXPECT_NEAR(t.compression, 51428.57143, 1e-3);
    // Neutral axis 75 mm above the bottom edge.
    EXPECT_NEAR(-t.plane.w0 / t.plane.b, -125.0 + 75.0, 1e-6);
    ExpectEquilibrium(m, l, t);
}

TEST(AnchorForcesTension, EquilibriumOnEveryShape) {
    // Mixed loads on every plate shape: tensions never negative, forces and moments balance.
    const TLoads loads[] = {Load(30000, 0, 0, 0, 8e6, -5e6), Load(-80000, 0, 0, 0, 1.5e7, 4e6),
                            Load(0, 0, 0, 0, -3e6, 9e6), Load(120000, 0, 0, 0, 0, 0)};
    for (int code : {6, 23, 33, 43, 53, 63, 73}) {
        for (const auto& l : loads) {
            TPlateModel m = Model(Shape(code, 320, 260), Four, 3000);
            m.loadPoint = {10, -20};
            const TTensionResult t = SolveTension(m, l);
            ASSERT_EQ(t.failure, TFailure::None) << code;
            ExpectEquilibrium(m, l, t);
        }
    }
}

// Extreme ratios of anchor to concrete stiffness. Soft anchors on stiff concrete (E_s A_s =
// 1000 N/mm² * 100 mm², E_c = 3e7 N/mm²): the compression zone is a fraction of a millimetre
// deep at the bottom edge of the 300 x 300 plate, so under M_y = 1e7 Nmm the plate turns about
// that edge: the anchors at z = 75 stretch 225 / 75 = 3 times as far as those at z = -75, and
// 2 T (225 + 75 / 3) = 1e7 gives T = 20000 N above and 6666.7 N below.
TEST(AnchorForcesTension, SoftAnchorsOnStiffConcrete) {
    TPlateModel m = Model(Rect(300, 300), Four);
    m.bedStiffness = 3e7;
    m.anchorStiffness = 1000.0 * 100.0;
    const TTensionResult t = SolveTension(m, Load(0, 0, 0, 0, 1e7, 0));
    ASSERT_EQ(t.failure, TFailure::None);
    const double expected[] = {20000.0, 20000.0, 6666.67, 6666.67}; // Four: top left, top right, ...
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(t.tension[i], expected[i], 0.002 * expected[i]) << i;
    EXPECT_NEAR(t.compression, 53333.3, 0.002 * 53333.3);
    // The zone is thin: the neutral axis lies within a millimetre of the bottom edge.
    EXPECT_NEAR(-t.plane.w0 / t.plane.b, -150.0, 1.0);
}

// Every ratio n E_s A_s / (E_c A) from 1e-12 to 1e8 converges and balances the loads; loads that
// a solution carries are never marked as not carried.
TEST(AnchorForcesTension, ConvergesForAnyPositiveStiffnesses) {
    const TLoads loads[] = {Load(0, 0, 0, 0, 1e7, 0), Load(20000, 0, 0, 0, 5e6, -3e6),
                            Load(-50000, 0, 0, 0, 8e6, 2e6), Load(-1000, 0, 0, 0, 0, 0)};
    const double area = 300.0 * 300.0;
    for (double ratio = 1e-12; ratio <= 1e8; ratio *= 10.0) {
        for (const auto& l : loads) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + ", N " + std::to_string(l.N));
            TPlateModel m = Model(Rect(300, 300), Four);
            m.bedStiffness = 3e4;
            m.anchorStiffness = ratio * m.bedStiffness * area / 4.0;
            const TTensionResult t = SolveTension(m, l);
            ASSERT_EQ(t.failure, TFailure::None);
            double sum = 0;
            for (double each : t.tension) sum += each;
            EXPECT_NEAR(sum - t.compression, l.N, 1e-5 * (1.0 + std::fabs(l.N) + std::fabs(l.My) / 100.0));
        }
    }
}

TEST(AnchorForcesTension, Failures) {
    TPlateModel m = Model(Rect(250, 250), {});
    EXPECT_EQ(SolveTension(m, Load(1000, 0, 0, 0, 0, 0)).failure, TFailure::NoAnchors);
    m = Model(Rect(250, 250), Four);
    m.anchorStiffness = 0;
    EXPECT_EQ(SolveTension(m, Load(1000, 0, 0, 0, 0, 0)).failure, TFailure::NoStiffness);
    // A plate without area cannot press on the concrete.
    m = Model(Rect(250, 0), Four);
    const TTensionResult t = SolveTension(m, Load(-1000, 0, 0, 0, 0, 0));
    EXPECT_EQ(t.failure, TFailure::Equilibrium);
    for (double each : t.tension) EXPECT_EQ(each, 0.0);
}

// Anchors on the plate's edge: the bed presses only inside the outline, so a resultant that would
// need it to press beyond the anchors' edge (or on that edge alone) cannot be carried, and one
// that the anchors carry alone can.
TEST(AnchorForcesTension, AnchorsOnTheEdge) {
    struct Row {
        const char* name;
        std::vector<TAnchorPoint> anchors;
        TPlatePoint loadPoint;
        TLoads loads;
        TFailure failure;
        std::vector<double> tension; // when carried
    };
    const std::vector<TAnchorPoint> oneOnEdge = {{125, 0}};
    const std::vector<TAnchorPoint> twoOnEdge = {{125, 75}, {125, -75}};
    const Row rows[] = {
        {"one anchor on the edge, pull at the centre",
         oneOnEdge,
         {0, 0},
         Load(10200, 0, 0, 0, 0, 0),
         TFailure::Equilibrium,
         {}},
        {"one anchor on the edge, pull and torsion",
         oneOnEdge,
         {0, 0},
         Load(10200, 0, 0, 5e5, 0, 0),
         TFailure::Equilibrium,
         {}},
        {"one anchor on the edge, pull at the anchor",
         oneOnEdge,
         {125, 0},
         Load(10200, 0, 0, 0, 0, 0),
         TFailure::None,
         {10200}},
        // M_z > 0 lifts the left edge: only anchors left of the pressed zone could hold it down.
        {"two anchors on one edge, moment lifting the far edge",
         twoOnEdge,
         {0, 0},
         Load(0, 0, 0, 0, 0, 5e6),
         TFailure::Equilibrium,
         {}},
        {"two anchors on one edge, pull on their line",
         twoOnEdge,
         {125, 0},
         Load(10000, 0, 0, 0, 0, 0),
         TFailure::None,
         {5000, 5000}},
        // The bed would have to press the edge line alone.
        {"two anchors on one edge, compression on their line",
         twoOnEdge,
         {125, 0},
         Load(-10000, 0, 0, 0, 0, 0),
         TFailure::Equilibrium,
         {}},
    };
    for (const auto& r : rows) {
        TPlateModel m = Model(Rect(250, 250), r.anchors);
        m.loadPoint = r.loadPoint;
        const TTensionResult t = SolveTension(m, r.loads);
        ASSERT_EQ(t.failure, r.failure) << r.name;
        const TFailure combination = CalculateCombination(m, r.loads).failure;
        EXPECT_EQ(combination, r.failure) << r.name;
        if (r.failure == TFailure::Equilibrium) {
            // The case's message names the components that cannot be carried.
            EXPECT_EQ(ErrorMarkOf(combination).textId, TextId::GeneralCalculationError) << r.name;
            EXPECT_EQ(ErrorMarkOf(combination).argument, u"; N, My, Mz") << r.name;
        }
        ASSERT_EQ(t.tension.size(), r.anchors.size()) << r.name;
        for (size_t i = 0; i < r.anchors.size(); ++i)
            EXPECT_NEAR(t.tension[i], r.tension.empty() ? 0.0 : r.tension[i], 1e-6 * 10200)
                << r.name << ", " << i;
        if (r.failure == TFailure::None) ExpectEquilibrium(m, r.loads, t);
    }
    // A moment pressing the far edge is carried by the anchors and the bed together.
    TPlateModel m = Model(Rect(250, 250), twoOnEdge);
    const TLoads pressing = Load(0, 0, 0, 0, 0, -5e6);
    const TTensionResult t = SolveTension(m, pressing);
    ASSERT_EQ(t.failure, TFailure::None);
    EXPECT_GT(t.tension[0], 0.0);
    EXPECT_NEAR(t.tension[0], t.tension[1], 1e-6 * t.tension[0]);
    ExpectEquilibrium(m, pressing, t);
}

// Anchors on corners, on edges and beyond the outline under random loads: every combination is
// either carried with forces that balance the loads, or marked as not carried without forces.
TEST(AnchorForcesTension, AnchorsOnAndBeyondTheOutlineBalanceOrAreNotCarried) {
    enum class TPlace { Corners, Edges, Beyond, EdgesAndInside };
    struct Row {
        int code;
        double width, height;
        int anchors;
        TPlace place;
        double nAs;
    };
    const Row rows[] = {
        {1, 250, 250, 1, TPlace::Edges, 1000},           {1, 300, 200, 2, TPlace::Edges, 5000},
        {1, 300, 200, 2, TPlace::Corners, 1000},         {6, 400, 300, 3, TPlace::Edges, 100},
        {23, 300, 300, 2, TPlace::Corners, 1000},        {43, 400, 400, 3, TPlace::Corners, 20000},
        {53, 350, 350, 2, TPlace::Beyond, 1000},         {63, 300, 300, 4, TPlace::Edges, 1e-3},
        {73, 320, 260, 3, TPlace::EdgesAndInside, 1000}, {1, 250, 400, 1, TPlace::Beyond, 50},
    };
    std::mt19937 random(20240611);
    const auto unit = [&random] { return double(random()) / 4294967296.0; };
    for (const auto& r : rows) {
        TPlateModel m = Model(Shape(r.code, r.width, r.height), {}, r.nAs);
        const TOutline corners = NormalizedOutline(m.outline);
        for (int i = 0; i < r.anchors; ++i) {
            const TPlatePoint& p = corners[random() % corners.size()];
            const TPlatePoint& q = corners[(&p - corners.data() + 1) % corners.size()];
            const double along = r.place == TPlace::Corners ? 0.0 : unit();
            TAnchorPoint a{p.y + along * (q.y - p.y), p.z + along * (q.z - p.z)};
            if (r.place == TPlace::Beyond) a = {1.2 * a.y, 1.2 * a.z};
            if (r.place == TPlace::EdgesAndInside && i == 0) a = {0.5 * a.y, 0.5 * a.z};
            m.anchors.push_back(a);
        }
        const double h = 0.5 * std::max(r.width, r.height);
        int carried = 0;
        for (int k = 0; k < 20; ++k) {
            m.loadPoint = {(unit() - 0.5) * r.width, (unit() - 0.5) * r.height};
            const TLoads l = Load((unit() - 0.4) * 1e5, 0, 0, 0, (unit() - 0.5) * 1e7 * (k % 3 != 0),
                                  (unit() - 0.5) * 1e7 * (k % 4 != 0));
            SCOPED_TRACE("code " + std::to_string(r.code) + ", " + std::to_string(r.anchors) +
                         " anchors, load " + std::to_string(k));
            const TTensionResult t = SolveTension(m, l);
            if (t.failure == TFailure::Equilibrium) {
                for (double each : t.tension) EXPECT_EQ(each, 0.0);
                continue;
            }
            ASSERT_EQ(t.failure, TFailure::None);
            ++carried;
            for (double each : t.tension) EXPECT_GE(each, 0.0);
            EXPECT_LE(Unbalance(m, l, t, h), 1e-4);
        }
        // Pressing loads at least are carried: the row checks balanced forces, not refusals alone.
        EXPECT_GT(carried, 0) << "code " << r.code;
    }
}

// ---- shear and torsion ----

TEST(AnchorForcesShear, SharesAndTorsion) {
    struct Expected {
        double shearY, shearZ, torsionY, torsionZ;
    };
    struct Row {
        const char* name;
        std::vector<TAnchorPoint> anchors;
        TPlatePoint loadPoint;
        TLoads loads;
        std::vector<Expected> expected;
    };
    auto slotted = [](std::vector<TAnchorPoint> a, std::vector<int> alongY, std::vector<int> alongZ) {
        for (int i : alongY) a[i].slotY = true;
        for (int i : alongZ) a[i].slotZ = true;
        return a;
    };
    // Torsion on four anchors: J = 4 (75² + 75²) = 45000, M_x = 10 kNm:
    // 558 = -M_x z / J = -+16666.67, 559 = M_x y / J.
    const double q = 1e7 * 75 / 45000;
    // Top anchors slotted along y: V_y = 40 kN goes to the bottom row (20 kN each), acting
    // 75 mm above it: torsion -3e6 Nmm about (0, -75), J = 4 * 75² (z forces only):
    // 559 = -3e6 * y / 22500 = -+10000.
    const Row rows[] = {
        {"V_y on four",
         Four,
         {0, 0},
         Load(0, 40000, 0, 0, 0, 0),
         {{1e4, 0, 0, 0}, {1e4, 0, 0, 0}, {1e4, 0, 0, 0}, {1e4, 0, 0, 0}}},
        {"V_z on four",
         Four,
         {0, 0},
         Load(0, 0, -20000, 0, 0, 0),
         {{0, -5e3, 0, 0}, {0, -5e3, 0, 0}, {0, -5e3, 0, 0}, {0, -5e3, 0, 0}}},
        {"V_y and V_z on six",
         Six,
         {0, 0},
         Load(0, 6000, 12000, 0, 0, 0),
         {{1e3, 2e3, 0, 0},
          {1e3, 2e3, 0, 0},
          {1e3, 2e3, 0, 0},
          {1e3, 2e3, 0, 0},
          {1e3, 2e3, 0, 0},
          {1e3, 2e3, 0, 0}}},
        {"torsion on four",
         Four,
         {0, 0},
         Load(0, 0, 0, 1e7, 0, 0),
         {{0, 0, -q, -q}, {0, 0, -q, q}, {0, 0, q, -q}, {0, 0, q, q}}},
        {"top row slotted along y",
         slotted(Four, {0, 1}, {}),
         {0, 0},
         Load(0, 40000, 0, 0, 0, 0),
         {{0, 0, 0, 1e4}, {0, 0, 0, -1e4}, {2e4, 0, 0, 1e4}, {2e4, 0, 0, -1e4}}},
        {"slotted, shear on the row's axis",
         slotted(Four, {0, 1}, {}),
         {0, -75},
         Load(0, 40000, 0, 0, 0, 0),
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {2e4, 0, 0, 0}, {2e4, 0, 0, 0}}},
        {"slotted along z, V_y unaffected",
         slotted(Four, {}, {0, 1, 2, 3}),
         {0, 0},
         Load(0, 40000, 0, 0, 0, 0),
         {{1e4, 0, 0, 0}, {1e4, 0, 0, 0}, {1e4, 0, 0, 0}, {1e4, 0, 0, 0}}},
        // Two anchors side by side, both slotted along y: M_x = 1.5 kNm by z forces only,
        // J = 2 * 75² = 11250: 559 = 1.5e6 * (-+75) / 11250 = -+10000.
        {"torsion on two slotted anchors",
         slotted(TwoSide, {0, 1}, {}),
         {0, 0},
         Load(0, 0, 0, 1.5e6, 0, 0),
         {{0, 0, 0, -1e4}, {0, 0, 0, 1e4}}},
        {"one anchor within 0.01 mm of the axis",
         One,
         {0, 0.005},
         Load(0, 1000, 0, 0, 0, 0),
         {{1000, 0, 0, 0}}},
        // V_z acting 40 mm right of the anchor group's centre: torsion 40 * 9000 about the
        // centre, J = 45000: 558 = -3.6e5 z / J = -+600, 559 = 3.6e5 y / J = +-600.
        {"eccentric V_z on four",
         Four,
         {40, 0},
         Load(0, 0, 9000, 0, 0, 0),
         {{0, 2250, -600, -600}, {0, 2250, -600, 600}, {0, 2250, 600, -600}, {0, 2250, 600, 600}}},
    };
    for (const auto& r : rows) {
        TPlateModel m = Model(Rect(250, 250), r.anchors);
        m.loadPoint = r.loadPoint;
        const TShearResult s = SolveShear(m, r.loads);
        ASSERT_EQ(s.failure, TFailure::None) << r.name;
        ASSERT_EQ(s.forces.size(), r.expected.size()) << r.name;
        for (size_t i = 0; i < r.expected.size(); ++i) {
            const auto& e = r.expected[i];
            const auto& f = s.forces[i];
            EXPECT_NEAR(f.shearY, e.shearY, 1e-6) << r.name << " anchor " << i;
            EXPECT_NEAR(f.shearZ, e.shearZ, 1e-6) << r.name << " anchor " << i;
            EXPECT_NEAR(f.torsionY, e.torsionY, 1e-6) << r.name << " anchor " << i;
            EXPECT_NEAR(f.torsionZ, e.torsionZ, 1e-6) << r.name << " anchor " << i;
            EXPECT_NEAR(f.Shear(), std::hypot(e.shearY + e.torsionY, e.shearZ + e.torsionZ), 1e-6);
        }
    }
}

TEST(AnchorForcesShear, TorsionMagnitudeOnFourAnchors) {
    // 10 kNm on four anchors at radius 106.07 mm: V = M r / sum r² = 23570.23 N each.
    const TShearResult s = SolveShear(Model(Rect(250, 250), Four), Load(0, 0, 0, 1e7, 0, 0));
    ASSERT_EQ(s.failure, TFailure::None);
    for (const auto& f : s.forces) EXPECT_NEAR(f.Shear(), 1e7 * std::hypot(75.0, 75.0) / 45000.0, 1e-6);
}

TEST(AnchorForcesShear, LoadsThatCannotBeCarried) {
    struct Row {
        const char* name;
        std::vector<TAnchorPoint> anchors;
        TPlatePoint loadPoint;
        TLoads loads;
        TFailure failure;
    };
    auto allSlotted = [](std::vector<TAnchorPoint> a, bool y, bool z) {
        for (auto& p : a) {
            p.slotY = y;
            p.slotZ = z;
        }
        return a;
    };
    const Row rows[] = {
        {"V_y, every hole slotted along y",
         allSlotted(Four, true, false),
         {0, 0},
         Load(0, 100, 0, 0, 0, 0),
         TFailure::ShearY},
        {"V_z, every hole slotted along z",
         allSlotted(Six, false, true),
         {0, 0},
         Load(0, 0, -100, 0, 0, 0),
         TFailure::ShearZ},
        {"torsion on one anchor", One, {0, 0}, Load(0, 0, 0, 5e5, 0, 0), TFailure::Torsion},
        {"V_y beside a single anchor", One, {0, 50}, Load(0, 1000, 0, 0, 0, 0), TFailure::Torsion},
        // Two anchors one above the other, the top one slotted along y: V_y goes to the bottom
        // anchor alone, which lies 100 mm off the shear line.
        {"V_y off the only y anchor",
         [] {
             std::vector<TAnchorPoint> a = {{0, 100}, {0, -100}};
             a[0].slotY = true;
             return a;
         }(),
         {0, 0},
         Load(0, 1000, 0, 0, 0, 0),
         TFailure::Torsion},
    };
    for (const auto& r : rows) {
        TPlateModel m = Model(Rect(250, 250), r.anchors);
        m.loadPoint = r.loadPoint;
        EXPECT_EQ(SolveShear(m, r.loads).failure, r.failure) << r.name;
        EXPECT_EQ(CalculateCombination(m, r.loads).failure, r.failure) << r.name;
    }
    // Without load in the blocked direction nothing fails.
    EXPECT_EQ(
        SolveShear(Model(Rect(250, 250), allSlotted(Four, true, true)), Load(5000, 0, 0, 0, 0, 0)).failure,
        TFailure::None);
}

// ---- plate thickness ----

TEST(AnchorForcesPlate, RequiredThickness) {
    // Profile 100 x 100 in the middle of the plate.
    // (a) Two anchors at (+-100, 0) on 300 x 200, N = 20 kN: 10 kN per anchor, 50 mm beyond
    //     the face y = 50: M = 5e5 Nmm over the plate height 200: t = sqrt(6 M / (200 f_y)).
    // (b) One anchor in the middle of 200 x 200, N = -100 kN: bed pressure 2.5 N/mm², a
    //     cantilever of 50 mm and width 200: M = 2.5 * 200 * 50² / 2 = 625000 Nmm.
    struct Row {
        const char* name;
        TOutline outline;
        std::vector<TAnchorPoint> anchors;
        double n;
        double fy;
        bool profile;
        double expected;
    };
    const Row rows[] = {
        {"anchors beyond the face, S235",
         Rect(300, 200),
         {{-100, 0}, {100, 0}},
         20000,
         235,
         true,
         std::sqrt(6 * 5e5 / (200 * 235.0))},
        {"anchors beyond the face, S355",
         Rect(300, 200),
         {{-100, 0}, {100, 0}},
         20000,
         355,
         true,
         std::sqrt(6 * 5e5 / (200 * 355.0))},
        {"bed pressure", Rect(200, 200), One, -100000, 235, true, std::sqrt(6 * 625000 / (200 * 235.0))},
        {"no profile", Rect(300, 200), {{-100, 0}, {100, 0}}, 20000, 235, false, 0.0},
        {"no load", Rect(300, 200), {{-100, 0}, {100, 0}}, 0, 235, true, 0.0},
    };
    for (const auto& r : rows) {
        TPlateModel m = Model(r.outline, r.anchors);
        m.hasProfile = r.profile;
        m.profile = {-50, 50, -50, 50};
        m.yieldStrength = r.fy;
        const TCombinationResult c = CalculateCombination(m, Load(r.n, 0, 0, 0, 0, 0));
        ASSERT_EQ(c.failure, TFailure::None) << r.name;
        EXPECT_NEAR(c.requiredThickness, r.expected, 1e-9) << r.name;
    }
}

TEST(AnchorForcesPlate, AnchorsAndBedOnOneCantileverOffsetEachOther) {
    // One anchor at (100, 0) on 300 x 200, profile 100 x 100 in the middle, N = -60 kN at the
    // profile: the plate presses everywhere (the anchor takes nothing) with 1 N/mm², the
    // cantilever beyond y = 50 (100 long, 200 wide) carries M = 1 * 200 * 100² / 2 = 1e6 Nmm.
    TPlateModel m = Model(Rect(300, 200), {{100, 0}});
    m.hasProfile = true;
    m.profile = {-50, 50, -50, 50};
    const TCombinationResult c = CalculateCombination(m, Load(-60000, 0, 0, 0, 0, 0));
    ASSERT_EQ(c.failure, TFailure::None);
    EXPECT_NEAR(c.forces[0].tension, 0.0, 1e-9);
    EXPECT_NEAR(c.requiredThickness, std::sqrt(6 * 1e6 / (200 * 235.0)), 1e-9);
}

TEST(AnchorForcesCombination, NumbersThatAreNotFinite) {
    const double nan = std::nan("");
    const TPlateModel sound = Model(Rect(250, 250), Four);
    EXPECT_EQ(CalculateCombination(sound, Load(nan, 0, 0, 0, 0, 0)).failure, TFailure::InvalidInput);
    EXPECT_EQ(CalculateCombination(sound, Load(0, 0, INFINITY, 0, 0, 0)).failure, TFailure::InvalidInput);
    TPlateModel m = sound;
    m.anchors[2].z = nan;
    EXPECT_EQ(CalculateCombination(m, Load(1000, 0, 0, 0, 0, 0)).failure, TFailure::InvalidInput);
    EXPECT_EQ(CalculateCombination(sound, Load(1000, 0, 0, 0, 0, 0)).failure, TFailure::None);
}
