// The viewport on the GL recorder: stencil clip shape, the model drawn through the view matrix,
// the frame, and the cases where nothing of the model may be drawn.
#include "cad/core/CADTables.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADPlane.h"
#include "cad/entities/CADViewport.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <stdexcept>

namespace {

class ViewportTest : public ShapesFixture {
protected:
    // The model: one line in an object node of the document's tree.
    TCAD_EntityList* Model() {
        if (!FModel) FModel = Doc.CurrentGroup->Children->AddObject("Model")->Entities.get();
        return FModel;
    }
    TViewport_* Add(double w, double h, const TPoint3D& center, TCAD_EntityList* list = nullptr) {
        TCAD_EntityList* l = list ? list : &List;
        auto* v = new TViewport_(1, 1.0, true, ZAxis3D, 7, 0, 0, l, ekViewport, "", "Layout1");
        l->Add(v);
        v->Width = w;
        v->Height = h;
        v->Center = center;
        v->ViewHeight = h;
        v->NotifyChange(v);
        return v;
    }
    // The index of the first record with that name and those leading arguments, -1 when none.
    int32_t Index(const std::string& name, std::vector<double> args = {}) const {
        for (size_t i = 0; i < GL.Records.size(); ++i) {
            const TGLRecord& r = GL.Records[i];
            if (r.Name != name || r.Args.size() < args.size()) continue;
            if (std::equal(args.begin(), args.end(), r.Args.begin())) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Whether a vertex at p was issued.
    bool Drawn(const TPoint3D& p) const {
        for (const TGLRecord& r : GL.All("Vertex3d"))
            if (std::fabs(r.Args[0] - p.x) < 1e-9 && std::fabs(r.Args[1] - p.y) < 1e-9) return true;
        return false;
    }
    TCAD_EntityList* FModel = nullptr;
};

TEST_F(ViewportTest, RectangularViewportClipsTheModelThenDrawsItsFrame) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TViewport_* v = Add(40, 20, {100, 50, 0});
    Draw(v);
    const int32_t mask = Index("ColorMask", {0, 0, 0, 0});
    const int32_t write = Index("StencilFunc", {GL_ALWAYS, 1, 1});
    const int32_t rect = Index("Rectd", {-20, -10, 20, 10});
    const int32_t use = Index("StencilFunc", {GL_EQUAL, 1, 1});
    const int32_t model = Index("Vertex3d", {1, 2, 0});
    const int32_t off = Index("Disable", {GL_STENCIL_TEST});
    ASSERT_GE(mask, 0);
    EXPECT_LT(mask, Index("Enable", {GL_STENCIL_TEST}));
    EXPECT_LT(Index("Clear", {GL_STENCIL_BUFFER_BIT}), write);
    EXPECT_LT(write, rect);
    EXPECT_LT(Index("Disable", {GL_DEPTH_TEST}), rect);
    EXPECT_LT(rect, Index("ColorMask", {1, 1, 1, 1}));
    EXPECT_LT(rect, use);
    EXPECT_LT(use, model);
    EXPECT_LT(model, off);
    // The frame: four edges of two vertices each, after the stencil test is off.
    std::vector<std::vector<std::vector<double>>> frame;
    const int32_t n = GL.Count("Begin");
    for (int32_t k = std::max(0, n - 4); k < n; ++k) {
        GLenum m = 0;
        frame.push_back(GL.Primitive(k, &m));
        EXPECT_EQ(m, GLenum(GL_LINE_STRIP));
    }
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0], (std::vector<std::vector<double>>{{-20, 10, 0}, {20, 10, 0}}));
    EXPECT_EQ(frame[1], (std::vector<std::vector<double>>{{20, 10, 0}, {20, -10, 0}}));
    EXPECT_EQ(frame[3], (std::vector<std::vector<double>>{{-20, -10, 0}, {-20, 10, 0}}));
    int32_t firstFrame = -1;
    for (int32_t k = 0, b = 0; k < static_cast<int32_t>(GL.Records.size()); ++k)
        if (GL.Records[k].Name == "Begin" && b++ == n - 4) firstFrame = k;
    EXPECT_GT(firstFrame, off);
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
}

TEST_F(ViewportTest, ViewportWithIdOneDrawsNothing) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TViewport_* v = Add(40, 20, {100, 50, 0});
    v->ViewportId = 1;
    Draw(v);
    EXPECT_TRUE(GL.Records.empty()) << GL.Names();
}

TEST_F(ViewportTest, ViewMatrixPlacesTheViewCentreAtTheWindowCentre) {
    struct Row {
        TPoint3D direction;
        double twist;
        TPoint3D model, window; // a model point and where it lands before the entity matrix
    } rows[] = {
        // Plan view, view height 10 in a window 20 high: scale 2 about the view centre (10, 5).
        {{0, 0, 1}, 0, {10, 5, 0}, {0, 0, 0}},
        {{0, 0, 1}, 0, {12, 5, 0}, {4, 0, 0}},
        {{0, 0, 1}, 0, {10, 8, 0}, {0, 6, 0}},
        // Twisted a quarter: after the shift by the view centre (2, 0) the point is turned by
        // minus the angle about the window's paper centre (100, 50): (2, 0) - (100, 50) =
        // (-98, -50) turns to (-50, 98), back to (50, 148), scaled 2: (100, 296).
        {{0, 0, 1}, kPi / 2, {12, 5, 0}, {100, 296, 0}},
        // Seen from below (-z): the x axis comes from the arbitrary-axis rule, (-1, 0, 0); the
        // model's x runs the other way.
        {{0, 0, -1}, 0, {12, 5, 0}, {-24 + 20, 10 - 10, 0}},
    };
    for (const Row& r : rows) {
        TViewport_* v = Add(40, 20, {100, 50, 0});
        v->ViewHeight = 10;
        v->ViewCenter = {10, 5};
        v->ViewDirection = r.direction;
        v->TwistAngle = r.twist;
        if (r.direction.z < 0) v->ViewCenter = {-10, 5}; // the view centre in view coordinates
        TMatrix4x4 m;
        ASSERT_TRUE(v->ViewMatrix(m));
        ExpectPoint(TransformPointAffine(m, r.model), r.window, 1e-9);
        // The entity matrix adds the window's centre on the paper.
        ExpectPoint(TransformPointAffine(*v->GetMatrix(), r.window), VecAdd3D(r.window, {100, 50, 0}));
    }
}

TEST_F(ViewportTest, ZeroViewHeightDrawsTheFrameWithoutTheModel) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TViewport_* v = Add(40, 20, {100, 50, 0});
    v->ViewHeight = 0;
    TMatrix4x4 m;
    EXPECT_FALSE(v->ViewMatrix(m));
    Draw(v);
    EXPECT_FALSE(Drawn({1, 2, 0}));
    EXPECT_TRUE(Drawn({-20, 10, 0})); // the frame
    EXPECT_GE(Index("Rectd"), 0);
}

TEST_F(ViewportTest, ViewportInsideTheModelDrawsItOnce) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TViewport_* v = Add(40, 20, {100, 50, 0}, Model());
    Draw(v);
    EXPECT_EQ(GL.Count("Rectd"), 1);
    EXPECT_FALSE(v->Rendering);
    Draw(v); // and again on the next frame
    EXPECT_EQ(GL.Count("Rectd"), 1);
}

TEST_F(ViewportTest, ViewportInABlockInsertedIntoTheModelDrawsItOnce) {
    // The block holds the viewport; an insert of it lies in the model the viewport shows.
    auto block = std::make_unique<TCAD_Block>(&Doc, "VP");
    block->SecondName = "VP";
    TViewport_* v = Add(40, 20, {100, 50, 0}, block->Entities.get());
    Doc.Blocks->Items.push_back(std::move(block));
    auto* ins = new TInsert_(1, 1.0, true, ZAxis3D, 0, Origin3D, 7, 0, 0, Model(), ekInsert, "", "VP",
                             {1, 1, 1}, 0, 0, 0, 1, 1);
    Model()->Add(ins);
    Draw(ins); // the insert draws the viewport, which draws the model with the insert in it
    EXPECT_EQ(GL.Count("Rectd"), 1);
    Draw(v);
    EXPECT_EQ(GL.Count("Rectd"), 1);
    EXPECT_FALSE(v->Rendering);
    EXPECT_FALSE(ins->Drawing);
}

TEST_F(ViewportTest, CircularBoundaryClipsToTheCircleWithoutFrame) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TCAD_Entity* circle = Model()->AddCircle(1, false, 1.0, ZAxis3D, 0, 0, {100, 50, 0}, 8);
    TViewport_* v = Add(40, 20, {100, 50, 0});
    v->BoundaryHandle = circle->Handle;
    v->NotifyChange(v);
    ASSERT_EQ(v->FindBoundary(), circle);
    Draw(v);
    EXPECT_EQ(GL.Count("Rectd"), 0);
    const auto tess = GL.All("TessPolygon");
    ASSERT_EQ(tess.size(), 2u); // the shape, and again with the normal negated
    EXPECT_EQ(tess[0].Args[3], -tess[1].Args[3]);
    EXPECT_NEAR(std::fabs(tess[0].Args[3]), 1, 1e-9);
    // The circle's stored polygon as it stands (about its own centre), closed once more.
    const size_t outline = static_cast<TCircle_*>(circle)->Outline.size();
    EXPECT_EQ(tess[0].Args[5], double(outline + 1));
    EXPECT_NEAR(tess[0].Args[6], 8, 1e-9); // first point (8, 0, 0)
    EXPECT_LT(Index("TessPolygon"), Index("StencilFunc", {GL_EQUAL, 1, 1}));
    // No frame lines of its own: every line strip is the model's line or the circle.
    EXPECT_FALSE(Drawn({-20, 10, 0}));
    // Bounds are the circle's.
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(v->GetBounds(mx, mn));
    ExpectPoint(mx, {108, 58, 0}, 1e-6);
    ExpectPoint(mn, {92, 42, 0}, 1e-6);
}

TEST_F(ViewportTest, BoundaryOfAnotherKindShowsNothingAndAMissingOneIsNoBoundary) {
    TCAD_Entity* line = Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    TViewport_* v = Add(40, 20, {100, 50, 0});
    v->BoundaryHandle = line->Handle;
    Draw(v);
    EXPECT_EQ(GL.Count("Rectd"), 0);
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
    EXPECT_GE(Index("StencilFunc", {GL_EQUAL, 1, 1}), 0); // the model is drawn into an empty stencil
    EXPECT_FALSE(v->IsInsideRect(Top(), TopPixel(-1000, 1000), TopPixel(1000, -1000)) &&
                 !line->IsInsideRect(Top(), TopPixel(-1000, 1000), TopPixel(1000, -1000)));
    // A handle found nowhere: drawn and bounded as the rectangle, but never inside a window.
    v->BoundaryHandle = "FFFF";
    v->NotifyChange(v);
    Draw(v);
    EXPECT_EQ(GL.Count("Rectd"), 1);
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(v->GetBounds(mx, mn));
    ExpectPoint(mx, {120, 60, 0});
    ExpectPoint(mn, {80, 40, 0});
    EXPECT_FALSE(v->IsInsideRect(Top(), TopPixel(0, 100), TopPixel(200, 0)));
    v->BoundaryHandle.clear();
    EXPECT_TRUE(v->IsInsideRect(Top(), TopPixel(0, 100), TopPixel(200, 0)));
    EXPECT_FALSE(v->IsInsideRect(Top(), TopPixel(90, 100), TopPixel(200, 0)));
}

TEST_F(ViewportTest, TestsMovesSnapsAndCopies) {
    TViewport_* v = Add(40, 20, {100, 50, 0});
    // Crossing: the window over the right edge crosses, one inside the window does not.
    EXPECT_TRUE(v->CrossesRect(Top(), TopPixel(118, 52), TopPixel(122, 48)));
    EXPECT_FALSE(v->CrossesRect(Top(), TopPixel(98, 52), TopPixel(102, 48)));
    TCAD_SnapState st;
    Doc.Globals->SetSnapModes(255);
    v->Snap(TopPixel(120, 50), Top(), st);
    ASSERT_EQ(st.Candidates.size(), 1u);
    EXPECT_EQ(st.Entity, nullptr); // no snap points of its own
    // A move only marks it changed.
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(v->GetBounds(mx, mn));
    v->Translate({5, 5, 0});
    EXPECT_TRUE(v->State & esBoundsDirty);
    ExpectPoint(v->Center, {100, 50, 0});
    // Copies carry every field, the owned data by content.
    v->OwnedObject->Content = "data";
    v->ViewDirection = {0, 1, 0};
    v->ViewHeight = 7;
    v->BoundaryHandle = "2A";
    auto* c = static_cast<TViewport_*>(List.CreateEntity(ekViewport));
    ASSERT_NE(c, nullptr);
    c->AssignEntity(v);
    EXPECT_EQ(c->OwnedObject->Content, "data");
    EXPECT_NE(c->OwnedObject.get(), v->OwnedObject.get());
    ExpectPoint(c->ViewDirection, {0, 1, 0});
    EXPECT_EQ(c->ViewHeight, 7);
    EXPECT_EQ(c->BoundaryHandle, "2A");
    EXPECT_EQ(c->LayoutName, "Layout1");
    EXPECT_NE(dynamic_cast<TShadowPlane_*>(List.CreateEntity(ekShadowPlane)), nullptr);
}

// A GL that fails when the viewport writes its clip rectangle.
class TFailingClipGL : public TGLRecorder {
public:
    void Rectd(double x1, double y1, double x2, double y2) override {
        TGLRecorder::Rectd(x1, y1, x2, y2);
        throw std::runtime_error("clip rectangle failed");
    }
};

TEST_F(ViewportTest, AFailedClipLeavesColourDepthStencilAndMatricesForTheNextEntity) {
    Model()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 2, 0}, {3, 4, 0});
    Add(40, 20, {100, 50, 0});
    List.AddLine(1, false, 1.0, ZAxis3D, 0, {50, 60, 0}, {70, 60, 0});
    TFailingClipGL gl;
    TRenderContextInfo rci(&gl);
    rci.Cache.Enable(GL_DEPTH_TEST);
    List.Render(rci, 3, 0);
    ASSERT_EQ(gl.Count("Rectd"), 1);
    EXPECT_EQ(gl.Count("PushMatrix"), gl.Count("PopMatrix"));
    // The line after the viewport: drawn with every colour channel written, depth tested and no
    // stencil clip.
    int32_t line = -1;
    for (size_t i = 0; i < gl.Records.size(); ++i)
        if (gl.Records[i].Name == "Vertex3d" && gl.Records[i].Args == std::vector<double>{50, 60, 0})
            line = static_cast<int32_t>(i);
    ASSERT_GE(line, 0);
    std::vector<double> mask;
    for (int32_t i = 0; i < line; ++i)
        if (gl.Records[i].Name == "ColorMask") mask = gl.Records[i].Args;
    EXPECT_EQ(mask, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(rci.Cache.State(GL_STENCIL_TEST), 0);
    EXPECT_EQ(rci.Cache.State(GL_DEPTH_TEST), 1);
}

} // namespace
