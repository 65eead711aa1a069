// The main window as the engineer works in it, on a calculated project with its whole short
// result: the program's own project file (six anchors in two columns at a corner, design loads
// with moments about all three axes) is opened as a start with the file named on the command line
// opens it, and calculated with Calc before anything is timed. Timed:
//   MainWindowInputChange  an input change: on the table input page the value cell of the design
//                          normal force (or of the plate thickness) edited as a click opens it,
//                          the new value typed and Return pressed; on the graphic page the
//                          drawing's quick editor opened on the normal force, typed into and left
//                          with Return; the drawing's view must paint its frame for it.
//   MainWindowLanguage     a language switch (English to German and back, one switch each
//                          iteration); the drawing's view must paint its relabelled frame.
//   MainWindowCalc         Calc of every ticked candidate; the overview must paint its list.
// Each is timed until the window has repainted the last of what it changed: the events after it
// run until the window has been quiet for 40 ms, the time ends at the last repaint.
// Each case runs a fixed number of changes in each of several repetitions and reports the median
// of the repetitions, so that its spread stays well under a difference of a third of a change's
// time. The counters: the CPU time of the window's thread per change (ms; the drawing's frames are
// drawn by the software GL driver on that thread and read back), the
// window's repaints (flushes), the widgets' paint events and the area they painted (thousands of
// pixels) per change, the short result's rows and the window's size.
// A run given --benchmark_min_time (the test script's brief run) times each case once, briefly;
// --write_project=<file> only writes the project.
// The window starts as the program starts it. Needs a display (xvfb-run) and the build tree's
// installation.
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "bench/BenchMainWindow.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/SpecialFolders.h"
#include "project/Datenformat.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

struct TBenchWindow {
    std::unique_ptr<TformQuelvoDuebelMain> Form;
    TVirtualStringTree* Geometry = nullptr;
    TVirtualStringTree* Loads = nullptr;
    TVirtualStringTree* ShortResult = nullptr;
    TVirtualStringTree* Overview = nullptr;
    TGLSceneViewer* Viewer = nullptr;
    QTabWidget* Pages = nullptr;
};
TBenchWindow* gWindow = nullptr;
bool gBrief = false; // one short run of each case

// Runs the event loop until the drawing's view has painted a frame after `before` frames.
bool WaitForFrame(TGLSceneViewer* viewer, int32_t before) {
    return RunUntil([&] { return viewer->FrameCount > before; });
}

// The value editor the tree opened (editors of ended edits may wait for their deletion, hidden).
TValidateEdit* OpenEditor(TVirtualStringTree* tree) {
    for (auto* e : tree->viewport()->findChildren<TValidateEdit*>(QStringLiteral("QuelvoValueEditor")))
        if (e->isVisible()) return e;
    return nullptr;
}

// One change: the cell's editor opened as a click does, the value typed and stored with Return,
// and the events run until the drawing's view painted the frame for it. True when it painted.
bool ChangeInput(TBenchWindow& w, int32_t id, const char* value) {
    TQuelvoTreeHandler* handler = w.Form->TreeHandler();
    TVirtualStringTree* tree = w.Geometry;
    PVirtualNode node = handler->FindInputNode(tree, id);
    if (node == nullptr) node = handler->FindInputNode(tree = w.Loads, id);
    if (node == nullptr) return false;
    handler->FocusInputNode(tree, node, 1);
    QApplication::processEvents();
    TValidateEdit* editor = OpenEditor(tree);
    if (editor == nullptr) return false;
    editor->selectAll();
    QTest::keyClicks(editor, value);
    const int32_t before = w.Viewer->FrameCount;
    QTest::keyClick(editor, Qt::Key_Return);
    return WaitForFrame(w.Viewer, before);
}

// One change on the graphic page: the drawing's quick editor opened on the value as a click on
// its dimension does, the value typed and stored with Return.
bool ChangeOnDrawing(TBenchWindow& w, int32_t id, const char* value) {
    w.Form->Grafik()->RequestEdit(id);
    QApplication::processEvents();
    auto* editor = w.Form->findChild<TValidateEdit*>(QStringLiteral("QuickEditor"));
    if (editor == nullptr || !editor->isVisible()) return false;
    editor->selectAll();
    QTest::keyClicks(editor, value);
    const int32_t before = w.Viewer->FrameCount;
    QTest::keyClick(editor, Qt::Key_Return);
    return WaitForFrame(w.Viewer, before);
}

// The timed loop shared by the cases: `prepare` (untimed) and `step` (timed, true when the
// window showed its result) once each iteration. The time runs from the step's start until the
// window has repainted the last of what the step changed (the events after it are run until the
// window is quiet); the counters per step.
void Measure(benchmark::State& state, TBenchWindow& w, const std::function<void()>& prepare,
             const std::function<bool(const TPaintCounter&)>& step) {
    TPaintCounter counter;
    counter.Watched = w.Overview->viewport();
    qApp->installEventFilter(&counter);
    int64_t steps = 0;
    double cpu = 0;
    for (auto _ : state) {
        prepare();
        RunUntilQuiet(counter);
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = TThreadCounters::Now().CpuMs;
        const bool shown = step(counter);
        const TQuiet done = RunUntilQuiet(counter);
        state.SetIterationTime(std::chrono::duration<double>(done.At - start).count());
        cpu += done.Counters.CpuMs - startCpu;
        if (!shown) {
            state.SkipWithError("the window did not show the step's result");
            break;
        }
        ++steps;
    }
    qApp->removeEventFilter(&counter);
    if (steps > 0) {
        state.counters["windowCpuMs"] = cpu / double(steps);
        state.counters["paints"] = double(counter.Paints) / double(steps);
        state.counters["kpx"] = double(counter.Area) / double(steps) / 1000.0;
        state.counters["flushes"] = double(counter.Flushes) / double(steps);
    }
    int rows = 0;
    for (PVirtualNode n = w.ShortResult->GetFirst(); n; n = w.ShortResult->GetNext(n)) ++rows;
    state.counters["shortRows"] = rows;
    state.counters["windowW"] = w.Form->width();
    state.counters["windowH"] = w.Form->height();
}

// Arguments: the input (0 the design normal force, 1 the plate thickness) and the page (0 the
// table input page with the small drawing, 1 the graphic page's drawing and its quick editor).
void BM_MainWindowInputChange(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    const bool load = state.range(0) == 0;
    const bool graphic = state.range(1) != 0;
    ShowPage(w.Pages, graphic ? "tsGraphicInput" : "tsTableInput");
    const int32_t id = load ? ParamId::DesignN : ParamId::PlateThickness;
    const char* values[2] = {load ? "32.5" : "22", load ? "30" : "25"};
    int turn = 0;
    const auto change = [&](const TPaintCounter&) {
        const char* value = values[turn++ % 2];
        return graphic ? ChangeOnDrawing(w, id, value) : ChangeInput(w, id, value);
    };
    // The driver compiles what a view's new states need on its first frames: not timed.
    const TPaintCounter none;
    for (int i = 0; i < 4; ++i) change(none);
    const auto nothing = [] {};
    Measure(state, w, nothing, change);
}

// A language switch on the table input page: English to German, German to English.
void BM_MainWindowLanguage(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    ShowPage(w.Pages, "tsTableInput");
    QAction* languages[2] = {w.Form->findChild<QAction*>(QStringLiteral("actSpracheDeutsch")),
                             w.Form->findChild<QAction*>(QStringLiteral("actSpracheEnglisch"))};
    int turn = 0;
    const auto change = [&](const TPaintCounter&) {
        const int32_t before = w.Viewer->FrameCount;
        languages[turn++ % 2]->trigger();
        return WaitForFrame(w.Viewer, before);
    };
    const TPaintCounter none;
    for (int i = 0; i < 2; ++i) change(none);
    const auto nothing = [] {};
    Measure(state, w, nothing, change);
    if (turn % 2 != 0) change(none); // back in English
}

// Calc from the table input page, until the overview has painted its list.
void BM_MainWindowCalc(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    QAction* calc = w.Form->findChild<QAction*>(QStringLiteral("actCalcProject"));
    QWidget* overviewPage = w.Form->findChild<QWidget*>(QStringLiteral("tsResultOverview"));
    // Whatever the page change leaves to repaint is done before the clock runs.
    const auto prepare = [&] { ShowPage(w.Pages, "tsTableInput"); };
    const auto step = [&](const TPaintCounter& counter) {
        const int64_t before = counter.WatchedPaints;
        calc->trigger();
        if (w.Pages->currentWidget() != overviewPage) return false;
        return RunUntil([&] { return counter.WatchedPaints > before; });
    };
    // One Calc untimed: the overview's first showing after the input changes.
    TPaintCounter first;
    first.Watched = w.Overview->viewport();
    qApp->installEventFilter(&first);
    prepare();
    step(first);
    qApp->removeEventFilter(&first);
    Measure(state, w, prepare, step);
    ShowPage(w.Pages, "tsTableInput");
}

void Register() {
    const auto settle = [](benchmark::internal::Benchmark* b, int iterations, int repetitions) {
        b->UseManualTime()->Unit(benchmark::kMillisecond);
        if (gBrief) return;
        b->Iterations(iterations)->Repetitions(repetitions)->ReportAggregatesOnly(true);
    };
    auto* change = benchmark::RegisterBenchmark("MainWindowInputChange", BM_MainWindowInputChange);
    change->ArgNames({"plate", "graphicPage"});
    // The plate thickness has no dimension in the drawing to edit it on the graphic page.
    change->Args({0, 0})->Args({1, 0})->Args({0, 1});
    settle(change, 20, 7);
    settle(benchmark::RegisterBenchmark("MainWindowLanguage", BM_MainWindowLanguage), 10, 7);
    settle(benchmark::RegisterBenchmark("MainWindowCalc", BM_MainWindowCalc), 10, 7);
}

// The project of the benchmark, written by the program's own project code: a plate with six
// anchors in two columns at a corner (edges left and below), non-cracked C35/45, design loads
// with moments about all three axes (the short result shows every check).
bool WriteProject(const std::filesystem::path& file) {
    TParameters doc;
    doc.NewProject();
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(7);
    g.SetPlateWidthY(300);
    g.SetPlateWidthZ(420);
    g.SetPlateThickness(20);
    g.SetAnchorSpacingY1(200);
    g.SetAnchorSpacingY2(0);
    g.SetAnchorSpacingZ1(150);
    g.SetAnchorSpacingZ2(150);
    g.SetPlateMarginY1(50);
    g.SetPlateMarginY2(50);
    g.SetPlateMarginZ1(60);
    g.SetPlateMarginZ2(60);
    g.SetHasEdgeLeft(true);
    g.SetEdgeDistanceLeft(150);
    g.SetHasEdgeBottom(true);
    g.SetEdgeDistanceBottom(150);
    g.SetHasEdgeRight(false);
    g.SetEdgeDistanceRight(TGeometrie::NoEdgeDistance);
    g.SetHasEdgeTop(false);
    g.SetEdgeDistanceTop(TGeometrie::NoEdgeDistance);
    g.SetMemberThickness(400);
    g.SetLayerThickness(0);
    g.SetConsiderAnchorBending(false);
    doc.Material->SetCrackedConcrete(false);
    doc.Material->SetConcreteClass("C35/45");
    doc.Material->SetCrackWidthLimited(true);
    doc.SetDesignLoads(true);
    TBelastung& loads = *doc.Loads;
    const double design[] = {30000, 10000, -8000, 2000000, -3000000, 1500000}; // N, Nmm
    for (uint8_t c = lcN; c <= lcMz; ++c)
        loads.Object()->SetDouble(design[c], TBelastung::DesignId(static_cast<TLoadComponent>(c)));
    doc.UpdateMaxValues();
    GenerateAnchorLayout(g, *doc.AnchorList);
    return doc.SaveProject(file.string());
}

} // namespace

int main(int argc, char** argv) {
    // --write_project=<file> writes the benchmark's project (bench/realwindow measures the program
    // on it) and ends.
    if (argc == 2 && std::strncmp(argv[1], "--write_project=", 16) == 0)
        return WriteProject(argv[1] + 16) ? 0 : 1;
    for (int i = 1; i < argc; ++i) gBrief = gBrief || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    // As the program starts.
    PrepareHeapForRepaints();
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);

    // The build tree's program and installation, a private configuration without the start-up
    // advertisement.
    QTemporaryDir config;
    const std::filesystem::path folder = config.path().toStdString();
    UsePrivateConfiguration(folder);

    const std::filesystem::path project = folder / "hexagon.rzq";
    if (!WriteProject(project)) return 1;
    {
        TBenchWindow w;
        // The project named on the command line, as the program opens it.
        TMainFormServices services;
        services.CommandLineArguments = {QString::fromStdString(project.string())};
        w.Form = std::make_unique<TformQuelvoDuebelMain>(std::move(services));
        if (!w.Form->Started()) return 1;
        w.Form->resize(1024, 768); // the program's default size
        w.Form->show();
        w.Form->activateWindow();
        // Edits end when the focus leaves them, which needs the window active.
        if (!QTest::qWaitForWindowActive(w.Form.get())) return 1;
        QApplication::processEvents();
        w.Geometry = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstDataGeometrie"));
        w.Loads = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstDataBelastung"));
        w.ShortResult = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstShortResult"));
        w.Overview = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstResultOverview"));
        w.Pages = w.Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
        w.Viewer = w.Form->Grafik()->Document->View->Viewer;
        if (w.Geometry == nullptr || w.Loads == nullptr || w.ShortResult == nullptr ||
            w.Overview == nullptr || w.Pages == nullptr || w.Viewer == nullptr || w.Form->NoProjectState())
            return 1;
        if (w.Form->TreeHandler()->FindInputNode(w.Loads, ParamId::DesignN) == nullptr) return 1;
        // In English, calculated: the overview lists the candidates and the short result shows the
        // selected one whole.
        w.Form->findChild<QAction*>(QStringLiteral("actSpracheEnglisch"))->trigger();
        w.Form->findChild<QAction*>(QStringLiteral("actCalcProject"))->trigger();
        QApplication::processEvents();
        if (w.Overview->ChildCount(nullptr) == 0 || w.ShortResult->ChildCount(nullptr) == 0) return 1;
        ShowPage(w.Pages, "tsTableInput");
        gWindow = &w;
        Register();
        ::benchmark::RunSpecifiedBenchmarks();
        gWindow = nullptr;
        w.Form->Parameters()->SetModified(false);
    }
    ::benchmark::Shutdown();
    Win::ResetPlatformLocations();
    return 0;
}
