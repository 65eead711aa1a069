// A value typed into an input tree and not yet ended by Return on the real main window: another
// page, New, Open, Close, Exit, a language and a check box that opens a dialog store a valid entry
// first; a refused entry holds the page, New, Open, Close, Exit, the language and the check box,
// and keeps the keyboard focus against clicks and keys that would take it.

#include "tests/app/AppTestSupport.h"

#include "app/dialogs/BewehrungRB03Form.h"
#include "app/mainwindow/InputTreeData.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/DatenformatEinstellungen.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

// Counts the events of a type that reach a widget (after the application's filters).
class TEventCount : public QObject {
public:
    TEventCount(QWidget* widget, QEvent::Type type) : FType(type) { widget->installEventFilter(this); }
    int Count() const { return FCount; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == FType) ++FCount;
        return false;
    }

private:
    QEvent::Type FType;
    int FCount = 0;
};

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
    // A value cell of a tree other than the plate width Y's, shown on screen.
    QPoint OtherValueCell(TVirtualStringTree* tree) const {
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
            const auto* data = tree->GetNodeData<TInputNodeData>(n);
            const QRect cell = tree->visualRect(tree->IndexFromNode(n, 1));
            if (data && data->ValueEditable && data->ParameterId != ParamId::PlateWidthY &&
                tree->IsVisible(n) && !cell.isEmpty() && tree->viewport()->rect().contains(cell))
                return cell.center();
        }
        return {};
    }
    // The input tree with an open edit and its edited row.
    std::pair<TVirtualStringTree*, PVirtualNode> EditedValue() const {
        for (auto* tree : {loads, FindChild<TVirtualStringTree>(form, "vstDataGeometrie")})
            if (tree->IsEditing()) return {tree, tree->FocusedNode()};
        return {nullptr, nullptr};
    }
    // The check box of a row, where the view draws it.
    static QPoint CheckBoxOf(TVirtualStringTree* tree, PVirtualNode node) {
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualRect(tree->IndexFromNode(node, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    }
    // Clicks an item of a popup menu (the popup on top), once the loop that shows it runs.
    void ClickInPopupWhenShown(const QString& item) {
        QMetaObject::invokeMethod(
            form.get(),
            [item] {
                auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(popup, nullptr);
                for (QAction* a : popup->actions())
                    if (a->text() == item) {
                        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                                          popup->actionGeometry(a).center());
                        return;
                    }
                popup->close();
                ADD_FAILURE() << "no popup item " << item.toStdString();
            },
            Qt::QueuedConnection);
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

// Close (the command, Ctrl+W, the toolbar button, the Project menu) and Exit (the command, Ctrl+Q,
// the Project menu, the window's close button) hold a refused entry before any question, in an
// unchanged project as in a changed one: the window and the project stay, typing goes on in the
// editor and Escape cancels it.
TEST_F(TypedEntry, CloseAndExitHoldARefusedEntry) {
    enum class TBy { Command, Shortcut, ToolButton, Menu, CloseButton };
    const struct Row {
        const char* command;
        TBy by;
        bool modified;
    } rows[] = {
        {"actCloseProject", TBy::Command, false},    {"actCloseProject", TBy::Shortcut, false},
        {"actCloseProject", TBy::ToolButton, false}, {"actCloseProject", TBy::Menu, false},
        {"actCloseProject", TBy::Command, true},     {"actExitProgram", TBy::Command, false},
        {"actExitProgram", TBy::Shortcut, false},    {"actExitProgram", TBy::Menu, false},
        {"actExitProgram", TBy::CloseButton, false}, {"actExitProgram", TBy::CloseButton, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.command) + " " + std::to_string(static_cast<int>(r.by)) +
                     (r.modified ? " modified" : " unchanged"));
        answers.Clear();
        const size_t questions = answers.Messages().size();
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(r.modified);
        TValidateEdit* editor = TypeWidth("43.");
        ASSERT_NE(editor, nullptr);
        auto* action = FindChild<QAction>(form, r.command);
        switch (r.by) {
        case TBy::Command:
            action->trigger();
            break;
        case TBy::Shortcut:
            QTest::keyClick(editor, action->shortcut()[0].key(), action->shortcut()[0].keyboardModifiers());
            break;
        case TBy::ToolButton: {
            QWidget* button = FindChild<QToolBar>(form, "toolbarMain")->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            break;
        }
        case TBy::Menu: {
            QMenuBar* bar = form->menuBar();
            auto* menu = FindChild<QMenu>(form, "menuItemProject");
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            break;
        }
        case TBy::CloseButton:
            form->close(); // the close event the window's button sends
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(answers.Messages().size(), questions); // no question
        ASSERT_TRUE(form->isVisible());
        ASSERT_FALSE(form->NoProjectState());
        EXPECT_EQ(doc->Modified(), r.modified);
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

// Close and Exit store a valid entry first, so that a project left unmodified before asks the
// save question; Cancel there keeps the window and the project with the entry.
TEST_F(TypedEntry, CloseAndExitStoreAValidEntryFirst) {
    for (const char* command : {"actCloseProject", "actExitProgram"}) {
        SCOPED_TRACE(command);
        answers.Clear();
        const size_t questions = answers.Messages().size();
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(false);
        ASSERT_NE(TypeWidth("430"), nullptr);
        answers.Press("Cancel"); // the save question
        FindChild<QAction>(form, command)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(answers.Done());
        ASSERT_EQ(answers.Messages().size(), questions + 1);
        EXPECT_EQ(answers.Messages().back(), SaveQuestion());
        ASSERT_TRUE(form->isVisible());
        ASSERT_FALSE(form->NoProjectState());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430);
        EXPECT_TRUE(doc->Modified());
        EXPECT_FALSE(loads->IsEditing());
    }
}

// Another language, chosen in the Language menu or under the toolbar's flag button, stores a
// valid entry first, as every command does; a refused entry holds the switch.
TEST_F(TypedEntry, ALanguageSwitchStoresAValidEntryFirstAndWaitsForARefusedOne) {
    enum class TBy { Menu, Flag };
    struct Row {
        TBy by;
        const char* typed;
        bool refused;
    };
    const Row rows[] = {{TBy::Menu, "430", false},
                        {TBy::Flag, "430", false},
                        {TBy::Menu, "43.5", true},
                        {TBy::Flag, "4x", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.by)) + " " + r.typed);
        FindChild<QAction>(form, "actSpracheEnglisch")->trigger();
        ASSERT_EQ(doc->Settings->GetLanguage(), 3);
        doc->Geometry->SetPlateWidthY(420);
        doc->SetModified(false);
        QApplication::processEvents();
        TValidateEdit* editor = TypeWidth(r.typed);
        ASSERT_NE(editor, nullptr);
        const QString german = FindChild<QAction>(form, "actSpracheDeutsch")->text();
        if (r.by == TBy::Menu) {
            QMenuBar* bar = form->menuBar();
            auto* menu = FindChild<QMenu>(form, "menuItemSprache");
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(FindChild<QAction>(form, "actSpracheDeutsch")).center());
        } else {
            // The flag button's menu runs its own loop until an item is chosen.
            ClickInPopupWhenShown(german);
            auto* flag = FindChild<QToolButton>(form, "tbSprachauswahl");
            QTest::mouseClick(flag, Qt::LeftButton, Qt::NoModifier, flag->rect().center());
        }
        QApplication::processEvents();
        if (r.refused) {
            EXPECT_EQ(doc->Settings->GetLanguage(), 3);
            ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, r.typed));
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            continue;
        }
        EXPECT_EQ(doc->Settings->GetLanguage(), 2);
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430);
        EXPECT_FALSE(loads->IsEditing());
    }
    FindChild<QAction>(form, "actSpracheEnglisch")->trigger();
}

// A click on a tree's check box that opens a dialog (the crack-width limitation) stores a valid
// entry before the dialog; a refused entry holds the click: no dialog, the editor keeps its text.
TEST_F(TypedEntry, ACheckBoxThatOpensADialogStoresAValidEntryFirstAndWaitsForARefusedOne) {
    auto* geometry = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    const struct Row {
        const char* typed;
        bool refused;
    } rows[] = {{"430", false}, {"43.", true}, {"4x", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        doc->Geometry->SetPlateWidthY(420);
        doc->Material->SetCrackWidthLimited(false);
        doc->SetModified(false);
        form->TreeHandler()->ReinitInputTree(geometry);
        QApplication::processEvents();
        TValidateEdit* editor = TypeWidth(r.typed);
        ASSERT_NE(editor, nullptr);
        PVirtualNode crack = form->TreeHandler()->FindInputNode(geometry, ParamId::CrackWidthLimitation);
        ASSERT_NE(crack, nullptr);
        geometry->ScrollIntoView(crack, false);
        QApplication::processEvents();
        int dialogs = 0;
        double widthInDialog = 0;
        answers.Add([&](QWidget* modal) {
            auto* dialog = qobject_cast<TRissbreitenbegrenzungForm*>(modal);
            if (dialog == nullptr) return false;
            ++dialogs;
            widthInDialog = doc->Geometry->GetPlateWidthY();
            dialog->reject();
            return true;
        });
        QTest::mouseClick(geometry->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxOf(geometry, crack));
        QApplication::processEvents();
        if (r.refused) {
            EXPECT_EQ(dialogs, 0);
            ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, r.typed));
            answers.Clear();
            QTest::keyClick(editor, Qt::Key_Escape);
            QApplication::processEvents();
            continue;
        }
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(widthInDialog, 430); // stored before the dialog came
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430);
        EXPECT_FALSE(doc->Material->GetCrackWidthLimited());
        EXPECT_FALSE(loads->IsEditing());
    }
}

// A refused entry keeps the keyboard focus against a click on another value cell (of its own
// tree or the other one), a click on another row of the anchor list, Tab, Shift+Tab and Alt
// (which would hand the keyboard to the menu bar): typing goes on in the editor and Escape
// cancels it, and the selected anchor stays. The release of a held click ends the hold: the
// mouse moves after it reach the window again.
TEST_F(TypedEntry, ARefusedEntryKeepsTheFocusAgainstClicksAndKeys) {
    enum class TBy { OwnTreeCell, OtherTreeCell, AnchorRow, Tab, Backtab, Alt };
    auto* geometry = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    auto* anchors = FindChild<TVirtualStringTree>(form, "vstDuebel");
    const TBy rows[] = {TBy::OwnTreeCell, TBy::OtherTreeCell, TBy::AnchorRow,
                        TBy::Tab,         TBy::Backtab,       TBy::Alt};
    for (const TBy by : rows) {
        SCOPED_TRACE(static_cast<int>(by));
        doc->Geometry->SetPlateWidthY(420);
        TValidateEdit* editor = TypeWidth("43.");
        ASSERT_NE(editor, nullptr);
        TUniversalObject* selected = doc->SelectedAnchor;
        ASSERT_NE(selected, nullptr);
        const PVirtualNode anchorRow = anchors->FocusedNode();
        switch (by) {
        case TBy::OwnTreeCell:
        case TBy::OtherTreeCell: {
            TVirtualStringTree* tree = by == TBy::OwnTreeCell ? loads : geometry;
            const QPoint cell = OtherValueCell(tree);
            ASSERT_FALSE(cell.isNull());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
            break;
        }
        case TBy::AnchorRow: {
            PVirtualNode other = nullptr;
            for (PVirtualNode n : anchors->Children(nullptr))
                if (n != anchorRow && anchors->IsVisible(n) && anchors->Checked(n)) {
                    other = n;
                    break;
                }
            ASSERT_NE(other, nullptr);
            anchors->ScrollIntoView(other, false);
            QApplication::processEvents();
            QTest::mouseClick(anchors->viewport(), Qt::LeftButton, Qt::NoModifier,
                              anchors->visualRect(anchors->IndexFromNode(other, 1)).center());
            break;
        }
        case TBy::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case TBy::Backtab:
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case TBy::Alt:
            QTest::keyClick(editor, Qt::Key_Alt, Qt::AltModifier);
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(doc->SelectedAnchor, selected);
        EXPECT_EQ(anchors->FocusedNode(), anchorRow);
        ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, "43."));
        // The release ended the held click: a mouse move reaches the tree.
        TEventCount moves(anchors->viewport(), QEvent::MouseMove);
        SendMouseEvent(anchors->viewport(), QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(moves.Count(), 1);
        // The keys go where the engineer types.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(editor->text(), QStringLiteral("43.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(loads->IsEditing());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
    }
}

// While an entry is refused, a click on the scroll bar of the tree that holds it, or on the
// status bar, goes on, and so does the wheel on that tree: the tree scrolls with the editor,
// which keeps the entry and the keyboard focus.
TEST_F(TypedEntry, TheOwnTreesScrollBarAndTheStatusBarTakeClicksBesideARefusedEntry) {
    enum class TBy { ScrollBar, Wheel, StatusBar };
    // A window low enough for the load tree to scroll.
    form->resize(1024, 560);
    QApplication::processEvents();
    QScrollBar* bar = loads->verticalScrollBar();
    const TBy rows[] = {TBy::ScrollBar, TBy::Wheel, TBy::StatusBar};
    for (const TBy by : rows) {
        SCOPED_TRACE(static_cast<int>(by));
        doc->Geometry->SetPlateWidthY(420);
        TValidateEdit* editor = TypeWidth("43.");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(bar->isVisible());
        bar->setValue(bar->minimum());
        QApplication::processEvents();
        QWidget* clicked = nullptr;
        QPoint at;
        switch (by) {
        case TBy::ScrollBar: // below the slider: a page down
            clicked = bar;
            at = QPoint(bar->width() / 2, bar->height() - bar->width() - 4);
            break;
        case TBy::Wheel:
            break;
        case TBy::StatusBar:
            clicked = FindChild<QWidget>(form, "panelStatusBar");
            at = clicked->rect().center();
            break;
        }
        if (by == TBy::Wheel) {
            const QPointF centre = QRectF(loads->viewport()->rect()).center();
            QWheelEvent wheel(centre, loads->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, true);
            QApplication::sendEvent(loads->viewport(), &wheel);
        } else {
            ASSERT_TRUE(clicked->isVisible());
            TEventCount presses(clicked, QEvent::MouseButtonPress);
            QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(presses.Count(), 1); // not eaten
        }
        QApplication::processEvents();
        if (by == TBy::ScrollBar || by == TBy::Wheel) {
            EXPECT_GT(bar->value(), bar->minimum());
        }
        ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, "43."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(editor->text(), QStringLiteral("43.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(loads->IsEditing());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
    }
}

// While an entry is refused, a click on the scroll bar of a view that does not hold it (the anchor
// list, the left pane around it) is held as any other click there: the view does not scroll, and
// the editor keeps the entry and the keyboard focus.
TEST_F(TypedEntry, AnotherViewsScrollBarIsHeldBesideARefusedEntry) {
    form->resize(1024, 560);
    QApplication::processEvents();
    const struct {
        const char* what;
        QScrollBar* bar;
    } rows[] = {
        {"the anchor list", FindChild<TVirtualStringTree>(form, "vstDuebel")->verticalScrollBar()},
        {"the left pane", FindChild<QScrollArea>(form, "scrollboxMainLeft")->verticalScrollBar()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QScrollBar* bar = row.bar;
        doc->Geometry->SetPlateWidthY(420);
        TValidateEdit* editor = TypeWidth("43.");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(bar->maximum(), bar->minimum());
        bar->setValue(bar->minimum());
        QApplication::processEvents();
        TEventCount presses(bar, QEvent::MouseButtonPress);
        // Below the slider: a page down, were the click let through.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
        QApplication::processEvents();
        EXPECT_EQ(presses.Count(), 0);
        EXPECT_EQ(bar->value(), bar->minimum());
        ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, "43."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
        EXPECT_EQ(editor->text(), QStringLiteral("43.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(loads->IsEditing());
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 420);
    }
}

// Tab and Shift+Tab after a valid entry store it and go on to the next and the previous value as
// Down and Up do: the editor there has the keyboard focus and takes what is typed.
TEST_F(TypedEntry, TabAndShiftTabStoreAValidEntryAndGoOnAsDownAndUpDo) {
    const struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::Key as;
    } rows[] = {{Qt::Key_Tab, Qt::NoModifier, Qt::Key_Down},
                {Qt::Key_Backtab, Qt::ShiftModifier, Qt::Key_Up}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // Where Down or Up goes from the plate width Y: the tree and value edited next.
        doc->Geometry->SetPlateWidthY(420);
        TValidateEdit* editor = TypeWidth("430");
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, r.as);
        QApplication::processEvents();
        const auto [tree, node] = EditedValue();
        ASSERT_NE(tree, nullptr);
        tree->CancelEditNode();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same with the key.
        doc->Geometry->SetPlateWidthY(420);
        editor = TypeWidth("430");
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, r.key, r.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 430);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(EditedValue(), std::make_pair(tree, node));
        auto* next = qobject_cast<TValidateEdit*>(QApplication::focusWidget());
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->isVisible());
        EXPECT_TRUE(tree->isAncestorOf(next));
        next->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        EXPECT_EQ(next->text(), QStringLiteral("7"));
        QTest::keyClick(next, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(tree->IsEditing());
    }
}

// A modal dialog over a refused entry takes its clicks: they are the dialog's, not the main
// window's.
TEST_F(TypedEntry, AModalDialogOverARefusedEntryTakesItsClicks) {
    TValidateEdit* editor = TypeWidth("43.");
    ASSERT_NE(editor, nullptr);
    QDialog dialog(form.get());
    auto* field = new QLineEdit(&dialog);
    auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    dialog.open(); // window modal, without a loop of its own
    // The press reaches the field: it takes the dialog's focus. That focus is the dialog's own and
    // needs no activation by the window system, which a loaded machine may give late.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    EXPECT_EQ(dialog.focusWidget(), field);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_EQ(clicks, 1);
    dialog.close();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectHeld(editor, "43."));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
}

} // namespace
