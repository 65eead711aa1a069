// The input trees on the real main window: New project, then the table-input page with its
// geometry and load trees, the in-place editors, Enter/Up navigation, Escape, Calc while
// editing, and the status line after an edit.

#include "tests/app/FindChild.h"
#include "tests/app/InputTestSupport.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/ProcessLocale.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/InputNodes.h"
#include "app/dialogs/InputDialogs.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/WidePicCombo.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InputTrees : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TformQuelvoDuebelMain>();
        ASSERT_TRUE(form->Started());
        form->resize(1280, 960);
        form->show();
        form->activateWindow();
        // Edits end when the focus leaves them, which needs the window active on a real display.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->findChild<QAction*>(QStringLiteral("actNewProject"))->trigger();
        ASSERT_FALSE(form->NoProjectState());
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
        QApplication::processEvents();
        geometry = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
        loads = FindChild<TVirtualStringTree>(form, "vstDataBelastung");
        handler = form->TreeHandler();
        doc = form->Parameters();
    }
    void TearDown() override {
        InputDialogExec = nullptr;
        form.reset();
    }
    PVirtualNode Node(TVirtualStringTree* tree, int32_t id) { return handler->FindInputNode(tree, id); }
    std::vector<int32_t> Ids(TVirtualStringTree* tree, PVirtualNode parent) {
        std::vector<int32_t> ids;
        for (PVirtualNode n : tree->Children(parent))
            ids.push_back(tree->GetNodeData<TInputNodeData>(n)->ParameterId);
        return ids;
    }
    // The open editor (editors of ended edits may still wait for their deletion, hidden).
    TValidateEdit* Editor(TVirtualStringTree* tree) {
        for (auto* e : tree->viewport()->findChildren<TValidateEdit*>(QStringLiteral("QuelvoValueEditor")))
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Opens the editor of a node as a click on its value cell does.
    TValidateEdit* Edit(TVirtualStringTree* tree, int32_t id) {
        handler->FocusInputNode(tree, Node(tree, id), 1);
        QApplication::processEvents();
        return Editor(tree);
    }
    std::u16string Text(int32_t id) const { return LanguageLoader->GetText(id); }

    TInputTestInstallation installation;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TVirtualStringTree* geometry = nullptr;
    TVirtualStringTree* loads = nullptr;
    TQuelvoTreeHandler* handler = nullptr;
    TParameters* doc = nullptr;
};

TEST_F(InputTrees, BothTreesShowTheNodeOrderLabelsUnitsAndValues) {
    Screenshot(form.get(), "input_trees_main_window");
    EXPECT_EQ(Ids(geometry, nullptr), (std::vector<int32_t>{10001, 10019, 10006, 10011}));
    EXPECT_EQ(Ids(geometry, Node(geometry, 10001)), (std::vector<int32_t>{10002, 10003, 10045}));
    EXPECT_EQ(Ids(geometry, Node(geometry, 10011)), (std::vector<int32_t>{10106, 10040, 10014}));
    EXPECT_EQ(Ids(geometry, Node(geometry, 10014)), (std::vector<int32_t>{10046, 10049, 10050, 10053}));
    EXPECT_EQ(Ids(loads, nullptr), (std::vector<int32_t>{10023, 10028, 10032}));
    EXPECT_EQ(Ids(loads, Node(loads, 10023)), (std::vector<int32_t>{10024, 10025, 10026, 10105, 10013}));
    EXPECT_EQ(Ids(loads, Node(loads, 10032)), (std::vector<int32_t>{10078, 10104, 10033, 10079}));
    EXPECT_EQ(Ids(loads, Node(loads, 10071)),
              (std::vector<int32_t>{10072, 10073, 10074, 10075, 10076, 10077}));

    const TGeometrie& g = *doc->Geometry;
    PVirtualNode by = Node(loads, 10024);
    EXPECT_EQ(loads->Text(by, 0).toStdU16String(), Text(30046));
    EXPECT_EQ(loads->Text(by, 1), QString::number(g.GetPlateWidthY()));
    EXPECT_EQ(loads->Text(by, 2), "mm");
    EXPECT_EQ(geometry->Text(Node(geometry, 10046), 0).toStdU16String(), Text(20012) + u" sy1");
    EXPECT_EQ(geometry->Text(Node(geometry, 10007), 1), QString::number(g.GetEdgeDistanceLeft()));
    EXPECT_EQ(loads->Text(Node(loads, 10065), 2), "kN");
    EXPECT_EQ(loads->Text(Node(loads, 10068), 2), "kNm");
    // The new project's four-anchor rectangle: the spacings sy1 and sz1 only.
    EXPECT_TRUE(geometry->IsVisible(Node(geometry, 10046)));
    EXPECT_FALSE(geometry->IsVisible(Node(geometry, 10049)));
    EXPECT_TRUE(geometry->IsVisible(Node(geometry, 10050)));
    EXPECT_FALSE(geometry->IsVisible(Node(geometry, 10053)));
    // Characteristic loads after New: the design group hidden.
    EXPECT_FALSE(loads->IsVisible(Node(loads, 10033)));
    EXPECT_TRUE(loads->IsVisible(Node(loads, 10079)));
    EXPECT_TRUE(geometry->Checked(Node(geometry, 10004))); // cracked concrete
    EXPECT_FALSE(geometry->Checked(Node(geometry, 10005)));
    EXPECT_EQ(geometry->NodeHeight(Node(geometry, 10040)), 40);
    // The diameter filter above the anchor list is a picture combo box.
    auto* diameters = form->findChild<TWideImgComboBox*>(QStringLiteral("cbDuebelDurchmesser"));
    ASSERT_NE(diameters, nullptr);
    EXPECT_EQ(diameters->Images(), &form->Icons());
    EXPECT_EQ(diameters->ItemHeight(), 16);
}

// At every size the window allows, each shown row of both trees has room for its whole label
// (text, picture and check box), its value and its unit, in every language: the trees keep the
// width their rows need, and a narrower page scrolls them sideways. At the window's default size
// the page shows both trees whole, without sideways scrolling.
TEST_F(InputTrees, EveryLabelHasItsRoomAtEveryWindowSize) {
    const char* languages[][2] = {{"actSpracheEnglisch", "eng"},
                                  {"actSpracheDeutsch", "deu"},
                                  {"actSpracheFinnisch", "fin"},
                                  {"actSprachePolnisch", "pol"},
                                  {"actSpracheFranzoesisch", "fra"}};
    auto* sideways = FindChild<QScrollArea>(form, "scrollboxTableInput")->horizontalScrollBar();
    // The design loads too, so that every load row is shown once.
    for (bool design : {false, true}) {
        doc->Loads->SetDesignValuesEntered(design);
        for (const auto& language : languages)
            for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
                const std::string name = std::string("input_trees_") + std::to_string(size.width()) + "_" +
                                         language[1] + (design ? "_design" : "");
                SCOPED_TRACE(name);
                FindChild<QAction>(form, language[0])->trigger();
                form->resize(size);
                ASSERT_TRUE(QTest::qWaitFor([&] { return form->size() == size; }));
                FindChild<QTabWidget>(form, "pageControlMain")
                    ->setCurrentWidget(FindChild<QWidget>(form, "tsProjectInfo"));
                FindChild<QTabWidget>(form, "pageControlMain")
                    ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
                QApplication::processEvents();
                int rowsSeen = 0;
                for (TVirtualStringTree* tree : {geometry, loads}) {
                    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                        const QModelIndex label = tree->IndexFromNode(n, 0);
                        if (!tree->IsVisible(n) || tree->visualRect(label).isEmpty()) continue;
                        ++rowsSeen;
                        // The room the view lays each cell out with: check box, picture and text; a
                        // label that takes the whole row has no other cells.
                        const bool whole = tree->isFirstColumnSpanned(label.row(), label.parent());
                        for (int column = 0; column < (whole ? 1 : 3); ++column) {
                            const QModelIndex cell = tree->IndexFromNode(n, column);
                            EXPECT_GE(tree->visualRect(cell).width(), tree->sizeHintForIndex(cell).width())
                                << tree->objectName().toStdString() << ": "
                                << tree->Text(n, column).toStdString();
                        }
                    }
                }
                EXPECT_GT(rowsSeen, 20);
                if (size.width() >= 1024) {
                    EXPECT_EQ(sideways->maximum(), 0) << "sideways scrolling";
                }
                Screenshot(form.get(), name.c_str());
            }
    }
}

// A value wider than the values before keeps its whole room once it is stored.
TEST_F(InputTrees, AWideLoadKeepsItsRoom) {
    TValidateEdit* editor = Edit(loads, ParamId::PermanentN);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "-8888888.125");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    const QModelIndex value = loads->IndexFromNode(Node(loads, ParamId::PermanentN), 1);
    ASSERT_EQ(loads->Text(Node(loads, ParamId::PermanentN), 1), QStringLiteral("-8888888.125"));
    EXPECT_GE(loads->visualRect(value).width(), loads->sizeHintForIndex(value).width());
}

TEST_F(InputTrees, TypingAWidthAndEnterStoresItAndOpensTheNextRow) {
    doc->SetModified(false);
    TValidateEdit* editor = Edit(loads, 10024);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, "300");
    Screenshot(form.get(), "input_tree_editing");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    const TGeometrie& g = *doc->Geometry;
    EXPECT_EQ(g.GetPlateWidthY(), 300);
    EXPECT_EQ(g.GetPlateMarginY1(), (300 - g.GetAnchorSpacingY1()) / 2);
    EXPECT_EQ(g.GetPlateMarginY2(), (300 - g.GetAnchorSpacingY1()) / 2);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(doc->LastChangedParameter, 10024);
    EXPECT_TRUE(loads->IsEditing());
    EXPECT_EQ(loads->EditedNode(), Node(loads, 10025));
    ASSERT_NE(Editor(loads), nullptr);
    EXPECT_EQ(Editor(loads)->text(), QString::number(g.GetPlateWidthZ()));
    EXPECT_EQ(loads->Text(Node(loads, 10024), 1), "300");
}

TEST_F(InputTrees, EnterOnTheLastLoadRowContinuesInTheGeometryTreeAndUpGoesBack) {
    PVirtualNode last = handler->PreviousEditableNode(loads, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(loads->GetNodeData<TInputNodeData>(last)->ParameterId, 10077);
    TValidateEdit* editor = Edit(loads, 10077);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    PVirtualNode first = handler->NextEditableNode(geometry, nullptr);
    EXPECT_EQ(geometry->GetNodeData<TInputNodeData>(first)->ParameterId, 10002);
    EXPECT_EQ(geometry->FocusedNode(), first);
    EXPECT_TRUE(geometry->hasFocus() || geometry->IsEditing());
    // the first row is a list: Up in it goes back to the load tree's last row
    QWidget* list = nullptr;
    for (auto* c : geometry->viewport()->findChildren<QComboBox*>(QStringLiteral("QuelvoListEditor")))
        if (c->isVisible()) list = c;
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(loads->FocusedNode(), last);
    EXPECT_TRUE(loads->IsEditing());
}

// The concrete class editor shows a stored class the list does not offer as it is, with no
// item chosen, until the user chooses one; choosing stores the item.
TEST_F(InputTrees, TheClassEditorShowsAStoredClassAsItIsUntilAnotherIsChosen) {
    const auto list = [this] {
        QComboBox* open = nullptr;
        for (auto* c : geometry->viewport()->findChildren<QComboBox*>(QStringLiteral("QuelvoListEditor")))
            if (c->isVisible()) open = c;
        return open;
    };
    for (const char* stored : {"C35/45", "C12/15"}) {
        SCOPED_TRACE(stored);
        doc->Material->SetConcreteClass(stored);
        geometry->InvalidateNode(Node(geometry, ParamId::ConcreteClass));
        handler->FocusInputNode(geometry, Node(geometry, ParamId::ConcreteClass), 1);
        QApplication::processEvents();
        QComboBox* editor = list();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->currentIndex(), -1);
        EXPECT_EQ(editor->currentText(), QString());
        EXPECT_EQ(editor->placeholderText(), QString::fromUtf8(stored));
        Screenshot(editor, "class_editor_stored");
        EXPECT_EQ(doc->Material->GetConcreteClass(), stored); // opening the editor changes nothing
        doc->SetModified(false);
        editor->setCurrentIndex(2);
        EXPECT_EQ(QString::fromStdString(doc->Material->GetConcreteClass()), editor->itemText(2));
        EXPECT_TRUE(doc->Modified());
        geometry->EndEditNode();
        QApplication::processEvents();
    }
    // A class the list offers is its chosen item.
    doc->Material->SetConcreteClass("C30/37");
    handler->FocusInputNode(geometry, Node(geometry, ParamId::ConcreteClass), 1);
    QApplication::processEvents();
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->currentText(), QStringLiteral("C30/37"));
    geometry->EndEditNode();
}

TEST_F(InputTrees, EnterSkipsRowsTheUserCannotSee) {
    // characteristic loads: the design group is hidden, so 10104 is followed by 10065
    PVirtualNode next = handler->NextEditableNode(loads, Node(loads, 10104));
    EXPECT_EQ(loads->GetNodeData<TInputNodeData>(next)->ParameterId, 10065);
    // the hidden spacing sy2 is passed over: after sy1 comes sz1
    next = handler->NextEditableNode(geometry, Node(geometry, 10046));
    EXPECT_EQ(geometry->GetNodeData<TInputNodeData>(next)->ParameterId, 10050);
}

TEST_F(InputTrees, EscapeStoresNothing) {
    doc->SetModified(false);
    const int32_t before = doc->Geometry->GetPlateWidthY();
    TValidateEdit* editor = Edit(loads, 10024);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "777");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), before);
    EXPECT_FALSE(doc->Modified());
    EXPECT_FALSE(loads->IsEditing());
}

TEST_F(InputTrees, CalcWhileEditingCommitsFirst) {
    // A shear load makes the new project plausible, so Calc is enabled.
    doc->Loads->SetVariableVy(5000);
    doc->LastChangedParameter = ParamId::VariableVy; // the change notification of an edit
    doc->SetModified(true);
    ASSERT_TRUE(form->findChild<QAction*>(QStringLiteral("actCalcProject"))->isEnabled());
    TValidateEdit* editor = Edit(loads, 10065);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5"));
    form->findChild<QAction*>(QStringLiteral("actCalcProject"))->trigger();
    QApplication::processEvents();
    double stored = 0;
    doc->Loads->Object()->GetDouble(1, stored);
    EXPECT_DOUBLE_EQ(stored, 12500);
    EXPECT_FALSE(loads->IsEditing());
}

// An entry the field refuses holds the commands that use the project: Calc (by its command and
// by its toolbar button), Save, Save as and the print preview do not run (no window opens, no
// file is written): the editor keeps the entry as typed, its red frame and the focus, and the
// status line says the input is invalid; Escape then cancels the entry. A number is committed
// before the command runs: calculated, or saved into the project's file.
TEST_F(InputTrees, CommandsWaitForARefusedEntry) {
    enum class TCommand { Calc, CalcButton, Save, SaveAs, Preview };
    struct Row {
        const char* typed;
        TCommand command;
        bool refused;
    };
    const Row rows[] = {{"1e3", TCommand::Calc, true},       {"1e3", TCommand::CalcButton, true},
                        {"1e3", TCommand::Save, true},       {"1e3", TCommand::SaveAs, true},
                        {"1e3", TCommand::Preview, true},    {"30", TCommand::Calc, false},
                        {"30", TCommand::CalcButton, false}, {"30", TCommand::Save, false}};
    // A shear load typed in makes the new project plausible, so Calc is enabled.
    TValidateEdit* shear = Edit(loads, 10073);
    ASSERT_NE(shear, nullptr);
    QTest::keyClicks(shear, "5");
    QTest::keyClick(shear, Qt::Key_Return);
    loads->CancelEditNode(); // the edit moved on to the next row
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    ASSERT_TRUE(calc->isEnabled());
    QWidget* button = FindChild<QToolBar>(form, "toolbarMain")->widgetForAction(calc);
    ASSERT_NE(button, nullptr);
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    QWidget* input = FindChild<QWidget>(form, "tsTableInput");
    QWidget* overview = FindChild<QWidget>(form, "tsResultOverview");
    auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
    const QString invalid = QString::fromStdU16String(Text(60004));
    TTempFolder folder;
    const std::filesystem::path file = folder.Path() / "plate.rzq";
    // Any window a command opens (a file dialog, the preview) is counted and closed.
    int opened = 0;
    const TModalWindowWatch watch([&opened](QWidget* modal) {
        ++opened;
        modal->close();
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.typed) + " command " + std::to_string(static_cast<int>(r.command)));
        pages->setCurrentWidget(input);
        QApplication::processEvents();
        std::filesystem::remove(file);
        doc->FileName = file.string(); // a named project: Save writes it without a question
        doc->Loads->SetPermanentN(10000);
        const QString shown = loads->Text(Node(loads, 10065), 1);
        TValidateEdit* editor = Edit(loads, 10065);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, r.typed);
        switch (r.command) {
        case TCommand::Calc:
            calc->trigger();
            break;
        case TCommand::CalcButton:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case TCommand::Save:
            FindChild<QAction>(form, "actSaveProject")->trigger();
            break;
        case TCommand::SaveAs:
            FindChild<QAction>(form, "actSaveProjectAs")->trigger();
            break;
        case TCommand::Preview:
            FindChild<QAction>(form, "actPrintPreview")->trigger();
            break;
        }
        QApplication::processEvents();
        if (!r.refused) {
            EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 30000);
            if (r.command == TCommand::Save) {
                TParameters saved;
                ASSERT_TRUE(saved.LoadProject(file.string()));
                EXPECT_DOUBLE_EQ(saved.Loads->GetPermanentN(), 30000) << "the typed value is saved";
            } else {
                EXPECT_EQ(pages->currentWidget(), overview); // calculated
            }
            continue;
        }
        EXPECT_EQ(opened, 0) << "the command opened a window";
        EXPECT_FALSE(std::filesystem::exists(file)) << "the command saved";
        EXPECT_EQ(pages->currentWidget(), input); // not calculated
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 10000);
        EXPECT_TRUE(loads->IsEditing());
        ASSERT_EQ(Editor(loads), editor);
        EXPECT_EQ(editor->text(), QString::fromLatin1(r.typed));
        EXPECT_TRUE(editor->Refused());
        EXPECT_FALSE(editor->styleSheet().isEmpty());
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(status->text(), invalid);
        if (r.command == TCommand::CalcButton) Screenshot(form.get(), "input_calc_refused");
        // Escape cancels the entry, and the status line no longer speaks of it.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_FALSE(loads->IsEditing());
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 10000);
        EXPECT_EQ(loads->Text(Node(loads, 10065), 1), shown);
        EXPECT_TRUE(status->text().isEmpty());
    }
}

// A value cut to a field's limit shows the kept value, and the status line names the limit.
TEST_F(InputTrees, AValueCutToALimitIsNamedInTheStatusLine) {
    struct Row {
        TVirtualStringTree* tree;
        int32_t id;
        const char* typed;
        const char* kept;
        QString note;
    };
    const Row rows[] = {
        {loads, 10026, "0", "4", QStringLiteral("0 \u2192 4 mm  (4 \u2013 500 mm)")},
        {geometry, 10045, "99999", "2000", QStringLiteral("99999 \u2192 2000 mm  (0 \u2013 2000 mm)")},
        {geometry, 10045, "250", "250", QString()},
    };
    auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        status->setText(QStringLiteral("stale"));
        TValidateEdit* editor = Edit(r.tree, r.id);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, r.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        r.tree->CancelEditNode(); // the edit moved on to the next row
        PVirtualNode node = Node(r.tree, r.id);
        EXPECT_EQ(r.tree->Text(node, 1), QString::fromLatin1(r.kept));
        EXPECT_EQ(status->text(),
                  r.note.isEmpty() ? r.note : r.tree->Text(node, 0) + QStringLiteral(": ") + r.note);
        if (r.tree == geometry && !r.note.isEmpty()) Screenshot(form.get(), "input_cut_value");
    }
}

// The status line shows the latest note: a refused entry in another field replaces the note of a
// value cut before, also after Return or leaving the field, until the entry is corrected.
TEST_F(InputTrees, TheStatusLineShowsTheLatestNote) {
    enum class TThen { Nothing, Return, Leave };
    const TThen rows[] = {TThen::Nothing, TThen::Return, TThen::Leave};
    auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
    const QString invalid = QString::fromStdU16String(Text(60004));
    for (TThen then : rows) {
        SCOPED_TRACE(static_cast<int>(then));
        TValidateEdit* thickness = Edit(loads, 10026);
        ASSERT_NE(thickness, nullptr);
        QTest::keyClicks(thickness, "0");
        QTest::keyClick(thickness, Qt::Key_Return);
        QApplication::processEvents();
        loads->CancelEditNode(); // the edit moved on to the next row
        ASSERT_TRUE(status->text().endsWith(QStringLiteral("0 \u2192 4 mm  (4 \u2013 500 mm)")));
        TValidateEdit* width = Edit(loads, 10024);
        ASSERT_NE(width, nullptr);
        QTest::keyClicks(width, "12.5");
        if (then == TThen::Return) QTest::keyClick(width, Qt::Key_Return);
        if (then == TThen::Leave) geometry->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(Editor(loads), width);
        EXPECT_TRUE(width->Refused());
        EXPECT_EQ(status->text(), invalid);
        if (then == TThen::Return) {
            EXPECT_TRUE(width->hasFocus());
            Screenshot(form.get(), "input_refused_status_line");
        }
        // Corrected, the entry is stored and the note goes.
        width->setFocus(Qt::MouseFocusReason);
        width->selectAll();
        QTest::keyClicks(width, "300");
        QTest::keyClick(width, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        loads->CancelEditNode(); // the edit moved on to the next row
        EXPECT_EQ(doc->Geometry->GetPlateWidthY(), 300);
        EXPECT_TRUE(status->text().isEmpty());
    }
}

// A load typed with either separator is 12.5 kN, under the C locale and a German one.
TEST_F(InputTrees, ALoadTakesBothDecimalSeparatorsInEveryLocale) {
    struct Row {
        QLocale locale;
        QString typed;
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    const Row rows[] = {
        {QLocale::c(), QStringLiteral("12,5")},
        {QLocale::c(), QStringLiteral("12.5")},
        {german, QStringLiteral("12.5")},
        {german, QStringLiteral("12,5")},
    };
    const QLocale saved;
    for (const Row& r : rows) {
        SCOPED_TRACE((r.locale.name() + QLatin1Char(' ') + r.typed).toStdString());
        QLocale::setDefault(r.locale);
        doc->Loads->SetPermanentN(1000);
        TValidateEdit* editor = Edit(loads, 10065);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, r.typed);
        EXPECT_TRUE(editor->SignText().isEmpty());
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 12500);
        loads->CancelEditNode(); // the edit moved on to the next row
    }
    QLocale::setDefault(saved);
}

// A load as engineers under different system locales type it (the program started in the locale,
// as the window toolkit and the C library take it from the system). The separator a field does
// not show, before exactly three digits, is a thousand to some and a decimal to others: it is
// refused, and the sign names both numbers as the field takes them; a longer grouped number is
// refused with the reading of its whole text. A locale whose separator the program cannot write
// (ar_EG) gets the point: the cell shows it, and Return on the unchanged field stores the value
// as it was. A value the field's places turn into another number is named in the status line
// as a cut one is.
TEST_F(InputTrees, ALoadIsReadAsTheEngineerMeantItUnderEveryLocale) {
    const QString tick = QStringLiteral("\u2713 ");
    const QString precision = QString::fromStdU16String(Text(80012));
    struct Entry {
        QString typed; // empty: Return on the unchanged field
        bool refused;
        double stored; // N, after Return
        QString shown; // the cell's text after Return, or the readings a refusal names
        QString note;  // the status line's note after the field's name
    };
    struct Row {
        const char* locale;  // the window toolkit's
        const char* process; // the C library's: the row's own where the tests generate it, else
                             // one that writes numbers alike (scripts/deps.sh)
        std::vector<Entry> entries;
    };
    const Row rows[] = {
        {"de_DE",
         "de_DE.UTF-8",
         {{"1.000", true, 1500, tick + "1000 kN  " + tick + "1,000 kN", ""},
          {"12.500", true, 1500, tick + "12500 kN  " + tick + "12,500 kN", ""},
          {"1.000.000", true, 1500, tick + "1000000 kN", ""},
          {"1.000,5", true, 1500, tick + "1000,5 kN", ""},
          {"1,000", false, 1000, "1,000", ""},
          {"12.5", false, 12500, "12,500", ""},
          {"0,0004", false, 0, "0,000", "0,0004 \u2192 0,000 kN  (" + precision + " 0,001 kN)"}}},
        {"fr_FR",
         "fr_FR.UTF-8",
         {{"12.500", true, 1500, tick + "12500 kN  " + tick + "12,500 kN", ""},
          {"12,5", false, 12500, "12,500", ""}}},
        {"de_CH",
         "C.UTF-8",
         {{"12,500", true, 1500, tick + "12500 kN  " + tick + "12.500 kN", ""},
          {"1.000", false, 1000, "1.000", ""}}},
        {"en_US",
         "C.UTF-8",
         {{"1,000", true, 1500, tick + "1000 kN  " + tick + "1.000 kN", ""},
          {"1,000,000", true, 1500, tick + "1000000 kN", ""},
          {"1,000.5", true, 1500, tick + "1000.5 kN", ""},
          {"12,5", false, 12500, "12.500", ""}}},
        {"C", "C", {{"1,000", true, 1500, tick + "1000 kN  " + tick + "1.000 kN", ""}}},
        {"ar_EG",
         "ar_EG.UTF-8",
         {{"", false, 1500, "1.500", ""},
          {"1,000", true, 1500, tick + "1000 kN  " + tick + "1.000 kN", ""},
          {"1,000.5", true, 1500, tick + "1000.5 kN", ""},
          {"1.000", false, 1000, "1.000", ""},
          {"0.0004", false, 0, "0.000", "0.0004 \u2192 0.000 kN  (" + precision + " 0.001 kN)"}}},
    };
    const QLocale saved;
    const QString invalid = QString::fromStdU16String(Text(60004));
    const QString noGrouping = QString::fromStdU16String(Text(80011));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.locale);
        form.reset();
        const TProcessLocale process(r.process);
        ASSERT_TRUE(process.Installed()) << r.process << " is not installed (scripts/deps.sh generates it)";
        const QString name = QString::fromLatin1(r.locale);
        QLocale::setDefault(name == QLatin1String("C") ? QLocale::c() : QLocale(name));
        SetUp();
        auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
        const QString label = loads->Text(Node(loads, 10065), 0);
        for (const Entry& e : r.entries) {
            SCOPED_TRACE(e.typed.toStdString());
            doc->Loads->SetPermanentN(1500);
            TValidateEdit* editor = Edit(loads, 10065);
            ASSERT_NE(editor, nullptr);
            // The editor starts with the cell's text, and takes it.
            EXPECT_EQ(editor->text(), loads->Text(Node(loads, 10065), 1));
            EXPECT_FALSE(editor->Refused());
            if (!e.typed.isEmpty()) {
                editor->selectAll();
                QTest::keyClicks(editor, e.typed);
            }
            EXPECT_EQ(editor->Refused(), e.refused);
            if (e.refused) {
                EXPECT_EQ(editor->SignText(), invalid + "\n" + e.shown + ", " + noGrouping);
            }
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), e.stored);
            if (e.refused) {
                EXPECT_EQ(status->text(), invalid);
                QTest::keyClick(editor, Qt::Key_Escape);
            } else {
                EXPECT_EQ(loads->Text(Node(loads, 10065), 1), e.shown);
                EXPECT_EQ(status->text(), e.note.isEmpty() ? e.note : label + QStringLiteral(": ") + e.note);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            loads->CancelEditNode(); // the edit moved on to the next row
        }
        EXPECT_EQ(loads->Text(Node(loads, 10065), 1).indexOf(QChar(0)), -1);
        QLocale::setDefault(saved);
    }
}

// A character the whole-millimetre plate thickness refuses holds the edit: neither Enter nor
// leaving the field stores what is left of the text, the editor stays open with its sign, and
// a new text (all selected and typed over) is stored.
TEST_F(InputTrees, AnEditWithARefusedCharacterIsNotStored) {
    struct Row {
        const char* typed; // the editor keeps it as typed
        bool byEnter;      // else the focus leaves the editor
    };
    const Row rows[] = {{"12.5", true}, {"12,5", false}, {"-5", true}, {"12 5", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.typed) + (r.byEnter ? " Enter" : " focus out"));
        doc->Geometry->SetPlateThickness(20);
        doc->SetModified(false);
        TValidateEdit* editor = Edit(loads, 10026);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, r.typed);
        EXPECT_EQ(editor->text(), r.typed);
        if (r.byEnter)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            geometry->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(doc->Geometry->GetPlateThickness(), 20);
        EXPECT_FALSE(doc->Modified());
        EXPECT_TRUE(loads->IsEditing());
        EXPECT_EQ(loads->EditedNode(), Node(loads, 10026));
        ASSERT_EQ(Editor(loads), editor);
        EXPECT_EQ(editor->text(), r.typed);
        // The hint says it in the program's words, with the field's limits in whole millimetres.
        EXPECT_TRUE(editor->toolTip().endsWith(QString::fromStdU16String(Text(60004)) +
                                               QStringLiteral("\n\u2713 4 \u2013 500 mm, ") +
                                               QString::fromStdU16String(Text(80010))))
            << editor->toolTip().toStdString();
        EXPECT_FALSE(editor->styleSheet().isEmpty());
        if (!r.byEnter) Screenshot(form.get(), "input_refused_thickness");

        editor->setFocus(Qt::MouseFocusReason);
        editor->selectAll();
        QTest::keyClicks(editor, "12");
        EXPECT_TRUE(editor->SignText().isEmpty());
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(doc->Geometry->GetPlateThickness(), 12);
        EXPECT_TRUE(doc->Modified());
        EXPECT_EQ(loads->Text(Node(loads, 10026), 1), "12");
        loads->CancelEditNode(); // the edit moved on to the next row
    }
}

// A typed edge of 0 keeps the edge, too small: the node is marked and Calc and the print
// preview wait for a real distance. Only the check box removes an edge.
TEST_F(InputTrees, AnEdgeOfZeroIsRefusedLikeATooSmallEdge) {
    struct Row {
        int32_t id;
        QString typed;
        bool refused;
    };
    const Row rows[] = {{10007, "0", true}, {10007, "120", false}, {10010, "0", true}, {10010, "300", false}};
    doc->Loads->SetVariableVy(5000); // plausible loads, so Calc can be enabled
    doc->LastChangedParameter = ParamId::VariableVy;
    doc->SetModified(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.id) + " " + r.typed.toStdString());
        TValidateEdit* editor = Edit(geometry, r.id);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, r.typed);
        geometry->EndEditNode();
        QApplication::processEvents();
        const TGeometrie& g = *doc->Geometry;
        EXPECT_TRUE(r.id == 10007 ? g.HasEdgeLeft() : g.HasEdgeTop());
        const TInputNodeData* d = geometry->GetNodeData<TInputNodeData>(Node(geometry, r.id));
        EXPECT_EQ(d->Valid, !r.refused);
        EXPECT_EQ(d->Message, r.refused ? Text(190006) : std::u16string());
        EXPECT_EQ(FindChild<QAction>(form, "actCalcProject")->isEnabled(), !r.refused);
        EXPECT_EQ(FindChild<QAction>(form, "actPrintPreview")->isEnabled(), !r.refused);
        if (r.refused && r.id == 10007) Screenshot(form.get(), "input_edge_zero");
    }
}

TEST_F(InputTrees, AnEditUpdatesTheStatusLine) {
    auto* status = form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    ASSERT_NE(status, nullptr);
    form->findChild<QAction*>(QStringLiteral("actCalcProject"))->trigger(); // a selected anchor
    FindChild<QTabWidget>(form, "pageControlMain")
        ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
    QApplication::processEvents();
    status->setText(QStringLiteral("stale"));
    TValidateEdit* editor = Edit(loads, 10065);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "20");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(status->text(), QStringLiteral("stale"));
}

TEST_F(InputTrees, UncheckingAnEdgeBlanksItAndTheClearanceHoleAsksTheDialog) {
    PVirtualNode left = Node(geometry, 10007);
    ASSERT_TRUE(geometry->Checked(left));
    geometry->UserToggleCheck(left);
    EXPECT_FALSE(doc->Geometry->HasEdgeLeft());
    EXPECT_EQ(geometry->Text(left, 1), "");
    EXPECT_EQ(geometry->Text(left, 2), " ");
    bool allowed = true;
    handler->InputEditing(geometry, left, 1, allowed);
    EXPECT_FALSE(allowed);

    PVirtualNode hole = Node(loads, 10013);
    const bool before = loads->Checked(hole);
    int shown = 0;
    InputDialogExec = [&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.objectName(), "DurchgangslochOkForm");
        return before ? 7 : 6; // the opposite answer
    };
    loads->UserToggleCheck(hole);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->Geometry->GetClearanceHoleOk(), !before);
    EXPECT_EQ(loads->Checked(hole), !before); // re-read from the project after the answer
}

TEST_F(InputTrees, DesignSwitchShowsTheDesignGroupAtOnce) {
    PVirtualNode design = Node(loads, 10078);
    bool groupsSeenInTheProtocol = false;
    auto previous = doc->OnChange;
    doc->OnChange = [&](void* sender) {
        groupsSeenInTheProtocol =
            loads->IsVisible(Node(loads, 10033)) && !loads->IsVisible(Node(loads, 10079));
        if (previous) previous(sender);
    };
    loads->UserToggleCheck(design);
    EXPECT_TRUE(doc->Loads->GetDesignValuesEntered());
    EXPECT_TRUE(groupsSeenInTheProtocol);
    doc->OnChange = previous;
}

TEST_F(InputTrees, TheProfileCellOpensTheProfileDialog) {
    int shown = 0;
    InputDialogExec = [&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.objectName(), "AnschlussprofilForm");
        Screenshot(&dialog, "dialog_profile_from_tree");
        return static_cast<int>(QDialog::Rejected);
    };
    loads->setFocus();
    loads->ScrollIntoView(Node(loads, 10029), false);
    QApplication::processEvents();
    ASSERT_TRUE(loads->viewport()->rect().contains(loads->GetDisplayRect(Node(loads, 10029), 1).center()));
    QTest::mouseClick(loads->viewport(), Qt::LeftButton, {},
                      loads->GetDisplayRect(Node(loads, 10029), 1).center());
    QApplication::processEvents();
    EXPECT_EQ(shown, 1) << loads->FocusedColumn() << " " << (loads->FocusedNode() == Node(loads, 10029));
    EXPECT_EQ(loads->FocusedNode(), nullptr);
}

} // namespace
