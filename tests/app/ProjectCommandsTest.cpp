// The project commands on the real main window: Save, Save as, Open, the recent files, the
// command-line project and the project-data page.

#include "tests/app/AppTestSupport.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/ShownText.h"

#include "app/mainwindow/InputTreeData.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "dataobjects/UniErrors.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniObject.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/PictureMemory.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/AnchorRecord.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "project/TextIds.h"
#include "report/FillReport.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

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

// A project whose name looks like markup, holds the title's mark of a change or a shortcut's mark
// is named as it is: in the window's title, the recent-files menu and the status line.
TEST_F(ProjectCommands, AProjectsNameAndPathShowAsTheyAre) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    for (const char* name : {"<b>Hall [*] & Co<!--.rzq", "&lt;i&gt; [*][*] R&&D.rzq"}) {
        SCOPED_TRACE(name);
        SaveAs(name);
        ASSERT_EQ(QString::fromStdString(form->Parameters()->FileName), File(name));
        ASSERT_NE(form->windowHandle(), nullptr);
        EXPECT_EQ(form->windowHandle()->title(),
                  QString::fromUtf8(name) + QStringLiteral(" - ") +
                      QString::fromStdU16String(LanguageLoader->GetText(TextId::QuelvoHelmquad)));
        ASSERT_TRUE(RecentEntry(0)->isVisible());
        EXPECT_EQ(RecentEntry(0)->iconText(), File(name)); // the caption without shortcut marks
        EXPECT_EQ(ShownText(FindChild<QLabel>(form, "lblStatusbarDateipfad")->toolTip()), File(name));
    }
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

// A pipe or a device chosen in the dialog is never opened for reading (it could block the program
// or never end): the engineer gets the message of a file that cannot be read, as for any
// unreadable file; so does /dev/zero typed into the dialog as it is.
TEST_F(ProjectCommands, APipeOrADeviceIsRefusedWithTheUnreadableFileMessage) {
    ASSERT_EQ(::mkfifo((installation.Path() / "pipe.rzq").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", installation.Path() / "device.rzq");
    const std::vector<QString> rows = {File("pipe.rzq"), File("device.rzq")};
    Create();
    for (const QString& name : rows) {
        SCOPED_TRACE(name.toStdString());
        FindChild<QAction>(form, "actNewProject")->trigger();
        recorder.errors.clear();
        answers.ChooseFile(name);
        FindChild<QAction>(form, "actOpenProject")->trigger();
        ASSERT_TRUE(answers.Done());
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_TRUE(recorder.errors[0].startsWith(
            QString::fromStdString(UniFormat(UniText::FileLoadFailed, name.toStdString().c_str()))))
            << recorder.errors[0].toStdString();
        EXPECT_TRUE(form->NoProjectState());
        EXPECT_TRUE(RecentEntries().empty());
    }
    FindChild<QAction>(form, "actNewProject")->trigger();
    recorder.errors.clear();
    answers.ChooseFile(QStringLiteral("/dev/zero"));
    FindChild<QAction>(form, "actOpenProject")->trigger();
    ASSERT_TRUE(answers.Done());
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_TRUE(recorder.errors[0].startsWith(
        QString::fromStdString(UniFormat(UniText::FileLoadFailed, "/dev/zero"))))
        << recorder.errors[0].toStdString();
}

// A project named on the command line that cannot be opened leaves the program without a
// project, and once the window is on screen the engineer is told what failed, as Open tells it.
TEST_F(ProjectCommands, ACommandLineProjectThatCannotBeOpenedIsToldOnceShown) {
    const std::filesystem::path folder = installation.Path();
    ASSERT_EQ(::mkfifo((folder / "pipe.rzq").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.rzq");
    WriteTextFile(folder / "garbage.rzq", "no project at all");
    {
        Create();
        FindChild<QAction>(form, "actNewProject")->trigger();
        SaveAs("sound.rzq");
        form.reset();
    }
    std::ifstream in(folder / "sound.rzq", std::ios::binary);
    const std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(sound.size(), 20u);
    WriteTextFile(folder / "truncated.rzq", sound.substr(0, sound.size() / 2));
    { std::ofstream large(folder / "large.rzq", std::ios::binary); }
    std::filesystem::resize_file(folder / "large.rzq", UniMaxFileSize + 1); // sparse: no room taken
    struct Row {
        QString name;
        std::string message; // the store's text the message starts with
    };
    const auto loadFailed = [](const QString& name) {
        return UniFormat(UniText::FileLoadFailed, name.toStdString().c_str());
    };
    const Row rows[] = {
        {File("missing.rzq"), UniFormat(UniText::FileNotFound, File("missing.rzq").toStdString().c_str())},
        {File("folder.rzq"), loadFailed(File("folder.rzq"))},
        {File("pipe.rzq"), loadFailed(File("pipe.rzq"))},
        {QStringLiteral("/dev/zero"), loadFailed(QStringLiteral("/dev/zero"))},
        {File("garbage.rzq"), loadFailed(File("garbage.rzq"))},
        {File("truncated.rzq"), loadFailed(File("truncated.rzq"))},
        {File("large.rzq"), loadFailed(File("large.rzq"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        recorder.errors.clear();
        services.CommandLineArguments = {row.name};
        Create();
        EXPECT_TRUE(form->NoProjectState());
        QApplication::processEvents();
        EXPECT_TRUE(recorder.errors.empty()); // not before the window is up
        form->show();
        ASSERT_TRUE(WaitFor([&] { return !recorder.errors.empty(); }, 30000));
        QApplication::processEvents();
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_TRUE(recorder.errors[0].startsWith(QString::fromStdString(row.message)))
            << recorder.errors[0].toStdString();
        EXPECT_TRUE(answers.Messages().empty());
        form.reset();
    }
}

// A file that holds values as another kind than the program reads them opens with their
// defaults, and once the window is on screen the user is told which inputs were ignored, by the
// labels under which they are shown; values nobody sets (a stored result, a recomputed factor)
// are dropped without a word, and a sound file opens silently.
TEST_F(ProjectCommands, ValuesOfAnotherKindAreToldOnceAfterOpening) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    SaveAs("sound.rzq");
    TParameters& doc = *form->Parameters();
    // Stores a value of the id as a long integer, whatever kind the views read it as.
    const auto asLongInt = [](const TProjectView& view, int32_t id) {
        view.Object()->ShortProps()->DeleteById(id);
        view.Object()->SetLongInt(7, id);
    };
    asLongInt(*doc.Results, TErgebnis::IdErrorText);    // a wide text expected
    asLongInt(*doc.Material, TMaterial::IdPulloutPsiC); // a double expected
    SaveAs("results.rzq");
    asLongInt(*doc.Material, TMaterial::IdConcreteClass); // an 8-bit text expected
    asLongInt(*doc.Profile, TAnschlussprofil::IdWidth);
    asLongInt(*doc.Geometry, TGeometrie::IdRestraintFactor);
    asLongInt(*doc.ProjectData, TProjektParameter::IdProjectDesignation);
    SaveAs("kinds.rzq");
    FindChild<QAction>(form, "actCloseProject")->trigger();

    const size_t before = answers.Messages().size();
    for (const char* silent : {"sound.rzq", "results.rzq"}) {
        answers.ChooseFile(File(silent));
        FindChild<QAction>(form, "actOpenProject")->trigger();
        EXPECT_EQ(answers.Messages().size(), before) << silent;
    }

    answers.ChooseFile(File("kinds.rzq"));
    answers.Press("OK");
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_FALSE(form->NoProjectState());
    ASSERT_EQ(answers.Messages().size(), before + 1);
    EXPECT_EQ(answers.Messages().back(), QStringLiteral("Invalid property value:\n"
                                                        "consider anchor bending: Grade of restraint\n"
                                                        "Concrete class\n"
                                                        "Connected profile: Width\n"
                                                        "Construction project: Designation"));
    EXPECT_EQ(form->Parameters()->Material->GetPulloutPsiC(), 0.0);
}

// Values no editor stores (a switch stored as 2, a layer at the end of the range, a project
// object held twice) are marked and named in the same note, once, after the window is up.
TEST_F(ProjectCommands, MarkedStoredValuesAreToldOnceAfterOpening) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    TParameters& doc = *form->Parameters();
    // The crack-width switch's byte as 2: the views read it as true.
    auto* flag = UniPropertyCast<TPr_Boolean_Short>(
        doc.Material->Object()->ShortProps()->FindById(TMaterial::IdCrackWidthLimited));
    ASSERT_NE(flag, nullptr);
    TMemoryStream record;
    flag->WriteToStream(record, 16);
    const uint8_t two = 2;
    record.SetPosition(record.Size() - 1);
    record.Write(&two, 1);
    record.SetPosition(2); // past the kind the list reads
    flag->ReadFromStream(record, 16);
    ASSERT_TRUE(flag->GetValue());
    doc.Geometry->SetLayerThickness(std::numeric_limits<int32_t>::max());
    // A second loads object before the real one.
    TUniversalList reordered;
    reordered.AddClone(doc.Loads->Object(), true, true, 0);
    for (int32_t i = 0; i < doc.ProjectList->Count(); ++i)
        reordered.AddClone(doc.ProjectList->Items(i), true, true, 0);
    ASSERT_TRUE(reordered.SaveToFile(File("marked.rzq").toStdString(), true, "", false, 0));
    FindChild<QAction>(form, "actCloseProject")->trigger();

    const size_t before = answers.Messages().size();
    answers.ChooseFile(File("marked.rzq"));
    answers.Press("OK");
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_FALSE(form->NoProjectState());
    ASSERT_EQ(answers.Messages().size(), before + 1);
    // The switch, each value of the loads the calculation reads (characteristic loads in a new
    // project), the layer.
    EXPECT_EQ(answers.Messages().back().toStdString(),
              "Invalid property value:\n"
              "Crack width limitation\n"
              "External loads\nDesign values\nNg\nNq\nVyg\nVyq\nVzg\nVzq\nMxg\nMxq\nMyg\nMyq\nMzg\nMzq\n"
              "consider anchor bending: Thickness intermediate layer");
    EXPECT_FALSE(FindChild<QAction>(form, "actCalcProject")->isEnabled());
}

// Values whose absence has a meaning of their own, held as another kind: the design-values switch
// as a whole number in a characteristic project (read as absent: design input, with the stale
// design loads) and the intermediate layer as a decimal number (read as absent: none). Both are
// named and marked, so that no result is calculated from what they were read as.
TEST_F(ProjectCommands, OptionalValuesOfAnotherKindAreNamedAndKeepCalcOff) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    TParameters& doc = *form->Parameters();
    doc.SetDesignLoads(true);
    doc.Loads->SetDesignN(90000);
    doc.SetDesignLoads(false);
    for (const auto& [view, id] :
         {std::pair<TProjectView*, int32_t>{doc.Loads.get(), TBelastung::IdDesignValuesEntered},
          {doc.Geometry.get(), TGeometrie::IdLayerThickness}})
        view->Object()->ShortProps()->DeleteById(id);
    doc.Loads->Object()->SetLongInt(0, TBelastung::IdDesignValuesEntered);
    doc.Geometry->Object()->SetDouble(30, TGeometrie::IdLayerThickness);
    SaveAs("optional.rzq");
    FindChild<QAction>(form, "actCloseProject")->trigger();

    const size_t before = answers.Messages().size();
    answers.ChooseFile(File("optional.rzq"));
    answers.Press("OK");
    FindChild<QAction>(form, "actOpenProject")->trigger();
    EXPECT_FALSE(form->NoProjectState());
    ASSERT_EQ(answers.Messages().size(), before + 1);
    EXPECT_EQ(answers.Messages().back().toStdString(),
              "Invalid property value:\n"
              "consider anchor bending: Thickness intermediate layer\n"
              "Design values");
    EXPECT_FALSE(FindChild<QAction>(form, "actCalcProject")->isEnabled());
}

TEST_F(ProjectCommands, ACommandLineProjectOpensAtStart) {
    {
        Create();
        FindChild<QAction>(form, "actNewProject")->trigger();
        form->Parameters()->Geometry->SetPlateWidthY(420);
        SaveAs("start.rzq");
        TUniversalObject* material = form->Parameters()->Material->Object();
        material->ShortProps()->DeleteById(TMaterial::IdConcreteClass);
        material->SetWideString(u"C20/25", TMaterial::IdConcreteClass); // an 8-bit text expected
        SaveAs("kinds.rzq");
        form.reset();
    }
    services.CommandLineArguments = {File("start.rzq")};
    Create();
    EXPECT_FALSE(form->NoProjectState());
    EXPECT_EQ(QString::fromStdString(form->Parameters()->FileName), File("start.rzq"));
    EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), 420);
    EXPECT_FALSE(form->Parameters()->Modified());
    form.reset();
    // One with ignored values: the note waits until the window with the project is on screen.
    services.CommandLineArguments = {File("kinds.rzq")};
    Create();
    EXPECT_FALSE(form->NoProjectState());
    QApplication::processEvents();
    EXPECT_TRUE(answers.Messages().empty());
    answers.Press("OK");
    form->show();
    ASSERT_TRUE(WaitFor([&] { return answers.Done(); }, 30000));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages().back(), QStringLiteral("Invalid property value:\nConcrete class"));
    EXPECT_TRUE(form->isVisible());
}

// A project named on the command line whose file holds values as another kind: the start-up
// picture comes first and alone, then the note, never one over the other. The note names the
// values the engineer sees and sets outside the input trees too: a filter of the anchor list (a
// Zinc filter read as off hides every galvanized anchor) and the report's date mode.
TEST_F(ProjectCommands, TheNoteOfIgnoredValuesFollowsTheStartUpPicture) {
    {
        Create();
        FindChild<QAction>(form, "actNewProject")->trigger();
        TProjektParameter& data = *form->Parameters()->ProjectData;
        for (int32_t id : {TProjektParameter::IdShowGalvanizedAnchors, TProjektParameter::IdReportDateMode}) {
            data.Object()->ShortProps()->DeleteById(id);
            data.Object()->SetWideString(u"x", id); // a Boolean and a long integer expected
        }
        SaveAs("filters.rzq");
        form.reset();
    }
    installation.SetShowAdd("dword:00000001");
    services.CommandLineArguments = {File("filters.rzq")};
    std::vector<std::string> shown;
    const auto modals = [] {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += window->isVisible() && window->isModal();
        return count;
    };
    answers.Add([&](QWidget* modal) {
        if (modal->objectName() != QLatin1String("QuelvoAddForm")) return false;
        shown.push_back("picture");
        EXPECT_EQ(modals(), 1) << "the start-up picture over another modal window";
        modal->findChild<QPushButton*>(QStringLiteral("TntButtonOK"))->click();
        return true;
    });
    answers.Add([&](QWidget* modal) {
        auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("OK"));
        if (ok == nullptr || modal->findChild<QLabel*>(QStringLiteral("Message")) == nullptr) return false;
        shown.push_back("note");
        EXPECT_EQ(modals(), 1) << "the note over another modal window";
        ok->click();
        return true;
    });
    Create();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return answers.Done(); }, 30000));
    EXPECT_EQ(shown, (std::vector<std::string>{"picture", "note"}));
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages().back(), QStringLiteral("Invalid property value:\n"
                                                        "Show/Hide galvanized anchors\n"
                                                        "Print options: Date"));
    EXPECT_FALSE(form->Parameters()->ProjectData->GetShowGalvanizedAnchors());
}

namespace {

// The parameter ids of the input nodes the plausibility rules mark.
std::vector<int32_t> MarkedInputs(const std::unique_ptr<TformQuelvoDuebelMain>& form) {
    std::vector<int32_t> marked;
    for (const char* name : {"vstDataGeometrie", "vstDataBelastung"}) {
        auto* tree = FindChild<TVirtualStringTree>(form, name);
        for (PVirtualNode node = tree->GetFirst(); node != nullptr; node = tree->GetNext(node))
            if (const auto* data = tree->GetNodeData<TInputNodeData>(node); data && !data->Valid)
                marked.push_back(data->ParameterId);
    }
    return marked;
}

// How many anchors the anchor list shows of each family (expansion, bonded, undercut): the design
// library tells the families apart and applies a class's values to each in its own way.
std::vector<int> ShownAnchorsPerFamily(const std::unique_ptr<TformQuelvoDuebelMain>& form) {
    auto* anchors = FindChild<TVirtualStringTree>(form, "vstDuebel");
    std::vector<int> shown;
    for (bool (*family)(const TUniversalObject*) : {IsExpansionAnchor, IsBondedAnchor, IsUndercutAnchor}) {
        shown.push_back(0);
        for (PVirtualNode row : anchors->Children(nullptr))
            if (const auto* data = anchors->GetNodeData<TAnchorNodeData>(row);
                data && anchors->IsVisible(row))
                shown.back() += family(data->Record);
    }
    return shown;
}

} // namespace

// A project opens with its stored concrete class: each class the calculation knows opens
// unmarked with Calc enabled and calculates an anchor of each family; a class it does not know is
// marked and Calc stays off.
TEST_F(ProjectCommands, StoredConcreteClassesTheCalculationKnowsOpenAndCalculate) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    form->Parameters()->Loads->SetPermanentN(10000);
    // What a class calculates shows on an anchor of each family; the whole catalogue adds nothing
    // to it. The project's own anchor filters, stored with it, leave the galvanized M12 anchors.
    {
        TParameters& doc = *form->Parameters();
        doc.ProjectData->SetShowStainlessAnchors(false);
        doc.ProjectData->SetShowHcrAnchors(false);
        auto* anchors = FindChild<TVirtualStringTree>(form, "vstDuebel");
        doc.RemoveDiameterFilter(0);
        for (PVirtualNode row : anchors->Children(nullptr))
            if (const double d = GetAnchorDiameter(anchors->GetNodeData<TAnchorNodeData>(row)->Record);
                d != 12)
                doc.RemoveDiameterFilter(d);
    }
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    QWidget* overview = FindChild<QWidget>(form, "tsResultOverview");
    auto* rows = FindChild<TVirtualStringTree>(form, "vstResultOverview");
    struct Row {
        const char* concreteClass;
        bool known;
    };
    std::vector<Row> classes;
    for (const TConcreteClassRow& row : ConcreteClasses) classes.push_back({row.Name, true});
    classes.push_back({"C12/15", false});
    classes.push_back({"", false});
    for (const Row& row : classes) {
        SCOPED_TRACE(row.concreteClass);
        TParameters& doc = *form->Parameters();
        doc.Material->SetConcreteClass(row.concreteClass);
        const std::string file = std::string("class") + std::to_string(&row - classes.data()) + ".rzq";
        SaveAs(file);
        FindChild<QAction>(form, "actCloseProject")->trigger();
        answers.ChooseFile(File(file));
        // A class the calculation does not know is named in the note on opening.
        if (!row.known) answers.Press("OK");
        FindChild<QAction>(form, "actOpenProject")->trigger();
        ASSERT_FALSE(form->NoProjectState());
        EXPECT_EQ(form->Parameters()->Material->GetConcreteClass(), row.concreteClass);
        if (!row.known) {
            ASSERT_FALSE(answers.Messages().empty());
            EXPECT_EQ(answers.Messages().back(), QStringLiteral("Invalid property value:\nConcrete class"));
            EXPECT_EQ(MarkedInputs(form), std::vector<int32_t>{ParamId::ConcreteClass});
            EXPECT_FALSE(calc->isEnabled());
            EXPECT_FALSE(FindChild<QAction>(form, "actPrintPreview")->isEnabled());
            continue;
        }
        EXPECT_TRUE(MarkedInputs(form).empty());
        ASSERT_EQ(ShownAnchorsPerFamily(form), (std::vector<int>{1, 1, 1}));
        ASSERT_TRUE(calc->isEnabled());
        calc->trigger();
        EXPECT_EQ(pages->currentWidget(), overview);
        ASSERT_EQ(rows->ChildCount(nullptr), 3);
        for (PVirtualNode node : rows->Children(nullptr))
            EXPECT_TRUE(quelvo::app::ParseNumber(rows->Text(node, 5).toStdU16String()).has_value())
                << rows->Text(node, 0).toStdString() << ": " << rows->Text(node, 5).toStdString();
        EXPECT_TRUE(recorder.errors.empty());
    }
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

// ---- nothing unasked ----

// Runs the event loop until it has been about to wait for input `times` times: what the window
// queued for the moment it is idle has run by then.
void UntilIdle(int times = 3) {
    QEventLoop loop;
    int idle = 0;
    const QMetaObject::Connection c = QObject::connect(QAbstractEventDispatcher::instance(),
                                                       &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
                                                           if (++idle == times) loop.quit();
                                                       });
    QTimer::singleShot(kWaitLimitMs, &loop, &QEventLoop::quit); // ends a failing test
    loop.exec();
    QObject::disconnect(c);
    ASSERT_GE(idle, times);
}

// Counts the events of report windows: one made unseen gets them as it is filled and painted.
class TReportWindowWatch : public QObject {
public:
    TReportWindowWatch() { QApplication::instance()->installEventFilter(this); }
    int Events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() == QStringLiteral("FormPrintPreview")) ++Events;
        return QObject::eventFilter(watched, event);
    }
};

// The window makes no report the engineer did not ask for: not when it is idle with a project
// whose preview is available, not while an editor is open, not inside a modal dialog's loop.
TEST_F(ProjectCommands, NoReportIsMadeUnaskedWhenIdleWhileEditingOrInsideADialog) {
    Create();
    form->resize(1024, 768);
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    TParameters& doc = *form->Parameters();
    doc.Loads->SetDesignValuesEntered(true);
    doc.Loads->SetDesignN(10000);
    doc.LastChangedParameter = ParamId::DesignN;
    doc.SetModified(true);
    ASSERT_TRUE(FindChild<QAction>(form, "actPrintPreview")->isEnabled());
    TReportWindowWatch watch;

    ASSERT_NO_FATAL_FAILURE(UntilIdle());
    EXPECT_EQ(watch.Events, 0) << "after the start";

    auto* quickEditor = FindChild<QWidget>(form, "QuickEditor");
    quickEditor->show();
    ASSERT_NO_FATAL_FAILURE(UntilIdle());
    quickEditor->hide();
    EXPECT_EQ(watch.Events, 0) << "while an editor is open";

    // The dialog's own loop goes idle six times (each idle moment queues the next wake-up), then
    // the dialog is closed.
    int idleInDialog = 0;
    QMetaObject::Connection c;
    answers.Add([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog) return false;
        c = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                             dialog, [&, dialog] {
                                 if (++idleInDialog < 6)
                                     QMetaObject::invokeMethod(
                                         dialog, [] {}, Qt::QueuedConnection);
                                 else
                                     QMetaObject::invokeMethod(dialog, &QDialog::reject,
                                                               Qt::QueuedConnection);
                             });
        return true;
    });
    FindChild<QAction>(form, "actShowAboutDialog")->trigger();
    QObject::disconnect(c);
    ASSERT_TRUE(answers.Done());
    EXPECT_GE(idleInDialog, 6);
    EXPECT_EQ(watch.Events, 0) << "inside a modal dialog";
}

// An Open has the memory of the report's two pictures made ready, off the window thread.
TEST_F(ProjectCommands, AnOpenHasTheReportPicturesMemoryMadeReady) {
    Create();
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    SaveAs("pictures.rzq");
    const QSize request = DrawingPictureRequest();
    const QSize size = TGrafikanzeige::PictureSize(request.width(), request.height());
    PictureImage(QSize(1, 1), QImage::Format_RGB32); // as it goes, the ready blocks of other sizes go
    ASSERT_EQ(PictureMemoryCounts(size).Ready, 0);
    FindChild<QAction>(form, "actNewProject")->trigger();
    RecentEntry(0)->trigger();
    ASSERT_EQ(form->windowTitle(), QStringLiteral("pictures.rzq - Quelvo Helmquad"));
    const TPictureMemoryCounts counts = PictureMemoryCounts(size);
    EXPECT_EQ(counts.Ready + counts.Preparing, 2);
    EXPECT_EQ(counts.Taken, 0);
}

// A date chosen in the print options shows on the project page as soon as the preview closes,
// written as the options' picker and the printed report write it.
TEST_F(ProjectCommands, APrintOptionsDateShowsOnTheProjectPageAtOnceInOneFormat) {
    Create();
    form->resize(1024, 768);
    form->show();
    FindChild<QAction>(form, "actNewProject")->trigger();
    // A plausible load, so that the report can be made: a design tension of 10 kN.
    TParameters& doc = *form->Parameters();
    doc.Loads->SetDesignValuesEntered(true);
    doc.Loads->SetDesignN(10000);
    doc.LastChangedParameter = 10034;
    doc.SetModified(true);
    ASSERT_TRUE(FindChild<QAction>(form, "actPrintPreview")->isEnabled());
    FindChild<QTabWidget>(form, "pageControlMain")
        ->setCurrentWidget(FindChild<QWidget>(form, "tsProjectInfo"));
    auto* page = FindChild<QDateTimeEdit>(form, "dtpAufstellerDatum");
    const QDate chosen = page->date().addDays(-40);
    QString optionsText;
    // In the preview its options; there a date of its own and OK; then the preview is closed.
    const auto inPreview = [](const char* command) {
        return [command](QWidget* modal) {
            if (modal->objectName() != QStringLiteral("FormPrintPreview")) return false;
            QMetaObject::invokeMethod(FindChild<QAction>(modal, command), &QAction::trigger,
                                      Qt::QueuedConnection);
            return true;
        };
    };
    answers.Add(inPreview("actShowProperties"));
    answers.Add([&](QWidget* modal) {
        if (modal->objectName() != QStringLiteral("FormPrintPreviewOptions")) return false;
        FindChild<QRadioButton>(modal, "rbDateSpecific")->click();
        auto* picker = FindChild<QDateTimeEdit>(modal, "dtpSpecificDate");
        picker->setDate(chosen);
        optionsText = picker->text();
        FindChild<QPushButton>(modal, "btnOk")->click();
        return true;
    });
    answers.Add(inPreview("actClosePreview"));
    FindChild<QAction>(form, "actPrintPreview")->trigger();
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(page->date(), chosen);
    EXPECT_EQ(page->text(), optionsText);
    EXPECT_EQ(page->text().toStdString(), UniFormatDate(doc.ProjectData->GetProjectDate()));
    Screenshot(form.get(), "project_page_date");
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
