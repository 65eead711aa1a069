#pragma once
// The scene viewer: a scene buffer (camera, background, update bracket, projection between
// scene and screen, frame rendering, render to image) and the OpenGL widget that shows it.

#include "platform/scene/GLScene.h"
#include "platform/scene/SceneOpenGL.h"

#include <QColor>
#include <QImage>
#include <QOpenGLWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QOpenGLFramebufferObject;
class TPictureFrameBuffer;

// A projection that cannot be computed (the point lies in the camera's eye plane).
class EGLProjectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TGLSceneBuffer {
public:
    TGLScene* Scene = nullptr;
    TGLCamera* Camera = nullptr;
    QColor BackgroundColor = Qt::white;
    int32_t Width = 0, Height = 0;      // the viewport in logical pixels
    std::function<void()> OnInvalidate; // asks one repaint
    // Called before the objects are drawn, after the frame is cleared (for tests and hooks).
    std::function<void(TRenderContextInfo&)> OnBeforeRender;
    bool HasRenderingContext = false;

    void SetViewport(int32_t w, int32_t h) {
        Width = w;
        Height = h;
    }
    // Update bracket: while locked the viewer draws nothing and keeps its last frame; the
    // outermost EndUpdate asks one repaint.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Locked() const { return FUpdateCount > 0; }
    void Invalidate() {
        if (OnInvalidate) OnInvalidate();
    }

    // Scene point -> window point (x right, y up from the bottom, z depth 0..1). False (out
    // untouched) for a non-finite point; throws EGLProjectionError when the point cannot be
    // projected.
    bool WorldToScreen(const TPoint3D& p, TPoint3D& out) const;
    // Window point (y up) -> scene point on the plane through the camera's target depth
    // (orthogonal: the plane through the scene origin normal to the view direction).
    TPoint3D ScreenToWorld(double x, double y) const;
    // Window point (y up) -> scene vector from the viewport centre to the point, in the plane
    // normal to the view direction at the origin's depth.
    TPoint3D ScreenToVector(double x, double y) const;
    // The eye ray through the window point (y up) meets the plane z = planeZ; false when it
    // runs parallel to it.
    bool ScreenVectorIntersectWithPlaneXY(double x, double y, double planeZ, TPoint3D& out) const;

    // The model-view matrix of the frame (GL order): the camera's view, or the matrix last
    // pushed by an object that draws the scene under another view (a shadow's squash).
    std::array<float, 16> ModelViewMatrix() const;
    void PushModelViewMatrix(const std::array<float, 16>& m) { FModelViews.push_back(m); }
    void PopModelViewMatrix() {
        if (!FModelViews.empty()) FModelViews.pop_back();
    }
    // The matrix in front of the camera's projection (GL order): the identity, as this viewer
    // neither picks nor tiles through the projection.
    std::array<float, 16> BaseProjectionMatrix() const;

    // One frame on gl into the whole frame buffer of the viewport, which has devicePixelRatio
    // device pixels to each logical pixel (DevicePixels.h).
    void Render(TGLCalls& gl, double pixelsPerInch = 96, double devicePixelRatio = 1);
    // Renders the scene off screen into a w x h picture, in the frame buffer of that size (depth
    // and stencil, kept with the viewer's context) of the context of the first viewer that has
    // drawn a frame and is still there, so that the picture's states are compiled already; with
    // no such viewer, in one context of the shared group kept with one frame buffer per size
    // until the application goes. A picture pixel is a logical pixel, whatever the screens' device
    // pixel ratio. The caller's context is current again afterwards. A null picture when no
    // context can be made.
    QImage RenderToImage(int32_t w, int32_t h, double pixelsPerInch = 96);

private:
    // One frame into the bound fbo, read back; the fbo is released. The first picture drawn into
    // a frame buffer is guarded as a first use of the driver's.
    QImage RenderInto(TPictureFrameBuffer& fbo, double pixelsPerInch);
    std::vector<std::array<float, 16>> FModelViews;
    int32_t FUpdateCount = 0;
    TMatrix4x4 FullMatrix() const;
};

// Makes ahead, one step per call, the frame buffer that RenderToImage draws a w x h picture into,
// in the context of the first viewer that has drawn a frame: its colour, then its depth and
// stencil (the driver clears a few megabytes for each). True while a step remains; false once the
// buffer stands, or when no viewer has drawn yet or the buffer cannot be made (the picture then
// makes what it needs). The caller's context is current again afterwards.
bool PrepareScenePictureBuffer(int32_t w, int32_t h);

// The frame buffers made for pictures drawn off screen, by the viewers and the shared off-screen
// context together: how many are there, and how many were freed while their own context was not
// current (their names then went to another context, or to none).
struct TPictureBufferCounts {
    int32_t Live = 0;
    int32_t FreedOutsideTheirContext = 0;
};
TPictureBufferCounts PictureBufferCounts();

// The OpenGL widget (compatibility profile, depth 24, stencil 8, 4 samples). Paints the
// buffer's frame unless the buffer is locked.
class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* parent = nullptr);
    ~TGLSceneViewer() override;
    TGLSceneBuffer Buffer;
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    int32_t FrameCount = 0; // frames drawn

    // The format every viewer and off-screen context uses.
    static QSurfaceFormat SceneFormat();

    // With the viewer's context current: its frame buffer (depth and stencil) of w x h for
    // pictures drawn off screen, made on the first call for that size and kept with the context
    // (freed when the context or the viewer goes); null when none can be made.
    TPictureFrameBuffer* PictureBuffer(int32_t w, int32_t h);
    // How many picture frame buffers the viewer keeps.
    size_t PictureBufferCount() const { return FPictureBuffers.size(); }
    // With the viewer's context current: one step of making the picture frame buffer of w x h
    // ahead (PrepareScenePictureBuffer); true while a step remains.
    bool PreparePictureBuffer(int32_t w, int32_t h);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TPictureFrameBuffer>> FPictureBuffers;
    void FreePictureBuffers();
    // The first frame is painted and waits to be composed into the window (a guarded span).
    bool FFirstFrameOpen = false;
    void EndFirstFrame();
};
