// The tree handler on real trees: the anchor list with its filters, ticks, focus and header
// sort; the results overview with its sort, marks, colours and focus; the short result.
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "tests/support/CalculatedCase.h"

#include "app/core/AnchorFilter.h"
#include "dataobjects/UniObject.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatEinstellungen.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"

#include <QStyle>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quelvo::app;

namespace {

struct TRec {
    int32_t Id;
    const char16_t* Name;
    bool Galvanized; // else no steel flag at all
    bool Ticked;
};

class TreeHandlerTest : public ::testing::Test {
protected:
    TParameters Doc;
    TExNav Nav{std::string()};
    TVirtualStringTree Anchors;
    TVirtualStringTree Overview;
    TVirtualStringTree Short;
    std::unique_ptr<TQuelvoTreeHandler> Handler;
    int Changed = 0;

    void SetUp() override {
        for (int c = 0; c < 4; ++c) Anchors.AddColumn(QString::number(c), 80);
        for (int c = 0; c < 7; ++c) Overview.AddColumn(QStringLiteral("column %1").arg(c), 40);
        for (int c = 0; c < 3; ++c) Short.AddColumn(QString(), 80);
        TProjektParameter& p = *Doc.ProjectData;
        p.SetShowGalvanizedAnchors(true);
        p.SetShowStainlessAnchors(false);
        p.SetShowHcrAnchors(false);
        p.SetShowAllCategories(true);
        const TMemoryStream all = MakeDiameterStream({0});
        p.SetDiameterStream(&all);
        Handler = std::make_unique<TQuelvoTreeHandler>(&Doc, nullptr, &Nav);
        Handler->OnProjectChanged = [this](int32_t) { ++Changed; };
        Handler->OverviewTree = &Overview;
        Handler->OnGetAnchorTree = [this] { return &Anchors; };
        Handler->BindAnchorTree(&Anchors);
        Handler->BindOverviewTree(&Overview);
        Handler->BindShortResultTree(&Short);
    }
    void TearDown() override {
        Overview.Clear();
        Handler.reset();
    }
    TUniversalObject* AddRecord(const TRec& r) {
        TUniversalObject* rec = Nav.Anchors().Add(r.Id, 0, 0, "rec");
        rec->SetWideString(r.Name, 1);
        rec->SetWideString(u"type " + std::u16string(r.Name), 2);
        rec->SetBoolean(r.Galvanized, 60);
        rec->SetChecked(r.Ticked);
        return rec;
    }
    std::vector<int32_t> RowIds(TVirtualStringTree& tree) const {
        std::vector<int32_t> ids;
        for (PVirtualNode node : tree.Children(nullptr)) {
            if (auto* a = tree.GetNodeData<TAnchorNodeData>(node)) ids.push_back(a->Record->Id);
            if (auto* o = tree.GetNodeData<TOverviewNodeData>(node))
                ids.push_back(static_cast<TUniversalObject*>(o->Row->AttachedObject)->Id);
        }
        return ids;
    }
    PVirtualNode RowOf(int32_t id) {
        for (PVirtualNode node : Anchors.Children(nullptr))
            if (Anchors.GetNodeData<TAnchorNodeData>(node)->Record->Id == id) return node;
        return nullptr;
    }
};

TEST_F(TreeHandlerTest, TheFillSortsByNameKeepingTheCatalogueOrderOfEqualNames) {
    AddRecord({1, u"B", true, true});
    AddRecord({2, u"A", true, false});
    AddRecord({3, u"B", true, true});
    AddRecord({4, u"No steel", false, true});
    AddRecord({5, u"A", true, true});
    Handler->FillAnchorList(&Anchors);
    EXPECT_EQ(RowIds(Anchors), (std::vector<int32_t>{2, 5, 1, 3, 4}));
    EXPECT_FALSE(Anchors.Checked(RowOf(2)));
    EXPECT_TRUE(Anchors.Checked(RowOf(1)));
    EXPECT_FALSE(Anchors.IsVisible(RowOf(4))); // no steel flag: never shown
    EXPECT_FALSE(IsAnchorInList(Nav.Anchors().FindById(4, 0)));
    EXPECT_TRUE(IsAnchorInList(Nav.Anchors().FindById(1, 0)));
    EXPECT_FALSE(IsAnchorInList(Nav.Anchors().FindById(2, 0)));
    EXPECT_EQ(Anchors.Text(RowOf(1), 1), QStringLiteral("type B"));
    EXPECT_EQ(Anchors.Text(RowOf(1), 4), QString());
    // Nothing passed a layout check yet: the error mark and the message as hint.
    int image = 0;
    Handler->AnchorGetImageIndex(&Anchors, RowOf(1), 0, image);
    EXPECT_EQ(image, 13);
    Handler->AnchorGetImageIndex(&Anchors, RowOf(1), 1, image);
    EXPECT_EQ(image, -1);
    Anchors.GetNodeData<TAnchorNodeData>(RowOf(1))->LayoutMessage = u"too close";
    QString hint;
    Handler->AnchorGetHint(&Anchors, RowOf(1), 1, hint);
    EXPECT_EQ(hint, QStringLiteral("too close"));
    Anchors.GetNodeData<TAnchorNodeData>(RowOf(1))->Passed = true;
    Handler->AnchorGetHint(&Anchors, RowOf(1), 1, hint);
    EXPECT_EQ(hint, QStringLiteral("type B"));
    EXPECT_TRUE(Handler->AnchorPassedLayoutCheck(&Anchors, Nav.Anchors().FindById(1, 0)));
    EXPECT_FALSE(Handler->AnchorPassedLayoutCheck(&Anchors, Nav.Anchors().FindById(3, 0)));
    EXPECT_FALSE(Handler->AnchorPassedLayoutCheck(nullptr, Nav.Anchors().FindById(1, 0)));
}

TEST_F(TreeHandlerTest, HeaderClickCycle) {
    AddRecord({1, u"B", true, true});
    AddRecord({2, u"A", true, true});
    Handler->FillAnchorList(&Anchors);
    struct Click {
        int column;
        TSortDirection direction;
        std::vector<int32_t> order;
    };
    const Click clicks[] = {
        {1, TSortDirection::Ascending, {2, 1}},  // another column: ascending
        {1, TSortDirection::Descending, {1, 2}}, // the same again: descending
        {1, TSortDirection::Ascending, {2, 1}},  // a third time: ascending
        {0, TSortDirection::Ascending, {2, 1}},  {0, TSortDirection::Descending, {1, 2}},
        {1, TSortDirection::Ascending, {2, 1}},
    };
    for (const Click& c : clicks) {
        Anchors.OnHeaderClick(c.column);
        EXPECT_EQ(Anchors.SortColumn(), c.column);
        EXPECT_EQ(Anchors.SortDirection(), c.direction);
        EXPECT_EQ(RowIds(Anchors), c.order);
    }
}

TEST_F(TreeHandlerTest, TickingAndFocusingRows) {
    TUniversalObject* a = AddRecord({1, u"A", true, true});
    TUniversalObject* b = AddRecord({2, u"B", true, true});
    Handler->FillAnchorList(&Anchors);
    // Focusing a row selects its anchor and asks for a refresh; the same row again does not.
    Anchors.SetFocusedNode(RowOf(2));
    EXPECT_EQ(Doc.SelectedAnchor, b);
    EXPECT_EQ(Changed, 1);
    Handler->AnchorFocusChanged(&Anchors, RowOf(2));
    EXPECT_EQ(Changed, 1);
    // The user unticks the selected anchor: no anchor selected, the project changed.
    Doc.SetModified(false);
    Anchors.UserToggleCheck(RowOf(2));
    EXPECT_FALSE(b->IsChecked());
    EXPECT_FALSE(IsAnchorInList(b));
    EXPECT_EQ(Doc.SelectedAnchor, nullptr);
    EXPECT_TRUE(Doc.Modified());
    EXPECT_EQ(Doc.LastChangedParameter, 10103);
    EXPECT_EQ(Changed, 2);
    // Ticking it again does not select it.
    Anchors.UserToggleCheck(RowOf(2));
    EXPECT_TRUE(b->IsChecked());
    EXPECT_TRUE(IsAnchorInList(b));
    EXPECT_EQ(Doc.SelectedAnchor, nullptr);
    // A state set from code runs no handler.
    const int before = Changed;
    Anchors.SetCheckState(RowOf(1), TCheckState::Unchecked);
    EXPECT_EQ(Changed, before);
    EXPECT_TRUE(a->IsChecked());
    // SelectAnchor focuses and selects the row.
    Handler->SelectAnchor(&Anchors, a);
    EXPECT_EQ(Anchors.FocusedNode(), RowOf(1));
    EXPECT_TRUE(Anchors.Selected(RowOf(1)));
    EXPECT_EQ(Doc.SelectedAnchor, a);
}

TEST_F(TreeHandlerTest, FilteringOutTheSelectedAnchorClearsItAndTickAllLeavesHiddenRows) {
    TUniversalObject* a = AddRecord({1, u"A", true, false});
    TUniversalObject* b = AddRecord({2, u"B", true, true});
    Handler->FillAnchorList(&Anchors);
    Doc.SelectedAnchor = b;
    a->SetBoolean(false, 60);
    a->SetBoolean(true, 6); // A4, not shown
    b->SetBoolean(false, 60);
    b->SetBoolean(true, 6);
    Doc.ProjectData->SetShowStainlessAnchors(false);
    Handler->ApplyAnchorFilter(&Anchors);
    EXPECT_EQ(Doc.SelectedAnchor, nullptr);
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(Handler->FindAnchorNode(&Anchors, b), nullptr);
    Handler->CheckAllAnchors(&Anchors, true);
    EXPECT_FALSE(a->IsChecked()); // hidden rows keep their tick
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(IsAnchorInList(b)); // ticked but hidden
    Doc.ProjectData->SetShowStainlessAnchors(true);
    Handler->ApplyAnchorFilter(&Anchors);
    EXPECT_TRUE(IsAnchorInList(b));
    EXPECT_FALSE(IsAnchorInList(a));
    Handler->CheckAllAnchors(&Anchors, false);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_FALSE(IsAnchorInList(b));
}

TEST_F(TreeHandlerTest, TheOverviewOpensByDescendingUtilisationWithFailuresLast) {
    UniFormatSettings.DecimalSeparator = '.';
    const double utilisations[] = {40, 101.5, 40, -1, 100.5};
    std::vector<TUniversalObject*> recs;
    for (int i = 0; i < 6; ++i) recs.push_back(AddRecord({10 + i, u"R", true, true}));
    for (int i = 0; i < 6; ++i) {
        TUniversalObject* r = AddResultObject(*Doc.ResultList, recs[static_cast<size_t>(i)], i);
        if (i == 3) { // a failed pre-check with two messages
            TUniversalList errors;
            TUniversalObject* filed = errors.Add(1, 0, 3, "Fehlerobject");
            filed->Children()->Add(13, 0, 0, "m")->SetWideString(u"x", 20009);
            filed->Children()->Add(13, 0, 0, "m")->SetWideString(u"y", 60018);
            AddResultErrors(*Doc.ResultList, *r, errors);
            continue;
        }
        WriteVerdictResults(*AddResultCase(*Doc.ResultList, *r, i, *Doc.ProjectList),
                            utilisations[i < 3 ? i : i - 1]);
    }
    Handler->FillAnchorList(&Anchors);
    Handler->FillResultOverview(&Overview);
    // 101.5, 100.5, 40 (first), 40 (second), -1, then the failed pre-check.
    EXPECT_EQ(RowIds(Overview), (std::vector<int32_t>{11, 15, 10, 12, 14, 13}));
    EXPECT_EQ(Overview.SortColumn(), 5);
    EXPECT_EQ(Overview.SortDirection(), TSortDirection::Descending);
    const std::vector<PVirtualNode> rows = Overview.Children(nullptr);
    EXPECT_EQ(Overview.ChildCount(rows[5]), 2);
    EXPECT_EQ(Overview.Text(rows[5], 5), QStringLiteral(" - "));
    EXPECT_EQ(Overview.Text(rows[0], 5), QStringLiteral("101.5"));
    int image = -1;
    Handler->OverviewGetImageIndex(&Overview, rows[0], 0, image);
    EXPECT_EQ(image, 12);
    Handler->OverviewGetImageIndex(&Overview, rows[1], 0, image);
    EXPECT_EQ(image, 10);
    image = -1;
    Handler->OverviewGetImageIndex(&Overview, Overview.GetFirstChild(rows[5]), 0, image);
    EXPECT_EQ(image, -1); // child rows carry no mark
    QColor color;
    Handler->OverviewPaintText(&Overview, rows[1], color);
    EXPECT_EQ(color, QColor(0, 128, 0));
    Handler->OverviewPaintText(&Overview, rows[0], color);
    EXPECT_EQ(color, QColor(255, 0, 0));
    // Ascending: numbers up, the row without one still last.
    Overview.OnHeaderClick(5);
    EXPECT_EQ(RowIds(Overview), (std::vector<int32_t>{14, 10, 12, 15, 11, 13}));
    // Every column is at least as wide as its header text.
    EXPECT_GT(Overview.ColumnWidth(6), 40);

    // Focusing a row copies its case and selects its anchor.
    Doc.SelectedAnchor = recs[1];
    EXPECT_EQ(Handler->FindSelectedOverviewRow(), rows[0]);
    Overview.SetFocusedNode(rows[1]);
    EXPECT_EQ(Doc.SelectedAnchor, recs[5]);
    EXPECT_DOUBLE_EQ(Doc.Results->GetMaxUtilisation(), 100.5);
    EXPECT_EQ(Anchors.FocusedNode(), RowOf(15));

    // An anchor the list now hides: no anchor stays selected.
    Anchors.SetVisible(RowOf(10), false);
    const int before = Changed;
    Overview.SetFocusedNode(rows[2]);
    EXPECT_EQ(Doc.SelectedAnchor, nullptr);
    EXPECT_EQ(Changed, before + 1);
}

TEST_F(TreeHandlerTest, DoubleClickHandsTheRowObjectOver) {
    TUniversalObject* rec = AddRecord({1, u"A", true, true});
    TUniversalObject* r = AddResultObject(*Doc.ResultList, rec, 0);
    WriteVerdictResults(*AddResultCase(*Doc.ResultList, *r, 0, *Doc.ProjectList), 50);
    Handler->FillResultOverview(&Overview);
    TUniversalObject* shown = nullptr;
    Handler->OnShowRowResult = [&](TUniversalObject* row) { shown = row; };
    Handler->OverviewDoubleClick(&Overview, Overview.GetFirst());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->HasResult());
    EXPECT_TRUE(shown->IsChecked());
    EXPECT_EQ(shown->AttachedObject, r);
}

TEST_F(TreeHandlerTest, TheShortResultIsFilledExpandedWithBoldTopRows) {
    int shown = 0;
    Handler->OnShortResultShown = [&] { ++shown; };
    Doc.Results->SetConeUtilisation(101.5);
    Doc.SelectedCaseOk = true; // the selected anchor's case was calculated
    Handler->FillShortResult(&Short);
    EXPECT_EQ(shown, 1);
    EXPECT_GE(Short.RootNodeCount(), 3);
    PVirtualNode checks = Short.Children(nullptr)[2];
    EXPECT_TRUE(Short.Expanded(checks));
    PVirtualNode cone = Short.Children(checks)[2];
    EXPECT_EQ(Short.Text(cone, 1), QStringLiteral("101.50  %"));
    EXPECT_EQ(Short.Text(cone, 2), QStringLiteral(" "));
    int image = -1;
    Handler->ShortResultGetImageIndex(&Short, cone, 2, image);
    EXPECT_EQ(image, 12);
    QFont font;
    Handler->ShortResultPaintText(&Short, checks, font);
    EXPECT_TRUE(font.bold());
    Handler->ShortResultPaintText(&Short, cone, font);
    EXPECT_FALSE(font.bold());

    // A calculation that failed leaves nothing to mark: no rows, no pass mark.
    Doc.SelectedCaseOk = false;
    Handler->FillShortResult(&Short);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Short.RootNodeCount(), 0);
}

// The short result's rows as the label column narrows and widens: a label wraps into the lines its
// cell needs, and a row whose cell has no room for text past its margins is one line high, not as
// high as it was at the width before.
TEST_F(TreeHandlerTest, TheShortResultRowsFitTheirLabelsAtEveryColumnWidth) {
    const std::u16string heading = u"Checks";
    const std::u16string label = u"Concrete failure on the side away from the load (pry-out)";
    PVirtualNode top = Short.AddChild(nullptr);
    Short.SetNodeData(top, TShortResultNodeData{heading, u"", -1});
    Short.SetFirstColumnSpanned(top, true);
    PVirtualNode row = Short.AddChild(top);
    Short.SetNodeData(row, TShortResultNodeData{label, u"45.00  %", 11});
    Short.FullExpand();
    const int margin = Short.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Short) + 1;
    const int line = Short.DefaultNodeHeight();
    const int indent = Short.indentation() * (Short.rootIsDecorated() ? 2 : 1);
    // The height of the label in a cell of that much room, as the view wraps it.
    const auto fitted = [&](int room) {
        if (room <= 0) return line;
        const QFontMetrics metrics(Short.font());
        const QRect lines = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap,
                                                 QString::fromStdU16String(label));
        return std::max(line, lines.height() + std::max(0, line - metrics.height()));
    };
    ASSERT_GT(fitted(120 - indent - 2 * margin), line); // wraps at 120
    struct Step {
        int Column;  // the label column's width
        bool NoRoom; // the row's cell has no room for text
    };
    for (const Step step : {Step{600, false}, Step{120, false}, Step{indent + 2 * margin, true},
                            Step{indent / 2, true}, Step{120, false}, Step{600, false}}) {
        SCOPED_TRACE(step.Column);
        Short.SetColumnWidth(0, step.Column);
        Handler->FitShortResultRows(&Short);
        const int room = Short.CellWidth(row, 0) - 2 * margin;
        EXPECT_EQ(room <= 0, step.NoRoom);
        EXPECT_EQ(Short.NodeHeight(row), step.NoRoom ? line : fitted(step.Column - indent - 2 * margin));
    }
}

} // namespace
