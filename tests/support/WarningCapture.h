#pragma once
// Collects the Qt warnings issued while it lives, in order; the handler that was installed
// before is put back when it goes.

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

class TWarningCapture {
public:
    TWarningCapture() : FPrevious(qInstallMessageHandler(&Handle)) { Current() = this; }
    ~TWarningCapture() {
        Current() = nullptr;
        qInstallMessageHandler(FPrevious);
    }
    TWarningCapture(const TWarningCapture&) = delete;
    TWarningCapture& operator=(const TWarningCapture&) = delete;

    std::vector<std::string> Warnings;

private:
    static TWarningCapture*& Current() {
        static TWarningCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && Current()) Current()->Warnings.push_back(text.toStdString());
    }
    QtMessageHandler FPrevious;
};
