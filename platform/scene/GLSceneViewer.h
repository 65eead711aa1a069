#pragma once
// The scene viewer: a scene buffer (camera, background, update bracket, projection between
// scene and screen, frame rendering, render to image) and the widget that shows it.

#include "platform/scene/GLScene.h"
#include "platform/scene/SceneOpenGL.h"

#include <QColor>
#include <QImage>
#include <QSurfaceFormat>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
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
    // device pixels to each logical pixel (DevicePixels.h). Given a pass against a deadline, the
    // objects not begun when it has passed are left out: false when some were (TRenderPass).
    bool Render(TGLCalls& gl, double pixelsPerInch = 96, double devicePixelRatio = 1,
                TRenderPass* Pass = nullptr);
    // Renders the scene off screen into a w x h picture, in the frame buffer of that size (depth
    // and stencil, kept with the viewer's context) of the context of the first viewer that has
    // drawn a frame and is still there, so that the picture's states are compiled already; with
    // no such viewer, in one context of the shared group kept with one frame buffer per size
    // until the application goes. A picture pixel is a logical pixel, whatever the screens' device
    // pixel ratio. The caller's context is current again afterwards. A null picture when no
    // context can be made.
    QImage RenderToImage(int32_t w, int32_t h, double pixelsPerInch = 96);
    // Draws the scene into the bound fbo at its size, as a picture, not read back (Render's Pass and
    // result).
    bool DrawInto(TPictureFrameBuffer& fbo, double pixelsPerInch, TRenderPass* Pass = nullptr);

private:
    // One frame into the bound fbo, read back; the fbo is released. A null picture where the
    // read back failed or read nothing.
    QImage RenderInto(TPictureFrameBuffer& fbo, double pixelsPerInch);
    std::vector<std::array<float, 16>> FModelViews;
    int32_t FUpdateCount = 0;
    TMatrix4x4 FullMatrix() const;
};

// The context every scene context shares its display lists and textures with: the application's
// shared context where it made one, else the one the probe made; null without OpenGL.
QOpenGLContext* SceneShareContext();

// The first view's context, made now (at the start, before any window) on the window thread, its
// driver's programs for the view's resolve (the copy of a multisampled frame, turned over and the
// same way up) then made in it on a thread of its own: the software renderer compiles them at a
// context's first resolve, for tens of milliseconds in one call, which would otherwise fall into
// the view's first frame. The first viewer that makes a context takes this one, waiting for that
// thread where it is still at work. Returns the context readied (null without OpenGL, where the
// driver makes no context on another thread, or where one was readied already). Left untaken, it
// goes when the application does.
QOpenGLContext* PrepareSceneContext();

// The frame buffers made for pictures drawn off screen, by the viewers and the shared off-screen
// context together: how many are there, and how many were freed while their own context was not
// current (their names then went to another context, or to none).
struct TPictureBufferCounts {
    int32_t Live = 0;
    int32_t FreedOutsideTheirContext = 0;
};
TPictureBufferCounts PictureBufferCounts();

// The driver's read back of a frame or a picture, replaceable for tests of read backs that write
// fewer pixels than asked: reads Rows rows of Width pixels from row Y (rows from the bottom) of
// the bound frame buffer into Pixels, four bytes a pixel in a 32-bit image's order, rows packed.
// The replacement runs with the context current, inside the read back's driver call; null gives
// the driver's glReadPixels back.
using TSceneReadPixels = void (*)(int32_t Y, int32_t Width, int32_t Rows, void* Pixels);
void ReplaceSceneReadPixels(TSceneReadPixels Replacement);

// The driver's copy of a view's frame, its samples resolved, into the frame buffer read back,
// replaceable for tests of drivers that refuse the copy turned over, ignore the turn or copy
// nothing: copies the Width x Height pixels of the bound read frame buffer into the bound draw
// frame buffer, its rows turned over (the first to the last) where TurnOver is set. The
// replacement runs with the context current, inside the copy's driver call, which asks glGetError
// afterwards (on the thread that readies a context ahead, in no call: PrepareSceneContext); null
// gives the driver's glBlitFramebuffer back.
using TSceneResolve = void (*)(int32_t Width, int32_t Height, bool TurnOver);
void ReplaceSceneResolve(TSceneResolve Replacement);

// The widget that shows the buffer's frames: drawn with OpenGL off screen (a context of its own,
// compatibility profile, into a frame buffer of the view's device pixels with depth 24, stencil
// 8 and 4 samples where the driver has them), read back and painted as an image. The window
// holding it stays a plain widget window: its repaints compose nothing through OpenGL. A frame is
// drawn when one was asked (update through the buffer) or the size changed, unless the buffer is
// locked; every other repaint shows the last frame again.
class TGLSceneViewer : public QWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* parent = nullptr);
    ~TGLSceneViewer() override;
    TGLSceneBuffer Buffer;
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
    int32_t FrameCount = 0; // frames drawn
    // Shown over the background where a frame cannot be drawn or read back (the driver refused
    // the frame buffers, the read back failed or read nothing).
    QString CannotDrawText;

    // The format every viewer and off-screen context uses.
    static QSurfaceFormat SceneFormat();

    // Whether the viewer's context has been made (on its first frame).
    bool isValid() const;
    QOpenGLContext* context() const;
    // Makes the viewer's context current with its frame buffer bound (nothing before the first
    // frame); doneCurrent releases it.
    void makeCurrent();
    void doneCurrent();
    // Asks a new frame: drawn at the next repaint (QWidget::update alone shows the last one again).
    void Redraw();
    // The frame as shown, in device pixels: drawn now when one is due, hidden or not; null when
    // no frame can be drawn (no context).
    QImage grabFramebuffer();

    // With the viewer's context current: its frame buffer (depth and stencil) of w x h for
    // pictures drawn off screen, made on the first call for that size and kept with the context
    // (freed when the context or the viewer goes); null when none can be made.
    TPictureFrameBuffer* PictureBuffer(int32_t w, int32_t h);
    // How many frame buffers the viewer has made for its frames (one for each target made: a
    // multisampled buffer with its resolved one counts once).
    int64_t FrameBuffersMade() const { return FFrameBuffersMade; }
    // How many picture frame buffers the viewer keeps.
    size_t PictureBufferCount() const { return FPictureBuffers.size(); }

signals:
    // A frame has been drawn and painted into the window.
    void FrameShown();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Draws a frame when one is due; true when it drew one (or failed to: the view then shows its
    // background with CannotDrawText). InSteps: the view's first frame is made in steps of a few
    // milliseconds, one a turn of the event loop (the context and frame buffers, the resolve's
    // check, passes over the scene against a deadline until one is whole), the background shown
    // meanwhile; false until the last step.
    bool DrawFrame(bool InSteps = false);
    // Asks the next step of the first frame after the events waiting now.
    void NextStep();
    bool FailFrame(const char* Why);
    // The context and its surface, made on the first frame; false when they cannot be made.
    bool MakeContext();
    // The frame buffers of one size.
    struct TFrameTargets {
        std::unique_ptr<QOpenGLFramebufferObject> Target;   // drawn into (multisampled where it can be)
        std::unique_ptr<QOpenGLFramebufferObject> Resolved; // the samples resolved, read from
    };
    // How the samples of FTargets.Target are resolved into FTargets.Resolved on this context:
    // turned over (the rows are then the image's, top first, and need no mirroring once read),
    // where a frame of two colours came out so; else the same way up (mirrored once read), where
    // that one did; else not at all (no frame is shown). Checked once, on the view's own frame
    // buffers before its first frame is drawn into them (with the context current): the frame
    // buffers are cleared and the check's copy is the view's first resolve.
    enum class TResolve : uint8_t { Unchecked, TurnedOver, Upright, None };
    TResolve CheckResolve();
    // The check's frame: the view's frame cleared to its two colours, the resolved buffer to a
    // third; and its copy into the resolved buffer. Each is false where it failed or the frame is
    // too low to tell. FCheckCleared and FCheckCopied: a step made them in the view's present frame
    // buffers (MakeTargets forgets them when it changes those); the next one takes them from there.
    bool ClearCheckFrame();
    bool CopyCheckFrame(bool TurnOver);
    bool FCheckCleared = false, FCheckCopied = false;
    // Resolves the frame's samples; false where the driver failed to (no frame is shown). TopFirst:
    // the resolved rows are the image's, top first.
    bool Resolve(bool& TopFirst);
    // With the context current: the frame buffers for a frame of that many device pixels.
    bool MakeTargets(QSize Device);
    void FreeTargets(TFrameTargets& Targets);
    void FreePictureBuffers();
    // The software renderer compiles its programs for a frame buffer's kind (samples, format) at
    // the first frame drawn into one: the view's first frame has made them for its multisampled
    // frame buffers, and the first picture would make them for a picture's, inside the print
    // preview. Once the view that pictures are drawn in (the first drawn) has shown its first
    // frame, a small picture of its scene has them made then: in passes against kFirstFrameStep,
    // one a turn of the event loop, as the first frame's, and not while its scene is being changed
    // (the next frame shown asks again).
    void MakePicturePrograms();
    enum class TPicturePrograms : uint8_t { Unmade, Making, Made };
    TPicturePrograms FPicturePrograms = TPicturePrograms::Unmade;
    TRenderPass FPicturePass;

    std::unique_ptr<QOpenGLContext> FContext;
    std::unique_ptr<QOffscreenSurface> FSurface;
    bool FContextFailed = false;
    // Those of the frame's size, and those of the size before, kept for a view that comes back to
    // it (a page shown and left, a size changed and taken back): never more than two sizes'.
    TFrameTargets FTargets, FEarlier;
    int64_t FFrameBuffersMade = 0;
    TResolve FResolve = TResolve::Unchecked;
    QImage FFrame;        // the last frame read back
    bool FFailed = false; // the last frame could not be drawn or read
    QSize FFailedAt;      // at that size in device pixels
    bool FDue = true;     // a frame was asked since the last one
    // The steps of the first frame done (DrawFrame).
    enum class TFirstStep : uint8_t { None, Asked, Targets, Cleared, Copied, Checked };
    TFirstStep FFirstStep = TFirstStep::None;
    TRenderPass FFirstPass; // the first frame's passes over the scene
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TPictureFrameBuffer>> FPictureBuffers;
};
