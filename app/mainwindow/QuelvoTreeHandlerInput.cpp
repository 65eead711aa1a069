// The tree handler's input trees: the geometry tree and the load tree, their nodes from the
// node table, their texts, check boxes, in-place editors, pictures and key navigation, and the
// small dialogs behind their check boxes.

#include "app/mainwindow/QuelvoTreeHandler.h"

#include "app/core/InputNodes.h"
#include "app/core/LayoutGroups.h"
#include "app/dialogs/BewehrungRB03Form.h"
#include "app/dialogs/DuebelbiegungForm.h"
#include "app/dialogs/DurchgangslochForm.h"
#include "app/dialogs/FlaechenbewehrungForm.h"
#include "app/dialogs/InputDialogs.h"
#include "app/dialogs/Randbewehrung.h"
#include "app/mainwindow/QuelvoEditors.h"
#include "app/widgets/InfoFenster.h"
#include "dataobjects/UniErrors.h"
#include "platform/win/ScopeExit.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/ui/PictureHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>

#include <map>
#include <vector>

namespace {

// Node data of an input node, or null when there is no tree; every handler below starts here and
// returns early on null.
TInputNodeData* InputData(TVirtualStringTree* Tree, PVirtualNode Node) {
    return Tree ? Tree->GetNodeData<TInputNodeData>(Node) : nullptr;
}

// Fills the area of the colour at (x, y) that is connected to it with Color.
void FloodFill(QImage& image, int x, int y, QRgb color) {
    // The fill is four-connected and uses an explicit stack instead of recursion. A start outside
    // the image does nothing, so a null picture, whose rectangle is empty, is left alone.
    if (!image.rect().contains(x, y)) return;
    const QRgb from = image.pixel(x, y);
    // Without this check the loop would never end: refilled pixels would still match the start
    // colour and be pushed again and again.
    if (from == color) return;
    std::vector<QPoint> stack{QPoint(x, y)};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!image.rect().contains(p) || image.pixel(p) != from) continue;
        image.setPixel(p, color);
        stack.push_back(p + QPoint(1, 0));
        stack.push_back(p + QPoint(-1, 0));
        stack.push_back(p + QPoint(0, 1));
        stack.push_back(p + QPoint(0, -1));
    }
}

// A node takes part in Up, Down and Enter navigation when either its check box or its value can be
// edited.
bool IsEditable(const TInputNodeData* data) {
    return data && (data->CheckEditable || data->ValueEditable);
}

} // namespace

// ---- binding, filling, finding ----------------------------------------------------------------

void TQuelvoTreeHandler::BindInputTree(TVirtualStringTree* Tree) {
    // Each lambda captures the tree, so one handler serves both the geometry tree and the load
    // tree and knows which of them fired.
    if (!Tree) return;
    Tree->OnGetText = [this, Tree](PVirtualNode N, int C, QString& T) { InputGetText(Tree, N, C, T); };
    Tree->OnInitNode = [this, Tree](PVirtualNode, PVirtualNode N) { InputInitNode(Tree, N); };
    Tree->OnChecked = [this, Tree](PVirtualNode N) { InputChecked(Tree, N); };
    Tree->OnEditing = [this, Tree](PVirtualNode N, int C, bool& A) { InputEditing(Tree, N, C, A); };
    Tree->OnCreateEditor = [this, Tree](PVirtualNode N, int C, std::shared_ptr<IVTEditLink>& L) {
        // The link is emptied first, so it holds only what InputCreateEditor sets for this cell.
        L.reset();
        InputCreateEditor(Tree, N, C, L);
    };
    Tree->OnFocusChanging = [this, Tree](PVirtualNode, PVirtualNode N, int, int, bool&) {
        InputFocusChanging(Tree, N);
    };
    Tree->OnFocusChanged = [this, Tree](PVirtualNode N, int C) { InputFocusChanged(Tree, N, C); };
    Tree->OnGetHint = [this, Tree](PVirtualNode N, int C, QString& H) { InputGetHint(Tree, N, C, H); };
    Tree->OnMouseMove = [this, Tree](int X, int Y) { InputMouseMove(Tree, X, Y); };
    Tree->OnGetImageIndex = [this, Tree](PVirtualNode N, int C, int& I) {
        InputGetImageIndex(Tree, N, C, I);
    };
    Tree->OnPaintText = [this, Tree](PVirtualNode N, int, QFont& F, QColor&) { InputPaintText(Tree, N, F); };
    Tree->OnBeforeCellPaint = [this, Tree](QPainter& P, PVirtualNode N, int C, const QRect& R) {
        InputBeforeCellPaint(Tree, P, N, C, R);
    };
    Tree->OnAfterCellPaint = [this, Tree](QPainter& P, PVirtualNode N, int C, const QRect& R) {
        InputAfterCellPaint(Tree, P, N, C, R);
    };
    Tree->OnKeyDown = [this, Tree](int& Key, Qt::KeyboardModifiers Shift) { InputKeyDown(Tree, Key, Shift); };
    // A single click opens the editor, so no double click is needed.
    Tree->EditOnClick = true;
}

namespace {

// Walks the node table in its order and keeps a map from each definition's Id to its node. A
// parent must come earlier in the table; if its Id has not been seen yet, the node becomes a
// top-level node.
void FillInputTree(TQuelvoTreeHandler& handler, TVirtualStringTree* Tree, TInputTree which,
                   const std::function<std::u16string(int32_t)>& text) {
    if (!Tree) return;
    Tree->BeginUpdate();
    {
        // EndUpdate runs on every way out of this scope, including an exception, so the tree never
        // stays locked in an update.
        const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
        Tree->Clear();
        std::map<int32_t, PVirtualNode> nodes;
        for (const TInputNodeDef& def : InputNodeTable()) {
            if (def.Tree != which) continue;
            const auto parent = nodes.find(def.Parent);
            // Every node starts unchecked. Its info text is looked up only when the definition has
            // an Info id, and stays empty for id 0.
            PVirtualNode node = handler.AddInputNode(Tree, parent == nodes.end() ? nullptr : parent->second,
                                                     def.Id, def.GeometryFlag, def.LoadFlag, def.Flags,
                                                     def.CheckEditable(), def.ValueEditable(), def.Unit,
                                                     false, def.Info ? text(def.Info) : std::u16string());
            // Rows without value columns let their label run across the whole row.
            Tree->SetFirstColumnSpanned(node, !def.HasValueColumns());
            // A duplicate Id replaces the earlier map entry, so later children hang under the last
            // node with that Id.
            nodes[def.Id] = node;
        }
        Tree->FullExpand();
    }
}

} // namespace

void TQuelvoTreeHandler::FillGeometryTree(TVirtualStringTree* Tree) {
    // The geometry and load trees share one filler and differ only in which table rows they take.
    FillInputTree(*this, Tree, TInputTree::Geometry, [this](int32_t id) { return Text(id); });
}

void TQuelvoTreeHandler::FillLoadTree(TVirtualStringTree* Tree) {
    FillInputTree(*this, Tree, TInputTree::Loads, [this](int32_t id) { return Text(id); });
}

void TQuelvoTreeHandler::ReinitInputTree(TVirtualStringTree* Tree) {
    // Re-initialises every node from the root, recursively, so InputInitNode recomputes check
    // state, editability, height and visibility from the project.
    if (Tree) Tree->ReinitNode(nullptr, true);
}

// A linear walk in tree order that returns the first node carrying the id, or null when none
// carries it.
PVirtualNode TQuelvoTreeHandler::FindInputNode(TVirtualStringTree* Tree, int32_t ParameterId) const {
    if (!Tree) return nullptr;
    for (PVirtualNode n = Tree->GetFirst(); n; n = Tree->GetNext(n)) {
        const TInputNodeData* data = InputData(Tree, n);
        if (data && data->ParameterId == ParameterId) return n;
    }
    return nullptr;
}

PVirtualNode TQuelvoTreeHandler::AddInputNode(TVirtualStringTree* Tree, PVirtualNode Parent,
                                              int32_t ParameterId, bool GeometryFlag, bool LoadFlag,
                                              uint16_t Flags, bool CheckEditable, bool ValueEditable,
                                              const std::u16string& Unit, bool Checked,
                                              const std::u16string& Info) {
    // Valid starts true, so a new node shows no error picture or error hint until something marks
    // it invalid.
    PVirtualNode node = Tree->AddChild(Parent);
    TInputNodeData data;
    data.Flags = Flags;
    data.Checked = Checked;
    data.ParameterId = ParameterId;
    data.CheckEditable = CheckEditable;
    data.ValueEditable = ValueEditable;
    data.Valid = true;
    data.Unit = Unit;
    data.Info = Info;
    data.GeometryFlag = GeometryFlag;
    data.LoadFlag = LoadFlag;
    Tree->SetNodeData(node, std::move(data));
    // Radio takes precedence when both flags are set. With neither flag no check type is set, yet
    // the check state below is still stored.
    if (Flags & InputFlagRadio)
        Tree->SetCheckType(node, TCheckType::RadioButton);
    else if (Flags & InputFlagCheck)
        Tree->SetCheckType(node, TCheckType::CheckBox);
    Tree->SetCheckState(node, Checked ? TCheckState::Checked : TCheckState::Unchecked);
    return node;
}

// ---- navigation ---------------------------------------------------------------------------

PVirtualNode TQuelvoTreeHandler::NextEditableNode(TVirtualStringTree* Tree, PVirtualNode Node) const {
    // The search starts after Node, or at the first node when Node is null. Only editable nodes
    // that the tree reports fully visible count.
    if (!Tree) return nullptr;
    for (PVirtualNode n = Node ? Tree->GetNext(Node) : Tree->GetFirst(); n; n = Tree->GetNext(n))
        if (IsEditable(InputData(Tree, n)) && Tree->IsFullyVisible(n)) return n;
    return nullptr;
}

PVirtualNode TQuelvoTreeHandler::PreviousEditableNode(TVirtualStringTree* Tree, PVirtualNode Node) const {
    if (!Tree) return nullptr;
    // Mirror of NextEditableNode: it searches before Node, or from the last node when Node is
    // null.
    for (PVirtualNode n = Node ? Tree->GetPrevious(Node) : Tree->GetLast(); n; n = Tree->GetPrevious(n))
        if (IsEditable(InputData(Tree, n)) && Tree->IsFullyVisible(n)) return n;
    return nullptr;
}

TVirtualStringTree* TQuelvoTreeHandler::OtherInputTree(TVirtualStringTree* Tree) const {
    // Any tree other than these two yields null, so navigation never wraps out of it.
    if (Tree == GeometryTree) return LoadTree;
    if (Tree == LoadTree) return GeometryTree;
    return nullptr;
}

void TQuelvoTreeHandler::FocusInputNode(TVirtualStringTree* Tree, PVirtualNode Node, int Column) {
    if (!Tree || !Node) return;
    // An editor that refuses to close keeps the focus where it is, and nothing below runs.
    if (!Tree->EndEditNode()) return;
    // Focus, column, widget focus and scrolling are set before EditNode, so the editor opens on a
    // visible, focused cell.
    Tree->SetFocusedNode(Node, false);
    Tree->SetFocusedColumn(Column, false);
    Tree->setFocus(Qt::OtherFocusReason);
    Tree->ScrollIntoView(Node, false);
    Tree->EditNode(Node, Column);
}

bool TQuelvoTreeHandler::MoveInputEdit(TVirtualStringTree* Tree, PVirtualNode Node, bool Forward) {
    const TInputNodeData* data = InputData(Tree, Node);
    // Only the id is kept, because the node may be replaced once the edit ends.
    const int32_t id = data ? data->ParameterId : 0;
    // Stores the value; the change protocol may re-initialise the trees. An edit that cannot
    // end (a refused character) stays where it is.
    if (!Tree->EndEditNode()) return false;
    // The node is found again by its id. With no data, id is 0, and the search starts at the
    // tree's first or last node.
    PVirtualNode from = id ? FindInputNode(Tree, id) : nullptr;
    TVirtualStringTree* targetTree = Tree;
    PVirtualNode target = Forward ? NextEditableNode(Tree, from) : PreviousEditableNode(Tree, from);
    // At the end of a tree the move continues in the other tree, from its first node going forward
    // or its last node going back.
    if (!target && OtherInputTree(Tree)) {
        targetTree = OtherInputTree(Tree);
        target = Forward ? NextEditableNode(targetTree, nullptr) : PreviousEditableNode(targetTree, nullptr);
    }
    if (!target) return false;
    const TInputNodeData* targetData = InputData(targetTree, target);
    // The value column is edited when the value can be edited; otherwise column 0, the check box
    // column.
    FocusInputNode(targetTree, target, targetData && targetData->ValueEditable ? 1 : 0);
    return true;
}

void TQuelvoTreeHandler::InputKeyDown(TVirtualStringTree* Tree, int& Key, Qt::KeyboardModifiers) {
    // Return, Enter and Down move forward and Up moves back. Any other key passes to the tree
    // untouched.
    const bool forward = Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Down;
    if (!forward && Key != Qt::Key_Up) return;
    PVirtualNode focused = Tree->FocusedNode();
    TVirtualStringTree* targetTree = Tree;
    PVirtualNode target = forward ? NextEditableNode(Tree, focused) : PreviousEditableNode(Tree, focused);
    if (!target && OtherInputTree(Tree)) {
        targetTree = OtherInputTree(Tree);
        target = forward ? NextEditableNode(targetTree, nullptr) : PreviousEditableNode(targetTree, nullptr);
    }
    if (!target) return;
    int column = Tree->FocusedColumn();
    // Here the column follows the flags instead of ValueEditable. A node with any flag gets column
    // 1, one with no flags gets column 0. The focused column is kept only when the target has no
    // data.
    if (const TInputNodeData* data = InputData(targetTree, target)) column = data->Flags != 0 ? 1 : 0;
    FocusInputNode(targetTree, target, column);
    // The key is consumed, so the tree does not also act on it itself.
    Key = 0;
}

// ---- events -------------------------------------------------------------------------------

void TQuelvoTreeHandler::InputGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                      QString& Text) const {
    const TInputNodeData* data = InputData(Tree, Node);
    // Without a project nothing is written, and the cell keeps the text it was given.
    if (!data || !FProject) return;
    auto text = [this](int32_t id) { return this->Text(id); };
    const bool checked = Tree->Checked(Node);
    switch (Column) {
    case 0:
        Text = QString::fromStdU16String(InputLabelText(data->ParameterId, text));
        break;
    case 1: {
        // The value text is built with the decimal separator from the format settings and with the
        // node's check state.
        const auto separator = static_cast<char16_t>(UniFormatSettings.DecimalSeparator);
        Text =
            QString::fromStdU16String(InputValueText(*FProject, data->ParameterId, checked, separator, text));
        break;
    }
    case 2:
        // Any id from EdgeDistanceLeft to EdgeDistanceTop inclusive hides its unit while
        // unchecked, showing a single space instead.
        Text = data->ParameterId >= ParamId::EdgeDistanceLeft &&
                       data->ParameterId <= ParamId::EdgeDistanceTop && !checked
                   ? QStringLiteral(" ")
                   : QString::fromStdU16String(data->Unit);
        break;
    default:
        break;
    }
}

void TQuelvoTreeHandler::InputInitNode(TVirtualStringTree* Tree, PVirtualNode Node) {
    TInputNodeData* data = InputData(Tree, Node);
    if (!data || !FProject) return;
    // The state is seeded with the node's current visibility and editability, so InputInitState
    // can keep them or change them.
    TInputNodeState state;
    state.Visible = Node->Visible;
    state.ValueEditable = data->ValueEditable;
    InputInitState(*FProject, data->ParameterId, state);
    data->ValueEditable = state.ValueEditable;
    // A height is set only when positive. The check state and visibility are overwritten on every
    // call.
    if (state.Height > 0) Tree->SetNodeHeight(Node, state.Height);
    Tree->SetCheckState(Node, state.Checked ? TCheckState::Checked : TCheckState::Unchecked);
    Tree->SetVisible(Node, state.Visible);
}

void TQuelvoTreeHandler::InputChecked(TVirtualStringTree* Tree, PVirtualNode Node) {
    TInputNodeData* data = InputData(Tree, Node);
    if (!data || !FProject) return;
    const int32_t id = data->ParameterId;
    const bool checked = Tree->Checked(Node);
    // The project applies the click first, and the outcome then says which tree, dialog and
    // visibility changes follow.
    const TInputCheckOutcome outcome = ApplyInputCheck(*FProject, id, checked);
    if (outcome.SetsValueEditable) {
        data->ValueEditable = outcome.ValueEditable;
        Tree->InvalidateNode(Node);
    }
    // Sets the state opposite to the one just read, which is the state the click replaced, so the
    // project can refuse a click.
    if (outcome.RestoreCheck)
        Tree->SetCheckState(Node, checked ? TCheckState::Unchecked : TCheckState::Checked);
    if (outcome.FocusAnchorList && OnGetAnchorTree) {
        if (TVirtualStringTree* anchors = OnGetAnchorTree()) anchors->setFocus(Qt::OtherFocusReason);
    }
    switch (outcome.Dialog) {
    case TInputCheckDialog::ClearanceHoles:
        EditClearanceHoles();
        break;
    case TInputCheckDialog::SurfaceReinforcement:
        EditSurfaceReinforcement();
        break;
    case TInputCheckDialog::CrackWidthLimitation:
        EditCrackWidthLimitation();
        break;
    case TInputCheckDialog::EdgeReinforcement:
        EditEdgeReinforcement();
        break;
    case TInputCheckDialog::AnchorBending:
        EditAnchorBending();
        break;
    case TInputCheckDialog::None:
        break;
    }
    // After the edge reinforcement dialog the parent is re-initialised with all its children,
    // because siblings depend on it. After any other dialog only this node is re-initialised.
    if (outcome.Dialog == TInputCheckDialog::EdgeReinforcement)
        Tree->ReinitNode(Node->Parent, true);
    else if (outcome.Dialog != TInputCheckDialog::None)
        Tree->ReinitNode(Node, false);
    if (outcome.SwitchesLoadGroups) {
        // The two load groups are shown exclusively: design loads when ShowDesignLoads is set,
        // external loads otherwise.
        Tree->SetVisible(FindInputNode(Tree, ParamId::DesignLoads), outcome.ShowDesignLoads);
        Tree->SetVisible(FindInputNode(Tree, ParamId::ExternalLoads), !outcome.ShowDesignLoads);
    }
    if (OnInputFocused) OnInputFocused(id, data->GeometryFlag, data->LoadFlag);
    // Every click that reaches here marks the project modified, even when the check was restored.
    FProject->SetModified(true);
}

void TQuelvoTreeHandler::InputEditing(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                      bool& Allowed) const {
    const TInputNodeData* data = InputData(Tree, Node);
    // Nodes without data never get an editor.
    Allowed = data && InputEditingAllowed(data->ParameterId, Column, Tree->Checked(Node));
}

void TQuelvoTreeHandler::InputCreateEditor(TVirtualStringTree*, PVirtualNode, int,
                                           std::shared_ptr<IVTEditLink>& EditLink) {
    // Every node and column gets the same editor kind, tied to this handler.
    EditLink = std::make_shared<TQuelvoEditLink>(this);
}

void TQuelvoTreeHandler::InputFocusChanging(TVirtualStringTree* Tree, PVirtualNode NewNode) {
    const TInputNodeData* data = InputData(Tree, NewNode);
    // Reports the node that gains focus before the change takes place. A null new node reports
    // nothing.
    if (data && OnInputFocused) OnInputFocused(data->ParameterId, data->GeometryFlag, data->LoadFlag);
}

void TQuelvoTreeHandler::InputFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node, int Column) {
    const TInputNodeData* data = InputData(Tree, Node);
    if (!data) return;
    const int32_t id = data->ParameterId;
    const std::u16string info = data->Info;
    // Column 1 of these ids opens an external action instead of an in-place editor. Focus is then
    // cleared, so a later click on the same cell is a focus change again.
    if (Column == 1 && (id == ParamId::SlottedHoles || id == ParamId::AnchorArrangement)) {
        if (OnEditSlottedHoles) OnEditSlottedHoles();
        Tree->SetFocusedNode(nullptr, false);
        // After the slotted holes or layout action, all nodes are re-initialised so their state
        // follows the project.
        ReinitInputTree(Tree);
    } else if (Column == 1 && id == ParamId::ProfileType) {
        if (OnEditProfile) OnEditProfile();
        Tree->SetFocusedNode(nullptr, false);
    } else if (Column == 1 && id == ParamId::PlateShape) {
        if (OnPlateShapeMenu) OnPlateShapeMenu();
        Tree->SetFocusedNode(nullptr, false);
    } else {
        Tree->EditNode(Node, Column);
    }
    // The info text is shown in every branch whenever the node has one.
    if (!info.empty()) ShowInfo(QString::fromStdU16String(info));
}

void TQuelvoTreeHandler::InputGetHint(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                      QString& Hint) const {
    const TInputNodeData* data = InputData(Tree, Node);
    // An invalid node shows its error message as the hint; any other node shows its cell text.
    if (data && !data->Valid)
        Hint = QString::fromStdU16String(data->Message);
    else
        Hint = Tree->Text(Node, Column);
}

void TQuelvoTreeHandler::InputMouseMove(TVirtualStringTree* Tree, int X, int Y) const {
    PVirtualNode node = Tree->GetNodeAt(X, Y);
    const TInputNodeData* data = InputData(Tree, node);
    // The hand cursor marks the same column-1 cells that InputFocusChanged turns into actions.
    const bool hand =
        data && Tree->GetColumnAt(X) == 1 &&
        (data->ParameterId == ParamId::SlottedHoles || data->ParameterId == ParamId::ProfileType ||
         data->ParameterId == ParamId::AnchorArrangement || data->ParameterId == ParamId::PlateShape);
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    // The cursor is set only when its shape changes.
    if (Tree->viewport()->cursor().shape() != shape) Tree->viewport()->setCursor(shape);
    // Invalid nodes use the hint mode, so their error message appears.
    Tree->HintMode = data && !data->Valid ? THintMode::Hint : THintMode::Tooltip;
}

void TQuelvoTreeHandler::InputGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                            int& ImageIndex) const {
    const TInputNodeData* data = InputData(Tree, Node);
    if (!data || Column != 0) return;
    // An invalid node's picture 13 takes precedence over the info picture 9. Any other node leaves
    // the index untouched.
    if (!data->Valid)
        ImageIndex = 13;
    else if (FProject && FProject->Settings->GetInfoWindowEnabled() && !data->Info.empty())
        ImageIndex = 9;
}

void TQuelvoTreeHandler::InputPaintText(TVirtualStringTree* Tree, PVirtualNode Node, QFont& Font) const {
    if (!InputData(Tree, Node)) return;
    // Top-level nodes are drawn in bold.
    Font.setBold(Tree->GetNodeLevel(Node) == 0);
}

void TQuelvoTreeHandler::InputBeforeCellPaint(TVirtualStringTree* Tree, QPainter& Painter, PVirtualNode Node,
                                              int Column, const QRect& CellRect) const {
    const TInputNodeData* data = InputData(Tree, Node);
    if (!data || Column != 1) return;
    // Marks only column-1 cells with an in-place editor flag and no dialog flag; a check node is
    // marked only while checked.
    if (!(data->Flags & InputEditorFlags) || (data->Flags & InputFlagDialog)) return;
    if ((data->Flags & InputFlagCheck) && !Tree->Checked(Node)) return;
    const QColor mark = Tree->Colors().DropMarkColor.isValid() ? Tree->Colors().DropMarkColor
                                                               : Tree->palette().color(QPalette::Highlight);
    Painter.setBrush(mark);
    Painter.setPen(QPen(Qt::black));
    // The rectangle is inset from the cell. A cell from x 0 to 99 gets a rectangle from x 2 to 96.
    Painter.drawRect(CellRect.adjusted(2, 2, -3, -3));
}

void TQuelvoTreeHandler::InputAfterCellPaint(TVirtualStringTree* Tree, QPainter& Painter, PVirtualNode Node,
                                             int Column, const QRect& CellRect) {
    const TInputNodeData* data = InputData(Tree, Node);
    if (!data || Column != 1 || !FProject) return;
    const int32_t id = data->ParameterId;
    if (id != ParamId::SlottedHoles && id != ParamId::AnchorArrangement && id != ParamId::PlateShape) return;
    // The plate type picks the picture. Each picture is reloaded into its member image on every
    // paint.
    const int32_t code = FProject->Geometry->GetPlateType();
    const QRgb buttonFace = QApplication::palette().color(QPalette::Button).rgb();
    QImage* picture = nullptr;
    if (id == ParamId::PlateShape) {
        picture = &FPlateShapePicture;
        LoadBitmapResource(QString::fromStdString(PlateShapePictureName(code)).toUpper(), *picture);
        *picture = picture->convertToFormat(QImage::Format_RGB32);
        // The colour connected to two points of the plate picture, (1, 1) and (31, 31), is filled
        // with the button colour. A picture that failed to load is left alone by both fills.
        FloodFill(*picture, 1, 1, buttonFace);
        FloodFill(*picture, 31, 31, buttonFace);
    } else {
        picture = id == ParamId::AnchorArrangement ? &FLayoutPicture : &FSlottedHolePicture;
        const std::string name = LayoutPictureName(code, FProject->Geometry->GetSlottedHoleMask());
        LoadBitmapResource(QString::fromStdString(name).toUpper(), *picture);
        *picture = picture->convertToFormat(QImage::Format_ARGB32);
        const QColor background =
            Tree->Colors().Color.isValid() ? Tree->Colors().Color : Tree->palette().color(QPalette::Base);
        // The fill from the corner uses the tree's background for the anchor layout and the button
        // colour for slotted holes.
        FloodFill(*picture, 0, 0, id == ParamId::AnchorArrangement ? background.rgb() : buttonFace);
    }
    // The picture is drawn at the right edge, 50 pixels in: a cell whose right edge is 199 draws
    // it from x 150.
    if (!picture->isNull()) Painter.drawImage(QPoint(CellRect.right() + 1 - 50, CellRect.top()), *picture);
}

// ---- dialogs ------------------------------------------------------------------------------

void TQuelvoTreeHandler::EditClearanceHoles() {
    TDurchgangslochOkForm dialog(FMainWindow);
    const int result = ExecInputDialog(dialog);
    // Only Yes or No changes the project; any other result leaves it as it was.
    if (result == TDurchgangslochOkForm::ResultYes) FProject->Geometry->SetClearanceHoleOk(true);
    if (result == TDurchgangslochOkForm::ResultNo) FProject->Geometry->SetClearanceHoleOk(false);
}

void TQuelvoTreeHandler::EditSurfaceReinforcement() {
    TFormFlaechenbewehrung dialog(FMainWindow, FProject);
    // The dialog's result is not used here.
    ExecInputDialog(dialog);
}

void TQuelvoTreeHandler::EditCrackWidthLimitation() {
    TRissbreitenbegrenzungForm dialog(FMainWindow, FProject);
    // The check box starts from the project, and the project is written back only when the dialog
    // is accepted.
    dialog.TntCheckBox->setChecked(FProject->Material->GetCrackWidthLimited());
    if (ExecInputDialog(dialog) == QDialog::Accepted)
        FProject->Material->SetCrackWidthLimited(dialog.TntCheckBox->isChecked());
}

void TQuelvoTreeHandler::EditEdgeReinforcement() {
    TRandbewehrungForm dialog(FMainWindow);
    const int code = FProject->Material->GetEdgeReinforcement();
    // Codes: 1 means neither, 2 means edge reinforcement, 3 means edge reinforcement with
    // stirrups. The stirrups box alone maps back to 1, the same as none.
    dialog.TntCheckBox_Randbew->setChecked(code == 2 || code == 3);
    dialog.TntCheckBox_Engbew->setChecked(code == 3);
    if (ExecInputDialog(dialog) != QDialog::Accepted) return;
    const bool edge = dialog.TntCheckBox_Randbew->isChecked();
    const bool stirrups = dialog.TntCheckBox_Engbew->isChecked();
    FProject->Material->SetEdgeReinforcement(edge && stirrups ? 3 : edge ? 2 : 1);
}

bool TQuelvoTreeHandler::EditAnchorBending() {
    TFormDuebelbiegung dialog(FMainWindow, FProject);
    ExecInputDialog(dialog);
    // Returns the project's setting after the dialog, whatever the dialog's result was.
    return FProject->Geometry->GetConsiderAnchorBending();
}
