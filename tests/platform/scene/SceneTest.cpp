// The scene-graph stand-in without a display: the recording GL interface, the state cache,
// list handles, materials, lights, the camera's projections and the scene buffer's
// conversions between scene and window.
#include "platform/scene/GLListHandle.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/GLRecorder.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/GLSupport.h"
#include "platform/scene/SwallowedFailures.h"
#include "tests/support/WarningCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(SceneRecorder, QuadricAndTessellatedPolygonAreOneRecordEachAndNonFiniteIsCounted) {
    TGLRecorder rec;
    TGLQuadric q;
    q.Kind = TGLQuadric::Cylinder;
    q.A = 5;
    q.B = 5;
    q.C = 20;
    q.Slices = 16;
    q.Stacks = 1;
    rec.Quadric(q);
    TGLTessPolygon p;
    p.NZ = 1;
    p.Contours = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
    rec.TessPolygon(p);
    ASSERT_EQ(rec.Records.size(), 2u);
    EXPECT_EQ(rec.Records[0].Args[3], 20);
    EXPECT_EQ(rec.Records[1].Args[4], 1); // one contour
    EXPECT_EQ(rec.Records[1].Args[5], 3); // of three vertices
    EXPECT_EQ(rec.NonFinite, 0);
    rec.Vertex3d(std::nan(""), 0, 0);
    rec.Normal3d(0, INFINITY, 0);
    EXPECT_EQ(rec.NonFinite, 2);
}

// The cache compares each request with what it last sent and records a call only on a change, so
// the second Enable(GL_LIGHTING) is dropped while the Disable that follows is a change and goes
// out.
TEST(SceneStateCache, SkipsUnchangedValuesUntilReset) {
    TGLRecorder rec;
    TGLStateCache c(&rec);
    c.Enable(GL_LIGHTING);
    c.Enable(GL_LIGHTING);
    c.Disable(GL_LIGHTING);
    EXPECT_EQ(rec.Count("Enable"), 1);
    EXPECT_EQ(rec.Count("Disable"), 1);
    TGLMaterialColors m;
    // Nothing is cached yet, so all four colours of TGLMaterialColors are sent, one Materialfv
    // each; the second call below differs only in Emission and adds just one more.
    c.SetMaterialColors(GL_FRONT, m);
    EXPECT_EQ(rec.Count("Materialfv"), 4);
    m.Emission = {1, 0, 0, 1};
    c.SetMaterialColors(GL_FRONT, m);
    EXPECT_EQ(rec.Count("Materialfv"), 5); // only the emission changed
    c.SetPolygonMode(GL_FRONT, GL_LINE);
    c.SetPolygonMode(GL_FRONT, GL_LINE);
    EXPECT_EQ(rec.Count("PolygonMode"), 1);
    // Reset forgets the cached values: lighting is already disabled and the mode is already
    // GL_LINE, yet both calls go out again, taking each count from 1 to 2.
    c.Reset();
    c.Disable(GL_LIGHTING);
    c.SetPolygonMode(GL_FRONT, GL_LINE);
    EXPECT_EQ(rec.Count("Disable"), 2);
    EXPECT_EQ(rec.Count("PolygonMode"), 2);
}

// The handle asks the recorder for a list only while it has none: the second AllocateHandle
// returns the same name 1 without another GenLists.
TEST(SceneListHandle, FreedAtOnceOnItsRecorder) {
    TGLRecorder rec;
    {
        TGLListHandle h;
        EXPECT_EQ(h.AllocateHandle(rec), 1u);
        EXPECT_EQ(h.AllocateHandle(rec), 1u);
    }
    // Leaving the scope deletes list 1 at once on the recorder that made it, so nothing waits in
    // the deferred deletion count.
    EXPECT_EQ(rec.Count("GenLists"), 1);
    ASSERT_EQ(rec.Count("DeleteLists"), 1);
    EXPECT_EQ(rec.All("DeleteLists")[0].Args[0], 1);
    EXPECT_EQ(DeferredListDeleteCount(), 0);
}

// Apply, UnApply and Apply again upload the 4 x 2 image only on the first Apply; TexImage2D
// records its width and height in that order.
TEST(SceneMaterial, BlendingModesAndTextureUploadedOnce) {
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    TGLMaterialLibrary lib;
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(Qt::green);
    TGLLibMaterial* m = lib.AddTextureMaterial("Beton", img);
    // A scale unlike any default, so the copy made by Assign below can be seen to carry it over.
    m->TextureScaleS = 0.001;
    m->Blending = TBlendingMode::Transparency;
    m->Apply(rci);
    m->UnApply(rci);
    m->Apply(rci);
    EXPECT_EQ(rec.Count("TexImage2D"), 1);
    EXPECT_EQ(rec.All("TexImage2D")[0].Args, (std::vector<double>{4, 2}));
    const auto blend = rec.All("BlendFunc");
    ASSERT_FALSE(blend.empty());
    // Transparency blending becomes source alpha against one minus source alpha.
    EXPECT_EQ(blend[0].Args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(lib.LibMaterialByName("Beton"), m);
    // Lookup by name is case sensitive: "beton" does not find "Beton".
    EXPECT_EQ(lib.LibMaterialByName("beton"), nullptr);
    TGLMaterialLibrary copy;
    copy.Assign(lib);
    ASSERT_NE(copy.LibMaterialByName("Beton"), nullptr);
    EXPECT_EQ(copy.LibMaterialByName("Beton")->TextureScaleS, 0.001);
}

TEST(SceneLight, SpotSettingsAndSwitchedOff) {
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    TGLLightSource l;
    l.Position = {200, -400, 600, 1};
    l.SpotCutOff = 60;
    l.SpotDirection = {-0.2f, 0.4f, -1, 0};
    // Index 2 selects GL_LIGHT2; the first call Setup records is the Enable, and the position goes
    // out with all four components, w = 1 included.
    l.Setup(rci, 2);
    EXPECT_EQ(rec.Records[0].Name, "Enable");
    EXPECT_EQ(rec.Records[0].Args[0], GL_LIGHT2);
    EXPECT_EQ(rec.All("Lightfv")[0].Args, (std::vector<double>{GL_LIGHT2, GL_POSITION, 200, -400, 600, 1}));
    bool cutoff = false;
    // Only the last GL_SPOT_CUTOFF record decides the result, and it must carry 60.
    for (const auto& r : rec.All("Lightf"))
        if (r.Args[1] == GL_SPOT_CUTOFF) cutoff = r.Args[2] == 60;
    EXPECT_TRUE(cutoff);
    rec.Clear();
    l.Shining = false;
    l.Setup(rci, 2);
    // With Shining false, Setup records a single Disable and no position or spot values.
    EXPECT_EQ(rec.Names(), "Disable");
}

// Each turn of 90 degrees is clockwise seen from the tip of its axis, and ResetRotations brings
// the object back to its starting axes between the cases.
TEST(SceneObjectRotation, ClockwiseSeenFromTheAxisTipAndReset) {
    TGLBaseSceneObject o;
    o.Turn(90); // about up (y): clockwise from above carries the direction (z) to -x
    EXPECT_NEAR(o.Direction.X, -1, 1e-6);
    EXPECT_NEAR(o.Direction.Z, 0, 1e-6);
    o.ResetRotations();
    o.Pitch(90); // about right (x): up (y) goes to -z
    EXPECT_NEAR(o.Up.Z, -1, 1e-6);
    o.ResetRotations();
    o.Roll(90); // about direction (z): up (y) goes to +x
    EXPECT_NEAR(o.Up.X, 1, 1e-6);
    const TMatrix4x4 m = o.LocalMatrix();
    EXPECT_NEAR(m.m[0][1], -1, 1e-6); // right = up x direction = (0, -1, 0)
    TGLBaseSceneObject child;
    // A child destroyed while still attached drops out of its parent's list: two children inside
    // the block, one after it.
    o.AddChild(&child);
    {
        TGLBaseSceneObject gone;
        o.AddChild(&gone);
        EXPECT_EQ(o.Children().size(), 2u);
    }
    EXPECT_EQ(o.Children().size(), 1u);
}

// The camera of the CAD view: at (0, 0, 1000) looking down -z.
void ViewCamera(TGLCamera& c, TGLCameraStyle style, float scale) {
    c.Position = {0, 0, 1000, 1};
    c.Direction = {0, 0, -1, 0};
    c.Up = {0, 1, 0, 0};
    c.DepthOfView = 2000;
    c.FocalLength = 100;
    c.SceneScale = scale;
    c.CameraStyle = style;
}

// Orthogonal: the longer side, 400 pixels, spans 100 / 2 = 50 units, 8 pixels a unit, about the
// centre (200, 100), and screen y grows with world y: y = 12.5 gives 100 + 12.5 * 8 = 200.
TEST(SceneBuffer, OrthogonalLongerSideSpansHundredOverScale) {
    TGLCamera cam;
    ViewCamera(cam, TGLCameraStyle::Orthogonal, 2);
    TGLScene scene;
    TGLSceneBuffer b;
    b.Camera = &cam;
    b.Scene = &scene;
    b.SetViewport(400, 200);
    TPoint3D s;
    ASSERT_TRUE(b.WorldToScreen({25, 0, 0}, s)); // 100 / 2 = 50 units across 400 pixels
    EXPECT_NEAR(s.x, 400, 1e-9);
    EXPECT_NEAR(s.y, 100, 1e-9);
    ASSERT_TRUE(b.WorldToScreen({0, 12.5, 0}, s));
    EXPECT_NEAR(s.y, 200, 1e-9);
    // Back again: (300 - 200) / 8 = 12.5 and (150 - 100) / 8 = 6.25.
    const TPoint3D w = b.ScreenToWorld(300, 150);
    EXPECT_NEAR(w.x, 12.5, 1e-9);
    EXPECT_NEAR(w.y, 6.25, 1e-9);
    const TPoint3D v = b.ScreenToVector(300, 100);
    EXPECT_NEAR(v.x, 12.5, 1e-9);
    EXPECT_NEAR(v.y, 0, 1e-9);
    TPoint3D keep{1, 2, 3};
    // A non-finite point makes WorldToScreen return false and leave the output point as it was.
    EXPECT_FALSE(b.WorldToScreen({NAN, 0, 0}, keep));
    EXPECT_EQ(keep, (TPoint3D{1, 2, 3}));
}

// Perspective: the camera sits at z = 1000, so a point's distance along the view is 1000 - z;
// pixel x = 150 + 150 * x / distance, since the half side equals the distance when the tangent is
// 1.
TEST(SceneBuffer, PerspectiveHalfAngleAndEyePlaneError) {
    TGLCamera cam;
    ViewCamera(cam, TGLCameraStyle::Perspective, 0.5f);
    TGLScene scene;
    TGLSceneBuffer b;
    b.Camera = &cam;
    b.Scene = &scene;
    b.SetViewport(300, 300);
    // tan(half angle) = 50 / (100 * 0.5) = 1: at 1000 units the half side is 1000 units.
    TPoint3D s;
    ASSERT_TRUE(b.WorldToScreen({1000, 0, 0}, s));
    EXPECT_NEAR(s.x, 300, 1e-6);
    ASSERT_TRUE(b.WorldToScreen({500, 0, 500}, s)); // half the distance, half the half side
    EXPECT_NEAR(s.x, 300, 1e-6);
    // A point at z = 1000 lies in the eye's own plane, at distance zero; it throws
    // EGLProjectionError instead of returning false.
    EXPECT_THROW(b.WorldToScreen({1, 1, 1000}, s), EGLProjectionError);
    TPoint3D hit;
    // 225 is 75 pixels right of the centre, half the half side; the plane z = 0 lies 1000 units
    // away, where the half side is 1000, so the ray meets it at x = 500.
    ASSERT_TRUE(b.ScreenVectorIntersectWithPlaneXY(225, 150, 0, hit));
    EXPECT_NEAR(hit.x, 500, 1e-6);
    EXPECT_NEAR(hit.z, 0, 1e-9);
}

// One frame on the recorder: the viewport is the size given to SetViewport, the clear colour is
// the background with alpha 1, and the dot is drawn once.
TEST(SceneBuffer, FrameOnTheRecorderClearsSetsUpLightsAndDrawsObjects) {
    class TDot : public TGLBaseSceneObject {
    public:
        void DoRender(TRenderContextInfo& rci, bool, bool) override { rci.GL->Vertex3d(0, 0, 0); }
    };
    TGLCamera cam;
    ViewCamera(cam, TGLCameraStyle::Orthogonal, 1);
    TDot root;
    TGLLightSource light;
    root.AddChild(&light);
    TGLScene scene;
    scene.Add(&root);
    scene.Add(&cam);
    TGLSceneBuffer b;
    b.Camera = &cam;
    b.Scene = &scene;
    b.SetViewport(100, 50);
    b.BackgroundColor = Qt::black;
    TGLRecorder rec;
    b.Render(rec);
    EXPECT_EQ(rec.All("Viewport")[0].Args, (std::vector<double>{0, 0, 100, 50}));
    EXPECT_EQ(rec.All("ClearColor")[0].Args, (std::vector<double>{0, 0, 0, 1}));
    // The light is a child of the root, yet its Lightfv comes before the root's vertex: lights are
    // set up before any object is drawn.
    EXPECT_LT(rec.Find("Lightfv"), rec.Find("Vertex3d"));
    EXPECT_EQ(rec.Count("Vertex3d"), 1);
    EXPECT_EQ(rec.Count("PushMatrix"), rec.Count("PopMatrix"));
    int invalidated = 0;
    b.OnInvalidate = [&] { ++invalidated; };
    // Updates nest: OnInvalidate fires only when the last EndUpdate brings the count back to zero,
    // and an EndUpdate with no BeginUpdate left fires nothing.
    b.BeginUpdate();
    b.BeginUpdate();
    b.EndUpdate();
    EXPECT_TRUE(b.Locked());
    b.EndUpdate();
    EXPECT_EQ(invalidated, 1);
    b.EndUpdate(); // unbalanced: nothing
    EXPECT_EQ(invalidated, 1);
}

TEST(SceneBuffer, ObjectsThatFailAreLeftOutOfTheFrameAndLoggedOnce) {
    class TBroken : public TGLBaseSceneObject {
    public:
        // The TGLPush guard is destroyed as the exception leaves DoRender, and the test checks
        // below that pushes and pops still match.
        void DoRender(TRenderContextInfo& rci, bool, bool) override {
            const TGLPush matrix(*rci.GL);
            throw std::runtime_error("broken object");
        }
    };
    class TDot : public TGLBaseSceneObject {
    public:
        void DoRender(TRenderContextInfo& rci, bool, bool) override { rci.GL->Vertex3d(0, 0, 0); }
    };
    TGLCamera cam;
    ViewCamera(cam, TGLCameraStyle::Orthogonal, 1);
    TBroken first, second;
    TDot dot;
    TGLScene scene;
    scene.Add(&first);
    scene.Add(&second);
    scene.Add(&dot);
    scene.Add(&cam);
    TGLSceneBuffer b;
    b.Camera = &cam;
    b.Scene = &scene;
    b.SetViewport(100, 50);
    // Clears the failures recorded so far, so that the single warning expected below does not
    // depend on what earlier tests drew.
    ForgetSwallowedFailures();
    TWarningCapture capture;
    TGLRecorder rec;
    b.Render(rec);
    b.Render(rec);
    // Two objects failing with the same message over two frames give one warning in all.
    EXPECT_EQ(capture.Warnings, std::vector<std::string>{"Scene object not drawn: broken object"});
    EXPECT_EQ(rec.Count("Vertex3d"), 2); // the dot, on both frames
    EXPECT_EQ(rec.Count("PushMatrix"), rec.Count("PopMatrix"));
}

// Passes against a deadline that has passed begin one object more each, until one is whole; a
// deadline not reached draws the whole frame at once.
TEST(SceneBuffer, PassesAgainstADeadlineComeToAWholeFrame) {
    class TDot : public TGLBaseSceneObject {
    public:
        explicit TDot(double X) : FX(X) {}
        void DoRender(TRenderContextInfo& rci, bool, bool) override { rci.GL->Vertex3d(FX, 0, 0); }

    private:
        double FX;
    };
    TGLCamera cam;
    ViewCamera(cam, TGLCameraStyle::Orthogonal, 1);
    TDot a(0), b(1), c(2);
    TGLScene scene;
    for (TGLBaseSceneObject* o : std::initializer_list<TGLBaseSceneObject*>{&a, &b, &c, &cam}) scene.Add(o);
    TGLSceneBuffer buffer;
    buffer.Camera = &cam;
    buffer.Scene = &scene;
    buffer.SetViewport(100, 50);
    // Each TDot draws its own x, so the list of x values tells which objects a pass drew and in
    // what order.
    auto drawn = [](const TGLRecorder& rec) {
        std::vector<double> xs;
        for (const auto& call : rec.All("Vertex3d")) xs.push_back(call.Args[0]);
        return xs;
    };
    // A deadline one second gone, so every pass is already late when it starts.
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    TRenderPass pass;
    const std::vector<std::vector<double>> expected = {{0}, {0, 1}, {0, 1, 2}};
    // The same TRenderPass carries over how far earlier passes got; a fresh recorder each time
    // shows only the calls of that pass, and Render returns true only on the third, when the frame
    // is whole.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        pass.Next(past);
        TGLRecorder rec;
        EXPECT_EQ(buffer.Render(rec, 96, 1, &pass), i + 1 == expected.size());
        EXPECT_EQ(drawn(rec), expected[i]);
        EXPECT_EQ(rec.Count("PushMatrix"), rec.Count("PopMatrix"));
    }
    // A new pass whose deadline is an hour away draws all three objects in one call and reports
    // the frame whole.
    TRenderPass ahead;
    ahead.Next(std::chrono::steady_clock::now() + std::chrono::hours(1));
    TGLRecorder rec;
    EXPECT_TRUE(buffer.Render(rec, 96, 1, &ahead));
    EXPECT_EQ(drawn(rec), (std::vector<double>{0, 1, 2}));
}

// Scenes are drawn only where every step of the probe succeeded, on a platform whose windows can
// hold an OpenGL view.
TEST(SceneOpenGL, DrawableOnlyWhenEveryStepOfTheProbeSucceeded) {
    struct TRow {
        TGLProbe Probe;
        bool Drawable;
    };
    // One row with every step true, one with every step false, and five that each fail a single
    // step: only the first is drawable.
    const TRow rows[] = {
        {{true, true, true, true, true}, true},   {{false, false, false, false, false}, false},
        {{false, true, true, true, true}, false}, {{true, false, true, true, true}, false},
        {{true, true, false, true, true}, false}, {{true, true, true, false, true}, false},
        {{true, true, true, true, false}, false},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.Probe.OnADisplay << r.Probe.ContextMade << r.Probe.SurfaceMade
                                          << r.Probe.MadeCurrent << r.Probe.FrameBuffers);
        EXPECT_EQ(SceneDrawable(r.Probe), r.Drawable);
    }
    struct TPlatform {
        const char* Name;
        bool Shows;
    };
    // xcb, wayland and eglfs can show OpenGL views; offscreen, minimal, linuxfb, vnc and an empty
    // name cannot.
    for (const TPlatform& p : {TPlatform{"xcb", true}, TPlatform{"wayland", true}, TPlatform{"eglfs", true},
                               TPlatform{"offscreen", false}, TPlatform{"minimal", false},
                               TPlatform{"linuxfb", false}, TPlatform{"vnc", false}, TPlatform{"", false}})
        EXPECT_EQ(PlatformShowsOpenGLViews(p.Name), p.Shows) << p.Name;
}

// Without a GUI application there is no context to probe: no OpenGL. A set answer holds until it
// is taken back.
TEST(SceneOpenGL, NoApplicationMeansNoOpenGLAndASetAnswerHolds) {
    EXPECT_FALSE(SceneOpenGLAvailable());
    // Setting Used overrides the probe; setting std::nullopt withdraws the set answer, so the
    // check falls back to the probe and gives false again.
    SetSceneOpenGL(TSceneOpenGL::Used);
    EXPECT_TRUE(SceneOpenGLAvailable());
    SetSceneOpenGL(std::nullopt);
    EXPECT_FALSE(SceneOpenGLAvailable());
}

} // namespace
