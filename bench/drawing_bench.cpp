// The plate drawing's rebuilds on a six-anchor project: the full rebuild against the partial
// rebuilds of the loads (10032) and of the plate (10023). Needs a display (xvfb-run).
#include "drawing/Grafikanzeige.h"
#include "drawing/PlateMaterials.h"
#include "platform/scene/GLMaterials.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TBenchDrawing {
    QWidget Panel;
    TGLMaterialLibrary Materials;
    TParameters Project;
    std::unique_ptr<TGrafikanzeige> Drawing;

    TBenchDrawing() {
        TGrafikanzeige::SetupDelayMs = 0;
        FillPlateMaterials(Materials);
        Panel.resize(800, 600);
        Panel.show();
        Project.NewProject();
        TGeometrie& g = *Project.Geometry;
        g.SetPlateType(7); // two columns of three anchors
        g.SetPlateWidthY(300);
        g.SetPlateWidthZ(400);
        g.SetPlateThickness(20);
        g.SetAnchorSpacingY1(200);
        g.SetAnchorSpacingZ1(150);
        g.SetAnchorSpacingZ2(150);
        g.SetPlateMarginY1(50);
        g.SetPlateMarginY2(50);
        g.SetPlateMarginZ1(50);
        g.SetPlateMarginZ2(50);
        Project.ProjectData->SetShowLoads(true);
        Project.ProjectData->SetShowDimensions(true);
        GenerateAnchorLayout(g, *Project.AnchorList);
        Drawing = std::make_unique<TGrafikanzeige>(&Project, &Materials, &Panel);
        Drawing->RedrawAll();
        QApplication::processEvents();
    }
};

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
    ->Arg(10032)
    ->Arg(10023)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto bench = std::make_unique<TBenchDrawing>();
    gBench = bench.get();
    benchmark::RunSpecifiedBenchmarks();
    gBench = nullptr;
    bench.reset();
    benchmark::Shutdown();
    return 0;
}
