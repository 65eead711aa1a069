#pragma once
// The six-anchor project and its plate drawing in a shown panel, shared by the drawing
// benchmarks, and the main that runs them. Needs a display (xvfb-run).
#include "drawing/Grafikanzeige.h"
#include "drawing/PlateMaterials.h"
#include "platform/scene/GLMaterials.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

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

// The body of a drawing benchmark's main: makes the application with shared GL contexts, then
// one TBench that `current` points to while the registered benchmarks run, and frees it again
// while the application lives.
template <typename TBench> int RunDrawingBenchmarks(int argc, char** argv, TBench*& current) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto bench = std::make_unique<TBench>();
    current = bench.get();
    benchmark::RunSpecifiedBenchmarks();
    current = nullptr;
    bench.reset();
    benchmark::Shutdown();
    return 0;
}
