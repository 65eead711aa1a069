#pragma once
// The tree handler: fills and serves the main window's trees - the anchor list, the two input
// trees, the short result and the results overview - from the project document, and reports
// back through notifications that the main window sets (an unset one is skipped).
//
// The anchor list, the short result and the results overview are in QuelvoTreeHandler.cpp;
// the input trees in QuelvoTreeHandlerInput.cpp.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/Berechne_mit_dlls.h"
#include "app/mainwindow/InputTreeData.h"
#include "platform/widgets/VirtualTrees.h"

class QWidget;
class TEditExitProcs;
class TExNav;
class TParameters;
class TUniversalObject;
class TValidateEdit;

// Node data of an anchor-list row.
struct TAnchorNodeData {
    TUniversalObject* Record = nullptr; // the catalogue record (not owned)
    std::u16string Name;                // record id 1, column 0
    std::u16string Type;                // record id 2, column 1
    std::u16string Size;                // record id 3, column 2
    std::u16string Steel;               // steel text, column 3
    std::u16string LayoutMessage;       // first message of the row's layout pre-check
    bool Passed = false;                // the row's layout pre-check passed
};

// Node data of a short-result row.
struct TShortResultNodeData {
    std::u16string Label;
    std::u16string Value;
    int32_t Image = -1;
};

// Node data of an overview row: the row object (texts as wide-string properties under the
// column numbers, check bit = acceptable, has-result bit, AttachedObject = the result object).
struct TOverviewNodeData {
    TUniversalObject* Row = nullptr; // owned by the handler until the next fill
};

class TQuelvoTreeHandler {
public:
    TQuelvoTreeHandler(TParameters* Project, QWidget* MainWindow, TExNav* Catalogue);
    ~TQuelvoTreeHandler();
    TQuelvoTreeHandler(const TQuelvoTreeHandler&) = delete;
    TQuelvoTreeHandler& operator=(const TQuelvoTreeHandler&) = delete;

    // ---- notifications ----
    std::function<void(int32_t)> OnProjectChanged; // refresh after the selected or ticked anchors changed
    std::function<void()> OnShortResultShown;
    std::function<void()> OnEditProfile;
    std::function<void()> OnPlateShapeMenu;
    std::function<void()> OnEditSlottedHoles;
    TVirtualStringTree* OverviewTree = nullptr; // the results overview, set by the main window
    std::function<void(TUniversalObject* RowObject)> OnShowRowResult;
    std::function<void(int32_t ParameterId, bool Geometry, bool Load)> OnInputFocused;
    std::function<TVirtualStringTree*()> OnGetAnchorTree;
    // After an in-place editor stored its value: the note of a value cut to a limit
    // ("Plate thickness: 0 \u2192 4 mm  (4 \u2013 500 mm)"), empty when it was stored as typed.
    std::function<void(const std::u16string& Note)> OnValueNote;
    // An in-place editor's entry became refused, or the end of its edit found it refused (the
    // editor stays open with its sign).
    std::function<void(TValidateEdit* Editor)> OnEntryRefused;

    TParameters* Project() const { return FProject; }
    TExNav* Catalogue() const { return FCatalogue; }
    QWidget* MainWindow() const { return FMainWindow; }

    // Connects a tree's events to the operations below (the main window's event forwarding).
    void BindAnchorTree(TVirtualStringTree* Tree);
    void BindShortResultTree(TVirtualStringTree* Tree);
    void BindOverviewTree(TVirtualStringTree* Tree);

    // ---- anchor list ----
    void FillAnchorList(TVirtualStringTree* Tree);
    void ApplyAnchorFilter(TVirtualStringTree* Tree);
    void ShowCustomAnchors(TVirtualStringTree* Tree, bool Show);
    void CheckAllAnchors(TVirtualStringTree* Tree, bool Checked);
    bool AnchorPassedLayoutCheck(TVirtualStringTree* Tree, const TUniversalObject* Record) const;
    PVirtualNode FindAnchorNode(TVirtualStringTree* Tree, const TUniversalObject* Record) const;
    void SelectAnchor(TVirtualStringTree* Tree, TUniversalObject* Record);
    void GetAnchorLayoutMessage(TVirtualStringTree* Tree, const TUniversalObject* Record,
                                std::u16string& Text) const;
    void AnchorGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Text) const;
    void AnchorGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column, int& ImageIndex) const;
    void AnchorGetHint(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Hint) const;
    void AnchorMouseMove(TVirtualStringTree* Tree, int X, int Y) const;
    void AnchorCompareNodes(TVirtualStringTree* Tree, PVirtualNode Node1, PVirtualNode Node2, int Column,
                            int& Result) const;
    void AnchorHeaderClick(TVirtualStringTree* Tree, int Column);
    void AnchorChecked(TVirtualStringTree* Tree, PVirtualNode Node);
    void AnchorFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node);

    // ---- short result ----
    void FillShortResult(TVirtualStringTree* Tree);
    // Gives each short-result row the height of its label wrapped in the label's cell (one line
    // where the cell has no room for text); a label of a text, cell width and font measured
    // before is not measured again. The window calls it when the label column's width or the
    // tree's font changes. LabelColumnWidth: the width the header is giving the label column (it
    // reports a resize before the column holds it); -1: the column's present width.
    void FitShortResultRows(TVirtualStringTree* Tree, int LabelColumnWidth = -1);
    void ShortResultGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Text) const;
    void ShortResultGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                                  int& ImageIndex) const;
    void ShortResultPaintText(TVirtualStringTree* Tree, PVirtualNode Node, QFont& Font) const;

    // ---- results overview ----
    // Rebuilds the overview from the project's result list; outcome (may be null) marks the
    // candidates that were not calculated. The project then holds the last calculated case.
    void FillResultOverview(TVirtualStringTree* Tree, const quelvo::app::TCalcRunOutcome* Outcome = nullptr);
    PVirtualNode FindSelectedOverviewRow() const;
    void OverviewGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Text) const;
    void OverviewGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                               int& ImageIndex) const;
    void OverviewPaintText(TVirtualStringTree* Tree, PVirtualNode Node, QColor& TextColor) const;
    void OverviewCompareNodes(TVirtualStringTree* Tree, PVirtualNode Node1, PVirtualNode Node2, int Column,
                              int& Result) const;
    void OverviewHeaderClick(TVirtualStringTree* Tree, int Column);
    void OverviewFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node);
    // A double click on a row: its row object goes to OnShowRowResult.
    void OverviewDoubleClick(TVirtualStringTree* Tree, PVirtualNode Node);

    // The header-click rule of both lists: the sort column while ascending turns descending,
    // anything else ascending; then the top-level rows are sorted.
    static void HeaderClickSort(TVirtualStringTree* Tree, int Column);
    // Clears every event of a tree (the handler's destructor does it for all trees of the main
    // window, which outlive it).
    static void UnbindTree(TVirtualStringTree* Tree);

    // ==== input trees (QuelvoTreeHandlerInput.cpp) ============================================
    // Both input trees hold TInputNodeData (InputTreeData.h) and are served by these operations.
    TEditExitProcs* InputRules = nullptr;       // the main window's input rules (not owned)
    TVirtualStringTree* GeometryTree = nullptr; // vstDataGeometrie
    TVirtualStringTree* LoadTree = nullptr;     // vstDataBelastung

    // Connects the input tree's events (and its key navigation) to the operations below.
    void BindInputTree(TVirtualStringTree* Tree);
    void FillGeometryTree(TVirtualStringTree* Tree);
    void FillLoadTree(TVirtualStringTree* Tree);
    void ReinitInputTree(TVirtualStringTree* Tree);
    PVirtualNode FindInputNode(TVirtualStringTree* Tree, int32_t ParameterId) const;
    PVirtualNode AddInputNode(TVirtualStringTree* Tree, PVirtualNode Parent, int32_t ParameterId,
                              bool GeometryFlag, bool LoadFlag, uint16_t Flags, bool CheckEditable,
                              bool ValueEditable, const std::u16string& Unit, bool Checked,
                              const std::u16string& Info);
    // The next or previous node in tree order that the user can see and whose check or value
    // can be edited; Node null: from the start or the end.
    PVirtualNode NextEditableNode(TVirtualStringTree* Tree, PVirtualNode Node) const;
    PVirtualNode PreviousEditableNode(TVirtualStringTree* Tree, PVirtualNode Node) const;
    // Ends an edit, focuses Node without focus events and starts editing it in Column.
    void FocusInputNode(TVirtualStringTree* Tree, PVirtualNode Node, int Column);
    TVirtualStringTree* OtherInputTree(TVirtualStringTree* Tree) const;
    // Enter, Down and Up move to the next or previous editable node, across both trees.
    void InputKeyDown(TVirtualStringTree* Tree, int& Key, Qt::KeyboardModifiers Shift);
    // Moves the edit from Node to the next (Forward) or previous editable node; false when
    // neither tree has one.
    bool MoveInputEdit(TVirtualStringTree* Tree, PVirtualNode Node, bool Forward);

    void InputGetText(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Text) const;
    void InputInitNode(TVirtualStringTree* Tree, PVirtualNode Node);
    void InputChecked(TVirtualStringTree* Tree, PVirtualNode Node);
    void InputEditing(TVirtualStringTree* Tree, PVirtualNode Node, int Column, bool& Allowed) const;
    void InputCreateEditor(TVirtualStringTree* Tree, PVirtualNode Node, int Column,
                           std::shared_ptr<IVTEditLink>& EditLink);
    void InputFocusChanging(TVirtualStringTree* Tree, PVirtualNode NewNode);
    void InputFocusChanged(TVirtualStringTree* Tree, PVirtualNode Node, int Column);
    void InputGetHint(TVirtualStringTree* Tree, PVirtualNode Node, int Column, QString& Hint) const;
    void InputMouseMove(TVirtualStringTree* Tree, int X, int Y) const;
    void InputGetImageIndex(TVirtualStringTree* Tree, PVirtualNode Node, int Column, int& ImageIndex) const;
    void InputPaintText(TVirtualStringTree* Tree, PVirtualNode Node, QFont& Font) const;
    void InputBeforeCellPaint(TVirtualStringTree* Tree, QPainter& Painter, PVirtualNode Node, int Column,
                              const QRect& CellRect) const;
    void InputAfterCellPaint(TVirtualStringTree* Tree, QPainter& Painter, PVirtualNode Node, int Column,
                             const QRect& CellRect);

    // The modal dialogs behind the check boxes (owned by the main window while shown).
    void EditClearanceHoles();
    void EditSurfaceReinforcement();
    void EditCrackWidthLimitation();
    void EditEdgeReinforcement();
    bool EditAnchorBending();

private:
    QImage FLayoutPicture;      // node ParamId::AnchorArrangement
    QImage FSlottedHolePicture; // node ParamId::SlottedHoles
    QImage FPlateShapePicture;  // node ParamId::PlateShape

public:
    // ==== end of input trees ===================================================================

private:
    TParameters* FProject;
    QWidget* FMainWindow;
    TExNav* FCatalogue;
    std::vector<std::unique_ptr<TUniversalObject>> FOverviewRows;
    // The selected anchor whose row a filter hid, while no other row took its place.
    const TUniversalObject* FAnchorHiddenByFilter = nullptr;
    bool FFittingShortResult = false; // the rows' heights are being set (which may resize columns)
    // The heights of the short result's labels wrapped at a width, in the tree's font
    // (FShortResultFitFont): a refit measures only what changed.
    using TShortResultFitKey = std::tuple<QString, int, bool>; // text, width, bold
    std::map<TShortResultFitKey, int> FShortResultHeights;
    QString FShortResultFitFont;
    void SetShortResultRowHeights(TVirtualStringTree* Tree, int LabelColumnGrowth);

    std::u16string Text(int32_t Id) const;
    TUniversalObject* NewRowObject(TUniversalObject* Result);
};
