// The plate drawing's rebuilds on a six-anchor project: the full rebuild against the partial
// rebuilds of the loads and of the plate, and an input change as the window meets it: the
// changed value, the drawing's partial rebuild and the frame the drawing's view paints for it.
// Needs a display (xvfb-run).
#include "bench/BenchDrawingProject.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CADTools.h"
#include "cad/core/CAD_View.h"
#include "platform/scene/GLSceneViewer.h"
#include "project/ParamIds.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// Made and freed inside main, while the application lives.
TBenchDrawing* gBench = nullptr;
TBenchDrawing& Bench() {
    return *gBench;
}

void BM_RebuildDrawing(benchmark::State& state) {
    TBenchDrawing& b = Bench();
    for (auto _ : state) b.Drawing->RebuildDrawing();
}
BENCHMARK(BM_RebuildDrawing)->Name("RebuildDrawing")->Unit(benchmark::kMicrosecond);

void BM_ParameterChanged(benchmark::State& state) {
    TBenchDrawing& b = Bench();
    b.Drawing->RebuildDrawing();
    const int32_t id = static_cast<int32_t>(state.range(0));
    for (auto _ : state) b.Drawing->ParameterChanged(id);
}
BENCHMARK(BM_ParameterChanged)
    ->Name("ParameterChanged")
    ->Arg(ParamId::Loads)
    ->Arg(ParamId::AnchorPlate)
    ->Unit(benchmark::kMicrosecond);

// Runs the event loop until the drawing's view has painted a frame after `before` frames.
bool WaitForFrame(TGLSceneViewer* viewer, int32_t before) {
    for (int i = 0; i < 10000 && viewer->FrameCount == before; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return viewer->FrameCount > before;
}

// The report's two pictures as a print preview makes them in the window, with the drawing's
// camera kept and brought back afterwards (the picture frame's size in the report, 565 x 454).
void DrawReportPictures(TGrafikanzeige& drawing) {
    drawing.KeepCamera();
    for (int i = 0; i < 2; ++i) drawing.RenderPicture(565, 454);
    drawing.ParameterChanged(-1);
    drawing.RestoreCamera();
}

// One input change: a value of the plate (its thickness) or of the loads (the design normal
// force) takes one of two values in turn, the drawing rebuilds what shows it, and the view's
// widget paints the frame it asked for through the event loop, as in the window. The second
// argument 1: after the report's pictures were drawn once (a print preview was shown); the third
// 1: the view zoomed to the plate, 0: the whole drawing.
void BM_InputChangeRepaint(benchmark::State& state) {
    TBenchDrawing& b = Bench();
    TGLSceneViewer* viewer = b.Drawing->Document->View->Viewer;
    const int32_t shown = viewer->FrameCount;
    b.Drawing->RebuildDrawing();
    if (state.range(1) != 0) DrawReportPictures(*b.Drawing);
    // The view as the window's small drawing shows it: the plate zoom after a geometry input,
    // the whole drawing zoomed in once after a load input.
    if (state.range(2) != 0) {
        b.Drawing->ZoomToPlate();
        b.Drawing->ZoomToPlate();
    } else {
        b.Drawing->Document->Zoom->ZoomExtents();
        b.Drawing->Document->Zoom->ZoomIn();
    }
    if (!WaitForFrame(viewer, shown)) {
        state.SkipWithError("the drawing's view paints no frame (no OpenGL context?)");
        return;
    }
    const int32_t id = static_cast<int32_t>(state.range(0));
    bool other = false;
    const auto change = [&] {
        other = !other;
        if (id == ParamId::Loads)
            b.Project.Loads->SetDesignN(other ? 12.5 : 10.0);
        else
            b.Project.Geometry->SetPlateThickness(other ? 25 : 20);
        const int32_t before = viewer->FrameCount;
        b.Drawing->ParameterChanged(id);
        return WaitForFrame(viewer, before);
    };
    // Each value drawn a few times first: what the driver compiles for a view's new states on
    // its first frames is made before the timing starts.
    for (int i = 0; i < 8; ++i) change();
    for (auto _ : state) {
        if (!change()) {
            state.SkipWithError("the change painted no frame");
            break;
        }
    }
}
BENCHMARK(BM_InputChangeRepaint)
    ->Name("InputChangeRepaint")
    ->ArgNames({"input", "afterPictures", "plateZoom"})
    ->Args({ParamId::Loads, 0, 0})
    ->Args({ParamId::AnchorPlate, 0, 1})
    ->Args({ParamId::Loads, 1, 0})
    ->Args({ParamId::AnchorPlate, 1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
