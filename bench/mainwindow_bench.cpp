// An input change as the engineer makes it in the main window, timed until the drawing's view
// has painted its frame for it: on the table input page the value cell of the design normal
// force (or of the plate thickness) is edited, the new value typed and Return pressed; on the
// graphic page the drawing's quick editor is opened on the normal force, typed into and left
// with Return. The wall time and the CPU time of the window's thread are reported: a window that
// holds an OpenGL view is composed through the software GL driver on that thread at every
// repaint. The counters: the window's repaints (flushes), the widgets' paint events and the area
// they painted (thousands of pixels) per change, the window's and the view's sizes.
// The window starts as the program starts it. Needs a display (xvfb-run) and the build tree's
// installation.
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/SpecialFolders.h"
#include "project/ParamIds.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Counts the paint events of the widgets and the area they paint.
class TPaintCounter : public QObject {
public:
    int64_t Paints = 0;
    int64_t Area = 0;
    int64_t Flushes = 0; // the window's repaints (each one composes the whole window)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++Flushes;
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++Paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                Area += int64_t(r.width()) * r.height();
        }
        return false;
    }
};

struct TBenchWindow {
    std::unique_ptr<TformQuelvoDuebelMain> Form;
    TVirtualStringTree* Geometry = nullptr;
    TVirtualStringTree* Loads = nullptr;
    TGLSceneViewer* Viewer = nullptr;
};
TBenchWindow* gWindow = nullptr;

// Runs the event loop until the drawing's view has painted a frame after `before` frames.
bool WaitForFrame(TGLSceneViewer* viewer, int32_t before) {
    for (int i = 0; i < 10000 && viewer->FrameCount == before; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return viewer->FrameCount > before;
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

// Arguments: the input (0 the design normal force, 1 the plate thickness), the page (0 the
// table input page with the small drawing, 1 the graphic page's drawing and its quick editor)
// and the window's width (1024: the default 1024 x 768, 1280: 1280 x 960).
void BM_MainWindowInputChange(benchmark::State& state) {
    TBenchWindow& w = *gWindow;
    const bool load = state.range(0) == 0;
    const bool graphic = state.range(1) != 0;
    const int width = static_cast<int>(state.range(2));
    w.Form->resize(width, width * 3 / 4);
    auto* pages = w.Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    pages->setCurrentWidget(w.Form->findChild<QWidget*>(graphic ? QStringLiteral("tsGraphicInput")
                                                                : QStringLiteral("tsTableInput")));
    QApplication::processEvents();
    const int32_t id = load ? ParamId::DesignN : ParamId::PlateThickness;
    const char* values[2] = {load ? "12.5" : "25", load ? "10" : "20"};
    int turn = 0;
    const auto change = [&] {
        const char* value = values[turn++ % 2];
        return graphic ? ChangeOnDrawing(w, id, value) : ChangeInput(w, id, value);
    };
    // The driver compiles what a view's new states need on its first frames: not timed.
    for (int i = 0; i < 6; ++i) change();
    TPaintCounter counter;
    qApp->installEventFilter(&counter);
    int64_t changes = 0;
    for (auto _ : state) {
        if (!change()) {
            state.SkipWithError("the change painted no frame in the drawing");
            break;
        }
        ++changes;
    }
    qApp->removeEventFilter(&counter);
    if (changes > 0) {
        state.counters["paints"] = double(counter.Paints) / double(changes);
        state.counters["kpx"] = double(counter.Area) / double(changes) / 1000.0;
        state.counters["flushes"] = double(counter.Flushes) / double(changes);
    }
    state.counters["windowW"] = w.Form->width();
    state.counters["windowH"] = w.Form->height();
    state.counters["viewW"] = w.Viewer->width();
    state.counters["viewH"] = w.Viewer->height();
}
BENCHMARK(BM_MainWindowInputChange)
    ->Name("MainWindowInputChange")
    ->ArgNames({"plate", "graphicPage", "width"})
    // The plate thickness has no dimension in the drawing to edit it on the graphic page.
    ->Args({0, 0, 1024})
    ->Args({1, 0, 1024})
    ->Args({0, 1, 1024})
    ->Args({0, 0, 1280})
    ->Args({1, 0, 1280})
    ->Args({0, 1, 1280})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    KeepLargeBlocksInHeap();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);

    // The build tree's program and installation, a private configuration without the start-up
    // advertisement.
    QTemporaryDir config;
    const std::filesystem::path folder = config.path().toStdString();
    std::filesystem::create_directories(folder / ".quelvo");
    std::ofstream(folder / ".quelvo" / "user.reg") << "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n";
    Win::TPlatformLocations locations;
    locations.ProgramFile = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    locations.UserConfigFolder = folder;
    locations.DocumentsFolder = folder;
    Win::SetPlatformLocations(locations);

    int result = 0;
    {
        TBenchWindow w;
        w.Form = std::make_unique<TformQuelvoDuebelMain>();
        if (!w.Form->Started()) return 1;
        w.Form->resize(1024, 768); // the program's default size
        w.Form->show();
        w.Form->activateWindow();
        // Edits end when the focus leaves them, which needs the window active.
        if (!QTest::qWaitForWindowActive(w.Form.get())) return 1;
        QApplication::processEvents();
        w.Form->findChild<QAction*>(QStringLiteral("actNewProject"))->trigger();
        QApplication::processEvents();
        w.Geometry = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstDataGeometrie"));
        w.Loads = w.Form->findChild<TVirtualStringTree*>(QStringLiteral("vstDataBelastung"));
        w.Viewer = w.Form->Grafik()->Document->View->Viewer;
        if (w.Geometry == nullptr || w.Loads == nullptr || w.Viewer == nullptr) return 1;
        gWindow = &w;
        ::benchmark::RunSpecifiedBenchmarks();
        gWindow = nullptr;
    }
    ::benchmark::Shutdown();
    Win::ResetPlatformLocations();
    return result;
}
