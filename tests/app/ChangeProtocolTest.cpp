// The change protocol on the real main window with a temporary copy of the sample installation:
// plausibility marks in the input trees with Calc disabled, the pre-check message of every
// anchor-list row, the load inputs a layout cannot take, the stale overview, the plate-shape,
// slotted-hole and symmetric-layout commands, and the anchor-list commands with the diameter
// filter.

#include "tests/app/AppTestSupport.h"

#include "app/core/AnchorFilter.h"
#include "app/dialogs/InputDialogs.h"
#include "app/dialogs/LangloecherForm.h"
#include "app/mainwindow/InputTreeData.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/WidePicCombo.h"
#include "dataobjects/UniObject.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

class ChangeProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true));
        doc = form->Parameters();
        handler = form->TreeHandler();
        // A plausible input: a design tension of 10 kN.
        doc->Loads->SetDesignValuesEntered(true);
        doc->Loads->SetDesignN(10000);
        Change(10034);
    }
    void TearDown() override {
        InputDialogExec = nullptr;
        form.reset();
    }
    // Records the input as changed and sets the modified flag, as every edit does.
    void Change(int32_t id) {
        doc->LastChangedParameter = id;
        doc->SetModified(true);
    }
    const TInputNodeData* Data(TVirtualStringTree* tree, int32_t id) {
        PVirtualNode node = handler->FindInputNode(tree, id);
        return node ? tree->GetNodeData<TInputNodeData>(node) : nullptr;
    }
    bool Visible(TVirtualStringTree* tree, int32_t id) {
        PVirtualNode node = handler->FindInputNode(tree, id);
        return node != nullptr && tree->IsVisible(node);
    }
    std::vector<TAnchorNodeData*> Rows() {
        std::vector<TAnchorNodeData*> rows;
        for (PVirtualNode n = FindChild<TVirtualStringTree>(form, "vstDuebel")->GetFirst(); n;
             n = FindChild<TVirtualStringTree>(form, "vstDuebel")->GetNext(n))
            if (auto* d = FindChild<TVirtualStringTree>(form, "vstDuebel")->GetNodeData<TAnchorNodeData>(n))
                rows.push_back(d);
        return rows;
    }
    QString Text(int32_t id) const { return QString::fromStdU16String(LanguageLoader->GetText(id)); }
    void Screenshot(const char* name) { ::Screenshot(form.get(), name); }

    TTestInstallation installation;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TParameters* doc = nullptr;
    TQuelvoTreeHandler* handler = nullptr;
};

TEST_F(ChangeProtocol, PlausibleInputEnablesCalc) {
    EXPECT_TRUE(FindChild<QAction>(form, "actCalcProject")->isEnabled());
    EXPECT_EQ(form->PlausibilityErrorList()->Count(), 0);
    for (int32_t id : {10046, 10049, 10034}) {
        const TInputNodeData* d = Data(id > 10040 ? FindChild<TVirtualStringTree>(form, "vstDataGeometrie")
                                                  : FindChild<TVirtualStringTree>(form, "vstDataBelastung"),
                                       id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_TRUE(d->Valid) << id;
    }
}

TEST_F(ChangeProtocol, NegativeMarginMarksThreeNodesDisablesCalcAndEveryRow) {
    ASSERT_FALSE(Rows().empty());
    doc->Geometry->SetPlateMarginY1(-5);
    Change(10047);
    const QString message = Text(200005);
    ASSERT_FALSE(message.isEmpty());
    // The margin itself has no node in the tree (it is edited on the drawing): its error
    // object is kept all the same.
    TVirtualStringTree* geometryTree = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    EXPECT_EQ(Data(geometryTree, 10047), nullptr);
    for (int32_t id : {10046, 10049}) {
        const TInputNodeData* d = Data(geometryTree, id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_FALSE(d->Valid) << id;
        EXPECT_EQ(QString::fromStdU16String(d->Message), message) << id;
    }
    EXPECT_TRUE(Data(geometryTree, 10050)->Valid);
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    EXPECT_FALSE(calc->isEnabled());
    EXPECT_FALSE(FindChild<QAction>(form, "actPrintPreview")->isEnabled());
    // Three error objects keyed by the node ids, the message as wide text 0.
    ASSERT_EQ(form->PlausibilityErrorList()->Count(), 3);
    EXPECT_EQ(form->PlausibilityErrorList()->Items(0)->Key, 10047);
    EXPECT_EQ(form->PlausibilityErrorList()->Items(2)->Key, 10049);
    for (TAnchorNodeData* row : Rows()) {
        EXPECT_FALSE(row->Passed);
        EXPECT_EQ(QString::fromStdU16String(row->LayoutMessage), message);
    }
    Screenshot("change_implausible_margin");
    if (const char* folder = std::getenv("QUELVO_SCREENSHOTS")) {
        geometryTree->resize(600, 700);
        geometryTree->grab().save(QString::fromUtf8(folder) + "/change_implausible_tree.png");
    }

    // Mended: every mark goes and Calc comes back.
    doc->Geometry->SetPlateMarginY1(50);
    Change(10047);
    EXPECT_TRUE(Data(geometryTree, 10046)->Valid);
    EXPECT_TRUE(Data(geometryTree, 10046)->Message.empty());
    EXPECT_TRUE(calc->isEnabled());
    EXPECT_EQ(form->PlausibilityErrorList()->Count(), 0);
}

TEST_F(ChangeProtocol, NoLoadsMarksTheLoadTree) {
    doc->Loads->SetDesignN(0);
    Change(10034);
    EXPECT_FALSE(FindChild<QAction>(form, "actCalcProject")->isEnabled());
    for (int32_t id = 10034; id <= 10039; ++id) {
        const TInputNodeData* d = Data(FindChild<TVirtualStringTree>(form, "vstDataBelastung"), id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_FALSE(d->Valid) << id;
        EXPECT_EQ(QString::fromStdU16String(d->Message), Text(120002));
    }
    QString first;
    form->GetInputErrorText(0, first);
    EXPECT_EQ(first, Text(120002));
    form->GetInputErrorText(6, first);
    EXPECT_TRUE(first.isEmpty());
}

TEST_F(ChangeProtocol, ChangeHidesTheOverviewAndSingleAnchorDropsTorsion) {
    QTabWidget* pages = FindChild<QTabWidget>(form, "pageControlMain");
    pages->setTabVisible(pages->indexOf(FindChild<QWidget>(form, "tsResultOverview")), true);
    doc->Loads->SetDesignMx(2000000);
    // One anchor in the middle of the plate, under the profile: shear is taken, torsion not.
    TGeometrie& g = *doc->Geometry;
    g.SetPlateType(1);
    g.SetProfileEccentricityY(0);
    g.SetProfileEccentricityZ(0);
    g.SetAnchorSpacingY1(0);
    g.SetAnchorSpacingZ1(0);
    g.SetPlateMarginY1(g.GetPlateWidthY() / 2);
    g.SetPlateMarginY2(g.GetPlateWidthY() / 2);
    g.SetPlateMarginZ1(g.GetPlateWidthZ() / 2);
    g.SetPlateMarginZ2(g.GetPlateWidthZ() / 2);
    Change(10040);
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(FindChild<QWidget>(form, "tsResultOverview"))));
    EXPECT_EQ(doc->Loads->GetDesignMx(), 0);
    TVirtualStringTree* loadTree = FindChild<TVirtualStringTree>(form, "vstDataBelastung");
    for (int32_t id : {10037, 10068, 10075}) EXPECT_FALSE(Visible(loadTree, id)) << id;
    for (int32_t id : {10034, 10035, 10036, 10038}) EXPECT_TRUE(Visible(loadTree, id)) << id;
    EXPECT_EQ(doc->AnchorList->GetAnchorCount(), 1);
    // Back to four anchors: M_x is offered again.
    doc->Geometry->SetPlateType(6);
    Change(10040);
    EXPECT_TRUE(Visible(loadTree, 10037));
    EXPECT_EQ(doc->AnchorList->GetAnchorCount(), 4);
}

TEST_F(ChangeProtocol, PlateShapeCommands) {
    TGeometrie& g = *doc->Geometry;
    g.SetPlateType(6);
    g.SetPlateWidthY(250);
    g.SetPlateWidthZ(200);
    doc->SetModified(false);
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    EXPECT_EQ(g.GetPlateType(), 23);
    EXPECT_EQ(g.GetPlateWidthZ(), 250);
    EXPECT_EQ(doc->LastChangedParameter, 10023);
    EXPECT_TRUE(doc->Modified());
    EXPECT_FALSE(Visible(FindChild<TVirtualStringTree>(form, "vstDataBelastung"),
                         10025)); // a circle has no width z of its own
    // The same shape again does nothing.
    doc->SetModified(false);
    doc->LastChangedParameter = -1;
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(doc->LastChangedParameter, -1);
    FindChild<QAction>(form, "TntActionAPSechseckBreit")->trigger();
    EXPECT_EQ(g.GetPlateType(), 73);
    EXPECT_EQ(g.GetPlateWidthZ(), 217);
    FindChild<QAction>(form, "TntActionAPSechseckHoch")->trigger();
    EXPECT_EQ(g.GetPlateType(), 63);
    EXPECT_EQ(g.GetPlateWidthZ(), 289);
    FindChild<QAction>(form, "TntActionAPRechteck")->trigger();
    EXPECT_EQ(g.GetPlateType(), 6);
    EXPECT_EQ(g.GetPlateWidthZ(), 289); // the rectangle keeps its width z
    EXPECT_TRUE(Visible(FindChild<TVirtualStringTree>(form, "vstDataBelastung"), 10025));
    // The menu lists the seven commands with pictures.
    EXPECT_EQ(FindChild<QMenu>(form, "TntPopupMenuAPForm")->actions().size(), 7);
    for (QAction* a : FindChild<QMenu>(form, "TntPopupMenuAPForm")->actions())
        EXPECT_FALSE(a->icon().isNull());
}

TEST_F(ChangeProtocol, SymmetricLayoutOnClick) {
    TGeometrie& g = *doc->Geometry;
    g.SetPlateType(4);
    g.SetPlateWidthY(250);
    doc->ProjectData->SetSymmetricLayout(false);
    QCheckBox* symmetric = FindChild<QCheckBox>(form, "cbForceSymDuebelanordnung");
    symmetric->setChecked(false);
    symmetric->click();
    EXPECT_TRUE(doc->ProjectData->GetSymmetricLayout());
    EXPECT_EQ(g.GetAnchorSpacingY1(), 80);
    EXPECT_EQ(g.GetAnchorSpacingY2(), 80);
    EXPECT_EQ(g.GetPlateMarginY1(), 45);
    EXPECT_EQ(g.GetPlateMarginY2(), 45);
    EXPECT_EQ(doc->LastChangedParameter, 10102);
    // Ticking from the project runs nothing.
    doc->LastChangedParameter = -1;
    symmetric->setChecked(false);
    EXPECT_TRUE(doc->ProjectData->GetSymmetricLayout());
    EXPECT_EQ(doc->LastChangedParameter, -1);
}

TEST_F(ChangeProtocol, SlottedHoleDialogSetsPatternAndDefaults) {
    TGeometrie& g = *doc->Geometry;
    g.SetPlateType(21); // a circle with two anchors side by side
    g.SetPlateWidthY(250);
    g.SetAnchorSpacingY1(240);
    InputDialogExec = [](QDialog& dialog) {
        auto& form = dynamic_cast<TLanglochForm&>(dialog);
        form.Button(2, 1)->click(); // pattern 2, first variant
        return dialog.result();
    };
    // A click on the formation's value opens the dialog.
    TVirtualStringTree* geometry = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    const auto clickFormation = [&] {
        FocusValueCell(geometry, handler->FindInputNode(geometry, ParamId::AnchorArrangement));
    };
    clickFormation();
    EXPECT_EQ(g.GetPlateType(), 21);
    EXPECT_EQ(g.GetAnchorSpacingY1(), 234); // at most 250 - 2 · 8
    EXPECT_EQ(doc->LastChangedParameter, 10011);
    // Cancel changes nothing.
    doc->LastChangedParameter = -1;
    InputDialogExec = [](QDialog&) { return int(QDialog::Rejected); };
    clickFormation();
    EXPECT_EQ(doc->LastChangedParameter, -1);
}

TEST_F(ChangeProtocol, CategoryAndSteelCommands) {
    QAction* all = FindChild<QAction>(form, "actShowAlleDuebelKategorien");
    QAction* categories[] = {FindChild<QAction>(form, "actShowSpreizduebel"),
                             FindChild<QAction>(form, "actShowVerbundduebel"),
                             FindChild<QAction>(form, "actShowHinterschnittduebel"),
                             FindChild<QAction>(form, "actShowSonstigeDuebel")};
    // Ticked from the project without running anything.
    EXPECT_EQ(all->isChecked(), doc->ProjectData->GetShowAllCategories());
    if (!all->isChecked()) all->trigger();
    ASSERT_TRUE(all->isChecked());
    for (QAction* c : categories) EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(doc->ProjectData->GetShowExpansionAnchors());
    all->trigger(); // unticks all four
    for (QAction* c : categories) EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(doc->ProjectData->GetShowBondedAnchors());
    for (PVirtualNode n : FindChild<TVirtualStringTree>(form, "vstDuebel")->Children(nullptr))
        EXPECT_FALSE(FindChild<TVirtualStringTree>(form, "vstDuebel")->IsVisible(n));
    all->trigger();
    FindChild<QAction>(form, "actShowVerbundduebel")->trigger(); // one category unticks "all"
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(doc->ProjectData->GetShowAllCategories());
    EXPECT_FALSE(doc->ProjectData->GetShowBondedAnchors());
    EXPECT_TRUE(doc->ProjectData->GetShowExpansionAnchors());

    // Steel: the stainless filter off hides every row that is only A4.
    const bool galvanized = FindChild<QAction>(form, "actShowVerzinkteDuebel")->isChecked();
    FindChild<QAction>(form, "actShowVerzinkteDuebel")->trigger();
    EXPECT_EQ(doc->ProjectData->GetShowGalvanizedAnchors(), !galvanized);
}

TEST_F(ChangeProtocol, SelectAllAndNone) {
    FindChild<QAction>(form, "actSelectNone")->trigger();
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    for (PVirtualNode n : anchorList->Children(nullptr))
        if (anchorList->IsVisible(n)) {
            EXPECT_EQ(anchorList->CheckState(n), TCheckState::Unchecked);
        }
    FindChild<QAction>(form, "actSelectAll")->trigger();
    int ticked = 0;
    for (PVirtualNode n : anchorList->Children(nullptr))
        if (anchorList->IsVisible(n)) {
            EXPECT_EQ(anchorList->CheckState(n), TCheckState::Checked);
            ++ticked;
        }
    EXPECT_GT(ticked, 0);
}

TEST_F(ChangeProtocol, DiameterFilter) {
    TWideImgComboBox* combo = FindChild<TWideImgComboBox>(form, "cbDuebelDurchmesser");
    // New project: "all" chosen, every diameter marked, "all" selected.
    ASSERT_GE(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->itemText(0), Text(20018));
    std::vector<double> diameters;
    for (int i = 1; i < combo->count(); ++i) {
        diameters.push_back(combo->itemData(i).toDouble());
        EXPECT_EQ(combo->ItemImageIndex(i), 41);
        EXPECT_TRUE(doc->HasDiameterFilter(diameters.back()));
    }
    EXPECT_EQ(combo->ItemImageIndex(0), 41);
    EXPECT_TRUE(doc->HasDiameterFilter(0));

    // A click on the second diameter: it and 0 leave the filter; position 1 shows the rest.
    const double d = diameters[1];
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_FALSE(doc->HasDiameterFilter(0));
    EXPECT_FALSE(doc->HasDiameterFilter(d));
    EXPECT_TRUE(doc->HasDiameterFilter(diameters[0]));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->itemData(1).toDouble(), -1.0);
    EXPECT_EQ(combo->itemText(1), QString::fromStdU16String(doc->GetDiameterFilterText()));
    EXPECT_EQ(combo->ItemImageIndex(0), -1);
    EXPECT_EQ(combo->ItemImageIndex(3), -1); // the clicked entry, one further down now
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    for (PVirtualNode n : anchorList->Children(nullptr)) {
        double rd = 0;
        anchorList->GetNodeData<TAnchorNodeData>(n)->Record->GetDouble(4, rd);
        if (rd == d) {
            EXPECT_FALSE(anchorList->IsVisible(n));
        }
    }
    // A click on the filter-text entry changes nothing.
    const std::u16string before = doc->GetDiameterFilterText();
    const int count = combo->count();
    emit combo->activated(1);
    EXPECT_EQ(doc->GetDiameterFilterText(), before);
    EXPECT_EQ(combo->count(), count);

    // "all" while not all are chosen: everything chosen again.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_TRUE(doc->HasDiameterFilter(0));
    EXPECT_TRUE(doc->HasDiameterFilter(d));
    EXPECT_EQ(combo->count(), count - 1); // the filter-text entry went
    // "all" while all are chosen: still every diameter, every anchor the other filters pass.
    std::vector<bool> shown;
    for (PVirtualNode n : anchorList->Children(nullptr)) shown.push_back(anchorList->IsVisible(n));
    ASSERT_TRUE(std::find(shown.begin(), shown.end(), true) != shown.end());
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        emit combo->activated(0);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->itemText(0), Text(20018));
        EXPECT_TRUE(doc->HasDiameterFilter(0));
        for (double v : diameters) EXPECT_TRUE(doc->HasDiameterFilter(v));
        for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->ItemImageIndex(i), 41);
        size_t row = 0;
        for (PVirtualNode n : anchorList->Children(nullptr))
            EXPECT_EQ(anchorList->IsVisible(n), shown[row++]);
    }
}

// The focused row of the anchor list stays focused and selected through every change, so Down
// moves on from it and never jumps to the first row.
TEST_F(ChangeProtocol, FocusedAnchorRowStaysThroughChanges) {
    TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDuebel");
    const auto shown = [tree] {
        std::vector<PVirtualNode> rows;
        for (PVirtualNode n : tree->Children(nullptr))
            if (tree->IsVisible(n)) rows.push_back(n);
        return rows;
    };
    ASSERT_GE(shown().size(), 5u);
    const struct Row {
        const char* name;
        std::function<void(PVirtualNode)> change;
    } rows[] = {
        {"untick the next row",
         [&](PVirtualNode focused) {
             const std::vector<PVirtualNode> r = shown();
             tree->UserToggleCheck(*(std::find(r.begin(), r.end(), focused) + 1));
         }},
        {"tick all", [&](PVirtualNode) { FindChild<QAction>(form, "actSelectAll")->trigger(); }},
        {"tick none", [&](PVirtualNode) { FindChild<QAction>(form, "actSelectNone")->trigger(); }},
        {"an input change",
         [&](PVirtualNode) {
             doc->Geometry->SetPlateWidthY(doc->Geometry->GetPlateWidthY() + 10);
             Change(10024);
         }},
        {"a steel filter that keeps the row",
         [&](PVirtualNode) { FindChild<QAction>(form, "actShowVerzinkteDuebel")->trigger(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FindChild<QAction>(form, "actShowVerzinkteDuebel")->setChecked(true);
        FindChild<QAction>(form, "actShowEdelstahlDuebel")->setChecked(true);
        form->findChild<QAction*>(QStringLiteral("actShowHCRDuebel"))->setChecked(true);
        doc->ProjectData->SetShowGalvanizedAnchors(true);
        doc->ProjectData->SetShowStainlessAnchors(true);
        doc->ProjectData->SetShowHcrAnchors(true);
        handler->ApplyAnchorFilter(tree);
        FindChild<QAction>(form, "actSelectAll")->trigger();
        // The steel filter row hides the galvanized rows: the focused row is a stainless one
        // with rows after it.
        PVirtualNode focused = nullptr;
        const std::vector<PVirtualNode> before = shown();
        for (size_t i = 1; i + 1 < before.size() && !focused; ++i)
            if (tree->Text(before[i], 3) == Text(TextId::A4)) focused = before[i];
        ASSERT_NE(focused, nullptr);
        tree->SetFocusedNode(focused);
        tree->SetSelected(focused, true);
        ASSERT_EQ(doc->SelectedAnchor, tree->GetNodeData<TAnchorNodeData>(focused)->Record);

        r.change(focused);
        QApplication::processEvents();
        EXPECT_EQ(tree->FocusedNode(), focused);
        EXPECT_TRUE(tree->Selected(focused));
        const std::vector<PVirtualNode> now = shown();
        const auto at = std::find(now.begin(), now.end(), focused);
        ASSERT_NE(at, now.end());
        ASSERT_NE(at + 1, now.end());
        QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_EQ(tree->FocusedNode(), *(at + 1));
        EXPECT_NE(tree->FocusedNode(), now.front());
        EXPECT_TRUE(tree->Selected(*(at + 1)));
    }
}

// A steel filter that hides the focused row hands the focus, the selection and the selected anchor
// on to the next row that stays shown.
TEST_F(ChangeProtocol, AFilterHidingTheFocusedRowHandsFocusOn) {
    TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDuebel");
    FindChild<QAction>(form, "actSelectAll")->trigger();
    std::vector<PVirtualNode> before;
    for (PVirtualNode n : tree->Children(nullptr))
        if (tree->IsVisible(n)) before.push_back(n);
    PVirtualNode focused = nullptr, next = nullptr;
    for (size_t i = 1; i + 1 < before.size() && !focused; ++i)
        if (tree->Text(before[i], 3) == Text(TextId::A4)) focused = before[i];
    ASSERT_NE(focused, nullptr);
    for (auto it = std::find(before.begin(), before.end(), focused) + 1; it != before.end() && !next; ++it)
        if (tree->Text(*it, 3) != Text(TextId::A4)) next = *it;
    ASSERT_NE(next, nullptr);
    tree->SetFocusedNode(focused);
    tree->SetSelected(focused, true);
    FindChild<QAction>(form, "actShowEdelstahlDuebel")->trigger(); // hides the focused row
    QApplication::processEvents();
    ASSERT_FALSE(tree->IsVisible(focused));
    EXPECT_EQ(tree->FocusedNode(), next);
    EXPECT_TRUE(tree->Selected(next));
    EXPECT_EQ(doc->SelectedAnchor, tree->GetNodeData<TAnchorNodeData>(next)->Record);
}

// The steel filters turned off one by one, the selected anchor's own last, hide every row and with
// it the selected anchor; the first filter turned on again brings back a selected row: the anchor
// selected before when its row is shown again (with its individual result's tab), else the first
// shown row.
TEST_F(ChangeProtocol, RowsThatComeBackSelectAnAnchorAgain) {
    TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDuebel");
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    const int individual = pages->indexOf(FindChild<QWidget>(form, "tsShortResult"));
    FindChild<QAction>(form, "actSelectAll")->trigger();
    TUniversalObject* const anchor = doc->SelectedAnchor;
    ASSERT_NE(anchor, nullptr);
    const PVirtualNode anchorRow = handler->FindAnchorNode(tree, anchor);
    ASSERT_NE(anchorRow, nullptr);
    ASSERT_TRUE(pages->isTabVisible(individual));
    const auto reselect = [&] {
        tree->SetFocusedNode(anchorRow);
        tree->SetSelected(anchorRow, true);
    };
    // The other steels, then the anchor's own: the one whose filter hides its row.
    std::vector<const char*> order;
    const char* own = nullptr;
    for (const char* steel : {"actShowVerzinkteDuebel", "actShowEdelstahlDuebel", "actShowHCRDuebel"}) {
        FindChild<QAction>(form, steel)->trigger(); // off
        if (tree->IsVisible(anchorRow))
            order.push_back(steel);
        else
            own = steel;
        FindChild<QAction>(form, steel)->trigger(); // on
        reselect();
    }
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(order.size(), 2u);
    order.push_back(own);
    const struct Row {
        const char* name;
        const char* onAgain;
        bool sameAnchor;
    } rows[] = {
        {"the anchor's own steel", order[2], true},
        {"another steel", order[0], false},
        {"the third steel", order[1], false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const char* steel : order) {
            FindChild<QAction>(form, steel)->setChecked(true);
            FindChild<QAction>(form, steel)->trigger(); // off
            QApplication::processEvents();
        }
        ASSERT_EQ(doc->SelectedAnchor, nullptr);
        ASSERT_FALSE(pages->isTabVisible(individual));

        FindChild<QAction>(form, r.onAgain)->trigger();
        QApplication::processEvents();
        PVirtualNode first = nullptr;
        for (PVirtualNode n : tree->Children(nullptr))
            if (first == nullptr && tree->IsVisible(n)) first = n;
        ASSERT_NE(first, nullptr);
        ASSERT_NE(doc->SelectedAnchor, nullptr);
        EXPECT_EQ(doc->SelectedAnchor == anchor, r.sameAnchor);
        const PVirtualNode selected = handler->FindAnchorNode(tree, doc->SelectedAnchor);
        ASSERT_NE(selected, nullptr) << "the selected anchor's row is shown";
        if (r.sameAnchor) {
            EXPECT_TRUE(pages->isTabVisible(individual));
        } else {
            EXPECT_EQ(selected, first);
        }
        EXPECT_EQ(tree->FocusedNode(), selected);
        EXPECT_TRUE(tree->Selected(selected));
        for (const char* steel : order) {
            FindChild<QAction>(form, steel)->setChecked(false);
            FindChild<QAction>(form, steel)->trigger(); // on
        }
        reselect();
        ASSERT_EQ(doc->SelectedAnchor, anchor);
    }
    Screenshot("anchor_list_after_the_filters");
}

} // namespace
