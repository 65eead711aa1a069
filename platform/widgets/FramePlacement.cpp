#include "platform/widgets/FramePlacement.h"

#include "platform/widgets/FramePlacementRules.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// How long a shown window waits for the window manager to tell its frame, and for the window
// system to report a client area it asked for, before it takes that none comes.
constexpr int kFrameWaitMs = 1000;

// Platforms that draw no frames.
bool FramelessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QMargins FrameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr && window.isVisible() ? handle->frameMargins() : QMargins();
}

TFitRect ToFit(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

TFitFrame ToFit(const QMargins& m) {
    return {m.left(), m.top(), m.right(), m.bottom()};
}

QRect ToQt(const TFitRect& r) {
    return QRect(r.X, r.Y, r.Width, r.Height);
}

xcb_connection_t* X11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The X atom of a name. Only one the display has already: none where nothing bore the name yet.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name, bool onlyExisting) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyExisting ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t interned = atom != nullptr ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    return interned;
}

// Whether a window manager runs on the X display: one names its check window on a root window
// (_NET_SUPPORTING_WM_CHECK). Elsewhere one is taken to run.
bool WindowManagerRuns() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return true;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    if (check == XCB_ATOM_NONE) return false;
    bool runs = false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0 && !runs;
         xcb_screen_next(&it)) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, it.data->root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (property != nullptr && xcb_get_property_value_length(property) == 4)
            std::memcpy(&window, xcb_get_property_value(property), 4);
        std::free(property);
        if (window == XCB_WINDOW_NONE) continue;
        // A window manager that ended may have left the name of a window that is gone.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        runs = geometry != nullptr;
        std::free(geometry);
    }
    return runs;
}

// The client area of a shown window as the window system has it now, in the desktop's pixels.
// The toolkit's own geometry of a window is the one last asked for until the window system
// reports another.
QRect ReportedClientArea(const QWindow& handle, xcb_connection_t* connection = X11Connection()) {
    if (connection == nullptr) return handle.geometry();
    const auto window = static_cast<xcb_window_t>(handle.winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) return handle.geometry();
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
    QRect client(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    if (origin == nullptr) return handle.geometry();
    client.moveTo(origin->dst_x, origin->dst_y);
    std::free(origin);
    // The toolkit's pixels are the display's divided by the window's pixel ratio.
    const qreal ratio = handle.devicePixelRatio();
    if (ratio != 1.0)
        client = QRect(qRound(client.x() / ratio), qRound(client.y() / ratio), qRound(client.width() / ratio),
                       qRound(client.height() / ratio));
    return client;
}

// Whether a window manager holds the shown window in a frame window of its own (it reparented
// the window), whether or not it has told the frame's widths yet.
bool InFrameWindow(const QWindow& handle, xcb_connection_t* connection) {
    if (connection == nullptr) return false;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, static_cast<xcb_window_t>(handle.winId())), nullptr);
    const bool framed = tree != nullptr && tree->parent != tree->root && tree->parent != XCB_WINDOW_NONE;
    std::free(tree);
    return framed;
}

// What the window manager will put around a window: as around another framed window of the
// program, else a title bar of the style's height (at least a line of the title's font) and thin
// borders.
QMargins EstimatedFrame(const QWidget& window) {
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

// Asks for the client area of a shown window, its size and place together. The widget asks for
// both only when both change: alone, its new place goes out with the size the toolkit last asked
// for or was told (and its new size with such a place), which a report the window manager sent
// before it took an earlier request makes stale; a request with it would undo the earlier one.
// The whole area then goes out once more.
void AskClientArea(QWidget& window, const QRect& client) {
    const QRect before = window.geometry();
    window.setGeometry(client);
    QWindow* handle = window.windowHandle();
    const bool whole = before.size() != client.size() && before.topLeft() != client.topLeft();
    if (handle != nullptr && !whole && handle->geometry() != client) handle->setGeometry(client);
}

// Follows a window placed by its outer bounds until its frame has them (TFrameFit): at each report
// of the window system about the window (its size, place or properties: the window manager tells
// the frame it put around a window in a property of it, _NET_FRAME_EXTENTS, which the toolkit
// reads afresh with no event of its own when the frame neither moved nor sized the window) and at
// the end of the short wait.
class TOuterBoundsFit : public QObject, public QAbstractNativeEventFilter {
public:
    TOuterBoundsFit(QWidget& window, const TFrameFit& fit) : QObject(&window), window_(&window), fit_(fit) {
        setObjectName(QStringLiteral("OuterBoundsFit"));
        wait_ = new QTimer(this);
        wait_->setObjectName(QStringLiteral("FrameWait"));
        wait_->setSingleShot(true);
        wait_->setInterval(kFrameWaitMs);
        connect(wait_, &QTimer::timeout, this, [this] {
            waitOver_ = true;
            Step();
        });
        window.installEventFilter(this);
        if (xcb_connection_t* connection = X11Connection()) {
            // Also the name of a window manager that starts later.
            frameExtents_ = Atom(connection, "_NET_FRAME_EXTENTS", false);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        if (window.isVisible()) ScheduleStep();
    }
    ~TOuterBoundsFit() override {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        Unwatch();
    }

    // Ends the fit: the window is no more moved nor sized by it.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        // Found by its name while it follows the window.
        setObjectName(QString());
        wait_->stop();
        if (window_ != nullptr) window_->removeEventFilter(this);
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
        Unwatch();
        deleteLater();
    }

    // The window's sizes as the display tells them, on a connection of the fit's own: the
    // toolkit hands on only the last of the sizes told in a burst, and one someone else gave may
    // be followed at once by that of an ask of the fit that undoes it.
    void Watch(const QWindow& handle) {
        if (watch_ != nullptr || watched_ != XCB_WINDOW_NONE || X11Connection() == nullptr) return;
        watched_ = static_cast<xcb_window_t>(handle.winId());
        watch_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(watch_) != 0) {
            xcb_disconnect(watch_);
            watch_ = nullptr;
            return;
        }
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(watch_, watched_, XCB_CW_EVENT_MASK, &events);
    }
    void Unwatch() {
        if (watch_ != nullptr) xcb_disconnect(watch_);
        watch_ = nullptr;
    }
    // The sizes told on the fit's connection until its last answer, oldest first.
    std::vector<TFitRect> ToldSizes(qreal ratio) {
        std::vector<TFitRect> told;
        if (watch_ == nullptr) return told;
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(watch_)) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                if (configure->window == watched_)
                    told.push_back(
                        {0, 0, qRound(configure->width / ratio), qRound(configure->height / ratio)});
            }
            std::free(event);
        }
        return told;
    }

    // Asks for the client area (a window placed while shown at once); the short wait starts, for
    // the request to go out, then for its answer.
    void Ask(const TFitRect& client) {
        waitOver_ = false;
        answered_ = false;
        wait_->start();
        asking_ = true;
        asked_ = client;
        SendAsk();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            ScheduleStep();
            break;
        default:
            break;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (finished_ || eventType != "xcb_generic_event_t" || window_ == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t about = XCB_WINDOW_NONE;
        const bool configured = (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
        if (configured) {
            about = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        } else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            // Of the window's properties only the frame's (the toolkit writes others at each
            // input event).
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->atom != frameExtents_) return false;
            about = property->window;
        } else {
            return false;
        }
        const QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle->handle() == nullptr || about != handle->winId()) return false;
        // The window system (its window manager) told the window's size and place.
        if (configured) answered_ = true;
        ScheduleStep();
        return false;
    }

private:
    // The ask goes out once the toolkit has taken in the window system's last report of the
    // window (and its own last ask): until then its geometry of the window is stale, and the
    // request it makes could carry a stale part that undoes a size someone else gave meanwhile,
    // or none at all where its stale geometry is the one asked for. The report on its way steps
    // again; the short wait bounds this (a window manager that answers a request with nothing
    // at all leaves the toolkit with the geometry it asked for).
    // The connection the window's reports are read on: the fit's own where it watches.
    xcb_connection_t* Display() const { return watch_ != nullptr ? watch_ : X11Connection(); }

    void SendAsk() {
        if (!asking_ || window_ == nullptr) return;
        const QWindow* handle = window_->windowHandle();
        if (handle == nullptr) return;
        if (!waitOver_ && handle->handle() != nullptr &&
            handle->geometry() != ReportedClientArea(*handle, Display()))
            return;
        asking_ = false;
        AskClientArea(*window_, ToQt(asked_));
        // What the window system told before the request went out answers none of it.
        waitOver_ = false;
        answered_ = false;
        wait_->start();
    }

    // Once the toolkit has taken in what the window system said (and once for a burst of it).
    void ScheduleStep() {
        if (pending_ || finished_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                Step();
            },
            Qt::QueuedConnection);
    }

    void Step() {
        if (finished_ || window_ == nullptr) return Finish();
        const QWindow* handle = window_->windowHandle();
        // Nothing to fit before the window is on screen.
        if (!window_->isVisible() || handle == nullptr || handle->handle() == nullptr) return;
        TFitReport report;
        // The window's sizes, each one the display told since the last step, and the client area
        // it has now (asked on the same connection: the sizes told before it are all in).
        Watch(*handle);
        SendAsk();
        xcb_connection_t* const display = Display();
        report.Client = ToFit(ReportedClientArea(*handle, display));
        report.InFrame = InFrameWindow(*handle, display);
        report.Told = ToldSizes(handle->devicePixelRatio());
        report.Frame = ToFit(FrameOf(*window_));
        report.Normal = (window_->windowState() &
                         (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) == 0;
        report.WaitOver = waitOver_;
        report.Answered = answered_;
        const TFitStep step = NextFitStep(fit_, report);
        if (step.Ask) Ask(step.Client);
        switch (fit_.Phase) {
        case TFitPhase::AwaitingFrame:
            if (!wait_->isActive() && !waitOver_) wait_->start();
            break;
        case TFitPhase::AwaitingLateFrame:
            wait_->stop();
            break;
        case TFitPhase::Settling:
            break;
        case TFitPhase::Ended:
            Finish();
            break;
        }
    }

    QPointer<QWidget> window_;
    TFrameFit fit_;
    QTimer* wait_ = nullptr;
    xcb_atom_t frameExtents_ = XCB_ATOM_NONE;
    xcb_connection_t* watch_ = nullptr; // the fit's own connection to the display
    xcb_window_t watched_ = XCB_WINDOW_NONE;
    bool waitOver_ = false;
    bool answered_ = false;
    bool pending_ = false;
    bool finished_ = false;
    bool asking_ = false; // an ask waits for the toolkit to take in the window system's reports
    TFitRect asked_;
};

} // namespace

void PlaceByOuterBounds(QWidget& window, const QRect& outer) {
    for (TOuterBoundsFit* earlier :
         window.findChildren<TOuterBoundsFit*>(QStringLiteral("OuterBoundsFit"), Qt::FindDirectChildrenOnly))
        earlier->Finish();
    const QMargins frame = FrameOf(window);
    if (FramelessPlatform()) {
        window.resize(std::max(1, outer.width()), std::max(1, outer.height()));
        window.move(outer.topLeft());
        return;
    }
    if (!frame.isNull()) {
        // Shown in its frame: asked for at once, and settled.
        TFitStep step;
        const QWindow* handle = window.windowHandle();
        const TFrameFit fit =
            FitShown(ToFit(outer), ToFit(frame),
                     ToFit(handle != nullptr ? ReportedClientArea(*handle) : window.geometry()), step);
        (new TOuterBoundsFit(window, fit))->Ask(step.Client);
        return;
    }
    // Before the window manager has told a frame: placed by the frame's corner with an estimated
    // frame, then fitted.
    const bool windowManager = WindowManagerRuns();
    const TFrameFit fit = FitBeforeShown(
        ToFit(outer), ToFit(windowManager ? EstimatedFrame(window) : QMargins()), windowManager);
    if (window.isVisible()) {
        AskClientArea(window, ToQt(fit.Asked));
    } else {
        window.resize(fit.Asked.Width, fit.Asked.Height);
        // Before the window is shown its position places its frame (Qt asks the window manager for
        // that).
        window.move(outer.topLeft());
    }
    new TOuterBoundsFit(window, fit);
}

QRect OuterBounds(const QWidget& window) {
    const QMargins frame = FrameOf(window);
    if (window.isMaximized() || window.isFullScreen()) return window.normalGeometry().marginsAdded(frame);
    return window.geometry().marginsAdded(frame);
}
