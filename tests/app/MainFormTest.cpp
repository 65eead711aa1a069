// The main window on a temporary copy of the sample installation: start-up checks, language
// choice and switch, window texts, project states, close query, start-up picture, about box,
// info window and colours.

#include "tests/app/AppTestSupport.h"
#include "tests/support/ShownText.h"

#include "app/core/InstallationCheck.h"
#include "app/core/LanguageChoice.h"
#include "app/core/WindowPlacement.h"
#include "app/dialogs/AboutForm.h"
#include "app/dialogs/ColorDesignForm.h"
#include "app/dialogs/QuelvoAdd.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/HandlerGuard.h"
#include "app/widgets/InfoFenster.h"
#include "app/widgets/WidePicCombo.h"
#include "dataobjects/UniErrors.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/Registry.h"
#include "project/Cause.h"
#include "project/ColorParameters.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Tests the main window against a temporary installation: its start-up checks, language loading
// and switching, window texts, project states, close query, start-up picture, about box, info
// window, colours and error boxes. The fixture gives each test a fresh application, installation,
// message recorder and queue of modal answers, and Create builds the window on the recorder's
// services. Settings a test needs are saved through a TParameters before Create, and answers to
// modal windows must be queued before the call that raises them. TearDown destroys the window
// first and then checks that every queued answer was used. Find, Caption and Hint look controls up
// by object name, so a renamed control shows up as a null or as a "(no control ...)" text.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    void TearDown() override {
        // The window is destroyed before the count, so a modal raised while it goes down can still
        // take its answer; a leftover answer means a test queued a box or dialog that never came.
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    TformQuelvoDuebelMain& Create() {
        // The new window is built before the assignment destroys any earlier one, so for a moment
        // both exist; tests that start several windows reset the old one first.
        form = std::make_unique<TformQuelvoDuebelMain>(recorder.Services());
        return *form;
    }
    template <class T = QObject> T* Find(const char* name) const {
        // Searches the window's whole child tree by object name and returns null when no child of
        // type T has that name; needs a window made by Create.
        return form->findChild<T*>(QString::fromUtf8(name));
    }
    // Switches the language with its command of the language menu (the command's data is the
    // language number).
    void ChooseLanguage(int number) const {
        QAction* command = nullptr;
        // The last command whose name starts with "actSprache" and whose data equals the number
        // wins; hidden commands are included, so a language whose file did not load can still be
        // triggered.
        for (QAction* action : form->findChildren<QAction*>())
            if (action->objectName().startsWith(QStringLiteral("actSprache")) &&
                action->data().toInt() == number)
                command = action;
        // An ASSERT here only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
        ASSERT_NE(command, nullptr) << "no language command " << number;
        command->trigger();
    }
    QString Caption(const char* name) const {
        QObject* control = Find(name);
        // The casts go from the particular kinds to plain widgets; menus, group boxes, buttons and
        // labels are widgets too, so the widget branch must come last.
        if (auto* action = qobject_cast<QAction*>(control)) return action->text();
        if (auto* menu = qobject_cast<QMenu*>(control)) return menu->title();
        if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
        // Any other widget is taken for a page of pageControlMain; for a widget that is not one of
        // its pages indexOf gives -1 and tabText then returns an empty string.
        if (auto* page = qobject_cast<QWidget*>(control))
            return FindChild<QTabWidget>(form, "pageControlMain")
                ->tabText(FindChild<QTabWidget>(form, "pageControlMain")->indexOf(page));
        // A name with no control gives a text that names it, so the comparison fails with a
        // readable value instead of a null dereference.
        return QStringLiteral("(no control %1)").arg(QString::fromUtf8(name));
    }
    QString Hint(const char* name) const {
        QObject* control = Find(name);
        // An action's tooltip is read from the action itself, not from any button shown for it, so
        // actions are checked before widgets.
        if (auto* action = qobject_cast<QAction*>(control)) return action->toolTip();
        if (auto* widget = qobject_cast<QWidget*>(control)) return widget->toolTip();
        return QStringLiteral("(no control)");
    }
    // What a message box of the start showed: its caption, its text and its buttons' captions.
    struct TShownBox {
        // Stays empty when no matching box appeared, since only the answer queued by
        // AnswerMessageBox fills it.
        QString Caption, Message;
        QStringList Buttons;
    };
    // Answers the next message box of the language's own (its OK button pressed), kept in shown.
    void AnswerMessageBox(TShownBox& shown) {
        // The lambda holds shown by reference: the caller's TShownBox must outlive the creation of
        // the window that raises the box.
        answers.Add([&shown](QWidget* modal) {
            auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("OK"));
            auto* label = modal->findChild<QLabel*>(QStringLiteral("Message"));
            // A modal without both the "OK" button and the "Message" label is not claimed and
            // shown stays as it was.
            if (ok == nullptr || label == nullptr) return false;
            shown.Caption = modal->windowTitle();
            shown.Message = label->text();
            // Only visible buttons are listed, so the list is what the user could press; the
            // one-entry lists expected later rest on this.
            for (const QAbstractButton* button : modal->findChildren<QAbstractButton*>())
                if (button->isVisible()) shown.Buttons << button->text();
            // The click comes last because it closes the box, after everything has been read from
            // it.
            ok->click();
            return true;
        });
    }
    static std::filesystem::path Built(const std::string& lang) {
        // The library as built, outside the installation, is the intact source each damage is made
        // from; for "fin" it is QuelvoResources_fin.so in the build's binary folder.
        return std::filesystem::path(QUELVO_BIN_DIR) / ("QuelvoResources_" + lang + ".so");
    }
    // Ends a check in a child process: the window closes and the child's installation goes (the
    // child ends without the fixture's clean-up). Returns the failures.
    std::string Finish(const std::string& failures) {
        // The window is destroyed before its installation folder is removed.
        form.reset();
        std::error_code ec;
        // The error_code overload never throws, so a folder that cannot be removed does not end
        // the child with an exception; the outcome is ignored and the failures text is passed on
        // unchanged.
        std::filesystem::remove_all(installation.Path(), ec);
        return failures;
    }
    std::vector<int> VisibleTabs() const {
        // Collects the indexes of the visible tabs of pageControlMain; the list is empty while no
        // project is open, as the project-state test expects.
        std::vector<int> tabs;
        for (int i = 0; i < FindChild<QTabWidget>(form, "pageControlMain")->count(); ++i)
            if (FindChild<QTabWidget>(form, "pageControlMain")->isTabVisible(i)) tabs.push_back(i);
        return tabs;
    }

    // Members are built in declaration order and destroyed in reverse: the application first and
    // last, the window, declared last, first, before the recorder whose services it holds and the
    // answers.
    TTestApplicationFirst application; // before the members that need it
    TTestInstallation installation;
    TMessageRecorder recorder;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

// ---- installation check ----------------------------------------------------------------------

TEST_F(MainForm, EachMissingFileStopsTheStartWithItsMessage) {
    // One row per file taken away: Removed is a path below the shared folder, Message the expected
    // English cause, and Library, when set, the file name the message's second line must carry.
    struct TCase {
        const char* Removed; // under "Quelvo Shared"
        const char16_t* Message;
        const char* Library; // a calculation library is named below the message with its folder
    };
    // The cause texts live in strings that outlive the table, because the rows keep only pointers
    // into them.
    const std::u16string noDatabase = CauseEnglish(CauseText::NoDatabase);
    const std::u16string noCalcModule = CauseEnglish(CauseText::NoCalcModule);
    const TCase cases[] = {{"data/QuelvoAnchors.db", noDatabase.c_str(), nullptr},
                           {"data/profiles.db", noDatabase.c_str(), nullptr},
                           {"DLL/Quelvo_SK.so", noCalcModule.c_str(), "Quelvo_SK.so"},
                           {"DLL/Quelvo_EURO.so", noCalcModule.c_str(), "Quelvo_EURO.so"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Removed);
        const std::filesystem::path file = installation.Shared() / c.Removed;
        // Renamed rather than deleted so the end of the iteration can bring it back;
        // "data/profiles.db" becomes "data/profiles.db.kept" for one case only.
        const std::filesystem::path kept = file.string() + ".kept";
        std::filesystem::rename(file, kept);
        TShownBox shown;
        // Queued before Create, since the box is raised while the window is being built.
        AnswerMessageBox(shown);
        Create();
        EXPECT_FALSE(form->Started());
        EXPECT_EQ(form->Parameters(), nullptr);
        EXPECT_TRUE(answers.Done());
        // The failure comes as a box with an OK button, never through the plain message channel.
        EXPECT_TRUE(recorder.plain.empty());
        const QString message = QString::fromStdU16String(c.Message);
        if (c.Library == nullptr) {
            EXPECT_EQ(shown.Message, message);
        } else {
            // With a calculation library the message has exactly two lines: the cause, then a line
            // naming the library and the DLL folder followed by "/".
            const QStringList lines = shown.Message.split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 2) << shown.Message.toStdString();
            EXPECT_EQ(lines[0], message);
            EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.Library))) << lines[1].toStdString();
            EXPECT_TRUE(
                lines[1].contains(QString::fromStdString((installation.Shared() / "DLL").string() + "/")))
                << lines[1].toStdString();
        }
        EXPECT_TRUE(form->close()) << "a window that never started closes without questions";
        form.reset();
        // A window that never started leaves no settings file behind, even after its close.
        EXPECT_FALSE(std::filesystem::exists(installation.SettingsFile()));
        std::filesystem::rename(kept, file);
    }
}

TEST_F(MainForm, NoLanguageLibraryStopsTheStart) {
    // All five installed language libraries go, so no language can load at all.
    for (const char* code : {"deu", "eng", "fin", "fra", "pol"})
        std::filesystem::remove(installation.Bin() / (std::string("QuelvoResources_") + code + ".so"));
    Create();
    EXPECT_FALSE(form->Started());
    // Without any language the start reports through the plain channel, exactly once, with the
    // fixed kNoLanguageMessage text.
    ASSERT_EQ(recorder.plain.size(), 1u);
    EXPECT_EQ(recorder.plain[0], QString::fromStdU16String(kNoLanguageMessage));
}

// An installation record that vouches for nothing (missing, empty, oversized, unreadable, all
// garbage) stops the start with a message that names it, though every library is intact: said
// whole in the settings' language though no language library can be trusted, the record's fault
// as much as the words that follow it.
TEST_F(MainForm, AnUnusableInstallationRecordStopsTheStartAndIsNamed) {
    // The intact record is read first so each row can put it back after spoiling it.
    const std::string record = ReadTextFile(installation.Record());
    const std::string path = installation.Record().string();
    struct TRow {
        const char* what;
        // The language saved into the settings before the start; the message must be in it.
        int32_t language; // the settings'
        int32_t fault;
        // Changes the record in place for its row; the rows run in table order on the same
        // installation.
        std::function<void()> spoil;
        const char16_t* starts; // the message's first words
    } rows[] = {
        {"missing", 8, CauseText::RecordMissing, [&] { std::filesystem::remove(installation.Record()); },
         u"Le registre d'installation "},
        {"empty", 3, CauseText::RecordWithoutEntry, [&] { WriteTextFile(installation.Record(), ""); },
         u"The installation record "},
        {"all garbage", 7, CauseText::RecordWithoutEntry,
         [&] { WriteTextFile(installation.Record(), "garbage\n"); }, u"Rejestr instalacji "},
        {"250 MB", 2, CauseText::RecordTooLarge,
         [&] { WriteSparseFile(installation.Record(), record, uintmax_t(250) << 20); },
         u"Das Installationsverzeichnis "},
        {"a folder", 5, CauseText::RecordUnreadable,
         [&] {
             // The record's path is replaced by a folder of the same name: the path exists but
             // cannot be read as a file.
             std::filesystem::remove(installation.Record());
             std::filesystem::create_directory(installation.Record());
         },
         u"Asennustietuetta "},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        {
            // Each row saves its own language before the window is created, in a scope of its own
            // so the TParameters is gone before Create.
            TParameters settings;
            settings.Settings->SetLanguage(row.language);
            ASSERT_TRUE(settings.SaveSettings());
        }
        row.spoil();
        // Messages of earlier rows are cleared so this row's single message is counted alone.
        recorder.plain.clear();
        Create();
        EXPECT_FALSE(form->Started());
        ASSERT_EQ(recorder.plain.size(), 1u);
        // The expected text comes from the built-in start texts of the row's language, not from
        // any library: the fault sentence with the record's path, one space, then the
        // untrusted-installation sentence.
        const TCauseTexts texts = BuiltInStartTexts(row.language);
        EXPECT_EQ(recorder.plain[0],
                  QString::fromStdU16String(SayCause(texts, row.fault, {path}) + u" " +
                                            SayCause(texts, CauseText::UntrustedInstallation)));
        // The literal first words check the language directly: row 8 must open with the French
        // words, so a message in another language fails even when both sides of the comparison
        // above were built alike.
        EXPECT_TRUE(recorder.plain[0].startsWith(QString::fromStdU16String(row.starts)))
            << recorder.plain[0].toStdString();
        EXPECT_TRUE(recorder.plain[0].contains(QString::fromStdString(path)))
            << recorder.plain[0].toStdString();
        form.reset();
        // remove_all clears the path whatever the row left there, a file or the folder of the last
        // row, before the intact record is written back.
        std::filesystem::remove_all(installation.Record());
        WriteTextFile(installation.Record(), record);
    }
}

TEST_F(MainForm, MissingCommonFilesFolderIsNotInstalled) {
    // The machine hive in the program folder is replaced by one holding only the setup language,
    // dword 3; with that alone the start stops with the English missing-database cause.
    WriteTextFile(installation.Bin() / "machine.reg",
                  "[Software\\Quelvo Oy]\n\"SetupLanguage\"=dword:00000003\n");
    TShownBox shown;
    AnswerMessageBox(shown);
    Create();
    EXPECT_FALSE(form->Started());
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(shown.Message, QString::fromStdU16String(CauseEnglish(CauseText::NoDatabase)));
}

// A start that stops once a language is loaded (no catalogue, no calculation library) says so in
// the message box of every other box of the start: the language's error caption and its one
// button, whatever language the settings name.
TEST_F(MainForm, TheMissingDatabaseBoxIsTheLanguagesErrorBox) {
    // Each row: the settings' language, the caption the box must show and the caption of its only
    // button.
    const struct {
        int32_t Language;
        const char16_t* Caption;
        const char16_t* Button;
    } rows[] = {{2, u"Fehler", u"Ok"},
                {3, u"Error", u"Ok"},
                {5, u"Virhe", u"Ok"},
                {7, u"Błąd", u"Ok."},
                {8, u"Erreur", u"Valider"}};
    // The catalogue is moved away once for all rows, so every start stops at the same point.
    const std::filesystem::path database = installation.Shared() / "data" / "QuelvoAnchors.db";
    std::filesystem::rename(database, database.string() + ".kept");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Language);
        {
            TParameters settings;
            settings.Settings->SetLanguage(row.Language);
            ASSERT_TRUE(settings.SaveSettings());
        }
        TShownBox shown;
        AnswerMessageBox(shown);
        Create();
        EXPECT_FALSE(form->Started());
        EXPECT_TRUE(answers.Done());
        EXPECT_TRUE(recorder.plain.empty());
        EXPECT_EQ(shown.Caption, QString::fromStdU16String(row.Caption));
        // The list holds visible buttons only, so equality with a one-entry list proves the box
        // offered a single button.
        EXPECT_EQ(shown.Buttons, QStringList{QString::fromStdU16String(row.Button)});
        EXPECT_EQ(shown.Message, QString::fromStdU16String(LanguageLoader->GetText(CauseText::NoDatabase)));
        // Guards the comparison above: an empty text on both sides would otherwise pass it.
        EXPECT_NE(LanguageLoader->GetText(CauseText::NoDatabase), u"");
        form.reset();
    }
}

// What the start says of the installation and of the custom catalogue is said in the settings'
// language (its caption too), not in that of the first language library that loads (German).
TEST_F(MainForm, TheStartsMessagesAreInTheSettingsLanguage) {
    const std::filesystem::path design = installation.Shared() / "DLL" / "Quelvo_EURO.so";
    const std::filesystem::path custom = installation.Shared() / "data" / "CustomAnchors.db";
    {
        // A user-defined anchor that claims the installed anchors' key is refused at the start.
        TUniversalList list;
        // A list of one record, number 11 with key 0, saved as the custom catalogue; the expected
        // refusal names that key as "0".
        TUniversalObject* rec = list.Add(11, 0, 0, "record 11");
        rec->Key = 0;
        rec->SetWideString(u"Custom anchor", 1);
        rec->SetBoolean(true, 64);
        ASSERT_TRUE(list.SaveToFile(custom.string(), true, "", false, 0));
    }
    // Reads from whatever language is loaded at the time of the call, so each expected text
    // follows the start just made.
    const auto texts = [](int32_t id) { return LanguageLoader->GetText(id); };
    // The loader's code is one below the settings' number: language 7 loads code 6.
    for (const int language : {7, 3, 5}) {
        SCOPED_TRACE(language);
        {
            TParameters settings;
            settings.Settings->SetLanguage(language);
            ASSERT_TRUE(settings.SaveSettings());
        }
        // A missing calculation library stops the start: named in the settings' language.
        std::filesystem::rename(design, design.string() + ".kept");
        TShownBox shown;
        AnswerMessageBox(shown);
        Create();
        EXPECT_FALSE(form->Started());
        EXPECT_EQ(form->Parameters(), nullptr);
        EXPECT_EQ(LanguageLoader->LanguageCode(), language - 1);
        EXPECT_TRUE(answers.Done());
        // Two lines joined by "\n": the missing-module cause, then the missing-library cause with
        // the library's name and its folder; parent_path() / "" gives that folder with a trailing
        // separator.
        EXPECT_EQ(shown.Message, QString::fromStdU16String(
                                     SayCause(texts, CauseText::NoCalcModule) + u"\n" +
                                     SayCause(texts, CauseText::LibraryMissing,
                                              {"Quelvo_EURO.so", (design.parent_path() / "").string()})));
        EXPECT_EQ(shown.Caption, QString::fromStdU16String(LanguageLoader->GetText(TextId::CaptionError)));
        // No word of the first library to load may leak into the message.
        EXPECT_FALSE(shown.Message.contains(QStringLiteral("fehlt"))) << shown.Message.toStdString();
        // The headline too: English only under English settings.
        EXPECT_EQ(shown.Message.startsWith(QString::fromStdU16String(CauseEnglish(CauseText::NoCalcModule))),
                  language == 3)
            << shown.Message.toStdString();
        form.reset();
        std::filesystem::rename(design.string() + ".kept", design);

        // The custom catalogue's refusal, under the error caption of that language.
        QString caption, message;
        // A second answer for the custom catalogue's refusal box, read like AnswerMessageBox's but
        // without the buttons.
        answers.Add([&](QWidget* modal) {
            auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("OK"));
            auto* label = modal->findChild<QLabel*>(QStringLiteral("Message"));
            if (ok == nullptr || label == nullptr) return false;
            caption = modal->windowTitle();
            message = label->text();
            ok->click();
            return true;
        });
        Create();
        // Unlike the first start this one goes on: the refusal is reported and the window still
        // starts.
        ASSERT_TRUE(form->Started());
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(LanguageLoader->LanguageCode(), language - 1);
        EXPECT_EQ(caption, QString::fromStdU16String(LanguageLoader->GetText(TextId::CaptionError)));
        // The anchor's title, built as UTF-8 from the number 11 and the record's name, becomes the
        // first argument of the installed-key cause with "0" and "1".
        const std::string title = SayCauseUtf8(texts, CauseText::AnchorTitle, {"11", "Custom anchor"});
        // The two lines are joined by "\r\n" here, unlike the "\n" of the missing-library message.
        EXPECT_EQ(message, QString::fromStdU16String(
                               SayCause(texts, CauseText::CustomRecordsRefused, {custom.string()}) + u"\r\n" +
                               SayCause(texts, CauseText::RecordInstalledKey, {title, "0", "1"})));
        form.reset();
    }
}

// ---- language choice ----------------------------------------------------------------------------

TEST_F(MainForm, WithoutSettingsTheSetupLanguageIsUsed) {
    Create();
    ASSERT_TRUE(form->Started());
    // With no settings file the language comes from the installation's setup, 3, and no box is
    // shown.
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 3);
    EXPECT_EQ(FindChild<QAction>(form, "actNewProject")->text(), QStringLiteral("New project"));
    EXPECT_TRUE(answers.Messages().empty());
    // Only the installed languages' commands show.
    EXPECT_TRUE(FindChild<QAction>(form, "actSpracheDeutsch")->isVisible());
    EXPECT_TRUE(FindChild<QAction>(form, "actSpracheEnglisch")->isVisible());
    EXPECT_TRUE(FindChild<QAction>(form, "actSpracheFinnisch")->isVisible());
    EXPECT_TRUE(FindChild<QAction>(form, "actSprachePolnisch")->isVisible());
    EXPECT_TRUE(FindChild<QAction>(form, "actSpracheFranzoesisch")->isVisible());
    // Commands of languages with no installed library stay hidden.
    EXPECT_FALSE(FindChild<QAction>(form, "actSpracheRussisch")->isVisible());
    EXPECT_FALSE(FindChild<QAction>(form, "actSpracheSchwedisch")->isVisible());
    EXPECT_FALSE(FindChild<QAction>(form, "actSpracheLitauisch")->isVisible());
}

TEST_F(MainForm, MissingSettingsLanguageFallsBackToTheSetupLanguageWithTheNote) {
    // A second installation with the five libraries and setup language 7; the settings then name
    // 4, which has no library.
    TTestInstallation polishSetup({"deu", "eng", "fin", "fra", "pol"}, 7);
    {
        TParameters settings;
        settings.Settings->SetLanguage(4); // Russian, not installed
        ASSERT_TRUE(settings.SaveSettings());
    }
    // The note comes as a box with OK, so its answer is queued before the start.
    answers.Press("OK");
    Create();
    ASSERT_TRUE(form->Started());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0], QString::fromStdU16String(kLanguageFallbackNote));
    // The fallback is written into the settings: 7 from the setup, loader code 6, and the window's
    // texts in that language.
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 7);
    EXPECT_EQ(LanguageLoader->LanguageCode(), 6);
    EXPECT_EQ(FindChild<QAction>(form, "actNewProject")->text(), QStringLiteral("Nowy projekt"));
}

// German is tried first; when its file is damaged in any way, English loads and the settings'
// language (English by setup) applies, with no note. Each start runs in a child process, so a
// library that takes the program down fails its row.
TEST_F(MainForm, ABrokenFirstLanguageLibraryIsPassedOver) {
    // Child processes are made in gtest's threadsafe style, which re-runs the test binary instead
    // of forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const damaged_libraries::TDamage& damage : damaged_libraries::Damages()) {
        SCOPED_TRACE(damage.what);
        // Each damage writes a broken copy of the built German library over the installed one.
        ASSERT_TRUE(damage.make(Built("deu"), installation.Bin() / "QuelvoResources_deu.so"));
        damaged_libraries::ExpectSurvives([this] {
            std::string failures;
            Create();
            // A start that fails ends the child at once through Finish; otherwise failures are
            // collected as text so one row can report all of them.
            if (!form->Started()) return Finish("the program did not start\n");
            if (!answers.Messages().empty()) failures += "a message was shown\n";
            if (FindChild<QAction>(form, "actNewProject")->text() != QStringLiteral("New project"))
                failures += "the texts are not English\n";
            // A German library that did not load must not be offered in the language menu.
            if (FindChild<QAction>(form, "actSpracheDeutsch")->isVisible()) failures += "German is offered\n";
            return Finish(failures);
        });
    }
}

// A settings language whose file is damaged in any way (no library, cut short, for another
// machine, overwritten inside) is treated as missing: the note, and the setup language. Each
// start runs in a child process, so a library that takes the program down fails its row.
TEST_F(MainForm, ASettingsLanguageThatDoesNotLoadGivesTheNoteOfAMissingOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const damaged_libraries::TDamage& damage : damaged_libraries::Damages()) {
        SCOPED_TRACE(damage.what);
        // The same damages, now to the Finnish library named by the settings.
        ASSERT_TRUE(damage.make(Built("fin"), installation.Bin() / "QuelvoResources_fin.so"));
        damaged_libraries::ExpectSurvives([this] {
            std::string failures;
            {
                TParameters settings;
                settings.Settings->SetLanguage(5); // its file is there, but does not load
                if (!settings.SaveSettings()) return Finish("the settings were not saved\n");
            }
            answers.Press("OK");
            Create();
            if (!form->Started()) return Finish("the program did not start\n");
            // Exactly one message must have been shown, and it must be the fallback note.
            if (answers.Messages().size() != 1 ||
                answers.Messages().back() != QString::fromStdU16String(kLanguageFallbackNote))
                failures += "not the one note of a missing language\n";
            // This installation's setup language is English, 3, so the fallback lands there.
            if (form->Parameters()->Settings->GetLanguage() != 3)
                failures += "the settings' language is not English\n";
            if (FindChild<QAction>(form, "actNewProject")->text() != QStringLiteral("New project"))
                failures += "the texts are not English\n";
            if (FindChild<QAction>(form, "actSpracheFinnisch")->isVisible())
                failures += "Finnish is offered\n";
            return Finish(failures);
        });
    }
}

// The library of the language in use cut short in place while the program runs (what a copy
// over it does first): the window keeps its texts through a new project and page changes, and
// choosing the language again takes the bytes checked at the start, never the cut file. In a
// child process, so that a fault fails the test.
TEST_F(MainForm, ALanguageLibraryCutShortWhileTheProgramRunsKeepsItsTexts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        TParameters settings;
        settings.Settings->SetLanguage(5); // Finnish
        ASSERT_TRUE(settings.SaveSettings());
    }
    damaged_libraries::ExpectSurvives([this] {
        std::string failures;
        Create();
        // Finnish must be the loaded language, code 4 for settings 5, before the file is touched.
        if (!form->Started() || LanguageLoader->LanguageCode() != 4) return Finish("Finnish did not start\n");
        const QString newProject = FindChild<QAction>(form, "actNewProject")->text();
        // Text 30040 is kept as the reference for every later comparison.
        const std::u16string anchorText = LanguageLoader->GetText(30040);
        // The file is cut to its first 4096 bytes in place while the program keeps running.
        std::filesystem::resize_file(installation.Bin() / "QuelvoResources_fin.so", 4096);
        FindChild<QAction>(form, "actNewProject")->trigger();
        QTabWidget* pages = FindChild<QTabWidget>(form, "pageControlMain");
        // Each page is made current once after the cut, with the new project open.
        for (int i = 0; i < pages->count(); ++i) pages->setCurrentIndex(i);
        if (FindChild<QAction>(form, "actNewProject")->text() != newProject)
            failures += "a window text changed\n";
        if (LanguageLoader->GetText(30040) != anchorText) failures += "a text changed\n";
        // Triggers every matching command rather than the first and returns the language the
        // settings then hold, so a refused switch shows as the old number.
        const auto choose = [this](int number) {
            for (QAction* action : form->findChildren<QAction*>())
                if (action->objectName().startsWith(QStringLiteral("actSprache")) &&
                    action->data().toInt() == number)
                    action->trigger();
            return form->Parameters()->Settings->GetLanguage();
        };
        if (choose(3) != 3) failures += "English does not load\n";
        // Returning to Finnish must give the same text as before the cut, the bytes checked at the
        // start and not the 4096-byte file.
        if (choose(5) != 5 || LanguageLoader->GetText(30040) != anchorText)
            failures += "Finnish does not come back as it was checked\n";
        // No error box may have been raised by the cut file at any step.
        if (!recorder.errors.empty()) failures += "a message was shown\n";
        return Finish(failures);
    });
}

// Told once the window is up, under the error caption of the language the window then has
// (English, the setup language), not that of the first language tried (German).
TEST_F(MainForm, AnUnreadableSettingsFileIsReportedOnceAndTheDefaultsApply) {
    // A settings file whose content is not in the settings format.
    WriteTextFile(installation.SettingsFile(), "this is no settings file");
    QString caption;
    // Takes any modal with an OK button and keeps its caption.
    answers.Add([&](QWidget* modal) {
        auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("OK"));
        if (ok == nullptr) return false;
        caption = modal->windowTitle();
        ok->click();
        return true;
    });
    Create();
    ASSERT_TRUE(form->Started());
    // Pending events run first, to show the report does not come before the window is shown.
    QApplication::processEvents();
    EXPECT_TRUE(answers.Messages().empty());
    form->show();
    // The box comes only after show; the wait allows up to 30000 ms for it to be answered.
    ASSERT_TRUE(WaitFor([&] { return answers.Done(); }, 30000));
    EXPECT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 3);
    EXPECT_EQ(caption, QString::fromStdU16String(LanguageLoader->GetText(TextId::CaptionError)));
    // The caption must not be the German one, the first language tried.
    EXPECT_NE(caption, QStringLiteral("Fehler"));
    form->close();
    // The close request wrote a good file.
    TParameters reread;
    // The reread succeeds, so the close replaced the garbage with a readable file.
    EXPECT_TRUE(reread.LoadSettings());
}

// ---- window texts -------------------------------------------------------------------------------

struct TTextRow {
    // One control's expected texts under the number library: Caption for its text or title, Hint
    // for its tooltip.
    const char* Control;
    const char* Caption; // nullptr: not checked
    const char* Hint;    // nullptr: not checked
};

// The identifiers each control shows, as the number library answers them.
const TTextRow kTextRows[] = {
    {"cbBemessungswerte", "30025", nullptr},
    {"cbForceSymDuebelanordnung", "200033", "200034"},
    {"cbPerspektivischeDarstellung", "perspektivische Darstellung", nullptr},
    {"cbLastenAnzeigen", "200042", nullptr},
    {"cbMaszeAnzeigen", "200043", nullptr},
    {"actNewProject", "150007", "150007"},
    {"actOpenProject", "160001", "160001"},
    {"actSaveProject", "200001", "200001"},
    {"actSaveProjectAs", "200002", "200002"},
    {"actCloseProject", "200003", "200003"},
    {"actPrintPreview", "50029", "50029"},
    {"actCalcProject", "30029", "30029"},
    {"actExitProgram", "30013", "30013"},
    {"actGoToWebsite", "80008", "80008"},
    {"actShowAboutDialog", "220002...", "220002..."},
    {"actSpracheDeutsch", "50016", nullptr},
    {"actSpracheEnglisch", "60010", nullptr},
    {"actSpracheRussisch", "190030", nullptr},
    {"actSpracheFinnisch", "70005", nullptr},
    {"actSpracheSchwedisch", "200006", nullptr},
    {"actSprachePolnisch", "170025", nullptr},
    {"actSpracheFranzoesisch", "70010", nullptr},
    {"actSpracheLitauisch", "130008", nullptr},
    {"actShowCustomDuebel", "60002", "90012"},
    {"actSelectAll", "20019", "90016"},
    {"actSelectNone", "120003", "90017"},
    {"actViewInfoFenster", "100006", nullptr},
    {"actOptimizeColumnWidth", "160005", "160005"},
    {"actInternetUpdate", "100011", "100011"},
    {"actShowVerzinkteDuebel", "270001", "90011"},
    {"actShowEdelstahlDuebel", "20001", "90010"},
    {"actShowHCRDuebel", "HCR", "90053"},
    {"actShowAlleDuebelKategorien", "20018", nullptr},
    {"actShowSpreizduebel", "200016", nullptr},
    {"actShowVerbundduebel", "230010", nullptr},
    {"actShowHinterschnittduebel", "90013", nullptr},
    {"actShowSonstigeDuebel", "200009", nullptr},
    {"tbShowDuebelKategorien", "210002", "90008"},
    {"actZoomAlles", nullptr, "80001"},
    {"actZoomIn", nullptr, "230012"},
    {"actZoomOut", nullptr, "230013"},
    {"actZoomPan", nullptr, "230014"},
    {"actZoomOriginal", nullptr, "170014"},
    {"actZoomAnkerplatte", nullptr, "20040"},
    {"actZoomFenster", nullptr, "30030"},
    {"actZoomRotate", nullptr, "190029"},
    {"cbDuebelDurchmesser", nullptr, "90009"},
    {"tbSprachauswahl", nullptr, "90018"},
    {"tsProjectInfo", "170021", nullptr},
    {"tsTableInput", "150014", nullptr},
    {"tsGraphicInput", "80009", nullptr},
    {"tsShortResult", "120025", nullptr},
    {"tsResultOverview", "60011", nullptr},
    {"menuItemProject", "170021", nullptr},
    {"menuItemView", "20032", nullptr},
    {"menuItemSprache", "200015", nullptr},
    {"menuItemInfo", "100003", nullptr},
    {"menuItemLastOpenFiles", "130007", nullptr},
    {"gbBauvorhaben", "30009", nullptr},
    {"lblBauvorhabenBezeichnung", "30040", nullptr},
    {"lblBauvorhabenAuftragsnummer", "20042", nullptr},
    {"lblBauvorhabenAdresse", "20013", nullptr},
    {"lblBauvorhabenBauabschnitt", "30005", nullptr},
    {"gbBauherr", "30006", nullptr},
    {"lblBauherrName", "150004", nullptr},
    {"gbAuftraggeber", "170011", nullptr},
    {"lblAuftraggeberFirma", "70006", nullptr},
    {"lblAuftraggeberAdresse", "20013", nullptr},
    {"lblAuftraggeberTelefon", "210001", nullptr},
    {"lblAuftraggeberTelefax", "70002", nullptr},
    {"lblAuftraggeberEmail", "60008", nullptr},
    {"gbAufsteller", "20041", nullptr},
    {"lblAufstellerFirma", "70006", nullptr},
    {"lblAufstellerAdresse", "20013", nullptr},
    {"lblAufstellerBearbeiter", "30010", nullptr},
    {"lblAufstellerTelefon", "210001", nullptr},
    {"lblAufstellerTelefax", "70002", nullptr},
    {"lblAufstellerEmail", "60008", nullptr},
    {"lblAufstellerDatum", "50010", nullptr},
    {"lblErrorDickeAP", "60044", nullptr},
    {"gbBemerkungen", "30015", nullptr},
    {"menuItemDuebelDokumente", "50024", nullptr},
    {"menuItemDuebelBilder", "30042", nullptr},
    {"menuItemZeichnungen", "40013", nullptr},
    {"TntActionAPRechteck", "20063", nullptr},
    {"TntActionAPKreis", "20064", nullptr},
    {"TntActionAPEllipse", "20065", nullptr},
    {"TntActionAPRhombus", "20066", nullptr},
    {"TntActionAPAchteck", "20067", nullptr},
    {"TntActionAPSechseckHoch", "20068", nullptr},
    {"TntActionAPSechseckBreit", "20069", nullptr},
};

TEST_F(MainForm, EveryWindowTextComesFromItsIdentifier) {
    // The number library stands in for every language; the settings keep German.
    for (const char* code : {"deu", "eng", "fin", "fra", "pol"})
        installation.InstallAsRecordedLanguage(QUELVO_TEST_NUMBER_LANGUAGE, code);
    Create();
    ASSERT_TRUE(form->Started());
    for (const TTextRow& row : kTextRows) {
        SCOPED_TRACE(row.Control);
        // A missing control is fatal for the row, since Caption and Hint would then compare
        // placeholders.
        ASSERT_NE(Find(row.Control), nullptr);
        if (row.Caption) {
            EXPECT_EQ(Caption(row.Control), QString::fromUtf8(row.Caption));
        }
        if (row.Hint) {
            EXPECT_EQ(Hint(row.Control), QString::fromUtf8(row.Hint));
        }
    }
    // Column 2 of the anchor list shows the fixed "Ø" with hint 50051; the others show
    // identifiers, and column 0 has no hint.
    const QStringList anchorColumns = {"30040", "210002", QStringLiteral(u"Ø"), "140001"};
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    for (int c = 0; c < 4; ++c) EXPECT_EQ(anchorList->Column(c).Text, anchorColumns[c]);
    EXPECT_EQ(anchorList->Column(2).Hint, QStringLiteral("50051"));
    EXPECT_EQ(anchorList->Column(0).Hint, QString());
    // Column 6 expects "50032 ?": the identifier followed by " ?".
    const QStringList overviewColumns = {"50031", "210002", "50038", "130006", "140001", "20049", "50032 ?"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(FindChild<TVirtualStringTree>(form, "vstResultOverview")->Column(c).Text,
                  overviewColumns[c]);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("200038")); // no project file yet
}

TEST_F(MainForm, WindowTextsOfARealLibrary) {
    {
        TParameters settings;
        // German, 2, from a real library instead of the number one.
        settings.Settings->SetLanguage(2);
        ASSERT_TRUE(settings.SaveSettings());
    }
    Create();
    ASSERT_TRUE(form->Started());
    EXPECT_EQ(Caption("actNewProject"), QStringLiteral("Neues Projekt"));
    EXPECT_EQ(Caption("actCalcProject"), QStringLiteral("Berechnung"));
    EXPECT_EQ(Caption("actShowAboutDialog"), QStringLiteral(u"Über..."));
    EXPECT_EQ(Caption("actSpracheEnglisch"), QStringLiteral("Englisch"));
    EXPECT_EQ(Caption("menuItemInfo"), QStringLiteral("Info"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quelvo Helmquad"));
    FindChild<QAction>(form, "actNewProject")->trigger();
    // A new project puts the unnamed file's text and " - " before the program's name.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("unbenannt - Quelvo Helmquad"));
}

// ---- language switch ----------------------------------------------------------------------------

TEST_F(MainForm, SwitchOnTheIntroPageChangesTextsOnly) {
    Create();
    ASSERT_TRUE(form->Started());
    // Triggered on the intro page, with no project open.
    FindChild<QAction>(form, "actSpracheDeutsch")->trigger();
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 2);
    EXPECT_EQ(FindChild<QAction>(form, "actNewProject")->text(), QStringLiteral("Neues Projekt"));
    // The switch opens no project, stays on the intro page and marks nothing modified.
    EXPECT_TRUE(form->NoProjectState());
    EXPECT_EQ(FindChild<QTabWidget>(form, "pageControlMain")->currentWidget(),
              FindChild<QWidget>(form, "tsIntro"));
    EXPECT_FALSE(form->Parameters()->Modified());
}

// A switch changes no project value: the modified flag stays as it was. The texts kept in the
// project (the designation of a missing profile) and the diameter combo box's "All" follow.
TEST_F(MainForm, SwitchLeavesTheModifiedFlagAndTranslatesProjectTexts) {
    struct Row {
        // The language switched to, the modified flag set before the switch, the diameter combo
        // box's first entry and the missing profile's designation expected after it.
        int32_t language;
        bool modified;
        QString all;
        std::u16string noProfile;
    };
    // German, French, then English: the last switch comes back to the start language, and the
    // middle row's true flag shows a set flag survives too.
    const Row rows[] = {
        {2, false, QStringLiteral("Alle"), u"Kein Profil"},
        {8, true, QStringLiteral("Tout"), u"Aucun profil\u00e9"},
        {3, false, QStringLiteral("All"), u"No profile"},
    };
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    ASSERT_FALSE(form->NoProjectState());
    // Type 0 leaves no profile chosen, so the designation is the translated text of a missing
    // profile.
    form->Parameters()->Profile->SetProfileType(0); // no connection profile chosen
    // The selected anchor (another than the first row) keeps its row through every switch.
    auto* anchors = FindChild<TVirtualStringTree>(form, "vstDuebel");
    const std::vector<PVirtualNode> shown = anchors->Children(nullptr);
    // More than three top-level rows are needed so that the third, shown[2], can be selected.
    ASSERT_GT(shown.size(), 3u);
    TUniversalObject* selected = anchors->GetNodeData<TAnchorNodeData>(shown[2])->Record;
    form->TreeHandler()->SelectAnchor(anchors, selected);
    ASSERT_EQ(form->Parameters()->SelectedAnchor, selected);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        // Set before each switch, so the flag expected after it is known.
        form->Parameters()->SetModified(r.modified);
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(r.language));
        ASSERT_EQ(form->Parameters()->Settings->GetLanguage(), r.language);
        EXPECT_EQ(form->Parameters()->Modified(), r.modified);
        EXPECT_EQ(form->Parameters()->SelectedAnchor, selected);
        // Focus and selection in the list must be back on the same record, not just the stored
        // SelectedAnchor.
        PVirtualNode focused = anchors->FocusedNode();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(anchors->GetNodeData<TAnchorNodeData>(focused)->Record, selected);
        EXPECT_TRUE(anchors->Selected(focused));
        EXPECT_EQ(FindChild<TWideImgComboBox>(form, "cbDuebelDurchmesser")->itemText(0), r.all);
        EXPECT_EQ(form->Parameters()->Profile->GetProfileDesignation(), r.noProfile);
        // The table input, opened by the new project, stays the current page.
        EXPECT_EQ(FindChild<QTabWidget>(form, "pageControlMain")->currentWidget(),
                  FindChild<QWidget>(form, "tsTableInput"));
    }
}

TEST_F(MainForm, SwitchToTheSameLanguageDoesNothing) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // English is already the start language, so its command must neither mark the project nor
    // change the setting.
    FindChild<QAction>(form, "actSpracheEnglisch")->trigger();
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 3);
}

TEST_F(MainForm, SwitchToABrokenLibraryChangesNothing) {
    // A plain text file under a library's name, installed as Polish with InstallAsLanguage.
    WriteTextFile(installation.Path() / "broken.so", "not a library");
    installation.InstallAsLanguage(installation.Path() / "broken.so", "pol");
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    EXPECT_FALSE(FindChild<QAction>(form, "actSprachePolnisch")->isVisible()); // its file does not load
    // The hidden command can still be triggered through its data number; nothing may change.
    ChooseLanguage(7);
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 3);
    EXPECT_EQ(FindChild<QAction>(form, "actNewProject")->text(), QStringLiteral("New project"));
    EXPECT_FALSE(form->Parameters()->Modified());
}

// A language whose library is installed and recorded but cannot be loaded (here: it has no text
// function): choosing it keeps the language and says why.
TEST_F(MainForm, ALanguageThatCannotBeLoadedIsReported) {
    // A library without the text function, installed and recorded as Polish; unlike the broken
    // file, its command is offered.
    installation.InstallAsRecordedLanguage(QUELVO_TEST_NOEXPORT_LIB, "pol");
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    ASSERT_TRUE(FindChild<QAction>(form, "actSprachePolnisch")->isVisible());
    ChooseLanguage(7);
    EXPECT_EQ(form->Parameters()->Settings->GetLanguage(), 3);
    EXPECT_EQ(FindChild<QAction>(form, "actNewProject")->text(), QStringLiteral("New project"));
    // Exactly one error box, opening with the fixed not-loaded message and naming the library
    // file.
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_TRUE(recorder.errors[0].startsWith(QString::fromStdU16String(kLanguageNotLoadedMessage)));
    EXPECT_TRUE(recorder.errors[0].contains(QStringLiteral("QuelvoResources_pol.so")))
        << recorder.errors[0].toStdString();
}

// ---- project and no-project state ---------------------------------------------------------

TEST_F(MainForm, NoProjectProjectAndCloseOnTheGraphicPage) {
    Create();
    // Shown, so isVisible reports the real state: a child of a hidden window is never visible in
    // Qt.
    form->show();
    EXPECT_TRUE(form->NoProjectState());
    QTabWidget* pages = FindChild<QTabWidget>(form, "pageControlMain");
    QWidget* intro = FindChild<QWidget>(form, "tsIntro");
    EXPECT_EQ(pages->currentWidget(), intro);
    // In the no-project state no tab is visible, not even the intro page that is current.
    EXPECT_TRUE(VisibleTabs().empty());
    QScrollArea* leftPane = FindChild<QScrollArea>(form, "scrollboxMainLeft");
    EXPECT_FALSE(leftPane->isVisible());
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    QAction* closeProject = FindChild<QAction>(form, "actCloseProject");
    for (QAction* a :
         {FindChild<QAction>(form, "actSaveProject"), FindChild<QAction>(form, "actSaveProjectAs"),
          closeProject, calc, FindChild<QAction>(form, "actPrintPreview")})
        EXPECT_FALSE(a->isVisible() || a->isEnabled()) << a->objectName().toStdString();
    QAction* newProject = FindChild<QAction>(form, "actNewProject");
    for (QAction* a :
         {newProject, FindChild<QAction>(form, "actOpenProject"), FindChild<QAction>(form, "actExitProgram")})
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << a->objectName().toStdString();
    QMenu* viewMenu = FindChild<QMenu>(form, "menuItemView");
    EXPECT_FALSE(viewMenu->menuAction()->isVisible());
    EXPECT_FALSE(FindChild<QAction>(form, "tbTrenner2")->isVisible());

    newProject->trigger();
    EXPECT_FALSE(form->NoProjectState());
    QWidget* tableInput = FindChild<QWidget>(form, "tsTableInput");
    EXPECT_EQ(pages->currentWidget(), tableInput);
    // The three input pages; the short result follows the calculation, the overview is hidden.
    QWidget* graphicInput = FindChild<QWidget>(form, "tsGraphicInput");
    for (QWidget* page : {FindChild<QWidget>(form, "tsProjectInfo"), tableInput, graphicInput})
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    for (QWidget* page : {intro, FindChild<QWidget>(form, "tsResultOverview")})
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(page)));
    EXPECT_TRUE(leftPane->isVisible());
    EXPECT_TRUE(closeProject->isVisible());
    // A new project has no loads yet: implausible, so Calc waits for them.
    EXPECT_FALSE(calc->isEnabled());
    EXPECT_TRUE(viewMenu->menuAction()->isVisible());
    // In English the unnamed project reads "unknown" in the title and in the file field's tooltip.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("unknown - Quelvo Helmquad"));
    QLabel* statusFile = FindChild<QLabel>(form, "lblStatusbarDateipfad");
    EXPECT_EQ(statusFile->toolTip(), QStringLiteral("unknown"));

    // The close starts from the graphic page, to show it falls back to the intro page from any
    // page.
    pages->setCurrentWidget(graphicInput);
    closeProject->trigger();
    EXPECT_TRUE(form->NoProjectState());
    EXPECT_EQ(pages->currentWidget(), intro);
    EXPECT_TRUE(VisibleTabs().empty());
    EXPECT_FALSE(leftPane->isVisible());
    // Closing empties the file field and leaves the title as the program's name alone.
    EXPECT_EQ(statusFile->text(), QString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quelvo Helmquad"));
}

TEST_F(MainForm, TurningToTheGraphicPageTakesTheProjectsValuesWithoutModifying) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // Values set straight on the project data before the page turn, so only the turn can bring
    // them into the check boxes.
    form->Parameters()->ProjectData->SetShowLoads(true);
    form->Parameters()->ProjectData->SetShowDimensions(false);
    FindChild<QTabWidget>(form, "pageControlMain")
        ->setCurrentWidget(FindChild<QWidget>(form, "tsGraphicInput"));
    EXPECT_TRUE(FindChild<QCheckBox>(form, "cbLastenAnzeigen")->isChecked());
    EXPECT_FALSE(FindChild<QCheckBox>(form, "cbMaszeAnzeigen")->isChecked());
    // Copying values into the controls is not a user change.
    EXPECT_FALSE(form->Parameters()->Modified());
    // A click is the user's: it stores the value and marks the project.
    FindChild<QCheckBox>(form, "cbMaszeAnzeigen")->click();
    EXPECT_TRUE(form->Parameters()->ProjectData->GetShowDimensions());
    // The click records 10102 as the last changed parameter.
    EXPECT_EQ(form->Parameters()->LastChangedParameter, 10102);
    EXPECT_TRUE(form->Parameters()->Modified());
}

TEST_F(MainForm, TheWheelOverTheLeftPaneScrollsItByATenth) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // A fixed size and a shown window, so the layout gives real heights.
    form->resize(1000, 500);
    form->show();
    QScrollArea* left = FindChild<QScrollArea>(form, "scrollboxMainLeft");
    // More than the pane shows: the pane is as tall as its parts need.
    FindChild<QWidget>(form, "panelGrafikSmall")->setFixedHeight(2000);
    // Polls until the layout shows the bar with a range above 100, so the expected position of 12
    // fits inside it.
    ASSERT_TRUE(WaitFor([&] {
        return left->verticalScrollBar()->isVisible() && left->verticalScrollBar()->maximum() > 100;
    }));
    left->verticalScrollBar()->setValue(0);
    QWidget* viewport = left->viewport();
    // The wheel is sent at the middle of the pane's viewport.
    const QPointF local(viewport->width() / 2.0, viewport->height() / 2.0);
    // An angle delta of -120, one notch downwards, with no pixel delta.
    QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    // One notch of 120 moves the pane by a tenth of it: 12.
    EXPECT_EQ(left->verticalScrollBar()->value(), 12);
    // Outside the pane the wheel leaves it alone.
    QWidget* tree = FindChild<TVirtualStringTree>(form, "vstDataBelastung")->viewport();
    const QPointF inTree(5, 5);
    QWheelEvent elsewhere(inTree, tree->mapToGlobal(inTree), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree, &elsewhere);
    EXPECT_EQ(left->verticalScrollBar()->value(), 12);
}

// At 1024 x 768 the left pane starts 290 pixels wide and its splitter widens it, the anchor
// list's columns can be widened, and the window keeps its minimum of 800 x 600.
TEST_F(MainForm, TheLeftPaneStartsAt290AndItsSplitterWidensIt) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->resize(1024, 768);
    form->show();
    // Waits until the window is exposed, then lets the layout settle before the width is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    EXPECT_EQ(FindChild<QScrollArea>(form, "scrollboxMainLeft")->width(), 290);

    auto* splitter = Find<QSplitter>("splitterMainPageControl");
    // handle(1) lies between the splitter's first and second widgets; Qt never shows handle(0).
    QWidget* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    // Press at the handle's centre, move 120 to the right with the left button held, release
    // there: 290 + 120 = 410.
    SendMouseEvent(handle, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    SendMouseEvent(handle, QEvent::MouseMove, grip + QPoint(120, 0), Qt::NoButton, Qt::LeftButton);
    SendMouseEvent(handle, QEvent::MouseButtonRelease, grip + QPoint(120, 0), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(FindChild<QScrollArea>(form, "scrollboxMainLeft")->width(), 410);

    // The columns of the anchor list can be widened by the user, and a refill keeps the width.
    TVirtualStringTree* anchors = FindChild<TVirtualStringTree>(form, "vstDuebel");
    EXPECT_EQ(anchors->header()->sectionResizeMode(0), QHeaderView::Interactive);
    // The width set here must survive a refill by Select none and Select all.
    anchors->header()->resizeSection(0, 230);
    FindChild<QAction>(form, "actSelectNone")->trigger();
    FindChild<QAction>(form, "actSelectAll")->trigger();
    EXPECT_EQ(anchors->header()->sectionSize(0), 230);

    // A size below the minimum is refused: the window stays at least 800 x 600.
    form->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(form->minimumSize(), QSize(800, 600));
    EXPECT_GE(form->width(), 800);
    EXPECT_GE(form->height(), 600);
}

// A command's hint takes the hint field of the status line; the file name, the anchor and the
// state icon stay.
TEST_F(MainForm, ACommandsHintLeavesTheOtherStatusFields) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->resize(1024, 768);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* file = Find<QLabel>("lblStatusbarDateipfad");
    auto* anchor = Find<QLabel>("lblStatusbarDuebel");
    auto* hint = Find<QLabel>("lblStatusbarHint");
    ASSERT_NE(hint, nullptr);
    // Sample texts in the file and anchor fields, checked unchanged after each hint.
    file->setText(QStringLiteral("/home/engineer/plate.rzq"));
    anchor->setText(QStringLiteral("QUELVO SBA M12 - 45,00%"));
    for (QAction* command :
         {FindChild<QAction>(form, "actCalcProject"), FindChild<QAction>(form, "actSaveProject")}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // The toolbar's button for each command carries the status tip that is sent.
        QWidget* button = FindChild<QToolBar>(form, "toolbarMain")->widgetForAction(command);
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->statusTip().isEmpty());
        // A status tip event on the button, as a hover sends; the window must route its text to
        // the hint label.
        QStatusTipEvent tip(button->statusTip());
        QApplication::sendEvent(button, &tip);
        EXPECT_EQ(hint->text(), button->statusTip());
        // An empty currentMessage shows the tip did not go to QStatusBar's temporary message,
        // which hides the bar's normal fields.
        EXPECT_TRUE(FindChild<QStatusBar>(form, "panelStatusBar")->currentMessage().isEmpty());
        EXPECT_TRUE(file->isVisible());
        EXPECT_TRUE(anchor->isVisible());
        EXPECT_TRUE(Find<QLabel>("imgStatusBarState")->isVisible());
        EXPECT_EQ(file->text(), QStringLiteral("/home/engineer/plate.rzq"));
        EXPECT_EQ(anchor->text(), QStringLiteral("QUELVO SBA M12 - 45,00%"));
        // An empty tip, as on leaving the button, must clear the hint field.
        QStatusTipEvent leave{QString()};
        QApplication::sendEvent(button, &leave);
        EXPECT_TRUE(hint->text().isEmpty());
    }
    // A long anchor name with its utilisation is shown whole at 1024 pixels; the hint field gives
    // way.
    anchor->setText(QStringLiteral("TILP-Z M8x107/15 Z - Auslastung gesamt: 252,31%"));
    QApplication::processEvents();
    // A width of at least the size hint means the long text is not cut.
    EXPECT_GE(anchor->width(), anchor->sizeHint().width());
}

// While no recovery copy can be kept (a file where its folder goes), the field that says so lies
// whole inside the window in every language: at the window's default size beside the project's
// file name and the anchor field, both whole too; at its least width the file field gives it room,
// also after a language switch.
TEST_F(MainForm, TheNoRecoveryCopyFieldIsWholeInsideTheWindow) {
    // A plain file is written where the recovery folder goes, so no recovery copy can be kept.
    const std::filesystem::path program = installation.Config() / ".quelvo" / "Helmquad";
    std::filesystem::create_directories(program);
    WriteTextFile(program / "recovery", "a file in the folder's place");
    // The field's rectangle, mapped into window coordinates, must lie wholly inside the window;
    // the message gives its edges and the window's width.
    const auto inside = [this](const char* name) {
        auto* field = Find<QLabel>(name);
        const QRect bounds(field->mapTo(form.get(), QPoint(0, 0)), field->size());
        return ::testing::AssertionResult(form->rect().contains(bounds))
               << name << " \"" << field->text().toStdString() << "\" from " << bounds.left() << " to "
               << bounds.right() << " in a window " << form->width() << " wide";
    };
    // The field is at least as wide as its text in its own font, so no part of it is cut.
    const auto whole = [this](const char* name) {
        auto* field = Find<QLabel>(name);
        return ::testing::AssertionResult(field->width() >=
                                          field->fontMetrics().horizontalAdvance(field->text()))
               << name << " \"" << field->text().toStdString() << "\" cut to " << field->width();
    };
    // The fields as the status bar's layout and the window's place them: they settle in turns,
    // each asking the other again.
    const auto placed = [&](std::initializer_list<const char*> insideAndWhole,
                            const char* insideOnly = nullptr) {
        // All checks must hold at once; WaitFor retries them while the layouts settle, and on a
        // timeout each is reported on its own before FAIL.
        const auto holds = [&] {
            for (const char* name : insideAndWhole)
                if (!inside(name) || !whole(name)) return false;
            return insideOnly == nullptr || inside(insideOnly);
        };
        if (WaitFor(holds)) return;
        for (const char* name : insideAndWhole) {
            EXPECT_TRUE(inside(name));
            EXPECT_TRUE(whole(name));
        }
        if (insideOnly) {
            EXPECT_TRUE(inside(insideOnly));
        }
        // FAIL only leaves the lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE.
        FAIL() << "the status bar's fields are not placed so";
    };
    for (const int language : {2, 3, 5, 7, 8}) {
        SCOPED_TRACE(language);
        {
            TParameters settings;
            settings.Settings->SetLanguage(language);
            ASSERT_TRUE(settings.SaveSettings());
        }
        Create();
        ASSERT_TRUE(form->Started());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The window opens at its default frame size, where the first placement is checked.
        ASSERT_EQ(form->frameGeometry().size(), QSize(kDefaultWindowWidth, kDefaultWindowHeight));
        FindChild<QAction>(form, "actNewProject")->trigger();
        const QString file = QString::fromStdString(
            (installation.Path() / ("plate" + std::to_string(language) + ".rzq")).string());
        // The save dialog's answer is queued before Save As; the file carries the language,
        // plate7.rzq for language 7.
        answers.ChooseFile(file);
        FindChild<QAction>(form, "actSaveProjectAs")->trigger();
        ASSERT_TRUE(answers.Done());
        // A plate change and the modified flag, after which the no-recovery field must show.
        form->Parameters()->Geometry->SetPlateWidthY(480);
        form->Parameters()->SetModified(true);
        ASSERT_TRUE(Find<QLabel>("lblRecoveryNotKept")->isVisible());
        // The anchor field must hold text, so its width takes part in the layout.
        ASSERT_FALSE(Find<QLabel>("lblStatusbarDuebel")->text().isEmpty());
        ASSERT_NO_FATAL_FAILURE(
            placed({"lblRecoveryNotKept", "lblStatusbarDuebel", "lblStatusbarDateipfad"}));
        EXPECT_EQ(Find<QLabel>("lblStatusbarDateipfad")->text().toStdString(), file.toStdString());

        // At the least width, 800, only the recovery field must be whole; the anchor and file
        // fields need only stay inside.
        form->resize(form->minimumSize());
        ASSERT_EQ(form->width(), 800);
        ASSERT_NO_FATAL_FAILURE(placed({"lblRecoveryNotKept"}, "lblStatusbarDuebel"));
        EXPECT_TRUE(inside("lblStatusbarDateipfad"));
        // Switched to the language of the longest text (from it: to the next longest), it stays so.
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(language == 8 ? 2 : 8));
        ASSERT_TRUE(Find<QLabel>("lblRecoveryNotKept")->isVisible());
        ASSERT_NO_FATAL_FAILURE(placed({"lblRecoveryNotKept"}, "lblStatusbarDuebel"));
        form.reset();
    }
}

TEST_F(MainForm, CtrlNRunsNewLikeCtrlIns) {
    Create();
    // New answers to both Ctrl+Insert and Ctrl+N; Exit is Ctrl+Q and Close Ctrl+W.
    const auto shortcuts = FindChild<QAction>(form, "actNewProject")->shortcuts();
    EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    EXPECT_TRUE(shortcuts.contains(QKeySequence(Qt::CTRL | Qt::Key_N)));
    EXPECT_EQ(FindChild<QAction>(form, "actExitProgram")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(FindChild<QAction>(form, "actCloseProject")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
}

// ---- close query ----------------------------------------------------------------------------------

TEST_F(MainForm, CancelKeepsTheWindowButWritesTheSettings) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // A modified project makes the close ask first.
    form->Parameters()->SetModified(true);
    form->show();
    answers.Press("Cancel");
    // close() returns false when the close is refused, and the window stays up.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(answers.Messages().size(), 1u);
    // The English question names the unnamed project as "- unknown -".
    EXPECT_EQ(answers.Messages()[0], QStringLiteral("Would you like to save your changes to - unknown -?"));
    // The settings are written although the close is cancelled, and the project stays modified.
    EXPECT_TRUE(std::filesystem::exists(installation.SettingsFile()));
    EXPECT_TRUE(form->Parameters()->Modified());
}

TEST_F(MainForm, NoClosesWithoutSaving) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->Parameters()->SetModified(true);
    form->show();
    answers.Press("No");
    // "No" lets the close go through without saving, and the settings are still written.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(std::filesystem::exists(installation.SettingsFile()));
}

TEST_F(MainForm, YesSavesThroughTheSaveDialog) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->Parameters()->SetModified(true);
    const QString target = QString::fromStdString((installation.Path() / "first.rzq").string());
    // The answers for the question and for the save dialog are queued in the order they come.
    answers.Press("Yes");
    answers.ChooseFile(target);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(std::filesystem::exists(installation.Path() / "first.rzq"));
}

TEST_F(MainForm, AFailedSaveKeepsTheWindowAndTheChanges) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->Parameters()->SetModified(true);
    form->show();
    // A link to itself: nobody (not even the superuser) can write the project through it.
    const std::filesystem::path target = installation.Path() / "plate.rzq";
    std::filesystem::create_symlink(target.filename(), target);
    answers.Press("Yes");
    answers.ChooseFile(QString::fromStdString(target.string()));
    // The save fails, so the close is refused and the changes stay.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Parameters()->Modified());
    // Exactly one error box reports the failed save; the link itself is not replaced by a file.
    EXPECT_EQ(recorder.errors.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(target));
}

TEST_F(MainForm, AnExistingTargetAsksBeforeItIsReplaced) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->Parameters()->SetModified(true);
    form->show();
    const std::filesystem::path existing = installation.Path() / "existing.rzq";
    WriteTextFile(existing, "keep me");
    const QString target = QString::fromStdString(existing.string());
    answers.Press("Yes");
    answers.ChooseFile(target);
    // The third answer refuses the replace question that the existing file raises.
    answers.Press("No");
    EXPECT_FALSE(form->close());
    EXPECT_EQ(ReadTextFile(existing), "keep me");
    // Two messages: the save question, then the replace question naming the chosen path.
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[1],
              QStringLiteral("The file %1 is already existing. Would you like to replace the existing file?")
                  .arg(target));
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_TRUE(answers.Done());
}

TEST_F(MainForm, ThePlacementIsStoredOnClose) {
    Create();
    // showNormal first, so the stored geometry is a normal one and the maximized flag is false.
    form->showNormal();
    form->setGeometry(40, 30, 820, 610);
    EXPECT_TRUE(form->close());
    TParameters reread;
    reread.LoadSettings();
    EXPECT_EQ(reread.Settings->GetWindowLeft(), form->geometry().left());
    EXPECT_EQ(reread.Settings->GetWindowWidth(), form->geometry().width());
    EXPECT_EQ(reread.Settings->GetWindowHeight(), form->geometry().height());
    EXPECT_EQ(reread.Settings->GetWindowMaximized(), form->isMaximized());
}

// ---- start-up picture ----------------------------------------------------------------------------

int ShowAddValue() {
    // Reads the start-up picture value of the user's key: -100 when the key cannot be opened, -1
    // when it holds no such value, else the stored number.
    Win::TRegistry registry(Win::TRootKey::CurrentUser);
    if (!registry.OpenKeyReadOnly(kQuelvoRegistryKey)) return -100;
    return registry.ReadInteger(kShowAddValue).value_or(-1);
}

TEST_F(MainForm, StartUpPictureFollowsShowAdd) {
    struct TCase {
        const char* Value; // the hive value; "" for no value at all
        bool Shown;
    };
    // No value or 1 shows the picture; 0 and 2 do not.
    for (const TCase& c : {TCase{"", true}, TCase{"dword:00000001", true}, TCase{"dword:00000000", false},
                           TCase{"dword:00000002", false}}) {
        SCOPED_TRACE(c.Value);
        installation.SetShowAdd(c.Value);
        bool shown = false;
        // Only the picture's window, found by its object name, is answered: its image must be
        // loaded and its OK button pressed.
        answers.Add([&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("QuelvoAddForm")) return false;
            shown = true;
            EXPECT_FALSE(modal->findChild<QLabel*>(QStringLiteral("TntImage1"))->pixmap().isNull());
            modal->findChild<QPushButton*>(QStringLiteral("TntButtonOK"))->click();
            return true;
        });
        Create();
        form->show();
        // The window decides after it is shown, in a call it queues for itself: run that call
        // (with the picture's modal loop, when it shows it) before looking.
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        EXPECT_EQ(shown, c.Shown);
        // When the picture stays away the unused answer is dropped, or TearDown would count it.
        if (!c.Shown) answers.Clear();
        // The key exists once the window has shown; the value is untouched.
        Win::TRegistry registry(Win::TRootKey::CurrentUser);
        EXPECT_TRUE(registry.OpenKeyReadOnly(kQuelvoRegistryKey));
        // "dword:00000002".substr(6) is "00000002", parsed in base 16 as 2; an empty entry expects
        // -1, no value.
        EXPECT_EQ(ShowAddValue(),
                  std::string(c.Value).empty() ? -1 : std::stoi(std::string(c.Value).substr(6), nullptr, 16));
        form.reset();
    }
}

// A user hive with lines that do not follow the format is read for what it holds but never
// rewritten: once the window is shown the engineer is told, naming the file; a sound one is silent.
TEST_F(MainForm, ADamagedUserHiveIsTold) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        // ShowAdd 0 keeps the start-up picture away, so the only possible box is the damage
        // report; the damaged hive adds one line that is no entry.
        WriteTextFile(installation.UserHive(),
                      std::string("[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n") +
                          (damaged ? "this line is no entry\n" : ""));
        if (damaged) answers.Press("OK");
        Create();
        form->show();
        QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        ASSERT_TRUE(answers.Done());
        // One message when damaged, opening with the registry error text and ending with the
        // hive's path; none when sound.
        ASSERT_EQ(answers.Messages().size(), damaged ? 1u : 0u);
        if (damaged) {
            EXPECT_TRUE(answers.Messages()[0].startsWith(
                QString::fromStdU16String(LanguageLoader->GetText(TextId::ErrorInRegistry))));
            EXPECT_TRUE(
                answers.Messages()[0].endsWith(QString::fromStdString(installation.UserHive().string())));
        }
        form.reset();
    }
}

TEST_F(MainForm, TickAndOkTurnsTheStartUpPictureOff) {
    installation.SetShowAdd("");
    {
        // The first picture is closed with OK and its box unticked.
        TQuelvoAddForm picture;
        picture.TntCheckBox1->setChecked(false);
        picture.TntButtonOK->click();
        EXPECT_EQ(picture.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ShowAddValue(), -100) << "without the tick nothing is written";
    // The second picture, ticked, writes 0 under the key.
    TQuelvoAddForm picture;
    EXPECT_EQ(picture.TntCheckBox1->text(), QString()); // no language loaded in this test
    picture.TntCheckBox1->setChecked(true);
    picture.TntButtonOK->click();
    EXPECT_EQ(ShowAddValue(), 0);
}

TEST_F(MainForm, AMissingStartUpPictureIsReported) {
    const std::filesystem::path file = installation.Shared() / "products/images/helmquad2Splash.jpg";
    std::filesystem::remove(file);
    // The picture's constructor alone reports the missing file in one box, so its answer is queued
    // first; the image stays empty.
    answers.Press("OK");
    TQuelvoAddForm picture;
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0],
              QStringLiteral("File not found: ") + QString::fromStdString(file.string()));
    EXPECT_TRUE(picture.TntImage1->pixmap().isNull());
}

// ---- about box -----------------------------------------------------------------------------------

TEST_F(MainForm, AboutBoxShowsTheProgramsVersion) {
    Create();
    // The about box takes the window and its parameters.
    TFormAboutQuelvo about(form.get(), form->Parameters());
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("TntLabelVersion"))->text(),
              QStringLiteral("version ") + QStringLiteral(QUELVO_TEST_FILE_VERSION));
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("btnClose"))->text(), QStringLiteral("Close"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(about.MakerAddress(), QStringLiteral("https://www.quelvo.example/en"));
    QString opened;
    // OpenUrl is swapped for a recorder of the address and put back at the end.
    const auto keep = TFormAboutQuelvo::OpenUrl;
    TFormAboutQuelvo::OpenUrl = [&](const QString& url) { opened = url; };
    // A left-button release at (1, 1), sent to each label in turn.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(about.findChild<QLabel*>(QStringLiteral("lblWebsiteNuv")), &click);
    // The website label opens DeveloperWebAddress, the logo the maker's address.
    EXPECT_EQ(opened, QString::fromStdU16String(DeveloperWebAddress));
    QApplication::sendEvent(about.findChild<QLabel*>(QStringLiteral("imgQuelvoLogo")), &click);
    EXPECT_EQ(opened, QStringLiteral("https://www.quelvo.example/en"));
    TFormAboutQuelvo::OpenUrl = keep;
}

// The about box's close button speaks the language of the program.
TEST_F(MainForm, AboutBoxCloseButtonFollowsTheLanguage) {
    struct Row {
        int32_t language;
        QString close;
    };
    const Row rows[] = {
        {2, QStringLiteral(u"Schlie\u00dfen")}, {8, QStringLiteral("Fermer")}, {3, QStringLiteral("Close")}};
    Create();
    // Each switch goes through the window's command; a new about box is then made in the language
    // loaded at that moment.
    for (const Row& r : rows) {
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(r.language));
        ASSERT_EQ(form->Parameters()->Settings->GetLanguage(), r.language);
        TFormAboutQuelvo about(form.get(), form->Parameters());
        EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("btnClose"))->text(), r.close) << r.language;
    }
}

TEST_F(MainForm, AboutBoxOfAProgramFileWithoutVersion) {
    // A program file that holds no version record.
    WriteTextFile(installation.Path() / "plain", "no record");
    Win::TPlatformLocations locations;
    locations.ProgramFile = installation.Path() / "plain";
    locations.UserConfigFolder = installation.Config();
    // The platform locations point the program file at it and the user's configuration at the
    // installation's.
    Win::SetPlatformLocations(locations);
    TFormAboutQuelvo about(nullptr, nullptr);
    // Without a version the label holds a single space.
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("TntLabelVersion"))->text(), QStringLiteral(" "));
}

// ---- info window -----------------------------------------------------------------------------------

// Whether every character of the range is lowered (subscript) and its neighbours are not.
::testing::AssertionResult Lowered(QTextDocument* document, int start, int length) {
    // A cursor's charFormat is that of the character before its position, so position + 1 reads
    // the character at position.
    auto subscript = [&](int position) {
        QTextCursor cursor(document);
        cursor.setPosition(position + 1);
        return cursor.charFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
    };
    for (int i = start; i < start + length; ++i)
        if (!subscript(i)) return ::testing::AssertionFailure() << "position " << i << " is not lowered";
    // The neighbour before is checked only when the range does not start the document.
    if (start > 0 && subscript(start - 1))
        return ::testing::AssertionFailure() << "the character before is lowered";
    if (subscript(start + length)) return ::testing::AssertionFailure() << "the character after is lowered";
    return ::testing::AssertionSuccess();
}

int LoweredCount(QTextDocument* document) {
    int count = 0;
    // characterCount includes the closing paragraph separator, hence the -1.
    for (int i = 0; i < document->characterCount() - 1; ++i) {
        QTextCursor cursor(document);
        cursor.setPosition(i + 1);
        count += cursor.charFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
    }
    return count;
}

TEST_F(MainForm, InfoWindowLowersTheFormulaIndicesInEveryLanguage) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // setChecked(false) then trigger turns the checkable command on, whatever state the start
    // left.
    FindChild<QAction>(form, "actViewInfoFenster")->setChecked(false);
    FindChild<QAction>(form, "actViewInfoFenster")->trigger(); // on
    ASSERT_TRUE(InfoEnabled());
    QTextDocument* document = FindChild<QTextEdit>(form, "TntRichEditInfoFenster")->document();
    for (int language : {2, 3, 5, 7, 8}) {
        SCOPED_TRACE(language);
        // Switched straight on the loader, not through the window.
        ASSERT_TRUE(LanguageLoader->SelectLanguage(language));
        const QString strength = LanguageText(100012);
        ShowInfo(strength);
        QString expected = strength;
        // The pane holds "\n" where the text has "\r\n".
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(FindChild<QTextEdit>(form, "TntRichEditInfoFenster")->toPlainText(), expected);
        // Each line that holds them: the first "cm,cyl" and the first "cm,cube" (6 + 7 letters).
        int expectedCount = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (const QString& index : {QStringLiteral("cm,cyl"), QStringLiteral("cm,cube")}) {
                const int at = block.text().indexOf(index);
                if (at < 0) continue;
                EXPECT_TRUE(Lowered(document, block.position() + at, index.size()))
                    << block.text().toStdString();
                expectedCount += index.size();
            }
        }
        // 2 * 13 = 26: two lines, each with both indices of 6 and 7 letters.
        EXPECT_EQ(expectedCount, 2 * 13) << "the texts name both strengths in two lines";
        // Nothing else in the text is lowered.
        EXPECT_EQ(LoweredCount(document), expectedCount);

        ShowInfo(LanguageText(100014));
        const QString text = document->toPlainText();
        // In "σL + σR" the L sits at offset 1 and the R at 6; "σR = 3" and "σL: " have theirs at
        // 1; these four alone are lowered.
        const int both = text.indexOf(QStringLiteral(u"σL + σR"));
        const int r3 = text.indexOf(QStringLiteral(u"σR = 3"));
        const int l = text.indexOf(QStringLiteral(u"σL: "));
        ASSERT_GE(both, 0);
        ASSERT_GE(r3, 0);
        ASSERT_GE(l, 0);
        for (int at : {both + 1, both + 6, r3 + 1, l + 1}) EXPECT_TRUE(Lowered(document, at, 1)) << at;
        EXPECT_EQ(LoweredCount(document), 4);

        // The same fragments in another text stay unlowered: the lowering belongs to the given
        // texts, not to each occurrence.
        ShowInfo(QStringLiteral("A plain text with cm,cyl and σL: "));
        EXPECT_EQ(LoweredCount(document), 0);
    }
}

TEST_F(MainForm, InfoWindowOffLeavesTheText) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    QAction* infoCommand = FindChild<QAction>(form, "actViewInfoFenster");
    // setChecked(true) then trigger turns it off.
    infoCommand->setChecked(true);
    infoCommand->trigger(); // off
    ASSERT_FALSE(InfoEnabled());
    QTextEdit* infoText = FindChild<QTextEdit>(form, "TntRichEditInfoFenster");
    infoText->setPlainText(QStringLiteral("old text"));
    // While off, showing info leaves the pane's old text.
    ShowInfo(LanguageText(100012));
    EXPECT_EQ(infoText->toPlainText(), QStringLiteral("old text"));
    // Switched on: the panel shows and the setting follows; off again clears the pane.
    infoCommand->trigger();
    EXPECT_TRUE(form->Parameters()->Settings->GetInfoWindowEnabled());
    QFrame* infoPanel = FindChild<QFrame>(form, "panelInfoFenster");
    EXPECT_FALSE(infoPanel->isHidden());
    ShowInfo(QStringLiteral("new text"));
    EXPECT_EQ(infoText->toPlainText(), QStringLiteral("new text"));
    infoCommand->trigger();
    EXPECT_TRUE(infoPanel->isHidden());
    EXPECT_EQ(infoText->toPlainText(), QString());
    EXPECT_FALSE(form->Parameters()->Settings->GetInfoWindowEnabled());
}

TEST_F(MainForm, InfoWindowFollowsTheSetting) {
    // Each value of the setting gets its own window.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        {
            TParameters settings;
            settings.Settings->SetInfoWindowEnabled(on);
            ASSERT_TRUE(settings.SaveSettings());
        }
        Create();
        FindChild<QAction>(form, "actNewProject")->trigger();
        EXPECT_EQ(FindChild<QAction>(form, "actViewInfoFenster")->isChecked(), on);
        EXPECT_EQ(FindChild<QFrame>(form, "panelInfoFenster")->isHidden(), !on);
        EXPECT_EQ(InfoEnabled(), on);
        form.reset();
    }
}

// ---- colours ---------------------------------------------------------------------------------------

QColor WindowColor(QWidget* widget) {
    // The background colour of the widget's palette.
    return widget->palette().color(QPalette::Window);
}

TEST_F(MainForm, TheProgramsColoursAreAppliedAtStart) {
    Create();
    // The stored value keeps red in its low byte: 0x1F81F4 gives red F4, green 81, blue 1F, and
    // 0x794100 gives 00, 41, 79.
    const QColor orange(0xF4, 0x81, 0x1F); // $1F81F4
    EXPECT_EQ(WindowColor(FindChild<QStatusBar>(form, "panelStatusBar")), orange);
    EXPECT_EQ(WindowColor(FindChild<QLabel>(form, "lblStatusbarDateipfad")), orange);
    EXPECT_EQ(WindowColor(FindChild<QFrame>(form, "panelToolbar")), QColor(0x00, 0x41, 0x79)); // $794100
    EXPECT_EQ(WindowColor(FindChild<QSplitter>(form, "splitterMainPageControl")->handle(1)), orange);
    EXPECT_EQ(FindChild<TVirtualStringTree>(form, "vstDuebel")->palette().color(QPalette::Text),
              QColor(0x00, 0x41, 0x79));
    // The toolbar takes the same colour through its style sheet, written as "#f4811f".
    EXPECT_TRUE(FindChild<QToolBar>(form, "toolbarMain")->styleSheet().contains(QStringLiteral("#f4811f")));
}

TEST_F(MainForm, TheColourDesignDialogsApplyColoursTheWindow) {
    Create();
    // Editor1 opens the colour design dialog as a child of the window.
    FindChild<QAction>(form, "Editor1")->trigger();
    auto* dialog = FindChild<TFormColorDesign>(form, "FormColorDesign");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Colors().GetColor(ColorStatusBar), 0x1F81F4)
        << "the dialog starts from the program's set";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quelvo Colors"));
    // PickColor is replaced, so no colour dialog opens; it always picks red 12, green 34, blue 56.
    dialog->PickColor = [](QColor& color, std::vector<std::string>&) {
        color = QColor(0x12, 0x34, 0x56);
        return true;
    };
    dialog->EditClick(dialog->ColorEdit(ColorSplitter));
    // Stored with red in the low byte, the picked colour becomes 0x563412.
    EXPECT_EQ(dialog->Colors().GetColor(ColorSplitter), 0x563412);
    dialog->Colors().SetColor(ColorStatusBar, 0x00FF00);
    // Apply colours the window from the dialog's set, including the status bar's 0x00FF00.
    dialog->findChild<QPushButton*>(QStringLiteral("btnApply"))->click();
    EXPECT_EQ(WindowColor(FindChild<QStatusBar>(form, "panelStatusBar")), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(WindowColor(FindChild<QSplitter>(form, "splitterMainPageControl")->handle(1)),
              QColor(0x12, 0x34, 0x56));
    // The program's own set stays as it was.
    EXPECT_EQ(form->Parameters()->Colors->GetColor(ColorStatusBar), 0x1F81F4);
}

TEST_F(MainForm, ColourDesignFilesRoundTrip) {
    TFormColorDesign dialog;
    const QString file = QString::fromStdString((installation.Path() / "scheme.qcd").string());
    // The same file is given for saving and for loading.
    dialog.PickFile = [&](bool, QString& name) {
        name = file;
        return true;
    };
    dialog.Colors().SetColor(ColorDrawing, 0x102030);
    dialog.btnSaveClick();
    // Default puts back ColorBtnFace, so the load has something to restore.
    dialog.btnDefaultClick();
    EXPECT_EQ(dialog.Colors().GetColor(ColorDrawing), ColorBtnFace);
    dialog.btnLoadClick();
    EXPECT_EQ(dialog.Colors().GetColor(ColorDrawing), 0x102030);
    // The file also carries the custom colours; the first entry read back is "ColorA=1F81F4".
    EXPECT_EQ(dialog.Colors().CustomColors.front(), "ColorA=1F81F4");
}

// ---- exceptions -------------------------------------------------------------------------------------

// The error boxes (a handler's exception, a fault found at the start) show their text as it is:
// it may name a file or a folder of the settings.
TEST_F(MainForm, TheErrorBoxesShowTheirTextAsItIs) {
    // The text holds markup, a comment opener, an ampersand and brackets; each box must show it
    // unchanged, as plain text.
    const QString text = QStringLiteral("<b>/opt/Quelvo</b> <i>Shared</i><!-- was not found & [*]");
    const struct {
        const char* Name;
        std::function<void(const QString&)> Show;
    } boxes[] = {{"handler's error box", ShowInErrorBox},
                 {"start's error box", TMainFormServices::ShowPlainErrorMessage}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.Name);
        QString shown;
        answers.Add([&](QWidget* modal) {
            auto* message = qobject_cast<QMessageBox*>(modal);
            if (message == nullptr) return false;
            // ShownText reads what the label actually shows.
            shown = ShownText(message->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
            message->button(QMessageBox::Ok)->click();
            return true;
        });
        box.Show(text);
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(shown, text);
    }
}

TEST_F(MainForm, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    // RunGuarded gives false when the call throws and true when it returns; each message lands in
    // recorder.errors in order.
    EXPECT_FALSE(
        RunGuarded([] { throw EUniListReadError("Die Daten wurden nicht ordnungsgemäß geladen."); }));
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("plain"); }));
    EXPECT_TRUE(RunGuarded([] {}));
    ASSERT_EQ(recorder.errors.size(), 2u);
    EXPECT_EQ(recorder.errors[0], QStringLiteral(u"Die Daten wurden nicht ordnungsgemäß geladen."));
    EXPECT_EQ(recorder.errors[1], QStringLiteral("plain"));
    // The store reports list errors as exceptions once the window has started.
    Create();
    // Once the window is built, both flags are false.
    EXPECT_FALSE(UniErrorsAsMessages);
    EXPECT_FALSE(UniIndexErrorsAsMessages);
}

} // namespace
