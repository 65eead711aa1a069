/*
 * Keeps the C library's heap ready for a window's repaint image. A QObject child of the window
 * filters the window's events, and on a resize or a change of screen or scale it passes the
 * window's size in device pixels to PrepareHeapForWindowImage. Being the window's child, it is
 * destroyed together with the window.
 */
#include "app/mainwindow/WindowImageHeap.h"

#include "platform/win/HeapSettings.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace {

class TWindowImageSize final : public QObject {
public:
    explicit TWindowImageSize(QWidget* window) : QObject(window), FWindow(window) {
        window->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::ScreenChangeInternal: // another screen, perhaps of another scale
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            if (watched == FWindow) Follow();
            break;
        default:
            break;
        }
        // Returns false, so the window still handles every event itself.
        return false;
    }

private:
    void Follow() {
        // The window's image has its logical size times the scale, rounded up.
        const double ratio = FWindow->devicePixelRatioF();
        // Each dimension is rounded up: 801 logical pixels at a scale of 1.25 give 1001.25, sent
        // as 1002.
        PrepareHeapForWindowImage(static_cast<int64_t>(std::ceil(FWindow->width() * ratio)),
                                  static_cast<int64_t>(std::ceil(FWindow->height() * ratio)));
    }
    QWidget* FWindow;
};

} // namespace

void FollowWindowImageSize(QWidget* window) {
    if (window) new TWindowImageSize(window);
}
