#pragma once
// The CAD document: the model behind one CAD view. Owns the object tree, the tables, the
// header variables, the extents, the tools and the view, renders itself and renders into an
// off-screen picture.

#include "cad/core/CADDimStyles.h"
#include "cad/core/CADEditTools.h"
#include "cad/core/CADLineTypes.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CADTables.h"
#include "cad/core/CADTools.h"
#include "cad/core/CAD_View.h"
#include "dataobjects/UniObject.h"
#include "geometry/CADPointLists.h"
#include "platform/scene/GLFontManagerIntf.h"

#include <QImage>

#include <memory>
#include <string>

class TCAD_Document;

// Header-variable ids.
enum : int32_t {
    hvFillMode = 3,
    hvHandling = 4,
    hvHandSeed = 5,
    hvLineTypeScale = 6,
    hvPointMode = 7,
    hvPointSize = 8,
    hvSplineFrame = 11,
    hvSnapModes = 14,
    hvTextSize = 15,
};

class TCAD_Globals {
public:
    explicit TCAD_Globals(TCAD_Document* Document);
    ~TCAD_Globals();
    std::unique_ptr<TUniversalList> Variables;
    TCAD_Document* Document;
    std::unique_ptr<TCAD_DimStyle> DimStyle;

    void SetFillMode(int16_t v);
    void SetHandling(int16_t v);
    void SetHandSeed(const std::string& v);
    void SetLineTypeScale(double v);
    void SetSnapModes(int16_t v);
    void SetTextSize(double v);
    void SetPointMode(int16_t v);
    void SetPointSize(double v);
    int16_t GetFillMode() const;
    std::string GetHandSeed() const;
    double GetLineTypeScale() const;
    int16_t GetSnapModes() const;
    int16_t GetPointMode() const;
    double GetPointSize() const;
    int16_t GetSplineFrame() const;
    double GetTextSize() const;
    // The current HANDSEED; HANDSEED becomes the next number in upper-case hexadecimal.
    std::string NextHandle();
    void Defaults();
    void ClearVariables();
    TCAD_DimStyle* GetDimStyle() const { return DimStyle.get(); }
    // The variable's data object, created with its attributes when missing.
    TUniversalObject* Variable(int32_t Id, bool Create);

private:
    int16_t GetSmallInt(int32_t Id) const;
    double GetDouble(int32_t Id, bool& ok) const;
};

class TCAD_Document {
public:
    TCAD_Document();
    ~TCAD_Document();

    int32_t Id = -1;
    int32_t DefaultRights = 2147483647;
    int32_t DefaultTag = 0;
    TCAD_View* View = nullptr; // owned (freed by the destructor)
    std::unique_ptr<TPoint3DList> Points;
    TUniversalCADObject* CurrentDrawing = nullptr;
    TUniversalCADObject* CurrentGroup = nullptr;
    TUniversalCADObject* CurrentObject = nullptr;
    int16_t CurrentColor = 256;
    TCAD_Layer* CurrentLayer = nullptr;
    TCAD_Style* CurrentStyle = nullptr;
    TCAD_DimStyle* CurrentDimStyle = nullptr;
    TCAD_LType* CurrentLineType = nullptr;
    uint8_t ToolStateByte = 0;
    bool DragAllowed = false;
    double GridStep = 1.0;
    TNotifyEvent OnDragEnd;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown, OnMouseUp;
    std::string CurrentMaterial;
    QWidget* OwnerHandle = nullptr;
    std::unique_ptr<TCAD_PaperSpaceList> PaperSpaces;
    std::unique_ptr<TCAD_ModelSpaceList> ModelSpaces;
    std::unique_ptr<TCAD_LayoutList> Layouts;
    std::unique_ptr<TFangStack> ToolStack;
    std::unique_ptr<TCAD_ViewDimensions> Extents;
    bool ExtentsDirty = true;
    void* ShownSpace = nullptr; // TCAD_ModelSpace* or TCAD_PaperSpace*
    bool ShownSpaceIsPaper = false;
    std::unique_ptr<TUniversalCADList> Objects;
    std::unique_ptr<TCAD_LayerList> Layers;
    std::unique_ptr<TCAD_StyleList> Styles;
    std::unique_ptr<TCAD_DimStyleList> DimStyles;
    std::unique_ptr<TCAD_LTypeList> LineTypes;
    std::unique_ptr<TCAD_BlockList> Blocks;
    std::unique_ptr<TCAD_Fang> Fang;
    std::unique_ptr<TCAD_Choose> Choose;
    std::unique_ptr<TCAD_Zoom> Zoom;
    std::unique_ptr<TCAD_Edit> Edit;
    // The object snap: its timer, search and marker.
    std::unique_ptr<TCAD_SnapTool> Snap;
    std::unique_ptr<TCAD_Globals> Globals;
    // The outline-font manager of the text entities; made by the text code on first need.
    std::unique_ptr<TGLFontManagerIntf> FontManager;

    void CreateView(QWidget* HostForm, QWidget* Panel);
    void SetOwnerHandle(QWidget* Handle) { OwnerHandle = Handle; }
    int32_t NewObjectId() const;
    TUniversalCADObject* FindObject(int32_t Id) const;
    void Clear(bool WithDefaults);
    void SetCurrentDrawing(TUniversalCADObject* Node) { CurrentDrawing = Node; }
    void SetCurrentGroup(TUniversalCADObject* Node) { CurrentGroup = Node; }
    void SetCurrentObject(TUniversalCADObject* Node) { CurrentObject = Node; }
    TCAD_LType* GetCurrentLineType() const { return CurrentLineType; }
    void SetCurrentLineType(TCAD_LType* v) { CurrentLineType = v; }
    void SetCurrentStyle(TCAD_Style* v) { CurrentStyle = v; }
    void SetCurrentDimStyle(TCAD_DimStyle* v) { CurrentDimStyle = v; }
    void GetExtents(bool All, TCAD_ViewDimensions* Extents);
    void Render(TRenderContextInfo& rci);
    void AfterRender(TRenderContextInfo& rci);
    // The shown space rendered off screen into a picture of W x H at 300 pixels per inch, zoomed to
    // the extents and scaled by Scale. A null picture when nothing could be drawn (no OpenGL, or no
    // context for the picture).
    QImage RenderToMetafile(int32_t W, int32_t H, double Scale);

    // Shortcuts the entities use.
    TNuvCADColors* GetPalette() const { return View ? View->Palette.get() : nullptr; }
    TGLMaterialLibrary* GetMaterialLibrary() const { return View ? View->MaterialLibrary.get() : nullptr; }
    std::string NextHandle() { return Globals->NextHandle(); }
    // Mouse dispatch (the view's mouse events).
    void MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void MouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void PushToolState();
    void PopToolState();
    // The projection record of the view (world to client pixels).
    TCAD_Projection Projection();

private:
    void InstallViewHooks(TCAD_View* V, bool Full);
    void DrawSelected(TRenderContextInfo& rci, uint8_t State, int32_t& Drawn);
};

// The program-wide lock serialising the freeing of documents.
std::recursive_mutex& DocumentFreeLock();
