// The main window on a large screen (2560 x 1600, the window filling it as when maximised), on the
// calculated six-anchor project (bench/realwindow/corner_six.rzq) opened as a start with the file
// named on the command line opens it. The program's start is followed (no shared contexts of the
// toolkit, the scenes' context probed after the application is made) but for the OpenGL start
// guard, which is not installed: its record's writes are not what is measured. Nothing is made
// ahead for the report's pictures: the first preview makes what it needs. Timed, in this order:
//   PreviewFirstCall  the session's first print preview: from the command until the preview has
//                     painted its page (it is then closed, untimed)
//   Preview           a later one
//   GraphicPage       the switch from the table input page to the graphic page, until the drawing
//                     has painted its frame there and the window is quiet; the switch back is made
//                     between the iterations, untimed, and counted apart (back...)
// The counters: the window thread's CPU time (ms) and page faults per step, and for the page
// switch the frame buffers the drawing's view made for its frames per switch there and back.
// A run given --benchmark_min_time (the test script's brief run) times each case once, briefly;
// --window=WxH gives the window another size (e.g. 1920x1200). Needs a display (xvfb-run; the
// window may be larger than the screen) and the build tree's installation.
#include "app/mainwindow/MainForm.h"
#include "bench/BenchMainWindow.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/SceneOpenGL.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/SpecialFolders.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

QSize gWindowSize(2560, 1600);

struct TBenchWindow {
    std::unique_ptr<TformQuelvoDuebelMain> Form;
    TGLSceneViewer* Viewer = nullptr;
    QTabWidget* Pages = nullptr;
};
TBenchWindow* gWindow = nullptr;
bool gBrief = false; // one short run of each case

// Closes the print preview once its page area has painted, and notes the window thread's
// counters and the time then.
class TClosePreviewWhenPainted : public QObject {
public:
    bool Painted = false;
    TThreadCounters At;
    std::chrono::steady_clock::time_point Time;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || Painted || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* area = widget->parentWidget();
        if (!area || area->objectName() != QLatin1String("frxPreview1")) return false;
        Painted = true;
        QDialog* preview = qobject_cast<QDialog*>(widget->window());
        // After this paint, once its events are done.
        QTimer::singleShot(0, preview, [this, preview] {
            At = TThreadCounters::Now();
            Time = std::chrono::steady_clock::now();
            preview->close();
        });
        return false;
    }
};

void BM_Preview(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    QAction* preview = w.Form->findChild<QAction*>(QStringLiteral("actPrintPreview"));
    TPaintCounter quiet;
    qApp->installEventFilter(&quiet);
    TThreadCounters sum;
    int64_t steps = 0;
    for (auto _ : state) {
        RunUntilQuiet(quiet);
        TClosePreviewWhenPainted closer;
        qApp->installEventFilter(&closer);
        const auto start = std::chrono::steady_clock::now();
        const TThreadCounters before = TThreadCounters::Now();
        preview->trigger(); // returns once the preview is closed
        qApp->removeEventFilter(&closer);
        if (!closer.Painted) {
            state.SkipWithError("the print preview did not paint its page");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(closer.Time - start).count());
        const TThreadCounters used = closer.At - before;
        sum.CpuMs += used.CpuMs;
        sum.Faults += used.Faults;
        ++steps;
    }
    qApp->removeEventFilter(&quiet);
    if (steps > 0) {
        state.counters["windowCpuMs"] = sum.CpuMs / double(steps);
        state.counters["faults"] = double(sum.Faults) / double(steps);
    }
}

void BM_GraphicPage(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    TPaintCounter counter;
    qApp->installEventFilter(&counter);
    // To the graphic page and back once untimed: the page's first showing.
    for (const char* page : {"tsGraphicInput", "tsTableInput"}) {
        ShowPage(w.Pages, page);
        RunUntilQuiet(counter);
    }
    TThreadCounters there, back;
    int64_t steps = 0;
    const int64_t buffersBefore = w.Viewer->FrameBuffersMade();
    for (auto _ : state) {
        const int32_t frames = w.Viewer->FrameCount;
        const auto start = std::chrono::steady_clock::now();
        const TThreadCounters before = TThreadCounters::Now();
        ShowPage(w.Pages, "tsGraphicInput");
        const TQuiet shown = RunUntilQuiet(counter);
        if (w.Viewer->FrameCount == frames) {
            state.SkipWithError("the graphic page showed no frame of the drawing");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown.At - start).count());
        const TThreadCounters used = shown.Counters - before;
        there.CpuMs += used.CpuMs;
        there.Faults += used.Faults;
        // Back, untimed.
        const TThreadCounters leaving = TThreadCounters::Now();
        ShowPage(w.Pages, "tsTableInput");
        const TThreadCounters returned = RunUntilQuiet(counter).Counters - leaving;
        back.CpuMs += returned.CpuMs;
        back.Faults += returned.Faults;
        ++steps;
    }
    qApp->removeEventFilter(&counter);
    if (steps > 0) {
        state.counters["windowCpuMs"] = there.CpuMs / double(steps);
        state.counters["faults"] = double(there.Faults) / double(steps);
        state.counters["backCpuMs"] = back.CpuMs / double(steps);
        state.counters["backFaults"] = double(back.Faults) / double(steps);
        state.counters["buffersMade"] = double(w.Viewer->FrameBuffersMade() - buffersBefore) / double(steps);
    }
}

void Register() {
    const auto settle = [](benchmark::internal::Benchmark* b, int iterations, int repetitions) {
        b->UseManualTime()->Unit(benchmark::kMillisecond);
        if (iterations == 1) b->Iterations(1);
        if (gBrief) return;
        b->Iterations(iterations);
        if (repetitions > 1) b->Repetitions(repetitions)->ReportAggregatesOnly(true);
    };
    settle(benchmark::RegisterBenchmark("PreviewFirstCall", BM_Preview), 1, 1);
    settle(benchmark::RegisterBenchmark("Preview", BM_Preview), 5, 3);
    settle(benchmark::RegisterBenchmark("GraphicPage", BM_GraphicPage), 5, 3);
}

int Fail(const char* Why) {
    std::fprintf(stderr, "mainwindow_large_bench: %s\n", Why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        gBrief = gBrief || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "--window=%dx%d", &w, &h) == 2 && w > 0 && h > 0) gWindowSize = QSize(w, h);
    }
    // As the program starts.
    PrepareHeapForRepaints();
    QApplication app(argc, argv);
    SceneOpenGLAvailable();
    ::benchmark::Initialize(&argc, argv);

    // The build tree's program and installation, a private configuration without the start-up
    // advertisement, and a copy of the project.
    QTemporaryDir config;
    const std::filesystem::path folder = config.path().toStdString();
    UsePrivateConfiguration(folder);
    const std::filesystem::path project = folder / "corner_six.rzq";
    std::filesystem::copy_file(std::filesystem::path(QUELVO_BENCH_DIR) / "realwindow" / "corner_six.rzq",
                               project);
    {
        TBenchWindow w;
        TMainFormServices services;
        services.CommandLineArguments = {QString::fromStdString(project.string())};
        w.Form = std::make_unique<TformQuelvoDuebelMain>(std::move(services));
        if (!w.Form->Started()) return Fail("the window did not start");
        w.Form->setGeometry(QRect(QPoint(0, 0), gWindowSize));
        w.Form->show();
        w.Form->activateWindow();
        if (!QTest::qWaitForWindowExposed(w.Form.get())) return Fail("the window was not shown");
        w.Pages = w.Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
        w.Viewer = w.Form->Grafik() ? w.Form->Grafik()->Document->View->Viewer : nullptr;
        if (w.Pages == nullptr || w.Viewer == nullptr || w.Form->NoProjectState())
            return Fail("the window shows no project with a drawing (no OpenGL?)");
        // In English, calculated, on the table input page; the drawing's first frame drawn.
        w.Form->findChild<QAction*>(QStringLiteral("actSpracheEnglisch"))->trigger();
        w.Form->findChild<QAction*>(QStringLiteral("actCalcProject"))->trigger();
        ShowPage(w.Pages, "tsTableInput");
        if (!RunUntil([&] { return w.Viewer->FrameCount > 0; })) return Fail("the drawing drew no frame");
        TPaintCounter counter;
        qApp->installEventFilter(&counter);
        RunUntilQuiet(counter);
        qApp->removeEventFilter(&counter);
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
