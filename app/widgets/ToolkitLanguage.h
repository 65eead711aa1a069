#pragma once
// The toolkit's own texts in the program's language: what Qt builds itself (the file dialog's
// "Look in:" and "File name:", the print dialog, the edit fields' context menus) is translated by
// the toolkit's translation of its base module, qtbase_<xx>.qm in Qt's translations folder, which
// the system's package installs.

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class QTranslator;

class TToolkitLanguage {
public:
    // Translations are looked for in folder; empty: Qt's own translations folder.
    explicit TToolkitLanguage(QString folder = QString());
    // The translation installed last leaves the application.
    ~TToolkitLanguage();
    TToolkitLanguage(const TToolkitLanguage&) = delete;
    TToolkitLanguage& operator=(const TToolkitLanguage&) = delete;

    // Puts the toolkit into the language number 2..9: its translation is installed on the
    // application in place of the one before. English is the toolkit's own; a language whose
    // translation is missing or unreadable installs none, so the toolkit speaks English (not the
    // language before), and the failure log names the file once per language. True when the
    // toolkit speaks the language. The language applied last does nothing again.
    bool Apply(int32_t languageNumber);

private:
    QString folder_;
    std::unique_ptr<QTranslator> translator_;
    int32_t language_ = -1;
    bool spoken_ = false;
    QSet<int32_t> missingNamed_;
};
