// The virtual string tree as a real widget: header, node data, visibility, update bracket,
// check boxes and radio buttons, focus events, images, hints, paint hooks, sort and editing.

#include "platform/widgets/VirtualTrees.h"
#include "platform/widgets/ImageList.h"

#include "tests/support/ShownText.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Data stored on each node; OnGetText shows Name in column 0 and Value as a number in every other
// column.
struct Row {
    QString Name;
    int Value = 0;
};

// Each test gets a 500×400 window holding a tree with two columns: "Name", 200 wide with a header
// hint, and "Value", 100 wide.
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree is a Qt child of the window, so resetting this pointer destroys both.
        window = std::make_unique<QWidget>();
        window->resize(500, 400);
        tree = new TVirtualStringTree(window.get());
        tree->setGeometry(0, 0, 500, 400);
        tree->AddColumn(QStringLiteral("Name"), 200, QStringLiteral("The name"));
        tree->AddColumn(QStringLiteral("Value"), 100);
        // For a node without Row data the handler returns early and leaves text as the tree passed
        // it in.
        tree->OnGetText = [this](PVirtualNode node, int column, QString& text) {
            const Row* row = tree->GetNodeData<Row>(node);
            if (!row) return;
            text = column == 0 ? row->Name : QString::number(row->Value);
        };
    }
    // Adds a child (at the top level when parent is nullptr) and stores a Row on it.
    PVirtualNode Add(PVirtualNode parent, const QString& name, int value) {
        PVirtualNode node = tree->AddChild(parent);
        tree->SetNodeData(node, Row{name, value});
        return node;
    }
    // Processing events after show() lets layout and painting happen before a test reads
    // rectangles or grabs pixels.
    void Show() {
        window->show();
        QApplication::processEvents();
    }
    QPoint CellCenter(PVirtualNode node, int column) { return tree->GetDisplayRect(node, column).center(); }
    // Asks the style where it puts the check indicator inside the cell of column 0, using an
    // option like the view item's, so a click there hits the box and not the text.
    QPoint CheckPoint(PVirtualNode node) {
        const QRect r = tree->GetDisplayRect(node, 0);
        QStyleOptionViewItem option;
        option.rect = r;
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = tree;
        return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
    }
    // Names of parent's children in tree order, used to read back the result of a sort.
    std::vector<QString> Names(PVirtualNode parent) {
        std::vector<QString> names;
        for (PVirtualNode n : tree->Children(parent)) names.push_back(tree->GetNodeData<Row>(n)->Name);
        return names;
    }

    std::unique_ptr<QWidget> window;
    TVirtualStringTree* tree = nullptr;
};

// Setters on the tree appear in the Qt header: captions, hints, section sizes and the sort
// indicator. SortColumn() is -1 until a sort column is set.
TEST_F(TreeFixture, HeaderHoldsCaptionsHintsWidthsAndSortState) {
    EXPECT_EQ(tree->ColumnCount(), 2);
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), "The name");
    EXPECT_EQ(tree->header()->sectionSize(1), 100);
    tree->SetColumnText(1, QStringLiteral("Wert"));
    tree->SetColumnWidth(1, 77);
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Wert");
    EXPECT_EQ(tree->header()->sectionSize(1), 77);
    EXPECT_EQ(tree->SortColumn(), -1);
    tree->SetSortColumn(1);
    tree->SetSortDirection(TSortDirection::Descending);
    EXPECT_TRUE(tree->header()->isSortIndicatorShown());
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Both clicks on column 1 reach OnHeaderClick, and the handler sets ascending each time; after the
// second click the indicator still shows ascending, so it follows the tree's sort state.
TEST_F(TreeFixture, HeaderClickRunsTheEventAndKeepsTheTreesSortState) {
    Show();
    std::vector<int> clicks;
    tree->OnHeaderClick = [&](int column) {
        clicks.push_back(column);
        tree->SetSortColumn(column);
        tree->SetSortDirection(TSortDirection::Ascending);
    };
    // A point 10 pixels into section 1, halfway down the header.
    const QPoint p(tree->header()->sectionPosition(1) + 10, tree->header()->height() / 2);
    QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseClick(tree->header()->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
    EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// GetNodeData<T> returns nullptr for a node without data, for data of another type and for a null
// node. GetNext walks parents before their children (a, a1, a2, b, bare) and GetPrevious walks the
// same order backwards.
TEST_F(TreeFixture, NodesCarryTypedDataInTreeOrder) {
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode a1 = Add(a, "a1", 2);
    PVirtualNode a2 = Add(a, "a2", 3);
    PVirtualNode b = Add(nullptr, "b", 4);
    PVirtualNode bare = tree->AddChild(b);
    EXPECT_EQ(tree->GetNodeData<Row>(a1)->Value, 2);
    EXPECT_EQ(tree->GetNodeData<int>(a1), nullptr); // another type
    EXPECT_EQ(tree->GetNodeData<Row>(bare), nullptr);
    EXPECT_EQ(tree->GetNodeData<Row>(nullptr), nullptr);
    std::vector<PVirtualNode> order;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) order.push_back(n);
    EXPECT_EQ(order, (std::vector<PVirtualNode>{a, a1, a2, b, bare}));
    std::vector<PVirtualNode> back;
    for (PVirtualNode n = tree->GetLast(); n; n = tree->GetPrevious(n)) back.push_back(n);
    EXPECT_EQ(back, (std::vector<PVirtualNode>{bare, b, a2, a1, a}));
    EXPECT_EQ(tree->GetNodeLevel(a2), 1);
    EXPECT_EQ(tree->NodeParent(a2), a);
    EXPECT_EQ(tree->ChildCount(a), 2);
    EXPECT_EQ(tree->TotalCount(), 5);
    EXPECT_EQ(tree->model()->rowCount(tree->IndexFromNode(a)), 2);
    EXPECT_EQ(tree->Text(a2, 1), "3");
    // After a1 is deleted, a2 is a's first child both in the tree and in the model's index.
    tree->DeleteNode(a1);
    EXPECT_EQ(tree->GetFirstChild(a), a2);
    EXPECT_EQ(tree->model()->index(0, 0, tree->IndexFromNode(a)).data().toString(), "a2");
    tree->Clear();
    EXPECT_EQ(tree->GetFirst(), nullptr);
    EXPECT_EQ(tree->model()->rowCount(), 0);
}

// A hidden node is still returned by GetNext. IsVisible looks at the node alone; IsFullyVisible is
// false when a parent is hidden or collapsed.
TEST_F(TreeFixture, HiddenRowsAreWalkedButNotShown) {
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode b = Add(nullptr, "b", 2);
    PVirtualNode b1 = Add(b, "b1", 3);
    tree->FullExpand();
    Show();
    tree->SetVisible(b, false);
    EXPECT_FALSE(tree->IsVisible(b));
    // Row 1 under the root is b, the second top-level node.
    EXPECT_TRUE(tree->isRowHidden(1, QModelIndex()));
    EXPECT_TRUE(tree->IsVisible(b1));
    EXPECT_FALSE(tree->IsFullyVisible(b1)); // its parent is hidden
    EXPECT_TRUE(tree->IsFullyVisible(a));
    EXPECT_EQ(tree->GetNext(a), b);
    tree->SetVisible(b, true);
    EXPECT_FALSE(tree->isRowHidden(1, QModelIndex()));
    tree->SetExpanded(b, false);
    EXPECT_FALSE(tree->IsFullyVisible(b1)); // collapsed parent
}

// BeginUpdate nests: two calls need two EndUpdate calls, and only the outer one resets the model,
// once. Nodes added, a1 hidden and a expanded inside the bracket all show in the view after that
// reset.
TEST_F(TreeFixture, UpdateBracketIsCountedAndKeepsViewState) {
    int resets = 0;
    QObject::connect(tree->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    tree->BeginUpdate();
    tree->BeginUpdate();
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode a1 = Add(a, "a1", 1);
    Add(nullptr, "b", 2);
    tree->SetVisible(a1, false);
    tree->SetExpanded(a, true);
    tree->EndUpdate();
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(tree->IsUpdating());
    tree->EndUpdate();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(tree->IsUpdating());
    EXPECT_EQ(tree->model()->rowCount(), 2);
    EXPECT_TRUE(tree->isExpanded(tree->IndexFromNode(a)));
    EXPECT_TRUE(tree->isRowHidden(0, tree->IndexFromNode(a)));
    tree->EndUpdate(); // unbalanced: nothing
    EXPECT_FALSE(tree->IsUpdating());
}

// The bracket keeps the focused node, its column, the selection, the scroll position and the
// column widths, whatever happens inside it; a focused node that is deleted or hidden hands
// the focus to the next visible node (the last visible one at the end), which is told.
TEST_F(TreeFixture, UpdateBracketKeepsFocusSelectionAndScrollPosition) {
    // focus and expected index the 60 rows; change runs inside the bracket after every row's value
    // has been changed.
    struct Case {
        const char* name;
        int focus;                                              // the focused row before the bracket
        std::function<void(std::vector<PVirtualNode>&)> change; // inside the bracket
        int expected;                                           // the focused row after it (-1: none)
    };
    // A hidden or deleted focused row hands the focus to the next one (30 to 31, or 32 when 31 is
    // hidden too); hiding the last row 59 hands it back to 58; clearing leaves no focus and no
    // event.
    const Case cases[] = {
        {"values only", 30, [](std::vector<PVirtualNode>&) {}, 30},
        {"focused row hidden", 30, [this](std::vector<PVirtualNode>& r) { tree->SetVisible(r[30], false); },
         31},
        {"focused and next rows hidden", 30,
         [this](std::vector<PVirtualNode>& r) {
             tree->SetVisible(r[30], false);
             tree->SetVisible(r[31], false);
         },
         32},
        {"focused row deleted", 30, [this](std::vector<PVirtualNode>& r) { tree->DeleteNode(r[30]); }, 31},
        {"last row hidden", 59, [this](std::vector<PVirtualNode>& r) { tree->SetVisible(r[59], false); }, 58},
        {"all rows cleared", 30, [this](std::vector<PVirtualNode>&) { tree->Clear(); }, -1},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->Clear();
        std::vector<PVirtualNode> rows;
        // 60 rows do not fit in the 400-pixel tree, so scrolling to row 30 gives a scroll value
        // above 0, which the ASSERT below needs.
        for (int i = 0; i < 60; ++i) rows.push_back(Add(nullptr, QStringLiteral("row %1").arg(i), i));
        tree->SetColumnWidth(1, 140);
        QApplication::processEvents();
        tree->SetFocusedNode(rows[static_cast<size_t>(c.focus)]);
        tree->SetFocusedColumn(1);
        tree->SetSelected(rows[static_cast<size_t>(c.focus)], true);
        tree->ScrollIntoView(rows[static_cast<size_t>(c.focus)], true);
        const int scroll = tree->verticalScrollBar()->value();
        ASSERT_GT(scroll, 0);
        std::vector<PVirtualNode> told;
        // Installed after the set-up, so the focus events from SetFocusedNode above are not
        // recorded.
        tree->OnFocusChanged = [&](PVirtualNode node, int) { told.push_back(node); };

        tree->BeginUpdate();
        // Every row's value changes inside the bracket, so even the "values only" case goes
        // through the full reset.
        for (PVirtualNode n : rows) tree->GetNodeData<Row>(n)->Value += 1;
        c.change(rows);
        tree->EndUpdate();
        QApplication::processEvents();
        // Removed before the next case so the handler, which captures this iteration's told, is
        // not called after told is gone.
        tree->OnFocusChanged = nullptr;

        if (c.expected < 0) {
            EXPECT_EQ(tree->FocusedNode(), nullptr);
            EXPECT_TRUE(told.empty());
            continue;
        }
        PVirtualNode expected = rows[static_cast<size_t>(c.expected)];
        EXPECT_EQ(tree->FocusedNode(), expected);
        EXPECT_EQ(tree->FocusedColumn(), 1);
        EXPECT_TRUE(tree->Selected(expected));
        EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(tree->ColumnWidth(1), 140);
        EXPECT_EQ(tree->header()->sectionSize(1), 140);
        // The scroll position is compared only when the focus stayed on the same node; a moved
        // focus may scroll.
        if (c.expected == c.focus) {
            EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
            EXPECT_TRUE(told.empty()) << "the same node: no focus event";
        } else {
            EXPECT_EQ(told, std::vector<PVirtualNode>{expected});
        }
        // Down moves on from the kept node.
        QTest::keyClick(tree, Qt::Key_Down);
        EXPECT_NE(tree->FocusedNode(), rows.front());
    }
}

// A cell whose text the column cuts shows the whole text as its tooltip; a cell that shows all
// of its text shows none.
TEST_F(TreeFixture, ACutCellShowsItsTextAsTooltip) {
    // The column is a little wider than the text, but the check box takes its share.
    const QString longText = QStringLiteral("ZZQ - VE - TILP M16 A4");
    PVirtualNode cut = Add(nullptr, longText, 1);
    PVirtualNode whole = Add(nullptr, QStringLiteral("ab"), 2);
    for (PVirtualNode n : {cut, whole}) tree->SetCheckType(n, TCheckType::CheckBox);
    // Column 0 gets the text's width plus the indentation plus 12 pixels; with the check box in
    // the cell the long text no longer fits, while "ab" still does.
    tree->SetColumnWidth(0, tree->fontMetrics().horizontalAdvance(longText) + tree->indentation() + 12);
    Show();
    const struct {
        const char* name;
        PVirtualNode node;
        QString tip;
    } cells[] = {{"whole", whole, QString()}, {"cut", cut, longText}}; // no tip shown before "whole"
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        const QPoint at = CellCenter(c.node, 0);
        // A ToolTip help event sent straight to the viewport at the cell's centre.
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
    QToolTip::hideText();
}

// A cell's text, a hint and a column's hint show as the text they are, also where they look like
// markup (a catalogue's designation, a library's cause).
TEST_F(TreeFixture, TooltipsShowTheirTextAsItIs) {
    // Each text contains something that reads like markup: tags with an open comment, tags around
    // a line break, and an entity beside a bare '&'.
    const QString texts[] = {
        QStringLiteral("CUSTOM FIX <font color=\"green\"><b>Total capacity: 12.00%</b></font><!--"),
        QStringLiteral("<b>cause</b>\n<i>second line</i>"), QStringLiteral("a &lt; b & c")};
    PVirtualNode node = Add(nullptr, QString(), 1);
    tree->SetColumnWidth(0, 40); // cuts every text
    Show();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        tree->SetColumnHint(1, text);
        EXPECT_EQ(ShownText(tree->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString()), text);
        tree->GetNodeData<Row>(node)->Name = text;
        // In Tooltip mode the cut cell in column 0 shows its own text; in Hint mode column 1 shows
        // what OnGetHint returns. Both are the same string here, so each must come back unchanged.
        for (THintMode mode : {THintMode::Tooltip, THintMode::Hint}) {
            tree->HintMode = mode;
            tree->OnGetHint = [&](PVirtualNode, int, QString& hint) { hint = text; };
            const int column = mode == THintMode::Tooltip ? 0 : 1;
            const QPoint at = CellCenter(node, column);
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &help);
            EXPECT_EQ(ShownToolTip(), text) << (mode == THintMode::Tooltip ? "cut cell" : "hint");
            QToolTip::hideText();
        }
    }
    tree->OnGetHint = nullptr;
}

// OnInitNode runs for no node inside an update bracket, for each node once the bracket ends, and
// again on ReinitNode. The handler hides nodes with a negative Value, so a is hidden after
// EndUpdate.
TEST_F(TreeFixture, InitNodeRunsOnFirstLookAndOnEveryReinit) {
    std::vector<QString> inits;
    tree->OnInitNode = [&](PVirtualNode, PVirtualNode node) {
        const Row* row = tree->GetNodeData<Row>(node);
        inits.push_back(row ? row->Name : QStringLiteral("-"));
        if (row && row->Value < 0) tree->SetVisible(node, false);
    };
    tree->BeginUpdate();
    PVirtualNode a = Add(nullptr, "a", -1);
    PVirtualNode a1 = Add(a, "a1", 1);
    EXPECT_TRUE(inits.empty()); // not inside the bracket
    tree->EndUpdate();
    EXPECT_EQ(inits, (std::vector<QString>{"a", "a1"}));
    EXPECT_FALSE(tree->IsVisible(a));
    PVirtualNode b = Add(nullptr, "b", 2); // data set after the add: seen by the first init
    EXPECT_TRUE(tree->IsVisible(b));
    EXPECT_EQ(inits.back(), "b");
    inits.clear();
    // With true, ReinitNode runs for a and then its child a1; with false only for the node itself;
    // nullptr with true covers all three nodes.
    tree->ReinitNode(a, true);
    EXPECT_EQ(inits, (std::vector<QString>{"a", "a1"}));
    inits.clear();
    tree->ReinitNode(a1, false);
    EXPECT_EQ(inits, (std::vector<QString>{"a1"}));
    inits.clear();
    tree->ReinitNode(nullptr, true);
    EXPECT_EQ(inits.size(), 3u);
}

// SetCheckState from code changes the state without OnChecked. A click on b's check box and Space
// on the focused a both fire it, and the handler already sees the new state: b checked, a changed
// from checked to unchecked.
TEST_F(TreeFixture, OnCheckedRunsForClickAndSpaceButNotForCode) {
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode b = Add(nullptr, "b", 2);
    tree->SetCheckType(a, TCheckType::CheckBox);
    tree->SetCheckType(b, TCheckType::CheckBox);
    std::vector<std::pair<PVirtualNode, bool>> events;
    tree->OnChecked = [&](PVirtualNode node) { events.emplace_back(node, tree->Checked(node)); };
    Show();
    tree->SetCheckState(a, TCheckState::Checked);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tree->IndexFromNode(a).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckPoint(b));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(b, true));
    tree->SetFocusedNode(a);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Space);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(a, false));
}

// Checking a radio button unchecks its radio siblings only; the check box under the same parent
// keeps its state. A click on r1 while it is checked fires nothing. Checking r1 from code unchecks
// r2 as well, again without an event.
TEST_F(TreeFixture, RadioButtonsUncheckTheirSiblingsAndAClickOnACheckedOneChangesNothing) {
    PVirtualNode group = Add(nullptr, "g", 0);
    PVirtualNode r1 = Add(group, "r1", 1);
    PVirtualNode r2 = Add(group, "r2", 2);
    PVirtualNode box = Add(group, "box", 3);
    tree->SetCheckType(r1, TCheckType::RadioButton);
    tree->SetCheckType(r2, TCheckType::RadioButton);
    tree->SetCheckType(box, TCheckType::CheckBox);
    tree->SetCheckState(box, TCheckState::Checked);
    tree->SetCheckState(r1, TCheckState::Checked);
    tree->FullExpand();
    int events = 0;
    tree->OnChecked = [&](PVirtualNode) { ++events; };
    Show();
    EXPECT_TRUE(tree->IndexFromNode(r1).data(Qt::UserRole + 1).toBool());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckPoint(r1));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(tree->Checked(r1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckPoint(r2));
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(tree->Checked(r2));
    EXPECT_FALSE(tree->Checked(r1));
    EXPECT_TRUE(tree->Checked(box));               // not a radio sibling
    tree->SetCheckState(r1, TCheckState::Checked); // from code, the same rule
    EXPECT_FALSE(tree->Checked(r2));
    EXPECT_EQ(events, 1);
}

// A click on b's Value cell fires "changing" and then "changed" for b in column 1, and selects b.
// SetFocusedNode(a, false) moves the focus silently, while SetFocusedColumn(0) fires both events.
// A changing handler that sets allowed to false keeps the focus on a and stops the changed event.
TEST_F(TreeFixture, FocusEventsRunOnUserAndCodeChangesUnlessSuppressed) {
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode b = Add(nullptr, "b", 2);
    std::vector<std::string> log;
    tree->OnFocusChanging = [&](PVirtualNode, PVirtualNode n, int, int c, bool&) {
        log.push_back("changing " + tree->GetNodeData<Row>(n)->Name.toStdString() + std::to_string(c));
    };
    tree->OnFocusChanged = [&](PVirtualNode n, int c) {
        log.push_back("changed " + tree->GetNodeData<Row>(n)->Name.toStdString() + std::to_string(c));
    };
    Show();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCenter(b, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"changing b1", "changed b1"}));
    EXPECT_EQ(tree->FocusedNode(), b);
    EXPECT_EQ(tree->FocusedColumn(), 1);
    EXPECT_TRUE(tree->Selected(b));
    log.clear();
    tree->SetFocusedNode(a, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tree->FocusedNode(), a);
    tree->SetFocusedColumn(0);
    EXPECT_EQ(log, (std::vector<std::string>{"changing a0", "changed a0"}));
    log.clear();
    tree->OnFocusChanging = [&](PVirtualNode, PVirtualNode, int, int, bool& allowed) { allowed = false; };
    tree->SetFocusedNode(b);
    EXPECT_EQ(tree->FocusedNode(), a);
    EXPECT_TRUE(log.empty());
}

// The image list holds two pictures, indexes 0 and 1. a's column 0 gets index 1; a1's index 7 lies
// outside the list and gives no decoration; column 1 gets none. OnPaintText makes top-level nodes
// bold and a1 blue, which the model reports in FontRole and ForegroundRole.
TEST_F(TreeFixture, ImagesHintsAndPaintTextComeFromTheEvents) {
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);
    images.Add(red);
    tree->Images = &images;
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode a1 = Add(a, "a1", 2);
    tree->OnGetImageIndex = [&](PVirtualNode node, int column, int& index) {
        if (column == 0 && node == a) index = 1;
        if (column == 0 && node == a1) index = 7; // outside the list: no picture
    };
    tree->OnPaintText = [&](PVirtualNode node, int, QFont& font, QColor& color) {
        font.setBold(tree->GetNodeLevel(node) == 0);
        if (node == a1) color = Qt::blue;
    };
    EXPECT_FALSE(tree->IndexFromNode(a, 0).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(tree->IndexFromNode(a, 1).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(tree->IndexFromNode(a1, 0).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(tree->IndexFromNode(a, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(tree->IndexFromNode(a1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(tree->IndexFromNode(a1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
}

// b's row is 40 pixels high while a keeps DefaultNodeHeight(). The before hook fills b's Value
// cell green, 2 pixels in from each side; the after hook paints a blue 10×10 square 50 pixels left
// of the cell's right edge, over the green.
TEST_F(TreeFixture, RowHeightsAndCellPaintHooks) {
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode b = Add(nullptr, "b", 2);
    tree->SetNodeHeight(b, 40);
    std::vector<std::pair<PVirtualNode, int>> before;
    int after = 0;
    tree->OnBeforeCellPaint = [&](QPainter& p, PVirtualNode node, int column, const QRect& r) {
        before.emplace_back(node, column);
        if (node == b && column == 1) p.fillRect(r.adjusted(2, 2, -2, -2), QColor(0, 200, 0));
    };
    tree->OnAfterCellPaint = [&](QPainter& p, PVirtualNode node, int column, const QRect& r) {
        ++after;
        if (node == b && column == 1) p.fillRect(QRect(r.right() - 50, r.top(), 10, 10), QColor(0, 0, 200));
    };
    Show();
    EXPECT_EQ(tree->GetDisplayRect(b, 0).height(), 40);
    EXPECT_EQ(tree->GetDisplayRect(a, 0).height(), tree->DefaultNodeHeight());
    const QImage shot = tree->viewport()->grab().toImage();
    const QRect cell = tree->GetDisplayRect(b, 1);
    EXPECT_NE(std::find(before.begin(), before.end(), std::make_pair(b, 1)), before.end());
    EXPECT_GT(after, 0);
    // right - 45 lies inside the blue square (right - 50 to right - 41), and top + 5 inside its 10
    // rows.
    EXPECT_EQ(shot.pixelColor(cell.right() - 45, cell.top() + 5), QColor(0, 0, 200));
    // left + 4 and bottom - 4 fall inside the green fill and away from the blue square.
    EXPECT_EQ(shot.pixelColor(cell.left() + 4, cell.bottom() - 4), QColor(0, 200, 0));
}

// The width a cell gets, read from the header without a layout of the rows, is the width of the
// rectangle the view lays the cell out in: for rows at every level, for rows whose first column
// spans them, with and without the root's decoration, and after a column's width changed.
TEST_F(TreeFixture, ACellsWidthIsTheWidthTheViewLaysItOutIn) {
    // A third column, "Mark", 60 wide, so rows that are not spanned have three cells to check.
    tree->AddColumn(QStringLiteral("Mark"), 60);
    PVirtualNode heading = Add(nullptr, "heading", 0);
    PVirtualNode row = Add(heading, "row", 1);
    PVirtualNode sub = Add(row, "sub", 2);
    PVirtualNode subHeading = Add(row, "sub heading", 0);
    PVirtualNode top = Add(nullptr, "top", 3);
    tree->SetFirstColumnSpanned(heading, true);
    tree->SetFirstColumnSpanned(subHeading, true);
    tree->FullExpand();
    Show();
    struct Case {
        bool decorated;
        QHeaderView::ResizeMode first;
        int secondWidth;
    };
    // Four layouts: root decoration on or off, column 0 Interactive or Stretch, and column 1 at
    // 100, 140 or 170 pixels.
    for (const Case& c :
         {Case{true, QHeaderView::Interactive, 100}, Case{false, QHeaderView::Interactive, 140},
          Case{true, QHeaderView::Stretch, 100}, Case{false, QHeaderView::Stretch, 170}}) {
        SCOPED_TRACE(std::to_string(c.decorated) + " " + std::to_string(c.first) + " " +
                     std::to_string(c.secondWidth));
        tree->setRootIsDecorated(c.decorated);
        tree->header()->setSectionResizeMode(0, c.first);
        tree->SetColumnWidth(1, c.secondWidth);
        QApplication::processEvents();
        for (PVirtualNode n : {heading, row, sub, subHeading, top}) {
            SCOPED_TRACE(tree->Text(n, 0).toStdString());
            // A row whose first column is spanned is checked in column 0 only.
            const int columns = tree->FirstColumnSpanned(n) ? 1 : tree->ColumnCount();
            for (int column = 0; column < columns; ++column) {
                EXPECT_EQ(tree->CellWidth(n, column), tree->GetDisplayRect(n, column).width()) << column;
                EXPECT_GT(tree->CellWidth(n, column), 0) << column;
            }
        }
        // A spanned row has no cell but its first.
        EXPECT_EQ(tree->CellWidth(heading, 1), 0);
    }
}

struct SortCase {
    TSortDirection direction;
    std::vector<QString> expected;
};

// result is the difference of the two Values, so it is negative, zero or positive. The three rows
// with Value 5 keep their insertion order x1, x2, x3 in both directions, so the descending order
// is not the ascending one turned round.
TEST_F(TreeFixture, SortIsStableInBothDirections) {
    // Compared by value only: x1, x2, x3 are equal and keep their order both ways.
    tree->OnCompareNodes = [&](PVirtualNode n1, PVirtualNode n2, int, int& result) {
        result = tree->GetNodeData<Row>(n1)->Value - tree->GetNodeData<Row>(n2)->Value;
    };
    const SortCase cases[] = {
        {TSortDirection::Ascending, {"a", "x1", "x2", "x3", "z"}},
        {TSortDirection::Descending, {"z", "x1", "x2", "x3", "a"}},
    };
    for (const SortCase& c : cases) {
        tree->Clear();
        Add(nullptr, "x1", 5);
        Add(nullptr, "z", 9);
        Add(nullptr, "x2", 5);
        Add(nullptr, "a", 1);
        Add(nullptr, "x3", 5);
        tree->Sort(nullptr, 0, c.direction);
        EXPECT_EQ(Names(nullptr), c.expected);
        // The model's first row matches the tree's sorted order.
        EXPECT_EQ(tree->model()->index(0, 0).data().toString(), c.expected[0]);
    }
}

// After SortTree, the hidden state moves with a to row 0, the focus stays on c, and b's Row field
// reads 1, its place between a and c.
TEST_F(TreeFixture, SortKeepsFocusAndHiddenRowsOnTheirNodes) {
    PVirtualNode b = Add(nullptr, "b", 2);
    PVirtualNode a = Add(nullptr, "a", 1);
    PVirtualNode c = Add(nullptr, "c", 3);
    Show();
    tree->SetVisible(a, false);
    tree->SetFocusedNode(c, false);
    tree->SortTree(0, TSortDirection::Ascending);
    EXPECT_EQ(Names(nullptr), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(tree->FocusedNode(), c);
    EXPECT_TRUE(tree->isRowHidden(0, QModelIndex()));
    EXPECT_FALSE(tree->isRowHidden(1, QModelIndex()));
    EXPECT_EQ(b->Row, 1);
}

// An edit link over a line edit that records what happened.
class RecordingLink : public TBaseEditLink {
public:
    // Keeps a reference to the fixture's log, so the log has to outlive every link.
    explicit RecordingLink(std::vector<std::string>& log) : log_(log) {}
    // Points the link at the cell, makes a QLineEdit with the object name the fixture's Editor()
    // searches for, fills it with the cell's text and reports success.
    bool PrepareEdit(TVirtualStringTree* tree, PVirtualNode node, int column) override {
        SetTarget(tree, node, column);
        auto* edit = new QLineEdit();
        edit->setObjectName("recordingEditor");
        SetEditor(edit);
        edit->setText(tree->Text(node, column));
        log_.push_back("prepare");
        return true;
    }
    // Logs "end" with the editor's current text, stops watching, hides the editor and returns
    // true.
    bool EndEdit() override {
        log_.push_back("end " + static_cast<QLineEdit*>(Editor())->text().toStdString());
        StopWatching();
        HideEditor();
        return true;
    }
    // Logs the cancel, then leaves the cancelling itself to the base link.
    bool CancelEdit() override {
        log_.push_back("cancel");
        return TBaseEditLink::CancelEdit();
    }

private:
    std::vector<std::string>& log_;
};

// A second line edit below the tree gives the focus somewhere to go; only a's Value cell may be
// edited, and every edit gets a new RecordingLink writing into log.
class EditFixture : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        other = new QLineEdit(window.get());
        other->setGeometry(0, 380, 100, 20);
        a = Add(nullptr, "a", 1);
        b = Add(nullptr, "b", 2);
        tree->OnEditing = [this](PVirtualNode node, int column, bool& allowed) {
            allowed = column == 1 && node == a;
        };
        tree->OnCreateEditor = [this](PVirtualNode, int, std::shared_ptr<IVTEditLink>& link) {
            link = std::make_shared<RecordingLink>(log);
        };
        Show();
        window->activateWindow();
        tree->setFocus();
    }
    void TearDown() override { window.reset(); } // before the log the links write into
    // Searches the tree's descendants by object name; nullptr once no such editor exists.
    QLineEdit* Editor() { return tree->findChild<QLineEdit*>("recordingEditor"); }
    QLineEdit* other = nullptr;
    PVirtualNode a = nullptr;
    PVirtualNode b = nullptr;
    std::vector<std::string> log;
};

// Refused cells return false before any link is made, so nothing is logged. An allowed edit puts
// the editor on the cell's display rectangle with the cell's text "1" and gives it the focus.
TEST_F(EditFixture, EditingIsAskedAndTheEditorSitsOverTheCell) {
    EXPECT_FALSE(tree->EditNode(a, 0));
    EXPECT_FALSE(tree->EditNode(b, 1));
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(tree->EditNode(a, 1));
    EXPECT_TRUE(tree->IsEditing());
    EXPECT_EQ(tree->EditedNode(), a);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->geometry(), tree->GetDisplayRect(a, 1));
    EXPECT_EQ(Editor()->text(), "1");
    EXPECT_TRUE(Editor()->hasFocus());
}

// Moving the focus to another widget ends the edit with the editor's text "42", and the focus
// stays where it went.
TEST_F(EditFixture, FocusLeavingTheEditorCommits) {
    ASSERT_TRUE(tree->EditNode(a, 1));
    Editor()->setText("42");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "end 42"}));
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_TRUE(other->hasFocus());
}

// Escape runs CancelEdit and hands the focus back to the tree, so the typed "42" never reaches
// EndEdit.
TEST_F(EditFixture, EscapeCancelsAndReturnsTheFocusToTheTree) {
    ASSERT_TRUE(tree->EditNode(a, 1));
    Editor()->setText("42");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "cancel"}));
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_TRUE(tree->hasFocus());
    // Deferred deletes are run so the editor, scheduled for deletion together with its link, is
    // really gone before the search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Editor(), nullptr); // freed with the link
}

// A second EditNode on the cell being edited ends the running edit first, logging "end 1" with the
// unchanged text, before preparing the new one; Clear() cancels an open edit.
TEST_F(EditFixture, ANewEditEndsTheOldOneAndClearingCancels) {
    ASSERT_TRUE(tree->EditNode(a, 1));
    ASSERT_TRUE(tree->EditNode(a, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "end 1", "prepare"}));
    tree->Clear();
    EXPECT_EQ(log.back(), "cancel");
    EXPECT_FALSE(tree->IsEditing());
}

// The first click only focuses the cell and the second click on the focused cell starts editing;
// after EndEditNode, F2 starts editing the focused cell.
TEST_F(EditFixture, AClickOnTheFocusedCellAndF2StartEditing) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCenter(a, 1));
    EXPECT_FALSE(tree->IsEditing()); // the first click focuses
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CellCenter(a, 1));
    EXPECT_TRUE(tree->IsEditing());
    tree->EndEditNode();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_TRUE(tree->IsEditing());
}

// OnKeyDown sees every key, and setting it to 0 stops it: Down leaves the focus on a, while End
// moves it to the last node b.
TEST_F(EditFixture, KeyDownCanSwallowAKey) {
    std::vector<int> keys;
    tree->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        if (key == Qt::Key_Down) key = 0;
    };
    tree->SetFocusedNode(a, false);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree->FocusedNode(), a); // swallowed: the focus stays
    QTest::keyClick(tree, Qt::Key_End);
    EXPECT_EQ(tree->FocusedNode(), b);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_End}));
}

} // namespace
