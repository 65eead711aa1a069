// The recovery copy on the real main window: a change is kept in a copy, a start that ended
// without saving has its changes offered at the next start (Yes restores them, No drops them),
// a running start's copy is never offered, a damaged copy is set aside and named, a copy that
// cannot be written is said once and shown in the status bar until one is. The starts killed are
// processes of their own killed with SIGKILL: at a change's redraw, at each step of a restore,
// right after a typed value's Return.

#include "tests/app/AppTestSupport.h"
#include "tests/support/ChildStart.h"
#include "tests/support/InterposedFileCalls.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ParamIds.h"

#include "app/core/RecoveryCopy.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniObject.h"
#include "platform/process/StartLiveness.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/DateFormat.h"

#include <QAction>
#include <QDateTime>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A token whose start has ended: no start holds its file (there is none).
constexpr const char* kEndedToken = "0123456789abcdef0123456789abcdef";

std::string ReadBytes(const fs::path& file) {
    std::string bytes;
    Win::ReadWholeFile(file, bytes);
    return bytes;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

// Set for a start of its own that a test runs and kills: the folder of the parent's installation.
constexpr const char* kKilledStartVariable = "QUELVO_TEST_KILLED_START_FOLDER";
// And the row of the test's table it runs.
constexpr const char* kKilledStartRow = "QUELVO_TEST_KILLED_START_ROW";

// The installation in Folder is this process's (the locations a test installation sets).
void UseInstallation(const fs::path& folder) {
    Win::TPlatformLocations locations;
    locations.ProgramFile = folder / "bin" / "QuelvoHelmquad";
    locations.UserConfigFolder = folder / "config";
    locations.DocumentsFolder = folder;
    Win::SetPlatformLocations(locations);
}

// The running test alone, in this test program started again with the installation in Folder
// (kKilledStartVariable), on the same display; its status once it ended.
int RunThisTestAlone(const fs::path& folder, int row = 0) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* const arguments[] = {const_cast<char*>("test_app_main"), const_cast<char*>(filter.c_str()),
                               nullptr};
    std::vector<std::string> variables{std::string(kKilledStartVariable) + "=" + folder.string(),
                                       std::string(kKilledStartRow) + "=" + std::to_string(row)};
    // (Not a shard of a run, and no report file of its own: it runs this test alone.)
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "GTEST_", 6) != 0) variables.emplace_back(*v);
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's report goes to the standard error: it says why the child did not reach its kill.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0 && waitpid(child, &status, 0) != child) status = -1;
    return status;
}

class RecoveryCopyWindow : public ::testing::Test {
protected:
    void TearDown() override {
        if (form) form->FinishRecoveryWrites();
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    fs::path Config() const { return Root() / "config" / ".quelvo" / "Helmquad"; }
    fs::path Folder() const { return Recovery::RecoveryFolder(Config()); }
    fs::path Starts() const { return Recovery::StartsFolder(Config()); }
    std::string OwnToken() const { return Proc::ThisStartToken(Starts()); }
    fs::path OwnCopy() const { return Recovery::CopyPath(Folder(), OwnToken()); }
    QString File(const std::string& name) const { return QString::fromStdString((Root() / name).string()); }

    // A start: the window made and shown, its offers answered (the answers are given before).
    void Start() {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, false, recorder.Services()));
        ASSERT_TRUE(WaitFor([&] {
            return form->findChild<QObject*>(QStringLiteral("RecoveryOfferWhenShown")) == nullptr &&
                   answers.Done() && QApplication::activeModalWidget() == nullptr;
        }));
        form->FinishRecoveryWrites();
    }
    // The installation's folder: this test's own, or its parent's in a killed start.
    fs::path Root() const {
        const char* parents = std::getenv(kKilledStartVariable);
        return parents ? fs::path(parents) : installation.Path();
    }
    static bool InKilledStart() { return std::getenv(kKilledStartVariable) != nullptr; }
    // Whether the row of a table is to run here: every row, but in a killed start its own only.
    static bool RunsRow(int row) {
        const char* killed = std::getenv(kKilledStartRow);
        return !InKilledStart() || (killed && std::atoi(killed) == row);
    }
    void SetUp() override {
        if (InKilledStart()) UseInstallation(Root());
    }
    // A start ended by a kill: the steps run in a start of its own (this test started again alone
    // on this installation, a process of its own), which kills itself (SIGKILL: nothing of it runs
    // on) once they are done; here that start is waited for. The test goes on here only.
    // (In a table, Row names the row; the killed start runs that row alone: RunsRow.)
    void KilledStart(const std::function<void()>& steps, int row = 0) {
        if (InKilledStart()) {
            steps();
            if (!HasFailure()) raise(SIGKILL);
            return;
        }
        const int status = RunThisTestAlone(Root(), row);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the killed start did not reach its kill (its report above says why); status " << status;
    }
    // The one copy in the folder (a killed start's).
    Recovery::TRecoveryCopy TheCopy() const {
        Recovery::TRecoveryCopy copy;
        const std::vector<std::string> names = FilesIn(Folder());
        EXPECT_EQ(names.size(), 1u);
        if (names.size() == 1) {
            EXPECT_EQ(Recovery::DecodeCopy(ReadBytes(Folder() / names[0]), copy),
                      Recovery::TCopyState::Valid);
        }
        return copy;
    }
    // A start: a new project saved as plate.rzq (the project's file), ready for changes.
    void StartWithSavedProject() {
        ASSERT_NO_FATAL_FAILURE(Start());
        FindChild<QAction>(form, "actNewProject")->trigger();
        answers.ChooseFile(File("plate.rzq"));
        FindChild<QAction>(form, "actSaveProjectAs")->trigger();
    }
    // The copy is written at the change itself: nothing of the event loop runs before it is read.
    void ChangesPause() {}
    void ChangePlateWidth(double width) {
        form->Parameters()->Geometry->SetPlateWidthY(width);
        form->Parameters()->SetModified(true);
    }
    // A copy of a start with the token, written as a start of Installation writes it.
    void WriteCopy(const std::string& token, const std::string& project, int64_t changedAt,
                   const std::string& installationFolder = Win::ProgramFolder().string(),
                   const Recovery::TFileState& base = {}) {
        TParameters document;
        document.NewProject();
        document.Geometry->SetPlateWidthY(377);
        TMemoryStream stream;
        ASSERT_TRUE(document.ProjectList->SaveToStream(stream, true, "", 0));
        Recovery::TRecoveryCopy copy{
            installationFolder,
            token,
            project,
            changedAt,
            std::string(reinterpret_cast<const char*>(stream.Bytes().data()), size_t(stream.Size())),
            Proc::ThisMachine(),
            base,
            {}};
        std::string reason;
        ASSERT_TRUE(Recovery::WriteCopy(Folder(), copy, reason)) << reason;
    }
    static QString When(int64_t changedAt) {
        return QDateTime::fromSecsSinceEpoch(changedAt).toString(ShortDateDisplayFormat() +
                                                                 QStringLiteral(" hh:mm"));
    }
    QString StatusHint() const { return FindChild<QLabel>(form, "lblStatusbarHint")->text(); }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TMessageRecorder recorder;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

// A killed start's changes, typed into the project page or made in the input, come back with Yes:
// the project shown changed, its file byte for byte as saved until Save, the old copy replaced by
// this start's own.
TEST_F(RecoveryCopyWindow, AKilledStartsChangesAreRestoredWithYes) {
    const int64_t before = int64_t(std::time(nullptr));
    ASSERT_NO_FATAL_FAILURE(KilledStart([&] {
        ASSERT_NO_FATAL_FAILURE(StartWithSavedProject());
        const std::string saved = ReadBytes(Root() / "plate.rzq");
        ASSERT_FALSE(saved.empty());
        auto* designation = FindChild<QLineEdit>(form, "edBauvorhabenBezeichnung");
        designation->setText(QStringLiteral("Hall 7"));
        Leave(designation);
        ASSERT_NO_FATAL_FAILURE(ChangesPause());
        ASSERT_TRUE(fs::exists(OwnCopy())) << "a typed project text is kept";
        ChangePlateWidth(431);
        ASSERT_NO_FATAL_FAILURE(ChangesPause());
        EXPECT_EQ(ReadBytes(Root() / "plate.rzq"), saved) << "the file waits for Save";
    }));
    if (InKilledStart()) return;
    const std::string saved = ReadBytes(Root() / "plate.rzq");
    const Recovery::TRecoveryCopy kept = TheCopy();
    EXPECT_EQ(kept.ProjectPath, (Root() / "plate.rzq").string());
    EXPECT_EQ(kept.Installation, (Root() / "bin").string());
    EXPECT_EQ(kept.Host, Proc::ThisMachine())
        << "the machine by its id, which a new host name leaves as it is";
    EXPECT_GE(kept.ChangedAt, before);
    EXPECT_LE(kept.ChangedAt, int64_t(std::time(nullptr)));

    answers.Press("Yes");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(
        answers.Messages()[0],
        QStringLiteral("An earlier start of the program ended before the changes to this project were "
                       "saved: %1 (last changed %2). Restore the changes? “Yes” opens the project with them; "
                       "its file stays as it is until you save it. “No” discards the changes. Closing this "
                       "message keeps them for the next start.")
            .arg(File("plate.rzq"), When(kept.ChangedAt)));
    EXPECT_FALSE(form->NoProjectState());
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("*plate.rzq - Quelvo Helmquad"));
    EXPECT_EQ(form->Parameters()->FileName, (Root() / "plate.rzq").string());
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 431);
    EXPECT_EQ(form->Parameters()->ProjectData->GetProjectDesignation(), u"Hall 7");
    EXPECT_EQ(FindChild<QLineEdit>(form, "edBauvorhabenBezeichnung")->text(), QStringLiteral("Hall 7"));
    EXPECT_EQ(ReadBytes(Root() / "plate.rzq"), saved);
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{OwnToken() + ".recovery"})
        << "this start's own copy replaced the old one";
    Recovery::TRecoveryCopy own;
    ASSERT_EQ(Recovery::DecodeCopy(ReadBytes(OwnCopy()), own), Recovery::TCopyState::Valid);
    EXPECT_EQ(own.ChangedAt, kept.ChangedAt);
    EXPECT_EQ(own.ProjectPath, kept.ProjectPath);

    // Save writes the file and the copy goes.
    FindChild<QAction>(form, "actSaveProject")->trigger();
    form->FinishRecoveryWrites();
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("plate.rzq - Quelvo Helmquad"));
    EXPECT_NE(ReadBytes(Root() / "plate.rzq"), saved);
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
}

TEST_F(RecoveryCopyWindow, NoDropsTheCopy) {
    // Killed by what the change runs after it is kept (as a driver that crashes in the redraw
    // the change asks for).
    ASSERT_NO_FATAL_FAILURE(KilledStart([&] {
        ASSERT_NO_FATAL_FAILURE(Start());
        FindChild<QAction>(form, "actNewProject")->trigger();
        form->Parameters()->OnChange = [](auto*) { raise(SIGKILL); };
        ChangePlateWidth(455);
        ADD_FAILURE() << "the change was not handled";
    }));
    if (InKilledStart()) return;

    answers.Press("No");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(
        answers.Messages()[0].contains(QStringLiteral("a new project that was never saved (last changed ")))
        << answers.Messages()[0].toStdString();
    EXPECT_TRUE(form->NoProjectState());
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
    form.reset();

    // Nothing is offered again.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(answers.Messages().size(), 1u);
}

// The changes saved or given up: the copy goes, and the next start offers nothing.
TEST_F(RecoveryCopyWindow, NoCopyIsLeftAfterASaveOrWhenTheChangesAreGivenUp) {
    struct Row {
        const char* what;
        const char* command;
        bool saveAs; // the file chosen in the save dialog; else No in the save question
    };
    const Row rows[] = {
        {"Save as", "actSaveProjectAs", true},
        {"Close, not saved", "actCloseProject", false},
        {"New, not saved", "actNewProject", false},
        {"Exit, not saved", "actExitProgram", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(Start());
        FindChild<QAction>(form, "actNewProject")->trigger();
        ChangePlateWidth(480);
        ASSERT_NO_FATAL_FAILURE(ChangesPause());
        ASSERT_TRUE(fs::exists(OwnCopy()));
        if (r.saveAs)
            answers.ChooseFile(File("saved.rzq"));
        else
            answers.Press("No");
        FindChild<QAction>(form, r.command)->trigger();
        form->FinishRecoveryWrites();
        EXPECT_TRUE(answers.Done());
        EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
        form.reset();
        const size_t asked = answers.Messages().size();
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(answers.Messages().size(), asked) << "nothing offered";
        form.reset();
    }
}

// A running start's copy is its own: neither this process's nor a live child's is offered; the
// child's is once the child was killed. Another installation's copy is never offered.
TEST_F(RecoveryCopyWindow, ARunningStartsCopyIsNotOffered) {
    TChildStart child(Starts());
    ASSERT_EQ(child.Token.size(), 32u);
    ASSERT_NO_FATAL_FAILURE(WriteCopy(child.Token, "/home/e/child.rzq", 1700000000));
    ASSERT_NO_FATAL_FAILURE(WriteCopy(OwnToken(), "/home/e/own.rzq", 1700000100));
    // Another installation that is there (its own starts offer its copies).
    ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, "/home/e/other.rzq", 1700000200, Root().string()));
    const std::vector<std::string> all = FilesIn(Folder());
    ASSERT_EQ(all.size(), 3u);

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(answers.Messages().empty());
    EXPECT_EQ(FilesIn(Folder()), all);
    form.reset();

    child.Kill();
    answers.Press("No");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(answers.Messages()[0].contains(QStringLiteral("/home/e/child.rzq")));
    std::vector<std::string> left{OwnToken() + ".recovery", kEndedToken + std::string(".recovery")};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesIn(Folder()), left);
}

// Damaged copies of this installation are set aside, all named in one message (a few by name).
TEST_F(RecoveryCopyWindow, DamagedCopiesAreSetAsideInOneMessage) {
    fs::create_directories(Folder());
    const std::string cut = "Quelvo Helmquad recovery copy\nversion 2\ninstallation " +
                            Win::ProgramFolder().string() + "\nhost " + Proc::ThisMachine() + "\n";
    std::vector<std::string> setAside;
    for (int i = 0; i < 6; ++i) {
        const std::string token = std::string(31, '0') + char('a' + i);
        WriteTextFile(Recovery::CopyPath(Folder(), token), cut);
        setAside.push_back(token + ".recovery.damaged");
    }
    answers.Press("OK");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    // The message breaks a line where the label could not wrap; where depends on the folder's name.
    EXPECT_EQ(
        QString(answers.Messages()[0]).remove(QLatin1Char('\n')).toStdString(),
        QStringLiteral("Recovery copies of this program that cannot be read (damaged) were set aside in "
                       "%1: they are not opened, and each keeps its name with .damaged added: "
                       "%2.recovery, %3.recovery, %4.recovery, %5.recovery, %6.recovery, ….")
            .arg(QString::fromStdString(Folder().string()), QString(31, '0') + 'a', QString(31, '0') + 'b',
                 QString(31, '0') + 'c', QString(31, '0') + 'd', QString(31, '0') + 'e')
            .toStdString());
    EXPECT_TRUE(form->NoProjectState()) << "nothing opened";
    EXPECT_EQ(FilesIn(Folder()), setAside);
}

// The copies set aside and those an installation that is no longer there left, which this build
// cannot open, are named in one message; at the next start nothing is named again, and the other
// installation's copy is as it was.
TEST_F(RecoveryCopyWindow, CopiesSetAsideAndNotOfferedAreNamedInOneMessageOnce) {
    fs::create_directories(Folder());
    const std::string damaged = std::string(31, '0') + 'a';
    WriteTextFile(Recovery::CopyPath(Folder(), damaged),
                  "Quelvo Helmquad recovery copy\nversion 2\ninstallation " + Win::ProgramFolder().string() +
                      "\nhost " + Proc::ThisMachine() + "\n");
    const std::string later = std::string(31, '0') + 'b';
    Recovery::TRecoveryCopy copy{(Root() / "updated-away").string(),
                                 later,
                                 "",
                                 1700000000,
                                 "a later version's project",
                                 Proc::ThisMachine(),
                                 {},
                                 {}};
    std::string bytes = Recovery::EncodeCopy(copy);
    bytes.replace(bytes.find("version 3"), 9, "version 4");
    WriteTextFile(Recovery::CopyPath(Folder(), later), bytes);
    // Another machine's start's copy (a home shared by two machines).
    const std::string far = std::string(31, '0') + 'c';
    ASSERT_NO_FATAL_FAILURE(WriteCopy(far, "/home/e/far.rzq", 1700000000));
    const std::string farBytes = ReadBytes(Recovery::CopyPath(Folder(), far));
    WriteTextFile(Starts() / (far + ".far-host.live"), "");

    answers.Press("OK");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    const QString folder = QString::fromStdString(Folder().string());
    const QString said = answers.Messages()[0];
    EXPECT_TRUE(said.contains(QStringLiteral(".recovery.\n\nRecovery copies left by"))) << said.toStdString();
    EXPECT_EQ(
        said.simplified(), // as read, not as broken in lines
        QStringLiteral("Recovery copies of this program that cannot be read (damaged) were set aside in "
                       "%1: they are not opened, and each keeps its name with .damaged added: "
                       "%2.recovery. Recovery copies left by an installation of the program that is "
                       "no longer there cannot be opened by this version (they were made by a later "
                       "version, or they are damaged). They are left as they are in %1 and will not be "
                       "mentioned again: %3.recovery. Recovery copies written by the program on another "
                       "computer are in %1. They are not offered on this computer and are left as they are "
                       "(that computer's next start offers them); they will not be mentioned again: "
                       "%4.recovery.")
            .arg(folder, QString::fromStdString(damaged), QString::fromStdString(later),
                 QString::fromStdString(far)));
    EXPECT_TRUE(form->NoProjectState()) << "nothing opened";
    form.reset();

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(answers.Messages().size(), 1u) << "named once";
    EXPECT_EQ(ReadBytes(Recovery::CopyPath(Folder(), later)), bytes);
    EXPECT_EQ(ReadBytes(Recovery::CopyPath(Folder(), far)), farBytes);
    EXPECT_EQ(FilesIn(Folder()), (std::vector<std::string>{damaged + ".recovery.damaged", later + ".recovery",
                                                           later + ".recovery.named", far + ".recovery",
                                                           far + ".recovery.named"}));
}

// While no copy can be written (the recovery folder a link), the status bar says so in a field
// of its own, whatever the status line says next and in the program's language, until a copy is
// written again.
TEST_F(RecoveryCopyWindow, WhileNoCopyCanBeWrittenTheStatusBarSaysSo) {
    fs::create_directories(Root() / "elsewhere");
    fs::create_directories(Config());
    fs::create_directory_symlink(Root() / "elsewhere", Folder());
    ASSERT_NO_FATAL_FAILURE(Start());
    FindChild<QAction>(form, "actNewProject")->trigger();
    auto* notKept = FindChild<QLabel>(form, "lblRecoveryNotKept");
    EXPECT_FALSE(notKept->isVisible()) << "no changes, nothing to keep";
    ChangePlateWidth(490);
    EXPECT_TRUE(notKept->isVisible());
    EXPECT_EQ(notKept->text(), QStringLiteral("No recovery copy: save your changes"));
    EXPECT_EQ(notKept->toolTip(),
              QStringLiteral("No recovery copy of the changes can be written now. Until one "
                             "can, the changes are kept only by saving the project."));
    // The status line's next notes take its own field.
    FindChild<QLabel>(form, "lblStatusbarHint")->clear();
    ChangePlateWidth(500);
    EXPECT_EQ(StatusHint(), QString()) << "said once a start";
    EXPECT_TRUE(notKept->isVisible());
    FindChild<QAction>(form, "actSpracheDeutsch")->trigger();
    EXPECT_EQ(notKept->text(), QStringLiteral("Keine Wiederherstellungskopie: Änderungen speichern"));
    EXPECT_TRUE(notKept->isVisible());
    FindChild<QAction>(form, "actSpracheEnglisch")->trigger();

    fs::remove(Folder());
    ChangePlateWidth(510);
    EXPECT_TRUE(fs::exists(OwnCopy()));
    EXPECT_FALSE(notKept->isVisible()) << "a copy is written again";
    EXPECT_TRUE(FilesIn(Root() / "elsewhere").empty());
}

// A copy that cannot be written (a file where its folder goes) is said once in the status line;
// the program goes on.
TEST_F(RecoveryCopyWindow, ACopyThatCannotBeWrittenIsSaidOnce) {
    fs::create_directories(Config());
    WriteTextFile(Folder(), "a file in the folder's place");
    ASSERT_NO_FATAL_FAILURE(Start());
    FindChild<QAction>(form, "actNewProject")->trigger();
    ChangePlateWidth(490);
    ASSERT_NO_FATAL_FAILURE(ChangesPause());
    const QString said = StatusHint();
    EXPECT_TRUE(said.startsWith(QStringLiteral("No recovery copy of the changes can be kept in %1: ")
                                    .arg(QString::fromStdString(Folder().string()))))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral(". The changes are kept only by saving the project.")));

    FindChild<QLabel>(form, "lblStatusbarHint")->clear();
    ChangePlateWidth(500);
    ASSERT_NO_FATAL_FAILURE(ChangesPause());
    EXPECT_EQ(StatusHint(), QString()) << "said once a start";
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 500);
    EXPECT_EQ(ReadBytes(Folder()), "a file in the folder's place");
}

// The offer is said in the program's language, naming an unsaved new project in it.
TEST_F(RecoveryCopyWindow, TheOfferIsInTheProgramsLanguage) {
    struct Row {
        int language;
        const char* starts;
        const char* unnamed;
        const char* itsFile; // the words for the project's own file, said only where there is one
    };
    const Row rows[] = {
        {2, "Ein früherer Start des Programms", "einem neuen, nie gespeicherten Projekt beendet",
         "seine Datei"},
        {3, "An earlier start of the program", "a new project that was never saved", "its file"},
        {5, "Ohjelman aiempi käynnistys",
         "koskaan tallentamattomassa projektissa oli tallentamattomia muutoksia", "sen tiedosto"},
        {7, "Poprzednie uruchomienie programu", "w nowym projekcie, nigdy niezapisanym", "jego plik"},
        {8, "Un démarrage précédent du programme", "d'un nouveau projet jamais enregistré", "son fichier"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        {
            TParameters settings;
            settings.Settings->SetLanguage(r.language);
            ASSERT_TRUE(settings.SaveSettings());
        }
        ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, "", 1700000000));
        answers.Press("No");
        const size_t asked = answers.Messages().size();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_EQ(answers.Messages().size(), asked + 1);
        const QString said = answers.Messages().back().simplified(); // as read, not as broken in lines
        EXPECT_TRUE(said.startsWith(QString::fromUtf8(r.starts))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(r.unnamed))) << said.toStdString();
        EXPECT_FALSE(said.contains(QString::fromUtf8(r.itsFile))) << said.toStdString();
        EXPECT_TRUE(said.contains(When(1700000000))) << said.toStdString();
        EXPECT_FALSE(fs::exists(Recovery::CopyPath(Folder(), kEndedToken)));
        form.reset();
    }
}

// The title marks changes not yet saved; a language switch changes no project value, so it
// neither marks a project without changes nor unmarks one with them.
TEST_F(RecoveryCopyWindow, TheTitleMarksChangesNotYetSaved) {
    ASSERT_NO_FATAL_FAILURE(Start());
    FindChild<QAction>(form, "actNewProject")->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("unknown - Quelvo Helmquad"));
    FindChild<QAction>(form, "actSpracheDeutsch")->trigger();
    EXPECT_FALSE(form->windowTitle().startsWith(QLatin1Char('*'))) << form->windowTitle().toStdString();
    EXPECT_FALSE(fs::exists(OwnCopy())) << "no change, no copy";
    ChangePlateWidth(470);
    EXPECT_TRUE(fs::exists(OwnCopy()));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("*unknown - ")))
        << form->windowTitle().toStdString();
    FindChild<QAction>(form, "actSpracheEnglisch")->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("*unknown - Quelvo Helmquad"));
}

// Only the button No discards: Escape and the window's X close the question and keep the copy,
// which the next start offers again.
TEST_F(RecoveryCopyWindow, OnlyNoDiscardsTheCopy) {
    struct Row {
        const char* what;
        std::function<void(QWidget*)> close;
    };
    const Row rows[] = {
        {"Escape", [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }},
        {"the window's X", [](QWidget* modal) { modal->close(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, "", 1700000000));
        answers.Add([&r](QWidget* modal) {
            if (modal->findChild<QAbstractButton*>(QStringLiteral("No")) == nullptr) return false;
            r.close(modal);
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_TRUE(form->NoProjectState()) << "nothing restored";
        EXPECT_TRUE(fs::exists(Recovery::CopyPath(Folder(), kEndedToken))) << "kept for the next start";
        form.reset();
        const size_t asked = answers.Messages().size();
        answers.Press("No");
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(answers.Messages().size(), asked + 1) << "offered again";
        EXPECT_FALSE(fs::exists(Recovery::CopyPath(Folder(), kEndedToken)));
        form.reset();
    }
}

// A file another program saved after the copy's changes began: the offer says so, and Save asks
// before replacing it (No keeps it, and the copy). A Save that fails keeps the copy too.
TEST_F(RecoveryCopyWindow, NothingNewerIsOverwritten) {
    ASSERT_NO_FATAL_FAILURE(KilledStart([&] {
        ASSERT_NO_FATAL_FAILURE(StartWithSavedProject());
        ChangePlateWidth(433);
    }));
    if (InKilledStart()) return;
    const fs::path plate = Root() / "plate.rzq";
    WriteTextFile(plate, "a colleague's newer file");

    answers.Press("Yes");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(answers.Messages()[0].endsWith(
        QStringLiteral(" The file was changed after these changes were made (by another program or a later "
                       "start): Save will ask before it replaces the file.")))
        << answers.Messages()[0].toStdString();
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 433);

    const QString asked =
        QStringLiteral("The file %1 was changed by another program after it was opened or last "
                       "saved here. Replace it with this project? “Yes” replaces it; “No” keeps "
                       "the file as it is and leaves your changes unsaved (“Save as” keeps both).")
            .arg(File("plate.rzq"));
    answers.Press("No");
    FindChild<QAction>(form, "actSaveProject")->trigger();
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[1], asked);
    EXPECT_EQ(ReadBytes(plate), "a colleague's newer file");
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_TRUE(fs::exists(OwnCopy()));

    // Escape is no answer either.
    answers.Add([](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_EQ(ReadBytes(plate), "a colleague's newer file");

    // Yes, but the file cannot be written (a folder in its place): the changes and the copy stay.
    fs::remove(plate);
    fs::create_directories(plate);
    answers.Press("Yes");
    recorder.errors.clear();
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_TRUE(fs::is_directory(plate));
    EXPECT_FALSE(recorder.errors.empty()) << "the failure is said";
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_TRUE(fs::exists(OwnCopy())) << "a failed Save keeps the copy";

    // Yes over the other program's file: saved, the copy goes; the next Save asks nothing.
    fs::remove(plate);
    WriteTextFile(plate, "a colleague's newer file");
    answers.Press("Yes");
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_NE(ReadBytes(plate), "a colleague's newer file");
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_FALSE(fs::exists(OwnCopy()));
    const size_t before = answers.Messages().size();
    ChangePlateWidth(434);
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_EQ(answers.Messages().size(), before);
    EXPECT_FALSE(form->Parameters()->Modified());
}

// The offer says what Save will find of the project's file: nothing when it is as the changes
// found it; that it was changed, or that it is gone, and Save then asks about just that.
TEST_F(RecoveryCopyWindow, TheOfferSaysWhatBecameOfTheFile) {
    const QString file = File("plate.rzq");
    const struct {
        const char* what;
        const char* bytes; // the file's bytes at the next start; nullptr: removed
        QString tail;      // the offer's last words
        QString saveAsks;  // Save's question; empty: Save asks nothing
    } rows[] = {
        {"as it was", "as opened", QStringLiteral("Closing this message keeps them for the next start."), {}},
        {"changed", "a colleague's",
         QStringLiteral("The file was changed after these changes were made (by another program or a later "
                        "start): Save will ask before it replaces the file."),
         QStringLiteral("The file %1 was changed by another program after it was opened or last saved here. "
                        "Replace it with this project? “Yes” replaces it; “No” keeps the file as it is and "
                        "leaves your changes unsaved (“Save as” keeps both).")
             .arg(file)},
        {"gone", nullptr,
         QStringLiteral("The file is no longer there (another program or a later start deleted, moved or "
                        "renamed it): Save will ask before it writes the file anew."),
         QStringLiteral("The file %1 is no longer there: another program deleted, moved or renamed it. Write "
                        "it anew with this project? “Yes” writes it anew; “No” leaves your changes unsaved "
                        "(“Save as” saves them elsewhere).")
             .arg(file)},
    };
    const fs::path plate = Root() / "plate.rzq";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WriteTextFile(plate, "as opened");
        ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, plate.string(), 1700000000,
                                          Win::ProgramFolder().string(), Recovery::StateOfFile(plate)));
        if (r.bytes)
            WriteTextFile(plate, r.bytes);
        else
            fs::remove(plate);
        answers.Press("Yes");
        const size_t before = answers.Messages().size();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_EQ(answers.Messages().size(), before + 1);
        const QString offer = answers.Messages().back().simplified();
        EXPECT_TRUE(offer.endsWith(r.tail)) << offer.toStdString();
        EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 377) << "restored";

        // No to Save's question leaves the file as it is.
        if (!r.saveAsks.isEmpty()) answers.Press("No");
        FindChild<QAction>(form, "actSaveProject")->trigger();
        EXPECT_TRUE(answers.Done());
        ASSERT_EQ(answers.Messages().size(), before + (r.saveAsks.isEmpty() ? 1 : 2));
        if (!r.saveAsks.isEmpty()) {
            EXPECT_EQ(answers.Messages().back(), r.saveAsks);
            EXPECT_EQ(fs::exists(plate), r.bytes != nullptr);
            EXPECT_TRUE(form->Parameters()->Modified());
        } else {
            EXPECT_FALSE(form->Parameters()->Modified()) << "saved without a question";
        }
        form->FinishRecoveryWrites();
        form.reset();
        fs::remove_all(Folder());
    }
}

// A copy is this machine's by its machine id, not by its host name: the changes of a start killed
// under another host name (a host name of its own in a namespace of its own) are offered by the
// next start under this one. Needs a machine id and a namespace of its own (the super-user);
// skipped where there is none.
TEST_F(RecoveryCopyWindow, ACopyWrittenBeforeTheHostWasRenamedIsOffered) {
    static const char kBeforeRename[] = "quelvo-before-rename";
    if (!InKilledStart()) {
        if (Proc::ThisMachine() == Proc::ThisMachinesHostName()) GTEST_SKIP() << "no machine id here";
        const pid_t probe = fork();
        if (probe == 0) _exit(unshare(CLONE_NEWUTS) == 0 && sethostname("x", 1) == 0 ? 0 : 77);
        int status = 0;
        ASSERT_EQ(waitpid(probe, &status, 0), probe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "no host name of its own here";
    }
    ASSERT_NO_FATAL_FAILURE(KilledStart([&] {
        // (The window's thread is this one: the host name is this thread's.)
        ASSERT_EQ(unshare(CLONE_NEWUTS), 0) << std::strerror(errno);
        ASSERT_EQ(sethostname(kBeforeRename, std::strlen(kBeforeRename)), 0) << std::strerror(errno);
        ASSERT_EQ(Proc::ThisMachinesHostName(), kBeforeRename) << "the host name was read before";
        ASSERT_NO_FATAL_FAILURE(StartWithSavedProject());
        ChangePlateWidth(436);
    }));
    if (InKilledStart()) return;
    ASSERT_NE(Proc::ThisMachinesHostName(), kBeforeRename);
    EXPECT_EQ(TheCopy().Host, Proc::ThisMachine());

    answers.Press("Yes");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(answers.Messages()[0].startsWith(
        QStringLiteral(
            "An earlier start of the program ended before the changes to this project were saved: %1")
            .arg(File("plate.rzq"))))
        << answers.Messages()[0].toStdString();
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 436);
}

// A stale copy (its file already holds its bytes) is not offered; it goes.
TEST_F(RecoveryCopyWindow, AStaleCopyIsNotOffered) {
    ASSERT_NO_FATAL_FAILURE(KilledStart([&] {
        ASSERT_NO_FATAL_FAILURE(StartWithSavedProject());
        ChangePlateWidth(435);
    }));
    if (InKilledStart()) return;
    const Recovery::TRecoveryCopy copy = TheCopy();
    ASSERT_FALSE(copy.ProjectBytes.empty());
    WriteTextFile(Root() / "plate.rzq", copy.ProjectBytes);
    const size_t asked = answers.Messages().size();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(answers.Messages().size(), asked);
    EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{});
}

// A second copy restored over a first asks first; Cancel keeps the first's changes and leaves the
// second copy for the next start.
TEST_F(RecoveryCopyWindow, ASecondRestoreAsksBeforeReplacingTheFirst) {
    const std::string second = "fedcba9876543210fedcba9876543210";
    ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, "", 1700000200)); // newest: offered first
    ASSERT_NO_FATAL_FAILURE(WriteCopy(second, "", 1700000100));
    answers.Press("Yes");
    answers.Press("Yes");
    answers.Press("Cancel");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(answers.Messages().size(), 3u);
    EXPECT_TRUE(answers.Messages()[2].startsWith(QStringLiteral("Would you like to save")))
        << answers.Messages()[2].toStdString();
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 377);
    std::vector<std::string> left{OwnToken() + ".recovery", second + ".recovery"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FilesIn(Folder()), left);
}

// A restore ended by a kill at each of its steps (a start of its own, killed with SIGKILL): with
// the question open, before its own copy is named, before the copy it took over is removed, and
// after. The next start asks once for the changes, and with Yes the folder holds its copy alone.
TEST_F(RecoveryCopyWindow, ARestoreKilledAtAnyStepIsAskedForOnce) {
    const struct {
        const char* what;
        int callsBeforeKill; // renameat and unlinkat calls of the restore let through; -1: none
        bool yes;            // the question answered; else killed with it open
    } rows[] = {
        {"the question open", -1, false},
        {"its own copy written, not named", 0, true},
        {"its own copy named, the old one not removed", 1, true},
        {"the old one removed", -1, true},
    };
    for (int row = 0; row < int(std::size(rows)); ++row) {
        if (!RunsRow(row)) continue;
        const auto& r = rows[row];
        SCOPED_TRACE(r.what);
        fs::remove_all(Folder());
        ASSERT_NO_FATAL_FAILURE(WriteCopy(kEndedToken, "", 1700000000));
        ASSERT_NO_FATAL_FAILURE(KilledStart(
            [&] {
                if (r.yes) {
                    answers.Add([&r](QWidget* modal) {
                        auto* yes = modal->findChild<QAbstractButton*>(QStringLiteral("Yes"));
                        if (yes == nullptr) return false;
                        Interposed::KillBeforeCall = r.callsBeforeKill;
                        yes->click();
                        return true;
                    });
                } else {
                    answers.Add([](QWidget*) { return raise(SIGKILL) == 0; });
                }
                ASSERT_NO_FATAL_FAILURE(Start());
                EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 377) << "restored";
            },
            row));
        if (InKilledStart()) return;
        const size_t asked = answers.Messages().size();
        answers.Press("Yes");
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(answers.Messages().size(), asked + 1) << "asked once";
        EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 377);
        EXPECT_EQ(FilesIn(Folder()), std::vector<std::string>{OwnToken() + ".recovery"});
        form->FinishRecoveryWrites();
        form.reset();
    }
}

// ---- a start killed right after a typed value's Return ----------------------------------------

constexpr double kPlateWidth = 420, kTypedWidth = 431;

fs::path KilledStartProject(const fs::path& folder) {
    return folder / "plate.rzq";
}

// The child's part: a start of the installation in Folder with the project, the plate width typed
// into its value cell as a click opens it, Return pressed, and the process killed at once, before
// anything of the event loop runs after the Return (the drawing's redraw for it included).
void TypeAndDieAtReturn(const fs::path& folder) {
    TestApplication();
    UseInstallation(folder);
    TDialogAnswers answers; // any message shown is rejected instead of waited on
    TMessageRecorder recorder;
    TMainFormServices services = recorder.Services();
    services.CommandLineArguments = {QString::fromStdString(KilledStartProject(folder).string())};
    std::unique_ptr<TformQuelvoDuebelMain> form;
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Active, false, std::move(services)));
    ASSERT_TRUE(
        WaitFor([&] { return !form->NoProjectState() && QApplication::activeModalWidget() == nullptr; }));
    FindChild<QTabWidget>(form, "pageControlMain")
        ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
    // The tree that lists the plate width.
    TQuelvoTreeHandler* handler = form->TreeHandler();
    TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    PVirtualNode node = handler->FindInputNode(tree, ParamId::PlateWidthY);
    if (node == nullptr) {
        tree = FindChild<TVirtualStringTree>(form, "vstDataBelastung");
        node = handler->FindInputNode(tree, ParamId::PlateWidthY);
    }
    ASSERT_NE(node, nullptr);
    handler->FocusInputNode(tree, node, 1);
    QApplication::processEvents();
    TValidateEdit* editor = nullptr;
    for (auto* e : tree->viewport()->findChildren<TValidateEdit*>(QStringLiteral("QuelvoValueEditor")))
        if (e->isVisible()) editor = e;
    ASSERT_TRUE(answers.Messages().empty()) << answers.Messages()[0].toStdString();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QString::number(kTypedWidth));
    QTest::keyClick(editor, Qt::Key_Return);
    raise(SIGKILL);
}

// A start killed right after the Return of a typed value: the next start offers its changes, and
// Yes brings the value back. The killed start is a process of its own (this test program started
// again for this test alone, on the same installation and display).
TEST(RecoveryCopyKilledStart, ATypedValueComesBackAfterAKillAtItsReturn) {
    if (const char* folder = std::getenv(kKilledStartVariable)) {
        TypeAndDieAtReturn(folder);
        return; // a failure above: the parent sees an exit instead of the kill
    }
    TestApplication();
    TTestInstallation installation;
    const fs::path project = KilledStartProject(installation.Path());
    {
        TParameters document;
        document.NewProject();
        document.Geometry->SetPlateWidthY(kPlateWidth);
        document.Material->SetConcreteClass("C35/45"); // a project whose inputs are all valid
        ASSERT_TRUE(document.SaveProject(project.string()));
    }
    const std::string saved = ReadBytes(project);

    const int status = RunThisTestAlone(installation.Path());
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child start did not reach its kill (its report above says why); status " << status;
    EXPECT_EQ(ReadBytes(project), saved) << "the file waits for Save";

    TMessageRecorder recorder;
    TDialogAnswers answers;
    answers.Press("Yes");
    std::unique_ptr<TformQuelvoDuebelMain> form;
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, false, recorder.Services()));
    ASSERT_TRUE(WaitFor([&] {
        return form->findChild<QObject*>(QStringLiteral("RecoveryOfferWhenShown")) == nullptr &&
               QApplication::activeModalWidget() == nullptr;
    }));
    ASSERT_EQ(answers.Messages().size(), 1u) << "the killed start's changes are offered";
    EXPECT_TRUE(answers.Messages()[0].contains(QString::fromStdString(project.string())))
        << answers.Messages()[0].toStdString();
    EXPECT_EQ(form->Parameters()->FileName, project.string());
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), kTypedWidth);
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(ReadBytes(project), saved);
    form->FinishRecoveryWrites();
    form.reset();
    EXPECT_EQ(answers.Unanswered(), 0);
}

} // namespace
