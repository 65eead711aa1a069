// Logical and device pixels of a scene view at device pixel ratios 1, 1.5 and 2: the frame
// buffer's size, the viewport of a frame, the scissor box, the pixel under a point and the line
// width; and the frame on the recorder, whose viewport covers the device pixels while its
// projection stays that of the logical size.
#include "platform/scene/DevicePixels.h"
#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/GLRecorder.h"
#include "platform/scene/GLSceneViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(DevicePixels, RatioThatIsNoPositiveNumberCountsAsOne) {
    struct Row {
        double Ratio, Taken;
    } rows[] = {
        {1, 1},
        {1.5, 1.5},
        {2, 2},
        {0, 1},
        {-2, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const Row& r : rows) EXPECT_EQ(SceneDevicePixelRatio(r.Ratio), r.Taken) << r.Ratio;
}

// The frame buffer of a view W x H logical pixels, as the window system makes it (rounded half
// up), and the viewport that covers it whole.
TEST(DevicePixels, ViewportCoversTheWholeFrameBuffer) {
    struct Row {
        int32_t W, H;
        double Ratio;
        TDeviceRect Viewport;
    } rows[] = {
        {400, 300, 1, {0, 0, 400, 300}}, {400, 300, 1.5, {0, 0, 600, 450}}, {400, 300, 2, {0, 0, 800, 600}},
        {101, 51, 1, {0, 0, 101, 51}},   {101, 51, 1.5, {0, 0, 152, 77}},   {101, 51, 2, {0, 0, 202, 102}},
        {1, 1, 1.5, {0, 0, 2, 2}},       {0, 0, 2, {0, 0, 0, 0}},           {-5, 7, 2, {0, 0, 0, 14}},
        {400, 300, 0, {0, 0, 400, 300}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DeviceViewport(r.W, r.H, r.Ratio), r.Viewport) << r.W << " x " << r.H << " at " << r.Ratio;
        EXPECT_EQ(DeviceLength(r.W, r.Ratio), r.Viewport.Width);
    }
}

// A scissor box covers every device pixel of the logical rectangle, also where a logical pixel
// edge falls inside a device pixel (ratio 1.5).
TEST(DevicePixels, ScissorBoxCoversTheLogicalRectangle) {
    struct Row {
        int32_t Left, Bottom, Right, Top;
        double Ratio;
        TDeviceRect Box;
    } rows[] = {
        {79, 39, 121, 61, 1, {79, 39, 42, 22}},    {79, 39, 121, 61, 2, {158, 78, 84, 44}},
        {79, 39, 121, 61, 1.5, {118, 58, 64, 34}}, // 118.5 down, 181.5 up
        {0, 0, 200, 100, 1.5, {0, 0, 300, 150}},   {10, 10, 10, 10, 2, {20, 20, 0, 0}},
        {10, 20, 5, 10, 2, {20, 40, 0, 0}}, // an empty rectangle stays empty
    };
    for (const Row& r : rows)
        EXPECT_EQ(DeviceRectCovering(r.Left, r.Bottom, r.Right, r.Top, r.Ratio), r.Box)
            << r.Left << " " << r.Bottom << " " << r.Right << " " << r.Top << " at " << r.Ratio;
}

// The device pixel under a logical point: a depth read looks where the point was drawn.
TEST(DevicePixels, PixelUnderALogicalPoint) {
    struct Row {
        double X, Y, Ratio;
        TDevicePixel Pixel;
    } rows[] = {
        {100, 50, 1, {100, 50}},     {100, 50, 1.5, {150, 75}},    {100, 50, 2, {200, 100}},
        {100.7, 50.2, 1, {100, 50}}, {100.7, 50.2, 2, {201, 100}}, {0.5, 0.5, 1.5, {0, 0}},
        {399.9, 0, 1.5, {599, 0}},   {-0.5, 3, 2, {-1, 6}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DevicePixelAt(r.X, r.Y, r.Ratio), r.Pixel) << r.X << " " << r.Y << " at " << r.Ratio;
}

TEST(DevicePixels, LineWidthKeepsItsThicknessOnTheScreen) {
    struct Row {
        float Logical;
        double Ratio;
        float Device;
    } rows[] = {{1, 1, 1}, {1, 1.5, 1.5f}, {1, 2, 2}, {3, 1.5, 4.5f}, {3, 2, 6}, {2, 0, 2}};
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(DeviceLineWidth(r.Logical, r.Ratio), r.Device) << r.Logical << " at " << r.Ratio;
}

// A frame of a 300 x 200 view: the viewport covers the device pixels, the projection and what the
// frame tells its objects stay those of the logical size.
TEST(DevicePixels, FrameOnTheRecorderAtEachRatio) {
    TGLCamera cam;
    cam.CameraStyle = TGLCameraStyle::Orthogonal;
    cam.Position = {0, 0, 100, 1};
    TGLScene scene;
    scene.Add(&cam);
    TGLSceneBuffer b;
    b.Camera = &cam;
    b.Scene = &scene;
    b.SetViewport(300, 200);
    struct Row {
        double Ratio;
        std::vector<double> Viewport;
    } rows[] = {{1, {0, 0, 300, 200}}, {1.5, {0, 0, 450, 300}}, {2, {0, 0, 600, 400}}};
    const auto projection = Mat4dToGL(cam.ProjectionMatrix(300, 200));
    for (const Row& r : rows) {
        TRenderContextInfo seen(nullptr);
        b.OnBeforeRender = [&](TRenderContextInfo& rci) {
            seen.ViewportWidth = rci.ViewportWidth;
            seen.ViewportHeight = rci.ViewportHeight;
            seen.DevicePixelRatio = rci.DevicePixelRatio;
        };
        TGLRecorder rec;
        b.Render(rec, 96, r.Ratio);
        ASSERT_EQ(rec.Count("Viewport"), 1) << r.Ratio;
        EXPECT_EQ(rec.All("Viewport")[0].Args, r.Viewport) << r.Ratio;
        const std::vector<double> loaded = rec.All("LoadMatrixd").at(0).Args;
        EXPECT_EQ(loaded, std::vector<double>(projection.begin(), projection.end())) << r.Ratio;
        EXPECT_EQ(seen.ViewportWidth, 300);
        EXPECT_EQ(seen.ViewportHeight, 200);
        EXPECT_EQ(seen.DevicePixelRatio, r.Ratio);
    }
}

} // namespace
