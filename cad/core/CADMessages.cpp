// The framework's message boxes.
#include "cad/core/CADMessages.h"

#include <QApplication>
#include <QMessageBox>

// When this hook is set it takes every message in place of the box.
std::function<void(const std::string&, TCADMessageType)> CADMessageHook;

void ShowCADMessage(const std::string& Text, TCADMessageType Type) {
    if (CADMessageHook) {
        CADMessageHook(Text, Type);
        return;
    }
    // With no hook and no running QApplication, the message is dropped.
    if (!qApp) return;
    const QString t = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    // Only Warning shows the warning box; Error shows the critical box.
    if (Type == TCADMessageType::Warning)
        QMessageBox::warning(nullptr, QString(), t, QMessageBox::Ok);
    else
        QMessageBox::critical(nullptr, QString(), t, QMessageBox::Ok);
}
