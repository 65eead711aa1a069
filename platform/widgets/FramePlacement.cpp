#include "platform/widgets/FramePlacement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

QMargins FrameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && window.isVisible() ? handle->frameMargins() : QMargins();
}

// What the window manager will put around a window: as around another framed window of the
// program, else a title bar of the style's height (at least a line of the title's font) and thin
// borders; nothing where no window gets a frame.
QMargins EstimatedFrame(const QWidget& window) {
    // Platforms that draw no frames.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return QMargins();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window) continue;
        const QMargins frame = FrameOf(*other);
        if (!frame.isNull()) return frame;
    }
    const int border = 4;
    const int title = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                               QFontMetrics(QApplication::font()).height() + 8);
    return QMargins(border, title + border, border, border);
}

// Sets the window's size and place again once the window manager has framed it; not when its size
// was changed otherwise in between (its minimum size, the engineer).
class TOuterBoundsFit : public QObject, public QAbstractNativeEventFilter {
public:
    TOuterBoundsFit(QWidget& window, const QRect& outer)
        : QObject(&window), window_(&window), outer_(outer), placed_(window.size()) {
        setObjectName(QStringLiteral("OuterBoundsFit"));
        window.installEventFilter(this);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TOuterBoundsFit() override {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        const QEvent::Type type = event->type();
        // A window manager under load may frame the window after its first paint: only a known
        // frame ends the wait (without a window manager the estimate stays).
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) Fit();
        return false;
    }

    // The window manager tells the frame it put around a window in a property of the window
    // (_NET_FRAME_EXTENTS), which the toolkit reads afresh once it has seen the property change,
    // sending the window no event of its own: a window that the frame did not move or size (one
    // placed where it already was, or one the window manager framed where it asked to be) would
    // wait for ever. Each change of the window's properties looks again, once the toolkit has
    // taken it in.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || window_ == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle->handle() == nullptr ||
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->window != handle->winId())
            return false;
        QMetaObject::invokeMethod(
            this, [this] { Fit(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Fit() {
        if (done_ || window_ == nullptr) return;
        const QMargins frame = FrameOf(*window_);
        if (frame.isNull()) return;
        done_ = true;
        window_->removeEventFilter(this);
        deleteLater();
        if ((window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) !=
                0 ||
            window_->size() != placed_)
            return;
        window_->resize(outer_.width() - frame.left() - frame.right(),
                        outer_.height() - frame.top() - frame.bottom());
        // A shown window's position places its frame.
        window_->move(outer_.topLeft());
    }

    QPointer<QWidget> window_;
    QRect outer_;
    QSize placed_; // the size the estimate gave
    bool done_ = false;
};

} // namespace

void PlaceByOuterBounds(QWidget& window, const QRect& outer) {
    const QMargins frame =
        window.isVisible() && !FrameOf(window).isNull() ? FrameOf(window) : EstimatedFrame(window);
    window.resize(std::max(1, outer.width() - frame.left() - frame.right()),
                  std::max(1, outer.height() - frame.top() - frame.bottom()));
    // Before the window is shown its position places its frame too (Qt asks the window manager
    // for that).
    window.move(outer.topLeft());
    for (QObject* earlier :
         window.findChildren<QObject*>(QStringLiteral("OuterBoundsFit"), Qt::FindDirectChildrenOnly)) {
        window.removeEventFilter(earlier);
        earlier->deleteLater();
    }
    if (!window.isVisible() || FrameOf(window).isNull()) new TOuterBoundsFit(window, outer);
}

QRect OuterBounds(const QWidget& window) {
    const QMargins frame = FrameOf(window);
    if (window.isMaximized() || window.isFullScreen()) return window.normalGeometry().marginsAdded(frame);
    return window.geometry().marginsAdded(frame);
}
