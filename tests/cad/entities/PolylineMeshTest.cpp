// 3D polyline, polygon mesh and polyface mesh on the recorder.
#include "cad/entities/CADPolyline.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

// Describes one vertex record; defaults are zero, so {{x, y, z}} is a plain point, while polyface
// face records below leave P empty and put vertex numbers in F1 to F3, counted from 1.
struct V {
    TPoint3D P;
    double Bulge = 0;
    int32_t Flags = 0;
    int32_t F1 = 0, F2 = 0, F3 = 0;
};

// Each helper builds an entity on the fixture's List and adds it there, so Draw, Primitives and
// All see it.
class PolylineMeshTest : public ShapesFixture {
protected:
    static void Fill(TVertexList& vl, const std::vector<V>& vs) {
        for (const V& v : vs) {
            // One new vertex per V, appended in the order given; every field is copied over,
            // including the face indices.
            TDqxVertex* x = vl.NewVertex();
            x->Location = v.P;
            x->Bulge = v.Bulge;
            x->Flags = v.Flags;
            x->FaceIndex1 = v.F1;
            x->FaceIndex2 = v.F2;
            x->FaceIndex3 = v.F3;
        }
    }
    TPolyline_* Poly(const std::vector<V>& vs, int32_t flags, double thickness = 0) {
        TVertexList vl;
        Fill(vl, vs);
        // Built as ekPolyline with the given polyline flags and thickness, an origin base point
        // and a +z extrusion.
        auto* p = new TPolyline_(&List, "", 0, 0, 0, 1.0, true, flags, {}, &vl, thickness, Origin3D, ZAxis3D,
                                 1, ekPolyline);
        List.Add(p);
        return p;
    }
    // Grid points (c, r, 0), row-major, rows x cols of them.
    TPolygon_mesh_* Mesh(int rows, int cols, int32_t flags, uint8_t m, uint8_t n, uint8_t md, uint8_t nd,
                         uint8_t surface) {
        // Row-major grid: for 3 rows of 4 the points are (0,0), (1,0), (2,0), (3,0), (0,1) and so
        // on, so the point in row r and column c sits at index r * cols + c. The m, n, densities
        // and surface type reach the constructor unchanged, so they can disagree with the grid's
        // real size.
        std::vector<V> vs;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) vs.push_back({{double(c), double(r), 0}});
        TVertexList vl;
        Fill(vl, vs);
        auto* p = new TPolygon_mesh_(&List, "", 0, 0, 0, 1.0, true, flags, {}, &vl, 0, Origin3D, ZAxis3D, 1,
                                     m, n, md, nd, surface);
        List.Add(p);
        return p;
    }
    TPolyface_mesh_* Polyface(const std::vector<V>& vs, int32_t vertexCount, int32_t faceCount) {
        TVertexList vl;
        Fill(vl, vs);
        // Polyline flags are fixed at 64. vertexCount of the records are read as points and the
        // next faceCount as faces; counts larger than the list are cut to it.
        auto* p = new TPolyface_mesh_(&List, "", 0, 0, 0, 1.0, true, 64, {}, &vl, ZAxis3D, vertexCount,
                                      faceCount, 1);
        List.Add(p);
        return p;
    }
    std::vector<size_t> StripSizes() const {
        std::vector<size_t> out;
        // The vertex count of each recorded GL_LINE_STRIP, in drawing order.
        for (const auto& s : Primitives(GL_LINE_STRIP)) out.push_back(s.size());
        return out;
    }
    // Counter-clockwise open corners; plClosed is what closes it.
    const std::vector<V> Square{{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}}};
};

TEST_F(PolylineMeshTest, ClosedSquareWithThicknessDrawsEightTexturedWallQuads) {
    TPolyline_* p = Poly(Square, plClosed, 5);
    // Draw flag 4 alone: walls as quads, caps still as outlines (checked below). Four walls of
    // four corners give the 16 vertices per pass.
    p->SetDrawFlags(4);
    Draw(p);
    const auto quads = Primitives(GL_QUADS);
    ASSERT_EQ(quads.size(), 2u); // front pass, back pass
    ASSERT_EQ(quads[0].size(), 16u);
    ASSERT_EQ(quads[1].size(), 16u);
    // The first front quad: (0,0) up to z 5, over to (10,0), down.
    EXPECT_EQ(quads[0][0], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(quads[0][1], (std::vector<double>{0, 0, 5}));
    EXPECT_EQ(quads[0][2], (std::vector<double>{10, 0, 5}));
    EXPECT_EQ(quads[0][3], (std::vector<double>{10, 0, 0}));
    // The closing segment (0,10) -> (0,0) is the fourth front quad; the back pass starts at the
    // last point going backwards.
    EXPECT_EQ(quads[0][12], (std::vector<double>{0, 10, 0}));
    EXPECT_EQ(quads[0][15], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(quads[1][0], (std::vector<double>{0, 10, 0}));
    EXPECT_EQ(quads[1][3], (std::vector<double>{10, 10, 0}));
    const auto tex = All("TexCoord2d");
    // Eight quads of four corners each; every quad maps its first corner to (0, 0) and its third
    // to (1, 1).
    ASSERT_EQ(tex.size(), 32u);
    for (size_t i = 0; i < tex.size(); i += 4) {
        EXPECT_EQ(tex[i].Args, (std::vector<double>{0, 0}));
        EXPECT_EQ(tex[i + 2].Args, (std::vector<double>{1, 1}));
    }
    // The first wall's normal: (0,0,1) x (10,0,0) normalised.
    const auto normals = All("Normal3d");
    ASSERT_GE(normals.size(), 8u);
    EXPECT_EQ(normals[0].Args, (std::vector<double>{0, 1, 0}));
    // No fill flags: both caps as closed outlines.
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{5, 5}));
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
}

TEST_F(PolylineMeshTest, CapsAreTessellatedEvenInOutlineMode) {
    TPolyline_* p = Poly(Square, plClosed, 5);
    // All three draw flags with fill mode 0: the caps are still tessellated.
    p->SetDrawFlags(4 | 1 | 2);
    Doc.Globals->SetFillMode(0);
    Draw(p);
    EXPECT_EQ(GL.Count("TessPolygon"), 4); // both caps, each from both sides
    // Walls as lines: one two-point strip per point, plus no cap outlines (both filled).
    p->SetDrawFlags(0);
    Draw(p);
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{2, 2, 2, 2, 5, 5}));
    // Flat and closed with a fill flag: one tessellated polygon.
    TPolyline_* flat = Poly(Square, plClosed);
    flat->SetDrawFlags(1);
    Draw(flat);
    EXPECT_EQ(GL.Count("TessPolygon"), 1);
    flat->SetDrawFlags(0);
    Draw(flat);
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{5}));
}

TEST_F(PolylineMeshTest, SplineFittedFrameShowsWithTheFrameVariable) {
    // The two flag-8 vertices are the fitted points. The outline runs from the first control
    // vertex through them to the last, and the three control vertices form the frame.
    const std::vector<V> vs{{{0, 0, 0}, 0, kVertexFrameControl},
                            {{2, 1, 0}, 0, 8},
                            {{4, 1, 0}, 0, 8},
                            {{5, 5, 0}, 0, kVertexFrameControl},
                            {{10, 0, 0}, 0, kVertexFrameControl}};
    TPolyline_* p = Poly(vs, plSplineFit);
    ASSERT_EQ(p->Outline.size(), 4u);
    ExpectPoint(p->Outline[0], {0, 0, 0});
    ExpectPoint(p->Outline[1], {2, 1, 0});
    ExpectPoint(p->Outline[3], {10, 0, 0});
    ASSERT_EQ(p->FramePoints.size(), 3u);
    ExpectPoint(p->FramePoints[1], {5, 5, 0});
    Draw(p);
    // Without the frame variable only the four-point outline is drawn.
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{4}));
    // The document keeps the spline-frame variable (id 11) only when a drawing brings it.
    TUniversalObject* frame = Doc.Globals->Variables->Add(hvSplineFrame, 0, 0, "SPLFRAME");
    ASSERT_NE(frame, nullptr);
    frame->AddLongSmallInt("SPLFRAME", 1, 0);
    ASSERT_EQ(Doc.Globals->GetSplineFrame(), 1);
    Draw(p);
    // With SPLFRAME 1 the three-point frame strip comes first, then the outline.
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{3, 4}));
}

TEST_F(PolylineMeshTest, BulgeIsDrawnStraightAndHasNoMidSnap) {
    // Bulge 1 on the first segment; this entity still draws just its three points.
    TPolyline_* p = Poly({{{0, 0, 0}, 1}, {{10, 0, 0}}, {{10, 10, 0}}}, 0);
    Draw(p);
    EXPECT_EQ(StripSizes(), (std::vector<size_t>{3}));
    Doc.Globals->SetSnapModes(2);
    TCAD_SnapState s;
    // The cursor near (5, 0), the bulged segment's middle, still snaps to (10, 5), the middle of
    // the straight segment.
    p->Snap(TopPixel(5, 0.2), Top(), s);
    ASSERT_EQ(s.Entity, p);
    ExpectPoint(s.Point, {10, 5, 0}); // the straight segment's middle: the bulged one offers none
}

TEST_F(PolylineMeshTest, TranslateUpdatesBoundsAndNotifies) {
    TPolyline_* p = Poly(Square, plClosed);
    // Seeded inverted so that any point of the entity replaces them; they are reset before the
    // second call so the old extremes cannot carry over.
    TPoint3D mx{-1e9, -1e9, -1e9}, mn{1e9, 1e9, 1e9};
    ASSERT_TRUE(p->GetBounds(mx, mn));
    EXPECT_EQ(mx.x, 10);
    int changes = 0;
    p->OnChange = [&](TPersistent*) { ++changes; };
    // A shift of 100 in x: max x goes from 10 to 110 and min x from 0 to 100.
    p->Translate({100, 0, 0});
    EXPECT_GT(changes, 0);
    mx = {-1e9, -1e9, -1e9};
    mn = {1e9, 1e9, 1e9};
    ASSERT_TRUE(p->GetBounds(mx, mn));
    EXPECT_EQ(mx.x, 110);
    EXPECT_EQ(mn.x, 100);
    ExpectPoint(p->Outline[0], {100, 0, 0});
}

TEST_F(PolylineMeshTest, PolygonMeshNets) {
    struct Row {
        const char* name;
        int rows, cols;
        int32_t flags;
        uint8_t m, n, md, nd, surface;
        std::vector<size_t> strips;
    };
    // For 3 x 4 open: three strips of 4 along n, then four strips of 3 along m. Flags 33 add a
    // repeated first point to each strip (5 and 4). For the 2 x 5 grid with m = n = 4, 10 points
    // hold 2 whole rows of 4, then 4 columns of 2. Surface type 6 gives ten strips of 5 from the
    // densities.
    const Row rows[] = {
        {"3 x 4 open", 3, 4, 0, 3, 4, 0, 0, 0, {4, 4, 4, 3, 3, 3, 3}},
        {"3 x 4 closed both ways", 3, 4, 33, 3, 4, 0, 0, 0, {5, 5, 5, 4, 4, 4, 4}},
        {"surface type 6 uses the densities", 6, 5, 0, 2, 3, 5, 5, 6, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {"grid larger than the outline: only whole rows", 2, 5, 0, 4, 4, 0, 0, 0, {4, 4, 2, 2, 2, 2}},
        {"no columns", 2, 2, 0, 2, 0, 0, 0, 0, {}},
    };
    for (const Row& r : rows) {
        // Labels any failure in this loop with the row's name.
        SCOPED_TRACE(r.name);
        TPolygon_mesh_* m = Mesh(r.rows, r.cols, r.flags, r.m, r.n, r.md, r.nd, r.surface);
        Draw(m);
        EXPECT_EQ(StripSizes(), r.strips);
    }
}

TEST_F(PolylineMeshTest, PolygonMeshRowAndColumnOrder) {
    TPolygon_mesh_* m = Mesh(3, 4, 33, 3, 4, 0, 0, 0);
    Draw(m);
    const auto strips = Primitives(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 7u);
    // Strip 1 is the second row (y = 1); its fifth point repeats (0, 1). Strip 4 is the second
    // column (x = 1), and after (1, 2) it returns to (1, 0).
    EXPECT_EQ(strips[1][0], (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(strips[1][4], (std::vector<double>{0, 1, 0})); // closed in N
    EXPECT_EQ(strips[4][2], (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(strips[4][3], (std::vector<double>{1, 0, 0})); // closed in M
}

TEST_F(PolylineMeshTest, PolyfaceTrianglesAndBadIndices) {
    // Four points, then five faces. Faces (1,2,3) and (1,3,4) are valid. (1,5,3) goes past
    // vertexCount 4, (0,1,2) uses 0 and (-1,2,3) is negative, so only two triangles remain.
    const std::vector<V> vs{{{0, 0, 0}},         {{10, 0, 0}},        {{10, 10, 0}},
                            {{0, 10, 0}},        {{}, 0, 0, 1, 2, 3}, {{}, 0, 0, 1, 3, 4},
                            {{}, 0, 0, 1, 5, 3}, {{}, 0, 0, 0, 1, 2}, {{}, 0, 0, -1, 2, 3}};
    TPolyface_mesh_* p = Polyface(vs, 4, 5);
    ASSERT_EQ(p->Outline.size(), 4u);
    ASSERT_EQ(p->Faces.size(), 5u);
    Draw(p);
    const auto tris = Primitives(GL_TRIANGLES);
    ASSERT_EQ(tris.size(), 2u); // the faces with an index outside 1 .. 4 are skipped
    // The second triangle is vertices 1, 3 and 4.
    EXPECT_EQ(tris[1], (std::vector<std::vector<double>>{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    EXPECT_EQ(All("Normal3d")[0].Args, (std::vector<double>{0, 0, 1}));
    // Counts beyond the vertex list are cut to it.
    TPolyface_mesh_* short_ = Polyface({{{0, 0, 0}}, {{1, 0, 0}}}, 7, 3);
    EXPECT_EQ(short_->Outline.size(), 2u);
    EXPECT_TRUE(short_->Faces.empty());
    Draw(short_);
}

TEST_F(PolylineMeshTest, PolyfaceIsChosenByAWindowHoldingOneVertex) {
    const std::vector<V> vs{{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{}, 0, 0, 1, 2, 3}};
    TPolyface_mesh_* p = Polyface(vs, 3, 1);
    // The window from (9, 11) to (11, 9) holds only the vertex (10, 10).
    const TPoint a = TopPixel(9, 11), b = TopPixel(11, 9);
    EXPECT_TRUE(p->IsInsideRect(Top(), a, b));
    EXPECT_FALSE(p->IsInsideRect(Top(), TopPixel(20, 20), TopPixel(25, 25)));
    // (8, 2) lies inside the triangle (0,0), (10,0), (10,10) because y < x; (2, 8) does not.
    EXPECT_TRUE(p->ContainsPoint(TopPixel(8, 2), Top()));
    EXPECT_FALSE(p->ContainsPoint(TopPixel(2, 8), Top()));
    // This window spans y -1 to 1 and so crosses the edge along y = 0.
    EXPECT_TRUE(p->CrossesRect(Top(), TopPixel(4, -1), TopPixel(6, 1)));
    // A 3D polyline needs all its points in the window.
    TPolyline_* q = Poly({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}}, 0);
    EXPECT_FALSE(q->IsInsideRect(Top(), a, b));
}

TEST_F(PolylineMeshTest, TexturedPolyfaceGeneratesPlanesAlongEachFacesAxes) {
    // A floor triangle (normal +z) and a wall triangle in the x-z plane (normal -y).
    const std::vector<V> vs{{{0, 0, 0}}, {{10, 0, 0}},        {{10, 10, 0}},
                            {{0, 0, 5}}, {{}, 0, 0, 1, 2, 3}, {{}, 0, 0, 1, 2, 4}};
    // Face (1,2,4) is (0,0,0), (10,0,0), (0,0,5): (10,0,0) x (0,0,5) = (0,-50,0), which normalises
    // to (0,-1,0).
    TPolyface_mesh_* p = Polyface(vs, 4, 2);
    Draw(p);
    EXPECT_EQ(GL.Count("TexGenfv"), 0); // no material: no texture coordinates
    p->SetMaterialName("Holz");
    Draw(p);
    const auto planes = All("TexGenfv");
    // One S plane and one T plane per face, in face order.
    ASSERT_EQ(planes.size(), 4u);
    // Floor: the axes of the default system, x (1,0,0) and y (0,1,0).
    EXPECT_EQ(planes[0].Args, (std::vector<double>{GL_S, GL_OBJECT_PLANE, 1, 0, 0, 0}));
    EXPECT_EQ(planes[1].Args, (std::vector<double>{GL_T, GL_OBJECT_PLANE, 0, 1, 0, 0}));
    // Wall, normal (0,-1,0): x = (0,0,1) x n = (1,0,0), y = n x x = (0,0,1).
    EXPECT_EQ(planes[2].Args, (std::vector<double>{GL_S, GL_OBJECT_PLANE, 1, 0, 0, 0}));
    EXPECT_EQ(planes[3].Args, (std::vector<double>{GL_T, GL_OBJECT_PLANE, 0, 0, 1, 0}));
    // Generation is on around the faces only.
    const int32_t on = GL.Find("Enable"), first = GL.Find("Begin"), off = GL.Find("Disable", first);
    ASSERT_GE(on, 0);
    EXPECT_EQ(GL.Records[size_t(on)].Args[0], double(GL_TEXTURE_GEN_S));
    EXPECT_LT(on, first);
    ASSERT_GT(off, first);
    EXPECT_EQ(GL.Records[size_t(off)].Args[0], double(GL_TEXTURE_GEN_S));
    EXPECT_EQ(Primitives(GL_TRIANGLES).size(), 2u);
}

} // namespace
