// Work for the idle moment after the start: once, from the event loop, only with the window on
// screen, and never after the window has gone.

#include "platform/widgets/IdleWork.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the event loop through a few moments in which it waits for input (each short timer lets
// it block).
void RunIdleMoments(QEventLoop& loop) {
    int left = 5;
    QTimer moments;
    moments.setInterval(1);
    QObject::connect(&moments, &QTimer::timeout, &loop, [&loop, &left] {
        if (--left == 0) loop.quit();
    });
    moments.start();
    loop.exec();
}

TEST(IdleWork, RunsOnceFromTheLoopWhenTheWindowIsOnScreen) {
    QWidget window;
    QEventLoop loop;
    int runs = 0;
    RunWhenIdle(&window, [&] { ++runs; });
    EXPECT_EQ(runs, 0); // not from the call itself

    RunIdleMoments(loop);
    EXPECT_EQ(runs, 0); // the window is not shown yet

    window.show();
    QEventLoop shown;
    RunWhenIdle(&window, [&] { shown.quit(); });
    QTimer::singleShot(60000, &shown, &QEventLoop::quit); // ends a failing test
    shown.exec();
    EXPECT_EQ(runs, 1);

    RunIdleMoments(loop);
    EXPECT_EQ(runs, 1); // once
}

TEST(IdleWork, WorkOfAWindowThatWentIsDropped) {
    auto window = std::make_unique<QWidget>();
    window->show();
    int runs = 0;
    RunWhenIdle(window.get(), [&] { ++runs; });
    window.reset();
    QEventLoop loop;
    RunIdleMoments(loop);
    EXPECT_EQ(runs, 0);
}

} // namespace
