// The CAD document and its header variables.
#include "cad/core/CADDocument.h"

#include "cad/core/CADEntityList.h"
#include "platform/scene/PictureMemory.h"
#include "platform/win/ScopeExit.h"

#include <QToolButton>

#include <cinttypes>
#include <cstdio>

// ------------------------------------------------------------------------- header variables

namespace {
// One header variable that Variable can create: its id, DXF name, value kind, whether it may be
// edited, and optional bounds stored alongside the value.
struct TVarDef {
    int32_t Id;
    const char* Name;
    char Kind; // 's' int16, 'd' double, 't' text
    bool Editable;
    bool HasMin, HasMax;
    double Min, Max;
};
// Only these ids can be created on demand; for any other id Variable returns null and its setter
// does nothing. Min and Max count only where HasMin and HasMax are set, e.g. OSMODE between 0 and
// 16384.
const TVarDef kVars[] = {
    {hvFillMode, "FILLMODE", 's', true, true, true, 0, 1},
    {hvHandling, "HANDLING", 's', false, false, false, 0, 0},
    {hvHandSeed, "HANDSEED", 't', false, false, false, 0, 0},
    {hvLineTypeScale, "LTSCALE", 'd', true, true, false, 0.01, 0},
    {hvSnapModes, "OSMODE", 's', true, true, true, 0, 16384},
    {hvTextSize, "TEXTSIZE", 'd', true, true, false, 0.01, 0},
    {hvPointMode, "PDMODE", 's', true, false, false, 0, 0},
    {hvPointSize, "PDSIZE", 'd', true, false, false, 0, 0},
};
// Linear search; null for an id missing from kVars.
const TVarDef* FindVar(int32_t id) {
    for (const auto& v : kVars)
        if (v.Id == id) return &v;
    return nullptr;
}
} // namespace

TCAD_Globals::TCAD_Globals(TCAD_Document* Document)
    : Variables(std::make_unique<TUniversalList>(nullptr)), Document(Document) {}

TCAD_Globals::~TCAD_Globals() = default;

// An existing variable is returned as it is; only with Create is a missing one built, and only for
// an id listed in kVars.
TUniversalObject* TCAD_Globals::Variable(int32_t Id, bool Create) {
    if (TUniversalObject* o = Variables->FindById(Id, 0, true)) return o;
    if (!Create) return nullptr;
    const TVarDef* d = FindVar(Id);
    if (!d) return nullptr;
    TUniversalObject* o = Variables->Add(Id, 0, 0, d->Name);
    if (!o) return nullptr;
    // The value sits in slot 0, which the getters and setters use, and starts at 0, 0.0 or empty
    // text.
    switch (d->Kind) {
    case 's':
        o->AddLongSmallInt(d->Name, 0, 0);
        break;
    case 'd':
        o->AddLongDouble(d->Name, 0, 0.0);
        break;
    default:
        o->AddLongText(d->Name, "", 0);
        break;
    }
    // The editable flag goes in slot 1002 and the bounds in 1000 and 1001; a small-int variable
    // stores its bounds as small ints, any other kind as doubles.
    o->AddLongBoolean("EDITABLE", d->Editable, 1002);
    if (d->HasMin) {
        if (d->Kind == 's')
            o->AddLongSmallInt("MINVALUE", static_cast<int16_t>(d->Min), 1000);
        else
            o->AddLongDouble("MINVALUE", 1000, d->Min);
    }
    if (d->HasMax) {
        if (d->Kind == 's')
            o->AddLongSmallInt("MAXVALUE", static_cast<int16_t>(d->Max), 1001);
        else
            o->AddLongDouble("MAXVALUE", 1001, d->Max);
    }
    // Without a document the rights are 2147483647.
    o->SetRights(Document ? Document->DefaultRights : 2147483647);
    return o;
}

// A missing variable, or a value that is not a small int, reads as 0.
int16_t TCAD_Globals::GetSmallInt(int32_t Id) const {
    TUniversalObject* o = Variables->FindById(Id, 0, true);
    int16_t v = 0;
    if (!o || !o->GetLongSmallInt(0, v)) return 0;
    return v;
}

// ok tells a stored double from a missing one, which also reads as 0; GetLineTypeScale uses it to
// fall back to 1.
double TCAD_Globals::GetDouble(int32_t Id, bool& ok) const {
    TUniversalObject* o = Variables->FindById(Id, 0, true);
    double v = 0;
    ok = o && o->GetLongDouble(0, v);
    return ok ? v : 0;
}

// Each setter creates its variable on first use and writes slot 0.
void TCAD_Globals::SetFillMode(int16_t v) {
    if (auto* o = Variable(hvFillMode, true)) o->SetLongSmallInt(v, 0);
}
void TCAD_Globals::SetHandling(int16_t v) {
    if (auto* o = Variable(hvHandling, true)) o->SetLongSmallInt(v, 0);
}
void TCAD_Globals::SetHandSeed(const std::string& v) {
    if (auto* o = Variable(hvHandSeed, true)) o->SetLongText(v, 0);
}
void TCAD_Globals::SetSnapModes(int16_t v) {
    if (auto* o = Variable(hvSnapModes, true)) o->SetLongSmallInt(v, 0);
}
void TCAD_Globals::SetTextSize(double v) {
    if (auto* o = Variable(hvTextSize, true)) o->SetLongDouble(v, 0);
}
void TCAD_Globals::SetPointMode(int16_t v) {
    if (auto* o = Variable(hvPointMode, true)) o->SetLongSmallInt(v, 0);
}
void TCAD_Globals::SetPointSize(double v) {
    if (auto* o = Variable(hvPointSize, true)) o->SetLongDouble(v, 0);
}

// A scale of 0 is stored as 1. An unchanged scale returns early. Any real change first frees the
// line-type caches of the model objects and of every block's entities; the null checks cover calls
// made before those lists exist.
void TCAD_Globals::SetLineTypeScale(double v) {
    if (v == 0) v = 1.0;
    TUniversalObject* o = Variable(hvLineTypeScale, true);
    if (!o) return;
    double old = 0;
    if (o->GetLongDouble(0, old) && old == v) return;
    if (Document && Document->Objects) Document->Objects->FreeLineTypeCaches();
    if (Document && Document->Blocks)
        for (const auto& b : Document->Blocks->Items) b->Entities->FreeLineTypeCaches();
    o->SetLongDouble(v, 0);
}

int16_t TCAD_Globals::GetFillMode() const {
    return GetSmallInt(hvFillMode);
}
int16_t TCAD_Globals::GetSnapModes() const {
    return GetSmallInt(hvSnapModes);
}
int16_t TCAD_Globals::GetPointMode() const {
    return GetSmallInt(hvPointMode);
}
// hvSplineFrame has no entry in kVars, so no setter here creates it, and it reads 0 while the list
// lacks it.
int16_t TCAD_Globals::GetSplineFrame() const {
    return GetSmallInt(hvSplineFrame);
}
double TCAD_Globals::GetPointSize() const {
    bool ok;
    return GetDouble(hvPointSize, ok);
}
double TCAD_Globals::GetTextSize() const {
    bool ok;
    return GetDouble(hvTextSize, ok);
}
double TCAD_Globals::GetLineTypeScale() const {
    bool ok;
    const double v = GetDouble(hvLineTypeScale, ok);
    return ok ? v : 1.0;
}

std::string TCAD_Globals::GetHandSeed() const {
    TUniversalObject* o = Variables->FindById(hvHandSeed, 0, true);
    std::string v;
    if (!o || !o->GetLongText(0, v)) return {};
    return v;
}

// Returns the current seed and stores it plus one as uppercase hex without leading zeros: "01" is
// returned and "2" stored, and "FF" stores "100". A seed that is empty, longer than 16 digits, or
// holds a non-hex character is returned and left as it is.
std::string TCAD_Globals::NextHandle() {
    const std::string seed = GetHandSeed();
    if (seed.empty() || seed.size() > 16) return seed;
    uint64_t n = 0;
    for (char c : seed) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return seed; // not a number: HANDSEED stays
        n = n * 16 + static_cast<uint64_t>(d);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIX64, n + 1);
    SetHandSeed(buf);
    return seed;
}

// The seed is set to "01" before the first NextHandle, so the globals' own Standard style gets
// handle "01" and the seed moves on to "2". That style has no table, so its id is -1 and it
// records no changes.
void TCAD_Globals::Defaults() {
    SetHandling(1);
    SetSnapModes(0);
    SetFillMode(1);
    SetHandSeed("01");
    SetLineTypeScale(1);
    SetTextSize(3.5);
    const std::string h = NextHandle();
    DimStyle = std::make_unique<TCAD_DimStyle>("Standard", nullptr);
    DimStyle->Handle = std::u16string(h.begin(), h.end());
}

void TCAD_Globals::ClearVariables() {
    Variables->Clear();
}

// ---------------------------------------------------------------------------------- document

std::recursive_mutex& DocumentFreeLock() {
    // A single lock for the whole process, created on first use; being recursive, it can be taken
    // again by the thread that holds it.
    static std::recursive_mutex m;
    return m;
}

TCAD_Document::TCAD_Document()
    : Points(std::make_unique<TPoint3DList>()), PaperSpaces(), ModelSpaces(), Layouts(),
      ToolStack(std::make_unique<TFangStack>()), Extents(std::make_unique<TCAD_ViewDimensions>()) {
    Choose = std::make_unique<TCAD_Choose>(this);
    Zoom = std::make_unique<TCAD_Zoom>(this);
    Edit = std::make_unique<TCAD_Edit>(this);
    Snap = std::make_unique<TCAD_SnapTool>(this);
    Fang = std::make_unique<TCAD_Fang>(this);
    Globals = std::make_unique<TCAD_Globals>(this);
    // Runs before Objects and Blocks exist; SetLineTypeScale checks both for null.
    Globals->Defaults();
    Objects = std::make_unique<TUniversalCADList>(this, nullptr);
    Layers = std::make_unique<TCAD_LayerList>(this);
    Styles = std::make_unique<TCAD_StyleList>(this);
    DimStyles = std::make_unique<TCAD_DimStyleList>(this);
    LineTypes = std::make_unique<TCAD_LTypeList>(this);
    Blocks = std::make_unique<TCAD_BlockList>(this);
    PaperSpaces = std::make_unique<TCAD_PaperSpaceList>(this);
    ModelSpaces = std::make_unique<TCAD_ModelSpaceList>(this);
    Layouts = std::make_unique<TCAD_LayoutList>(this);
    // Starts with a box of ±200 on each axis, the same box Clear and GetExtents fall back to.
    Extents->SetExtents(200, 200, 200, -200, -200, -200);
}

TCAD_Document::~TCAD_Document() {
    // The entities go first (they release their palette entries and light sources while the
    // view still stands).
    Fang->Selected.OnDelete = nullptr;
    Fang->Selected.OnAdd = nullptr;
    Snap->Timer.stop();
    Choose->Chosen.Items.clear(); // the chosen entities go with the tree
    Objects->Clear();
    Blocks->Clear();
    PaperSpaces->Clear();
    CurrentDrawing = CurrentGroup = CurrentObject = nullptr;
    CurrentLayer = nullptr;
    CurrentStyle = nullptr;
    CurrentDimStyle = nullptr;
    CurrentLineType = nullptr;
    if (View) {
        // The tool and mouse hooks are removed and the extents and render hooks cleared
        // separately, because they all capture this document, before the view is deleted.
        InstallViewHooks(View, false);
        View->OnGetExtents = nullptr;
        View->OnRender = nullptr;
        View->OnAfterRender = nullptr;
        delete View;
        View = nullptr;
    }
    // The line-type table forgets the document before it is destroyed with the other members.
    LineTypes->Document = nullptr;
}

// With Full false only the tool, mouse and button hooks go; OnGetExtents, OnRender and
// OnAfterRender stay. With Full true every hook becomes a lambda holding this document, so the
// view must lose its hooks before the document goes.
void TCAD_Document::InstallViewHooks(TCAD_View* V, bool Full) {
    if (!Full) {
        V->OnToolAbort = nullptr;
        V->OnMouseDown = nullptr;
        V->OnMouseMove = nullptr;
        V->OnMouseUp = nullptr;
        V->OnPanClick = V->OnRotateClick = V->OnZoomExtentsClick = V->OnZoomWindowClick = nullptr;
        V->OnZoomInClick = V->OnZoomOutClick = V->OnOriginClick = V->OnSpecialClick = V->OnZoomPreviousClick =
            nullptr;
        return;
    }
    V->OnGetExtents = [this](bool All, TCAD_ViewDimensions* E) { GetExtents(All, E); };
    V->OnToolAbort = [this](QObject*) { Zoom->EndTool(); };
    V->OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
        MouseDown(s, b, sh, x, y);
    };
    V->OnMouseMove = [this](QObject* s, TShiftState sh, int32_t x, int32_t y) { MouseMove(s, sh, x, y); };
    V->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
        MouseUp(s, b, sh, x, y);
    };
    V->OnRender = [this](QObject*, TRenderContextInfo& rci, bool, bool) { Render(rci); };
    V->OnAfterRender = [this](QObject*, TRenderContextInfo& rci, bool, bool) { AfterRender(rci); };
    V->OnZoomWindowClick = [this](QObject*) { Zoom->StartWindow(); };
    V->OnPanClick = [this](QObject*) { Zoom->StartPan(); };
    V->OnRotateClick = [this](QObject*) { Zoom->ToggleRotate(); };
    V->OnZoomExtentsClick = [this](QObject*) { Zoom->ZoomExtents(); };
    V->OnZoomInClick = [this](QObject*) { Zoom->ZoomIn(); };
    V->OnZoomOutClick = [this](QObject*) { Zoom->ZoomOut(); };
    V->OnZoomPreviousClick = [this](QObject*) { Zoom->ZoomPrevious(); };
    V->OnOriginClick = [this](QObject*) {
        if (View) View->ResetToOrigin();
        Zoom->ZoomExtents();
    };
}

// The view's parent is the panel when one is given, otherwise the host window; with a panel the
// view fills the panel's size.
void TCAD_Document::CreateView(QWidget* HostForm, QWidget* Panel) {
    View = new TCAD_View(Panel ? Panel : HostForm);
    // A view that its host window frees first is forgotten, so nothing reaches its palette.
    QObject::connect(View, &QObject::destroyed, [this, v = View] {
        if (View == v) View = nullptr;
    });
    if (Panel) View->setGeometry(0, 0, Panel->width(), Panel->height());
    View->Relayout();
    View->SetScrollsVisible(false);
    InstallViewHooks(View, true);
}

// Counts down from -100 past the ids of the document, of the layer, line-type and block tables,
// and of any object. With -100 taken by an object and -101 free, -101 comes back.
int32_t TCAD_Document::NewObjectId() const {
    int32_t id = -100;
    while (id == Id || id == Layers->Id || id == LineTypes->Id || id == Blocks->Id ||
           Objects->FindById(id, false))
        --id;
    return id;
}

TUniversalCADObject* TCAD_Document::FindObject(int32_t Id) const {
    return Objects->FindById(Id, false);
}

// Selection, chosen entities and the snap marker are cleared before the objects they refer to. The
// variables are wiped and, with WithDefaults, given their defaults again before the tables are
// cleared. The shown space is set only after the model spaces are rebuilt.
void TCAD_Document::Clear(bool WithDefaults) {
    ShownSpace = nullptr;
    Fang->Selected.Clear();
    Choose->Chosen.Clear();
    Snap->HideMarker();
    Objects->Clear();
    CurrentDrawing = CurrentGroup = CurrentObject = nullptr;
    if (View) {
        View->SetToolMode(0);
        View->Camera->ViewMemory->Clear();
    }
    Globals->ClearVariables();
    if (WithDefaults) Globals->Defaults();
    Blocks->Clear();
    Layers->Clear(WithDefaults);
    LineTypes->Clear(WithDefaults);
    Styles->Clear(WithDefaults);
    DimStyles->Clear(WithDefaults);
    PaperSpaces->Clear();
    ModelSpaces->Clear();
    ShownSpace = ModelSpaces->GetItem(0);
    ShownSpaceIsPaper = false;
    Layouts->Clear();
    CurrentColor = 256;
    ExtentsDirty = true;
    Extents->SetExtents(200, 200, 200, -200, -200, -200);
    Points->Clear();
    Choose->Mode = 0;
    // Current drawing, group and object each take the first child of the level above; a missing
    // level leaves the ones below it null.
    if (WithDefaults) {
        Objects->AddDefaults(nkDrawing);
        CurrentDrawing = Objects->GetItem(0);
        CurrentGroup = CurrentDrawing ? CurrentDrawing->Children->GetItem(0) : nullptr;
        CurrentObject = CurrentGroup ? CurrentGroup->Children->GetItem(0) : nullptr;
        CurrentLayer = Layers->Count() > 0 ? Layers->GetItem(0) : nullptr;
        CurrentLineType = LineTypes->Count() > 0 ? LineTypes->Items.front().get() : nullptr;
    }
    if (View) View->Invalidate();
}

// Does nothing without a view, a shown space or an extents record. When a paper space reports no
// bounds, everything is left as it was, ExtentsDirty included.
void TCAD_Document::GetExtents(bool All, TCAD_ViewDimensions* Out) {
    if (!View || !ShownSpace || !Extents) return;
    // Bounds start at ±2147483647; if they stay there (checked on min x and max y), the default
    // ±200 box is used.
    TPoint3D mn{2147483647.0, 2147483647.0, 2147483647.0}, mx{-2147483647.0, -2147483647.0, -2147483647.0};
    TMatrix4x4 spaceMatrix = IdentityMatrix4x4;
    if (!ShownSpaceIsPaper) {
        Objects->GetBounds(mn, mx, true);
    } else {
        auto* ps = static_cast<TCAD_PaperSpace*>(ShownSpace);
        if (!ps->GetBounds(mn, mx)) return;
        spaceMatrix = ps->Matrix;
    }
    if (mn.x != 2147483647.0 && mx.y != -2147483647.0)
        Extents->SetExtents(mx.x, mx.y, mx.z, mn.x, mn.y, mn.z);
    else
        Extents->SetExtents(200, 200, 200, -200, -200, -200);
    ExtentsDirty = false;
    if (!Out) return;
    // With All, the corners of the box go through the view matrix, or the paper space's matrix,
    // and Out gets the axis-aligned box around them; otherwise Out gets the untransformed extents.
    if (All) {
        const TMatrix4x4 m = ShownSpaceIsPaper ? spaceMatrix : View->GetViewMatrix();
        TPoint3D a{1e300, 1e300, 1e300}, b{-1e300, -1e300, -1e300};
        for (const auto& c : ExtentsCorners(*Extents)) {
            const TPoint3D t = TransformPointAffine(m, c);
            VecMin3D(a, t);
            VecMax3D(b, t);
        }
        Out->SetExtents(b.x, b.y, b.z, a.x, a.y, a.z);
    } else {
        Out->Assign(*Extents);
    }
}

// Draws each selected id that still names a visible, not excluded object; Drawn counts those that
// have entities of their own.
void TCAD_Document::DrawSelected(TRenderContextInfo& rci, uint8_t State, int32_t& Drawn) {
    for (int32_t id : Fang->Selected.Values()) {
        TUniversalCADObject* n = FindObject(id);
        if (!n || !n->Visible || n->IsExcluded()) continue;
        if (n->HasEntities(false)) ++Drawn;
        if (n->Entities) n->Entities->Render(rci, State, 0);
        if (n->Children) n->Children->Draw(rci, State, 0);
    }
}

// Mode 0 draws everything, then the selection in state 1, then everything again over it. Mode 1
// draws the selection, then everything in state 2, and everything again in state 0 if no selected
// object had entities. Any other mode, or an empty selection, draws everything once. The selection
// is then copied to PreviousSelected.
void TCAD_Document::Render(TRenderContextInfo& rci) {
    if (Fang->Selected.Count() == 0) {
        Objects->Draw(rci, 0, 0);
    } else {
        int32_t drawn = 0;
        switch (Fang->SelectionDrawMode) {
        case 0:
            Objects->Draw(rci, 0, 0);
            DrawSelected(rci, 1, drawn);
            Objects->Draw(rci, 0, 0);
            break;
        case 1:
            DrawSelected(rci, 1, drawn);
            Objects->Draw(rci, 2, 0);
            if (drawn == 0) Objects->Draw(rci, 0, 0);
            break;
        default:
            Objects->Draw(rci, 0, 0);
            break;
        }
    }
    Fang->PreviousSelected.Assign(&Fang->Selected);
}

// Overlays drawn after the scene: each rubber band only in its dragging state (2) and while shown,
// the snap marker every time.
void TCAD_Document::AfterRender(TRenderContextInfo& rci) {
    const int32_t W = rci.ViewportWidth, H = rci.ViewportHeight;
    if (Zoom->Mode == 2 && Zoom->Band->Visible) Zoom->Band->Draw(rci, W, H);
    if (Choose->Mode == 2 && Choose->Band->Visible) Choose->Band->Draw(rci, W, H);
    if (Fang->WindowPickState == 2 && Fang->WindowPickBand->Visible) Fang->WindowPickBand->Draw(rci, W, H);
    Snap->Paint(rci, W, H);
}

// Builds a hidden view of W by H, copies the camera with its arcball, and renders at 300 pixels
// per inch; a null image means no picture.
QImage TCAD_Document::RenderToMetafile(int32_t W, int32_t H, double Scale) {
    // Without OpenGL there is no picture to draw.
    if (W <= 0 || H <= 0 || !View || !View->Viewer) return QImage();
    auto off = std::make_unique<TCAD_View>(nullptr);
    if (!off->Viewer) return QImage();
    off->resize(W, H);
    off->SetScrollsVisible(false);
    off->SetVisibleZoomButtons(0);
    off->Relayout();
    // While the hidden view asks for extents, View points at it so GetExtents uses its matrix; the
    // scope guard puts the real view back even if GetExtents throws.
    off->OnGetExtents = [this, v = off.get()](bool All, TCAD_ViewDimensions* E) {
        TCAD_View* keep = View;
        View = v; // the extents are transformed by the off-screen view's matrix
        const TScopeExit restoreView([&] { View = keep; });
        GetExtents(All, E);
    };
    off->OnRender = [this](QObject*, TRenderContextInfo& rci, bool, bool) { Render(rci); };
    off->OnToolAbort = [this](QObject*) { Zoom->EndTool(); };
    off->Viewer->Buffer.SetViewport(W, H);
    off->Viewer->Buffer.BackgroundColor = View->GetClientAreaColor();
    off->Camera->Assign(*View->Camera);
    // The root applies the copied arcball's MNow, copied row by row into the flat array
    // MultMatrixf takes, inside the TGLPush scope, then draws the document.
    off->Camera->RootObject->OnRender = [v = off.get(), this](TRenderContextInfo& rci, bool s, bool c) {
        const TGLPush matrix(*rci.GL);
        const TMat4f& m = v->Camera->Arcball->MNow;
        float a[16];
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) a[4 * r + k] = m[r][k];
        rci.GL->MultMatrixf(a);
        (void)s;
        (void)c;
        Render(rci);
    };
    QImage img;
    // A perspective camera is zoomed to extents and rendered once before the final pass, whose
    // image is the one returned.
    if (off->Camera->CameraStyle == TGLCameraStyle::Perspective) {
        off->ZoomExtents();
        img = off->Viewer->Buffer.RenderToImage(W, H, 300);
    }
    off->ZoomExtents();
    // Scale is applied on top of the extents zoom.
    off->Zoom(Scale);
    img = off->Viewer->Buffer.RenderToImage(W, H, 300);
    if (img.isNull()) return img;
    img.setDotsPerMeterX(11811); // 300 pixels per inch
    img.setDotsPerMeterY(11811);
    // Converted where it lies: a picture is a few megabytes, and fresh memory is paid in page faults.
    return PictureConverted(std::move(img), QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------- tool dispatch

void TCAD_Document::PushToolState() {
    // Saves the tool byte, auto-zoom, margin and pick mode; PopToolState restores the most recent
    // push first.
    TFangStackItem i;
    i.ToolStateByte = ToolStateByte;
    i.AutoZoom = Zoom->AutoZoom;
    i.Margin = Zoom->Margin;
    i.PickMode = Fang->PickMode;
    ToolStack->Items.push_back(i);
}

// An empty stack leaves everything. The pick mode goes through SetPickMode; the other values are
// assigned.
void TCAD_Document::PopToolState() {
    if (ToolStack->Items.empty()) return;
    const TFangStackItem i = ToolStack->Items.back();
    ToolStateByte = i.ToolStateByte;
    Zoom->AutoZoom = i.AutoZoom;
    Zoom->Margin = i.Margin;
    Fang->SetPickMode(i.PickMode);
    ToolStack->Items.pop_back();
}

// Without a view, the projection's WorldToScreen stays empty. The view matrix is taken now, so
// later camera changes are not seen. A given matrix m is multiplied in before it, and px starts at
// -2147483647 on both axes before the view fills it.
TCAD_Projection TCAD_Document::Projection() {
    TCAD_Projection p;
    TCAD_View* v = View;
    if (v) {
        const TMatrix4x4 view = v->GetViewMatrix();
        p.WorldToScreen = [v, view](const TPoint3D& w, const TMatrix4x4* m) {
            const TMatrix4x4 full = m ? MatMul4x4(*m, view) : view;
            TPoint px{-2147483647, -2147483647};
            v->WorldToScreen(w, &full, px);
            return px;
        };
    }
    return p;
}

// The owner's handler sees every button first. The world point comes from the snap when valid,
// else from the screen, and is flattened to z = 0. Only the left button goes on, to the first
// active mode in this order: zoom window, pan end, pan start, band or point choosing, window pick,
// move, copy, rotate, then picking.
void TCAD_Document::MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(Sender, Button, Shift, X, Y);
    TPoint3D world;
    if (Fang->SnapPointValid)
        world = Fang->SnapPoint;
    else if (View)
        View->ScreenToWorld({X, Y}, world);
    world.z = 0;
    const TPoint3D screen{double(X), double(Y), 0};
    if (Button != TMouseButton::mbLeft) return;
    if (Zoom->Mode == 1 || Zoom->Mode == 2) {
        Zoom->WindowClick(screen);
        return;
    }
    if (Zoom->Mode == 4) {
        Zoom->EndPan();
        return;
    }
    if (Zoom->Mode == 3) {
        Zoom->BeginPanDrag();
        return;
    }
    if (Choose->Mode == 1 || Choose->Mode == 2) {
        Choose->Click(screen);
        return;
    }
    if (Choose->Mode == 3) {
        Choose->Click(world);
        return;
    }
    if (Fang->WindowPickState == 1 || Fang->WindowPickState == 2) {
        Fang->WindowPickClick(screen, (Shift & ssCtrl) != 0);
        return;
    }
    if (Edit->Mode == 2) {
        Edit->MoveClick(world);
        return;
    }
    if (Edit->Mode == 4) {
        Edit->CopyClick(world);
        return;
    }
    if (Zoom->Mode == 5 || Zoom->Mode == 6) {
        // A drag turns the drawing from the pixel where the button went down.
        if (Zoom->Mode == 5 && View && View->Camera) View->Camera->Arcball->SetMouse(X, Y);
        Zoom->RotateClick();
        return;
    }
    if (Fang->PickMode == 1) {
        Fang->MouseX = X;
        Fang->MouseY = Y;
        Fang->ClickPick(!(Shift & ssCtrl));
    } else if (Fang->PickMode == 2) {
        Choose->Arm();
        Choose->Click(screen);
    }
}

// Ignored until the view is ready. Every move updates the pick position and the snap first. Bands
// follow the cursor only in their dragging state, and mode 6 rotates only while the left button is
// held.
void TCAD_Document::MouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
    if (!View || !View->Ready) return;
    Fang->MouseX = X;
    Fang->MouseY = Y;
    Snap->MouseMoved(X, Y);
    if (OnMouseMove) OnMouseMove(Sender, Shift, X, Y);
    const TPoint3D p{double(X), double(Y), 0};
    if (Zoom->Mode == 2) {
        Zoom->Band->SetEnd(p);
        Zoom->Band->Show();
        View->Invalidate();
    } else if (Zoom->Mode == 6 && (Shift & ssLeft)) {
        Zoom->RotateMove(X, Y);
    }
    if (Choose->Mode == 2) {
        Choose->Band->SetEnd(p);
        Choose->Band->Show();
        View->Invalidate();
    }
    if (Fang->WindowPickState == 2) {
        Fang->WindowPickBand->SetEnd(p);
        Fang->WindowPickBand->Show();
        View->Invalidate();
    }
}

// Rotating ends on any release. A window pick or a zoom window completes only when the release
// point differs from the first corner, so a click without moving leaves the band in its dragging
// state. The owner's handler runs last.
void TCAD_Document::MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Zoom->Mode == 5 || Zoom->Mode == 6) {
        Zoom->RotateClick();
        Zoom->EndRotate();
    } else if (Fang->WindowPickState == 2 && (std::fabs(X - Fang->WindowPickCorner.x) > 1e-10 ||
                                              std::fabs(Y - Fang->WindowPickCorner.y) > 1e-10)) {
        Fang->WindowPickComplete({double(X), double(Y), 0}, (Shift & ssCtrl) != 0);
    } else if (Zoom->Mode == 2 &&
               (std::fabs(X - Zoom->FirstCorner.x) > 1e-10 || std::fabs(Y - Zoom->FirstCorner.y) > 1e-10)) {
        Zoom->WindowClick({double(X), double(Y), 0});
    }
    if (OnMouseUp) OnMouseUp(Sender, Button, Shift, X, Y);
}
