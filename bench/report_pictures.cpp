// The two drawing pictures of the report as the print preview makes them: the system picture
// and the load picture, each rendered off screen at three times the report frame's size.
// Needs a display (xvfb-run).
//
// The benchmarks run in their order, in one process: the preparation the program makes when it
// is idle after its start, the first preview's pictures after it, and the pictures of every later
// preview. Without the preparation (--benchmark_filter=RenderReportPictures) the first call
// shows what the first preview costs when the off-screen rendering starts only then.
#include "bench/BenchDrawingProject.h"
#include "report/FillReport.h"
#include "report/ReportObjectNames.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TBenchReport {
    TBenchDrawing Drawing;
    TReportTables Tables;
    std::unique_ptr<TfrxReport> Report = CreateReportTemplate(Tables);
    TReportContext Context;

    TBenchReport() {
        Context.Project = &Drawing.Project;
        Context.Report = Report.get();
        Context.Tables = &Tables;
        Context.OnRenderPicture = [this](int w, int h, QImage& target) {
            target = Drawing.Drawing->RenderPicture(w, h);
        };
    }
};

// Made and freed inside main, while the application lives.
TBenchReport* gBench = nullptr;

void BM_PrepareReportPictures(benchmark::State& state) {
    const QSize size = ReportDrawingPictureSize();
    for (auto _ : state) {
        if (!gBench->Drawing.Drawing->PreparePicture(size.width(), size.height())) {
            state.SkipWithError("no off-screen context");
            break;
        }
    }
}
BENCHMARK(BM_PrepareReportPictures)
    ->Name("PrepareReportPictures")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void RenderReportPictures(benchmark::State& state) {
    TBenchReport& b = *gBench;
    for (auto _ : state) {
        RenderPictures(b.Context);
        const QImage& system = b.Report->Find<TfrxPictureView>(ReportObject::imgSystemBild)->Picture;
        const QImage& loads = b.Report->Find<TfrxPictureView>(ReportObject::imgBelastungBild)->Picture;
        if (system.isNull() || loads.isNull()) {
            state.SkipWithError("no picture rendered (no OpenGL context?)");
            break;
        }
        benchmark::DoNotOptimize(system.constBits());
        benchmark::DoNotOptimize(loads.constBits());
    }
}
BENCHMARK(RenderReportPictures)
    ->Name("RenderReportPicturesFirstCall")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RenderReportPictures)->Name("RenderReportPictures")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
