/*
 * Runs commands and event handlers so that no exception reaches Qt's event loop. RunGuarded
 * catches any thrown value and turns it into a message. It hands that message to a replaceable
 * display function, which by default shows a critical message box over the active window.
 */
#include "app/widgets/HandlerGuard.h"

#include "dataobjects/UniErrors.h"
#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

void ShowInErrorBox(const QString& message) {
    // The program's name may carry the project file's.
    ShowPlainMessageBox(QApplication::activeWindow(), QMessageBox::Critical,
                        PlainWindowTitle(QApplication::applicationDisplayName()), message);
}

std::function<void(const QString& message)> ShowExceptionMessage = ShowInErrorBox;

bool RunGuarded(const std::function<void()>& handler) {
    // The global is read at each call, so a replacement installed later (as tests do) is used by
    // every later guarded call.
    return RunGuarded(handler, ShowExceptionMessage);
}

bool RunGuarded(const std::function<void()>& handler,
                const std::function<void(const QString& message)>& showMessage) {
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
    // With an empty showMessage the message is dropped, but the result is still false.
    if (showMessage) showMessage(message);
    return false;
}
