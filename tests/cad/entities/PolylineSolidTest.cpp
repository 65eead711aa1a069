#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADLWPolyline.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

class PolylineTest : public ShapesFixture {
protected:
    TLWPolyline_* Add(const TPointList& v, uint8_t flags, double thickness, uint32_t drawFlags,
                      const TBulgelist& bulges = {}, const TPoint3D& extrusion = ZAxis3D) {
        auto* p = static_cast<TLWPolyline_*>(
            List.AddLWPolyline(4, false, 1.0, extrusion, thickness, v, bulges, flags, 0, 1.0));
        p->SetDrawFlags(drawFlags);
        return p;
    }
    const TPointList Square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The TessPolygon records as (issued normal z, first vertex z, vertex count).
    std::vector<std::vector<double>> Caps() const {
        std::vector<std::vector<double>> out;
        double lastNormalZ = 0;
        for (const TGLRecord& r : GL.Records) {
            if (r.Name == "Normal3d") lastNormalZ = r.Args[2];
            if (r.Name == "TessPolygon") out.push_back({lastNormalZ, r.Args[8], r.Args[5]});
        }
        return out;
    }
};

TEST_F(PolylineTest, ClosedSquareWithThicknessIsAClosedBody) {
    TLWPolyline_* p = Add(Square, 1, 10, pfTopFilled | pfBottomFilled | pfWallFaces);
    ASSERT_EQ(p->Outline.size(), 5u); // closed: ends on the first vertex
    Draw(p);
    // Four walls, both sides; the closing segment of the outline has no length and no wall.
    const auto walls = Primitives(GL_TRIANGLE_STRIP);
    ASSERT_EQ(walls.size(), 8u);
    const auto normals = NormalsOf(GL_TRIANGLE_STRIP);
    EXPECT_EQ(normals[0], (std::vector<double>{0, -1, 0}));
    EXPECT_EQ(normals[1], (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(walls[0], (std::vector<std::vector<double>>{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}}));
    // Bottom cap at z 0 and top cap at z 10, each tessellated twice with opposite normals.
    EXPECT_EQ(Caps(), (std::vector<std::vector<double>>{{-1, 0, 5}, {1, 0, 5}, {1, 10, 5}, {-1, 10, 5}}));
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 0u);
    EXPECT_EQ(Primitives(GL_LINES).size(), 0u);
}

TEST_F(PolylineTest, SameSquareInOutlineMode) {
    Doc.Globals->SetFillMode(0);
    TLWPolyline_* p = Add(Square, 1, 10, pfTopFilled | pfBottomFilled | pfWallFaces);
    Draw(p);
    EXPECT_EQ(All("PolygonMode")[0].Args[1], GL_LINE);
    const auto lines = Primitives(GL_LINES);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 10u); // a vertical line at each of the 5 outline points
    EXPECT_EQ(lines[0][2], (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(lines[0][3], (std::vector<double>{10, 0, 10}));
    const auto strips = Primitives(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].size(), 6u);
    EXPECT_EQ(strips[0][1][2], 0);
    EXPECT_EQ(strips[1][1][2], 10);
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 0u);
}

TEST_F(PolylineTest, OpenPolylineWithThicknessShowsOnlyItsWalls) {
    const TPointList three{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    TLWPolyline_* lines = Add(three, 0, 5, 0);
    Draw(lines);
    ASSERT_EQ(Primitives(GL_LINES).size(), 1u);
    EXPECT_EQ(Primitives(GL_LINES)[0].size(), 6u);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 0u);
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
    TLWPolyline_* faces = Add(three, 0, 5, pfTopFilled | pfBottomFilled | pfWallFaces);
    Draw(faces);
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 4u);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 0u);
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
}

TEST_F(PolylineTest, FlatFigures) {
    // A closed flat outline without fill is one closed strip; an open one a plain strip.
    Draw(Add(Square, 1, 0, 0));
    ASSERT_EQ(Primitives(GL_LINE_STRIP).size(), 1u);
    EXPECT_EQ(Primitives(GL_LINE_STRIP)[0].size(), 6u);
    Draw(Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0, 0, pfTopFilled));
    ASSERT_EQ(Primitives(GL_LINE_STRIP).size(), 1u);
    EXPECT_EQ(Primitives(GL_LINE_STRIP)[0].size(), 3u);
    // A filled flat outline: one tessellated polygon per filled side.
    Draw(Add(Square, 1, 0, pfTopFilled | pfBottomFilled));
    EXPECT_EQ(Caps(), (std::vector<std::vector<double>>{{-1, 0, 5}, {1, 0, 5}}));
}

TEST_F(PolylineTest, BulgeOfOneIsAHalfCircleWithoutMidpointSnap) {
    TLWPolyline_* p = Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0, 0, 0, {1, 0, 0});
    // The first vertex, then the half circle of 16 points from (0, 0) to (10, 0) about (5, 0)
    // (its start repeats the first vertex) through (5, -5), then the straight segment's end.
    ASSERT_EQ(p->Outline.size(), 18u);
    for (size_t i = 1; i <= 16; ++i)
        EXPECT_NEAR(std::hypot(p->Outline[i].x - 5, p->Outline[i].y), 5, 1e-6)
            << i; // the arc routine works in single precision
    for (size_t i = 1; i <= 16; ++i) EXPECT_LE(p->Outline[i].y, 1e-6) << i;
    ExpectPoint(p->Outline[1], {0, 0, 0});
    ExpectPoint(p->Outline[16], {10, 0, 0});
    ExpectPoint(p->Outline[17], {10, 10, 0});
    Draw(p);
    ASSERT_EQ(Primitives(GL_LINE_STRIP).size(), 1u);
    EXPECT_EQ(Primitives(GL_LINE_STRIP)[0].size(), 18u);
    Doc.Globals->SetSnapModes(2);
    // The cursor on the arc: the arc segment offers no midpoint, the straight one its own.
    const TPoint3D onArc = p->Outline[8];
    TCAD_SnapState s;
    p->Snap(TopPixel(onArc.x, onArc.y), Top(), s);
    ASSERT_EQ(s.Entity, p);
    EXPECT_EQ(s.Mode, 2);
    ExpectPoint(s.Point, {10, 5, 0});
}

TEST_F(PolylineTest, EndAndMidSnapsOfAClosedSquare) {
    TLWPolyline_* p = Add(Square, 1, 0, 0);
    Doc.Globals->SetSnapModes(3);
    struct Row {
        double X, Y;
        int32_t Mode;
        TPoint3D Want;
    };
    for (const Row& r :
         {Row{10.2, 0.1, 1, {10, 0, 0}}, Row{5.1, 0.2, 2, {5, 0, 0}}, Row{0.1, 5.2, 2, {0, 5, 0}}}) {
        TCAD_SnapState s;
        p->Snap(TopPixel(r.X, r.Y), Top(), s);
        EXPECT_EQ(s.Mode, r.Mode);
        ExpectPoint(s.Point, r.Want);
    }
}

TEST_F(PolylineTest, ClickTests) {
    TLWPolyline_* closed = Add(Square, 1, 0, 0);
    EXPECT_TRUE(closed->ContainsPoint(TopPixel(5, 5), Top()));
    EXPECT_FALSE(closed->ContainsPoint(TopPixel(15, 5), Top()));
    // An open L: the triangle that closing it would form counts.
    TLWPolyline_* l = Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0, 0, 0);
    EXPECT_TRUE(l->ContainsPoint(TopPixel(7, 3), Top()));
    EXPECT_FALSE(l->ContainsPoint(TopPixel(3, 7), Top()));
    // A plate seen from the side: a click on its wall hits it.
    TLWPolyline_* plate = Add(Square, 1, 10, 7);
    EXPECT_TRUE(plate->ContainsPoint(TPoint{200 + 50, 200 - 50}, Side()));
    EXPECT_FALSE(plate->ContainsPoint(TPoint{200 + 50, 200 - 150}, Side()));
    TLWPolyline_* one = Add({{1, 1, 0}}, 0, 0, 0);
    EXPECT_FALSE(one->ContainsPoint(TopPixel(1, 1), Top()));
    EXPECT_FALSE(one->CrossesRect(Top(), TPoint{0, 0}, TPoint{400, 400}));
}

TEST_F(PolylineTest, SelectionWindows) {
    TLWPolyline_* p = Add(Square, 1, 0, 0);
    EXPECT_TRUE(p->IsInsideRect(Top(), TopPixel(-1, -1), TopPixel(11, 11)));
    EXPECT_TRUE(p->IsInsideRect(Top(), TopPixel(10, 10), TopPixel(0, 0))); // edges count
    EXPECT_FALSE(p->IsInsideRect(Top(), TopPixel(-1, -1), TopPixel(9, 11)));
    EXPECT_TRUE(p->CrossesRect(Top(), TopPixel(9, 4), TopPixel(11, 6)));
    EXPECT_FALSE(p->CrossesRect(Top(), TopPixel(4, 4), TopPixel(6, 6)));
    TLWPolyline_* empty = Add({}, 0, 0, 0);
    EXPECT_TRUE(empty->IsInsideRect(Top(), TPoint{0, 0}, TPoint{1, 1}));
}

TEST_F(PolylineTest, TranslateWithDownwardExtrusion) {
    // N = (0, 0, -1): Ax = (0, 1, 0) x N = (-1, 0, 0), Ay = N x Ax = (0, 1, 0); the world offset
    // (1, 2, 3) is the object offset (-1, 2, -3).
    TLWPolyline_* p = Add(Square, 1, 0, 0, {}, TPoint3D{0, 0, -1});
    p->Translate({1, 2, 3});
    ExpectPoint(p->Vertices[0], {-1, 2, 0});
    ExpectPoint(p->Vertices[2], {9, 12, 0});
    EXPECT_DOUBLE_EQ(p->Elevation, -3);
    ExpectPoint(p->Outline[2], {9, 12, 0});
    // The world image of the first vertex moved by the offset.
    const TPoint3D w = TransformPointAffine(*p->GetMatrix(), p->Vertices[0]);
    ExpectPoint(w, {1, 2, 3});
}

TEST_F(PolylineTest, BoundsIncludeTheRaisedOutline) {
    TLWPolyline_* p = Add(Square, 1, 10, 7);
    p->SetElevation(2);
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(p->GetBounds(mx, mn));
    ExpectPoint(mx, {10, 10, 12});
    ExpectPoint(mn, {0, 0, 2});
}

// ---- 3D face and solid ------------------------------------------------------------------

class FaceTest : public ShapesFixture {
protected:
    T3DFace_* Face(const TPoint3D& c1, const TPoint3D& c2, const TPoint3D& c3, const TPoint3D& c4) {
        auto* f = new T3DFace_(1, 1.0, true, ZAxis3D, c1, c2, c3, c4, 0, 7, 0, 0, &List, ek3DFace, "");
        List.Add(f);
        return f;
    }
    TSolid_* Solid(double thickness) {
        return static_cast<TSolid_*>(
            List.AddSolid(1, false, 1.0, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, ZAxis3D, thickness));
    }
};

TEST_F(FaceTest, FillModes) {
    T3DFace_* f = Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    struct Row {
        int16_t FillMode;
        GLenum PolygonMode;
        size_t Strips, Loops;
    };
    for (const Row& r : {Row{1, GL_FILL, 2, 0}, Row{0, GL_LINE, 0, 1}, Row{2, GL_FILL, 0, 1}}) {
        Doc.Globals->SetFillMode(r.FillMode);
        Draw(f);
        EXPECT_EQ(All("PolygonMode")[0].Args[1], r.PolygonMode) << r.FillMode;
        EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), r.Strips) << r.FillMode;
        EXPECT_EQ(Primitives(GL_LINE_LOOP).size(), r.Loops) << r.FillMode;
    }
    Doc.Globals->SetFillMode(1);
    Draw(f);
    EXPECT_EQ(NormalsOf(GL_TRIANGLE_STRIP), (std::vector<std::vector<double>>{{0, 0, 1}, {0, 0, -1}}));
    // Outline order c1 c2 c3 c4 passed as c1 c2 c4 c3.
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP)[0],
              (std::vector<std::vector<double>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
}

TEST_F(FaceTest, FaceWithoutAreaHasTheZeroNormal) {
    Draw(Face({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(NormalsOf(GL_TRIANGLE_STRIP), (std::vector<std::vector<double>>{{0, 0, 0}, {0, 0, 0}}));
}

TEST_F(FaceTest, SolidCapsAndWalls) {
    struct Row {
        double Thickness;
        double DownZ, UpZ;
    };
    for (const Row& r : {Row{2, 0, 2}, Row{-2, -2, 0}}) {
        Draw(Solid(r.Thickness));
        const auto strips = Primitives(GL_TRIANGLE_STRIP);
        ASSERT_EQ(strips.size(), 6u) << r.Thickness; // four one-sided walls, two caps
        const auto normals = NormalsOf(GL_TRIANGLE_STRIP);
        EXPECT_EQ(normals[4], (std::vector<double>{0, 0, -1}));
        EXPECT_EQ(normals[5], (std::vector<double>{0, 0, 1}));
        for (const auto& v : strips[4]) EXPECT_EQ(v[2], r.DownZ) << r.Thickness;
        for (const auto& v : strips[5]) EXPECT_EQ(v[2], r.UpZ) << r.Thickness;
        // The first wall faces -y (outwards of the square).
        EXPECT_EQ(normals[0], (std::vector<double>{0, -1, 0}));
    }
}

TEST_F(FaceTest, TriangularSolidSkipsItsZeroLengthWall) {
    auto* t = static_cast<TSolid_*>(
        List.AddSolid(1, false, 1.0, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, ZAxis3D, 2));
    Draw(t);
    // Three walls (the edge c3 -> c4 has no length and no normal) and the two caps.
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 5u);
}

TEST_F(FaceTest, SolidIsFilledInEveryFillMode) {
    Doc.Globals->SetFillMode(2);
    Draw(Solid(2));
    EXPECT_EQ(Primitives(GL_TRIANGLE_STRIP).size(), 6u);
    TSolid_* flat = Solid(0);
    Draw(flat);
    EXPECT_EQ(Primitives(GL_LINE_LOOP).size(), 1u); // thickness 0: the face drawing
}

TEST_F(FaceTest, TriangleSnaps) {
    Doc.Globals->SetSnapModes(3);
    // c1, c2, c3, c3 at scale 10: corners (0,0), (10,0), (0,10).
    T3DFace_* t = Face({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0});
    struct Row {
        double X, Y;
        int32_t Mode;
        TPoint3D Want;
    };
    for (const Row& r :
         {Row{0.2, 0.1, 1, {0, 0, 0}}, Row{9.8, 0.2, 1, {10, 0, 0}}, Row{0.3, 9.9, 1, {0, 10, 0}},
          Row{5.2, 0.1, 2, {5, 0, 0}}, Row{5.1, 5.2, 2, {5, 5, 0}}, Row{0.1, 5.3, 2, {0, 5, 0}}}) {
        TCAD_SnapState s;
        t->Snap(TopPixel(r.X, r.Y), Top(), s);
        EXPECT_EQ(s.Entity, t);
        EXPECT_EQ(s.Mode, r.Mode) << r.X << " " << r.Y;
        ExpectPoint(s.Point, r.Want);
    }
    // The third "midpoint" c3c4 is c3 itself: with midpoints only, the cursor at c3 finds it.
    Doc.Globals->SetSnapModes(2);
    TCAD_SnapState at3;
    t->Snap(TopPixel(0, 10), Top(), at3);
    ExpectPoint(at3.Point, {0, 10, 0});
    EXPECT_EQ(at3.Mode, 2);
    // Given as c1, c2, c3, c1 the fourth midpoint (c1 itself) is skipped.
    T3DFace_* u = Face({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0});
    TCAD_SnapState at1;
    u->Snap(TopPixel(0, 0), Top(), at1);
    EXPECT_EQ(at1.Mode, 2);
    ExpectPoint(at1.Point, {5, 0, 0});
}

TEST_F(FaceTest, WallClickFromTheSide) {
    TSolid_* s = Solid(1);
    // From the side the unit square and its top project to lines; the wall y = 0 is the rectangle
    // x 0..1, z 0..1 (pixels 200..210, 190..200).
    EXPECT_TRUE(s->ContainsPoint(TPoint{205, 195}, Side()));
    EXPECT_FALSE(s->ContainsPoint(TPoint{205, 185}, Side()));
    // Only the vertical edge at x = 0 passes through this window (its base and top edges do not).
    EXPECT_TRUE(s->CrossesRect(Side(), TPoint{198, 193}, TPoint{202, 197}));
    s->SetThickness(0);
    EXPECT_FALSE(s->CrossesRect(Side(), TPoint{198, 193}, TPoint{202, 197}));
    s->SetThickness(1);
    EXPECT_TRUE(s->ContainsPoint(TopPixel(0.5, 0.5), Top()));
}

TEST_F(FaceTest, TranslateAndBounds) {
    TSolid_* s = Solid(2);
    s->Translate({1, 2, 3});
    ExpectPoint(s->GetCorner(2), {2, 3, 3});
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(s->GetBounds(mx, mn));
    ExpectPoint(mx, {2, 3, 5});
    ExpectPoint(mn, {1, 2, 3});
}

} // namespace

namespace {

// Copies through the factory keep the figure: equal bounds, the kind, the colour and a new handle.
TEST_F(ShapesFixture, CopiesKeepTheirFigure) {
    Doc.CurrentColor = 3;
    std::vector<TCAD_Entity*> sources = {
        List.AddCircle(1, false, 1.0, XAxis3D, 4, 1, {1, 2, 3}, 5),
        List.AddLWPolyline(4, false, 1.0, ZAxis3D, 10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0.5, 0, 0}, 1,
                           2, 1),
        List.AddSolid(1, false, 1.0, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, ZAxis3D, -2),
        List.AddArrow(1, false, 1.0, XAxis3D, 16, 5, 15, 50, 100, {0, 1, 2}),
        List.AddRoundArrow(1, false, 1.0, ZAxis3D, 32, 270, 90, 50, 2, 7, 50, {5, 5, 0}),
    };
    for (TCAD_Entity* s : sources) {
        ASSERT_NE(s, nullptr);
        TCAD_Entity* c = List.AddCopy(s);
        ASSERT_NE(c, nullptr) << int(s->Kind);
        EXPECT_EQ(c->Kind, s->Kind);
        EXPECT_EQ(c->Color, 3);
        EXPECT_NE(c->Handle, s->Handle);
        TPoint3D a{-1e300, -1e300, -1e300}, b{1e300, 1e300, 1e300}, p = a, q = b;
        ASSERT_TRUE(s->GetBounds(a, b));
        ASSERT_TRUE(c->GetBounds(p, q)) << int(s->Kind);
        ExpectPoint(p, a, 1e-9);
        ExpectPoint(q, b, 1e-9);
    }
    auto* ring = static_cast<TCircle_*>(List.AddCopy(sources[0]));
    EXPECT_DOUBLE_EQ(ring->Radius, 5);
    EXPECT_DOUBLE_EQ(ring->InnerRadius(), 1);
    ExpectPoint(ring->Position, {1, 2, 3});
    auto* arc = static_cast<TRoundArrow_*>(List.AddCopy(sources[4]));
    EXPECT_EQ(arc->Nodes.size(), 16u);
}

} // namespace
