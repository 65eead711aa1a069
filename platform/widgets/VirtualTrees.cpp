/*
 * Implements a tree view over nodes the tree owns itself: each node lives in a unique_ptr in its
 * parent's Children (or roots_), knows its Parent and its Row, and the model's index carries it as
 * internal pointer. Texts, icons, fonts, colours and hints are asked of the On* callbacks whenever
 * the view needs them; the delegate paints between the before and after hooks. Between BeginUpdate
 * and EndUpdate the model stays in one reset, and the focus, selection and scroll are kept and
 * restored. Edits run through an edit link from OnCreateEditor, kept over its cell as the layout
 * changes.
 */
#include "platform/widgets/VirtualTrees.h"

#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlainText.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>

namespace {

// A data role of the model's own, read by the style to draw a radio button in place of a check
// box.
constexpr int RadioRole = Qt::UserRole + 1;

// Draws the check indicator of a radio-button node as a radio button.
class TVTStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the check indicator of an index whose RadioRole is true is redrawn: the On, Off and
    // NoChange bits are cleared and set again from checkState, so any state but Checked draws as
    // off.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorItemViewItemCheck) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            if (item && item->index.data(RadioRole).toBool()) {
                QStyleOptionButton button;
                button.rect = option->rect;
                button.palette = option->palette;
                button.state = option->state & ~(State_On | State_Off | State_NoChange);
                button.state |= (item->checkState == Qt::Checked) ? State_On : State_Off;
                QProxyStyle::drawPrimitive(PE_IndicatorRadioButton, &button, painter, widget);
                return;
            }
        }
        // Every other element, and the check indicator of an ordinary check box, is drawn by the
        // base style.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

// The model: rows are the nodes; texts and looks come from the tree's events.
class TVTModel : public QAbstractItemModel {
public:
    explicit TVTModel(TVirtualStringTree* tree) : QAbstractItemModel(tree), tree_(tree) {}

    // The parent index gives the parent node (null for the root level), then the row-th of its
    // siblings; the index carries that node as its internal pointer. A valid parent that yields no
    // node (an index of another model) gives no child.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (row < 0 || column < 0 || column >= columnCount(parent)) return {};
        const PVirtualNode parentNode = tree_->NodeFromIndex(parent);
        if (parent.isValid() && !parentNode) return {};
        const auto& siblings = tree_->Siblings(parentNode);
        if (row >= static_cast<int>(siblings.size())) return {};
        return createIndex(row, column, siblings[static_cast<size_t>(row)].get());
    }
    // The parent's own Row gives its row, in column 0; Row must therefore stay equal to the node's
    // position (Renumber) after every insertion, removal and sort.
    QModelIndex parent(const QModelIndex& child) const override {
        const PVirtualNode node = tree_->NodeFromIndex(child);
        if (!node || !node->Parent) return {};
        return createIndex(node->Parent->Row, 0, node->Parent);
    }
    int rowCount(const QModelIndex& parent) const override {
        // Only column 0 has children, as a QTreeView expects.
        if (parent.column() > 0) return 0;
        const PVirtualNode node = tree_->NodeFromIndex(parent);
        if (parent.isValid() && !node) return 0;
        return static_cast<int>(tree_->Siblings(node).size());
    }
    // At least one column even before AddColumn, so that rows show in a tree without columns.
    int columnCount(const QModelIndex&) const override { return std::max(1, tree_->ColumnCount()); }

    QVariant data(const QModelIndex& index, int role) const override {
        const PVirtualNode node = tree_->NodeFromIndex(index);
        if (!node) return {};
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return tree_->Text(node, column);
        case Qt::CheckStateRole:
            // Only column 0 shows a check indicator, and only for a node with a check type.
            if (column != 0 || node->CheckType == TCheckType::None) return {};
            // Any state but Checked shows as unchecked.
            return node->CheckState == TCheckState::Checked ? Qt::Checked : Qt::Unchecked;
        case RadioRole:
            return node->CheckType == TCheckType::RadioButton;
        case Qt::DecorationRole: {
            // No image list or no callback gives no icon; an index outside the list's range, the
            // -1 left by a callback that set nothing included, gives none either.
            if (!tree_->Images || !tree_->OnGetImageIndex) return {};
            int image = -1;
            tree_->OnGetImageIndex(node, column, image);
            if (image < 0 || image >= tree_->Images->Count()) return {};
            return tree_->Images->Icon(image);
        }
        case Qt::FontRole:
        // Font and colour both go through OnPaintText, once for each role, starting from the
        // tree's font and its FontColor (or the palette's text colour); the callback must give the
        // same answer each time, as the two roles are asked separately.
        case Qt::ForegroundRole: {
            QFont font = tree_->font();
            QColor color = tree_->Colors().FontColor.isValid() ? tree_->Colors().FontColor
                                                               : tree_->palette().color(QPalette::Text);
            if (tree_->OnPaintText) tree_->OnPaintText(node, column, font, color);
            if (role == Qt::FontRole) return font;
            return QBrush(color);
        }
        default:
            return {};
        }
    }
    // The value is ignored: the node's check toggles as for Space (a radio button only turns on)
    // and OnChecked fires.
    bool setData(const QModelIndex& index, const QVariant&, int role) override {
        // Only the view calls this, for a click on a check indicator: a user action.
        const PVirtualNode node = tree_->NodeFromIndex(index);
        if (!node || role != Qt::CheckStateRole) return false;
        tree_->UserToggleCheck(node);
        return true;
    }
    // Never ItemIsEditable: the view opens no editor of its own, edits go through EditNode.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const PVirtualNode node = tree_->NodeFromIndex(index);
        if (!node) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && node->CheckType != TCheckType::None) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    // The hint goes through PlainToolTip, fitted to the tree's screen, so that a long or
    // markup-like hint shows as the text it is.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= tree_->ColumnCount()) return {};
        if (role == Qt::DisplayRole) return tree_->Column(section).Text;
        if (role == Qt::ToolTipRole && !tree_->Column(section).Hint.isEmpty())
            return PlainToolTip(tree_->Column(section).Hint, tree_->screen());
        return {};
    }

    // These wrappers open protected members of QAbstractItemModel to the tree, which drives every
    // structural change itself.
    QModelIndex MakeIndex(int row, int column, PVirtualNode node) const {
        return createIndex(row, column, node);
    }
    QModelIndexList Persistent() const { return persistentIndexList(); }
    void ChangePersistent(const QModelIndex& from, const QModelIndex& to) { changePersistentIndex(from, to); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // A single row per call: AddChild inserts one node at a time.
    void BeginInsert(const QModelIndex& parent, int row) { beginInsertRows(parent, row, row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(const QModelIndex& parent, int first, int last) { beginRemoveRows(parent, first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginInsertColumn(int column) { beginInsertColumns(QModelIndex(), column, column); }
    void EndInsertColumn() { endInsertColumns(); }
    void Changed(const QModelIndex& a, const QModelIndex& b) { emit dataChanged(a, b); }
    void HeaderChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }

private:
    TVirtualStringTree* tree_;
};

// Paints a cell between the before- and after-paint hooks; row heights come from the nodes.
class TVTDelegate : public QStyledItemDelegate {
public:
    explicit TVTDelegate(TVirtualStringTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    // The before-hook paints under the cell's content and the after-hook over it, each with the
    // painter's state saved and restored so that neither changes the standard painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const PVirtualNode node = tree_->NodeFromIndex(index);
        const int column = index.column();
        if (node && tree_->OnBeforeCellPaint) {
            painter->save();
            tree_->OnBeforeCellPaint(*painter, node, column, option.rect);
            painter->restore();
        }
        QStyleOptionViewItem opt(option);
        // The edited cell's text is left out, so that it does not show around or behind the
        // editor.
        if (node && tree_->IsEditing() && tree_->EditedNode() == node && tree_->EditedColumn() == column)
            opt.text.clear();
        QStyledItemDelegate::paint(painter, opt, index);
        if (node && tree_->OnAfterCellPaint) {
            painter->save();
            tree_->OnAfterCellPaint(*painter, node, column, option.rect);
            painter->restore();
        }
        // Each cell draws its own right and bottom edges, so adjoining cells form a grid with no
        // line drawn twice.
        if (tree_->GridLines()) {
            painter->save();
            const QColor grid = tree_->Colors().GridLineColor.isValid() ? tree_->Colors().GridLineColor
                                                                        : QColor(Qt::lightGray);
            painter->setPen(grid);
            const QRect r = option.rect;
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->restore();
        }
    }
    // Cleared here as well as in paint, since callers such as the tooltip measurement use
    // initStyleOption without painting.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (tree_->IsEditing() && tree_->NodeFromIndex(index) == tree_->EditedNode() &&
            index.column() == tree_->EditedColumn())
            option->text.clear();
    }
    // The width is the base class's, the height the node's own or the tree's default (NodeHeight);
    // uniform row heights are switched off in the constructor, so each row may differ.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(tree_->NodeHeight(tree_->NodeFromIndex(index)));
        return size;
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr; // editing goes through the tree's edit links
    }

private:
    TVirtualStringTree* tree_;
};

TVirtualStringTree::TVirtualStringTree(QWidget* parent) : QTreeView(parent) {
    model_ = new TVTModel(this);
    delegate_ = new TVTDelegate(this);
    // One style serves every tree; it lives as long as the application.
    static QPointer<QProxyStyle> shared;
    if (!shared) {
        shared = new TVTStyle();
        shared->setParent(QCoreApplication::instance());
    }
    style_ = shared;
    setStyle(style_);
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformRowHeights(false);
    // The view opens no editor of its own: F2 and a click on the focused cell go to EditNode.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setMouseTracking(true);
    setSortingEnabled(false);
    // The header neither sorts nor moves sections: a click only calls OnHeaderClick, and the
    // indicator shows sortColumn_ (ApplySortIndicator).
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int section) { HeaderSectionClicked(section); });
    // A width dragged in the header is stored in the column, so that EndUpdate can restore it
    // after a reset; an open editor follows the new width.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        if (section >= 0 && section < ColumnCount()) columns_[static_cast<size_t>(section)].Width = width;
        UpdateEditorBounds();
    });
    // The node's Expanded follows the view's own expanding and collapsing, so that ApplyViewState
    // after a reset shows the tree as the engineer left it.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (PVirtualNode node = NodeFromIndex(index)) node->Expanded = true;
        UpdateEditorBounds();
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (PVirtualNode node = NodeFromIndex(index)) node->Expanded = false;
        UpdateEditorBounds();
    });
}

TVirtualStringTree::~TVirtualStringTree() {
    // An edit link may hold widgets of this tree; release it before the widgets go. The owner
    // of the events may be gone already: nothing is asked of it any more.
    editLink_.reset();
    // Cleared so that calls made while the QTreeView tears down reach no callback.
    OnGetText = nullptr;
    OnPaintText = nullptr;
    OnGetImageIndex = nullptr;
    OnGetHint = nullptr;
    OnChecked = nullptr;
    OnFocusChanging = nullptr;
    OnFocusChanged = nullptr;
    OnCompareNodes = nullptr;
    OnHeaderClick = nullptr;
    OnInitNode = nullptr;
    OnBeforeCellPaint = nullptr;
    OnAfterCellPaint = nullptr;
    OnEditing = nullptr;
    OnCreateEditor = nullptr;
    OnMouseMove = nullptr;
    OnMouseDown = nullptr;
    OnKeyDown = nullptr;
}

// --- Header --------------------------------------------------------------------------------

int TVirtualStringTree::AddColumn(const QString& Text, int Width, const QString& Hint) {
    const int index = ColumnCount();
    const bool insertsSection = index > 0; // the model always reports at least one column
    // The first column takes the place of the one the model reports on its own, so only later
    // columns insert a section; during an update the reset covers the change.
    if (insertsSection && !IsUpdating()) model_->BeginInsertColumn(index);
    columns_.push_back({Text, Hint, Width});
    if (insertsSection && !IsUpdating()) model_->EndInsertColumn();
    model_->HeaderChanged(index, index);
    // Sized at once; a later reset (EndUpdate) sets the section back to the stored Width.
    header()->resizeSection(index, Width);
    return index;
}

const TVirtualTreeColumn& TVirtualStringTree::Column(int Index) const {
    // The setters below call this as a bounds check: a bad index throws std::out_of_range before
    // anything is written.
    if (Index < 0 || Index >= ColumnCount()) throw std::out_of_range("Invalid column index");
    return columns_[static_cast<size_t>(Index)];
}

void TVirtualStringTree::SetColumnText(int Index, const QString& Text) {
    Column(Index);
    columns_[static_cast<size_t>(Index)].Text = Text;
    model_->HeaderChanged(Index, Index);
}

void TVirtualStringTree::SetColumnHint(int Index, const QString& Hint) {
    Column(Index);
    // The hint is read only when the header asks for a tooltip (headerData), so nothing is
    // refreshed here.
    columns_[static_cast<size_t>(Index)].Hint = Hint;
}

void TVirtualStringTree::SetColumnWidth(int Index, int Width) {
    Column(Index);
    columns_[static_cast<size_t>(Index)].Width = Width;
    header()->resizeSection(Index, Width);
}

int TVirtualStringTree::ColumnWidth(int Index) const {
    return Column(Index).Width;
}

// The delegate's size hint, plus, in the column shown first, the indentation of the node's level
// and of the root decoration. Example: indentation 20, a node at level 2, roots decorated: 20 × 3
// = 60 pixels added.
int TVirtualStringTree::CellContentWidth(PVirtualNode Node, int Column) const {
    const QModelIndex index = IndexFromNode(Node, Column);
    if (!index.isValid()) return 0;
    int cell = sizeHintForIndex(index).width(); // as the view lays out and paints the cell
    // logicalIndex(0) is the column shown first, where the branches go.
    if (Column == header()->logicalIndex(0))
        cell += indentation() * (GetNodeLevel(Node) + (rootIsDecorated() ? 1 : 0));
    return cell;
}

// The room a cell gives: its section, or the whole header for a spanned node, minus the branch
// indentation in the column shown first; a spanned node's other columns give none.
int TVirtualStringTree::CellWidth(PVirtualNode Node, int Column) const {
    if (!Node || Column < 0 || Column >= ColumnCount()) return 0;
    const int tree = header()->logicalIndex(0);
    if (Node->Spanned && Column != tree) return 0;
    int cell = Node->Spanned ? header()->length() : header()->sectionSize(Column);
    if (Column == tree) cell -= indentation() * (GetNodeLevel(Node) + (rootIsDecorated() ? 1 : 0));
    return cell;
}

// The widest cell of the column over every node (hidden ones only with HiddenToo); spanned rows
// are left out, as their text runs across the columns and SpannedContentWidth measures them.
int TVirtualStringTree::ColumnContentWidth(int Column, bool HiddenToo) const {
    if (Column < 0 || Column >= ColumnCount()) return 0;
    int width = 0;
    for (PVirtualNode node = GetFirst(); node != nullptr; node = GetNext(node)) {
        // IsVisible reads the node's own flag only: a visible node under a hidden parent still
        // counts.
        if ((!HiddenToo && !IsVisible(node)) || FirstColumnSpanned(node)) continue;
        width = std::max(width, CellContentWidth(node, Column));
    }
    return width;
}

int TVirtualStringTree::SpannedContentWidth(bool HiddenToo) const {
    int width = 0;
    for (PVirtualNode node = GetFirst(); node != nullptr; node = GetNext(node))
        if ((HiddenToo || IsVisible(node)) && FirstColumnSpanned(node))
            width = std::max(width, CellContentWidth(node, header()->logicalIndex(0)));
    return width;
}

void TVirtualStringTree::SetFirstColumnSpanned(PVirtualNode Node, bool Spanned) {
    if (!Node || Node->Spanned == Spanned) return;
    Node->Spanned = Spanned;
    // During an update only the flag changes; ApplyViewStateAll sets the view's span after the
    // reset.
    if (!IsUpdating()) setFirstColumnSpanned(Node->Row, IndexFromNode(Node->Parent), Spanned);
}

bool TVirtualStringTree::FirstColumnSpanned(PVirtualNode Node) const {
    return Node && Node->Spanned;
}

void TVirtualStringTree::SetSortColumn(int Column) {
    sortColumn_ = Column;
    ApplySortIndicator();
}

void TVirtualStringTree::SetSortDirection(TSortDirection Direction) {
    sortDirection_ = Direction;
    ApplySortIndicator();
}

void TVirtualStringTree::SetHeaderVisible(bool Visible) {
    setHeaderHidden(!Visible);
}

void TVirtualStringTree::ApplySortIndicator() {
    // Blocked so that setting the indicator emits no sort signal from the header; a negative sort
    // column hides the indicator.
    const QSignalBlocker block(header());
    if (sortColumn_ >= 0) {
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(sortColumn_, sortDirection_ == TSortDirection::Ascending
                                                    ? Qt::AscendingOrder
                                                    : Qt::DescendingOrder);
    } else {
        header()->setSortIndicatorShown(false);
    }
    header()->viewport()->update();
}

void TVirtualStringTree::HeaderSectionClicked(int Section) {
    if (OnHeaderClick) OnHeaderClick(Section);
    ApplySortIndicator(); // the header view flips its own indicator on a click; ours holds
}

// --- Nodes ---------------------------------------------------------------------------------

std::vector<std::unique_ptr<TVirtualNode>>& TVirtualStringTree::Siblings(PVirtualNode Parent) {
    // A null parent stands for the root level.
    return Parent ? Parent->Children : roots_;
}

const std::vector<std::unique_ptr<TVirtualNode>>& TVirtualStringTree::Siblings(PVirtualNode Parent) const {
    return Parent ? Parent->Children : roots_;
}

// Row must equal the node's position among its siblings: the model builds indexes and parents from
// it, and GetNext and GetPrevious step by it.
void TVirtualStringTree::Renumber(PVirtualNode Parent) {
    auto& siblings = Siblings(Parent);
    for (size_t i = 0; i < siblings.size(); ++i) siblings[i]->Row = static_cast<int>(i);
}

// The node is appended after its parent's last child. OnInitNode is not called here: a zero-delay
// timer, or the next GetFirst, IsVisible, paint and the like, runs EnsureInitialized once for
// every node added meanwhile.
PVirtualNode TVirtualStringTree::AddChild(PVirtualNode Parent) {
    auto& siblings = Siblings(Parent);
    const int row = static_cast<int>(siblings.size());
    auto node = std::make_unique<TVirtualNode>();
    node->Parent = Parent;
    node->Row = row;
    PVirtualNode result = node.get();
    if (!IsUpdating()) model_->BeginInsert(IndexFromNode(Parent), row);
    siblings.push_back(std::move(node));
    if (!IsUpdating()) {
        model_->EndInsert();
        // One timer is queued for a run of additions: pendingInit_, set below, keeps later ones
        // from queuing more. During an update none is needed, as EndUpdate initializes the nodes.
        if (!pendingInit_) QTimer::singleShot(0, this, [this] { EnsureInitialized(); });
    }
    pendingInit_ = true;
    return result;
}

// True for Root itself as well.
bool TVirtualStringTree::IsInSubtree(PVirtualNode Node, PVirtualNode Root) const {
    for (PVirtualNode n = Node; n; n = n->Parent)
        if (n == Root) return true;
    return false;
}

// An edit whose node is about to go (inside Root's subtree, or anywhere for a null Root) is
// cancelled first, so that the link never refers to a freed node.
void TVirtualStringTree::ForgetNodes(PVirtualNode Root) {
    if (editNode_ && (!Root || IsInSubtree(editNode_, Root))) CancelEditNode();
}

void TVirtualStringTree::DeleteNode(PVirtualNode Node) {
    if (!Node) return;
    ForgetNodes(Node);
    auto& siblings = Siblings(Node->Parent);
    const int row = Node->Row;
    const PVirtualNode parent = Node->Parent;
    // Focus events stay quiet: the view moves its current index as a row disappears, which is no
    // focus change of the engineer's.
    ++focusEventsSuspended_;
    // Taken before the removal, while the focused node still exists.
    const bool focusedInside = FocusedNode() && IsInSubtree(FocusedNode(), Node);
    // During an update the focus and selection kept for EndUpdate must name no node freed here;
    // KeepStateOutside drops or moves them.
    if (IsUpdating()) KeepStateOutside(Node);
    if (!IsUpdating()) model_->BeginRemove(IndexFromNode(parent), row, row);
    // Erasing frees the node with its whole subtree; the siblings after it move up one row, which
    // Renumber records before the model hears the removal has ended.
    siblings.erase(siblings.begin() + row);
    Renumber(parent);
    if (!IsUpdating()) model_->EndRemove();
    // A focus inside the removed subtree leaves no current index, rather than the neighbour the
    // view would pick, and calls no OnFocusChanged.
    if (focusedInside && !IsUpdating())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    --focusEventsSuspended_;
}

// A null node clears the whole tree. The node itself stays: a focus on it stays, a focus inside
// its children is cleared.
void TVirtualStringTree::DeleteChildren(PVirtualNode Node) {
    if (!Node) {
        Clear();
        return;
    }
    if (Node->Children.empty()) return;
    ForgetNodes(Node);
    ++focusEventsSuspended_;
    const PVirtualNode focused = FocusedNode();
    const bool focusedInside = focused && focused != Node && IsInSubtree(focused, Node);
    if (IsUpdating())
        for (auto& child : Node->Children) KeepStateOutside(child.get());
    if (!IsUpdating())
        model_->BeginRemove(IndexFromNode(Node), 0, static_cast<int>(Node->Children.size()) - 1);
    Node->Children.clear();
    if (!IsUpdating()) model_->EndRemove();
    if (focusedInside && !IsUpdating())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    --focusEventsSuspended_;
}

// Drops the kept focus and selection too, so that an EndUpdate after it restores no freed node.
void TVirtualStringTree::Clear() {
    ForgetNodes(nullptr);
    ++focusEventsSuspended_;
    if (!IsUpdating()) model_->BeginReset();
    kept_.Focused = nullptr;
    kept_.Selected.clear();
    roots_.clear();
    if (!IsUpdating()) model_->EndReset();
    --focusEventsSuspended_;
}

int TVirtualStringTree::ChildCount(PVirtualNode Node) const {
    return static_cast<int>(Siblings(Node).size());
}

// Walks every node in document order, hidden and collapsed ones too, so the cost grows with the
// whole tree.
int TVirtualStringTree::TotalCount() const {
    int count = 0;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) ++count;
    return count;
}

// Roots are at level 0.
int TVirtualStringTree::GetNodeLevel(PVirtualNode Node) const {
    int level = 0;
    for (PVirtualNode n = Node ? Node->Parent : nullptr; n; n = n->Parent) ++level;
    return level;
}

PVirtualNode TVirtualStringTree::GetFirst() const {
    // Pending OnInitNode calls run first, so that a walk starting here meets initialized nodes.
    EnsureInitialized();
    return roots_.empty() ? nullptr : roots_.front().get();
}

// The deepest last descendant of the last root: the last node in document order.
PVirtualNode TVirtualStringTree::GetLast() const {
    EnsureInitialized();
    if (roots_.empty()) return nullptr;
    PVirtualNode node = roots_.back().get();
    while (!node->Children.empty()) node = node->Children.back().get();
    return node;
}

// Pre-order: the first child, else the next sibling of the node or of its nearest ancestor that
// has one. Example: roots A (children A1, A2) and B give A, A1, A2, B, then null.
PVirtualNode TVirtualStringTree::GetNext(PVirtualNode Node) const {
    if (!Node) return nullptr;
    if (!Node->Children.empty()) return Node->Children.front().get();
    for (PVirtualNode n = Node; n; n = n->Parent) {
        const auto& siblings = Siblings(n->Parent);
        if (n->Row + 1 < static_cast<int>(siblings.size()))
            return siblings[static_cast<size_t>(n->Row + 1)].get();
    }
    return nullptr;
}

// The reverse of GetNext: the previous sibling's deepest last descendant, or the parent for a
// first child; null before the first root.
PVirtualNode TVirtualStringTree::GetPrevious(PVirtualNode Node) const {
    if (!Node) return nullptr;
    if (Node->Row == 0) return Node->Parent;
    PVirtualNode n = Siblings(Node->Parent)[static_cast<size_t>(Node->Row - 1)].get();
    while (!n->Children.empty()) n = n->Children.back().get();
    return n;
}

PVirtualNode TVirtualStringTree::GetFirstChild(PVirtualNode Node) const {
    EnsureInitialized();
    const auto& children = Siblings(Node);
    return children.empty() ? nullptr : children.front().get();
}

PVirtualNode TVirtualStringTree::GetNextSibling(PVirtualNode Node) const {
    if (!Node) return nullptr;
    const auto& siblings = Siblings(Node->Parent);
    return Node->Row + 1 < static_cast<int>(siblings.size())
               ? siblings[static_cast<size_t>(Node->Row + 1)].get()
               : nullptr;
}

PVirtualNode TVirtualStringTree::GetPreviousSibling(PVirtualNode Node) const {
    if (!Node || Node->Row == 0) return nullptr;
    return Siblings(Node->Parent)[static_cast<size_t>(Node->Row - 1)].get();
}

std::vector<PVirtualNode> TVirtualStringTree::Children(PVirtualNode Node) const {
    EnsureInitialized();
    std::vector<PVirtualNode> result;
    for (const auto& child : Siblings(Node)) result.push_back(child.get());
    return result;
}

// Calls nest and count; only the outermost keeps the view state and starts the model reset. The
// state is taken before the count rises, while FocusedNode and the selection still answer; during
// an update both give nothing.
void TVirtualStringTree::BeginUpdate() {
    if (updateCount_ == 0) {
        kept_ = {};
        kept_.Focused = kept_.FocusedBefore = FocusedNode();
        kept_.FocusedColumn = FocusedColumn();
        for (const QModelIndex& index : selectionModel()->selectedRows())
            if (PVirtualNode node = NodeFromIndex(index)) kept_.Selected.push_back(node);
        kept_.VerticalScroll = verticalScrollBar()->value();
        kept_.HorizontalScroll = horizontalScrollBar()->value();
    }
    if (updateCount_++ == 0) {
        // An open edit is cancelled, as the reset invalidates its cell's index.
        ForgetNodes(nullptr);
        ++focusEventsSuspended_;
        model_->BeginReset();
    }
}

// A call without a matching BeginUpdate does nothing. The outermost ends the reset, initializes
// the nodes added meanwhile, applies hidden rows, expansion and spans, resizes the sections and
// restores focus, selection and scroll, in that order: the restoring needs the rows laid out as
// the nodes say.
void TVirtualStringTree::EndUpdate() {
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0) return;
    model_->EndReset();
    --focusEventsSuspended_;
    EnsureInitialized();
    ApplyViewStateAll();
    // The reset gave the header's sections their default size.
    for (int c = 0; c < ColumnCount(); ++c)
        if (header()->sectionSize(c) != columns_[static_cast<size_t>(c)].Width &&
            header()->sectionResizeMode(c) != QHeaderView::Stretch)
            header()->resizeSection(c, columns_[static_cast<size_t>(c)].Width);
    RestoreKeptState();
}

// Runs as a subtree is deleted during an update. Example: with roots A (child A1) and B, deleting
// A with the focus on A1 hands it to B; deleting B with the focus inside it hands it to
// GetPrevious(B), which is A1.
void TVirtualStringTree::KeepStateOutside(PVirtualNode Root) {
    auto& selected = kept_.Selected;
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [&](PVirtualNode n) { return IsInSubtree(n, Root); }),
                   selected.end());
    if (!kept_.Focused || !IsInSubtree(kept_.Focused, Root)) return;
    // The focus goes to the node after the subtree, or, at the end of the tree, the one before.
    PVirtualNode next = nullptr;
    // Climbs the ancestors until one of them has a next sibling.
    for (PVirtualNode n = Root; n && !next; n = n->Parent) next = GetNextSibling(n);
    kept_.Focused = next ? next : GetPrevious(Root);
}

// The kept state is moved out first, so that the calls below, which reach the view and the
// callbacks, start from an empty kept_.
void TVirtualStringTree::RestoreKeptState() {
    TKeptState kept = std::move(kept_);
    kept_ = {};
    // A hidden focused node hands the focus to the next visible node (or the last visible one).
    const auto shown = [this](PVirtualNode n) {
        for (PVirtualNode p = n; p; p = p->Parent)
            if (!p->Visible) return false;
        return true;
    };
    PVirtualNode focus = kept.Focused;
    if (focus && !shown(focus)) {
        PVirtualNode n = GetNext(focus);
        while (n && !shown(n)) n = GetNext(n);
        if (!n)
            for (n = GetPrevious(focus); n && !shown(n);) n = GetPrevious(n);
        focus = n;
    }
    // Lays the rows out now, so that the indexes set below and the scroll values fall on the rows
    // as they are.
    executeDelayedItemsLayout();
    ++focusEventsSuspended_;
    if (focus) {
        // The kept column clamped to the columns there are now. Example: column 3 kept, two
        // columns left: column 1.
        const int column = std::clamp(kept.FocusedColumn, 0, std::max(0, ColumnCount() - 1));
        selectionModel()->setCurrentIndex(IndexFromNode(focus, column), QItemSelectionModel::NoUpdate);
    }
    for (PVirtualNode node : kept.Selected)
        if (shown(node))
            selectionModel()->select(IndexFromNode(node),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A focus that moved to another node selects that node alone; one that stayed keeps the
    // restored selection.
    if (focus && focus != kept.FocusedBefore)
        selectionModel()->select(IndexFromNode(focus),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    --focusEventsSuspended_;
    verticalScrollBar()->setValue(kept.VerticalScroll);
    horizontalScrollBar()->setValue(kept.HorizontalScroll);
    // OnFocusChanged fires once, after everything is restored, and only where the focus ends on
    // another node than before the update; the focus events during the restore were suppressed.
    if (focus != kept.FocusedBefore && focus && OnFocusChanged) OnFocusChanged(focus, FocusedColumn());
}

// --- Node state ----------------------------------------------------------------------------

void TVirtualStringTree::InitNode(PVirtualNode Node) const {
    // Marked before the callback, so that a callback that walks the tree does not initialize the
    // same node again.
    Node->Initialized = true;
    if (OnInitNode) OnInitNode(Node->Parent, Node);
}

// Loops while pendingInit_ is set again: an OnInitNode that adds children makes another pass pick
// them up. During an update nothing runs; EndUpdate calls this afterwards.
void TVirtualStringTree::EnsureInitialized() const {
    if (IsUpdating()) return;
    while (pendingInit_) {
        pendingInit_ = false;
        for (PVirtualNode n = roots_.empty() ? nullptr : roots_.front().get(); n; n = GetNext(n))
            if (!n->Initialized) InitNode(n);
    }
}

// Calls OnInitNode again on nodes already initialized: every node for a null one, else the node
// and, with Recursive, its descendants in GetNext's pre-order, pushed onto an explicit stack in
// reverse so that a deep tree needs no recursion.
void TVirtualStringTree::ReinitNode(PVirtualNode Node, bool Recursive) {
    EnsureInitialized();
    if (!Node) {
        for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) InitNode(n);
        return;
    }
    InitNode(Node);
    if (!Recursive) return;
    std::vector<PVirtualNode> stack;
    for (auto& child : Node->Children) stack.push_back(child.get());
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        PVirtualNode n = stack.back();
        stack.pop_back();
        InitNode(n);
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
    }
}

// Tells the view that the row changed across every column, so its texts, checks and looks are
// asked again; during an update the reset covers it.
void TVirtualStringTree::InvalidateNode(PVirtualNode Node) {
    if (!Node || IsUpdating()) return;
    model_->Changed(IndexFromNode(Node, 0), IndexFromNode(Node, std::max(0, ColumnCount() - 1)));
}

void TVirtualStringTree::ApplyViewState(PVirtualNode Node) {
    const QModelIndex parent = IndexFromNode(Node->Parent);
    setRowHidden(Node->Row, parent, !Node->Visible);
    // Only a node with children is expanded or collapsed in the view; a leaf's Expanded flag is
    // not applied.
    if (!Node->Children.empty()) QTreeView::setExpanded(IndexFromNode(Node), Node->Expanded);
}

void TVirtualStringTree::ApplyViewStateAll() {
    PVirtualNode first = roots_.empty() ? nullptr : roots_.front().get();
    for (PVirtualNode n = first; n; n = GetNext(n)) ApplyViewState(n);
    // The view lays its rows out before it changes a span: spans go after every row is hidden
    // or shown, so that the rows are laid out once, not once per spanned row.
    for (PVirtualNode n = first; n; n = GetNext(n)) {
        const QModelIndex parent = IndexFromNode(n->Parent);
        if (isFirstColumnSpanned(n->Row, parent) != n->Spanned)
            setFirstColumnSpanned(n->Row, parent, n->Spanned);
    }
}

// The node's own flag only; IsFullyVisible also looks at the ancestors.
bool TVirtualStringTree::IsVisible(PVirtualNode Node) const {
    EnsureInitialized();
    return Node && Node->Visible;
}

void TVirtualStringTree::SetVisible(PVirtualNode Node, bool Visible) {
    if (!Node || Node->Visible == Visible) return;
    Node->Visible = Visible;
    if (!IsUpdating()) {
        setRowHidden(Node->Row, IndexFromNode(Node->Parent), !Visible);
        UpdateEditorBounds();
    }
}

// Also needs each ancestor to be visible and expanded, so that the row can be in view after
// scrolling.
bool TVirtualStringTree::IsFullyVisible(PVirtualNode Node) const {
    EnsureInitialized();
    if (!Node || !Node->Visible) return false;
    for (PVirtualNode p = Node->Parent; p; p = p->Parent)
        if (!p->Visible || !p->Expanded) return false;
    return true;
}

void TVirtualStringTree::SetExpanded(PVirtualNode Node, bool Expanded) {
    if (!Node) return;
    // Stored also on a leaf and during an update; ApplyViewState applies it once the node has
    // children.
    Node->Expanded = Expanded;
    if (!IsUpdating()) QTreeView::setExpanded(IndexFromNode(Node), Expanded);
}

void TVirtualStringTree::FullExpand() {
    for (PVirtualNode n = roots_.empty() ? nullptr : roots_.front().get(); n; n = GetNext(n))
        if (!n->Children.empty()) n->Expanded = true;
    if (!IsUpdating()) expandAll();
}

TCheckType TVirtualStringTree::CheckType(PVirtualNode Node) const {
    return Node ? Node->CheckType : TCheckType::None;
}

void TVirtualStringTree::SetCheckType(PVirtualNode Node, TCheckType Type) {
    if (!Node) return;
    Node->CheckType = Type;
    InvalidateNode(Node);
}

TCheckState TVirtualStringTree::CheckState(PVirtualNode Node) const {
    EnsureInitialized();
    return Node ? Node->CheckState : TCheckState::Unchecked;
}

// A checked radio button unchecks its radio siblings; siblings of another check type are left
// alone, and unchecking a radio button checks no other.
void TVirtualStringTree::SetCheckState(PVirtualNode Node, TCheckState State) {
    if (!Node) return;
    Node->CheckState = State;
    InvalidateNode(Node);
    if (Node->CheckType == TCheckType::RadioButton && State == TCheckState::Checked) {
        for (auto& sibling : Siblings(Node->Parent)) {
            if (sibling.get() == Node || sibling->CheckType != TCheckType::RadioButton) continue;
            if (sibling->CheckState == TCheckState::Unchecked) continue;
            sibling->CheckState = TCheckState::Unchecked;
            InvalidateNode(sibling.get());
        }
    }
}

// Runs for a click on the indicator or for Space. A radio button only turns on; a check box flips,
// any state but Checked going to Checked. OnChecked fires only after a change.
void TVirtualStringTree::UserToggleCheck(PVirtualNode Node) {
    if (!Node || Node->CheckType == TCheckType::None) return;
    if (Node->CheckType == TCheckType::RadioButton) {
        if (Node->CheckState == TCheckState::Checked) return; // a checked radio button stays
        SetCheckState(Node, TCheckState::Checked);
    } else {
        SetCheckState(Node, Node->CheckState == TCheckState::Checked ? TCheckState::Unchecked
                                                                     : TCheckState::Checked);
    }
    if (OnChecked) OnChecked(Node);
}

// A height of zero or less, or a null node, gives the tree's default.
int TVirtualStringTree::NodeHeight(PVirtualNode Node) const {
    return Node && Node->NodeHeight > 0 ? Node->NodeHeight : defaultNodeHeight_;
}

void TVirtualStringTree::SetNodeHeight(PVirtualNode Node, int Height) {
    if (!Node || Node->NodeHeight == Height) return;
    Node->NodeHeight = Height;
    // The view asks the delegate's size hints again at its next layout.
    if (!IsUpdating()) scheduleDelayedItemsLayout();
}

void TVirtualStringTree::SetDefaultNodeHeight(int Height) {
    defaultNodeHeight_ = Height;
    if (!IsUpdating()) scheduleDelayedItemsLayout();
}

// --- Focus and selection -------------------------------------------------------------------

PVirtualNode TVirtualStringTree::NodeFromIndex(const QModelIndex& Index) const {
    // An index of another model (a proxy, the header's) gives null rather than a misread pointer.
    if (!Index.isValid() || Index.model() != model_) return nullptr;
    return static_cast<PVirtualNode>(Index.internalPointer());
}

// Built straight from Row, not looked up, so it holds only while Row is current; a null node gives
// the invalid index, the root.
QModelIndex TVirtualStringTree::IndexFromNode(PVirtualNode Node, int Column) const {
    if (!Node) return {};
    return model_->MakeIndex(Node->Row, Column, Node);
}

PVirtualNode TVirtualStringTree::FocusedNode() const {
    // Null during an update: the model is in a reset, so the current index says nothing;
    // BeginUpdate kept the focus beforehand.
    if (IsUpdating()) return nullptr;
    return NodeFromIndex(currentIndex());
}

int TVirtualStringTree::FocusedColumn() const {
    const QModelIndex current = IsUpdating() ? QModelIndex() : currentIndex();
    return current.isValid() ? current.column() : 0;
}

// Moves the current index to the node, keeping the focused column, and selects that row alone; a
// null node clears both. Notify false suppresses OnFocusChanging and OnFocusChanged.
void TVirtualStringTree::SetFocusedNode(PVirtualNode Node, bool Notify) {
    if (IsUpdating()) return;
    if (!Notify) ++focusEventsSuspended_;
    if (Node)
        selectionModel()->setCurrentIndex(IndexFromNode(Node, FocusedColumn()),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    if (!Notify) --focusEventsSuspended_;
}

void TVirtualStringTree::SetFocusedColumn(int Column, bool Notify) {
    const PVirtualNode node = FocusedNode();
    if (!node || IsUpdating()) return;
    if (!Notify) ++focusEventsSuspended_;
    selectionModel()->setCurrentIndex(IndexFromNode(node, Column), QItemSelectionModel::NoUpdate);
    if (!Notify) --focusEventsSuspended_;
}

// Every move of the current index passes here. OnFocusChanging may forbid it; then the previous
// index is set back quietly. An open edit on another cell is ended (committed); where the link
// refuses, the focus goes back to its cell. Only then does OnFocusChanged run.
void TVirtualStringTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (focusEventsSuspended_ > 0) return;
    const PVirtualNode oldNode = NodeFromIndex(previous);
    const PVirtualNode newNode = NodeFromIndex(current);
    const int oldColumn = previous.isValid() ? previous.column() : 0;
    const int newColumn = current.isValid() ? current.column() : 0;
    // A move within the same cell, or between two invalid indexes, is no focus change.
    if (oldNode == newNode && oldColumn == newColumn) return;
    bool allowed = true;
    if (OnFocusChanging) OnFocusChanging(oldNode, newNode, oldColumn, newColumn, allowed);
    if (!allowed) {
        ++focusEventsSuspended_;
        // Setting the index back enters currentChanged again; the counter keeps that call from
        // asking anything.
        selectionModel()->setCurrentIndex(previous,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        --focusEventsSuspended_;
        return;
    }
    if (IsEditing() && (editNode_ != newNode || editColumn_ != newColumn) && !EndEditNode()) {
        // The edit goes on, so the focus stays on its cell.
        ++focusEventsSuspended_;
        selectionModel()->setCurrentIndex(previous,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        --focusEventsSuspended_;
        return;
    }
    if (OnFocusChanged) OnFocusChanged(newNode, newColumn);
}

bool TVirtualStringTree::Selected(PVirtualNode Node) const {
    if (!Node || IsUpdating()) return false;
    return selectionModel()->isSelected(IndexFromNode(Node));
}

void TVirtualStringTree::SetSelected(PVirtualNode Node, bool Selected) {
    if (!Node || IsUpdating()) return;
    selectionModel()->select(IndexFromNode(Node),
                             (Selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

void TVirtualStringTree::ClearSelection() {
    if (!IsUpdating()) selectionModel()->clearSelection();
}

// The first selected node in document order; the walk covers the whole tree.
PVirtualNode TVirtualStringTree::GetFirstSelected() const {
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (Selected(n)) return n;
    return nullptr;
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode Node, bool Center) {
    if (!Node || IsUpdating()) return;
    scrollTo(IndexFromNode(Node),
             Center ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

// In viewport coordinates; empty for a row that is not laid out (hidden, collapsed) and during an
// update.
QRect TVirtualStringTree::GetDisplayRect(PVirtualNode Node, int Column) const {
    if (!Node || IsUpdating()) return {};
    return visualRect(IndexFromNode(Node, Column));
}

PVirtualNode TVirtualStringTree::GetNodeAt(int X, int Y) const {
    return NodeFromIndex(indexAt(QPoint(X, Y)));
}

int TVirtualStringTree::GetColumnAt(int X) const {
    // -1 where X lies beyond every section.
    return header()->logicalIndexAt(X);
}

QString TVirtualStringTree::Text(PVirtualNode Node, int Column) const {
    QString text;
    // Empty without OnGetText; the callback fills the string it is handed.
    if (Node && OnGetText) OnGetText(Node, Column, text);
    return text;
}

// --- Editing -------------------------------------------------------------------------------

QWidget* TVirtualStringTree::EditorParent() const {
    // Editors sit on the viewport, so their geometry shares visualRect's coordinates and
    // UpdateEditorBounds can move them with the cell.
    return viewport();
}

// An open edit must end (commit) first; OnEditing may forbid; OnCreateEditor must give a link, and
// the link must prepare. Only then is the cell scrolled into view, the link stored, placed over
// the cell and begun. Any refusal returns false with no edit open.
bool TVirtualStringTree::EditNode(PVirtualNode Node, int Column) {
    if (!Node || IsUpdating()) return false;
    EnsureInitialized();
    if (IsEditing() && !EndEditNode()) return false;
    bool allowed = true;
    if (OnEditing) OnEditing(Node, Column, allowed);
    if (!allowed) return false;
    std::shared_ptr<IVTEditLink> link;
    if (OnCreateEditor) OnCreateEditor(Node, Column, link);
    if (!link) return false;
    if (!link->PrepareEdit(this, Node, Column)) return false;
    scrollTo(IndexFromNode(Node, Column));
    editLink_ = link;
    editNode_ = Node;
    editColumn_ = Column;
    // Placed after scrollTo, so that the rectangle is the cell's scrolled position.
    link->SetBounds(GetDisplayRect(Node, Column));
    // Repainted so that the delegate leaves out the edited cell's text.
    viewport()->update();
    link->BeginEdit();
    return true;
}

bool TVirtualStringTree::EndEditNode() {
    return FinishEditNode(false);
}

bool TVirtualStringTree::CancelEditNode() {
    return FinishEditNode(true);
}

// The edit state is cleared before the link is asked, so that a call coming back in (the editor
// losing the focus as it hides, a second EndEditNode) finds no edit and returns true. A commit
// that fails restores the state, unless the link began another edit meanwhile.
bool TVirtualStringTree::FinishEditNode(bool Cancel) {
    if (!editLink_) return true;
    // The local shared_ptr keeps the link alive through its own EndEdit or CancelEdit, even where
    // the link itself led to this call.
    const std::shared_ptr<IVTEditLink> link = std::move(editLink_);
    const PVirtualNode node = editNode_;
    const int column = editColumn_;
    editLink_.reset();
    editNode_ = nullptr;
    editColumn_ = -1;
    const QWidget* focus = QApplication::focusWidget();
    // Taken before the link hides its editor; where the editor had the keyboard focus, the tree
    // takes it back.
    const bool editorHadFocus = focus && viewport()->isAncestorOf(focus);
    const bool result = Cancel ? link->CancelEdit() : link->EndEdit();
    if (!Cancel && !result && !editLink_) {
        // The link did not end: the edit goes on with its editor.
        editLink_ = link;
        editNode_ = node;
        editColumn_ = column;
        return false;
    }
    if (editorHadFocus) setFocus();
    viewport()->update();
    return result;
}

// Follows the cell when the contents scroll, a column is resized, a node expands, collapses or is
// hidden, and after a sort.
void TVirtualStringTree::UpdateEditorBounds() {
    if (editLink_ && editNode_) editLink_->SetBounds(GetDisplayRect(editNode_, editColumn_));
}

void TVirtualStringTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    UpdateEditorBounds();
}

// --- Edit links ----------------------------------------------------------------------------

// The event filter of an edit link. A separate object, freed later, so that the link may be
// released by the tree while the filter is still handling the editor's event.
class TEditLinkWatcher : public QObject {
public:
    explicit TEditLinkWatcher(TBaseEditLink* link) : link_(link) {}
    void Forget() { link_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!link_) return false;
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A drop-down list opening takes the focus for a while; that ends nothing.
            if (reason == Qt::PopupFocusReason) return false;
            // A combo box whose list is still shown keeps the edit open, whatever the focus reason
            // says.
            if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
                return false;
            link_->EditorFocusLost();
            // Returning true keeps the focus-out from reaching the editor itself.
            return true;
        }
        if (event->type() == QEvent::KeyPress) return link_->EditorKeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    TBaseEditLink* link_;
};

TBaseEditLink::TBaseEditLink() = default;

TBaseEditLink::~TBaseEditLink() {
    StopWatching();
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
}

void TBaseEditLink::SetTarget(TVirtualStringTree* Tree, PVirtualNode Node, int Column) {
    tree_ = Tree;
    node_ = Node;
    column_ = Column;
}

void TBaseEditLink::SetEditor(QWidget* Editor) {
    StopWatching();
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    editor_ = Editor;
    if (editor_) {
        if (tree_) editor_->setParent(tree_->EditorParent());
        editor_->hide();
    }
}

bool TBaseEditLink::BeginEdit() {
    if (!editor_) return true;
    editor_->show();
    editor_->raise();
    editor_->setFocus(Qt::OtherFocusReason);
    if (!watcher_) {
        watcher_ = new TEditLinkWatcher(this);
        // The watcher is installed, not the link, so StopWatching can detach it and free it later
        // on its own.
        editor_->installEventFilter(watcher_);
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor_.data()); combo && tree_ && tree_->FocusedNode()) {
        const QRect cell = tree_->GetDisplayRect(tree_->FocusedNode(), tree_->FocusedColumn());
        const QPoint mouse = tree_->EditorParent()->mapFromGlobal(QCursor::pos());
        if (cell.contains(mouse)) combo->showPopup();
    }
    return true;
}

void TBaseEditLink::StopWatching() {
    if (!watcher_) return;
    watcher_->Forget();
    if (editor_) editor_->removeEventFilter(watcher_);
    watcher_->deleteLater();
    watcher_ = nullptr;
}

void TBaseEditLink::HideEditor() {
    if (editor_) editor_->hide();
}

bool TBaseEditLink::CancelEdit() {
    StopWatching();
    HideEditor();
    return true;
}

QRect TBaseEditLink::GetBounds() const {
    return editor_ ? editor_->geometry() : QRect();
}

void TBaseEditLink::SetBounds(const QRect& R) {
    if (editor_) editor_->setGeometry(R);
}

// Escape cancels through the tree, which also clears the tree's edit state; a derived link that
// overrides this keeps it by calling the base.
bool TBaseEditLink::EditorKeyDown(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && tree_) {
        tree_->CancelEditNode();
        return true;
    }
    return false;
}

void TBaseEditLink::EditorFocusLost() {
    if (tree_) tree_->EndEditNode();
}

// --- Sorting -------------------------------------------------------------------------------

void TVirtualStringTree::Sort(PVirtualNode Node, int Column, TSortDirection Direction) {
    // Sorts one level, the children of Node (the roots for a null one), by OnCompareNodes or else
    // by locale-aware comparison of the column's texts. Persistent indexes (current index,
    // selection) are noted as node and column before and rebuilt after, so they stay on their
    // nodes.
    EnsureInitialized();
    auto& siblings = Siblings(Node);
    // Fewer than two siblings have no order to change, and no layout signals are sent.
    if (siblings.size() < 2) return;
    auto compare = [this, Column](PVirtualNode a, PVirtualNode b) {
        int result = 0;
        if (OnCompareNodes)
            OnCompareNodes(a, b, Column, result);
        else
            result = QString::localeAwareCompare(Text(a, Column), Text(b, Column));
        return result;
    };
    const bool notify = !IsUpdating();
    QModelIndexList persistent;
    std::vector<std::pair<PVirtualNode, int>> targets;
    if (notify) {
        emit model_->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        persistent = model_->Persistent();
        for (const QModelIndex& index : persistent)
            targets.emplace_back(NodeFromIndex(index), index.column());
    }
    std::stable_sort(siblings.begin(), siblings.end(),
                     [&](const std::unique_ptr<TVirtualNode>& a, const std::unique_ptr<TVirtualNode>& b) {
                         // Descending swaps the arguments: equal rows keep their order both ways.
                         return Direction == TSortDirection::Ascending ? compare(a.get(), b.get()) < 0
                                                                       : compare(b.get(), a.get()) < 0;
                     });
    // Rows are renumbered before the persistent indexes are rebuilt, as IndexFromNode reads Row.
    Renumber(Node);
    if (notify) {
        for (int i = 0; i < persistent.size(); ++i)
            model_->ChangePersistent(persistent[i], IndexFromNode(targets[static_cast<size_t>(i)].first,
                                                                  targets[static_cast<size_t>(i)].second));
        emit model_->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        UpdateEditorBounds();
    }
}

// The roots first, then each node with two or more children; the parents are gathered before any
// of them is sorted, since sorting reorders the siblings the walk steps through.
void TVirtualStringTree::SortTree(int Column, TSortDirection Direction) {
    Sort(nullptr, Column, Direction);
    std::vector<PVirtualNode> parents;
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (n->Children.size() > 1) parents.push_back(n);
    for (PVirtualNode p : parents) Sort(p, Column, Direction);
}

// --- Look ----------------------------------------------------------------------------------

void TVirtualStringTree::SetColors(const TVTColors& Colors) {
    // An invalid colour leaves its part as it was. The header's style sheet is built anew on each
    // call: a header colour gives sections a border in the grid colour, or in a darker header
    // colour without one.
    colors_ = Colors;
    QPalette pal = palette();
    if (Colors.Color.isValid()) {
        pal.setColor(QPalette::Base, Colors.Color);
        pal.setColor(QPalette::Window, Colors.Color);
    }
    if (Colors.FontColor.isValid()) {
        pal.setColor(QPalette::Text, Colors.FontColor);
        pal.setColor(QPalette::WindowText, Colors.FontColor);
    }
    setPalette(pal);
    QString sheet;
    if (Colors.HeaderColor.isValid())
        sheet +=
            QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid %2; "
                           "padding: 2px; }")
                .arg(Colors.HeaderColor.name(),
                     (Colors.GridLineColor.isValid() ? Colors.GridLineColor : Colors.HeaderColor.darker())
                         .name());
    if (Colors.HeaderHotColor.isValid())
        sheet += QStringLiteral(" QHeaderView::section:hover { background-color: %1; }")
                     .arg(Colors.HeaderHotColor.name());
    header()->setStyleSheet(sheet);
    viewport()->update();
}

void TVirtualStringTree::SetGridLines(bool On) {
    gridLines_ = On;
    viewport()->update();
}

void TVirtualStringTree::SetFullRowSelect(bool On) {
    // Full-row selection is the view's allColumnsShowFocus.
    setAllColumnsShowFocus(On);
}

void TVirtualStringTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
}

void TVirtualStringTree::paintEvent(QPaintEvent* event) {
    // Pending OnInitNode calls run before painting, so that a paint that comes before the timer
    // shows initialized nodes.
    EnsureInitialized();
    QTreeView::paintEvent(event);
}

void TVirtualStringTree::focusInEvent(QFocusEvent* event) {
    // Getting the focus focuses no node by itself.
    const bool hadCurrent = currentIndex().isValid();
    ++focusEventsSuspended_;
    QTreeView::focusInEvent(event);
    // A current index the base class set on a focus by any means but the mouse is cleared again,
    // quietly; a click keeps the row it hit.
    if (!hadCurrent && currentIndex().isValid() && event->reason() != Qt::MouseFocusReason)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    --focusEventsSuspended_;
}

void TVirtualStringTree::hideEvent(QHideEvent* event) {
    // A tree that goes out of sight (its page changes, its window closes) drops an open edit
    // without storing it; commands commit first by moving the focus away.
    if (!event->spontaneous()) CancelEditNode();
    QTreeView::hideEvent(event);
}

// --- Input ---------------------------------------------------------------------------------

void TVirtualStringTree::keyPressEvent(QKeyEvent* event) {
    // OnKeyDown may change the key, or set it to 0 to consume the event. The changed key only
    // decides Space and F2 below; QTreeView gets the event as it came.
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const PVirtualNode focused = FocusedNode();
    if (key == Qt::Key_Space && focused && focused->CheckType != TCheckType::None) {
        UserToggleCheck(focused);
        event->accept();
        return;
    }
    if (key == Qt::Key_F2 && focused) {
        EditNode(focused, FocusedColumn());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TVirtualStringTree::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    QTreeView::mouseMoveEvent(event);
}

void TVirtualStringTree::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Noted before the base class moves the current index, so that the release can tell a click on
    // the cell that already had the focus.
    pressedIndex_ = indexAt(pos);
    pressedWasCurrent_ = pressedIndex_.isValid() && pressedIndex_ == currentIndex();
    if (OnMouseDown) OnMouseDown(event->button(), pos.x(), pos.y());
    QTreeView::mousePressEvent(event);
}

// Needs EditOnClick, the left button, press and release on the same index that was current at the
// press, and no open edit; a release on column 0's check indicator is left to the view's check
// toggle.
void TVirtualStringTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on the cell that already had the focus starts editing it.
    if (EditOnClick && event->button() == Qt::LeftButton && pressedWasCurrent_ && index == pressedIndex_ &&
        !IsEditing()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        const QRect check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        if (!(index.column() == 0 && check.contains(event->position().toPoint())))
            EditNode(NodeFromIndex(index), index.column());
    }
    pressedWasCurrent_ = false;
}

// HintMode Hint shows the cell's text, which OnGetHint may change; otherwise the text shows only
// where it does not fit its room. The hint is made plain and fitted to the screen under the
// pointer, and lasts while the pointer stays in the cell. Every tooltip event is consumed, so the
// view shows none of its own.
bool TVirtualStringTree::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const PVirtualNode node = NodeFromIndex(index);
        QString hint;
        if (node) {
            const int column = index.column();
            if (HintMode == THintMode::Hint) {
                hint = Text(node, column);
                if (OnGetHint) OnGetHint(node, column, hint);
            } else {
                // The cell's text, where the delegate cut it: the room of the text beside the
                // check box and the image, within the part of the cell in view.
                QStyleOptionViewItem option;
                initViewItemOption(&option);
                option.rect = visualRect(index);
                delegate_->initStyleOption(&option, index);
                const QRect textRect =
                    style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this) & viewport()->rect();
                // The style's focus-frame margin plus one, on each side. Example: a margin of 2
                // gives 6 pixels, so a text of 95 pixels in a room of 100 gets a hint (101 > 100).
                const int margin =
                    2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
                const QString text = Text(node, column);
                if (QFontMetrics(option.font).horizontalAdvance(text) + margin > textRect.width())
                    hint = text;
            }
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               PlainToolTip(hint, QGuiApplication::screenAt(help->globalPos())), viewport(),
                               visualRect(index));
        return true;
    }
    return QTreeView::viewportEvent(event);
}

// A value whose top byte is all ones names an application palette colour by its low byte; any
// other is a colour with red in the low byte, then green, then blue, the top byte ignored.
// Example: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
QColor ColorFromSchemeValue(int32_t Value) {
    const auto v = static_cast<uint32_t>(Value);
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        switch (v & 0xFFu) {
        case 0x05:
            return pal.color(QPalette::Base); // window
        case 0x08:
            return pal.color(QPalette::WindowText); // window text
        case 0x0D:
            return pal.color(QPalette::Highlight); // highlight
        case 0x0E:
            return pal.color(QPalette::HighlightedText); // highlight text
        case 0x10:
            return pal.color(QPalette::Dark); // button shadow
        case 0x12:
            return pal.color(QPalette::ButtonText); // button text
        case 0x14:
            return pal.color(QPalette::Light); // button highlight
        default:
            return pal.color(QPalette::Button); // button face and the rest
        }
    }
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu),
                  static_cast<int>((v >> 16) & 0xFFu));
}
