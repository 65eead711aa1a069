#pragma once
// The tree handler: fills and serves the main window's trees - the anchor list, the two input
// trees, the short result and the results overview - from the project document, and reports
// back through notifications that the main window sets (an unset one is skipped).
//
// The anchor list, the short result and the results overview are in QuelvoTreeHandler.cpp;
// the input trees in QuelvoTreeHandlerInput.cpp.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Berechne_mit_dlls.h"
#include "VirtualTrees.h"

class QWidget;
class TExNav;
class TParameters;
class TUniversalObject;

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

    // ==== end of input trees ===================================================================

private:
    TParameters* FProject;
    QWidget* FMainWindow;
    TExNav* FCatalogue;
    std::vector<std::unique_ptr<TUniversalObject>> FOverviewRows;

    std::u16string Text(int32_t Id) const;
    TUniversalObject* NewRowObject(TUniversalObject* Result);
};
