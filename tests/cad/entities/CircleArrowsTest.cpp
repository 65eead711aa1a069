#include "cad/entities/CADArrows.h"
#include "cad/entities/CADCircle.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <GL/glu.h>

namespace {

constexpr double kPi = 3.141592653589793;

class CircleTest : public ShapesFixture {
protected:
    TCircle_* Add(double thickness, double inner, double radius, const TPoint3D& centre = Origin3D,
                  const TPoint3D& extrusion = ZAxis3D) {
        return static_cast<TCircle_*>(
            List.AddCircle(1, false, 1.0, extrusion, thickness, inner, centre, radius));
    }
    // Quadric records as (kind, A, B, C, slices, stacks, orientation).
    std::vector<std::vector<double>> Quadrics() const {
        std::vector<std::vector<double>> out;
        for (const TGLRecord& r : GL.All("Quadric"))
            out.push_back({r.Args[0], r.Args[1], r.Args[2], r.Args[3], r.Args[6], r.Args[7], r.Args[10]});
        return out;
    }
};

TEST_F(CircleTest, OutlineHas33PointsClosed) {
    TCircle_* c = Add(0, 0, 5);
    ASSERT_EQ(c->Outline.size(), 33u);
    ExpectPoint(c->Outline.front(), {5, 0, 0});
    ExpectPoint(c->Outline[8], {0, 5, 0});
    ExpectPoint(c->Outline.back(), c->Outline.front());
    c->SetRadius(2);
    ASSERT_EQ(c->Outline.size(), 33u);
    ExpectPoint(c->Outline[16], {-2, 0, 0});
}

TEST_F(CircleTest, OutlineCircleIsOneStripOf33Vertices) {
    TCircle_* c = Add(0, 0, 5);
    Draw(c);
    const auto strips = Primitives(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 33u);
    EXPECT_EQ(strips[0].front(), (std::vector<double>{5, 0, 0}));
    EXPECT_EQ(strips[0].back(), (std::vector<double>{5, 0, 0}));
    EXPECT_EQ(GL.Count("Quadric"), 0);
    // An unfilled circle is drawn in lines whatever FILLMODE says.
    EXPECT_EQ(All("PolygonMode")[0].Args[1], GL_LINE);
}

TEST_F(CircleTest, CylinderStacksAndCaps) {
    // Thickness 10, radius 5: ceil(10 / (2 pi 5)) = 1 stack, no caps without a material.
    TCircle_* c = Add(10, 0, 5);
    Draw(c);
    EXPECT_EQ(Quadrics(),
              (std::vector<std::vector<double>>{{TGLQuadric::Cylinder, 5, 5, 10, 32, 1, GLU_OUTSIDE}}));
    // Thickness 100: ceil(100 / 31.4159) = 4 stacks.
    c->SetThickness(100);
    Draw(c);
    ASSERT_EQ(GL.Count("Quadric"), 1);
    EXPECT_EQ(Quadrics()[0][5], 4);

    // With a material name: 32 textured two-sided walls and both caps, turned by -90 degrees.
    c->SetThickness(10);
    c->SetMaterialName("Beton");
    Draw(c);
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 64u);
    EXPECT_EQ(Quadrics(),
              (std::vector<std::vector<double>>{{TGLQuadric::Disk, 0, 5, 0, 32, 1, GLU_INSIDE},
                                                {TGLQuadric::Disk, 0, 5, 0, 32, 1, GLU_OUTSIDE}}));
    ASSERT_EQ(GL.Count("Rotated"), 1);
    EXPECT_EQ(All("Rotated")[0].Args, (std::vector<double>{-90, 0, 0, 1}));
    // The first wall's texture runs from s 0 to 1/32 and t 0 to 10 / (2 pi 5).
    const auto tex = All("TexCoord2d");
    ASSERT_GE(tex.size(), 4u);
    EXPECT_EQ(tex[0].Args, (std::vector<double>{0, 0}));
    EXPECT_DOUBLE_EQ(tex[1].Args[0], 1.0 / 32);
    EXPECT_NEAR(tex[3].Args[1], 10 / (2 * kPi * 5), 1e-12);
}

TEST_F(CircleTest, FilledRingDrawsTwoAnnuli) {
    TCircle_* c = Add(0, 2, 5);
    c->SetDrawFlags(cfFilled | cfRing);
    Draw(c);
    EXPECT_EQ(Quadrics(),
              (std::vector<std::vector<double>>{{TGLQuadric::Disk, 2, 5, 0, 32, 32, GLU_OUTSIDE},
                                                {TGLQuadric::Disk, 2, 5, 0, 32, 32, GLU_INSIDE}}));
    EXPECT_EQ(All("PolygonMode")[0].Args[1], GL_FILL);
    c->SetDrawFlags(cfFilled);
    Draw(c);
    EXPECT_EQ(Quadrics()[0][1], 0); // a disc
}

TEST_F(CircleTest, TubeHasWallsAndRings) {
    TCircle_* c = Add(10, 2, 5);
    c->SetDrawFlags(cfRing);
    Draw(c);
    EXPECT_EQ(Quadrics(),
              (std::vector<std::vector<double>>{{TGLQuadric::Cylinder, 5, 5, 10, 32, 1, GLU_OUTSIDE},
                                                {TGLQuadric::Disk, 2, 5, 0, 32, 1, GLU_OUTSIDE},
                                                {TGLQuadric::Disk, 2, 5, 0, 32, 1, GLU_INSIDE},
                                                {TGLQuadric::Cylinder, 2, 2, 10, 32, 1, GLU_INSIDE}}));
}

TEST_F(CircleTest, ZeroRadiusCylinderStaysFinite) {
    Draw(Add(10, 0, 0));
    EXPECT_EQ(Quadrics()[0][5], 1);
}

TEST_F(CircleTest, QuadrantSnaps) {
    Doc.Globals->SetSnapModes(16);
    TCircle_* c = Add(0, 0, 5);
    const TCAD_Projection top = Top();
    struct Row {
        double X, Y;
    };
    for (const Row& r : {Row{5, 0}, Row{0, 5}, Row{-5, 0}, Row{0, -5}}) {
        TCAD_SnapState s;
        c->Snap(TopPixel(r.X, r.Y), top, s);
        EXPECT_EQ(s.Mode, 16);
        EXPECT_EQ(s.Entity, c);
        ExpectPoint(s.Point, {r.X, r.Y, 0});
        ASSERT_EQ(s.Candidates.size(), 1u);
    }
    // Far from the outline (and outside it) nothing is offered.
    TCAD_SnapState far;
    c->Snap(TopPixel(20, 20), top, far);
    EXPECT_EQ(far.Entity, nullptr);
    EXPECT_TRUE(far.Candidates.empty());
}

TEST_F(CircleTest, PerpendicularSnapLooksTowardsTheLastPickedPoint) {
    Doc.Globals->SetSnapModes(128);
    TCircle_* c = Add(0, 0, 5);
    TCAD_SnapState none;
    c->Snap(TopPixel(5, 0), Top(), none);
    EXPECT_EQ(none.Entity, nullptr); // no point picked yet
    Doc.Fang->SnapPoint = {20, 20, 0};
    Doc.Fang->SnapPointValid = true;
    TCAD_SnapState s;
    c->Snap(TopPixel(3.5, 3.5), Top(), s);
    EXPECT_EQ(s.Mode, 128);
    const double r = 5 / std::sqrt(2.0); // at 45 degrees
    ExpectPoint(s.Point, {r, r, 0}, 1e-9);
}

TEST_F(CircleTest, ClickInsideAndOnTheWall) {
    TCircle_* c = Add(0, 0, 5, {10, 0, 0});
    EXPECT_TRUE(c->ContainsPoint(TopPixel(10, 1), Top()));
    EXPECT_FALSE(c->ContainsPoint(TopPixel(16, 0), Top()));
    // A cylinder seen from the side: its disc projects to a line, the wall to a rectangle.
    c->SetThickness(10);
    EXPECT_TRUE(c->ContainsPoint(TPoint{200 + 10 * 10, 200 - 10 * 5}, Side()));
    EXPECT_FALSE(c->ContainsPoint(TPoint{200 + 10 * 10, 200 - 10 * 12}, Side()));
}

TEST_F(CircleTest, TranslateWithExtrusionAlongX) {
    TCircle_* c = Add(0, 0, 5, Origin3D, XAxis3D);
    // With N = (1, 0, 0) the object axes are Ax = (0, 1, 0), Ay = (0, 0, 1): the world offset
    // (10, 0, 0) is the object point (0, 0, 10).
    c->Translate({10, 0, 0});
    ExpectPoint(c->Position, {0, 0, 10});
    ExpectPoint(OcsToWcsPoint(c->Extrusion, c->Position), {10, 0, 0});
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(c->GetBounds(mx, mn));
    EXPECT_NEAR(mx.x, 10, 1e-9);
    EXPECT_NEAR(mn.x, 10, 1e-9);
    EXPECT_NEAR(mx.y, 5, 1e-9);
    EXPECT_NEAR(mn.z, -5, 1e-9);
    ASSERT_EQ(c->Outline.size(), 33u);
}

// ---- arrows -------------------------------------------------------------------------------

class ArrowTest : public ShapesFixture {
protected:
    TArrow_* Force(double shaft, const TPoint3D& extrusion = ZAxis3D) {
        return static_cast<TArrow_*>(List.AddArrow(1, false, 1.0, extrusion, 16, 5, 15, 50, shaft, Origin3D));
    }
    TRoundArrow_* Moment(double start, double end, int32_t segments = 32) {
        return static_cast<TRoundArrow_*>(
            List.AddRoundArrow(1, false, 1.0, ZAxis3D, segments, start, end, 50, 2, 7, 50, Origin3D));
    }
};

TEST_F(ArrowTest, ForceArrowReaches150) {
    for (const TPoint3D& axis : {ZAxis3D, XAxis3D}) {
        TArrow_* a = Force(100, axis);
        TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
        ASSERT_TRUE(a->GetBounds(mx, mn));
        EXPECT_NEAR(DotProduct(mx, axis), 150, 1e-9);
        EXPECT_NEAR(DotProduct(mn, axis), 0, 1e-9);
    }
}

TEST_F(ArrowTest, ForceArrowDrawsHeadThenShaft) {
    TArrow_* a = Force(100);
    Draw(a);
    std::vector<std::vector<double>> q;
    for (const TGLRecord& r : GL.All("Quadric"))
        q.push_back({r.Args[0], r.Args[1], r.Args[2], r.Args[3], r.Args[6], r.Args[7], r.Args[10]});
    EXPECT_EQ(q, (std::vector<std::vector<double>>{{TGLQuadric::Cylinder, 15, 0, 50, 16, 16, GLU_OUTSIDE},
                                                   {TGLQuadric::Disk, 5, 15, 0, 16, 16, GLU_INSIDE},
                                                   {TGLQuadric::Cylinder, 5, 5, 100, 16, 16, GLU_OUTSIDE},
                                                   {TGLQuadric::Disk, 0, 5, 0, 16, 16, GLU_INSIDE}}));
    ASSERT_EQ(GL.Count("Translated"), 1);
    EXPECT_EQ(All("Translated")[0].Args, (std::vector<double>{0, 0, 100}));
    EXPECT_LT(GL.Find("Translated"), GL.Find("Quadric"));
}

TEST_F(ArrowTest, ArrowsOfferNoPointsButBecomeCandidates) {
    Doc.Globals->SetSnapModes(255);
    TArrow_* a = Force(100, XAxis3D); // lies along x in the top view
    TCAD_SnapState s;
    a->Snap(TopPixel(50, 0), Top(), s);
    ASSERT_EQ(s.Candidates.size(), 1u);
    EXPECT_EQ(s.Entity, nullptr);
    TCAD_SnapState away;
    a->Snap(TopPixel(50, 30), Top(), away);
    EXPECT_TRUE(away.Candidates.empty());

    TRoundArrow_* m = Moment(0, 180);
    TCAD_SnapState r;
    m->Snap(TopPixel(0, 50), Top(), r); // on the arc's top
    ASSERT_EQ(r.Candidates.size(), 1u);
    EXPECT_EQ(r.Entity, nullptr);
    EXPECT_FALSE(m->ContainsPoint(TopPixel(0, 50), Top()));
}

TEST_F(ArrowTest, ArrowWindowSelection) {
    TArrow_* a = Force(100, XAxis3D);
    // The arrow spans x 0..150, y -15..15: pixels 200..1700, 50..350.
    EXPECT_TRUE(a->IsInsideRect(Top(), TPoint{190, 40}, TPoint{1710, 360}));
    EXPECT_FALSE(a->IsInsideRect(Top(), TPoint{190, 40}, TPoint{1000, 360}));
    EXPECT_TRUE(a->CrossesRect(Top(), TPoint{1000, 190}, TPoint{1010, 210}));
}

TEST_F(ArrowTest, CurvedArrowNodes) {
    struct Row {
        double Start, End;
        size_t Count;
        TPoint3D First, Last;
    };
    const double s10 = 50 * std::sin(10 * kPi / 180), c10 = 50 * std::cos(10 * kPi / 180);
    for (const Row& r :
         {Row{0, 180, 16, {50, 0, 0}, {-50, 0, 0}}, Row{270, 90, 16, {0, -50, 0}, {0, 50, 0}},
          // 10 degrees: round(10 / 360 * 32) = 1 node would divide by zero; start and end stay.
          Row{0, 10, 2, {50, 0, 0}, {c10, s10, 0}}}) {
        TRoundArrow_* m = Moment(r.Start, r.End);
        ASSERT_EQ(m->Nodes.size(), r.Count) << r.Start << " " << r.End;
        ExpectPoint(m->Nodes.front(), r.First, 1e-9);
        ExpectPoint(m->Nodes.back(), r.Last, 1e-9);
        for (const TPoint3D& n : m->Nodes) EXPECT_NEAR(std::hypot(n.x, n.y), 50, 1e-9);
        Draw(m);
        EXPECT_GT(GL.Count("Vertex3d"), 0);
    }
    // 270 to 90 sweeps through 0 degrees: some node lies on the positive x axis side.
    TRoundArrow_* m = Moment(270, 90);
    double maxX = -1e9;
    for (const TPoint3D& n : m->Nodes) maxX = std::max(maxX, n.x);
    EXPECT_GT(maxX, 49);
}

TEST_F(ArrowTest, CurvedArrowDrawing) {
    TRoundArrow_* m = Moment(0, 180);
    Draw(m);
    // Start cap, 15 strips between the 16 rings, then the end cap, the head's base from both sides
    // and the head cone.
    EXPECT_EQ(Primitives(GL_TRIANGLE_FAN).size(), 5u);
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 15u);
    // The tube is drawn with radius 2 x 2 = 4: the first ring lies 4 from the first node.
    const auto cap = Primitives(GL_TRIANGLE_FAN)[0];
    ASSERT_EQ(cap.size(), 34u); // centre and 33 ring points
    EXPECT_NEAR(std::hypot(cap[1][0] - 50, cap[1][1], cap[1][2]), 4, 1e-9);
    // The head base ring has radius 7 x 2 = 14; its tip lies 50 beyond the last node.
    const auto cone = Primitives(GL_TRIANGLE_FAN)[4];
    EXPECT_NEAR(std::hypot(cone[0][0] + 50, cone[0][1]), 50, 1e-9);
    ASSERT_EQ(GL.Count("MultMatrixf"), 1);
}

} // namespace
