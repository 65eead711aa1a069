// The project commands on the real main window: Save, Save as, Open, the recent files, the
// command-line project and the project-data page.

#include "tests/app/AppTestSupport.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace {

class ProjectCommands : public ::testing::Test {
protected:
    void TearDown() override {
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    TformQuelvoDuebelMain& Create() {
        form = std::make_unique<TformQuelvoDuebelMain>(services);
        EXPECT_TRUE(form->Started());
        return *form;
    }
    QString File(const std::string& name) const {
        return QString::fromStdString((installation.Path() / name).string());
    }
    // Saves the open project under a new name through Save as.
    void SaveAs(const std::string& name) {
        answers.ChooseFile(File(name));
        FindChild<QAction>(form, "actSaveProjectAs")->trigger();
    }
    // The entry I (0 to 3) of the recent-files menu.
    QAction* RecentEntry(int i) const {
        return FindChild<QAction>(form, QStringLiteral("menuItemLastOpenFile%1").arg(i));
    }
    std::vector<QString> RecentEntries() const {
        std::vector<QString> entries;
        for (int i = 0; i < 4; ++i)
            if (RecentEntry(i)->isVisible()) entries.push_back(RecentEntry(i)->text());
        return entries;
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TMessageRecorder recorder;
    TMainFormServices services = recorder.Services();
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

TEST_F(ProjectCommands, SaveOfANewProjectProposesTheUnnamedNameAndAsksBeforeReplacing) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    WriteTextFile(installation.Path() / "taken.rzq", "old");
    QString proposed;
    answers.Add([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        proposed = QFileInfo(dialog->selectedFiles().value(0)).completeBaseName();
        dialog->selectFile(File("taken.rzq"));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    answers.Press("Yes");
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_EQ(proposed, QStringLiteral("unknown"));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0],
              QStringLiteral("The file %1 is already existing. Would you like to replace the existing file?")
                  .arg(File("taken.rzq")));
    EXPECT_NE(ReadTextFile(installation.Path() / "taken.rzq"), "old");
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("taken.rzq - Quelvo Helmquad"));
    EXPECT_EQ(FindChild<QLabel>(form, "lblStatusbarDateipfad")->toolTip(), File("taken.rzq"));
    EXPECT_EQ(RecentEntries(), std::vector<QString>{File("taken.rzq")});
}

// Save writes a project's own file without a question; Save as asks before it replaces a file.
TEST_F(ProjectCommands, OnlySaveAsAsksBeforeReplacing) {
    struct Row {
        const char* what;
        bool saveAs;
        const char* target; // Save as: the file chosen
        bool asks;
    };
    const Row rows[] = {
        {"Save of a project with its file", false, "mine.rzq", false},
        {"Save as onto another file", true, "other.rzq", true},
        {"Save as onto a new file", true, "new.rzq", false},
    };
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    int32_t width = 400;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(installation.Path() / "mine.rzq");
        SaveAs("mine.rzq");
        WriteTextFile(installation.Path() / "other.rzq", "old");
        std::filesystem::remove(installation.Path() / "new.rzq");
        const std::string before = ReadTextFile(installation.Path() / r.target);
        form->Parameters()->Geometry->SetPlateWidthY(width += 10);
        form->Parameters()->SetModified(true);
        const size_t questions = answers.Messages().size();
        if (r.saveAs) answers.ChooseFile(File(r.target));
        if (r.asks) answers.Press("Yes");
        (r.saveAs ? FindChild<QAction>(form, "actSaveProjectAs") : FindChild<QAction>(form, "actSaveProject"))
            ->trigger();
        EXPECT_EQ(answers.Messages().size() - questions, r.asks ? 1u : 0u);
        EXPECT_TRUE(answers.Done());
        answers.Clear();
        EXPECT_FALSE(form->Parameters()->Modified());
        EXPECT_NE(ReadTextFile(installation.Path() / r.target), before);
    }
}

// No in the question of Save as leaves the file and the project as they were.
TEST_F(ProjectCommands, NoInTheReplaceQuestionLeavesTheProjectModified) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    SaveAs("mine.rzq");
    WriteTextFile(installation.Path() / "other.rzq", "old");
    form->Parameters()->SetModified(true);
    answers.ChooseFile(File("other.rzq"));
    answers.Press("No");
    FindChild<QAction>(form, "actSaveProjectAs")->trigger();
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(answers.Messages()[0].contains(File("other.rzq")));
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(ReadTextFile(installation.Path() / "other.rzq"), "old");
}

TEST_F(ProjectCommands, YesInNewsQuestionShowsTheSaveDialogAndCancellingItCancelsNew) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    SaveAs("kept.rzq");
    form->Parameters()->Geometry->SetPlateWidthY(410);
    form->Parameters()->SetModified(true);
    answers.Press("Yes");
    answers.CancelFileDialog();
    FindChild<QAction>(form, "actNewProject")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 410);
    EXPECT_EQ(QString::fromStdString(form->Parameters()->FileName), File("kept.rzq"));
}

TEST_F(ProjectCommands, TheRecentFilesMenuShowsTheLastFourNewestFirst) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    for (const char* name : {"p1.rzq", "p2.rzq", "p3.rzq", "p4.rzq", "p5.rzq"}) SaveAs(name);
    FindChild<QAction>(form, "actCloseProject")->trigger();
    for (const char* name : {"p1.rzq", "p2.rzq", "p3.rzq", "p4.rzq", "p5.rzq"}) {
        answers.ChooseFile(File(name));
        FindChild<QAction>(form, "actOpenProject")->trigger();
        EXPECT_EQ(QString::fromStdString(form->Parameters()->FileName), File(name));
    }
    EXPECT_EQ(RecentEntries(),
              (std::vector<QString>{File("p5.rzq"), File("p4.rzq"), File("p3.rzq"), File("p2.rzq")}));
    EXPECT_TRUE(FindChild<QMenu>(form, "menuItemLastOpenFiles")->menuAction()->isVisible());
    // A file that vanished is hidden at the next rebuild (saving the open p5 rebuilds the menu).
    std::filesystem::remove(installation.Path() / "p4.rzq");
    FindChild<QAction>(form, "actSaveProject")->trigger();
    EXPECT_EQ(RecentEntries(), (std::vector<QString>{File("p5.rzq"), File("p3.rzq"), File("p2.rzq")}));
    // The entries keep their places (the vanished one's stays hidden); a click opens its file.
    EXPECT_FALSE(RecentEntry(1)->isVisible());
    RecentEntry(2)->trigger();
    EXPECT_EQ(QString::fromStdString(form->Parameters()->FileName), File("p3.rzq"));
    EXPECT_FALSE(form->NoProjectState());
}

TEST_F(ProjectCommands, ADamagedFileGivesTheMessageAndLeavesNoProject) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    WriteTextFile(installation.Path() / "damaged.rzq", "no project at all");
    answers.ChooseFile(File("damaged.rzq"));
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_EQ(recorder.errors.size(), 1u);
    EXPECT_TRUE(form->NoProjectState());
    EXPECT_EQ(FindChild<QTabWidget>(form, "pageControlMain")->currentWidget(),
              FindChild<QWidget>(form, "tsIntro"));
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_TRUE(RecentEntries().empty());
}

// A file that holds input values as another kind than the program reads them opens with their
// defaults, and the user is told once which inputs were ignored; a sound file opens silently.
TEST_F(ProjectCommands, ValuesOfAnotherKindAreToldOnceAfterOpening) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    SaveAs("sound.rzq");
    TUniversalObject* material = form->Parameters()->Material->Object();
    material->ShortProps()->Clear();
    material->SetWideString(u"C20/25", TMaterial::IdConcreteClass); // 8-bit text expected
    material->SetLongInt(1, TMaterial::IdPulloutPsiC);              // a double expected
    SaveAs("kinds.rzq");
    FindChild<QAction>(form, "actCloseProject")->trigger();

    const size_t before = answers.Messages().size();
    answers.ChooseFile(File("sound.rzq"));
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_EQ(answers.Messages().size(), before);

    answers.ChooseFile(File("kinds.rzq"));
    answers.Press("OK");
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_FALSE(form->NoProjectState());
    ASSERT_EQ(answers.Messages().size(), before + 1);
    EXPECT_EQ(answers.Messages().back(), QStringLiteral("Invalid property value:\nConcrete class\n207"));
    EXPECT_EQ(form->Parameters()->Material->GetPulloutPsiC(), 0.0);
}

TEST_F(ProjectCommands, ACommandLineProjectOpensAtStart) {
    {
        Create();
        FindChild<QAction>(form, "actNewProject")->trigger();
        form->Parameters()->Geometry->SetPlateWidthY(420);
        SaveAs("start.rzq");
        form.reset();
    }
    services.CommandLineArguments = {File("start.rzq")};
    Create();
    EXPECT_FALSE(form->NoProjectState());
    EXPECT_EQ(QString::fromStdString(form->Parameters()->FileName), File("start.rzq"));
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 420);
    EXPECT_FALSE(form->Parameters()->Modified());
    form.reset();
    // A damaged one is ignored without a message.
    WriteTextFile(installation.Path() / "bad.rzq", "damaged");
    services.CommandLineArguments = {File("bad.rzq")};
    Create();
    EXPECT_TRUE(form->NoProjectState());
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_TRUE(answers.Messages().empty());
}

// ---- project-data page ----

void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

TEST_F(ProjectCommands, ProjectDataTextsAreStoredOnLeavingAndMarkTheProjectOnly) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    int changes = 0;
    form->Parameters()->OnChange = [&](void*) { ++changes; };
    auto* designation = form->findChild<QLineEdit*>(QStringLiteral("edBauvorhabenBezeichnung"));
    auto* remarks = form->findChild<QPlainTextEdit*>(QStringLiteral("memoBemerkungen"));
    ASSERT_TRUE(designation && remarks);

    Leave(designation); // unchanged: nothing marked
    EXPECT_FALSE(form->Parameters()->Modified());

    designation->setText(QStringLiteral("Hall 7"));
    Leave(designation);
    EXPECT_EQ(form->Parameters()->ProjectData->GetProjectDesignation(), u"Hall 7");
    EXPECT_TRUE(form->Parameters()->Modified());
    EXPECT_EQ(changes, 0) << "the change handler does not run for project data";

    remarks->setPlainText(QStringLiteral("line 1\nline 2"));
    Leave(remarks);
    EXPECT_EQ(form->Parameters()->ProjectData->GetRemarks(), u"line 1\nline 2");

    auto* date = form->findChild<QDateTimeEdit*>(QStringLiteral("dtpAufstellerDatum"));
    ASSERT_NE(date, nullptr);
    form->Parameters()->SetModified(false);
    date->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // 1 March 2024 is day 45352 after 30 December 1899.
    EXPECT_DOUBLE_EQ(form->Parameters()->ProjectData->GetProjectDate(), 45352.0);
    EXPECT_TRUE(form->Parameters()->Modified());
}

// Sets the time zone for the life of the object.
class TScopedTimeZone {
public:
    explicit TScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// The page shows the project date whenever it is shown (a date set elsewhere, as by the print
// options, included), and a picked day is stored as that calendar day, across a change of
// daylight-saving time too.
TEST_F(ProjectCommands, TheProjectDateIsShownAndStoredAsACalendarDay) {
    const TScopedTimeZone berlin("Europe/Berlin");
    struct Row {
        double stored; // set behind the page's back
        QDateTime shown;
        QDate picked;
        double day; // the whole day stored
    };
    const Row rows[] = {
        {45670 + 30.0 / 1440, QDateTime(QDate(2025, 1, 13), QTime(0, 30)), QDate(2025, 7, 15), 45853},
        {45853 + 30.0 / 1440, QDateTime(QDate(2025, 7, 15), QTime(0, 30)), QDate(2025, 1, 13), 45670},
        {45746, QDateTime(QDate(2025, 3, 30), QTime(0, 0)), QDate(2025, 3, 31), 45747},
        {45956 + 0.5, QDateTime(QDate(2025, 10, 26), QTime(12, 0)), QDate(2025, 10, 27), 45957},
    };
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    auto* picker = form->findChild<QDateTimeEdit*>(QStringLiteral("dtpAufstellerDatum"));
    ASSERT_NE(picker, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picked.toString(Qt::ISODate).toStdString());
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
        form->Parameters()->ProjectData->SetProjectDate(r.stored);
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setCurrentWidget(FindChild<QWidget>(form, "tsProjectInfo"));
        EXPECT_EQ(picker->dateTime(), r.shown);
        picker->setDate(r.picked);
        EXPECT_EQ(std::floor(form->Parameters()->ProjectData->GetProjectDate()), r.day);
    }
}

TEST_F(ProjectCommands, ProjectDataComeBackAfterSaveCloseAndReopen) {
    Create();
    FindChild<QAction>(form, "actNewProject")->trigger();
    auto* client = form->findChild<QLineEdit*>(QStringLiteral("edAuftraggeberFirma"));
    auto* address = form->findChild<QPlainTextEdit*>(QStringLiteral("memoAufstellerAdresse"));
    client->setText(QStringLiteral(u"Bau & Söhne"));
    Leave(client);
    address->setPlainText(QStringLiteral("Street 1\n12345 Town"));
    Leave(address);
    SaveAs("data.rzq");
    FindChild<QAction>(form, "actCloseProject")->trigger();
    EXPECT_TRUE(client->text().isEmpty() || form->NoProjectState());
    RecentEntry(0)->trigger();
    EXPECT_EQ(client->text(), QStringLiteral(u"Bau & Söhne"));
    EXPECT_EQ(address->toPlainText(), QStringLiteral("Street 1\n12345 Town"));
    EXPECT_FALSE(form->Parameters()->Modified());
    EXPECT_EQ(form->BusyCount(), 0);
}

} // namespace

// New and Open focus and select the first row of the anchor list, and its anchor is the one
// the project shows.
TEST_F(ProjectCommands, NewAndOpenFocusTheFirstAnchorRow) {
    Create();
    const struct Row {
        const char* name;
        std::function<void()> command;
    } rows[] = {
        {"new", [this] { FindChild<QAction>(form, "actNewProject")->trigger(); }},
        {"open",
         [this] {
             SaveAs("first-row.rzq");
             FindChild<QAction>(form, "actCloseProject")->trigger();
             answers.ChooseFile(File("first-row.rzq"));
             FindChild<QAction>(form, "actOpenProject")->trigger();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.command();
        ASSERT_FALSE(form->NoProjectState());
        TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDuebel");
        PVirtualNode first = nullptr;
        for (PVirtualNode n : tree->Children(nullptr))
            if (tree->IsVisible(n)) {
                first = n;
                break;
            }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(tree->FocusedNode(), first);
        EXPECT_TRUE(tree->Selected(first));
        EXPECT_EQ(form->Parameters()->SelectedAnchor, tree->GetNodeData<TAnchorNodeData>(first)->Record);
    }
}
