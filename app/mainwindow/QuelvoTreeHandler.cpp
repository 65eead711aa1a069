/*
 * Fills the main window's anchor list, short result and results overview trees and answers their
 * callbacks. The Bind methods install lambdas that forward each tree event to this handler, and
 * UnbindTree and the destructor remove them. The anchor list mirrors each record's check and the
 * filters' visibility into the project's anchor list and keeps the project's selected anchor in
 * step with the focused row, reporting changes through OnProjectChanged. The overview's row
 * objects are owned by FOverviewRows and rebuilt on every fill, so tree rows point into it only
 * until the next fill. Short result rows get heights fitted to their wrapped labels, with measured
 * heights cached per font.
 */
#include "app/mainwindow/QuelvoTreeHandler.h"

#include "app/core/AnchorFilter.h"
#include "app/widgets/InfoFenster.h"
#include "dataobjects/UniObject.h"
#include "platform/win/ScopeExit.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatEinstellungen.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

using namespace quelvo::app;

namespace {

// The image index of the mark on an anchor row that did not pass the layout check.
constexpr int32_t ImageErrorMark = 13;
constexpr int32_t ParameterRedrawsNothing = ParamId::NothingToRedraw;
constexpr int32_t TextAnchorListInfo = TextId::ListOfAvailableAnchorsRight;
constexpr int32_t TextOverviewInfo = TextId::DoubleClickAnAnchorTo;

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Turns the out-parameter helper into a value, so that it can also serve as
// TRowTextSource::SteelText.
std::u16string SteelText(const TUniversalObject* rec) {
    std::u16string text;
    GetAnchorSteelText(rec, text);
    return text;
}

// Gives an empty text for a null row.
std::u16string RowText(const TUniversalObject* row, int column) {
    std::u16string text;
    if (row != nullptr) row->GetWideString(column, text);
    return text;
}

// An overview row's attached object is the calculation result it shows, as set by NewRowObject; a
// null row gives null.
TUniversalObject* ResultOf(const TUniversalObject* row) {
    return row ? static_cast<TUniversalObject*>(row->AttachedObject) : nullptr;
}

} // namespace

TQuelvoTreeHandler::TQuelvoTreeHandler(TParameters* Project, QWidget* MainWindow, TExNav* Catalogue)
    : FProject(Project), FMainWindow(MainWindow), FCatalogue(Catalogue) {}

TQuelvoTreeHandler::~TQuelvoTreeHandler() {
    // The main window's trees outlive the handler: they call it no more (the overview's rows
    // keep plain pointers to row objects freed here, which nothing reads afterwards).
    if (FMainWindow != nullptr)
        for (TVirtualStringTree* tree : FMainWindow->findChildren<TVirtualStringTree*>()) UnbindTree(tree);
}

std::u16string TQuelvoTreeHandler::Text(int32_t Id) const {
    return LanguageLoader ? LanguageLoader->GetText(Id) : std::u16string();
}

// Creates an unchecked row object without a result, owned by FOverviewRows and pointing at Result.
// The pointer stays valid until FOverviewRows is cleared by the next FillResultOverview or by the
// destructor.
TUniversalObject* TQuelvoTreeHandler::NewRowObject(TUniversalObject* Result) {
    FOverviewRows.push_back(std::make_unique<TUniversalObject>(0, 0, 0, 0, 0, std::string(), nullptr));
    TUniversalObject* row = FOverviewRows.back().get();
    row->AttachedObject = Result;
    row->SetChecked(false);
    row->SetHasResult(false);
    return row;
}

// ---- event forwarding ------------------------------------------------------------------------

void TQuelvoTreeHandler::BindAnchorTree(TVirtualStringTree* Tree) {
    // Each lambda holds the handler and the tree and stays on the tree until UnbindTree clears it.
    Tree->OnGetText = [this, Tree](PVirtualNode N, int C, QString& T) { AnchorGetText(Tree, N, C, T); };
    Tree->OnGetImageIndex = [this, Tree](PVirtualNode N, int C, int& I) {
        AnchorGetImageIndex(Tree, N, C, I);
    };
    Tree->OnGetHint = [this, Tree](PVirtualNode N, int C, QString& H) { AnchorGetHint(Tree, N, C, H); };
    Tree->OnMouseMove = [this, Tree](int X, int Y) { AnchorMouseMove(Tree, X, Y); };
    Tree->OnCompareNodes = [this, Tree](PVirtualNode A, PVirtualNode B, int C, int& R) {
        AnchorCompareNodes(Tree, A, B, C, R);
    };
    Tree->OnHeaderClick = [this, Tree](int C) { AnchorHeaderClick(Tree, C); };
    Tree->OnChecked = [this, Tree](PVirtualNode N) { AnchorChecked(Tree, N); };
    Tree->OnFocusChanged = [this, Tree](PVirtualNode N, int) { AnchorFocusChanged(Tree, N); };
}

void TQuelvoTreeHandler::BindShortResultTree(TVirtualStringTree* Tree) {
    // The paint callback only sets the font, bold for top-level rows; it leaves the colour alone.
    Tree->OnGetText = [this, Tree](PVirtualNode N, int C, QString& T) { ShortResultGetText(Tree, N, C, T); };
    Tree->OnGetImageIndex = [this, Tree](PVirtualNode N, int C, int& I) {
        ShortResultGetImageIndex(Tree, N, C, I);
    };
    Tree->OnPaintText = [this, Tree](PVirtualNode N, int, QFont& F, QColor&) {
        ShortResultPaintText(Tree, N, F);
    };
}

void TQuelvoTreeHandler::BindOverviewTree(TVirtualStringTree* Tree) {
    Tree->OnGetText = [this, Tree](PVirtualNode N, int C, QString& T) { OverviewGetText(Tree, N, C, T); };
    Tree->OnGetImageIndex = [this, Tree](PVirtualNode N, int C, int& I) {
        OverviewGetImageIndex(Tree, N, C, I);
    };
    Tree->OnPaintText = [this, Tree](PVirtualNode N, int, QFont&, QColor& Color) {
        OverviewPaintText(Tree, N, Color);
    };
    Tree->OnCompareNodes = [this, Tree](PVirtualNode A, PVirtualNode B, int C, int& R) {
        OverviewCompareNodes(Tree, A, B, C, R);
    };
    Tree->OnHeaderClick = [this, Tree](int C) { OverviewHeaderClick(Tree, C); };
    Tree->OnFocusChanged = [this, Tree](PVirtualNode N, int) { OverviewFocusChanged(Tree, N); };
    // A row that was not calculated says why, with the cause, in every cell's tooltip; the other
    // rows show a cell's text where it is cut.
    Tree->OnGetHint = [Tree](PVirtualNode N, int, QString& H) {
        const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(N);
        if (data != nullptr && data->Row != nullptr && !OverviewHint(*data->Row).empty())
            H = Q(OverviewHint(*data->Row));
    };
    // As the mouse moves, the tree switches to the full hint over a row that has a reason text and
    // to the ordinary tooltip otherwise.
    Tree->OnMouseMove = [Tree](int X, int Y) {
        const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Tree->GetNodeAt(X, Y));
        Tree->HintMode = data != nullptr && data->Row != nullptr && !OverviewHint(*data->Row).empty()
                             ? THintMode::Hint
                             : THintMode::Tooltip;
    };
    // The double click is a Qt signal rather than a tree callback, so UnbindTree disconnects it
    // separately.
    QObject::connect(Tree, &QAbstractItemView::doubleClicked, Tree, [this, Tree](const QModelIndex& index) {
        OverviewDoubleClick(Tree, Tree->NodeFromIndex(index));
    });
}

// Clears every callback that any Bind method sets, and more, so one call serves each of the three
// trees.
void TQuelvoTreeHandler::UnbindTree(TVirtualStringTree* Tree) {
    if (Tree == nullptr) return;
    Tree->OnGetText = nullptr;
    Tree->OnPaintText = nullptr;
    Tree->OnGetImageIndex = nullptr;
    Tree->OnGetHint = nullptr;
    Tree->OnChecked = nullptr;
    Tree->OnFocusChanging = nullptr;
    Tree->OnFocusChanged = nullptr;
    Tree->OnCompareNodes = nullptr;
    Tree->OnHeaderClick = nullptr;
    Tree->OnInitNode = nullptr;
    Tree->OnBeforeCellPaint = nullptr;
    Tree->OnAfterCellPaint = nullptr;
    Tree->OnEditing = nullptr;
    Tree->OnCreateEditor = nullptr;
    Tree->OnMouseMove = nullptr;
    Tree->OnMouseDown = nullptr;
    Tree->OnKeyDown = nullptr;
    QObject::disconnect(Tree, &QAbstractItemView::doubleClicked, nullptr, nullptr);
}

// A click on the column already sorted ascending sorts it descending; any other click sorts
// ascending. For example, three clicks on column 2 give ascending, then descending, then
// ascending.
void TQuelvoTreeHandler::HeaderClickSort(TVirtualStringTree* Tree, int Column) {
    if (Tree == nullptr) return;
    const TSortDirection direction =
        Column == Tree->SortColumn() && Tree->SortDirection() == TSortDirection::Ascending
            ? TSortDirection::Descending
            : TSortDirection::Ascending;
    Tree->SetSortColumn(Column);
    Tree->SetSortDirection(direction);
    Tree->Sort(nullptr, Column, direction);
}

// ---- anchor list -----------------------------------------------------------------------------

void TQuelvoTreeHandler::FillAnchorList(TVirtualStringTree* Tree) {
    if (Tree == nullptr) return;
    // A new fill forgets any anchor hidden by an earlier filter.
    FAnchorHiddenByFilter = nullptr;
    Tree->BeginUpdate();
    {
        // EndUpdate runs when the block ends, after the filter and the sort, even if a step
        // throws.
        const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
        Tree->Clear();
        const TUniversalList& anchors = FCatalogue->Anchors();
        for (int32_t i = 0; i < anchors.Count(); ++i) {
            TUniversalObject* rec = anchors.Items(i);
            PVirtualNode node = Tree->AddChild(nullptr);
            TAnchorNodeData data;
            data.Record = rec;
            data.Name = GetAnchorName(rec);
            data.Type = GetAnchorType(rec);
            data.Size = GetAnchorSizeText(rec);
            data.Steel = SteelText(rec);
            Tree->SetNodeData(node, std::move(data));
            Tree->SetCheckType(node, TCheckType::CheckBox);
            // Each row's check starts from its record's own checked flag.
            Tree->SetCheckState(node, rec->IsChecked() ? TCheckState::Checked : TCheckState::Unchecked);
        }
        ApplyAnchorFilter(Tree);
        // Rows start sorted by the name column, ascending.
        Tree->Sort(nullptr, 0, TSortDirection::Ascending);
    }
}

// Shows or hides each anchor row by the project's filters and writes into the project's anchor
// list whether the anchor is both checked and shown. A hidden selected anchor loses the project's
// selection, and its record is remembered in FAnchorHiddenByFilter so that it can be selected
// again.
void TQuelvoTreeHandler::ApplyAnchorFilter(TVirtualStringTree* Tree) {
    if (Tree == nullptr) return;
    {
        // The bracket keeps the focused row, or hands the focus to the next shown row when the
        // filter hides it.
        Tree->BeginUpdate();
        const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
        for (PVirtualNode node : Tree->Children(nullptr)) {
            TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node);
            if (data == nullptr) continue;
            TUniversalObject* rec = data->Record;
            const bool visible = AnchorVisibleByFilters(rec, *FProject);
            Tree->SetVisible(node, visible);
            if (rec == FProject->SelectedAnchor && !visible) {
                FAnchorHiddenByFilter = rec;
                FProject->SelectedAnchor = nullptr;
                FProject->SelectedCaseOk = false;
                if (OnProjectChanged) OnProjectChanged(0);
            }
            // Only anchors that are checked and shown belong to the list.
            SetAnchorInList(rec, rec->IsChecked() && visible);
        }
    }
    // A filter that hid the selected anchor with every other row: when rows come back, the anchor
    // is selected again, or the first shown row while it stays hidden.
    if (FAnchorHiddenByFilter == nullptr || FProject->SelectedAnchor != nullptr) return;
    // FindAnchorNode finds only a shown row, so an anchor still hidden gives null and the first
    // shown row is taken instead. With no shown row nothing is selected and the record stays
    // remembered; a selection goes through AnchorFocusChanged, which forgets it.
    PVirtualNode row = FindAnchorNode(Tree, FAnchorHiddenByFilter);
    for (PVirtualNode node : Tree->Children(nullptr))
        if (row == nullptr && Tree->IsVisible(node)) row = node;
    if (const TAnchorNodeData* data = row ? Tree->GetNodeData<TAnchorNodeData>(row) : nullptr)
        SelectAnchor(Tree, data->Record);
}

// Rows whose record has Key equal to 1 are shown or hidden as asked. A second pass, after all
// visibility is settled, sets every row's membership in the project's list from its check and
// visibility.
void TQuelvoTreeHandler::ShowCustomAnchors(TVirtualStringTree* Tree, bool Show) {
    if (Tree == nullptr) return;
    const std::vector<PVirtualNode> rows = Tree->Children(nullptr);
    for (PVirtualNode node : rows) {
        const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node);
        if (data != nullptr && data->Record->Key == 1) Tree->SetVisible(node, Show);
    }
    for (PVirtualNode node : rows)
        if (const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node))
            SetAnchorInList(data->Record, data->Record->IsChecked() && Tree->IsVisible(node));
}

// Only shown rows are checked or unchecked, and hidden ones keep their state; the filter pass then
// writes the list membership. This method itself does not mark the project modified.
void TQuelvoTreeHandler::CheckAllAnchors(TVirtualStringTree* Tree, bool Checked) {
    if (Tree == nullptr) return;
    Tree->BeginUpdate();
    for (PVirtualNode node : Tree->Children(nullptr)) {
        TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node);
        if (data == nullptr || !Tree->IsVisible(node)) continue;
        Tree->SetCheckState(node, Checked ? TCheckState::Checked : TCheckState::Unchecked);
        data->Record->SetChecked(Checked);
    }
    Tree->EndUpdate();
    ApplyAnchorFilter(Tree);
}

// True only when some row of the record, shown or hidden, has its Passed flag set.
bool TQuelvoTreeHandler::AnchorPassedLayoutCheck(TVirtualStringTree* Tree,
                                                 const TUniversalObject* Record) const {
    if (Tree == nullptr) return false;
    for (PVirtualNode node : Tree->Children(nullptr)) {
        const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node);
        if (data != nullptr && data->Record == Record && data->Passed) return true;
    }
    return false;
}

// Only a shown row is found; a hidden row counts as absent.
PVirtualNode TQuelvoTreeHandler::FindAnchorNode(TVirtualStringTree* Tree,
                                                const TUniversalObject* Record) const {
    if (Tree == nullptr || Record == nullptr) return nullptr;
    for (PVirtualNode node : Tree->Children(nullptr)) {
        const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(node);
        if (data != nullptr && data->Record == Record && Tree->IsVisible(node)) return node;
    }
    return nullptr;
}

// Focuses, selects and scrolls to the record's shown row and applies it to the project as a focus
// change would; a record without a shown row changes nothing.
void TQuelvoTreeHandler::SelectAnchor(TVirtualStringTree* Tree, TUniversalObject* Record) {
    PVirtualNode node = FindAnchorNode(Tree, Record);
    if (node == nullptr) return;
    Tree->SetFocusedNode(node, false);
    Tree->ClearSelection();
    Tree->SetSelected(node, true);
    AnchorFocusChanged(Tree, node);
    Tree->ScrollIntoView(node, false);
}

// The text stays empty when the record has no shown row.
void TQuelvoTreeHandler::GetAnchorLayoutMessage(TVirtualStringTree* Tree, const TUniversalObject* Record,
                                                std::u16string& Text) const {
    Text.clear();
    PVirtualNode node = FindAnchorNode(Tree, Record);
    if (const TAnchorNodeData* data = Tree ? Tree->GetNodeData<TAnchorNodeData>(node) : nullptr)
        Text = data->LayoutMessage;
}

void TQuelvoTreeHandler::AnchorGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                       QString& Text) const {
    const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Node);
    Text.clear();
    if (data == nullptr) return;
    switch (Column) {
    case 0:
        Text = Q(data->Name);
        break;
    case 1:
        Text = Q(data->Type);
        break;
    case 2:
        Text = Q(data->Size);
        break;
    case 3:
        Text = Q(data->Steel);
        break;
    default:
        break;
    }
}

// -1 means no image. Only column 0 of a row that failed the layout check gets the error mark.
void TQuelvoTreeHandler::AnchorGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                             int& ImageIndex) const {
    ImageIndex = -1;
    const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Node);
    if (Column == 0 && data != nullptr && !data->Passed) ImageIndex = ImageErrorMark;
}

// A failed row shows its layout message as the hint of every column; any other row shows the
// cell's own text.
void TQuelvoTreeHandler::AnchorGetHint(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                       QString& Hint) const {
    const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Node);
    if (data != nullptr && !data->Passed)
        Hint = Q(data->LayoutMessage);
    else
        Hint = Tree->Text(Node, Column);
}

// The hint mode follows the row under the mouse: the full hint over a failed row, the tooltip
// otherwise, also over empty space.
void TQuelvoTreeHandler::AnchorMouseMove(TVirtualStringTree* Tree, int X, int Y) const {
    const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Tree->GetNodeAt(X, Y));
    Tree->HintMode = data != nullptr && !data->Passed ? THintMode::Hint : THintMode::Tooltip;
}

// Compares the shown texts by the locale's collation; columns outside 0 to 3 compare equal.
void TQuelvoTreeHandler::AnchorCompareNodes(TVirtualStringTree* Tree, PVirtualNode Node1, PVirtualNode Node2,
                                            int Column, int& Result) const {
    Result = 0;
    if (Column < 0 || Column > 3) return;
    QString a, b;
    AnchorGetText(Tree, Node1, Column, a);
    AnchorGetText(Tree, Node2, Column, b);
    Result = QString::localeAwareCompare(a, b);
}

void TQuelvoTreeHandler::AnchorHeaderClick(TVirtualStringTree* Tree, int Column) {
    HeaderClickSort(Tree, Column);
}

// A check click updates the record and the project's list, where only shown rows count, and
// unchecking the selected anchor clears the selection. Every check change marks the project
// modified and is reported.
void TQuelvoTreeHandler::AnchorChecked(TVirtualStringTree* Tree, PVirtualNode Node) {
    TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Node);
    if (data == nullptr) return;
    const bool checked = Tree->Checked(Node);
    data->Record->SetChecked(checked);
    SetAnchorInList(data->Record, checked && Tree->IsVisible(Node));
    if (data->Record == FProject->SelectedAnchor && !checked) {
        FProject->SelectedAnchor = nullptr;
        FProject->SelectedCaseOk = false;
    }
    FProject->LastChangedParameter = ParameterRedrawsNothing;
    FProject->SetModified(true);
    if (OnProjectChanged) OnProjectChanged(0);
}

// Any row with data forgets the remembered hidden anchor, even when it is already selected. Only a
// different record changes the project's selection and resets SelectedCaseOk; the info text is
// shown in every case.
void TQuelvoTreeHandler::AnchorFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node) {
    const TAnchorNodeData* data = Tree->GetNodeData<TAnchorNodeData>(Node);
    if (data != nullptr) FAnchorHiddenByFilter = nullptr;
    if (data != nullptr && data->Record != FProject->SelectedAnchor) {
        FProject->SelectedAnchor = data->Record;
        FProject->SelectedCaseOk = false;
        if (OnProjectChanged) OnProjectChanged(0);
    }
    ShowInfo(Q(Text(TextAnchorListInfo)));
}

// ---- short result ----------------------------------------------------------------------------

namespace {

// Adds the rows depth first, with each row's children under it.
void AddShortResultRows(TVirtualStringTree* Tree, PVirtualNode Parent,
                        const std::vector<TShortResultRow>& Rows) {
    for (const TShortResultRow& row : Rows) {
        PVirtualNode node = Tree->AddChild(Parent);
        Tree->SetNodeData(node, TShortResultNodeData{row.Label, row.Value, row.Image});
        // A heading (no value, no mark) takes the whole row.
        Tree->SetFirstColumnSpanned(node, row.Value.empty() && row.Image < 0);
        AddShortResultRows(Tree, node, row.Children);
    }
}

} // namespace

// Rebuilds the short result from the selected case, widens the value column to fit its contents
// and fits the label rows' heights; OnShortResultShown is called last.
void TQuelvoTreeHandler::FillShortResult(TVirtualStringTree* Tree) {
    if (Tree == nullptr) return;
    TRowTextSource texts;
    texts.Text = [this](int32_t id) { return Text(id); };
    // The rows of a calculated case only: a failed calculation leaves nothing to mark as passed.
    const std::vector<TShortResultRow> rows =
        FProject->SelectedCaseOk ? BuildShortResultRows(*FProject, texts) : std::vector<TShortResultRow>();
    {
        // The columns' resizes while the rows are rebuilt fit nothing: the rows are fitted below,
        // once, at the columns' final widths.
        FFittingShortResult = true;
        // While the flag is raised, FitShortResultRows, which the column resizes call, returns at
        // once; the guard lowers the flag even on an exception.
        const TScopeExit fitted([this] { FFittingShortResult = false; });
        Tree->BeginUpdate();
        const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
        Tree->Clear();
        AddShortResultRows(Tree, nullptr, rows);
        Tree->FullExpand();
        // The new rows get their heights at the label column's present width before the view
        // lays them out: when the width stays, the fitting below changes nothing.
        SetShortResultRowHeights(Tree, 0);
    }
    // The values are read in full and the mark column keeps its width; the labels take the
    // room that is left, wrapped where they need more (FitShortResultRows).
    if (Tree->ColumnCount() > 1) {
        FFittingShortResult = true;
        const TScopeExit fitted([this] { FFittingShortResult = false; });
        // The value column never shrinks: it becomes the wider of its old width and its content
        // width plus 8. Old 120 with contents 90 gives 120; contents 130 gives 138.
        const int width = Tree->ColumnWidth(1);
        Tree->resizeColumnToContents(1);
        Tree->SetColumnWidth(1, std::max(width, Tree->header()->sectionSize(1) + 8));
    }
    // Runs with the flag lowered again, so the fitting at the final widths does take place.
    FitShortResultRows(Tree);
    if (OnShortResultShown) OnShortResultShown();
}

// Refits the rows for a new label column width, but does nothing while the tree is updating or a
// fit is under way. A negative width means no growth; otherwise growth is the new width less the
// section's present width, so 300 against 260 gives 40.
void TQuelvoTreeHandler::FitShortResultRows(TVirtualStringTree* Tree, int LabelColumnWidth) {
    if (Tree == nullptr || Tree->IsUpdating() || FFittingShortResult) return;
    FFittingShortResult = true;
    const TScopeExit done([this] { FFittingShortResult = false; });
    SetShortResultRowHeights(Tree,
                             LabelColumnWidth < 0 ? 0 : LabelColumnWidth - Tree->header()->sectionSize(0));
}

// Measures each row's label at the cell width plus LabelColumnGrowth, in the font the row is
// painted with, and caches the heights by text, width and boldness.
void TQuelvoTreeHandler::SetShortResultRowHeights(TVirtualStringTree* Tree, int LabelColumnGrowth) {
    // A label wider than its cell wraps: its row is as high as its lines (the view wraps them).
    Tree->setWordWrap(true);
    const QFont base = Tree->font();
    const int line = Tree->DefaultNodeHeight();
    const QString fontKey = base.key() + QLatin1Char('/') + QString::number(line);
    // The cache is emptied when the font key or the default line height changes, or when it grows
    // past 1024 entries, which bounds its size.
    if (fontKey != FShortResultFitFont || FShortResultHeights.size() > 1024) {
        FShortResultHeights.clear();
        FShortResultFitFont = fontKey;
    }
    // The label's cell as the view lays it out (with the growth of the label column the header
    // is making), less the text's margins; read without laying the rows out.
    const int margin = Tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Tree) + 1;
    // Every height first, then set together: a height set schedules one layout of the rows for
    // them all, and a row whose height stays schedules none.
    std::vector<std::pair<PVirtualNode, int>> heights;
    for (PVirtualNode n = Tree->GetFirst(); n; n = Tree->GetNext(n)) {
        // For example, a cell of 200 with growth 40 and margin 3 gives the text 234 pixels.
        const int width = Tree->CellWidth(n, 0) + LabelColumnGrowth - 2 * margin;
        // A cell without room for its text past the margins shows none: one line, whatever
        // height the row had at an earlier width or in an earlier font.
        if (width <= 0) {
            heights.emplace_back(n, line);
            continue;
        }
        QFont font = base;
        // Applies the row's painted font, bold for top-level rows, so that the measurement matches
        // what is drawn.
        ShortResultPaintText(Tree, n, font);
        const QString text = Tree->Text(n, 0);
        const TShortResultFitKey key{text, width, font.bold()};
        auto known = FShortResultHeights.find(key);
        if (known == FShortResultHeights.end()) {
            // The lines and the row's padding above a line of text, at least one line: a font
            // higher than the row's default line gets rows as high as its lines.
            const QFontMetrics metrics(font);
            // The text's height when wrapped at the width; QWIDGETSIZE_MAX leaves the height
            // unbounded.
            const QRect lines =
                metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
            // The height is the wrapped lines plus the row's padding over one line, and at least
            // one line. With a line of 20, a font height of 16 and two lines measuring 32, the row
            // is 32 + 4 = 36.
            known = FShortResultHeights
                        .emplace(key, std::max(line, lines.height() + std::max(0, line - metrics.height())))
                        .first;
        }
        heights.emplace_back(n, known->second);
    }
    for (const auto& [node, height] : heights) Tree->SetNodeHeight(node, height);
}

void TQuelvoTreeHandler::ShortResultGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                            QString& Text) const {
    const TShortResultNodeData* data = Tree->GetNodeData<TShortResultNodeData>(Node);
    Text.clear();
    if (data == nullptr) return;
    if (Column == 0) Text = Q(data->Label);
    if (Column == 1) Text = Q(data->Value);
    // Column 2 shows only its image, with a single space as its text.
    if (Column == 2) Text = QStringLiteral(" ");
}

void TQuelvoTreeHandler::ShortResultGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                                  int& ImageIndex) const {
    const TShortResultNodeData* data = Tree->GetNodeData<TShortResultNodeData>(Node);
    // Other columns leave ImageIndex as it was.
    if (Column == 2 && data != nullptr) ImageIndex = data->Image;
}

void TQuelvoTreeHandler::ShortResultPaintText(TVirtualStringTree* Tree, PVirtualNode Node,
                                              QFont& Font) const {
    // Top-level rows are bold and deeper rows regular.
    Font.setBold(Tree->GetNodeLevel(Node) == 0);
}

// ---- results overview ------------------------------------------------------------------------

void TQuelvoTreeHandler::FillResultOverview(TVirtualStringTree* Tree, const TCalcRunOutcome* Outcome) {
    if (Tree == nullptr) return;
    TRowTextSource texts;
    texts.Text = [this](int32_t id) { return Text(id); };
    texts.SteelText = SteelText;
    Tree->BeginUpdate();
    {
        const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
        Tree->Clear();
        // The old row objects are freed only after the tree is cleared, because the old nodes
        // point at them.
        FOverviewRows.clear();
        const std::vector<TOverviewRow> rows = BuildOverviewRows(*FProject, *FCatalogue, Outcome, texts);
        for (const TOverviewRow& row : rows) {
            TUniversalObject* object = NewRowObject(row.Result);
            // Each column's text goes into the row object's string at the same index, where
            // OverviewGetText reads it back.
            for (int c = 0; c < OverviewColumns; ++c)
                object->SetWideString(row.Texts[static_cast<size_t>(c)], c);
            SetOverviewNumbers(*object, row);
            SetOverviewHint(*object, row);
            // The checked flag carries whether the anchor is acceptable, and it chooses the pass
            // or fail image and the green or red text.
            object->SetChecked(row.Acceptable);
            object->SetHasResult(row.HasResult);
            PVirtualNode node = Tree->AddChild(nullptr);
            Tree->SetNodeData(node, TOverviewNodeData{object});
            // Each message becomes a child row whose object holds only the text in column 6 and
            // shares the parent's result, so focusing it loads the same case. Its object is
            // unchecked, so its text is red.
            for (const std::u16string& message : row.Messages) {
                TUniversalObject* child = NewRowObject(row.Result);
                child->SetWideString(message, 6);
                Tree->SetNodeData(Tree->AddChild(node), TOverviewNodeData{child});
            }
            if (!row.Messages.empty()) Tree->SetExpanded(node, true);
        }
        // Column 5 is recorded as sorted ascending before HeaderClickSort, which therefore sorts
        // it descending.
        Tree->SetSortColumn(5);
        Tree->SetSortDirection(TSortDirection::Ascending);
        HeaderClickSort(Tree, 5);
    }
    // Every column at least as wide as its header text (after the bracket, whose end resets
    // the header's sections).
    const QFontMetrics metrics(Tree->header()->font());
    for (int c = 0; c < Tree->ColumnCount(); ++c) {
        // The minimum is the header text's width plus 17 pixels, so a 60-pixel text gives 77.
        const int minimum = metrics.horizontalAdvance(Tree->Column(c).Text) + 4 + 10 + 3;
        Tree->SetColumnWidth(c, std::max(Tree->ColumnWidth(c), minimum));
    }
}

// Finds the first shown top-level row whose result has the selected anchor's Id. It gives null
// without an overview tree or a selection.
PVirtualNode TQuelvoTreeHandler::FindSelectedOverviewRow() const {
    if (OverviewTree == nullptr || FProject->SelectedAnchor == nullptr) return nullptr;
    for (PVirtualNode node : OverviewTree->Children(nullptr)) {
        const TOverviewNodeData* data = OverviewTree->GetNodeData<TOverviewNodeData>(node);
        const TUniversalObject* result = data ? ResultOf(data->Row) : nullptr;
        if (result != nullptr && OverviewTree->IsVisible(node) && result->Id == FProject->SelectedAnchor->Id)
            return node;
    }
    return nullptr;
}

void TQuelvoTreeHandler::OverviewGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                         QString& Text) const {
    const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Node);
    Text = data ? Q(RowText(data->Row, Column)) : QString();
}

void TQuelvoTreeHandler::OverviewGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                               int& ImageIndex) const {
    const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Node);
    // Only top-level rows get a mark in column 0; message rows get none.
    if (Column != 0 || data == nullptr || data->Row == nullptr || Tree->GetNodeLevel(Node) != 0) return;
    ImageIndex = data->Row->IsChecked() ? ImagePass : ImageFail;
}

void TQuelvoTreeHandler::OverviewPaintText(TVirtualStringTree* Tree, PVirtualNode Node,
                                           QColor& TextColor) const {
    const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Node);
    // A selected row keeps the selection's colours.
    if (data == nullptr || data->Row == nullptr || Tree->Selected(Node)) return;
    TextColor = data->Row->IsChecked() ? QColor(0, 128, 0) : QColor(255, 0, 0);
}

void TQuelvoTreeHandler::OverviewCompareNodes(TVirtualStringTree* Tree, PVirtualNode Node1,
                                              PVirtualNode Node2, int Column, int& Result) const {
    Result = 0;
    const TOverviewNodeData* a = Tree->GetNodeData<TOverviewNodeData>(Node1);
    const TOverviewNodeData* b = Tree->GetNodeData<TOverviewNodeData>(Node2);
    if (a == nullptr || b == nullptr || a->Row == nullptr || b->Row == nullptr) return;
    // Number columns compare their stored numbers through CompareOverviewNumbers, which is told
    // the sort direction. Other columns in range compare their text by locale, and any other
    // column compares equal.
    if (IsOverviewNumberColumn(Column))
        Result = CompareOverviewNumbers(OverviewNumber(*a->Row, Column), OverviewNumber(*b->Row, Column),
                                        Tree->SortDirection() == TSortDirection::Descending);
    else if (Column >= 0 && Column < OverviewColumns)
        Result = QString::localeAwareCompare(Q(RowText(a->Row, Column)), Q(RowText(b->Row, Column)));
}

void TQuelvoTreeHandler::OverviewHeaderClick(TVirtualStringTree* Tree, int Column) {
    HeaderClickSort(Tree, Column);
}

// Focusing a row whose result has children loads its case into the project and selects its anchor
// in the list. The anchor is looked up by the Id of the result's record copy when there is one,
// and otherwise by the result's own Id.
void TQuelvoTreeHandler::OverviewFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node) {
    const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Node);
    TUniversalObject* result = data ? ResultOf(data->Row) : nullptr;
    if (result == nullptr || !result->HasChildren()) return;
    const TUniversalObject* copy = ResultRecordCopy(*result);
    TUniversalObject* anchor = FCatalogue->Anchors().FindById(copy ? copy->Id : result->Id, 0, true);
    if (HasCaseGroup(*result))
        if (const TUniversalObject* caseObject = ResultCaseObject(*result))
            if (caseObject->ChildList() != nullptr) FProject->AssignFrom(*caseObject->ChildList());
    if (OnGetAnchorTree) {
        TVirtualStringTree* anchors = OnGetAnchorTree();
        // FindAnchorNode needs a shown row, so an anchor hidden by the filters takes the else
        // branch.
        if (FindAnchorNode(anchors, anchor) != nullptr) {
            SelectAnchor(anchors, anchor);
        } else if (FProject->SelectedAnchor != nullptr) {
            // The list no longer shows that anchor: nothing stays selected that the case does not show.
            FProject->SelectedAnchor = nullptr;
            FProject->SelectedCaseOk = false;
            if (OnProjectChanged) OnProjectChanged(0);
        }
    }
    // The info text is shown only while the settings enable the info window.
    if (FProject->Settings->GetInfoWindowEnabled()) ShowInfo(Q(Text(TextOverviewInfo)));
}

void TQuelvoTreeHandler::OverviewDoubleClick(TVirtualStringTree* Tree, PVirtualNode Node) {
    const TOverviewNodeData* data = Tree->GetNodeData<TOverviewNodeData>(Node);
    // Message rows also reach OnShowRowResult, each with its own row object.
    if (data != nullptr && data->Row != nullptr && OnShowRowResult) OnShowRowResult(data->Row);
}
