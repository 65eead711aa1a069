// The scene buffer and the OpenGL widget.
#include "platform/scene/GLSceneViewer.h"

#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/DevicePixels.h"
#include "platform/scene/GLDriverCall.h"
#include "platform/scene/GLListHandle.h"
#include "platform/scene/GLStartGuard.h"
#include "platform/scene/GLSupport.h"
#include "platform/scene/PictureMemory.h"
#include "platform/scene/SwallowedFailures.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/ScopeExit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The expression as one call into the graphics driver (GLDriverCall.h), at a place of its own.
#define DRIVER(Name, ...)                                                                                    \
    ([&]() -> decltype(auto) {                                                                               \
        QUELVO_GL_CALL(Name);                                                                                \
        return __VA_ARGS__;                                                                                  \
    }())

namespace {

struct TCameraAxes {
    TPoint3D Eye, S, U, F;
};

TCameraAxes AxesOf(const TGLCamera& c) {
    TCameraAxes a;
    a.Eye = {c.Position.X, c.Position.Y, c.Position.Z};
    a.F = VecNormalize({c.Direction.X, c.Direction.Y, c.Direction.Z});
    a.S = VecNormalize(VecCross(a.F, {c.Up.X, c.Up.Y, c.Up.Z}));
    a.U = VecCross(a.S, a.F);
    return a;
}

} // namespace

void TGLSceneBuffer::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) Invalidate();
}

TMatrix4x4 TGLSceneBuffer::FullMatrix() const {
    return MatMul4x4(Camera->ViewMatrix(), Camera->ProjectionMatrix(Width, Height));
}

bool TGLSceneBuffer::WorldToScreen(const TPoint3D& p, TPoint3D& out) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (!Camera || Width <= 0 || Height <= 0) throw EGLProjectionError("no viewport");
    const TMatrix4x4 m = FullMatrix();
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    if (std::fabs(c[3]) < 1e-300 || !std::isfinite(c[3])) throw EGLProjectionError("projection");
    const double x = (c[0] / c[3] + 1) / 2 * Width;
    const double y = (c[1] / c[3] + 1) / 2 * Height;
    const double z = (c[2] / c[3] + 1) / 2;
    if (!std::isfinite(x) || !std::isfinite(y)) throw EGLProjectionError("projection");
    out = {x, y, z};
    return true;
}

TPoint3D TGLSceneBuffer::ScreenToWorld(double x, double y) const {
    if (!Camera || Width <= 0 || Height <= 0) return {};
    const TCameraAxes a = AxesOf(*Camera);
    const TMatrix4x4 p = Camera->ProjectionMatrix(Width, Height);
    const double nx = 2 * x / Width - 1, ny = 2 * y / Height - 1;
    // Depth of the scene origin along the view direction.
    const double depth = DotProduct(VecSub3D(Origin3D, a.Eye), a.F);
    double ex, ey;
    if (Camera->CameraStyle == TGLCameraStyle::Orthogonal) {
        ex = nx / p.m[0][0];
        ey = ny / p.m[1][1];
    } else {
        ex = nx / p.m[0][0] * depth;
        ey = ny / p.m[1][1] * depth;
    }
    return VecAdd3D(a.Eye, VecAdd3D(VecScale(a.S, ex), VecAdd3D(VecScale(a.U, ey), VecScale(a.F, depth))));
}

TPoint3D TGLSceneBuffer::ScreenToVector(double x, double y) const {
    return VecSub3D(ScreenToWorld(x, y), ScreenToWorld(Width / 2.0, Height / 2.0));
}

bool TGLSceneBuffer::ScreenVectorIntersectWithPlaneXY(double x, double y, double planeZ,
                                                      TPoint3D& out) const {
    if (!Camera) return false;
    const TCameraAxes a = AxesOf(*Camera);
    TPoint3D p0, dir;
    if (Camera->CameraStyle == TGLCameraStyle::Orthogonal) {
        p0 = ScreenToWorld(x, y);
        dir = a.F;
    } else {
        p0 = a.Eye;
        dir = VecSub3D(ScreenToWorld(x, y), a.Eye);
    }
    if (std::fabs(dir.z) < 1e-12) return false;
    const double t = (planeZ - p0.z) / dir.z;
    out = VecAdd3D(p0, VecScale(dir, t));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

namespace {
std::array<float, 16> ToFloats(const TMatrix4x4& m) {
    std::array<float, 16> r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[static_cast<size_t>(i * 4 + j)] = static_cast<float>(m.m[i][j]);
    return r;
}
} // namespace

std::array<float, 16> TGLSceneBuffer::ModelViewMatrix() const {
    if (!FModelViews.empty()) return FModelViews.back();
    return ToFloats(Camera ? Camera->ViewMatrix() : IdentityMatrix4x4);
}

std::array<float, 16> TGLSceneBuffer::BaseProjectionMatrix() const {
    return ToFloats(IdentityMatrix4x4);
}

bool TGLSceneBuffer::Render(TGLCalls& gl, double pixelsPerInch, double devicePixelRatio, TRenderPass* Pass) {
    TRenderContextInfo rci(&gl);
    rci.Buffer = this;
    rci.Pass = Pass;
    FModelViews.clear();
    rci.ViewportWidth = Width;
    rci.ViewportHeight = Height;
    rci.PixelsPerInch = pixelsPerInch;
    rci.DevicePixelRatio = SceneDevicePixelRatio(devicePixelRatio);
    FlushDeferredListDeletes(gl);
    // The projection and everything else of the frame work in logical pixels; the viewport
    // covers the frame buffer's device pixels.
    const TDeviceRect viewport = DeviceViewport(Width, Height, rci.DevicePixelRatio);
    gl.Viewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
    gl.ClearColor(static_cast<float>(BackgroundColor.redF()), static_cast<float>(BackgroundColor.greenF()),
                  static_cast<float>(BackgroundColor.blueF()), 1);
    gl.ClearStencil(0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!Camera || !Scene || Width <= 0 || Height <= 0) return true;
    rci.Cache.Reset();
    rci.Cache.Enable(GL_DEPTH_TEST);
    rci.Cache.Enable(GL_LIGHTING);
    rci.Cache.Enable(GL_NORMALIZE);
    // Back faces are culled: of the two copies of a cap drawn on one plane, only the one facing
    // the eye is drawn and lit with its own normal.
    rci.Cache.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CCW);
    gl.DepthFunc(GL_LEQUAL);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    gl.MatrixMode(GL_PROJECTION);
    const auto proj = Mat4dToGL(Camera->ProjectionMatrix(Width, Height));
    gl.LoadMatrixd(proj.data());
    gl.MatrixMode(GL_MODELVIEW);
    const auto view = Mat4dToGL(Camera->ViewMatrix());
    gl.LoadMatrixd(view.data());
    if (OnBeforeRender) OnBeforeRender(rci);
    // Lights: children of the top-level objects, under the camera and their parent's matrix.
    int32_t light = 0;
    for (auto* o : Scene->Objects) {
        if (o == Camera) continue;
        std::vector<TGLLightSource*> lights;
        for (auto* c : o->Children())
            if (auto* l = dynamic_cast<TGLLightSource*>(c);
                l && light + static_cast<int32_t>(lights.size()) < 8)
                lights.push_back(l);
        if (lights.empty()) continue;
        const TGLPush matrix(gl);
        const auto m = Mat4dToGL(o->LocalMatrix());
        gl.MultMatrixd(m.data());
        for (auto* l : lights) l->Setup(rci, light++);
    }
    for (int32_t i = light; i < 8; ++i) gl.Disable(GL_LIGHT0 + static_cast<GLenum>(i));
    for (auto* o : Scene->Objects) {
        if (o == Camera || !o->Visible) continue;
        if (rci.LeaveOut()) break;
        const TGLPush matrix(gl);
        const auto m = Mat4dToGL(o->LocalMatrix());
        gl.MultMatrixd(m.data());
        try {
            o->DoRender(rci, true, true);
        } catch (...) {
            // The object is left out of this frame; the others are still drawn.
            LogSwallowedFailure("Scene object not drawn");
        }
    }
    return !Pass || !Pass->Cut;
}

namespace {

TPictureBufferCounts& Counts() {
    static TPictureBufferCounts counts;
    return counts;
}

} // namespace

// A frame buffer (depth and stencil) of w x h for pictures drawn off screen, made in the current
// context and counted while it lives. It must go while that context is current.
class TPictureFrameBuffer : public QOpenGLFramebufferObject {
public:
    TPictureFrameBuffer(int32_t w, int32_t h)
        : QOpenGLFramebufferObject(w, h, Format()), FContext(QOpenGLContext::currentContext()) {
        ++Counts().Live;
    }
    ~TPictureFrameBuffer() override {
        --Counts().Live;
        if (!FContext || QOpenGLContext::currentContext() != FContext) ++Counts().FreedOutsideTheirContext;
    }
    TPictureFrameBuffer(const TPictureFrameBuffer&) = delete;
    TPictureFrameBuffer& operator=(const TPictureFrameBuffer&) = delete;
    bool Drawn = false; // a picture has been drawn into it

private:
    static QOpenGLFramebufferObjectFormat Format() {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return format;
    }
    QPointer<QOpenGLContext> FContext;
};

namespace {

// The off-screen target of RenderToImage: one context in the shared group with its surface, and
// one frame buffer (depth and stencil) per picture size. Made on the first render and kept
// until the application goes, so a render only draws and reads back.
class TOffscreenTarget {
public:
    // The target, made when there is none; null when no context can be made (tried again on
    // the next render).
    static TOffscreenTarget* Get() {
        if (FInstance) return FInstance;
        auto target = std::make_unique<TOffscreenTarget>();
        target->FContext.setFormat(TGLSceneViewer::SceneFormat());
        if (QOpenGLContext* share = SceneShareContext()) target->FContext.setShareContext(share);
        if (!DRIVER("context.create", target->FContext.create())) return nullptr;
        target->FSurface.setFormat(target->FContext.format());
        DRIVER("surface.create", target->FSurface.create());
        FInstance = target.release();
        qAddPostRoutine(&TOffscreenTarget::Free); // before the window system goes
        return FInstance;
    }

    // Makes the context current and binds the frame buffer of w x h; null when that fails.
    TPictureFrameBuffer* Bind(int32_t w, int32_t h) {
        if (!DRIVER("context.makeCurrent", FContext.makeCurrent(&FSurface))) return nullptr;
        std::unique_ptr<TPictureFrameBuffer>& fbo = FBuffers[{w, h}];
        if (!fbo) fbo = DRIVER("framebuffer.create", std::make_unique<TPictureFrameBuffer>(w, h));
        if (!fbo->isValid() || !DRIVER("framebuffer.bind", fbo->bind())) {
            DRIVER("framebuffer.delete", fbo.reset());
            FBuffers.erase({w, h});
            return nullptr;
        }
        return fbo.get();
    }

    void DoneCurrent() { DRIVER("context.doneCurrent", FContext.doneCurrent()); }

    ~TOffscreenTarget() {
        // The frame buffers go with their context current.
        if (FContext.isValid() && DRIVER("context.makeCurrent", FContext.makeCurrent(&FSurface))) {
            DRIVER("framebuffer.delete", FBuffers.clear());
            DRIVER("context.doneCurrent", FContext.doneCurrent());
        }
    }

private:
    static void Free() {
        delete FInstance;
        FInstance = nullptr;
    }
    static inline TOffscreenTarget* FInstance = nullptr;
    QOpenGLContext FContext;
    QOffscreenSurface FSurface;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TPictureFrameBuffer>> FBuffers;
};

// Gives the context that was current before back on leaving.
class TCurrentContextGuard {
public:
    TCurrentContextGuard()
        : FContext(QOpenGLContext::currentContext()), FSurface(FContext ? FContext->surface() : nullptr) {}
    ~TCurrentContextGuard() {
        if (FContext && FSurface) DRIVER("context.makeCurrent", FContext->makeCurrent(FSurface));
    }
    TCurrentContextGuard(const TCurrentContextGuard&) = delete;
    TCurrentContextGuard& operator=(const TCurrentContextGuard&) = delete;

private:
    QOpenGLContext* FContext;
    QSurface* FSurface;
};

// The viewers whose context has drawn a frame, in the order they first drew.
std::vector<TGLSceneViewer*>& DrawnViewers() {
    static std::vector<TGLSceneViewer*> viewers;
    return viewers;
}

} // namespace

namespace {

// Clears the errors earlier calls left, so that the next glGetError tells of the calls after it.
void ClearGLErrors(QOpenGLFunctions& gl) {
    for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
    }
}

TSceneReadPixels& ReadPixelsReplacement() {
    static TSceneReadPixels replacement = nullptr;
    return replacement;
}

// Reads Rows rows of the bound frame buffer from row Y (rows from the bottom) into Pixels, four
// bytes a pixel in a 32-bit image's own order (blue, green, red, alpha as one word), rows packed;
// false where the driver reports an error.
bool ReadRows(QOpenGLFunctions& gl, int32_t Y, int32_t Width, int32_t Rows, uchar* Pixels) {
    return DRIVER("glReadPixels", [&] {
        ClearGLErrors(gl);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (const TSceneReadPixels replacement = ReadPixelsReplacement())
            replacement(Y, Width, Rows, Pixels);
        else
            gl.glReadPixels(0, Y, Width, Rows, GL_BGRA, GL_UNSIGNED_BYTE, Pixels);
        return gl.glGetError() == GL_NO_ERROR;
    }());
}

TSceneResolve& ResolveReplacement() {
    static TSceneResolve replacement = nullptr;
    return replacement;
}

// Copies the Width x Height pixels of frame buffer From into To (resolving its samples), the rows
// turned over where TurnOver is set; false where the driver reports an error. No region of its own:
// the caller's, or none off the window thread.
bool CopyFrame(QOpenGLExtraFunctions& gl, GLuint From, GLuint To, int32_t Width, int32_t Height,
               bool TurnOver) {
    ClearGLErrors(gl);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, From);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, To);
    if (const TSceneResolve replacement = ResolveReplacement())
        replacement(Width, Height, TurnOver);
    else
        gl.glBlitFramebuffer(0, 0, Width, Height, 0, TurnOver ? Height : 0, Width, TurnOver ? 0 : Height,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return gl.glGetError() == GL_NO_ERROR;
}

// CopyFrame as one call into the driver.
bool BlitFrame(QOpenGLExtraFunctions& gl, GLuint From, GLuint To, int32_t Width, int32_t Height,
               bool TurnOver) {
    return DRIVER("glBlitFramebuffer", CopyFrame(gl, From, To, Width, Height, TurnOver));
}

// What the driver did not write is never shown. Before the read back the first and the last pixel
// of every row get the mark kUnreadFirst; a pixel that still holds it afterwards was not written, or
// the frame has that very colour there. The rows of such pixels are read again with kUnreadSecond
// in those pixels: one that holds it now was left unwritten by one of the two read backs (a pixel
// of the frame cannot have both colours), and the read back is no frame. A legitimate frame is never
// taken for an unwritten one, whatever its colours and alpha, and the check costs two columns of
// the image, not a pass over all of its memory.
constexpr QRgb kUnreadFirst = 0x01020304;
constexpr QRgb kUnreadSecond = 0xfefdfcfb;

// The rows of the image whose pixel in Column holds kUnreadFirst are read again, in runs of
// adjacent rows; false when one of them still holds the second mark, or the driver reports an error.
bool ReadAgainWhereMarked(QOpenGLFunctions& gl, uchar* Bits, qsizetype Line, int32_t Width, int32_t Height,
                          int32_t Column) {
    const auto pixel = [&](int32_t y) -> QRgb& { return reinterpret_cast<QRgb*>(Bits + y * Line)[Column]; };
    for (int32_t y = 0; y < Height;) {
        if (pixel(y) != kUnreadFirst) {
            ++y;
            continue;
        }
        int32_t end = y;
        for (; end < Height && pixel(end) == kUnreadFirst; ++end) pixel(end) = kUnreadSecond;
        if (!ReadRows(gl, y, Width, end - y, Bits + y * Line)) return false;
        for (; y < end; ++y)
            if (pixel(y) == kUnreadSecond) return false;
    }
    return true;
}

// Turns the rows over where they lie (the toolkit's mirror copies an image whose memory it does
// not own).
void TurnOver(uchar* Bits, qsizetype Line, int32_t Height) {
    std::vector<uchar> row(static_cast<size_t>(Line));
    for (int32_t top = 0, bottom = Height - 1; top < bottom; ++top, --bottom) {
        uchar* const a = Bits + top * Line;
        uchar* const b = Bits + bottom * Line;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

// Reads the bound frame buffer's pixels into the image (made or reused in the format given, rows
// from the top), with the current context: Format_RGB32 for a view's frame, whose alpha nobody
// looks at; Format_ARGB32_Premultiplied for a picture, whose alpha, where the drawing blended
// transparent faces, is taken for premultiplied when the picture is converted. TopFirst: the frame
// buffer holds the image upside down (its first row is the image's top). False where the read back
// fails or left a pixel of the marks unwritten.
bool ReadBack(QSize Size, QImage::Format Format, QImage& Into, bool TopFirst = false) {
    // A frame shared with a caller is not copied only to be overwritten.
    if (Into.size() != Size || Into.format() != Format || !Into.isDetached()) Into = QImage(Size, Format);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || Into.isNull()) return false;
    QOpenGLFunctions& gl = *context->functions();
    uchar* const bits = Into.bits();
    const qsizetype line = Into.bytesPerLine();
    const int32_t width = Size.width(), height = Size.height();
    for (int32_t y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * line);
        row[0] = row[width - 1] = kUnreadFirst;
    }
    // Rows from the bottom, as the image's from the top: mirrored once read, unless the frame buffer
    // holds them top first.
    if (!ReadRows(gl, 0, width, height, bits)) return false;
    if (!ReadAgainWhereMarked(gl, bits, line, width, height, 0) ||
        !ReadAgainWhereMarked(gl, bits, line, width, height, width - 1))
        return false;
    if (!TopFirst) TurnOver(bits, line, height);
    return true;
}

} // namespace

bool TGLSceneBuffer::DrawInto(TPictureFrameBuffer& fbo, double pixelsPerInch, TRenderPass* Pass) {
    fbo.Drawn = true;
    const int32_t oldW = Width, oldH = Height;
    const bool oldCtx = HasRenderingContext;
    Width = fbo.width();
    Height = fbo.height();
    HasRenderingContext = true;
    const TScopeExit restore([&] {
        Width = oldW;
        Height = oldH;
        HasRenderingContext = oldCtx;
    });
    return Render(RealGL(), pixelsPerInch, 1, Pass);
}

QImage TGLSceneBuffer::RenderInto(TPictureFrameBuffer& fbo, double pixelsPerInch) {
    DrawInto(fbo, pixelsPerInch);
    QImage img = PictureImage(fbo.size(), QImage::Format_ARGB32_Premultiplied);
    const bool read = ReadBack(fbo.size(), QImage::Format_ARGB32_Premultiplied, img);
    DRIVER("framebuffer.release", fbo.release());
    if (read) return img;
    static bool said = false;
    if (!std::exchange(said, true)) qWarning("Scene picture cannot be read back");
    return {};
}

QImage TGLSceneBuffer::RenderToImage(int32_t w, int32_t h, double pixelsPerInch) {
    if (w <= 0 || h <= 0) return {};
    const TCurrentContextGuard previous;
    // A context that has drawn a frame has made what the driver makes for the drawing's states
    // (the software renderer compiles them on a context's first frames): the picture is drawn
    // there, into the frame buffer that context keeps for the picture's size.
    for (TGLSceneViewer* viewer : DrawnViewers()) {
        if (!viewer->isValid()) continue;
        viewer->makeCurrent();
        const TScopeExit done([viewer] { viewer->doneCurrent(); });
        if (TPictureFrameBuffer* fbo = viewer->PictureBuffer(w, h)) return RenderInto(*fbo, pixelsPerInch);
    }
    TOffscreenTarget* target = TOffscreenTarget::Get();
    if (!target) return {};
    QImage img;
    if (TPictureFrameBuffer* fbo = target->Bind(w, h)) img = RenderInto(*fbo, pixelsPerInch);
    target->DoneCurrent();
    return img;
}

namespace {

std::optional<TSceneOpenGL>& KnownAnswer() {
    static std::optional<TSceneOpenGL> known;
    return known;
}

// The context the scenes' contexts share their display lists and textures with: made by the
// probe, kept until the window system goes.
struct TShareContext {
    QOpenGLContext Context;
    QOffscreenSurface Surface;
};
std::unique_ptr<TShareContext>& ShareContext() {
    static std::unique_ptr<TShareContext> share;
    return share;
}
void FreeShareContext() {
    DRIVER("context.delete", ShareContext().reset());
}

TGLProbe ProbeOpenGL() {
    TGLProbe probe;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return probe;
    probe.OnADisplay = PlatformShowsOpenGLViews(QGuiApplication::platformName().toStdString());
    if (!probe.OnADisplay) return probe;
    auto share = std::make_unique<TShareContext>();
    QOpenGLContext& context = share->Context;
    // The scenes' format without multisampling: whether a context can be made at all is the
    // question (a viewer takes fewer samples where the driver has none), and choosing a
    // multisampled configuration costs tens of milliseconds at the start.
    QSurfaceFormat format = TGLSceneViewer::SceneFormat();
    format.setSamples(0);
    context.setFormat(format);
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) context.setShareContext(global);
    probe.ContextMade = DRIVER("context.create", context.create());
    if (!probe.ContextMade) return probe;
    QOffscreenSurface& surface = share->Surface;
    surface.setFormat(context.format());
    DRIVER("surface.create", surface.create());
    probe.SurfaceMade = surface.isValid();
    if (!probe.SurfaceMade) return probe;
    probe.MadeCurrent = DRIVER("context.makeCurrent", context.makeCurrent(&surface));
    if (!probe.MadeCurrent) return probe;
    probe.FrameBuffers = DRIVER("glGetString", QOpenGLFramebufferObject::hasOpenGLFramebufferObjects());
    DRIVER("context.doneCurrent", context.doneCurrent());
    // The scenes share with it, unless the application made a shared context of its own.
    if (!QOpenGLContext::globalShareContext()) {
        ShareContext() = std::move(share);
        qAddPostRoutine(&FreeShareContext);
    } else {
        DRIVER("context.delete", share.reset());
    }
    return probe;
}

} // namespace

QOpenGLContext* SceneShareContext() {
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext()) return global;
    if (SceneOpenGL() != TSceneOpenGL::Used) return nullptr;
    return ShareContext() ? &ShareContext()->Context : nullptr;
}

TSceneOpenGL SceneOpenGL() {
    std::optional<TSceneOpenGL>& known = KnownAnswer();
    if (!known) {
        const TCurrentContextGuard previous;
        known = SceneDrawable(ProbeOpenGL()) ? TSceneOpenGL::Used : TSceneOpenGL::NoContext;
    }
    return *known;
}

bool SceneOpenGLAvailable() {
    return SceneOpenGL() == TSceneOpenGL::Used;
}

void SetSceneOpenGL(std::optional<TSceneOpenGL> Answer) {
    KnownAnswer() = Answer;
}

TPictureBufferCounts PictureBufferCounts() {
    return Counts();
}

void ReplaceSceneReadPixels(TSceneReadPixels Replacement) {
    ReadPixelsReplacement() = Replacement;
}

void ReplaceSceneResolve(TSceneResolve Replacement) {
    ResolveReplacement() = Replacement;
}

QSurfaceFormat TGLSceneViewer::SceneFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    f.setSamples(4);
    return f;
}

namespace {

// The kind of frame buffer a view draws its frames into: multisampled where the driver has
// samples, with depth and stencil.
QOpenGLFramebufferObjectFormat ViewTargetFormat() {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(TGLSceneViewer::SceneFormat().samples());
    return format;
}

// A view's context and the surface it is made current on, made on the window thread: false (both
// null) where the driver makes none.
bool MakeSceneContext(std::unique_ptr<QOpenGLContext>& Context, std::unique_ptr<QOffscreenSurface>& Surface) {
    auto context = std::make_unique<QOpenGLContext>();
    // The samples are the frame buffer's: the context's surface draws nothing.
    QSurfaceFormat format = TGLSceneViewer::SceneFormat();
    format.setSamples(0);
    context->setFormat(format);
    if (QOpenGLContext* share = SceneShareContext()) context->setShareContext(share);
    auto surface = std::make_unique<QOffscreenSurface>();
    if (DRIVER("context.create", context->create())) {
        surface->setFormat(context->format());
        DRIVER("surface.create", surface->create());
    }
    if (!context->isValid() || !surface->isValid()) {
        DRIVER("context.delete", context.reset());
        DRIVER("surface.delete", surface.reset());
        return false;
    }
    Context = std::move(context);
    Surface = std::move(surface);
    return true;
}

// On the thread that readies a context, with no region around its calls (GLDriverCall.h): the
// context's first resolve, turned over and the same way up, between frame buffers of a view's
// kinds (multisampled with depth and stencil, and plain). Their size is small and no power of two
// on either side, as a view's sides almost always are: the software renderer makes other programs
// for sides that are powers of two.
void ReadyResolve(QOpenGLContext& Context, QOffscreenSurface& Surface) {
    if (!Context.makeCurrent(&Surface)) return;
    {
        constexpr int32_t kSide = 6;
        const QOpenGLFramebufferObject target(kSide, kSide, ViewTargetFormat()), resolved(kSide, kSide);
        if (target.isValid() && resolved.isValid() && target.format().samples() > 0) {
            QOpenGLExtraFunctions& gl = *Context.extraFunctions();
            gl.glBindFramebuffer(GL_FRAMEBUFFER, target.handle());
            gl.glClearColor(0, 0, 0, 1);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            for (const bool turnOver : {true, false})
                CopyFrame(gl, target.handle(), resolved.handle(), kSide, kSide, turnOver);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gl.glFinish();
        }
    }
    Context.doneCurrent();
}

// The context readied ahead, until a viewer takes it.
struct TPreparedContext {
    std::unique_ptr<QOpenGLContext> Context;
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QThread> Readying; // until it has been waited for
};

TPreparedContext& Prepared() {
    static TPreparedContext prepared;
    return prepared;
}

// The context readied ahead, once its thread is done (waited for here, inside a region, where it
// is not): false where none is.
bool TakePreparedContext(std::unique_ptr<QOpenGLContext>& Context,
                         std::unique_ptr<QOffscreenSurface>& Surface) {
    TPreparedContext& prepared = Prepared();
    if (!prepared.Context) return false;
    if (prepared.Readying) {
        DRIVER("context.ready", prepared.Readying->wait());
        prepared.Readying.reset();
        // What the driver's compile freed on that thread is the thread's heap's.
        GiveFreedHeapBack();
    }
    Context = std::move(prepared.Context);
    Surface = std::move(prepared.Surface);
    return true;
}

void FreePreparedContext() {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    if (!TakePreparedContext(context, surface)) return;
    DRIVER("context.delete", context.reset());
    DRIVER("surface.delete", surface.reset());
}

} // namespace

QOpenGLContext* PrepareSceneContext() {
    TPreparedContext& prepared = Prepared();
    if (prepared.Context || SceneOpenGL() != TSceneOpenGL::Used || !QOpenGLContext::supportsThreadedOpenGL())
        return nullptr;
    {
        const TCurrentContextGuard previous;
        if (!MakeSceneContext(prepared.Context, prepared.Surface)) return nullptr;
    }
    QOpenGLContext* const context = prepared.Context.get();
    QOffscreenSurface* const surface = prepared.Surface.get();
    QThread* const window = QThread::currentThread();
    prepared.Readying.reset(QThread::create([context, surface, window] {
        // The driver's work here is a first call at a place of this thread's own (GLDriverCall.h):
        // the open mark stands for it until it is done, named apart from the window thread's.
        static TGLCallSite readying{"context.readying"};
        const bool first = !readying.Called;
        if (first) GLDriverCalls::FirstCall(readying);
        ReadyResolve(*context, *surface);
        // Back to the window thread, whose viewer makes it current from now on.
        context->moveToThread(window);
        if (first) GLDriverCalls::FirstCallDone();
    }));
    prepared.Readying->setObjectName(QStringLiteral("SceneContextReady"));
    context->moveToThread(prepared.Readying.get());
    // The thread does the driver's work and nothing else: started inside a region, it is one of the
    // driver's threads (a fault there is the driver's, and it has the driver's threads' alternate
    // signal stack), and so is every thread the driver starts from it.
    DRIVER("context.ready", prepared.Readying->start());
    if (!prepared.Readying->isRunning() && !prepared.Readying->isFinished()) {
        // No thread to ready it on: the view makes a context of its own when it draws.
        DRIVER("context.delete", prepared.Context.reset());
        DRIVER("surface.delete", prepared.Surface.reset());
        prepared.Readying.reset();
        return nullptr;
    }
    qAddPostRoutine(&FreePreparedContext);
    return context;
}

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the frame: no background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    Buffer.OnInvalidate = [this] { Redraw(); };
}

void TGLSceneViewer::Redraw() {
    FDue = true;
    update();
}

TGLSceneViewer::~TGLSceneViewer() {
    std::erase(DrawnViewers(), this);
    Buffer.OnInvalidate = nullptr;
    if (!FContext) return;
    disconnect(FContext.get(), nullptr, this, nullptr);
    makeCurrent();
    DRIVER("framebuffer.delete", FPictureBuffers.clear());
    FreeTargets(FTargets);
    FreeTargets(FEarlier);
    FlushDeferredListDeletes(RealGL());
    doneCurrent();
    DRIVER("context.delete", FContext.reset());
    DRIVER("surface.delete", FSurface.reset());
}

bool TGLSceneViewer::isValid() const {
    return FContext && FContext->isValid();
}

QOpenGLContext* TGLSceneViewer::context() const {
    return FContext.get();
}

void TGLSceneViewer::makeCurrent() {
    if (!isValid() || !DRIVER("context.makeCurrent", FContext->makeCurrent(FSurface.get()))) return;
    if (FTargets.Target) DRIVER("framebuffer.bind", FTargets.Target->bind());
}

void TGLSceneViewer::doneCurrent() {
    if (FContext && QOpenGLContext::currentContext() == FContext.get())
        DRIVER("context.doneCurrent", FContext->doneCurrent());
}

bool TGLSceneViewer::MakeContext() {
    if (FContext) return FContext->isValid();
    if (FContextFailed) return false;
    if (!TakePreparedContext(FContext, FSurface) && !MakeSceneContext(FContext, FSurface)) {
        FContextFailed = true; // tried once: a viewer without a context shows its background
        LogSwallowedFailure("Scene view has no OpenGL context");
        return false;
    }
    Buffer.HasRenderingContext = true;
    // The picture buffers belong to this context: they go before it does.
    connect(FContext.get(), &QOpenGLContext::aboutToBeDestroyed, this, &TGLSceneViewer::FreePictureBuffers);
    return true;
}

bool TGLSceneViewer::MakeTargets(QSize Device) {
    if (FTargets.Target && FTargets.Target->size() == Device) return true;
    // Other frame buffers from here on: what the resolve's check made is in the ones before.
    FCheckCleared = FCheckCopied = false;
    if (FEarlier.Target && FEarlier.Target->size() == Device) {
        std::swap(FTargets, FEarlier);
        return true;
    }
    // The oldest size's buffers go before a new size's are made.
    FreeTargets(FEarlier);
    FEarlier = std::move(FTargets);
    ++FFrameBuffersMade;
    std::unique_ptr<QOpenGLFramebufferObject>& target = FTargets.Target;
    std::unique_ptr<QOpenGLFramebufferObject>& resolved = FTargets.Resolved;
    QOpenGLFramebufferObjectFormat format = ViewTargetFormat();
    target = DRIVER("framebuffer.create", std::make_unique<QOpenGLFramebufferObject>(Device, format));
    if (!target->isValid()) {
        // A driver without multisampled frame buffers draws without samples.
        format.setSamples(0);
        DRIVER("framebuffer.delete", target.reset());
        target = DRIVER("framebuffer.create", std::make_unique<QOpenGLFramebufferObject>(Device, format));
    }
    if (target->isValid() && target->format().samples() > 0) {
        resolved = DRIVER("framebuffer.create", std::make_unique<QOpenGLFramebufferObject>(Device));
        if (!resolved->isValid()) DRIVER("framebuffer.delete", resolved.reset());
    }
    if (!target->isValid() || (target->format().samples() > 0 && !resolved)) {
        FreeTargets(FTargets);
        return false;
    }
    return true;
}

void TGLSceneViewer::FreeTargets(TFrameTargets& Targets) {
    DRIVER("framebuffer.delete", Targets.Target.reset());
    DRIVER("framebuffer.delete", Targets.Resolved.reset());
}

namespace {

// How long one step of a view's first frame may take before it leaves the rest to the next one:
// the window's events wait no longer (a step runs over by the one object it was drawing).
constexpr std::chrono::milliseconds kFirstFrameStep{20};

} // namespace

void TGLSceneViewer::NextStep() {
    // Not at once: after the window's events that came meanwhile (a timer due now would be served
    // before them in the event loop's next turn).
    QTimer::singleShot(1, this, [this] { update(); });
}

bool TGLSceneViewer::DrawFrame(bool InSteps) {
    const double ratio = SceneDevicePixelRatio(devicePixelRatioF());
    const TDeviceRect viewport = DeviceViewport(width(), height(), ratio);
    const QSize device(viewport.Width, viewport.Height);
    if (device.isEmpty()) return false;
    if (!FDue && (FFrame.size() == device || (FFailed && FFailedAt == device))) return false;
    if (Buffer.Locked()) return false; // the last frame stays until the update ends
    // The first frame's steps: what the driver makes once for the view (its context and frame
    // buffers, the resolve's check, the programs for the scene's states, the display lists) in
    // steps, each a turn of the event loop, so that the window answers between them. The first
    // paint (the window's first, with all its widgets) only asks for them.
    const bool stepped = InSteps && FrameCount == 0;
    if (stepped && FFirstStep == TFirstStep::None) {
        FFirstStep = TFirstStep::Asked;
        NextStep();
        return false;
    }
    const TCurrentContextGuard previous;
    if (!MakeContext()) return FailFrame("Scene view has no OpenGL context");
    if (!DRIVER("context.makeCurrent", FContext->makeCurrent(FSurface.get())))
        return FailFrame("Scene view's OpenGL context cannot be made current");
    const TScopeExit done([this] { doneCurrent(); });
    if (!MakeTargets(device)) return FailFrame("Scene view's frame buffers cannot be made at its size");
    // The resolve is checked on the view's own frame buffers, before a frame is drawn into them.
    const bool checking = FTargets.Resolved && FResolve == TResolve::Unchecked;
    if (stepped && FFirstStep < TFirstStep::Checked) {
        switch (FFirstStep) {
        case TFirstStep::Asked:
            FFirstStep = TFirstStep::Targets;
            break;
        case TFirstStep::Targets:
            // The resolve's check in three steps (each has the driver make its programs): the
            // frame of two colours, its copy, the look at the copy.
            FCheckCleared = checking && ClearCheckFrame();
            FFirstStep = TFirstStep::Cleared;
            break;
        case TFirstStep::Cleared:
            FCheckCopied = checking && CopyCheckFrame(true);
            FFirstStep = TFirstStep::Copied;
            break;
        default:
            if (checking) FResolve = CheckResolve();
            FFirstStep = TFirstStep::Checked;
            break;
        }
        NextStep();
        return false;
    }
    if (checking) FResolve = CheckResolve();
    QOpenGLFramebufferObject* const target = FTargets.Target.get();
    DRIVER("framebuffer.bind", target->bind());
    Buffer.SetViewport(width(), height());
    try {
        if (stepped) FFirstPass.Next(std::chrono::steady_clock::now() + kFirstFrameStep);
        if (!Buffer.Render(RealGL(), logicalDpiX(), ratio, stepped ? &FFirstPass : nullptr)) {
            NextStep();
            return false;
        }
    } catch (...) {
        // The frame shows whatever it drew before the failure.
        LogSwallowedFailure("Scene frame not drawn");
    }
    QOpenGLFramebufferObject* read = target;
    bool topFirst = false;
    if (FTargets.Resolved) {
        if (!Resolve(topFirst)) {
            DRIVER("framebuffer.bind", target->bind());
            return FailFrame("Scene frame cannot be resolved");
        }
        read = FTargets.Resolved.get();
    }
    DRIVER("framebuffer.bind", read->bind());
    const bool readBack = ReadBack(device, QImage::Format_RGB32, FFrame, topFirst);
    DRIVER("framebuffer.bind", target->bind());
    if (!readBack) return FailFrame("Scene frame cannot be read back");
    FFrame.setDevicePixelRatio(ratio);
    FDue = false;
    FFailed = false;
    if (FrameCount++ == 0) DrawnViewers().push_back(this);
    return true;
}

bool TGLSceneViewer::Resolve(bool& TopFirst) {
    QOpenGLExtraFunctions& gl = *FContext->extraFunctions();
    const GLuint from = FTargets.Target->handle(), to = FTargets.Resolved->handle();
    const int32_t w = FTargets.Target->width(), h = FTargets.Target->height();
    // Turned over, the copy costs nothing more, where turning the image over once read would cost
    // a pass over its memory each frame. A driver that refuses it after all is not asked again.
    TopFirst = FResolve == TResolve::TurnedOver && BlitFrame(gl, from, to, w, h, true);
    if (TopFirst) return true;
    if (FResolve == TResolve::TurnedOver) FResolve = TResolve::Upright;
    // Unchecked (a frame too low to tell): the same way up, as the toolkit copies.
    return FResolve != TResolve::None && BlitFrame(gl, from, to, w, h, false);
}

namespace {

// The resolve's check: the view's frame, still undrawn, cleared to one colour in its top half and
// another in its bottom half; what the copy leaves unwritten keeps a third. A strip of a few
// columns is read back.
constexpr int32_t kCheckColumns = 4;
constexpr QRgb kCheckTop = 0xff3060a0, kCheckBottom = 0xffa06030, kCheckUnwritten = 0xff10e010;

void ClearTo(QOpenGLFunctions& gl, QRgb Colour, GLint Y, GLsizei Width, GLsizei Rows) {
    gl.glScissor(0, Y, Width, Rows);
    gl.glClearColor(qRed(Colour) / 255.f, qGreen(Colour) / 255.f, qBlue(Colour) / 255.f,
                    qAlpha(Colour) / 255.f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

// The colour of row Y (from the bottom) of the frame of two colours, Height rows high.
QRgb CheckColour(int32_t Y, int32_t Height) {
    return Y < Height / 2 ? kCheckBottom : kCheckTop;
}

// Reads a strip of the bound read frame buffer, Height rows high, back: true where every row came
// out in its colour of the frame of two colours (the rows turned over where TurnOver is set).
bool CameOutInTheTwoColours(QOpenGLFunctions& gl, int32_t Width, int32_t Height, bool TurnOver) {
    const int32_t columns = std::min(kCheckColumns, Width);
    std::vector<QRgb> pixels(static_cast<size_t>(columns) * static_cast<size_t>(Height));
    const bool read = DRIVER("glReadPixels", [&] {
        ClearGLErrors(gl);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.glReadPixels(0, 0, columns, Height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return gl.glGetError() == GL_NO_ERROR;
    }());
    if (!read) return false;
    for (int32_t y = 0; y < Height; ++y) {
        const QRgb expected = CheckColour(TurnOver ? Height - 1 - y : y, Height);
        for (int32_t x = 0; x < columns; ++x)
            if (pixels[static_cast<size_t>(y * columns + x)] != expected) return false;
    }
    return true;
}

} // namespace

bool TGLSceneViewer::ClearCheckFrame() {
    const int32_t w = FTargets.Target->width(), h = FTargets.Target->height();
    if (h < 2) return false;
    QOpenGLExtraFunctions& gl = *FContext->extraFunctions();
    DRIVER("glClear", [&] {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, FTargets.Target->handle());
        gl.glEnable(GL_SCISSOR_TEST);
        ClearTo(gl, kCheckBottom, 0, w, h / 2);
        ClearTo(gl, kCheckTop, h / 2, w, h - h / 2);
        // The view's frames are cleared whole.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, FTargets.Resolved->handle());
        ClearTo(gl, kCheckUnwritten, 0, w, h);
    }());
    return true;
}

bool TGLSceneViewer::CopyCheckFrame(bool TurnOver) {
    // The frame of two colours a step made in these frame buffers, else made now.
    if (!std::exchange(FCheckCleared, false) && !ClearCheckFrame()) return false;
    return BlitFrame(*FContext->extraFunctions(), FTargets.Target->handle(), FTargets.Resolved->handle(),
                     FTargets.Target->width(), FTargets.Target->height(), TurnOver);
}

TGLSceneViewer::TResolve TGLSceneViewer::CheckResolve() {
    // The view's frame of two colours, the top half and the bottom, copied turned over must come out
    // with the top colour in its first rows and the bottom colour in its last, every pixel written;
    // else copied the same way up, the other way round. No error alone tells: a driver may take the
    // turned copy and ignore the turn, or copy nothing at all.
    // It is the view's first resolve, of its own frame buffers at the frame's size: what the driver
    // makes for the copy and its read back is what the view's frames use, and nothing is made only
    // for the check. A frame lower than two rows cannot tell: it is checked at a later frame.
    const QSize size = FTargets.Target->size();
    if (size.height() < 2) return TResolve::Unchecked;
    QOpenGLExtraFunctions& gl = *FContext->extraFunctions();
    const auto cameOut = [&](bool TurnOver) {
        // The turned copy a step made in these frame buffers (looked at first), else made now.
        if (!std::exchange(FCheckCopied, false) && !CopyCheckFrame(TurnOver)) return false;
        DRIVER("framebuffer.bind", gl.glBindFramebuffer(GL_FRAMEBUFFER, FTargets.Resolved->handle()));
        return CameOutInTheTwoColours(gl, size.width(), size.height(), TurnOver);
    };
    if (cameOut(true)) return TResolve::TurnedOver;
    if (cameOut(false)) return TResolve::Upright;
    return TResolve::None;
}

bool TGLSceneViewer::FailFrame(const char* Why) {
    // The background with the note, never pixels nobody drew; said once a view.
    FFrame = QImage();
    FDue = false;
    FFailedAt = QSize(DeviceViewport(width(), height(), SceneDevicePixelRatio(devicePixelRatioF())).Width,
                      DeviceViewport(width(), height(), SceneDevicePixelRatio(devicePixelRatioF())).Height);
    if (!FFailed) qWarning("%s", Why);
    FFailed = true;
    return true;
}

QImage TGLSceneViewer::grabFramebuffer() {
    DrawFrame();
    return FFrame;
}

void TGLSceneViewer::paintEvent(QPaintEvent* e) {
    const bool drawn = DrawFrame(true);
    QPainter painter(this);
    // The background wherever no frame covers: a frame smaller than the view (none drawn since
    // it grew), or none at all.
    QRegion uncovered(e->rect());
    if (!FFrame.isNull()) {
        painter.drawImage(QPointF(0, 0), FFrame);
        const QSizeF covered = QSizeF(FFrame.size()) / FFrame.devicePixelRatio();
        uncovered -= QRect(QPoint(0, 0), QSize(static_cast<int>(std::floor(covered.width())),
                                               static_cast<int>(std::floor(covered.height()))));
    }
    for (const QRect& r : uncovered) painter.fillRect(r, Buffer.BackgroundColor);
    if (FFailed && !CannotDrawText.isEmpty()) {
        painter.setPen(qGray(Buffer.BackgroundColor.rgb()) < 128 ? Qt::white : Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, CannotDrawText);
    }
    painter.end();
    if (!drawn) return;
    if (FPicturePrograms == TPicturePrograms::Unmade) {
        FPicturePrograms = TPicturePrograms::Making;
        FPicturePass = TRenderPass{};
        QTimer::singleShot(0, this, &TGLSceneViewer::MakePicturePrograms);
    }
    emit FrameShown();
}

void TGLSceneViewer::MakePicturePrograms() {
    if (FPicturePrograms != TPicturePrograms::Making || !isValid()) return;
    // Only in the view pictures are drawn in.
    if (DrawnViewers().empty() || DrawnViewers().front() != this) {
        FPicturePrograms = TPicturePrograms::Made;
        return;
    }
    if (Buffer.Locked()) {
        FPicturePrograms = TPicturePrograms::Unmade;
        return;
    }
    constexpr int32_t kSide = 8;
    const TCurrentContextGuard previous;
    makeCurrent();
    const TScopeExit done([this] { doneCurrent(); });
    TPictureFrameBuffer* fbo = PictureBuffer(kSide, kSide);
    if (!fbo) {
        FPicturePrograms = TPicturePrograms::Made; // the pictures will say what fails
        return;
    }
    FPicturePass.Next(std::chrono::steady_clock::now() + kFirstFrameStep);
    bool whole = true;
    try {
        whole = Buffer.DrawInto(*fbo, logicalDpiX(), &FPicturePass);
    } catch (...) {
        LogSwallowedFailure("Scene picture not drawn");
    }
    DRIVER("framebuffer.release", fbo->release());
    if (!whole) {
        QTimer::singleShot(1, this, &TGLSceneViewer::MakePicturePrograms);
        return;
    }
    FPicturePrograms = TPicturePrograms::Made;
    DRIVER("framebuffer.delete", FPictureBuffers.erase({kSide, kSide}));
}

void TGLSceneViewer::resizeEvent(QResizeEvent* e) {
    Buffer.SetViewport(width(), height());
    QWidget::resizeEvent(e);
}

TPictureFrameBuffer* TGLSceneViewer::PictureBuffer(int32_t w, int32_t h) {
    std::unique_ptr<TPictureFrameBuffer>& fbo = FPictureBuffers[{w, h}];
    if (!fbo) fbo = DRIVER("framebuffer.create", std::make_unique<TPictureFrameBuffer>(w, h));
    if (!fbo->isValid() || !DRIVER("framebuffer.bind", fbo->bind())) {
        DRIVER("framebuffer.delete", fbo.reset());
        FPictureBuffers.erase({w, h});
        return nullptr;
    }
    return fbo.get();
}

void TGLSceneViewer::FreePictureBuffers() {
    if (FPictureBuffers.empty()) return;
    makeCurrent();
    DRIVER("framebuffer.delete", FPictureBuffers.clear());
    doneCurrent();
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
}
void TGLSceneViewer::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}
void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp) OnMouseUp(e);
}
