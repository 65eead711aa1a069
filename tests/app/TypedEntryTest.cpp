// A value typed into an input tree and not yet ended by Return on the real main window: another
// page, New, Open, Close and Exit store a valid entry first; a refused entry holds the page, New
// and Open, and keeps the keyboard focus when Close or Exit is cancelled.

#include "tests/app/AppTestSupport.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class TypedEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // An edit ends when the focus leaves it, which needs the window active on a display.
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Active, true, recorder.Services()));
        doc = form->Parameters();
        pages = FindChild<QTabWidget>(form, "pageControlMain");
        input = FindChild<QWidget>(form, "tsTableInput");
        loads = FindChild<TVirtualStringTree>(form, "vstDataBelastung");
        status = FindChild<QLabel>(form, "lblStatusbarHint");
        pages->setCurrentWidget(input);
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(false);
        QApplication::processEvents();
    }
    void TearDown() override {
        answers.Clear();
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    // The open editor of the load tree (editors of ended edits may wait for their deletion).
    TValidateEdit* Editor() const {
        for (auto* e : loads->viewport()->findChildren<TValidateEdit*>(QStringLiteral("QuelvoValueEditor")))
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Types over the plate width Y as a click on its value cell and typing do, without Return.
    TValidateEdit* TypeWidth(const char* typed) {
        TQuelvoTreeHandler* handler = form->TreeHandler();
        handler->FocusInputNode(loads, handler->FindInputNode(loads, ParamId::PlateWidthY), 1);
        QApplication::processEvents();
        TValidateEdit* editor = Editor();
        if (editor == nullptr) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        return editor;
    }
    // A refused entry is held: the editor keeps it, its sign and the focus, the project keeps its
    // value and the status line says the input is invalid.
    void ExpectHeld(TValidateEdit* editor, const char* typed) {
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
        EXPECT_TRUE(loads->IsEditing());
        ASSERT_EQ(Editor(), editor);
        EXPECT_EQ(editor->text(), QString::fromLatin1(typed));
        EXPECT_TRUE(editor->Refused());
        EXPECT_FALSE(editor->styleSheet().isEmpty());
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(status->text(), Text(TextId::InputInvalid));
    }
    QString Text(int32_t id) const { return QString::fromStdU16String(LanguageLoader->GetText(id)); }
    QString SaveQuestion() const {
        return QStringLiteral("Would you like to save your changes to - unknown -?");
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TMessageRecorder recorder;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TParameters* doc = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* input = nullptr;
    TVirtualStringTree* loads = nullptr;
    QLabel* status = nullptr;
};

// Another page, chosen by a click on its tab, by Ctrl+Tab or by a click on the small drawing
// (which opens the graphic page), stores a valid entry as Return does; a refused one keeps the
// page and the editor.
TEST_F(TypedEntry, AnotherPageStoresAValidEntryAndWaitsForARefusedOne) {
    enum class TBy { Tab, CtrlTab, SmallDrawing };
    struct Row {
        const char* page;
        TBy by;
        const char* typed;
        bool refused;
    };
    const Row rows[] = {
        {"tsGraphicInput", TBy::Tab, "430", false},     {"tsProjectInfo", TBy::Tab, "430", false},
        {"tsGraphicInput", TBy::CtrlTab, "430", false}, {"tsGraphicInput", TBy::SmallDrawing, "430", false},
        {"tsGraphicInput", TBy::Tab, "43.5", true},     {"tsProjectInfo", TBy::Tab, "4x", true},
        {"tsGraphicInput", TBy::CtrlTab, "43.5", true}, {"tsGraphicInput", TBy::SmallDrawing, "43.5", true},
    };
    QTabBar* tabs = pages->tabBar();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.page) + " " + std::to_string(static_cast<int>(r.by)) + " " + r.typed);
        pages->setCurrentWidget(input);
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(false);
        TValidateEdit* editor = TypeWidth(r.typed);
        ASSERT_NE(editor, nullptr);
        QWidget* target = FindChild<QWidget>(form, r.page);
        switch (r.by) {
        case TBy::Tab:
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                              tabs->tabRect(pages->indexOf(target)).center());
            break;
        case TBy::CtrlTab:
            ASSERT_EQ(pages->indexOf(target), pages->indexOf(input) + 1);
            QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
            break;
        case TBy::SmallDrawing: {
            QWidget* viewer = form->Grafik()->Document->View->Viewer;
            ASSERT_TRUE(viewer->isVisible());
            const QPointF centre = QRectF(viewer->rect()).center();
            SendMouseEvent(viewer, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
            SendMouseEvent(viewer, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
            break;
        }
        }
        QApplication::processEvents();
        if (r.refused) {
            EXPECT_EQ(pages->currentWidget(), input);
            ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, r.typed));
            if (r.by == TBy::Tab && target->objectName() == QStringLiteral("tsGraphicInput"))
                Screenshot(form.get(), "typed_entry_tab_refused");
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            continue;
        }
        EXPECT_EQ(pages->currentWidget(), target);
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430);
        EXPECT_TRUE(doc->Modified());
        EXPECT_FALSE(loads->IsEditing());
    }
}

// New and Open store a valid entry first, so that a project left unmodified before asks the
// save question; a refused entry holds them before any question or file dialog.
TEST_F(TypedEntry, NewAndOpenStoreAValidEntryFirstAndWaitForARefusedOne) {
    struct Row {
        const char* command;
        const char* typed;
        bool refused;
    };
    const Row rows[] = {{"actNewProject", "430", false},
                        {"actOpenProject", "430", false},
                        {"actNewProject", "43.5", true},
                        {"actOpenProject", "4x", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.command) + " " + r.typed);
        answers.Clear();
        const size_t questions = answers.Messages().size();
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(false);
        TValidateEdit* editor = TypeWidth(r.typed);
        ASSERT_NE(editor, nullptr);
        if (!r.refused) answers.Press("Cancel"); // the save question
        FindChild<QAction>(form, r.command)->trigger();
        QApplication::processEvents();
        if (r.refused) {
            EXPECT_EQ(answers.Messages().size(), questions); // neither a question nor a file dialog
            ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, r.typed));
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            continue;
        }
        EXPECT_TRUE(answers.Done());
        ASSERT_EQ(answers.Messages().size(), questions + 1);
        EXPECT_EQ(answers.Messages().back(), SaveQuestion());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430); // Cancel keeps the project, with the entry
        EXPECT_TRUE(doc->Modified());
        EXPECT_FALSE(loads->IsEditing());
    }
}

// Close and Exit cancelled in the save question give the keyboard focus back to an editor with
// a refused entry: typing goes on in it and Escape cancels it.
TEST_F(TypedEntry, ACancelledCloseOrExitGivesTheFocusBackToARefusedEntry) {
    const struct Row {
        const char* what;
        std::function<void(TformQuelvoDuebelMain&)> command;
    } rows[] = {
        {"Close", [](TformQuelvoDuebelMain& f) { FindChild<QAction>(f, "actCloseProject")->trigger(); }},
        {"Exit", [](TformQuelvoDuebelMain& f) { FindChild<QAction>(f, "actExitProgram")->trigger(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        doc->SetModified(true);
        TValidateEdit* editor = TypeWidth("43.");
        ASSERT_NE(editor, nullptr);
        answers.Press("Cancel");
        r.command(*form);
        QApplication::processEvents();
        EXPECT_TRUE(answers.Done());
        ASSERT_TRUE(form->isVisible());
        ASSERT_FALSE(form->NoProjectState());
        // The desktop gives the window back its activation after the question.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, "43."));
        // The keys go where the engineer types.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(editor->text(), QStringLiteral("43.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(loads->IsEditing());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
    }
}

} // namespace
