#pragma once
// Waiting in a test for something the event loop brings about.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

// The bound of the tests' waits for what an event, another program or the display brings about:
// only a safety net against something that never comes (the test then fails with a message
// instead of hanging), far beyond what a loaded machine needs.
inline constexpr int kWaitLimitMs = 120000;

// Processes events until the condition holds. A condition that holds ends the wait at once.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = kWaitLimitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
