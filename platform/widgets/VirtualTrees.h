#pragma once
// The virtual string tree: a tree of nodes that carry typed data of the caller, with check
// boxes and radio buttons, per-node visibility and height, a header with captions, hints,
// widths and a stable sort, and an in-place editing protocol through edit links (with a base
// for links that place one editor widget over the cell). The texts, images, hints and paint
// details are asked from the owner through events every time a cell is shown, so the tree stores
// no text of its own.
//
// Built on QTreeView over a model of its own. Events are std::function members; an empty one
// is skipped.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTreeView>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QPainter;
class QProxyStyle;
class TEditLinkWatcher;
class TImageList;
class TVirtualStringTree;

enum class TCheckType { None, CheckBox, RadioButton };
enum class TCheckState { Unchecked, Checked };
enum class TSortDirection { Ascending, Descending };
// Tooltip: the full text of a cell that is cut off; Hint: the text of OnGetHint for every cell.
// Cells, hints and column hints show as the text they are, also where they look like markup.
enum class THintMode { Tooltip, Hint };

// One row of the tree. Created and owned by the tree; callers keep plain pointers.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr; // nullptr for a top-level node
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    std::any Data;
    TCheckType CheckType = TCheckType::None;
    TCheckState CheckState = TCheckState::Unchecked;
    bool Visible = true;
    bool Expanded = false;
    bool Spanned = false; // the first column takes the whole row
    bool Initialized = false;
    int NodeHeight = 0; // 0: the tree's DefaultNodeHeight
    int Row = 0;        // position among the parent's children
};
using PVirtualNode = TVirtualNode*;

// The in-place editing protocol. The tree asks OnCreateEditor for a link, then calls
// PrepareEdit, SetBounds (the cell rectangle in viewport coordinates) and BeginEdit; at the end
// EndEdit (commit) or CancelEdit, and releases the link. An EndEdit that answers false has
// stored nothing and the edit goes on: the tree keeps the link and its editor.
class IVTEditLink {
public:
    virtual ~IVTEditLink() = default;
    virtual bool PrepareEdit(TVirtualStringTree* Tree, PVirtualNode Node, int Column) = 0;
    virtual bool BeginEdit() = 0;
    virtual bool EndEdit() = 0;
    virtual bool CancelEdit() = 0;
    virtual QRect GetBounds() const = 0;
    virtual void SetBounds(const QRect& R) = 0;
};

// The colour properties of a tree (ApplyTreeColors sets them from the colour scheme).
struct TVTColors {
    QColor Color;          // background
    QColor DropMarkColor;  // marks editable cells in the input trees
    QColor BorderColor;    // frame
    QColor TreeLineColor;  // branch lines
    QColor GridLineColor;  // grid lines between cells
    QColor FontColor;      // text
    QColor HeaderColor;    // header background
    QColor HeaderHotColor; // header section under the mouse
    QColor UnfocusedSelectionColor;
};

struct TVirtualTreeColumn {
    QString Text;
    QString Hint;
    int Width = 100;
};

class TVTModel;
class TVTDelegate;

class TVirtualStringTree : public QTreeView {
    Q_OBJECT
public:
    explicit TVirtualStringTree(QWidget* parent = nullptr);
    ~TVirtualStringTree() override;

    // --- Header -------------------------------------------------------------------------
    int AddColumn(const QString& Text, int Width, const QString& Hint = QString());
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TVirtualTreeColumn& Column(int Index) const;
    void SetColumnText(int Index, const QString& Text);
    void SetColumnHint(int Index, const QString& Hint);
    void SetColumnWidth(int Index, int Width);
    int ColumnWidth(int Index) const;
    // The width the widest cell of the column needs, as the delegate lays it out (text, image and
    // check box), plus the indentation in the tree column; the shown nodes only unless HiddenToo.
    // A node whose first column spans its row has no cell in any column: it is left out.
    int ColumnContentWidth(int Column, bool HiddenToo = false) const;
    // The width the widest node whose first column spans its row needs, with its indentation.
    int SpannedContentWidth(bool HiddenToo = false) const;
    // The width one cell needs, as the delegate lays it out, with the indentation in the tree
    // column (the whole row's for a node whose first column spans it).
    int CellContentWidth(PVirtualNode Node, int Column) const;
    // The width the view gives a cell: its column's (the whole row's for a node whose first column
    // spans it), less the indentation in the tree column. Read from the header, without laying
    // the rows out as asking the view for the cell's rectangle does.
    int CellWidth(PVirtualNode Node, int Column) const;
    int SortColumn() const { return sortColumn_; } // -1: none
    TSortDirection SortDirection() const { return sortDirection_; }
    void SetSortColumn(int Column);
    void SetSortDirection(TSortDirection Direction);
    void SetHeaderVisible(bool Visible);

    // --- Nodes --------------------------------------------------------------------------
    // Adds a child of Parent (nullptr: a top-level node) at the end.
    PVirtualNode AddChild(PVirtualNode Parent);
    template <class T> T& SetNodeData(PVirtualNode Node, T Value) {
        Node->Data = std::move(Value);
        return *std::any_cast<T>(&Node->Data);
    }
    // The node's data when it holds a T; nullptr for no node, no data or data of another type.
    template <class T> T* GetNodeData(PVirtualNode Node) const {
        return Node ? std::any_cast<T>(&Node->Data) : nullptr;
    }
    void DeleteNode(PVirtualNode Node);
    void DeleteChildren(PVirtualNode Node);
    void Clear();
    int RootNodeCount() const { return static_cast<int>(roots_.size()); }
    int ChildCount(PVirtualNode Node) const;
    int TotalCount() const;
    int GetNodeLevel(PVirtualNode Node) const;
    PVirtualNode NodeParent(PVirtualNode Node) const { return Node ? Node->Parent : nullptr; }
    // The node's first column takes its whole row (a row whose other columns stay empty).
    void SetFirstColumnSpanned(PVirtualNode Node, bool Spanned);
    bool FirstColumnSpanned(PVirtualNode Node) const;

    // Tree order (pre-order) over every node, hidden or not.
    PVirtualNode GetFirst() const;
    PVirtualNode GetLast() const; // the last node in tree order
    PVirtualNode GetNext(PVirtualNode Node) const;
    PVirtualNode GetPrevious(PVirtualNode Node) const;
    PVirtualNode GetFirstChild(PVirtualNode Node) const; // nullptr Node: the first top-level node
    PVirtualNode GetNextSibling(PVirtualNode Node) const;
    PVirtualNode GetPreviousSibling(PVirtualNode Node) const;
    std::vector<PVirtualNode> Children(PVirtualNode Node) const; // nullptr: top-level nodes

    // Update bracket: structure changes inside it reach the view once, at the outermost
    // EndUpdate. Counted.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return updateCount_ > 0; }

    // --- Node state ---------------------------------------------------------------------
    bool IsVisible(PVirtualNode Node) const;
    void SetVisible(PVirtualNode Node, bool Visible);
    // Whether the user can see the row: it and every ancestor visible, every ancestor expanded.
    bool IsFullyVisible(PVirtualNode Node) const;
    bool Expanded(PVirtualNode Node) const { return Node && Node->Expanded; }
    void SetExpanded(PVirtualNode Node, bool Expanded);
    void FullExpand();
    TCheckType CheckType(PVirtualNode Node) const;
    void SetCheckType(PVirtualNode Node, TCheckType Type);
    TCheckState CheckState(PVirtualNode Node) const;
    // Sets the state from code: OnChecked does not run. Checking a radio button unchecks its
    // radio siblings.
    void SetCheckState(PVirtualNode Node, TCheckState State);
    bool Checked(PVirtualNode Node) const { return CheckState(Node) == TCheckState::Checked; }
    int NodeHeight(PVirtualNode Node) const;
    void SetNodeHeight(PVirtualNode Node, int Height);
    int DefaultNodeHeight() const { return defaultNodeHeight_; }
    void SetDefaultNodeHeight(int Height);

    // Runs OnInitNode again for the node (and its subtree when Recursive); nullptr: every node.
    void ReinitNode(PVirtualNode Node, bool Recursive);
    void InvalidateNode(PVirtualNode Node);

    // --- Focus and selection ------------------------------------------------------------
    PVirtualNode FocusedNode() const;
    int FocusedColumn() const;
    // Sets the focused node (nullptr clears it); runs the focus events unless Notify is false.
    void SetFocusedNode(PVirtualNode Node, bool Notify = true);
    void SetFocusedColumn(int Column, bool Notify = true);
    bool Selected(PVirtualNode Node) const;
    void SetSelected(PVirtualNode Node, bool Selected);
    void ClearSelection();
    PVirtualNode GetFirstSelected() const;
    void ScrollIntoView(PVirtualNode Node, bool Center);
    // The cell rectangle in viewport coordinates (empty for a node not shown).
    QRect GetDisplayRect(PVirtualNode Node, int Column) const;
    // The node and column at a viewport position (nullptr / -1 when none).
    PVirtualNode GetNodeAt(int X, int Y) const;
    int GetColumnAt(int X) const;
    // The text of a cell as OnGetText gives it.
    QString Text(PVirtualNode Node, int Column) const;

    // --- Editing ------------------------------------------------------------------------
    // Starts editing the cell: OnEditing decides, OnCreateEditor supplies the link. An edit in
    // progress is ended first; when it cannot end, it goes on and no editor opens. True when an
    // editor opened.
    bool EditNode(PVirtualNode Node, int Column);
    // Commits the edit in progress (EndEdit); true when there was none, false when the link
    // refused to end (the edit goes on).
    bool EndEditNode();
    // Cancels the edit in progress (CancelEdit); nothing stored.
    bool CancelEditNode();
    bool IsEditing() const { return editLink_ != nullptr; }
    PVirtualNode EditedNode() const { return editNode_; }
    int EditedColumn() const { return editColumn_; }
    // The widget an edit link places its editor on.
    QWidget* EditorParent() const;

    // --- Sorting ------------------------------------------------------------------------
    // Sorts the children of Node (nullptr: the top-level nodes) stably by OnCompareNodes.
    // Descending swaps the arguments of the comparison, so equal rows keep their order.
    void Sort(PVirtualNode Node, int Column, TSortDirection Direction);
    // Sort of every level.
    void SortTree(int Column, TSortDirection Direction);

    // --- Look ---------------------------------------------------------------------------
    TImageList* Images = nullptr; // not owned
    THintMode HintMode = THintMode::Tooltip;
    void SetColors(const TVTColors& Colors);
    const TVTColors& Colors() const { return colors_; }
    void SetGridLines(bool On);
    bool GridLines() const { return gridLines_; }
    void SetFullRowSelect(bool On);
    // Whether a click on the current cell starts editing it.
    bool EditOnClick = true;

    // --- Events -------------------------------------------------------------------------
    std::function<void(PVirtualNode Node, int Column, QString& Text)> OnGetText;
    std::function<void(PVirtualNode Node, int Column, QFont& Font, QColor& TextColor)> OnPaintText;
    std::function<void(PVirtualNode Node, int Column, int& ImageIndex)> OnGetImageIndex;
    std::function<void(PVirtualNode Node, int Column, QString& Hint)> OnGetHint;
    // The user changed the check state (click or Space); never for a state set from code.
    std::function<void(PVirtualNode Node)> OnChecked;
    std::function<void(PVirtualNode OldNode, PVirtualNode NewNode, int OldColumn, int NewColumn,
                       bool& Allowed)>
        OnFocusChanging;
    std::function<void(PVirtualNode Node, int Column)> OnFocusChanged;
    std::function<void(PVirtualNode Node1, PVirtualNode Node2, int Column, int& Result)> OnCompareNodes;
    std::function<void(int Column)> OnHeaderClick;
    // Runs when a node is first shown or looked at, and on every ReinitNode.
    std::function<void(PVirtualNode Parent, PVirtualNode Node)> OnInitNode;
    std::function<void(QPainter& Painter, PVirtualNode Node, int Column, const QRect& CellRect)>
        OnBeforeCellPaint;
    std::function<void(QPainter& Painter, PVirtualNode Node, int Column, const QRect& CellRect)>
        OnAfterCellPaint;
    std::function<void(PVirtualNode Node, int Column, bool& Allowed)> OnEditing;
    std::function<void(PVirtualNode Node, int Column, std::shared_ptr<IVTEditLink>& EditLink)> OnCreateEditor;
    std::function<void(int X, int Y)> OnMouseMove;
    std::function<void(Qt::MouseButton Button, int X, int Y)> OnMouseDown;
    // Key: the Qt key code; setting it to 0 swallows the key.
    std::function<void(int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    // Internal, for the model and the delegate.
    PVirtualNode NodeFromIndex(const QModelIndex& Index) const;
    QModelIndex IndexFromNode(PVirtualNode Node, int Column = 0) const;
    void UserToggleCheck(PVirtualNode Node);
    void EnsureInitialized() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    // Ends the edit in progress through its link (EndEdit, or CancelEdit when Cancel), giving the
    // focus back to the tree when the editor had it.
    bool FinishEditNode(bool Cancel);
    friend class TVTModel;
    void InitNode(PVirtualNode Node) const;
    void ApplyViewState(PVirtualNode Node);
    void ApplyViewStateAll();
    void ApplyHeader();
    void ApplySortIndicator();
    void Renumber(PVirtualNode Parent);
    std::vector<std::unique_ptr<TVirtualNode>>& Siblings(PVirtualNode Parent);
    const std::vector<std::unique_ptr<TVirtualNode>>& Siblings(PVirtualNode Parent) const;
    bool IsInSubtree(PVirtualNode Node, PVirtualNode Root) const;
    void ForgetNodes(PVirtualNode Root);
    // Inside an update bracket: the kept focus and selection leave a subtree that is deleted.
    void KeepStateOutside(PVirtualNode Root);
    void RestoreKeptState();
    void HeaderSectionClicked(int Section);
    void UpdateEditorBounds();

    std::vector<std::unique_ptr<TVirtualNode>> roots_;
    std::vector<TVirtualTreeColumn> columns_;
    TVTModel* model_ = nullptr;
    TVTDelegate* delegate_ = nullptr;
    QProxyStyle* style_ = nullptr;
    int updateCount_ = 0;
    mutable bool pendingInit_ = false;
    int sortColumn_ = -1;
    TSortDirection sortDirection_ = TSortDirection::Ascending;
    int defaultNodeHeight_ = 18;
    TVTColors colors_;
    bool gridLines_ = false;
    int focusEventsSuspended_ = 0;
    // What the outermost update bracket keeps: the focused node and column, the selection and
    // the scroll position (the model is reset when the bracket closes).
    struct TKeptState {
        PVirtualNode Focused = nullptr;
        PVirtualNode FocusedBefore = nullptr;
        int FocusedColumn = 0;
        std::vector<PVirtualNode> Selected;
        int VerticalScroll = 0, HorizontalScroll = 0;
    } kept_;
    std::shared_ptr<IVTEditLink> editLink_;
    PVirtualNode editNode_ = nullptr;
    int editColumn_ = -1;
    QModelIndex pressedIndex_;
    bool pressedWasCurrent_ = false;
};

// A base for edit links that place one editor widget over the edited cell. While the edit runs,
// the link watches its editor: the editor losing the keyboard focus ends the edit (the value is
// committed), Escape cancels it. Derived links create the editor in PrepareEdit and commit in
// EndEdit; their own key handling goes into EditorKeyDown.
class TBaseEditLink : public IVTEditLink {
public:
    TBaseEditLink();
    ~TBaseEditLink() override;
    TBaseEditLink(const TBaseEditLink&) = delete;
    TBaseEditLink& operator=(const TBaseEditLink&) = delete;

    // Shows the editor and gives it the keyboard focus; a drop-down list opens at once when the
    // mouse lies inside the edited cell. True.
    bool BeginEdit() override;
    // Stops watching the editor and hides it. True.
    bool CancelEdit() override;
    QRect GetBounds() const override;
    void SetBounds(const QRect& R) override;
    // The base neither prepares nor commits.
    bool PrepareEdit(TVirtualStringTree*, PVirtualNode, int) override { return false; }
    bool EndEdit() override { return false; }

    QWidget* Editor() const { return editor_; }
    TVirtualStringTree* Tree() const { return tree_; }
    PVirtualNode Node() const { return node_; }
    int Column() const { return column_; }

    // A key pressed in the editor while it is watched; true consumes it. The base cancels on
    // Escape.
    virtual bool EditorKeyDown(QKeyEvent* Event);
    // Called by the watcher when the editor lost the focus to another widget.
    void EditorFocusLost();

protected:
    // Replaces the editor (the old one is freed); the new one is hidden on the tree.
    void SetEditor(QWidget* Editor);
    void SetTarget(TVirtualStringTree* Tree, PVirtualNode Node, int Column);
    // Stops watching the editor (the link's key and focus handling ends).
    void StopWatching();
    void HideEditor();

private:
    QPointer<QWidget> editor_;
    TVirtualStringTree* tree_ = nullptr;
    PVirtualNode node_ = nullptr;
    int column_ = -1;
    TEditLinkWatcher* watcher_ = nullptr;
};

// The colours of the scheme (see ApplyTreeColors in the colour-scheme helpers) as tree colours;
// the values are the scheme's 32-bit colour values ($00BBGGRR or a system colour).
QColor ColorFromSchemeValue(int32_t Value);
