#pragma once
// The document's tools: the zoom tool (window, pan, rotate) with its rubber band, the pick
// tool (click pick, window pick, selection, highlight colours) and the tool-state stack. The
// selection and edit tools are in CADEditTools.h.

#include "cad/core/CADEntities.h"
#include "dataobjects/UniNumberLists.h"

#include <QCursor>

#include <functional>
#include <memory>
#include <vector>

class TCAD_Document;

// Drawing in window pixels over the rendered picture while it lives: both matrices pushed and
// set to identity (the projection current), lighting off; its end undoes that, also when an
// exception leaves the drawing.
class TPixelOverlay {
public:
    explicit TPixelOverlay(TGLCalls& gl);
    TPixelOverlay(const TPixelOverlay&) = delete;
    TPixelOverlay& operator=(const TPixelOverlay&) = delete;
    ~TPixelOverlay();

private:
    TGLCalls& FGL;
    const TGLPush FModelView;
    const TGLPush FProjection;
};

class TZoomrect {
public:
    int32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    bool Visible = false;
    void SetStart(const TPoint3D& P);
    void SetEnd(const TPoint3D& P);
    void Show() { Visible = true; }
    void Hide() { Visible = false; }
    void Draw(TRenderContextInfo& rci, int32_t ViewportWidth, int32_t ViewportHeight) const;
};

class TCAD_Zoom {
public:
    explicit TCAD_Zoom(TCAD_Document* Document) : Document(Document), Band(std::make_unique<TZoomrect>()) {}
    TCAD_Document* Document;
    uint8_t Mode = 0;
    TPoint3D FirstCorner;
    uint8_t AutoZoom = 0;
    int16_t Margin = 100;
    QCursor SavedCursor;
    std::unique_ptr<TZoomrect> Band;

    void StartWindow();
    void EndWindow();
    void WindowClick(const TPoint3D& P);
    void StartPan();
    void BeginPanDrag();
    void EndPan();
    void StartRotate();
    void RotateClick();
    void RotateMove(int32_t X, int32_t Y);
    void EndRotate();
    void EndTool();
    void ToggleRotate();
    void ZoomIn();
    void ZoomOut();
    bool ZoomPrevious();
    void ZoomExtents();
    void ZoomToSelection(const TIntegerList& Ids);
    void SetMargin(int16_t Value) { Margin = Value; }
};

class TCAD_Fang {
public:
    explicit TCAD_Fang(TCAD_Document* Document);
    TCAD_Document* Document;
    int32_t MouseX = 0, MouseY = 0;
    uint8_t SelectionDrawMode = 1;
    uint8_t PickMode = 0;
    uint8_t NotifyMode = 1;
    std::function<void(TCAD_Fang*)> OnSelect, OnPicked;
    int32_t HighlightColor = 1, SecondHighlightColor = 9;
    TIntegerList Selected, PreviousSelected, GroupFilter;
    // Window pick: state 0 idle, 1 armed, 2 first corner taken; its corner (client pixels) and
    // its band.
    uint8_t WindowPickState = 0;
    TPoint3D WindowPickCorner;
    std::unique_ptr<TZoomrect> WindowPickBand = std::make_unique<TZoomrect>();
    // The snap point the next mouse-down uses instead of the cursor (the snap tool sets it).
    bool SnapPointValid = false;
    TPoint3D SnapPoint;

    void SetPickMode(uint8_t Mode);
    void SetSelectionDrawMode(uint8_t Mode) { SelectionDrawMode = Mode; }
    bool IsSelected(int32_t Id) const { return Selected.IndexOf(Id) >= 0; }
    void ClickPick(bool Replace);
    bool IdsAt(int32_t X, int32_t Y, TIntegerList& IdList);
    void NotifyPicked();
    void NotifySelect();
    void SelectionChanged();
    int32_t GetSnapModes() const;
    // Window pick: Arm (state 1); a click takes the first corner (state 2), the next click
    // completes it; WindowPickComplete is also the release away from the first corner.
    void ArmWindowPick() { WindowPickState = 1; }
    void WindowPickClick(const TPoint3D& P, bool Ctrl);
    void WindowPickComplete(const TPoint3D& P, bool Ctrl);

private:
    void PickAt(int32_t X, int32_t Y, TIntegerList& IdList);
    void RefreshNode(int32_t Id);
};

class TFangStackItem {
public:
    uint8_t ToolStateByte = 0, AutoZoom = 0, PickMode = 0;
    int16_t Margin = 0;
    void Assign(const TFangStackItem& s) { *this = s; }
};

class TFangStack {
public:
    std::vector<TFangStackItem> Items;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
};
