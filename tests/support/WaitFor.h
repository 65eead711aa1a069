#pragma once
// Waiting in a test for something the event loop brings about.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

// Processes events until the condition holds. The time limit is only a safety net against a
// condition that never comes (the test then fails instead of hanging): it is far beyond what a
// loaded machine needs, and a condition that holds ends the wait at once.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
