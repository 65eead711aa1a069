#include "platform/widgets/IdleWork.h"

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

void RunWhenIdle(QWidget* window, std::function<void()> work) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!window || !work || !dispatcher) return;
    // The window is the context of both the connection and the timer: neither outlives it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, window,
                                   [window, connection, work = std::move(work)] {
                                       const QWindow* handle = window->windowHandle();
                                       if (!handle || !handle->isExposed()) return;
                                       QObject::disconnect(*connection);
                                       // Not inside the dispatcher's call: the work runs as the
                                       // next event.
                                       QTimer::singleShot(0, window, work);
                                   });
}
