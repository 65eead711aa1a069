#pragma once
// What the main window benchmarks share: the private configuration the window starts in, the
// window thread's counters, the widgets' paint counter and the runs of the event loop until a
// condition holds or the window is quiet. Needs QUELVO_BIN_DIR (the build tree's program).
#include "platform/win/SpecialFolders.h"

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTabWidget>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

// The build tree's program and installation, a configuration in `folder` without the start-up
// advertisement, and `folder` as the documents folder.
inline void UsePrivateConfiguration(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / ".quelvo");
    std::ofstream(folder / ".quelvo" / "user.reg") << "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n";
    Win::TPlatformLocations locations;
    locations.ProgramFile = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    locations.UserConfigFolder = folder;
    locations.DocumentsFolder = folder;
    Win::SetPlatformLocations(locations);
}

// The calling (the window's) thread's CPU time in ms and its page faults (minor and major).
struct TThreadCounters {
    double CpuMs = 0;
    long Faults = 0;
    static TThreadCounters Now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6, usage.ru_minflt + usage.ru_majflt};
    }
    TThreadCounters operator-(const TThreadCounters& o) const { return {CpuMs - o.CpuMs, Faults - o.Faults}; }
};

// Runs the event loop until `done`, at most 20 s.
inline bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// Counts the paint events of the widgets and the area they paint, and the window's repaints.
class TPaintCounter : public QObject {
public:
    int64_t Paints = 0;
    int64_t Area = 0;
    int64_t Flushes = 0; // the window's repaints (flushes of its image to the display)
    QWidget* Watched = nullptr;
    int64_t WatchedPaints = 0; // the paint events of one widget

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++Flushes;
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++Paints;
            if (watched == Watched) ++WatchedPaints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                Area += int64_t(r.width()) * r.height();
        }
        return false;
    }
};

// Runs the event loop until the window has been quiet (no widget painted, no repaint of the
// window) for 40 ms, at most 3 s. Returns the moment of the last activity seen and the window
// thread's counters then.
struct TQuiet {
    std::chrono::steady_clock::time_point At;
    TThreadCounters Counters;
};
inline TQuiet RunUntilQuiet(const TPaintCounter& counter) {
    using clock = std::chrono::steady_clock;
    TQuiet last{clock::now(), TThreadCounters::Now()};
    int64_t seen = counter.Paints + counter.Flushes;
    const auto end = last.At + std::chrono::seconds(3);
    while (clock::now() - last.At < std::chrono::milliseconds(40) && clock::now() < end) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
        if (counter.Paints + counter.Flushes != seen) {
            seen = counter.Paints + counter.Flushes;
            last = {clock::now(), TThreadCounters::Now()};
        }
    }
    return last;
}

// Shows the page of the main window's page control named `name` and runs the events pending.
inline void ShowPage(QTabWidget* pages, const char* name) {
    QWidget* page = pages->findChild<QWidget*>(QString::fromUtf8(name));
    if (pages->currentWidget() != page) pages->setCurrentWidget(page);
    QApplication::processEvents();
}
