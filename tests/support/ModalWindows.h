#pragma once
// Watches the modal windows of the window tests as the event loop reports them, with no clock:
// a modal window's show event is answered by a call queued behind it, which the window's own
// event loop (its exec()) delivers, so the callback runs while exec() waits for it.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class TModalWindowWatch : public QObject {
public:
    // Shown: called with each modal window once its loop runs. Closed: called (when given) once a
    // modal window has been hidden, with the modal window that is then on top (or none), from the
    // event loop that goes on.
    explicit TModalWindowWatch(std::function<void(QWidget*)> shown, std::function<void(QWidget*)> closed = {},
                               QObject* parent = nullptr)
        : QObject(parent), shown_(std::move(shown)), closed_(std::move(closed)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~TModalWindowWatch() override {
        if (QApplication::instance() != nullptr) QApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show;
        if ((!shown && event->type() != QEvent::Hide) || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow() || !widget->isModal()) return false;
        if (shown) {
            QPointer<QWidget> window(widget);
            QMetaObject::invokeMethod(
                this,
                [this, window] {
                    if (window && window->isVisible()) shown_(window);
                },
                Qt::QueuedConnection);
        } else if (closed_) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* top = QApplication::activeModalWidget();
                    closed_(top != nullptr && top->isVisible() ? top : nullptr);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void(QWidget*)> shown_;
    std::function<void(QWidget*)> closed_;
};
