#pragma once
// A temporary copy of the sample installation for the window tests, and a helper that answers
// the modal dialogs a window opens.

#include "tests/app/FindChild.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include "app/mainwindow/MainForm.h"
#include "app/widgets/HandlerGuard.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WideText.h"
#include "project/GetResources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The one application object of a test program.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // As the program: no toolkit-wide shared context; the scenes share one of their own, so GL
    // lists and textures survive the drawing's view moving between windows.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// A fixture's first member: the application exists before the members that need it.
struct TTestApplicationFirst {
    TTestApplicationFirst() { TestApplication(); }
};

// The installation: <temp>/bin/QuelvoHelmquad (a link to the built program) with its machine
// hive and language libraries, <temp>/common/Quelvo Shared/ with the catalogues, calculation
// libraries and product files of the build, and the user's configuration folder.
class TTestInstallation {
public:
    // Languages: the codes ("deu", "eng", ...) whose built libraries are installed.
    explicit TTestInstallation(const std::vector<std::string>& languages = {"deu", "eng", "fin", "fra",
                                                                            "pol"},
                               int setupLanguage = 3) {
        namespace fs = std::filesystem;
        const fs::path shared = Shared();
        fs::create_directories(Bin());
        fs::create_directories(Config());
        fs::create_symlink(fs::path(QUELVO_BIN_DIR) / "QuelvoHelmquad", Bin() / "QuelvoHelmquad");
        for (const std::string& code : languages) InstallLanguage(code);
        fs::copy_file(fs::path(QUELVO_BIN_DIR) / kInstallationRecordName, Record());
        for (const char* file :
             {"data/QuelvoAnchors.db", "data/profiles.db", "DLL/Quelvo_SK.so", "DLL/Quelvo_EURO.so",
              "products/images/helmquad2Splash.jpg", "products/images/Dummy.bmp", "products/images/Dummy.dxf",
              "products/images/Dummy.dwg", "products/pdf/Dummy.pdf"}) {
            fs::create_directories((shared / file).parent_path());
            fs::copy_file(fs::path(QUELVO_SHARED_DIR) / file, shared / file);
        }
        char setup[16];
        std::snprintf(setup, sizeof setup, "%08x", setupLanguage);
        WriteTextFile(Bin() / "machine.reg",
                      "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"" +
                          (folder_.Path() / "common").string() +
                          "/\"\n[Software\\Quelvo Oy]\n\"SetupLanguage\"=dword:" + setup + "\n");
        SetShowAdd("dword:00000000");
        Win::TPlatformLocations locations;
        locations.ProgramFile = Bin() / "QuelvoHelmquad";
        locations.UserConfigFolder = Config();
        locations.DocumentsFolder = folder_.Path();
        Win::SetPlatformLocations(locations);
    }
    ~TTestInstallation() { Win::ResetPlatformLocations(); }

    std::filesystem::path Bin() const { return folder_.Path() / "bin"; }
    std::filesystem::path Shared() const { return folder_.Path() / "common" / "Quelvo Shared"; }
    std::filesystem::path Config() const { return folder_.Path() / "config"; }
    // The record of the language libraries beside the program.
    std::filesystem::path Record() const { return Bin() / kInstallationRecordName; }
    std::filesystem::path SettingsFile() const { return Config() / ".quelvo" / "Helmquad" / "Helmquad.conf"; }
    std::filesystem::path UserHive() const { return Config() / ".quelvo" / "user.reg"; }
    const std::filesystem::path& Path() const { return folder_.Path(); }

    void InstallLanguage(const std::string& code) {
        std::filesystem::copy_file(
            std::filesystem::path(QUELVO_BIN_DIR) / ("QuelvoResources_" + code + ".so"),
            Bin() / ("QuelvoResources_" + code + ".so"), std::filesystem::copy_options::overwrite_existing);
    }
    // Installs a file under a language library's name (the record keeps the build's line).
    void InstallAsLanguage(const std::filesystem::path& file, const std::string& code) {
        std::filesystem::copy_file(file, Bin() / ("QuelvoResources_" + code + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Installs a library under a language library's name and records it there, as the build
    // records its own libraries.
    void InstallAsRecordedLanguage(const std::filesystem::path& file, const std::string& code) {
        InstallAsLanguage(file, code);
        const std::string name = "QuelvoResources_" + code + ".so";
        ASSERT_TRUE(damaged_libraries::RecordAs(Record(), Bin() / name, name));
    }
    // The user hive's "ShowAdd" line value ("dword:00000001"), or no value when empty.
    void SetShowAdd(const std::string& value) {
        WriteTextFile(UserHive(),
                      value.empty() ? std::string() : "[Software\\Quelvo Oy]\n\"ShowAdd\"=" + value + "\n");
    }

private:
    TTempFolder folder_;
};

// Answers modal dialogs as the event loop reports them (TModalWindowWatch): when a modal window
// is shown, or is on top again after one above it closed, the next answer is tried on it and is
// used up when it returns true. A modal window that no answer takes, tried once more when its
// loop is next idle (a zero timer, after every pending event), is rejected and counted by
// Unanswered, so that a test never hangs. The texts of the message dialogs shown are kept.
class TDialogAnswers {
public:
    using TAnswer = std::function<bool(QWidget* modal)>;

    void Add(TAnswer answer) { answers_.push_back(std::move(answer)); }
    // Presses the button of that object name in the next message dialog.
    void Press(const char* button) {
        Add([button](QWidget* modal) {
            auto* b = modal->findChild<QAbstractButton*>(QString::fromUtf8(button));
            if (b == nullptr) return false;
            b->click();
            return true;
        });
    }
    // Chooses a file in the next file dialog.
    void ChooseFile(const QString& path) {
        Add([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return false;
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
    }
    void CancelFileDialog() {
        Add([](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return false;
            dialog->reject();
            return true;
        });
    }
    const std::vector<QString>& Messages() const { return messages_; }
    // Drops the answers not used.
    void Clear() { answers_.clear(); }
    bool Done() const { return answers_.empty(); }
    // Modal windows that no answer took.
    int Unanswered() const { return unanswered_; }

private:
    // Tries the next answer on the modal window on top, unless that window's own answer is still
    // running; idle: its loop has had nothing left to do, so a window no answer takes is rejected.
    void Answer(bool idle) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == answering_) return;
        if (auto* message = modal->findChild<QLabel*>(QStringLiteral("Message"))) {
            if (seen_.insert(modal).second) messages_.push_back(message->text());
        }
        if (!answers_.empty()) {
            // Taken out while it runs: a window it opens gets the answer after it.
            TAnswer answer = std::move(answers_.front());
            answers_.pop_front();
            const QPointer<QWidget> outer = answering_;
            answering_ = modal;
            const bool taken = answer(modal);
            answering_ = outer;
            if (taken) {
                seen_.erase(modal);
                return;
            }
            answers_.push_front(std::move(answer));
        }
        if (!idle) {
            QTimer::singleShot(0, &watch_, [this] { Answer(true); });
            return;
        }
        ++unanswered_;
        seen_.erase(modal);
        std::fprintf(stderr, "unanswered modal window %s\n", modal->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    TTestApplicationFirst application_;
    std::deque<TAnswer> answers_;
    std::vector<QString> messages_;
    int unanswered_ = 0;
    QPointer<QWidget> answering_;
    std::set<QWidget*> seen_; // the modal windows whose message is kept, until answered
    TModalWindowWatch watch_{[this](QWidget*) { Answer(false); }, [this](QWidget*) { Answer(false); }};
};

// Records the shown exceptions instead of message boxes: those of the other windows' handlers,
// and the exceptions and plain start-up messages of a main window made with Services().
class TMessageRecorder {
public:
    TMessageRecorder() {
        ShowExceptionMessage = [this](const QString& m) { errors.push_back(m); };
    }
    ~TMessageRecorder() { ShowExceptionMessage = nullptr; }
    // The main window's services with the plain messages and the exceptions recorded here.
    TMainFormServices Services() {
        TMainFormServices services;
        services.PlainErrorMessage = [this](const QString& m) { plain.push_back(m); };
        services.ExceptionMessage = [this](const QString& m) { errors.push_back(m); };
        return services;
    }
    std::vector<QString> plain;
    std::vector<QString> errors;
};

// Makes the main window, 1280 x 960 and shown. Active: made the active window (edits end when the
// focus leaves them, which needs that on a display). NewProject: a new project is opened.
// Services: the window's services (the program's when not given).
// Call under ASSERT_NO_FATAL_FAILURE.
enum class TWindowStart { Shown, Active };
inline void OpenMainWindow(std::unique_ptr<TformQuelvoDuebelMain>& form, TWindowStart start, bool newProject,
                           TMainFormServices services = {}) {
    form = std::make_unique<TformQuelvoDuebelMain>(std::move(services));
    ASSERT_TRUE(form->Started());
    form->resize(1280, 960);
    form->show();
    if (start == TWindowStart::Active) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    if (newProject) {
        FindChild<QAction>(form, "actNewProject")->trigger();
        ASSERT_FALSE(form->NoProjectState());
    }
}

// The graphic page's four switches as a project holds them: the design values, the symmetric
// layout, the loads and the dimensions shown, in combinations that tell each box from the others.
struct TPageSwitches {
    const char* name;
    bool design, symmetric, loads, dimensions;
};
inline constexpr TPageSwitches kPageSwitchRows[] = {
    {"design values, all boxes on", true, true, true, true},
    {"characteristic values, loads only", false, false, true, false},
    {"design values, dimensions only", true, false, false, true},
    {"characteristic values, symmetric only", false, true, false, false},
};
// Expects the graphic page's check boxes to show the switches.
inline void ExpectPageSwitchBoxes(const QObject* form, const TPageSwitches& r) {
    EXPECT_EQ(FindChild<QCheckBox>(form, "cbBemessungswerte")->isChecked(), r.design);
    EXPECT_EQ(FindChild<QCheckBox>(form, "cbForceSymDuebelanordnung")->isChecked(), r.symmetric);
    EXPECT_EQ(FindChild<QCheckBox>(form, "cbLastenAnzeigen")->isChecked(), r.loads);
    EXPECT_EQ(FindChild<QCheckBox>(form, "cbMaszeAnzeigen")->isChecked(), r.dimensions);
}

// Sends a mouse event to a widget at a point in its own coordinates.
inline void SendMouseEvent(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Focuses a node's value cell (column 1) as a click on it does: the tree tells of the node and
// the column in one notification.
inline void FocusValueCell(TVirtualStringTree* tree, PVirtualNode node) {
    ASSERT_NE(node, nullptr);
    tree->selectionModel()->setCurrentIndex(tree->IndexFromNode(node, 1),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
