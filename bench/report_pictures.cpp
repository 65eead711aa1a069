// The two drawing pictures of the report as the print preview makes them: the system picture
// and the load picture, each rendered off screen at three times the report frame's size.
// Needs a display (xvfb-run).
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

void BM_RenderReportPictures(benchmark::State& state) {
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
BENCHMARK(BM_RenderReportPictures)->Name("RenderReportPictures")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
