// The toolkit's own dialogs in the program's language: the open and save dialogs and the print
// dialog of the report speak each of the program's languages once the engineer chooses it, and
// English again when English is chosen; a language without the toolkit's translation falls back
// to English, never to the language before.
#include "tests/app/AppTestSupport.h"

#include "app/widgets/ToolkitLanguage.h"
#include "platform/report/ReportPreview.h"
#include "platform/win/FailureLog.h"
#include "project/ProjectDocument.h"
#include "report/PrintPreview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The texts as the toolkit's translations of Debian 12 show them.
struct TDialogTexts {
    const char* command;  // the language command of the main window
    const char* lookIn;   // the file dialog's labels
    const char* fileName; // (the & marks the shortcut letter)
    const char* fileType;
    const char* open;     // its accept button in the open dialog
    const char* save;     // and in the save dialog
    const char* print;    // the print dialog's title
    const char* printAll; // and its choice of all pages
};
// English last: the translation goes when the engineer turns back to English.
const TDialogTexts kDialogTexts[] = {
    {"actSpracheDeutsch", "Suchen in:", "Datei&name:", "Dateien des Typs:", "&Öffnen", "S&peichern",
     "Drucken", "Alles drucken"},
    {"actSpracheFranzoesisch", "Voir dans :", "&Nom de fichier :", "Fichiers de type :", "&Ouvrir",
     "&Enregistrer", "Imprimer", "Imprimer tout"},
    {"actSprachePolnisch", "Szukaj w:", "Nazwa &pliku:", "Pliki rodzaju:", "&Otwórz", "&Zachowaj",
     "Drukowanie", "Drukuj wszystko"},
    {"actSpracheFinnisch", "Lähde:", "Tiedosto&nimi:", "Tiedostotyyppi:", "&Avaa", "&Tallenna", "Tulosta",
     "Tulosta kaikki"},
    {"actSpracheEnglisch", "Look in:", "File &name:", "Files of type:", "&Open", "&Save", "Print",
     "Print all"},
};

QString Label(const QWidget* dialog, const char* name) {
    return FindChild<QLabel>(dialog, QString::fromLatin1(name))->text();
}

class ToolkitLanguage : public ::testing::Test {
protected:
    void TearDown() override {
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    QAction* Action(const char* name) const { return FindChild<QAction>(form, name); }

    // The labels and the accept button of the file dialog the command opens; it is then cancelled.
    struct TFileDialogTexts {
        QString lookIn, fileName, fileType, accept;
    };
    TFileDialogTexts FileDialog(const char* command, QDialogButtonBox::StandardButton accept,
                                const char* screenshot) {
        TFileDialogTexts texts;
        answers.Add([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return false;
            texts = {Label(dialog, "lookInLabel"), Label(dialog, "fileNameLabel"),
                     Label(dialog, "fileTypeLabel"),
                     FindChild<QDialogButtonBox>(dialog, "buttonBox")->button(accept)->text()};
            if (screenshot) Screenshot(dialog, screenshot);
            dialog->reject();
            return true;
        });
        Action(command)->trigger();
        EXPECT_TRUE(answers.Done()) << command << " opened no file dialog";
        answers.Clear();
        return texts;
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

} // namespace

TEST_F(ToolkitLanguage, OpenSaveAndPrintDialogsSpeakTheProgramsLanguage) {
    // The toolkit's translations come with the system's package (scripts/deps.sh installs it);
    // without them this test fails, it is never skipped.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"de", "fr", "pl", "fi"})
        ASSERT_TRUE(
            QFile::exists(QDir(folder).filePath(QStringLiteral("qtbase_%1.qm").arg(QLatin1String(name)))))
            << "the toolkit's translations (Debian package qt6-translations-l10n) are not installed in "
            << folder.toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true));
    // A calculated project, so that the report can be previewed and printed.
    TParameters& doc = *form->Parameters();
    doc.Loads->SetPermanentN(10000);
    doc.Loads->SetVariableVy(5000);
    doc.Loads->SetVariableMy(1000000);
    doc.SetModified(true);
    ASSERT_TRUE(Action("actCalcProject")->isEnabled());
    Action("actCalcProject")->trigger();
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    ASSERT_TRUE(WaitFor(
        [&] { return pages->isTabVisible(pages->indexOf(FindChild<QWidget>(form, "tsResultOverview"))); }));
    // Saved, so that opening asks nothing first.
    answers.ChooseFile(QString::fromStdString((installation.Path() / "dialogs.rzq").string()));
    Action("actSaveProjectAs")->trigger();
    ASSERT_TRUE(answers.Done());
    ASSERT_FALSE(doc.Modified());

    for (const TDialogTexts& r : kDialogTexts) {
        SCOPED_TRACE(r.command);
        Action(r.command)->trigger();

        const std::string screenshot = std::string("toolkit_open_dialog_") + r.command;
        const TFileDialogTexts open =
            FileDialog("actOpenProject", QDialogButtonBox::Open, screenshot.c_str());
        EXPECT_EQ(open.lookIn.toStdString(), r.lookIn);
        EXPECT_EQ(open.fileName.toStdString(), r.fileName);
        EXPECT_EQ(open.fileType.toStdString(), r.fileType);
        EXPECT_EQ(open.accept.toStdString(), r.open);

        const TFileDialogTexts save = FileDialog("actSaveProjectAs", QDialogButtonBox::Save, nullptr);
        EXPECT_EQ(save.lookIn.toStdString(), r.lookIn);
        EXPECT_EQ(save.fileName.toStdString(), r.fileName);
        EXPECT_EQ(save.fileType.toStdString(), r.fileType);
        EXPECT_EQ(save.accept.toStdString(), r.save);

        // The report's print dialog (a printer named for the preview: the test machine may have
        // none, and the preview then says so in place of the dialog).
        QString printTitle, printAll;
        bool printDialogShown = false;
        answers.Add([&](QWidget* modal) {
            auto* preview = qobject_cast<TFormPrintPreview*>(modal);
            if (preview == nullptr) return false;
            preview->PrinterNames = [] { return QStringList{QStringLiteral("test printer")}; };
            answers.Add([&](QWidget* inner) {
                auto* dialog = qobject_cast<QPrintDialog*>(inner);
                if (dialog == nullptr) return false;
                printDialogShown = true;
                printTitle = dialog->windowTitle();
                printAll = FindChild<QRadioButton>(dialog, "printAll")->text();
                Screenshot(dialog, (std::string("toolkit_print_dialog_") + r.command).c_str());
                dialog->reject();
                return true;
            });
            EXPECT_TRUE(WaitFor([&] { return preview->Preview()->PageCount() > 0; }));
            FindChild<QAction>(preview, "actPrint")->trigger();
            preview->reject();
            return true;
        });
        ASSERT_TRUE(Action("actPrintPreview")->isEnabled());
        Action("actPrintPreview")->trigger();
        EXPECT_TRUE(answers.Done());
        answers.Clear();
        EXPECT_TRUE(printDialogShown);
        EXPECT_EQ(printTitle.toStdString(), r.print);
        EXPECT_EQ(printAll.toStdString(), r.printAll);
    }
}

// A language whose translation is missing: the toolkit speaks English, whatever it spoke before,
// and the failure log names the file once; the shorter file name the toolkit's own search would
// fall back to is not taken for the language's.
TEST(ToolkitLanguageFiles, AMissingTranslationFallsBackToEnglish) {
    TestApplication();
    const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFile::exists(system + QStringLiteral("/qtbase_de.qm")))
        << "the toolkit's translations (Debian package qt6-translations-l10n) are not installed";
    TTempFolder folder;
    const QString own = QString::fromStdString(folder.Path().string());
    // German alone, and German once more under the language-less name.
    ASSERT_TRUE(QFile::copy(system + QStringLiteral("/qtbase_de.qm"), own + QStringLiteral("/qtbase_de.qm")));
    ASSERT_TRUE(QFile::copy(system + QStringLiteral("/qtbase_de.qm"), own + QStringLiteral("/qtbase.qm")));

    std::vector<std::string> logged;
    const Win::TFailureSink before =
        Win::SetFailureSink([&](const std::string& line) { logged.push_back(line); });
    struct Row {
        int32_t language;
        bool spoken;
        const char* lookIn;
        size_t logLines; // the failure log's lines so far
    };
    const Row rows[] = {
        {2, true, "Suchen in:", 0}, // German
        {5, false, "Look in:", 1},  // Finnish, not there: English, named
        {2, true, "Suchen in:", 1}, // German again
        {5, false, "Look in:", 1},  // Finnish again: named only once
        {3, true, "Look in:", 1},   // English, the toolkit's own
        {2, true, "Suchen in:", 1}, //
        {1, false, "Look in:", 1},  // no language number
    };
    {
        TToolkitLanguage toolkit(own);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.language);
            EXPECT_EQ(toolkit.Apply(r.language), r.spoken);
            EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), r.lookIn);
            EXPECT_EQ(logged.size(), r.logLines);
        }
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged[0].find(own.toStdString() + "/qtbase_fi.qm"), std::string::npos) << logged[0];
        toolkit.Apply(2);
    }
    // Gone with its owner.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Look in:");
    Win::SetFailureSink(before);
}
