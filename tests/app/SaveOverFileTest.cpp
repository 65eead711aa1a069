// Writing the project over a file on the real main window: Save, Save as and the save question's
// Yes (Exit, Close, New, Open) ask before they replace a file another program changed (No the
// default; Escape and the window's X keep the file), look again just before the write, name the
// file a link points to, and say a file or folder that is gone as gone.

#include "tests/app/AppTestSupport.h"

#include "project/ProjectDocument.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

const QString kChanged = QStringLiteral(
    "The file %1 was changed by another program after it was opened or last saved here. Replace "
    "it with this project? “Yes” replaces it; “No” keeps the file as it is and leaves your "
    "changes unsaved (“Save as” keeps both).");
const QString kChangedWhileAsked =
    QStringLiteral("The file %1 was changed by another program while the question about it was open. Replace "
                   "it with this project now? “Yes” replaces it; “No” keeps the file as it is and leaves "
                   "your changes unsaved (“Save as” keeps both).");
const QString kReplace =
    QStringLiteral("The file %1 is already existing. Would you like to replace the existing file?");
const QString kGone = QStringLiteral(
    "The file %1 is no longer there: another program deleted, moved or renamed it. Write it anew with this "
    "project? “Yes” writes it anew; “No” leaves your changes unsaved (“Save as” saves them elsewhere).");
const QString kThroughLink = QStringLiteral(" %1 is a link to %2: “Yes” writes this project into that file.");
const QString kFolderGone = QStringLiteral(
    "The project cannot be saved as %1: the folder %2 is no longer there (another program deleted, moved or "
    "renamed it). Your changes are not saved; “Save as” saves them in another folder.");

// The ways a question is left without Yes.
enum class TNotYes { Return, Escape, CloseButton };

class SaveOverAFile : public ::testing::Test {
protected:
    // A new project saved as plate.rzq: the project's own file.
    void SetUp() override {
        form = std::make_unique<TformQuelvoDuebelMain>(recorder.Services());
        ASSERT_TRUE(form->Started());
        FindChild<QAction>(form, "actNewProject")->trigger();
        ASSERT_NO_FATAL_FAILURE(SaveAsPlate());
    }
    void TearDown() override {
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    fs::path Path(const std::string& name) const { return installation.Path() / name; }
    QString File(const std::string& name) const { return QString::fromStdString(Path(name).string()); }
    void Change() {
        form->Parameters()->Geometry->SetPlateWidthY(width += 10);
        form->Parameters()->SetModified(true);
    }
    void Trigger(const char* action) { FindChild<QAction>(form, action)->trigger(); }
    // The project saved as plate.rzq through Save as, whatever is there: its own file as written.
    void SaveAsPlate() {
        answers.ChooseFile(File("plate.rzq"));
        if (fs::exists(Path("plate.rzq"))) answers.Press("Yes");
        Trigger("actSaveProjectAs");
        ASSERT_TRUE(answers.Done());
        ASSERT_EQ(form->Parameters()->FileName, Path("plate.rzq").string());
        ASSERT_FALSE(form->Parameters()->Modified());
    }
    static bool ReadsAsAProject(const fs::path& file) {
        TParameters document;
        try {
            return document.LoadProject(file.string());
        } catch (const std::exception&) {
            return false;
        }
    }
    // The question answered as the engineer would without Yes: Return (its default), Escape or X.
    void LeaveWithout(TNotYes how) {
        answers.Add([how](QWidget* modal) {
            if (how == TNotYes::CloseButton) {
                modal->close();
                return true;
            }
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && modal->isAncestorOf(focus) ? focus : modal,
                            how == TNotYes::Return ? Qt::Key_Return : Qt::Key_Escape);
            return true;
        });
    }
    // Before pressing Yes, another program does something to the file.
    void MeanwhilePressYes(std::function<void()> meanwhile) {
        answers.Add([meanwhile = std::move(meanwhile)](QWidget* modal) {
            auto* yes = modal->findChild<QAbstractButton*>(QStringLiteral("Yes"));
            if (yes == nullptr) return false;
            meanwhile();
            yes->click();
            return true;
        });
    }
    std::vector<QString> AskedSince(size_t before) const {
        return {answers.Messages().begin() + std::ptrdiff_t(before), answers.Messages().end()};
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TMessageRecorder recorder;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    double width = 400;
};

// Every path that writes the project's own file, which another program changed since it was
// saved here, asks first, and so does a file chosen that is already there; Return (No is the
// default), Escape and the window's X keep the file and the changes, and the command that needed
// the save does not go on.
TEST_F(SaveOverAFile, EveryPathAsksBeforeReplacingAFileChangedElsewhereAndKeepsItWithoutYes) {
    struct Way {
        const char* action;
        bool saveQuestion; // the save question comes first, then its save dialog
        bool dialog;       // a save dialog chooses the file
        const char* file;
        QString question;
    };
    const Way ways[] = {
        {"actSaveProject", false, false, "plate.rzq", kChanged},
        {"actSaveProjectAs", false, true, "plate.rzq", kChanged},
        {"actExitProgram", true, true, "plate.rzq", kChanged},
        {"actCloseProject", true, true, "plate.rzq", kChanged},
        {"actNewProject", true, true, "plate.rzq", kChanged},
        {"actOpenProject", true, true, "plate.rzq", kChanged},
        {"actSaveProjectAs", false, true, "other.rzq", kReplace},
        {"actCloseProject", true, true, "other.rzq", kReplace},
    };
    int round = 0;
    for (const Way& way : ways)
        for (TNotYes how : {TNotYes::Return, TNotYes::Escape, TNotYes::CloseButton}) {
            SCOPED_TRACE(std::string(way.action) + " onto " + way.file + ", " + std::to_string(int(how)));
            Change();
            const std::string theirs = "another program's file " + std::to_string(++round);
            WriteTextFile(Path(way.file), theirs);
            const size_t before = answers.Messages().size();
            if (way.saveQuestion) answers.Press("Yes");
            if (way.dialog) answers.ChooseFile(File(way.file));
            LeaveWithout(how);
            Trigger(way.action);
            EXPECT_TRUE(answers.Done());
            const std::vector<QString> asked = AskedSince(before);
            ASSERT_EQ(asked.size(), way.saveQuestion ? 2u : 1u);
            EXPECT_EQ(asked.back(), way.question.arg(File(way.file)));
            EXPECT_EQ(ReadTextFile(Path(way.file)), theirs);
            EXPECT_TRUE(form->Parameters()->Modified());
            EXPECT_EQ(form->Parameters()->Geometry->GetPlateWidthY(), width);
        }
    // Yes through the save question's dialog replaces it, and the command goes on.
    const std::string before = ReadTextFile(Path("plate.rzq"));
    answers.Press("Yes");
    answers.ChooseFile(File("plate.rzq"));
    answers.Press("Yes");
    Trigger("actCloseProject");
    EXPECT_TRUE(answers.Done());
    EXPECT_NE(ReadTextFile(Path("plate.rzq")), before);
    EXPECT_TRUE(form->NoProjectState());
}

// The file is looked at again just before the write: another program that changes it (or
// removes it) while a question is open is asked about again, and No then keeps what it wrote.
TEST_F(SaveOverAFile, AChangeBetweenTheQuestionAndTheWriteAsksAgain) {
    struct Row {
        const char* what;
        const char* action;
        bool saveQuestion;
        const char* chosen; // the file chosen in the save dialog; none: Save of the project's file
        bool removed;       // the other program removes the file instead of writing it
        QString first, second;
    };
    const Row rows[] = {
        {"Save over a changed file", "actSaveProject", false, nullptr, false, kChanged, kChangedWhileAsked},
        {"Save as onto another file", "actSaveProjectAs", false, "other.rzq", false, kReplace,
         kChangedWhileAsked},
        {"the save question's Yes onto another file", "actNewProject", true, "other.rzq", false, kReplace,
         kChangedWhileAsked},
        {"Save as onto a file removed meanwhile", "actSaveProjectAs", false, "other.rzq", true, kReplace,
         kGone},
    };
    for (const Row& row : rows)
        for (bool yesAgain : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (yesAgain ? ", Yes again" : ", No"));
            ASSERT_NO_FATAL_FAILURE(SaveAsPlate());
            const std::string file = row.chosen ? row.chosen : "plate.rzq";
            if (!row.chosen) WriteTextFile(Path("plate.rzq"), "changed elsewhere before");
            WriteTextFile(Path("other.rzq"), "another project");
            Change();
            const size_t before = answers.Messages().size();
            if (row.saveQuestion) answers.Press("Yes");
            if (row.chosen) answers.ChooseFile(File(row.chosen));
            MeanwhilePressYes([&] {
                if (row.removed)
                    fs::remove(Path(file));
                else
                    WriteTextFile(Path(file), "written while asked");
            });
            answers.Press(yesAgain ? "Yes" : "No");
            Trigger(row.action);
            EXPECT_TRUE(answers.Done());
            const std::vector<QString> asked = AskedSince(before);
            ASSERT_EQ(asked.size(), row.saveQuestion ? 3u : 2u);
            EXPECT_EQ(asked[asked.size() - 2], row.first.arg(File(file)));
            EXPECT_EQ(asked.back(), row.second.arg(File(file)));
            EXPECT_EQ(form->Parameters()->Modified(), !yesAgain);
            if (yesAgain)
                EXPECT_TRUE(ReadsAsAProject(Path(file)));
            else if (row.removed)
                EXPECT_FALSE(fs::exists(Path(file)));
            else
                EXPECT_EQ(ReadTextFile(Path(file)), "written while asked");
        }
}

// A name that is a link is written through: the question names the file the link points to, Yes
// writes the project into that file (the link stays), No keeps it. The project's file made a link
// to another project is asked about even where that project holds the same bytes.
TEST_F(SaveOverAFile, ALinkIsNamedWithTheFileItPointsTo) {
    struct Row {
        const char* what;
        const char* action;
        const char* name; // the link
        bool sameBytes;   // the file it points to holds the bytes of the project's file
        QString question;
    };
    const Row rows[] = {
        {"Save of the project's file made a link to another project", "actSaveProject", "plate.rzq", false,
         kChanged},
        {"Save of the project's file made a link to a copy of it", "actSaveProject", "plate.rzq", true,
         kChanged},
        {"Save as onto a link to another project", "actSaveProjectAs", "link.rzq", false, kReplace},
    };
    fs::create_directories(Path("elsewhere"));
    const fs::path target = Path("elsewhere/other.rzq");
    for (const Row& row : rows)
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (yes ? ", Yes" : ", No"));
            fs::remove(Path("link.rzq"));
            ASSERT_NO_FATAL_FAILURE(SaveAsPlate());
            const std::string theirs = row.sameBytes ? ReadTextFile(Path("plate.rzq")) : "another project";
            WriteTextFile(target, theirs);
            fs::remove(Path(row.name));
            fs::create_symlink("elsewhere/../elsewhere/other.rzq", Path(row.name));
            Change();
            const size_t before = answers.Messages().size();
            if (std::string(row.action) == "actSaveProjectAs") answers.ChooseFile(File(row.name));
            answers.Press(yes ? "Yes" : "No");
            Trigger(row.action);
            EXPECT_TRUE(answers.Done());
            const std::vector<QString> asked = AskedSince(before);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0],
                      row.question.arg(File(row.name)) +
                          kThroughLink.arg(File(row.name), QString::fromStdString(target.string())));
            EXPECT_TRUE(fs::is_symlink(Path(row.name)));
            if (yes) {
                EXPECT_NE(ReadTextFile(target), theirs);
                EXPECT_TRUE(ReadsAsAProject(target));
                EXPECT_FALSE(form->Parameters()->Modified());
            } else {
                EXPECT_EQ(ReadTextFile(target), theirs);
                EXPECT_TRUE(form->Parameters()->Modified());
            }
            fs::remove(Path(row.name)); // plate.rzq as a file again for the next row
        }
}

// The project's file deleted by another program is said to be gone, never changed and kept: Yes
// writes it anew, No writes nothing. Its folder renamed: the engineer is told, and nothing is
// written (no folder made anew).
TEST_F(SaveOverAFile, AFileOrFolderThatIsGoneIsSaidGone) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove(Path("plate.rzq"));
        Change();
        const size_t before = answers.Messages().size();
        answers.Press(yes ? "Yes" : "No");
        Trigger("actSaveProject");
        const std::vector<QString> asked = AskedSince(before);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], kGone.arg(File("plate.rzq")));
        EXPECT_EQ(ReadsAsAProject(Path("plate.rzq")), yes);
        EXPECT_EQ(form->Parameters()->Modified(), !yes);
    }

    // In a folder of its own, renamed by another program.
    fs::create_directories(Path("jobs"));
    answers.ChooseFile(File("jobs/plate.rzq"));
    Trigger("actSaveProjectAs");
    ASSERT_TRUE(answers.Done());
    fs::rename(Path("jobs"), Path("jobs-2026"));
    Change();
    const size_t before = answers.Messages().size();
    recorder.errors.clear();
    Trigger("actSaveProject");
    EXPECT_EQ(answers.Messages().size(), before) << "nothing to ask";
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], kFolderGone.arg(File("jobs/plate.rzq"), File("jobs")));
    EXPECT_FALSE(fs::exists(Path("jobs")));
    EXPECT_TRUE(form->Parameters()->Modified());
}

} // namespace
