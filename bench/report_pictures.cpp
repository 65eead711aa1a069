// The two drawing pictures of the report as the print preview makes them (the system picture
// and the load picture, each rendered off screen at three times the report frame's size), and
// the print preview itself, shown until its first page is painted. Needs a display (xvfb-run).
//
// The benchmarks run in their order, in one process, with the plate drawing on screen as the
// engineer sees it before asking for the first preview (its view has drawn a frame; nothing is
// made ahead for the report's pictures). The first call of each is what the
// engineer's first preview of a session meets, beside the later calls; alone
// (--benchmark_filter=RenderReportPictures or ='^PrintPreview') it shows that cost with nothing
// else made before, and --benchmark_filter=MemoryReady the same with the pictures' memory made
// ready as the window has it made after an Open.
#include "bench/BenchDrawingProject.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "platform/report/ReportPreview.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/PictureMemory.h"
#include "report/FillReport.h"
#include "report/PrintPreview.h"
#include "report/ReportObjectNames.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

struct TBenchReport {
    TBenchDrawing Drawing;
    TReportTables Tables;
    std::unique_ptr<TfrxReport> Report = CreateReportTemplate(Tables);
    TReportContext Context;

    TBenchReport() {
        // The drawing on screen shows the finished drawing, as the window's drawing does when the
        // engineer can ask for a preview: its first frame (drawn before the scene's lights are
        // set up), then a frame of the drawing as it stands.
        TGLSceneViewer* viewer = Drawing.Drawing->Document->View->Viewer;
        for (int i = 0; i < 100 && viewer->FrameCount == 0; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        viewer->Redraw();
        viewer->repaint();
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

TRenderPictureEvent PlatePicture() {
    return [](int w, int h, QImage& target) { target = gBench->Drawing.Drawing->RenderPicture(w, h); };
}

// The preview window, sized as the program's main window, the first time.
const QSize kPreviewSize(1280, 960);

// Closes the preview once its page area has been painted.
class TCloseWhenPainted : public QObject {
public:
    explicit TCloseWhenPainted(TFormPrintPreview& form) : form_(form) {}
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool result = QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            QTimer::singleShot(0, &form_, [this] { form_.close(); });
        }
        return result;
    }

private:
    TFormPrintPreview& form_;
};

void PrintPreview(benchmark::State& state) {
    QWidget mainWindow;
    mainWindow.resize(kPreviewSize);
    for (auto _ : state) {
        std::unique_ptr<TCloseWhenPainted> closer;
        ShowPrintPreview(&mainWindow, &gBench->Drawing.Project, PlatePicture(), [&](TFormPrintPreview& form) {
            closer = std::make_unique<TCloseWhenPainted>(form);
            form.Preview()->viewport()->installEventFilter(closer.get());
            QTimer::singleShot(60000, &form, &QWidget::close); // a preview never painted
        });
        if (!closer || !closer->Painted) {
            state.SkipWithError("the preview was closed before its page was painted");
            break;
        }
    }
}
BENCHMARK(PrintPreview)->Name("PrintPreviewFirstCall")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPreview)->Name("PrintPreview")->Unit(benchmark::kMillisecond);

// The first call with the pictures' memory made ready, as the window has it made after an Open
// (a first call only alone: --benchmark_filter=MemoryReady).
void RenderReportPicturesMemoryReady(benchmark::State& state) {
    const QSize request = DrawingPictureRequest();
    PreparePictureMemory(TGrafikanzeige::PictureSize(request.width(), request.height()), 2,
                         [](std::function<void()> write) { write(); });
    RenderReportPictures(state);
}
BENCHMARK(RenderReportPicturesMemoryReady)
    ->Name("RenderReportPicturesFirstCallMemoryReady")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
