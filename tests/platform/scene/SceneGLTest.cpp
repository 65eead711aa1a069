// The scene viewer on a real OpenGL context (xcb under xvfb-run): the widget's format, a
// hidden viewer's frame, off-screen renders into images, the release of list names and the
// font lists kept in the shared group.
#include "platform/scene/GLDriverCall.h"
#include "platform/scene/GLDriverThreads.h"
#include "platform/scene/GLFontManager.h"
#include "platform/scene/GLListHandle.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/GLStartGuard.h"
#include "platform/scene/SwallowedFailures.h"
#include "platform/win/ScopeExit.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WarningCapture.h"

#include <QApplication>
#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A square about the z axis, drawn unlit: by default red, 20 x 20 units, at the origin.
class TSquare : public TGLBaseSceneObject {
public:
    TSquare() = default;
    TSquare(QColor Colour, double Half, double Z) : FColour(Colour), FHalf(Half), FZ(Z) {}
    void DoRender(TRenderContextInfo& rci, bool, bool) override {
        rci.Cache.Disable(GL_LIGHTING);
        rci.GL->Color4f(static_cast<float>(FColour.redF()), static_cast<float>(FColour.greenF()),
                        static_cast<float>(FColour.blueF()), 1);
        rci.GL->Begin(GL_QUADS);
        rci.GL->Vertex3d(-FHalf, -FHalf, FZ);
        rci.GL->Vertex3d(FHalf, -FHalf, FZ);
        rci.GL->Vertex3d(FHalf, FHalf, FZ);
        rci.GL->Vertex3d(-FHalf, FHalf, FZ);
        rci.GL->End();
    }

private:
    QColor FColour = Qt::red;
    double FHalf = 10, FZ = 0;
};

// The glyph 'X' of a font entry from its display list, 60 units high and centred on the
// origin, drawn unlit in red.
class TGlyphX : public TGLBaseSceneObject {
public:
    explicit TGlyphX(TFontEntry* Entry) : FEntry(Entry) {}
    void DoRender(TRenderContextInfo& rci, bool, bool) override {
        FEntry->BuildLists(*rci.GL);
        if (!FEntry->ListsExist()) return;
        const TGlyphMetrics& g = FEntry->Glyph('X');
        rci.Cache.Disable(GL_LIGHTING);
        rci.Cache.Disable(GL_CULL_FACE);
        rci.GL->Color4f(1, 0, 0, 1);
        const TGLPush matrix(*rci.GL);
        rci.GL->Scaled(60, 60, 1);
        rci.GL->Translated(-(g.OriginX + g.BlackBoxX / 2), -g.OriginY / 2, 0);
        rci.GL->CallList(FEntry->FirstList() + 'X');
    }

private:
    TFontEntry* FEntry;
};

// A context of the shared group, with an off-screen surface to make it current on.
struct TSharedContext {
    QOpenGLContext Context;
    QOffscreenSurface Surface;
    // False when no context could be made.
    bool Create() {
        Context.setShareContext(QOpenGLContext::globalShareContext());
        if (!Context.create()) return false;
        Surface.setFormat(Context.format());
        Surface.create();
        return true;
    }
    bool MakeCurrent() { return Context.makeCurrent(&Surface); }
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

// A 160 x 120 view that shows no frame: its background (never a black frame, never the red
// drawing) in the corners, and the note about its middle.
void ExpectBackgroundAndNote(const QImage& shown, const QColor& background) {
    ASSERT_EQ(shown.size(), QSize(160, 120));
    int note = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            ASSERT_NE(colour, QColor(255, 0, 0)) << "the drawing at " << x << "," << y;
            note += colour != background;
        }
    for (const QPoint p : {QPoint(2, 2), QPoint(157, 2), QPoint(2, 117), QPoint(157, 117)})
        EXPECT_EQ(shown.pixelColor(p), background) << p.x() << "," << p.y();
    EXPECT_GT(note, 20) << "the note";
}

TEST_F(SceneGL, HiddenViewerDrawsItsFrameWithDepthAndStencil) {
    TGLSceneViewer v;
    v.resize(200, 200);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    const QImage img = v.grabFramebuffer();
    ASSERT_FALSE(img.isNull()) << "no OpenGL context: run under xvfb-run";
    // The frame buffer bound with the viewer's context has them.
    v.makeCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), v.context());
    GLint depth = 0, stencil = 0;
    v.context()->functions()->glGetIntegerv(GL_DEPTH_BITS, &depth);
    v.context()->functions()->glGetIntegerv(GL_STENCIL_BITS, &stencil);
    v.doneCurrent();
    EXPECT_GE(stencil, 8);
    EXPECT_GE(depth, 24);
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

TEST_F(SceneGL, AFrameThatFailsIsLoggedOnceAndTheViewerGoesOn) {
    TGLSceneViewer v;
    v.resize(200, 200);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.Buffer.OnBeforeRender = [](TRenderContextInfo&) { throw std::runtime_error("no lights"); };
    ForgetSwallowedFailures();
    TWarningCapture capture;
    ASSERT_FALSE(v.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    const int frames = v.FrameCount;
    v.Redraw();
    v.grabFramebuffer();
    EXPECT_EQ(v.FrameCount, frames + 1);
    EXPECT_EQ(capture.Warnings, std::vector<std::string>{"Scene frame not drawn: no lights"});
    // Once the failure is gone the frame is drawn again.
    v.Buffer.OnBeforeRender = nullptr;
    v.Redraw();
    EXPECT_EQ(v.grabFramebuffer().pixelColor(100, 100), QColor(255, 0, 0));
}

// A guard of the test's own, its record in a folder of the test's; the open mark goes as soon as
// no first call is under way.
class TInstalledGuard {
public:
    TInstalledGuard()
        : Guard(TGLRecordFiles(TGLRecordFiles::FilesIn(FFolder.Path())), std::chrono::minutes(10),
                std::chrono::milliseconds(0)) {
        Guard.Activate();
    }
    TTempFolder FFolder;
    TGLStartGuard Guard;
};

// An argument of any parameter of the call table: zero, a default value, or zeros to read from
// or write to (a matrix at most).
struct TAnyArgument {
    template <class T> operator T() const {
        if constexpr (std::is_pointer_v<T>) {
            static std::remove_const_t<std::remove_pointer_t<T>> zeros[16] = {};
            return zeros;
        } else {
            return T{};
        }
    }
};

// Every call of the call table (GLCallTable.h) made once with such arguments, the stacks' too.
struct TEveryCall : TGLCalls {
    template <class R, class... P> static void Call(TGLCalls& gl, R (TGLCalls::*Method)(P...)) {
        (gl.*Method)(static_cast<P>(TAnyArgument{})...);
    }
    static std::vector<std::pair<const char*, std::function<void(TGLCalls&)>>> Calls() {
#define QUELVO_GL_CALL_ROW(Ret, Method, Params, Args, Region, Default, Real, Record)                         \
    {#Method, [](TGLCalls& gl) { Call(gl, &TEveryCall::Method); }},
        return {QUELVO_GL_CALLS(QUELVO_GL_CALL_ROW) QUELVO_GL_STACK_CALLS(QUELVO_GL_CALL_ROW)};
#undef QUELVO_GL_CALL_ROW
    }
};

// Every call of the scene's call table into the driver stands in a region of its own; GLU's
// tessellator calls back into the program, whose own calls into the driver stand in regions too.
// The calls' state goes with the pushes around them.
TEST_F(SceneGL, EveryCallOfTheCallTableStandsInARegion) {
    const auto calls = TEveryCall::Calls();
    std::vector<std::string> unguarded;
    bool tessellated = false;
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.SetViewport(20, 20);
    b.OnBeforeRender = [&](TRenderContextInfo&) {
        TGLCalls& gl = RealGL();
        {
            const TGLPush attributes(gl, GL_ALL_ATTRIB_BITS);
            const TGLPush matrix(gl);
            const TGLPush projection(gl, kGLProjection);
            for (const auto& [name, call] : calls) {
                const std::uint64_t before = GLDriverCalls::Progress.Entered.load();
                call(gl);
                if (GLDriverCalls::Progress.Entered.load() != before + 1) unguarded.push_back(name);
            }
        }
        // A square: the tessellator's own region, and one for each call back into the driver
        // (a begin, four vertices, an end at least).
        TGLTessPolygon square;
        square.Contours = {{{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}}};
        square.NZ = 1;
        const std::uint64_t before = GLDriverCalls::Progress.Entered.load();
        gl.TessPolygon(square);
        tessellated = GLDriverCalls::Progress.Entered.load() >= before + 7;
    };
    ASSERT_FALSE(b.RenderToImage(20, 20).isNull()) << "no OpenGL context: run under xvfb-run";
    EXPECT_TRUE(unguarded.empty()) << ::testing::PrintToString(unguarded);
    EXPECT_TRUE(tessellated);
}

// The driver's calls of a picture and a frame stand in regions, the program's drawing code
// between them does not; the first picture and the first frame come with the open mark on disk,
// which goes once they are done.
TEST_F(SceneGL, TheDriversCallsAreGuardedNotTheDrawingCode) {
    TInstalledGuard installed;
    TGLStartGuard& guard = installed.Guard;
    struct TSeen {
        bool InACall;
        bool Mark;
    };
    std::vector<TSeen> seen;
    auto look = [&](TRenderContextInfo&) {
        seen.push_back({GLDriverCalls::Progress.Call.load() != nullptr, guard.MarkOnDisk()});
    };
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.SetViewport(50, 50);
    b.OnBeforeRender = look;
    const std::uint64_t before = GLDriverCalls::Progress.Entered.load();
    ASSERT_FALSE(b.RenderToImage(30, 20).isNull()) << "no OpenGL context: run under xvfb-run";
    EXPECT_GT(GLDriverCalls::Progress.Entered.load(), before + 10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].InACall) << "the drawing code runs outside the driver's calls";
    guard.Settle();
    EXPECT_FALSE(guard.MarkOnDisk());

    TGLSceneViewer v;
    v.resize(100, 100);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.Buffer.OnBeforeRender = look;
    v.show();
    ASSERT_TRUE(WaitFor([&] { return v.FrameCount > 0 && v.windowHandle()->isExposed(); }));
    EXPECT_FALSE(seen.back().InACall);
    guard.Settle();
    EXPECT_FALSE(guard.MarkOnDisk()) << "a later frame calls only at known places";
    v.Redraw();
    v.grabFramebuffer();
    EXPECT_FALSE(guard.MarkOnDisk());
    EXPECT_TRUE(
        TGLRecordFiles(TGLRecordFiles::FilesIn(installed.FFolder.Path())).ReadRecord().Record.Open.empty());
}

// The view never shows pixels nobody drew: the strip beyond a frame smaller than the view (none
// drawn since it grew, the buffer locked) and a view whose frame buffers the driver refuses show
// the background, the latter with its note.
TEST_F(SceneGL, NoPixelsNobodyDrew) {
    TGLSceneViewer v;
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.Buffer.BackgroundColor = QColor(0, 128, 0);
    v.resize(60, 40);
    ASSERT_FALSE(v.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    v.Buffer.BeginUpdate();
    v.resize(120, 80);
    const QImage grown = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    v.Buffer.EndUpdate();
    EXPECT_EQ(grown.pixelColor(30, 20), QColor(255, 0, 0)) << "the last frame";
    EXPECT_EQ(grown.pixelColor(100, 20), QColor(0, 128, 0)) << "beyond it, the background";
    EXPECT_EQ(grown.pixelColor(30, 70), QColor(0, 128, 0));

    // Wider than any frame buffer the driver makes.
    ForgetSwallowedFailures();
    TWarningCapture capture;
    v.CannotDrawText = "cannot be shown";
    v.resize(40000, 30);
    const QImage refused = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(refused.pixelColor(5, 5), QColor(0, 128, 0));
    EXPECT_EQ(refused.pixelColor(39990, 25), QColor(0, 128, 0));
    EXPECT_EQ(capture.Warnings,
              std::vector<std::string>{"Scene view's frame buffers cannot be made at its size"});
}

// A read back that writes fewer rows than asked, as a faulty driver's does: the lower half (the
// rows it reads first), or none at all. Put in for the test's span.
class TShortReadBack {
public:
    enum TKind { LowerHalf, Nothing };
    explicit TShortReadBack(TKind Kind) {
        Kind_() = Kind;
        ReplaceSceneReadPixels(&Read);
    }
    ~TShortReadBack() { ReplaceSceneReadPixels(nullptr); }
    TShortReadBack(const TShortReadBack&) = delete;
    TShortReadBack& operator=(const TShortReadBack&) = delete;

private:
    static TKind& Kind_() {
        static TKind kind = LowerHalf;
        return kind;
    }
    static void Read(int32_t Y, int32_t Width, int32_t Rows, void* Pixels) {
        if (Kind_() == LowerHalf) glReadPixels(0, Y, Width, Rows / 2, GL_BGRA, GL_UNSIGNED_BYTE, Pixels);
    }
};

// The 32-bit word of a pixel as the image holds it, alpha byte and all.
QRgb Word(const QImage& Image, int x, int y) {
    return reinterpret_cast<const QRgb*>(Image.constScanLine(y))[x];
}

// Clears the viewport of the current context in two halves, alpha and all: First the left (or the
// bottom, in rows from the bottom) and Second the right (the top).
void ClearInHalves(QRgb First, QRgb Second, bool Upright) {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    GLint viewport[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint w = viewport[2], h = viewport[3];
    gl->glEnable(GL_SCISSOR_TEST);
    for (int half = 0; half < 2; ++half) {
        const QRgb c = half == 0 ? First : Second;
        if (Upright)
            gl->glScissor(0, half * h / 2, w, h - h / 2);
        else
            gl->glScissor(half * w / 2, 0, w - w / 2, h);
        gl->glClearColor(qRed(c) / 255.f, qGreen(c) / 255.f, qBlue(c) / 255.f, qAlpha(c) / 255.f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    gl->glDisable(GL_SCISSOR_TEST);
}

// A read back that leaves rows unwritten is no frame: the view shows its background with its note
// over the whole view (never the rows that were read, nor the ones nobody wrote), says so once, and
// shows frames again once the read backs are whole; a picture read back so is no picture. Both the
// view's frame (no alpha) and the picture (with alpha).
TEST_F(SceneGL, AReadBackThatLeavesRowsUnwrittenIsNoFrame) {
    const QColor background(200, 230, 200);
    for (const TShortReadBack::TKind kind : {TShortReadBack::LowerHalf, TShortReadBack::Nothing}) {
        SCOPED_TRACE(kind == TShortReadBack::LowerHalf ? "the lower half of the rows" : "no row");
        TGLSceneViewer v;
        v.Buffer.Scene = &scene;
        v.Buffer.Camera = &cam;
        v.Buffer.BackgroundColor = background;
        v.CannotDrawText = "cannot be shown";
        v.resize(160, 120);
        const QImage whole = v.grabFramebuffer();
        ASSERT_FALSE(whole.isNull()) << "no OpenGL context: run under xvfb-run";
        ASSERT_EQ(whole.pixelColor(80, 60), QColor(255, 0, 0));
        TGLSceneBuffer b;
        b.Scene = &scene;
        b.Camera = &cam;
        b.BackgroundColor = Qt::blue;
        ASSERT_FALSE(b.RenderToImage(300, 150).isNull());

        TWarningCapture capture;
        QImage shown;
        {
            const TShortReadBack shortReadBack(kind);
            EXPECT_TRUE(b.RenderToImage(300, 150).isNull()) << "a picture";
            for (int frame = 0; frame < 2; ++frame) {
                v.Redraw();
                shown = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            EXPECT_TRUE(v.grabFramebuffer().isNull());
        }
        // Said once for the two frames (the picture's is said once a session).
        EXPECT_EQ(
            std::count(capture.Warnings.begin(), capture.Warnings.end(), "Scene frame cannot be read back"),
            1);
        ExpectBackgroundAndNote(shown, background);

        v.Redraw();
        EXPECT_EQ(v.grabFramebuffer(), whole) << "whole read backs again";
        EXPECT_EQ(b.RenderToImage(300, 150).pixelColor(150, 75), QColor(255, 0, 0));
    }
}

// A frame whose pixels have the colours of the read back's marks, alpha and all, is a frame: all
// over in the first mark's or the second's, and a frame of the first at the left and the second at
// the right of each row. The view's frame and the picture.
TEST_F(SceneGL, AFrameInTheColoursOfTheReadBacksMarksIsAFrame) {
    constexpr QRgb first = 0x01020304, second = 0xfefdfcfb;
    struct TCase {
        const char* Name;
        QRgb Left, Right;
    };
    const TCase cases[] = {{"the first mark", first, first},
                           {"the second mark", second, second},
                           {"the first mark left, the second right", first, second}};
    // Both halves cleared, alpha and all, after the frame's clear and before the square is drawn.
    QRgb left = 0, right = 0;
    const auto clearHalves = [&](TRenderContextInfo&) { ClearInHalves(left, right, false); };
    TGLSceneViewer v;
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.Buffer.OnBeforeRender = clearHalves;
    v.resize(160, 120);
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.OnBeforeRender = clearHalves;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        left = c.Left;
        right = c.Right;
        TWarningCapture capture;
        v.Redraw();
        const QImage frame = v.grabFramebuffer();
        const QImage picture = b.RenderToImage(300, 150);
        ASSERT_FALSE(frame.isNull()) << "no OpenGL context: run under xvfb-run";
        ASSERT_FALSE(picture.isNull());
        for (const QImage* image : {&frame, &picture}) {
            const int w = image->width(), h = image->height();
            for (const int y : {0, h / 3, h - 1}) {
                EXPECT_EQ(Word(*image, 0, y), c.Left) << w << " x " << h << " at row " << y;
                EXPECT_EQ(Word(*image, w - 1, y), c.Right) << w << " x " << h << " at row " << y;
            }
            EXPECT_EQ(image->pixelColor(w / 2, h / 2), QColor(255, 0, 0)) << w << " x " << h;
        }
        EXPECT_EQ(capture.Warnings, std::vector<std::string>{});
    }
}

// A resolve of the view's frame as a driver makes it: the driver's own, or a faulty one's. Put in
// for the test's span; counts the copies asked turned over.
class TDriversResolve {
public:
    enum TKind {
        AsItIs,            // the driver's copy
        RefusesTheTurn,    // an error for the copy turned over
        IgnoresTheTurn,    // the copy turned over made the same way up, without an error
        CopiesNothingTurn, // nothing copied turned over, without an error
        CopiesNothing,     // nothing copied either way, without an error
        RefusesBoth,       // an error for either copy
    };
    explicit TDriversResolve(TKind Kind) {
        Kind_() = Kind;
        TurnedOver() = 0;
        ReplaceSceneResolve(&Copy);
    }
    ~TDriversResolve() { ReplaceSceneResolve(nullptr); }
    TDriversResolve(const TDriversResolve&) = delete;
    TDriversResolve& operator=(const TDriversResolve&) = delete;
    static TKind& Kind_() {
        static TKind kind = AsItIs;
        return kind;
    }
    static int& TurnedOver() {
        static int asked = 0;
        return asked;
    }

private:
    static void Copy(int32_t Width, int32_t Height, bool TurnOver) {
        QOpenGLExtraFunctions* gl = QOpenGLContext::currentContext()->extraFunctions();
        TurnedOver() += TurnOver;
        const TKind kind = Kind_();
        const auto blit = [&](bool Turn, GLbitfield Mask) {
            gl->glBlitFramebuffer(0, 0, Width, Height, 0, Turn ? Height : 0, Width, Turn ? 0 : Height, Mask,
                                  GL_NEAREST);
        };
        constexpr GLbitfield kRefused = ~GLbitfield(0); // bits no copy has: an error
        if (kind == CopiesNothing || (TurnOver && kind == CopiesNothingTurn)) return;
        if (kind == RefusesBoth || (TurnOver && kind == RefusesTheTurn)) return blit(TurnOver, kRefused);
        blit(TurnOver && kind != IgnoresTheTurn, GL_COLOR_BUFFER_BIT);
    }
};

// The view's frame (its samples resolved) and the picture are the right way up: what the drawing
// puts at the top of the viewport is the image's first rows, at any size, whether the driver
// resolves the samples turned over or not: one that refuses the turn, ignores it or copies nothing
// turned over is found out by the view's check of its first resolve (of a frame high enough to
// tell), and the frame is resolved the same way up and turned over once read.
TEST_F(SceneGL, TheFrameAndThePictureAreTheRightWayUp) {
    constexpr QRgb top = 0xff2040c0, bottom = 0xffc04020;
    const auto clearHalves = [&](TRenderContextInfo&) { ClearInHalves(bottom, top, true); };
    const std::pair<TDriversResolve::TKind, const char*> drivers[] = {
        {TDriversResolve::AsItIs, "the driver's resolve"},
        {TDriversResolve::RefusesTheTurn, "a driver that refuses the turn"},
        {TDriversResolve::IgnoresTheTurn, "a driver that ignores the turn"},
        {TDriversResolve::CopiesNothingTurn, "a driver that copies nothing turned over"}};
    for (const auto& [kind, name] : drivers) {
        SCOPED_TRACE(name);
        const TDriversResolve resolve(kind);
        TGLSceneViewer v;
        v.Buffer.Scene = &scene;
        v.Buffer.Camera = &cam;
        v.Buffer.OnBeforeRender = clearHalves;
        TGLSceneBuffer b;
        b.Scene = &scene;
        b.Camera = &cam;
        b.OnBeforeRender = clearHalves;
        // A first frame one row high cannot tell which way the copy turns: the check waits for a
        // frame that can.
        v.resize(160, 1);
        v.Redraw();
        ASSERT_FALSE(v.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
        for (const QSize size : {QSize(160, 120), QSize(97, 61)}) {
            v.resize(size);
            v.Redraw();
            const QImage frame = v.grabFramebuffer();
            const QImage picture = b.RenderToImage(size.width() + 40, size.height() + 11);
            ASSERT_FALSE(frame.isNull()) << "no OpenGL context: run under xvfb-run";
            ASSERT_FALSE(picture.isNull());
            for (const QImage* image : {&frame, &picture}) {
                const int w = image->width(), h = image->height();
                for (const int x : {0, w / 2, w - 1}) {
                    EXPECT_EQ(Word(*image, x, 0), top) << w << " x " << h << " at column " << x;
                    EXPECT_EQ(Word(*image, x, h - 1), bottom) << w << " x " << h << " at column " << x;
                }
            }
        }
        // The turned-over copy was asked (the frame's samples are resolved, and the check ran).
        EXPECT_GE(TDriversResolve::TurnedOver(), 1);
    }
}

// A driver whose resolve writes nothing or fails, either way up, shows no frame: never a black one,
// nor one it did not write. The view shows its background with its note and says so once; where
// the copy the same way up fails on a later frame, that frame is not shown either, and frames come
// back once the driver copies again.
TEST_F(SceneGL, AResolveThatWritesNothingOrFailsShowsNoFrame) {
    const QColor background(200, 230, 200);
    struct TCase {
        const char* Name;
        TDriversResolve::TKind First; // the driver's resolve on the view's first frame
        TDriversResolve::TKind Later; // on the next frames
    };
    const TCase cases[] = {
        {"copies nothing", TDriversResolve::CopiesNothing, TDriversResolve::CopiesNothing},
        {"refuses both", TDriversResolve::RefusesBoth, TDriversResolve::RefusesBoth},
        {"refuses the turn, later the copy the same way up", TDriversResolve::RefusesTheTurn,
         TDriversResolve::RefusesBoth},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGLSceneViewer v;
        v.Buffer.Scene = &scene;
        v.Buffer.Camera = &cam;
        v.Buffer.BackgroundColor = background;
        v.CannotDrawText = "cannot be shown";
        v.resize(160, 120);
        TWarningCapture capture;
        QImage shown;
        {
            const TDriversResolve resolve(c.First);
            const QImage first = v.grabFramebuffer();
            TDriversResolve::Kind_() = c.Later;
            for (int frame = 0; frame < 2; ++frame) {
                v.Redraw();
                shown = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            EXPECT_TRUE(v.grabFramebuffer().isNull());
            EXPECT_GE(TDriversResolve::TurnedOver(), 1) << "the frame's samples are resolved";
            EXPECT_EQ(first.isNull(), c.First == c.Later) << "the first frame";
        }
        EXPECT_EQ(
            std::count(capture.Warnings.begin(), capture.Warnings.end(), "Scene frame cannot be resolved"),
            1);
        ExpectBackgroundAndNote(shown, background);
        if (c.First != c.Later) {
            // The driver copies again (the same way up, as the check found it).
            const TDriversResolve resolve(TDriversResolve::RefusesTheTurn);
            v.Redraw();
            EXPECT_EQ(v.grabFramebuffer().pixelColor(80, 60), QColor(255, 0, 0));
        }
    }
}

// A view that comes back to a size it had just before (a page shown and left again) draws into
// the frame buffers it kept for that size; a size it did not have just before makes new ones, and
// the buffers of the size before that go. Every frame is drawn anew, whichever buffers it uses.
TEST_F(SceneGL, AViewBackAtTheSizeItHadBeforeMakesNoNewFrameBuffers) {
    TGLSceneViewer v;
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    struct TStep {
        QSize Size;
        int64_t Made; // frame buffers made for it
    };
    const TStep steps[] = {{{120, 90}, 1},  {{200, 150}, 1}, {{120, 90}, 0}, {{200, 150}, 0}, {{200, 150}, 0},
                           {{160, 100}, 1}, {{200, 150}, 0}, {{120, 90}, 1}, {{200, 150}, 0}};
    int step = 0;
    for (const TStep& s : steps) {
        SCOPED_TRACE(::testing::Message()
                     << "step " << step << ": " << s.Size.width() << " x " << s.Size.height());
        const QColor background = step++ % 2 ? Qt::blue : Qt::white;
        v.Buffer.BackgroundColor = background;
        v.resize(s.Size);
        v.Redraw();
        const int64_t before = v.FrameBuffersMade();
        const QImage frame = v.grabFramebuffer();
        ASSERT_FALSE(frame.isNull()) << "no OpenGL context: run under xvfb-run";
        EXPECT_EQ(v.FrameBuffersMade() - before, s.Made);
        ASSERT_EQ(frame.size(), s.Size * v.devicePixelRatio());
        EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(255, 0, 0));
        EXPECT_EQ(frame.pixelColor(2, 2), background);
    }
}

// A view's first frame is made in steps, one a paint: the paints before the last show the
// background, never a part of the drawing; a shown view asks its next step itself until the frame
// is whole. A grab draws the frame at once.
TEST_F(SceneGL, AViewsFirstFrameComesInStepsWithTheBackgroundMeanwhile) {
    const QColor background(0, 0, 255);
    auto viewer = [&](TGLSceneViewer& v) {
        v.resize(120, 90);
        v.Buffer.Scene = &scene;
        v.Buffer.Camera = &cam;
        v.Buffer.BackgroundColor = background;
    };
    TGLSceneViewer painted;
    viewer(painted);
    QImage shown(painted.size(), QImage::Format_RGB32);
    int paints = 0;
    for (; paints < 50 && painted.FrameCount == 0; ++paints) {
        shown.fill(Qt::black);
        painted.render(&shown);
        if (painted.FrameCount == 0) {
            ASSERT_EQ(shown.pixelColor(60, 45), background) << "paint " << paints;
        }
    }
    ASSERT_EQ(painted.FrameCount, 1) << "no OpenGL context: run under xvfb-run";
    EXPECT_GT(paints, 1);
    EXPECT_EQ(shown.pixelColor(60, 45), QColor(255, 0, 0));

    TGLSceneViewer asked;
    viewer(asked);
    asked.show();
    ASSERT_TRUE(WaitFor([&] { return asked.FrameCount > 0; }));
    EXPECT_EQ(asked.grab().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(60, 45),
              QColor(255, 0, 0));

    TGLSceneViewer grabbed;
    viewer(grabbed);
    EXPECT_EQ(grabbed.grabFramebuffer().pixelColor(60, 45), QColor(255, 0, 0));
    EXPECT_EQ(grabbed.FrameCount, 1);

    // A view whose size changes at every step checks its resolve in the frame buffers it looks at
    // (a size seen before has new ones by then): the driver's turned-over copy is found,
    // and every later frame is resolved so.
    {
        const TDriversResolve resolve(TDriversResolve::AsItIs);
        TGLSceneViewer resized;
        viewer(resized);
        const QSize sizes[] = {QSize(120, 90), QSize(97, 61), QSize(80, 100)};
        for (int i = 0; i < 50 && resized.FrameCount == 0; ++i) {
            resized.resize(sizes[i % 3]);
            resized.render(&shown);
        }
        ASSERT_EQ(resized.FrameCount, 1);
        TDriversResolve::TurnedOver() = 0;
        resized.Redraw();
        const QImage frame = resized.grabFramebuffer();
        EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(255, 0, 0));
        EXPECT_EQ(TDriversResolve::TurnedOver(), 1);
    }

    // A view that goes between its steps (the resolve's check half made) leaves nothing behind.
    for (int steps = 1; steps < paints; ++steps) {
        auto left = std::make_unique<TGLSceneViewer>();
        viewer(*left);
        for (int i = 0; i < steps; ++i) left->render(&shown);
        EXPECT_EQ(left->FrameCount, 0);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

// A shown view draws a frame when one is asked or its size changes; any other repaint (a window
// over it, a language switch) paints the last frame again without drawing.
TEST_F(SceneGL, AViewDrawsOnlyWhenAFrameIsAskedOrItsSizeChanges) {
    TGLSceneViewer v;
    v.resize(120, 90);
    v.Buffer.Scene = &scene;
    v.Buffer.Camera = &cam;
    v.show();
    ASSERT_TRUE(WaitFor([&] { return v.FrameCount > 0; })) << "no OpenGL context: run under xvfb-run";
    const int first = v.FrameCount;
    v.repaint();
    EXPECT_EQ(v.FrameCount, first) << "a plain repaint shows the last frame";
    v.Buffer.Invalidate();
    v.repaint();
    EXPECT_EQ(v.FrameCount, first + 1) << "a frame asked";
    v.resize(150, 90);
    v.repaint();
    EXPECT_EQ(v.FrameCount, first + 2) << "a new size";
    EXPECT_EQ(v.grabFramebuffer().size(), QSize(150, 90) * v.devicePixelRatio());
    EXPECT_EQ(v.FrameCount, first + 2) << "the grab shows the frame drawn";
    // A window's own image holds the frame where the view is.
    EXPECT_EQ(v.grab().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(75, 45), QColor(255, 0, 0));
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

// A picture is drawn in the context of a viewer that has drawn a frame, whose compiled states the
// software renderer keeps, not in a context of its own that compiles them again; a viewer that
// went is no longer used.
TEST_F(SceneGL, RenderToImageDrawsInTheContextOfAViewerThatHasDrawn) {
    auto drawn = std::make_unique<TGLSceneViewer>();
    drawn->resize(100, 100);
    drawn->Buffer.Scene = &scene;
    drawn->Buffer.Camera = &cam;
    ASSERT_FALSE(drawn->grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    ASSERT_GE(drawn->FrameCount, 1);
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.BackgroundColor = Qt::blue;
    QOpenGLContext* drawnIn = nullptr;
    b.OnBeforeRender = [&](TRenderContextInfo&) { drawnIn = QOpenGLContext::currentContext(); };
    QOpenGLContext* const callers = QOpenGLContext::currentContext();
    const QImage img = b.RenderToImage(300, 150);
    EXPECT_EQ(drawnIn, drawn->context());
    EXPECT_EQ(QOpenGLContext::currentContext(), callers);
    ASSERT_EQ(img.size(), QSize(300, 150));
    EXPECT_EQ(img.pixelColor(150, 75), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(drawn->grabFramebuffer().pixelColor(50, 50), QColor(255, 0, 0)); // its own frame is kept

    drawn.reset();
    drawnIn = nullptr;
    EXPECT_EQ(b.RenderToImage(300, 150), img);
    EXPECT_NE(drawnIn, nullptr);
}

TEST_F(SceneGL, RenderToImageAtChangingSizesClearsAndGivesTheCallersContextBack) {
    TGLSceneViewer v;
    v.resize(100, 100);
    ASSERT_FALSE(v.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    v.makeCurrent();
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.BackgroundColor = Qt::blue;
    const QImage first = b.RenderToImage(300, 150);
    const QImage other = b.RenderToImage(120, 80);
    const QImage again = b.RenderToImage(300, 150);
    b.BackgroundColor = Qt::green;
    const QImage green = b.RenderToImage(300, 150);
    EXPECT_EQ(QOpenGLContext::currentContext(), v.context());
    v.doneCurrent();
    ASSERT_EQ(first.size(), QSize(300, 150));
    ASSERT_EQ(other.size(), QSize(120, 80));
    EXPECT_EQ(other.pixelColor(60, 40), QColor(255, 0, 0));
    EXPECT_EQ(other.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(again, first);
    EXPECT_EQ(green.pixelColor(150, 75), QColor(255, 0, 0));
    EXPECT_EQ(green.pixelColor(5, 5), QColor(0, 255, 0));
}

TEST_F(SceneGL, PicturesOfOneSizeAreDrawnIntoTheFrameBufferTheViewerKeepsForIt) {
    QWidget window; // where the viewer moves later (it goes before its parent does)
    TGLSceneViewer drawn;
    drawn.resize(100, 100);
    drawn.Buffer.Scene = &scene;
    drawn.Buffer.Camera = &cam;
    ASSERT_FALSE(drawn.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    ASSERT_GE(drawn.FrameCount, 1);
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.BackgroundColor = Qt::blue;
    GLint bound = 0;
    b.OnBeforeRender = [&](TRenderContextInfo&) {
        QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    };
    struct TRow {
        QSize Size;
        GLint Buffer = 0;
        QImage Picture;
    };
    std::vector<TRow> rows;
    for (const QSize size :
         {QSize(300, 150), QSize(300, 150), QSize(120, 80), QSize(300, 150), QSize(120, 80)})
        rows.push_back({size, 0, QImage()});
    for (TRow& row : rows) {
        bound = 0;
        row.Picture = b.RenderToImage(row.Size.width(), row.Size.height());
        row.Buffer = bound;
        ASSERT_EQ(row.Picture.size(), row.Size);
        EXPECT_NE(row.Buffer, 0);
        EXPECT_EQ(row.Picture.pixelColor(row.Size.width() / 2, row.Size.height() / 2), QColor(255, 0, 0));
        EXPECT_EQ(row.Picture.pixelColor(2, 2), QColor(0, 0, 255));
    }
    EXPECT_EQ(rows[1].Buffer, rows[0].Buffer);
    EXPECT_EQ(rows[3].Buffer, rows[0].Buffer);
    EXPECT_EQ(rows[4].Buffer, rows[2].Buffer);
    EXPECT_NE(rows[2].Buffer, rows[0].Buffer);
    EXPECT_EQ(rows[3].Picture, rows[0].Picture);
    EXPECT_EQ(rows[4].Picture, rows[2].Picture);
    EXPECT_EQ(drawn.grabFramebuffer().pixelColor(50, 50), QColor(255, 0, 0)); // its own frame is kept

    // A viewer moved into another window (its context kept, as the contexts are shared) draws the
    // pictures as before.
    drawn.setParent(&window);
    window.resize(100, 100);
    window.show();
    ASSERT_FALSE(drawn.grabFramebuffer().isNull());
    EXPECT_EQ(b.RenderToImage(300, 150), rows[0].Picture);
}

// The frame buffers a viewer keeps for pictures belong to its context: they are freed with that
// context current when the context is about to go while the viewer stays, and when the viewer
// goes; none is left, and none is freed in another context or in none (its names would then
// delete another context's objects, or be lost).
TEST_F(SceneGL, PictureBuffersAreFreedInTheirContextWhenItGoes) {
    enum class TEnd { ContextDestroyed, ViewerDestroyed };
    for (const TEnd end : {TEnd::ContextDestroyed, TEnd::ViewerDestroyed}) {
        SCOPED_TRACE(end == TEnd::ContextDestroyed ? "the context destroyed" : "the viewer destroyed");
        auto drawn = std::make_unique<TGLSceneViewer>();
        drawn->resize(100, 100);
        drawn->Buffer.Scene = &scene;
        drawn->Buffer.Camera = &cam;
        ASSERT_FALSE(drawn->grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
        TGLSceneBuffer b;
        b.Scene = &scene;
        b.Camera = &cam;
        b.BackgroundColor = Qt::blue;
        const TPictureBufferCounts before = PictureBufferCounts();
        for (const QSize size : {QSize(300, 150), QSize(120, 80), QSize(300, 150)}) {
            const QImage picture = b.RenderToImage(size.width(), size.height());
            ASSERT_EQ(picture.size(), size);
            EXPECT_EQ(picture.pixelColor(size.width() / 2, size.height() / 2), QColor(255, 0, 0));
        }
        ASSERT_EQ(drawn->PictureBufferCount(), 2u);
        ASSERT_EQ(PictureBufferCounts().Live, before.Live + 2);
        // Another context is current, as when the viewer's context goes while another draws.
        TSharedContext other;
        ASSERT_TRUE(other.Create());
        ASSERT_TRUE(other.MakeCurrent());
        if (end == TEnd::ContextDestroyed) {
            // What the context announces as it goes (the viewer moved where it gets another).
            emit drawn->context()->aboutToBeDestroyed();
            EXPECT_EQ(drawn->PictureBufferCount(), 0u);
            EXPECT_EQ(PictureBufferCounts().Live, before.Live);
        }
        drawn.reset();
        EXPECT_EQ(PictureBufferCounts().Live, before.Live);
        EXPECT_EQ(PictureBufferCounts().FreedOutsideTheirContext, before.FreedOutsideTheirContext);
    }
}

// A picture drawn in the buffer a viewer makes for it has its depth and stencil: the green square
// drawn after the red one but behind it stays hidden. The buffer is made by the first picture of
// its size, inside a guarded span, and each picture is an image of its own.
TEST_F(SceneGL, APictureIsDrawnWithItsDepthInTheBufferItsFirstDrawingMade) {
    TSquare behind(Qt::green, 20, -10); // 40 x 40 units, 10 units behind the red square
    scene.Add(&behind);
    TGLSceneBuffer b;
    b.Scene = &scene;
    b.Camera = &cam;
    b.BackgroundColor = Qt::blue;
    TInstalledGuard installed;
    const TPictureBufferCounts before = PictureBufferCounts();
    TGLSceneViewer drawn;
    drawn.resize(100, 100);
    drawn.Buffer.Scene = &scene;
    drawn.Buffer.Camera = &cam;
    ASSERT_FALSE(drawn.grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    EXPECT_EQ(drawn.PictureBufferCount(), 0u) << "none before a picture asks for it";
    QImage pictures[2];
    for (QImage& picture : pictures) {
        picture = b.RenderToImage(300, 150);
        EXPECT_EQ(drawn.PictureBufferCount(), 1u);
        EXPECT_EQ(PictureBufferCounts().Live, before.Live + 1);
        ASSERT_EQ(picture.size(), QSize(300, 150));
        EXPECT_EQ(picture.pixelColor(150, 75), QColor(255, 0, 0));
        EXPECT_EQ(picture.pixelColor(150 + 45, 75), QColor(0, 255, 0));
        EXPECT_EQ(picture.pixelColor(5, 5), QColor(0, 0, 255));
    }
    EXPECT_NE(pictures[0].constBits(), pictures[1].constBits()) << "each picture an image of its own";
    installed.Guard.Settle();
    EXPECT_FALSE(installed.Guard.MarkOnDisk());
}

// An object slower to draw than a step of a view's first frame may take.
class TSlowObject : public TGLBaseSceneObject {
public:
    void DoRender(TRenderContextInfo&, bool, bool) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

// The software renderer compiles its programs for a frame buffer's kind at the first frame drawn
// into one: the view pictures are drawn in (the first drawn) draws a small picture of its scene
// once its first frame is shown, in its context, in passes of a turn of the event loop each (a
// scene slower than a step takes more than one), and keeps no buffer for it. A view drawn after it
// draws none; one whose scene is being changed draws it once the scene is whole.
TEST_F(SceneGL, TheViewPicturesAreDrawnInHasTheirProgramsMadeAfterItsFirstFrame) {
    struct TRender {
        int32_t Width;
        QOpenGLContext* Context;
        int TurnsBefore; // the turns of the event loop counted before it
    };
    using TRenders = std::vector<TRender>;
    int turns = 0;
    auto viewer = [&](TGLSceneViewer& v, TRenders& renders) {
        v.resize(120, 90);
        v.Buffer.Scene = &scene;
        v.Buffer.Camera = &cam;
        v.Buffer.OnBeforeRender = [&v, &renders, &turns](TRenderContextInfo&) {
            renders.push_back({v.Buffer.Width, QOpenGLContext::currentContext(), turns});
            QTimer::singleShot(0, [&turns] { ++turns; }); // counted once this turn has ended
        };
    };
    const auto small = [](const TRenders& renders) {
        TRenders pictures;
        std::copy_if(renders.begin(), renders.end(), std::back_inserter(pictures),
                     [](const TRender& r) { return r.Width < 20; });
        return pictures;
    };
    // The turns of the event loop asked before this one have run.
    const auto turnsAskedHaveRun = [] {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        return WaitFor([&ran] { return ran; });
    };
    const TPictureBufferCounts before = PictureBufferCounts();
    {
        TSlowObject slow[2];
        for (TSlowObject& object : slow) scene.Add(&object);
        const TScopeExit remove([&] {
            for (TSlowObject& object : slow) scene.Remove(&object);
        });
        TRenders firstRenders, laterRenders;
        TGLSceneViewer first;
        viewer(first, firstRenders);
        first.show();
        ASSERT_TRUE(WaitFor([&] { return first.FrameCount > 0; })) << "no OpenGL context: run under xvfb-run";
        ASSERT_TRUE(
            WaitFor([&] { return first.PictureBufferCount() == 0 && small(firstRenders).size() > 1; }));
        ASSERT_TRUE(turnsAskedHaveRun());
        const TRenders pictures = small(firstRenders);
        for (size_t i = 1; i < pictures.size(); ++i)
            EXPECT_GT(pictures[i].TurnsBefore, pictures[i - 1].TurnsBefore)
                << "pass " << i << " in a turn of its own";
        for (const TRender& picture : pictures) EXPECT_EQ(picture.Context, first.context());
        EXPECT_EQ(first.FrameCount, 1) << "the shown frame stays";
        EXPECT_EQ(first.Buffer.Width, 120);
        EXPECT_EQ(PictureBufferCounts().Live, before.Live);
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
        const size_t made = pictures.size();
        first.Redraw();
        first.repaint();
        ASSERT_TRUE(turnsAskedHaveRun());
        EXPECT_EQ(small(firstRenders).size(), made) << "once";

        TGLSceneViewer later;
        viewer(later, laterRenders);
        later.show();
        ASSERT_TRUE(WaitFor([&] { return later.FrameCount > 0; }));
        ASSERT_TRUE(turnsAskedHaveRun());
        EXPECT_TRUE(small(laterRenders).empty()) << "pictures are drawn in the first view";
    }
    TRenders lockedRenders;
    TGLSceneViewer locked;
    viewer(locked, lockedRenders);
    const auto draw = locked.Buffer.OnBeforeRender;
    locked.Buffer.OnBeforeRender = [&](TRenderContextInfo& rci) {
        draw(rci);
        if (locked.FrameCount == 0) locked.Buffer.BeginUpdate(); // changed from its first frame on
    };
    locked.show();
    ASSERT_TRUE(WaitFor([&] { return locked.FrameCount > 0; }));
    ASSERT_TRUE(turnsAskedHaveRun());
    EXPECT_TRUE(small(lockedRenders).empty()) << "not while the scene is being changed";
    locked.Buffer.EndUpdate();
    ASSERT_TRUE(WaitFor([&] { return locked.FrameCount > 1; })) << "the frame the end of the change asks";
    ASSERT_TRUE(turnsAskedHaveRun());
    EXPECT_EQ(small(lockedRenders).size(), 1u);
    EXPECT_EQ(locked.PictureBufferCount(), 0u);
    EXPECT_EQ(PictureBufferCounts().Live, before.Live);
    EXPECT_EQ(PictureBufferCounts().FreedOutsideTheirContext, before.FreedOutsideTheirContext);
}

// What happens around a context readied ahead, in the order it happens on any thread: its resolves
// (the copies of a frame) and the first calls' beginnings and ends (the open mark's), with the
// thread each ran on.
class TReadyingRecord {
public:
    struct TEvent {
        std::string What; // "copy", "first <name>", "done"
        std::thread::id Thread;
        int32_t Width = 0, Height = 0;
        bool TurnOver = false;
        const char* StartedIn = nullptr; // the driver call the copy's thread was started in
    };
    TReadyingRecord() {
        Events().clear();
        FEarlierHooks = GLDriverCalls::FirstCallHooks.exchange(&Hooks);
        ReplaceSceneResolve(&Copy);
    }
    ~TReadyingRecord() {
        ReplaceSceneResolve(nullptr);
        GLDriverCalls::FirstCallHooks.store(FEarlierHooks);
    }
    TReadyingRecord(const TReadyingRecord&) = delete;
    TReadyingRecord& operator=(const TReadyingRecord&) = delete;
    static std::vector<TEvent> Taken() {
        const std::lock_guard lock(Mutex());
        return Events();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<TEvent>& Events() {
        static std::vector<TEvent> events;
        return events;
    }
    static void Add(TEvent Event) {
        const std::lock_guard lock(Mutex());
        Events().push_back(std::move(Event));
    }
    static void Copy(int32_t Width, int32_t Height, bool TurnOver) {
        Add({"copy", std::this_thread::get_id(), Width, Height, TurnOver, GLDriverThreads::StartedIn()});
        QOpenGLContext::currentContext()->extraFunctions()->glBlitFramebuffer(
            0, 0, Width, Height, 0, TurnOver ? Height : 0, Width, TurnOver ? 0 : Height, GL_COLOR_BUFFER_BIT,
            GL_NEAREST);
    }
    static void First(const char* Name) { Add({std::string("first ") + Name, std::this_thread::get_id()}); }
    static void Done() { Add({"done", std::this_thread::get_id()}); }
    static constexpr GLDriverCalls::TFirstCallHooks Hooks{&First, &Done};
    const GLDriverCalls::TFirstCallHooks* FEarlierHooks = nullptr;
};

// The context readied ahead has its first resolves (turned over and the same way up, of a
// multisampled frame) made on a thread of its own, one of the driver's (started inside a region of
// the window thread's), whose work is a first call of that thread's own, under a name of its own
// (the open mark stands for it) from before its copies until they are done; the first view to draw
// takes it, back on the window thread, and its own first resolves come after; a later view makes a
// context of its own.
TEST_F(SceneGL, TheFirstViewTakesTheContextReadiedAheadOnAThreadOfItsOwn) {
    const TReadyingRecord record;
#ifndef __SANITIZE_ADDRESS__
    // This thread's driver calls are the regions' (the address sanitizer starts every thread in a
    // routine of its own, and its leak check at the end stops on the probe threads this starts).
    GLDriverThreads::SetWindowThread();
#endif
    QOpenGLContext* const ready = PrepareSceneContext();
    ASSERT_NE(ready, nullptr) << "no OpenGL context on another thread: run under xvfb-run";
    EXPECT_EQ(PrepareSceneContext(), nullptr) << "one readied at a time";
    TGLSceneViewer first;
    first.resize(120, 90);
    first.Buffer.Scene = &scene;
    first.Buffer.Camera = &cam;
    first.show();
    ASSERT_TRUE(WaitFor([&] { return first.FrameCount > 0; }));
    EXPECT_EQ(first.context(), ready);
    EXPECT_EQ(ready->thread(), QThread::currentThread());
    const std::thread::id window = std::this_thread::get_id();
    const std::vector<TReadyingRecord::TEvent> events = TReadyingRecord::Taken();
    const auto at = [&](auto Match) {
        return std::find_if(events.begin(), events.end(), Match) - events.begin();
    };
    const auto started = at([](const auto& e) { return e.What == "first context.ready"; });
    const auto readyCopy = at([&](const auto& e) { return e.What == "copy" && e.Thread != window; });
    const auto own = at([&](const auto& e) { return e.What == "first context.readying"; });
    const auto done = at([&](const auto& e) { return e.What == "done" && e.Thread != window; });
    const auto viewCopy = at([&](const auto& e) { return e.What == "copy" && e.Thread == window; });
    const std::ptrdiff_t end = std::ssize(events);
    ASSERT_LT(started, end) << "the thread started inside a region";
    EXPECT_EQ(events[static_cast<size_t>(started)].Thread, window);
    ASSERT_LT(readyCopy, end) << "a copy on the readying thread";
    ASSERT_LT(own, end) << "the readying thread's own first call";
    const std::thread::id readying = events[static_cast<size_t>(readyCopy)].Thread;
    EXPECT_EQ(events[static_cast<size_t>(own)].Thread, readying) << "made on the readying thread";
    ASSERT_LT(done, end) << "its end, on the readying thread";
    EXPECT_EQ(events[static_cast<size_t>(done)].Thread, readying);
    ASSERT_LT(viewCopy, end) << "the view's own resolves";
    EXPECT_LT(started, own);
    EXPECT_LT(own, readyCopy);
    EXPECT_LT(readyCopy, done);
    EXPECT_LT(done, viewCopy);
    std::vector<std::pair<int32_t, bool>> readied;
    for (const TReadyingRecord::TEvent& e : events)
        if (e.What == "copy" && e.Thread != window) {
            EXPECT_EQ(e.Thread, readying) << "one readying thread";
#ifndef __SANITIZE_ADDRESS__
            EXPECT_STREQ(e.StartedIn, "context.ready") << "one of the driver's threads";
#endif
            EXPECT_EQ(e.Width, e.Height);
            readied.emplace_back(e.Width, e.TurnOver);
            // No side a power of two, as a view's hardly ever are.
            EXPECT_NE(e.Width & (e.Width - 1), 0) << e.Width;
        }
    ASSERT_EQ(readied.size(), 2u);
    EXPECT_TRUE(readied[0].second) << "turned over";
    EXPECT_FALSE(readied[1].second) << "the same way up";
    const QImage frame = first.grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixelColor(1, 1), first.Buffer.BackgroundColor);

    TGLSceneViewer later;
    later.resize(60, 40);
    later.Buffer.Scene = &scene;
    later.Buffer.Camera = &cam;
    ASSERT_FALSE(later.grabFramebuffer().isNull());
    EXPECT_NE(later.context(), ready);
}

// A picture buffer made while another context was current belongs to that one: the viewer frees it
// with its own context current, and the count of buffers freed outside their context tells it,
// once. The viewer and its other buffers count as freed in their context.
TEST_F(SceneGL, APictureBufferFreedOutsideItsContextIsCounted) {
    auto drawn = std::make_unique<TGLSceneViewer>();
    drawn->resize(100, 100);
    drawn->Buffer.Scene = &scene;
    drawn->Buffer.Camera = &cam;
    ASSERT_FALSE(drawn->grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    const TPictureBufferCounts before = PictureBufferCounts();
    drawn->makeCurrent();
    ASSERT_NE(drawn->PictureBuffer(64, 32), nullptr); // in the viewer's context
    drawn->doneCurrent();
    TSharedContext other;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.MakeCurrent());
    ASSERT_NE(drawn->PictureBuffer(32, 32), nullptr); // in the other context
    other.Context.doneCurrent();
    ASSERT_EQ(drawn->PictureBufferCount(), 2u);
    ASSERT_EQ(PictureBufferCounts().Live, before.Live + 2);
    EXPECT_EQ(PictureBufferCounts().FreedOutsideTheirContext, before.FreedOutsideTheirContext);
    drawn.reset();
    EXPECT_EQ(PictureBufferCounts().Live, before.Live);
    EXPECT_EQ(PictureBufferCounts().FreedOutsideTheirContext, before.FreedOutsideTheirContext + 1);
}

// On a display with OpenGL the probe finds that scenes can be drawn, and the caller's context
// stays current.
TEST(SceneOpenGLProbe, ADisplayWithOpenGLDrawsScenesAndTheCallersContextStays) {
    TSharedContext caller;
    ASSERT_TRUE(caller.Create());
    ASSERT_TRUE(caller.MakeCurrent());
    SetSceneOpenGL(std::nullopt); // probed again
    EXPECT_TRUE(SceneOpenGLAvailable());
    EXPECT_EQ(QOpenGLContext::currentContext(), &caller.Context);
    caller.Context.doneCurrent();
}

TEST_F(SceneGL, FontListsOutliveTheirEntriesAndManagers) {
    TSharedContext gl;
    ASSERT_TRUE(gl.Create());
    ASSERT_TRUE(gl.MakeCurrent());
    uint32_t first = 0;
    {
        TFontManager a, b;
        TFontEntry* ea = a.GetFontEntry("Arial", fsItalic, 0, 0, 0, 255, nullptr);
        TFontEntry* eb = b.GetFontEntry("Arial", fsItalic, 0, 0, 0, 255, nullptr);
        EXPECT_NE(ea, eb);
        EXPECT_EQ(&ea->Glyph('X'), &eb->Glyph('X')); // one reading of the font serves both
        ea->BuildLists(RealGL());
        first = ea->FirstList();
        eb->BuildLists(RealGL());
        EXPECT_EQ(eb->FirstList(), first);
        a.ReleaseFontEntry(ea, nullptr);
        EXPECT_EQ(a.EntryCount(), 0); // the entry goes with its last user
    }
    ASSERT_NE(first, 0u);
    TFontManager other;
    TFontEntry* e = other.GetFontEntry("Arial", fsItalic, 0, 0, 0, 255, nullptr);
    EXPECT_FALSE(e->ListsExist());
    e->BuildLists(RealGL());
    EXPECT_EQ(e->FirstList(), first);
    EXPECT_TRUE(glIsList(first + 'X'));
    gl.Context.doneCurrent();
}

TEST_F(SceneGL, FontListsServeAReparentedViewerAndOffScreenRenders) {
    TFontManager fonts;
    TFontEntry* entry = fonts.GetFontEntry("Arial", 0, 0, 0, 0, 255, nullptr);
    TGlyphX glyph(entry);
    scene.Remove(&square);
    scene.Add(&glyph);
    QWidget first, second;
    first.resize(200, 200);
    second.resize(200, 200);
    auto* v = new TGLSceneViewer(&first);
    v->resize(200, 200);
    v->Buffer.Scene = &scene;
    v->Buffer.Camera = &cam;
    first.show();
    const QImage before = v->grabFramebuffer();
    ASSERT_FALSE(before.isNull()) << "no OpenGL context: run under xvfb-run";
    const uint32_t lists = entry->FirstList();
    EXPECT_EQ(before.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(before.pixelColor(10, 10), QColor(255, 255, 255));
    // Another window: the viewer gets a new context in the same group, the lists still draw.
    v->setParent(&second);
    v->show();
    second.show();
    const QImage after = v->grabFramebuffer();
    EXPECT_EQ(entry->FirstList(), lists);
    EXPECT_EQ(after, before);
    const QImage off = v->Buffer.RenderToImage(200, 200);
    EXPECT_EQ(entry->FirstList(), lists);
    EXPECT_EQ(off.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(off.pixelColor(10, 10), QColor(255, 255, 255));
    delete v;
    scene.Remove(&glyph);
}

TEST_F(SceneGL, ListNameFreedLaterWhenItsGroupIsNotCurrent) {
    TSharedContext gl;
    ASSERT_TRUE(gl.Create());
    ASSERT_TRUE(gl.MakeCurrent());
    auto h = std::make_unique<TGLListHandle>();
    const uint32_t name = h->AllocateHandle(RealGL());
    ASSERT_NE(name, 0u);
    gl.Context.doneCurrent();
    const int before = DeferredListDeleteCount();
    h.reset(); // no context current: the name waits
    EXPECT_EQ(DeferredListDeleteCount(), before + 1);
    ASSERT_TRUE(gl.MakeCurrent());
    FlushDeferredListDeletes(RealGL());
    EXPECT_EQ(DeferredListDeleteCount(), before);
    gl.Context.doneCurrent();
}

} // namespace
