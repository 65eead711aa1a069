// The plate-like scene (plate, holes, anchor, concrete, arrows, light, 21 labels and 10 filled
// circles) rendered at 800 x 600 on the display's OpenGL: "Frame" draws it through the framework,
// "Replay" issues the GL calls that one such frame made directly (the floor), "EmptyFrame" clears
// and sets up an empty document's frame. Needs a display; without one the program runs itself
// again under xvfb-run.
#include "platform/scene/GLDriverCall.h"
#include "tests/cad/entities/PlateSceneSupport.h"

#include <GL/gl.h>
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Passes every call to the real interface and keeps it for replaying.
class TGLCapture : public TGLPassThrough {
public:
    // Holds the real interface by reference, so that interface must outlive the capture and every
    // Keep call.
    explicit TGLCapture(TGLCalls& real) : R(real) {}
    TGLCalls& R;
    // Each kept call is a closure that takes its target interface. This lets Replay aim the
    // recorded frame at any TGLCalls, not only the one it was captured from.
    std::vector<std::function<void(TGLCalls&)>> Ops;
    int32_t Made = 0; // lists and textures made or uploaded while capturing (0 in a steady frame)

    // Runs the kept calls in the order they were recorded.
    void Replay(TGLCalls& gl) const {
        for (const auto& op : Ops) op(gl);
    }

private:
    // Calls f on the real interface first, so the frame being captured still renders. Only then is
    // f moved into Ops.
    template <class F> void Keep(F f) {
        f(R);
        Ops.emplace_back(std::move(f));
    }
    // Copies N values out of a caller's pointer into an array the closure owns, so a replay does
    // not read a buffer the caller may have changed or freed. Each call site fixes N, for example
    // 16 for matrices and 4 for material, light and texgen vectors.
    template <size_t N, class T> static std::array<T, N> Copy(const T* v) {
        std::array<T, N> a{};
        std::memcpy(a.data(), v, sizeof(T) * N);
        return a;
    }

public:
    void MatrixMode(GLenum m) override {
        Keep([=](TGLCalls& g) { g.MatrixMode(m); });
    }
    void PushMatrix() override {
        Keep([](TGLCalls& g) { PushMatrixOn(g); });
    }
    void PopMatrix() override {
        Keep([](TGLCalls& g) { PopMatrixOn(g); });
    }
    void LoadIdentity() override {
        Keep([](TGLCalls& g) { g.LoadIdentity(); });
    }
    void LoadMatrixd(const double m[16]) override {
        Keep([a = Copy<16>(m)](TGLCalls& g) { g.LoadMatrixd(a.data()); });
    }
    void MultMatrixd(const double m[16]) override {
        Keep([a = Copy<16>(m)](TGLCalls& g) { g.MultMatrixd(a.data()); });
    }
    void MultMatrixf(const float m[16]) override {
        Keep([a = Copy<16>(m)](TGLCalls& g) { g.MultMatrixf(a.data()); });
    }
    void Translated(double x, double y, double z) override {
        Keep([=](TGLCalls& g) { g.Translated(x, y, z); });
    }
    void Rotated(double a, double x, double y, double z) override {
        Keep([=](TGLCalls& g) { g.Rotated(a, x, y, z); });
    }
    void Scaled(double x, double y, double z) override {
        Keep([=](TGLCalls& g) { g.Scaled(x, y, z); });
    }
    void Enable(GLenum c) override {
        Keep([=](TGLCalls& g) { g.Enable(c); });
    }
    void Disable(GLenum c) override {
        Keep([=](TGLCalls& g) { g.Disable(c); });
    }
    void PushAttrib(GLbitfield m) override {
        Keep([=](TGLCalls& g) { PushAttribOn(g, m); });
    }
    void PopAttrib() override {
        Keep([](TGLCalls& g) { PopAttribOn(g); });
    }
    void LineWidth(float w) override {
        Keep([=](TGLCalls& g) { g.LineWidth(w); });
    }
    void PointSize(float s) override {
        Keep([=](TGLCalls& g) { g.PointSize(s); });
    }
    void PolygonMode(GLenum f, GLenum m) override {
        Keep([=](TGLCalls& g) { g.PolygonMode(f, m); });
    }
    void BlendFunc(GLenum s, GLenum d) override {
        Keep([=](TGLCalls& g) { g.BlendFunc(s, d); });
    }
    void AlphaFunc(GLenum f, float r) override {
        Keep([=](TGLCalls& g) { g.AlphaFunc(f, r); });
    }
    void DepthMask(bool on) override {
        Keep([=](TGLCalls& g) { g.DepthMask(on); });
    }
    void DepthFunc(GLenum f) override {
        Keep([=](TGLCalls& g) { g.DepthFunc(f); });
    }
    void ShadeModel(GLenum m) override {
        Keep([=](TGLCalls& g) { g.ShadeModel(m); });
    }
    void CullFace(GLenum f) override {
        Keep([=](TGLCalls& g) { g.CullFace(f); });
    }
    void FrontFace(GLenum d) override {
        Keep([=](TGLCalls& g) { g.FrontFace(d); });
    }
    void ColorMask(bool r, bool gr, bool b, bool a) override {
        Keep([=](TGLCalls& g) { g.ColorMask(r, gr, b, a); });
    }
    void StencilFunc(GLenum f, int32_t r, uint32_t m) override {
        Keep([=](TGLCalls& g) { g.StencilFunc(f, r, m); });
    }
    void StencilOp(GLenum a, GLenum b, GLenum c) override {
        Keep([=](TGLCalls& g) { g.StencilOp(a, b, c); });
    }
    void ClearColor(float r, float gr, float b, float a) override {
        Keep([=](TGLCalls& g) { g.ClearColor(r, gr, b, a); });
    }
    void ClearStencil(int32_t s) override {
        Keep([=](TGLCalls& g) { g.ClearStencil(s); });
    }
    void Clear(GLbitfield m) override {
        Keep([=](TGLCalls& g) { g.Clear(m); });
    }
    void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        Keep([=](TGLCalls& g) { g.Viewport(x, y, w, h); });
    }
    void Begin(GLenum m) override {
        Keep([=](TGLCalls& g) { g.Begin(m); });
    }
    void End() override {
        Keep([](TGLCalls& g) { g.End(); });
    }
    void Vertex3d(double x, double y, double z) override {
        Keep([=](TGLCalls& g) { g.Vertex3d(x, y, z); });
    }
    void Normal3d(double x, double y, double z) override {
        Keep([=](TGLCalls& g) { g.Normal3d(x, y, z); });
    }
    void Color4f(float r, float gr, float b, float a) override {
        Keep([=](TGLCalls& g) { g.Color4f(r, gr, b, a); });
    }
    void TexCoord2d(double s, double t) override {
        Keep([=](TGLCalls& g) { g.TexCoord2d(s, t); });
    }
    void Materialfv(GLenum f, GLenum p, const float* v) override {
        Keep([=, a = Copy<4>(v)](TGLCalls& g) { g.Materialfv(f, p, a.data()); });
    }
    void Materialf(GLenum f, GLenum p, float v) override {
        Keep([=](TGLCalls& g) { g.Materialf(f, p, v); });
    }
    void Lightfv(GLenum l, GLenum p, const float* v) override {
        Keep([=, a = Copy<4>(v)](TGLCalls& g) { g.Lightfv(l, p, a.data()); });
    }
    void Lightf(GLenum l, GLenum p, float v) override {
        Keep([=](TGLCalls& g) { g.Lightf(l, p, v); });
    }
    void LightModelfv(GLenum p, const float* v) override {
        Keep([=, a = Copy<4>(v)](TGLCalls& g) { g.LightModelfv(p, a.data()); });
    }
    void LightModeli(GLenum p, int32_t v) override {
        Keep([=](TGLCalls& g) { g.LightModeli(p, v); });
    }
    // Names are made once, on the real interface; a replay reuses them.
    uint32_t GenTexture() override {
        ++Made;
        return R.GenTexture();
    }
    // Deletions pass straight through and are not recorded, so a replay frees no names.
    void DeleteTexture(uint32_t n) override { R.DeleteTexture(n); }
    void BindTexture(GLenum t, uint32_t n) override {
        Keep([=](TGLCalls& g) { g.BindTexture(t, n); });
    }
    // Uploads reach the real interface once and are counted in Made, but are never kept.
    void TexImage2D(int32_t w, int32_t h, const uint8_t* rgba) override {
        ++Made;
        R.TexImage2D(w, h, rgba);
    }
    void TexParameteri(GLenum t, GLenum p, int32_t v) override {
        Keep([=](TGLCalls& g) { g.TexParameteri(t, p, v); });
    }
    void TexEnvi(GLenum p, int32_t v) override {
        Keep([=](TGLCalls& g) { g.TexEnvi(p, v); });
    }
    void TexGeni(GLenum c, GLenum p, int32_t v) override {
        Keep([=](TGLCalls& g) { g.TexGeni(c, p, v); });
    }
    void TexGenfv(GLenum c, GLenum p, const float* v) override {
        Keep([=, a = Copy<4>(v)](TGLCalls& g) { g.TexGenfv(c, p, a.data()); });
    }
    uint32_t GenLists(int32_t n) override {
        ++Made;
        return R.GenLists(n);
    }
    void DeleteLists(uint32_t name, int32_t n) override { R.DeleteLists(name, n); }
    // List creation is counted and passed through, not kept. Replay refuses any capture whose Made
    // is nonzero, so calls recorded while a list was being compiled are never replayed.
    void NewList(uint32_t name, GLenum mode) override {
        ++Made;
        R.NewList(name, mode);
    }
    void EndList() override { R.EndList(); }
    void CallList(uint32_t name) override {
        Keep([=](TGLCalls& g) { g.CallList(name); });
    }
    void ListBase(uint32_t base) override {
        Keep([=](TGLCalls& g) { g.ListBase(base); });
    }
    void CallLists(int32_t n, const uint8_t* codes) override {
        // Copies the n list codes into a vector, because the caller's array need not outlive this
        // call.
        Keep([c = std::vector<uint8_t>(codes, codes + n)](TGLCalls& g) {
            g.CallLists(static_cast<int32_t>(c.size()), c.data());
        });
    }
    void Quadric(const TGLQuadric& q) override {
        Keep([=](TGLCalls& g) { g.Quadric(q); });
    }
    void TessPolygon(const TGLTessPolygon& p) override {
        Keep([=](TGLCalls& g) { g.TessPolygon(p); });
    }
    // A query is answered by the real interface and is not recorded.
    const void* CurrentGroup() const override { return R.CurrentGroup(); }
};

// One shown host form of 800 x 600 with a document, for the whole run.
struct TBenchForm {
    std::unique_ptr<TCADMainForm> Form;
    TCAD_Document* Doc = nullptr;
    explicit TBenchForm(bool WithScene) {
        Form = std::make_unique<TCADMainForm>();
        Form->SetupDelayMs = 0;
        Form->resize(800, 600);
        Form->SetupDocument(false, 0);
        Doc = Form->Document.get();
        Form->show();
        // The form is still used if it was never exposed. Frame then checks the viewer's size
        // before measuring.
        if (!QTest::qWaitForWindowExposed(Form.get()))
            std::fprintf(stderr, "the benchmark window was not shown\n");
        if (WithScene) BuildPlateScene(Doc, 20, 10);
        Doc->View->SetRotation(1, -7);
        Doc->View->SetRotation(0, 35);
        Doc->Zoom->ZoomExtents();
        // The first frame makes the font lists and uploads the textures; a few more let the
        // driver compile its shader variants before anything is measured.
        QApplication::processEvents();
        Viewer()->grabFramebuffer();
        for (int i = 0; i < 5; ++i) RenderFrame(RealGL());
    }
    TGLSceneViewer* Viewer() const { return Doc->View->Viewer; }
    // Makes the viewer's context current, renders its buffer through gl, and waits in glFinish
    // until the GPU is done, so each timing includes the GPU work and not just the submission. The
    // context is released afterwards.
    void RenderFrame(TGLCalls& gl) const {
        Viewer()->makeCurrent();
        Viewer()->Buffer.Render(gl);
        glFinish();
        Viewer()->doneCurrent();
    }
};

// Set by main to forms on its stack before the benchmarks run. They stay valid until main returns.
TBenchForm* SceneForm = nullptr;
TBenchForm* EmptyForm = nullptr;

void SetFrameCounters(benchmark::State& state) {
    // kIsRate divides the iteration count by the elapsed time, which is wall time under
    // UseRealTime. For example, 500 frames in 2 s gives 250 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Frame(benchmark::State& state) {
    // When SkipWithError is called before the loop, the loop below runs no iterations.
    if (SceneForm->Viewer()->width() != 800 || SceneForm->Viewer()->height() != 600)
        state.SkipWithError("the viewer is not 800 x 600");
    for (auto _ : state) SceneForm->RenderFrame(RealGL());
    SetFrameCounters(state);
}

void Replay(benchmark::State& state) {
    // Records one frame of the scene form, rendered for real through the capture.
    TGLCapture capture(RealGL());
    SceneForm->RenderFrame(capture);
    state.counters["calls"] = static_cast<double>(capture.Ops.size());
    // A steady frame makes no list and uploads no texture.
    if (capture.Made != 0) state.SkipWithError("the frame made display lists or uploaded textures");
    TBenchForm& f = *SceneForm;
    for (auto _ : state) {
        f.Viewer()->makeCurrent();
        // Issues the recorded calls without walking the scene. It uses the same context handling
        // and glFinish as RenderFrame, so the two times compare directly.
        capture.Replay(RealGL());
        glFinish();
        f.Viewer()->doneCurrent();
    }
    SetFrameCounters(state);
}

void EmptyFrame(benchmark::State& state) {
    // The empty form has no scene, so this measures only clearing and frame setup.
    for (auto _ : state) EmptyForm->RenderFrame(RealGL());
    SetFrameCounters(state);
}

// What the regions around the driver's calls cost a frame: the frame's calls counted, then as
// many regions entered and left as the frame has (the regions are always there: this is their
// whole cost on every frame). Measured against the frame at 800 x 600, so its share is larger
// than at a bigger window's.
void GuardPerFrame(benchmark::State& state) {
    // The driver's entered-region counter is read before and after 20 frames; the difference
    // divided by 20 is the calls per frame. For example, 40,000 entries over 20 frames gives 2,000
    // calls.
    const std::uint64_t before = GLDriverCalls::Progress.Entered.load();
    const auto start = std::chrono::steady_clock::now();
    constexpr int kFrames = 20;
    for (int i = 0; i < kFrames; ++i) SceneForm->RenderFrame(RealGL());
    const double frameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kFrames;
    const std::uint64_t calls = (GLDriverCalls::Progress.Entered.load() - before) / kFrames;
    // Static, so every iteration uses the same call site.
    static TGLCallSite site{"glBench"};
    double guardNs = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (std::uint64_t i = 0; i < calls; ++i) {
            // Each construction and destruction is one region entered and left. ClobberMemory
            // keeps the compiler from merging or removing the otherwise empty loop body.
            const TGLDriverCall call(site);
            benchmark::ClobberMemory();
        }
        guardNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    }
    // The share is the mean guard time per iteration over one frame's time. For example, 50,000 ns
    // of guards against a 2,000,000 ns frame gives 2.5 %.
    if (state.iterations() > 0 && frameNs > 0)
        state.counters["share_of_frame_percent"] =
            100 * guardNs / static_cast<double>(state.iterations()) / frameNs;
    state.counters["calls_per_frame"] = static_cast<double>(calls);
    state.counters["frame_us"] = frameNs / 1000;
}

// Wall time is used because GPU work and the glFinish wait do not show as CPU time. Benchmarks run
// in this registration order.
BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GuardPerFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Replay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Without a display the program runs itself again under a virtual one.
    const char* display = std::getenv("DISPLAY");
    // The marker variable stops a second re-run if the child started under xvfb-run still sees no
    // display.
    if ((!display || !*display) && !std::getenv("QUELVO_BENCH_XVFB")) {
        setenv("QUELVO_BENCH_XVFB", "1", 1);
        // With -a, xvfb-run picks a free server number. With -s, it passes a 1280 x 1024 x 24
        // screen to the server, large enough for the 800 x 600 window.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        // execvp returns only when it fails, so the lines after it report that failure.
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "cad_render needs a display, and xvfb-run could not be started\n");
        return 1;
    }
    // Forces the X platform so the viewer renders on the real or virtual display rather than
    // offscreen.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Both forms are built after the application and the benchmark library exist. They live on
    // main's stack until the benchmarks and Shutdown are done.
    TBenchForm scene(true), empty(false);
    SceneForm = &scene;
    EmptyForm = &empty;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
