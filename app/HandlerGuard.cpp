/*
 * Runs an event handler so that no exception leaves it: any exception becomes a message text
 * passed to ShowExceptionMessage, and the result tells whether the handler finished.
 */
#include "app/HandlerGuard.h"

#include "dataobjects/UniErrors.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

void ShowInErrorBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

} // namespace

// Replaceable, for example by a test; when empty, the message is dropped and RunGuarded still
// returns false.
std::function<void(const QString& message)> ShowExceptionMessage = ShowInErrorBox;

bool RunGuarded(const std::function<void()>& handler) {
    QString message;
    try {
        handler();
        return true;
    } catch (const EUniListError& error) {
        message = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    if (ShowExceptionMessage) ShowExceptionMessage(message);
    return false;
}
