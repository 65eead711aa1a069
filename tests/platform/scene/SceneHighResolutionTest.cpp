// The scene viewer where the screen has more device pixels than logical ones (xcb under
// xvfb-run, the scale set by the suite's program): the frame fills the viewer's whole frame
// buffer at the place and size of the logical view, and a picture drawn off screen after it
// keeps its own pixels.
#include "platform/scene/GLSceneViewer.h"

#include <QApplication>
#include <QImage>
#include <QTest>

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

bool Red(const QImage& img, double x, double y) {
    return img.pixelColor(static_cast<int>(x), static_cast<int>(y)) == QColor(255, 0, 0);
}

struct SceneHighResolution : ::testing::Test {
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

// A viewer of 200 x 200 logical pixels, 2 a unit: the square covers the logical pixels 80 to 120
// in the middle, which are the device pixels 80 r to 120 r of the frame buffer.
TEST_F(SceneHighResolution, TheFrameFillsTheWholeFrameBuffer) {
    TGLSceneViewer v;
    v.resize(200, 200);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.show(); // on the screen, whose ratio the viewer takes
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    const QImage img = v.grabFramebuffer();
    ASSERT_FALSE(img.isNull()) << "no OpenGL context: run under xvfb-run";
    const double r = v.devicePixelRatioF();
    ASSERT_GT(r, 1) << "the suite runs with a device pixel ratio above 1";
    ASSERT_EQ(img.width(), qRound(200 * r));
    EXPECT_EQ(v.Buffer.Width, 200) << "the view keeps its logical size";
    // The middle, and just inside each corner of the square.
    EXPECT_TRUE(Red(img, 100 * r, 100 * r));
    for (const auto& [x, y] : {std::pair{82, 82}, {118, 82}, {82, 118}, {118, 118}})
        EXPECT_TRUE(Red(img, x * r, y * r)) << x << " " << y;
    // Just outside it, and the far corners of the frame buffer, are the background.
    for (const auto& [x, y] : {std::pair{78, 100}, {122, 100}, {100, 78}, {100, 122}, {2, 2}, {198, 198}})
        EXPECT_EQ(img.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r)), QColor(Qt::white))
            << x << " " << y;
    // A window point names the same place in the scene at every ratio.
    TPoint3D s;
    ASSERT_TRUE(v.Buffer.WorldToScreen({10, 10, 0}, s));
    EXPECT_NEAR(s.x, 120, 1e-6);
    EXPECT_NEAR(s.y, 120, 1e-6);
}

// After the viewer has drawn a frame the picture is drawn in its context: 200 x 100 picture
// pixels, 2 a unit, whatever the screen's ratio.
TEST_F(SceneHighResolution, APictureDrawnAfterTheViewerKeepsItsOwnPixels) {
    TGLSceneViewer v;
    v.resize(300, 300);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    ASSERT_FALSE(v.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    ASSERT_GT(v.devicePixelRatioF(), 1);
    const QImage picture = v.Buffer.RenderToImage(200, 100);
    ASSERT_EQ(picture.size(), QSize(200, 100));
    EXPECT_TRUE(Red(picture, 100, 50));
    EXPECT_TRUE(Red(picture, 82, 32));
    EXPECT_TRUE(Red(picture, 118, 68));
    EXPECT_FALSE(Red(picture, 78, 50));
    EXPECT_FALSE(Red(picture, 122, 50));
    EXPECT_FALSE(Red(picture, 100, 28));
    EXPECT_FALSE(Red(picture, 100, 72));
    EXPECT_EQ(v.Buffer.Width, 300) << "the viewer's own view is kept";
}

} // namespace
