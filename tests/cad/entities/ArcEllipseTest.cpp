// Arc and ellipse: outlines, snap points, click tests, drawing on the recorder.
#include "cad/entities/CADArc.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

// Angles are given to the arc and ellipse in radians; kDeg converts degrees.
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

class ArcTest : public ShapesFixture {
protected:
    // The start and end angles are in radians around the origin in the XY plane; a nonzero
    // thickness raises walls along the Z axis.
    TArc_* AddArc(double start, double end, double radius, double thickness = 0) {
        auto* a = new TArc_(1, 1.0, true, ZAxis3D, thickness, start, end, Origin3D, radius, 0, 0, 0, &List,
                            ekArc, "");
        List.Add(a);
        return a;
    }
    // major is the major axis vector from the centre, and ratio is minor length over major length;
    // with (10, 0, 0) and 0.5 the semi-axes are 10 and 5.
    TEllipse_* AddEllipse(double start, double end, TPoint3D major, double ratio) {
        auto* e = new TEllipse_(1, 1.0, true, ZAxis3D, 0, start, end, Origin3D, major, ratio, 0, 0, 0, &List,
                                ekEllipse, "");
        List.Add(e);
        return e;
    }
    // One snap at the world point (x, y) seen from above.
    TCAD_SnapState SnapAt(TCAD_Entity* e, int16_t modes, double x, double y) {
        // Snap reads the enabled modes from the document globals, so they are set before every
        // snap.
        Doc.Globals->SetSnapModes(modes);
        TCAD_SnapState s;
        e->Snap(TopPixel(x, y), Top(), s);
        return s;
    }
};

TEST_F(ArcTest, SnapPointsOfAQuarterArc) {
    TArc_* a = AddArc(0, kPi / 2, 10);
    // m = 10/√2 ≈ 7.071 puts the cursor on the 45° point, the middle of the quarter arc.
    const double m = 10 / std::sqrt(2.0);
    struct Row {
        const char* name;
        int16_t modes;
        double x, y;
        int32_t mode;
        TPoint3D want;
    };
    const Row rows[] = {
        {"end point at the start", 1, 10, 0.2, 1, {10, 0, 0}},
        {"end point at the end", 1, 0.2, 10, 1, {0, 10, 0}},
        {"mid point", 2, m, m, 2, {m, m, 0}},
        {"centre, offered from the arc", 4, m, m, 4, {0, 0, 0}},
        {"quadrant at 0 degrees", 16, 10, 0.2, 16, {10, 0, 0}},
        {"quadrant at 90 degrees", 16, 0.2, 10, 16, {0, 10, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TCAD_SnapState s = SnapAt(a, r.modes, r.x, r.y);
        ASSERT_EQ(s.Entity, a);
        EXPECT_EQ(s.Mode, r.mode);
        ExpectPoint(s.Point, r.want, 1e-5);
        // Exactly one candidate per snap shows that only the enabled mode produced a point.
        ASSERT_EQ(s.Candidates.size(), 1u);
    }
}

TEST_F(ArcTest, EqualAnglesOfferNothing) {
    // Equal start and end angles give a zero sweep, so even with every mode enabled nothing is
    // offered.
    TArc_* a = AddArc(1, 1, 10);
    const TCAD_SnapState s = SnapAt(a, 255, 10 * std::cos(1.0), 10 * std::sin(1.0));
    EXPECT_EQ(s.Entity, nullptr);
    EXPECT_TRUE(s.Candidates.empty());
}

TEST_F(ArcTest, MidPointOfAnArcOverZeroLiesAtZero) {
    // 350 to 10 degrees: the middle is 0 degrees, not 180.
    TArc_* a = AddArc(350 * kDeg, 10 * kDeg, 10);
    const TCAD_SnapState s = SnapAt(a, 2, 10, 0);
    ASSERT_EQ(s.Entity, a);
    ExpectPoint(s.Point, {10, 0, 0}, 1e-9);
    // Its only quadrant point is at 0 degrees too.
    const TCAD_SnapState q = SnapAt(a, 16, 10, 0.3);
    ASSERT_EQ(q.Entity, a);
    ExpectPoint(q.Point, {10, 0, 0}, 1e-9);
    // Its outline runs through 0 degrees.
    ASSERT_GE(a->Outline.size(), 4u);
    ExpectPoint(a->Outline.front(), {10 * std::cos(350 * kDeg), 10 * std::sin(350 * kDeg), 0}, 1e-5);
    ExpectPoint(a->Outline.back(), {10 * std::cos(10 * kDeg), 10 * std::sin(10 * kDeg), 0}, 1e-5);
    // The smallest x on the short way is 10·cos 10° ≈ 9.848; an outline through 180° would reach x
    // = -10.
    for (const TPoint3D& p : a->Outline) EXPECT_GT(p.x, 9.8);
}

TEST_F(ArcTest, DrawsAStripAndTwoSidedWalls) {
    TArc_* a = AddArc(0, kPi / 2, 10, 5);
    Draw(a);
    const auto strips = Primitives(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].size(), a->Outline.size());
    // One wall (front and back strip) per outline segment.
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 2 * (a->Outline.size() - 1));
    TPoint3D mx{-1e9, -1e9, -1e9}, mn{1e9, 1e9, 1e9};
    ASSERT_TRUE(a->GetBounds(mx, mn));
    EXPECT_NEAR(mx.x, 10, 1e-5);
    EXPECT_NEAR(mx.y, 10, 1e-5);
    EXPECT_NEAR(mx.z, 5, 1e-12);
    EXPECT_NEAR(mn.x, 0, 1e-5);
    EXPECT_NEAR(mn.z, 0, 1e-12);
    // An arc bounds no area, so a click inside the quarter sector does not hit it.
    EXPECT_FALSE(a->ContainsPoint(TopPixel(5, 5), Top()));
}

TEST_F(ArcTest, WallTextureRunsAlongTheArcAndUpByTheThickness) {
    TArc_* a = AddArc(0, kPi / 2, 10, 5);
    Draw(a);
    const auto tex = All("TexCoord2d");
    const size_t walls = a->Outline.size() - 1;
    ASSERT_EQ(tex.size(), 8 * walls); // two strips of four corners per wall
    ASSERT_GT(walls, 1u);
    // Each outline segment advances u by 1/Segments.
    const double du = 1.0 / a->Segments;
    const double v = 5 / (2 * kPi * 10); // thickness over the full circumference: 0.0795775
    EXPECT_NEAR(v, 0.0795775, 1e-7);
    // The step walls - 1 visits only the first and the last wall; the check above that walls > 1
    // keeps the step from being 0.
    for (size_t i = 0; i < walls; i += walls - 1) { // the first and the last wall
        const double u = double(i) * du;
        // The second strip of a wall runs its corners in the opposite u order, for the back face.
        const std::vector<std::vector<double>> want{{u, 0},      {u + du, 0}, {u, v},      {u + du, v},
                                                    {u + du, 0}, {u, 0},      {u + du, v}, {u, v}};
        for (size_t k = 0; k < 8; ++k) {
            ASSERT_EQ(tex[8 * i + k].Args.size(), 2u);
            EXPECT_NEAR(tex[8 * i + k].Args[0], want[k][0], 1e-12) << i << " " << k;
            EXPECT_NEAR(tex[8 * i + k].Args[1], want[k][1], 1e-12) << i << " " << k;
        }
    }
}

TEST_F(ArcTest, MirroredInAHatchListUnlessFlag128) {
    TCAD_EntityList hatch(&Doc, lkHatchLines);
    auto* a = new TArc_(1, 1.0, true, ZAxis3D, 0, 0, kPi / 2, Origin3D, 10, 0, 0, 0, &hatch, ekArc, "");
    hatch.Add(a);
    // Mirrored: from 2 pi - pi/2 = 270 degrees to 2 pi.
    ExpectPoint(a->Outline.front(), {0, -10, 0}, 1e-5);
    ExpectPoint(a->Outline.back(), {10, 0, 0}, 1e-5);
    a->SetDrawFlags(afNoHatchMirror);
    ExpectPoint(a->Outline.front(), {10, 0, 0}, 1e-5);
    ExpectPoint(a->Outline.back(), {0, 10, 0}, 1e-5);
}

TEST_F(ArcTest, TranslateMovesTheCentreAndTheBounds) {
    TArc_* a = AddArc(0, kPi / 2, 10);
    // The centre moves to (5, -2), so the bounds' maximum becomes (10 + 5, 10 - 2) = (15, 8).
    a->Translate({5, -2, 0});
    ExpectPoint(a->Position, {5, -2, 0});
    TPoint3D mx{-1e9, -1e9, -1e9}, mn{1e9, 1e9, 1e9};
    ASSERT_TRUE(a->GetBounds(mx, mn));
    EXPECT_NEAR(mx.x, 15, 1e-5);
    EXPECT_NEAR(mx.y, 8, 1e-5);
    // A copy through the factory keeps the figure.
    TCAD_Entity* c = List.AddCopy(a);
    ASSERT_NE(c, nullptr);
    auto* ca = dynamic_cast<TArc_*>(c);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->EndAngle, kPi / 2);
    EXPECT_EQ(ca->Outline.size(), a->Outline.size());
}

TEST_F(ArcTest, FullEllipseContainsAClickAnOpenOneDoesNot) {
    TEllipse_* full = AddEllipse(0, 2 * kPi, {10, 0, 0}, 0.5);
    EXPECT_TRUE(full->ContainsPoint(TopPixel(1, 1), Top()));
    EXPECT_FALSE(full->ContainsPoint(TopPixel(1, 6), Top())); // outside: y limit 5 * sqrt(1 - 0.01) = 4.97
    TEllipse_* open = AddEllipse(0, kPi, {10, 0, 0}, 0.5);
    EXPECT_FALSE(open->ContainsPoint(TopPixel(1, 1), Top()));
    // A full ellipse outline closes on its start point (10, 0).
    ExpectPoint(full->Outline.front(), {10, 0, 0}, 1e-6);
    ExpectPoint(full->Outline.back(), {10, 0, 0}, 1e-6);
}

TEST_F(ArcTest, ReversedEllipseParametersDrawTheCounterClockwiseArc) {
    // From pi/2 to 0: the arc through (-10, 0) and (0, -5), three quarters of the ellipse.
    TEllipse_* e = AddEllipse(kPi / 2, 0, {10, 0, 0}, 0.5);
    ASSERT_GT(e->Outline.size(), 4u);
    ExpectPoint(e->Outline.front(), {0, 5, 0}, 1e-6);
    ExpectPoint(e->Outline.back(), {10, 0, 0}, 1e-6);
    double minX = 1e9, minY = 1e9;
    for (const TPoint3D& p : e->Outline) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    EXPECT_NEAR(minX, -10, 0.05);
    EXPECT_NEAR(minY, -5, 0.05);
    // Quadrant points of the range pi/2 .. 2 pi: (0, 5), (-10, 0), (0, -5), (10, 0).
    const TCAD_SnapState s = SnapAt(e, 16, -10, 0.2);
    ASSERT_EQ(s.Entity, e);
    ExpectPoint(s.Point, {-10, 0, 0}, 1e-9);
    // The mid parameter 5/4 pi lies on the drawn side.
    const TCAD_SnapState m = SnapAt(e, 2, -7, -3.5);
    ASSERT_EQ(m.Entity, e);
    // The mid parameter is (π/2 + 2π)/2 = 1.25π, which gives about (-7.07, -3.54), near the cursor
    // at (-7, -3.5).
    ExpectPoint(m.Point, {10 * std::cos(1.25 * kPi), 5 * std::sin(1.25 * kPi), 0}, 1e-9);
}

// Only the kinds are asserted; both default entities from the factory must be drawn without
// failing.
TEST_F(ArcTest, FactoryEllipseDrawsNothingNonFinite) {
    TCAD_Entity* e = List.CreateEntity(ekEllipse);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Kind, ekEllipse);
    Draw(e);
    TCAD_Entity* a = List.CreateEntity(ekArc);
    ASSERT_NE(dynamic_cast<TArc_*>(a), nullptr);
    Draw(a);
}

} // namespace
