// The scene viewer on a real OpenGL context (xcb under xvfb-run): the widget's format, a
// hidden viewer's frame, an off-screen render into an image and the release of list names.
#include "platform/scene/GLListHandle.h"
#include "platform/scene/GLSceneViewer.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

namespace {

// A red square of 20 x 20 units about the origin, drawn unlit.
class TSquare : public TGLBaseSceneObject {
public:
    void DoRender(TRenderContextInfo& rci, bool, bool) override {
        rci.Cache.Disable(GL_LIGHTING);
        rci.GL->Color4f(1, 0, 0, 1);
        rci.GL->Begin(GL_QUADS);
        rci.GL->Vertex3d(-10, -10, 0);
        rci.GL->Vertex3d(10, -10, 0);
        rci.GL->Vertex3d(10, 10, 0);
        rci.GL->Vertex3d(-10, 10, 0);
        rci.GL->End();
    }
};

struct SceneGL : ::testing::Test {
    void SetUp() override {
        cam.Position = {0, 0, 100, 1};
        cam.Direction = {0, 0, -1, 0};
        cam.DepthOfView = 200;
        cam.CameraStyle = TGLCameraStyle::Orthogonal;
        cam.SceneScale = 1; // 100 units across the longer side
        scene.Add(&square);
        scene.Add(&cam);
    }
    TGLCamera cam;
    TSquare square;
    TGLScene scene;
};

TEST_F(SceneGL, HiddenViewerDrawsItsFrameWithDepthAndStencil) {
    TGLSceneViewer v;
    v.resize(200, 200);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    const QImage img = v.grabFramebuffer();
    ASSERT_FALSE(img.isNull()) << "no OpenGL context: run under xvfb-run";
    EXPECT_GE(v.format().stencilBufferSize(), 8);
    EXPECT_GE(v.format().depthBufferSize(), 24);
    EXPECT_EQ(img.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 255, 255));
    EXPECT_GE(v.FrameCount, 1);
    // Locked: the viewer keeps its last frame and draws nothing new.
    const int frames = v.FrameCount;
    v.Buffer.BeginUpdate();
    v.grabFramebuffer();
    EXPECT_EQ(v.FrameCount, frames);
    v.Buffer.EndUpdate();
}

TEST_F(SceneGL, RenderToImageOffScreen) {
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.BackgroundColor = Qt::blue;
    b.SetViewport(50, 50);
    const QImage img = b.RenderToImage(300, 150);
    ASSERT_EQ(img.size(), QSize(300, 150));
    EXPECT_EQ(img.pixelColor(150, 75), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(b.Width, 50); // the viewport is given back
}

TEST_F(SceneGL, ListNameFreedLaterWhenItsGroupIsNotCurrent) {
    QOpenGLContext ctx;
    ctx.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(ctx.create());
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    ASSERT_TRUE(ctx.makeCurrent(&surface));
    auto h = std::make_unique<TGLListHandle>();
    const uint32_t name = h->AllocateHandle(RealGL());
    ASSERT_NE(name, 0u);
    ctx.doneCurrent();
    const int before = DeferredListDeleteCount();
    h.reset(); // no context current: the name waits
    EXPECT_EQ(DeferredListDeleteCount(), before + 1);
    ASSERT_TRUE(ctx.makeCurrent(&surface));
    FlushDeferredListDeletes(RealGL());
    EXPECT_EQ(DeferredListDeleteCount(), before);
    ctx.doneCurrent();
}

} // namespace
