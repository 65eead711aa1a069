#include "app/widgets/ToolkitLanguage.h"

#include "app/core/LanguageChoice.h"
#include "platform/win/FailureLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

TToolkitLanguage::TToolkitLanguage(QString folder)
    : folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder)) {}

TToolkitLanguage::~TToolkitLanguage() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

bool TToolkitLanguage::Apply(int32_t languageNumber) {
    if (languageNumber == language_) return spoken_;
    language_ = languageNumber;
    // The language before goes first: where the new one has no translation, the toolkit's
    // English is nearer to the program's language than the one the engineer left.
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    const char* name = ToolkitLanguageName(languageNumber);
    spoken_ = name != nullptr && std::strcmp(name, "en") == 0;
    if (name == nullptr || spoken_) return spoken_;

    // The file itself, by its full name: the loader's own search would take a shorter name
    // (qtbase.qm) where the language's file is missing.
    const QString file = QDir(folder_).filePath(QStringLiteral("qtbase_%1.qm").arg(QLatin1String(name)));
    auto translator = std::make_unique<QTranslator>();
    if (!QFileInfo(file).isFile() || !translator->load(file)) {
        if (!missingNamed_.contains(languageNumber)) {
            missingNamed_.insert(languageNumber);
            Win::LogFailure("The toolkit's translation " + file.toStdString() +
                            " is missing or unreadable: its own dialogs stay English in this language");
        }
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
    spoken_ = true;
    return true;
}
