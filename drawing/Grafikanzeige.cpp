/*
 * Hosts a CAD main form inside a Qt panel and builds the anchor plate drawing from the project's
 * parameters, one group of named nodes per builder (lights, anchors, profile, loads, chains, axes,
 * concrete, plate). A full rebuild clears the document and runs every builder that
 * RedrawBuilders(-1) lists; a parameter change runs only the builders of that parameter's redraw
 * group, both between BeginUpdate and EndUpdate of the view. The concrete builder keeps pointers
 * to its entities in FConcreteSides and FConcreteTop so that a partial redraw moves them in place,
 * so ForgetKeptEntities has to follow every clear of the document. Clicks pass through ChooseHit
 * and ClickAction to the edit callbacks or to a sign flip of a load, and hovering shows HintText.
 * The view operations (plate zoom, perspective, pictures, kept camera) all act on the document's
 * single camera.
 */
#include "drawing/Grafikanzeige.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/core/Main.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADText.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/PictureMemory.h"
#include "platform/scene/SceneOpenGL.h"
#include "platform/win/ScopeExit.h"
#include "project/ParamIds.h"
#include "project/PlateOutline.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Copied into each new host form by the constructor, so a change affects only forms created
// afterwards.
int32_t TGrafikanzeige::SetupDelayMs = 200;

namespace {
// Prepended to the content of every text entity by AddTextEntity.
const char* const kFontPrefix = "\\fArial|b0|i0|c0|p34;";

// Used after an Invalidate so the view can handle the pending repaint before a second zoom is
// computed, without acting on clicks or keys in the meantime.
void RunMessageLoopOnce() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The nodes the plate zoom fits.
const char* const kPlateZoomNodes[] = {"katAnschlussprofil",
                                       "katAnkerplatte",
                                       "katAnkerplatteBreite",
                                       "katAnkerplatteLaenge",
                                       "kat_b1",
                                       "kat_b2",
                                       "kat_b3",
                                       "kat_b4",
                                       "kat_d1",
                                       "kat_d2",
                                       "kat_d3",
                                       "kat_d4"};
} // namespace

// The steps must run in this order: Document and its view exist only after SetupDocument, and
// every later step reaches them through Document.
TGrafikanzeige::TGrafikanzeige(TParameters* Params, const TGLMaterialLibrary* MaterialLibrary, QWidget* Panel)
    : Parameters(Params), ParentPanel(Panel) {
    // 1. The host form, borderless, in the panel.
    Form = std::make_unique<TCADMainForm>(Panel);
    // Makes the form an ordinary child widget instead of a top-level window, so it can sit in the
    // panel's layout.
    Form->setWindowFlags(Qt::Widget);
    Form->SetupDelayMs = SetupDelayMs;
    Form->SetupDocument(false, 0);
    Document = Form->Document.get();
    TCAD_View* view = Document->View;
    // 2. Keys, pick notification, background, orthogonal camera.
    view->installEventFilter(this);
    // The filter is installed on the view and also on its viewer (absent without OpenGL), so an
    // Escape reaching either one arrives in eventFilter.
    if (view->Viewer) view->Viewer->installEventFilter(this);
    Document->Fang->NotifyMode = 0;
    // The background starts as the palette's button colour; SetBackgroundColor and RenderPicture
    // change it later.
    view->SetClientAreaColor(QApplication::palette().color(QPalette::Button));
    view->Camera->CameraStyle = TGLCameraStyle::Orthogonal;
    // Mirrors the camera style, because SetPerspective compares against this flag and not against
    // the camera.
    Perspective = false;
    // 3. Orientation.
    view->SetRotation(1, -7);
    view->SetRotation(0, 35);
    // 4. Materials.
    view->SetMaterialLibrary(MaterialLibrary);
    // 5. Hints of the zoom buttons.
    if (Parameters && Parameters->Texts) Texts = Parameters->Texts;
    // If either Parameters or its Texts is null, Texts stays empty and ApplyButtonTexts returns
    // without setting any hint.
    ApplyButtonTexts();
    // 7. Border style none, client alignment, visible.
    if (Panel) {
        QLayout* layout = Panel->layout();
        // Reuses the panel's layout if it has one, otherwise creates a vertical layout without
        // margins; SetParentPanel does the same when it moves the form.
        if (!layout) {
            layout = new QVBoxLayout(Panel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(Form.get());
    }
    Form->show();
    // 8. Picking (acted on only while interactive) and the hover.
    Document->Fang->SetPickMode(1);
    Document->Fang->SetSelectionDrawMode(0);
    // The lambdas capture this; the destructor sets all three callbacks back to nullptr so the
    // document cannot call into a destroyed object.
    Document->Fang->OnSelect = [this](TCAD_Fang* f) { ObjectClicked(f); };
    Document->OnMouseMove = [this](QObject*, TShiftState s, int32_t x, int32_t y) {
        DrawingMouseMove(static_cast<int32_t>(s), x, y);
    };
    Document->OnMouseUp = [this](QObject*, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
        DrawingMouseUp(static_cast<int32_t>(b), static_cast<int32_t>(s), x, y);
    };
    Document->Fang->GroupFilter.Add(0);
    // 9. Origin and special buttons.
    view->OnOriginClick = [this](QObject*) { ResetOrientation(); };
    view->OnSpecialClick = [this](QObject*) { ZoomToPlate(); };
    // 10. State.
    PanMode = RotateMode = false;
    // Allocated once here; DrawPlate empties it and fills it again on each redraw of the plate.
    PlateOutline = std::make_unique<TPoint3DList>();
}

// Selects the placeholder text from the scene state: switched off and driver ended each have their
// own text, while Used, NoContext and any other value get the general needs-OpenGL text.
int32_t DrawingWithoutOpenGLText() {
    switch (SceneOpenGL()) {
    case TSceneOpenGL::SwitchedOff:
        return TextId::DrawingSwitchedOff;
    case TSceneOpenGL::DriverEnded:
        return TextId::DrawingDriverEndedStart;
    case TSceneOpenGL::Used:
    case TSceneOpenGL::NoContext:
        break;
    }
    return TextId::DrawingNeedsOpenGL;
}

// textIds[i] is the text of ZoomButton(i), so the order of the array must match the order of the
// buttons.
void TGrafikanzeige::ApplyButtonTexts() {
    static const int32_t textIds[9] = {TextId::ZoomAll,  TextId::ZoomPrevious, TextId::ZoomWindow,
                                       TextId::ZoomIn,   TextId::ZoomOut,      TextId::Pan,
                                       TextId::Rotation, TextId::ZoomOriginal, TextId::ZoomAnchorPlate};
    // Without a text lookup nothing is changed, which leaves the placeholder and the buttons with
    // whatever they already showed.
    if (!Texts) return;
    // The placeholder and the viewer may each be absent; each one gets its text only when present.
    if (QLabel* placeholder = Document->View->ViewerPlaceholder)
        placeholder->setText(QString::fromStdU16String(Texts(DrawingWithoutOpenGLText())));
    if (TGLSceneViewer* viewer = Document->View->Viewer)
        viewer->CannotDrawText = QString::fromStdU16String(Texts(TextId::DrawingCannotBeShown));
    for (int32_t i = 0; i < 9; ++i)
        if (QToolButton* b = Document->View->ZoomButton(i)) {
            // The buttons show only pictures: the text is their hint, their status line text and
            // their name for assistive tools.
            const QString text = QString::fromStdU16String(Texts(textIds[i]));
            b->setToolTip(text);
            b->setStatusTip(text);
            b->setAccessibleName(text);
        }
}

// The callbacks are cleared first so that nothing can run a handler during teardown; the form goes
// last because Document and its view are reached through it.
TGrafikanzeige::~TGrafikanzeige() {
    OnEditParameter = nullptr;
    OnProfileDialog = OnSlottedHoleDialog = OnPlateShapeMenu = nullptr;
    OnEndPan = OnEndRotate = OnShowGraphicPage = nullptr;
    if (Document) {
        Document->Fang->OnSelect = nullptr;
        Document->OnMouseMove = nullptr;
        Document->OnMouseUp = nullptr;
        if (Document->View) {
            // The filters installed by the constructor are removed while the view still exists.
            Document->View->removeEventFilter(this);
            if (Document->View->Viewer) Document->View->Viewer->removeEventFilter(this);
        }
    }
    PlateOutline.reset();
    Form.reset();
}

// ---- entity operations ----

namespace {

// Whether every coordinate and size of an entity is finite. A damaged project can hold an
// infinite or undefined dimension; an entity built from one would carry it to the renderer and
// the tessellator, so the helpers below add no entity then (the value itself is marked by the
// plausibility check).
bool Finite(const TPoint3D& p) {
    // A point counts as finite only if all three coordinates are finite; a single NaN or infinity
    // rejects the whole entity.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool Finite(double v) {
    return std::isfinite(v);
}
bool Finite(const std::vector<TPoint3D>& points) {
    return std::all_of(points.begin(), points.end(), [](const TPoint3D& p) { return Finite(p); });
}
bool Finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return Finite(v); });
}
// Fold over the arguments, each checked with its own Finite overload; for example AllFinite(point,
// 2.0, vector) fails if any vertex of the vector holds an infinity.
template <class... T> bool AllFinite(const T&... values) {
    return (Finite(values) && ...);
}

} // namespace

// The colour is set before the finiteness check, so a rejected entity still changes CurrentColor.
// The entity goes into Document->CurrentObject, so the caller must first make the target node
// current (AddNode does that). A nullptr result means nothing was added, which is why callers test
// it before SetDrawFlags.
TCAD_Entity* TGrafikanzeige::AddCircleEntity(int16_t Color, const TPoint3D& Centre, double Thickness,
                                             double Radius) {
    Document->CurrentColor = Color;
    if (!AllFinite(Centre, Thickness, Radius)) return nullptr;
    return Document->CurrentObject->Entities->AddCircle(1, false, 1.0, ZAxis3D, Thickness, 0, Centre, Radius);
}

TCAD_Entity* TGrafikanzeige::AddLineEntity(int16_t Color, const TPoint3D& Start, const TPoint3D& End) {
    Document->CurrentColor = Color;
    if (!AllFinite(Start, End)) return nullptr;
    return Document->CurrentObject->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, Start, End);
}

TCAD_Entity* TGrafikanzeige::AddPolylineEntity(int16_t Color, const std::vector<TPoint3D>& Vertices,
                                               double Thickness, const std::vector<double>& Bulges) {
    Document->CurrentColor = Color;
    if (!AllFinite(Vertices, Thickness, Bulges)) return nullptr;
    return Document->CurrentObject->Entities->AddLWPolyline(4, false, 1.0, ZAxis3D, Thickness, Vertices,
                                                            Bulges, 1, 0, 1.0);
}

// The vertices are flattened to z = 0 and the first point's z becomes the elevation, so the whole
// outline lies at the height of its first point. Example: five points where the fifth repeats the
// first within 1e-10 on every axis give a closed polyline; an empty list gives elevation 0 and an
// open one.
TCAD_Entity* TGrafikanzeige::AddOutlineEntity(int16_t Color, const std::vector<TPoint3D>& Points) {
    Document->CurrentColor = Color;
    if (!AllFinite(Points)) return nullptr;
    std::vector<TPoint3D> flat = Points;
    for (TPoint3D& p : flat) p.z = 0;
    const double elevation = Points.empty() ? 0 : Points.front().z;
    bool closed = false;
    if (Points.size() > 1) {
        const TPoint3D& a = Points.front();
        const TPoint3D& b = Points.back();
        closed =
            std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 && std::fabs(a.z - b.z) <= 1e-10;
    }
    return Document->CurrentObject->Entities->AddLWPolyline(1, false, 1.0, ZAxis3D, 0, flat, {},
                                                            closed ? 1 : 0, elevation, 1.0);
}

TCAD_Entity* TGrafikanzeige::AddSolidEntity(int16_t Color, const TPoint3D Corners[4],
                                            const std::string& MaterialName, const TPoint3D& Extrusion) {
    Document->CurrentColor = Color;
    if (!AllFinite(Corners[0], Corners[1], Corners[2], Corners[3], Extrusion)) return nullptr;
    TCAD_Entity* e = Document->CurrentObject->Entities->AddSolid(1, false, 1.0, Corners[0], Corners[1],
                                                                 Corners[2], Corners[3], Extrusion, 0);
    // A material name is set only on an entity that was actually created.
    if (e) e->SetMaterialName(MaterialName);
    return e;
}

TCAD_Entity* TGrafikanzeige::AddTextEntity(int16_t Color, const TPoint3D& Position, uint8_t Attachment,
                                           double Rotation, double Height, const std::string& Text) {
    Document->CurrentColor = Color;
    if (!AllFinite(Position, Rotation, Height)) return nullptr;
    TCAD_Entity* e = Document->CurrentObject->Entities->AddMText(1, false, 1.0, ZAxis3D, Rotation, Position,
                                                                 kFontPrefix + Text, 1000, 1, 1, Origin3D,
                                                                 Height, Attachment, 1);
    // The text is drawn without lighting, so its colour is not shaded by the lights of DrawLights.
    if (e) e->SetLighted(false);
    return e;
}

TCAD_Entity* TGrafikanzeige::AddArrowEntity(int16_t Color, const TPoint3D& Base, double Length,
                                            const TPoint3D& Direction) {
    Document->CurrentColor = Color;
    if (!AllFinite(Base, Length, Direction)) return nullptr;
    return Document->CurrentObject->Entities->AddArrow(1, false, 1.0, Direction, 16, 5, 15, 50, Length, Base);
}

TCAD_Entity* TGrafikanzeige::AddRoundArrowEntity(int16_t Color, const TPoint3D& Centre,
                                                 const TPoint3D& Normal) {
    Document->CurrentColor = Color;
    if (!AllFinite(Centre, Normal)) return nullptr;
    TCAD_Entity* e = Document->CurrentObject->Entities->AddRoundArrow(1, false, 1.0, Normal, 32, 0, 180, 50,
                                                                      2, 7, 50, Centre);
    // Only a round arrow gets its nodes rebuilt after creation; any other result is returned
    // unchanged.
    if (auto* r = dynamic_cast<TRoundArrow_*>(e)) r->RebuildNodes();
    return e;
}

// ---- tree helpers ----

TUniversalCADObject* TGrafikanzeige::FindNode(const std::string& Name) const {
    // Looks the name up across the document's objects, so the builders depend on their node and
    // group names being distinct.
    return Document->Objects->FindByName(Name, false, false);
}

// Returns the group with this name, creating it under the current drawing, else under the first
// object, else under a new "Standard" drawing. A newly created group always becomes current; an
// existing one does so only when MakeCurrent is set. AddDimension adds its nodes to
// Document->CurrentGroup, which is why DrawChains asks for its group with MakeCurrent.
TUniversalCADObject* TGrafikanzeige::Group(const std::string& Name, bool MakeCurrent) {
    TUniversalCADObject* g = FindNode(Name);
    if (!g) {
        TUniversalCADObject* drawing =
            Document->CurrentDrawing ? Document->CurrentDrawing : Document->Objects->GetItem(0);
        if (!drawing) drawing = Document->Objects->AddDrawing("Standard");
        g = drawing->Children->AddGroup(Name);
        // A new group is emptied right away, so it holds only the nodes the builders add to it.
        g->Children->Clear(); // no default object in the drawing's groups
        Document->SetCurrentGroup(g);
    } else if (MakeCurrent) {
        Document->SetCurrentGroup(g);
    }
    return g;
}

// The new node becomes the current object, so the Add*Entity calls that follow put their entities
// into it.
TUniversalCADObject* TGrafikanzeige::AddNode(TUniversalCADObject* G, const std::string& Name, int32_t Tag,
                                             bool Pickable) {
    TUniversalCADObject* n = G->Children->AddObject(Name);
    n->Tag = Tag;
    n->Pickable = Pickable;
    Document->SetCurrentObject(n);
    return n;
}

// ---- rebuilds ----

void TGrafikanzeige::ForgetKeptEntities() {
    // Has to run after every Document->Clear: the kept pointers would otherwise dangle, and a new
    // node created at the same address would pass DrawConcrete's identity test, which would then
    // move entities that no longer exist.
    for (TConcreteSide& side : FConcreteSides) side = {};
    FConcreteTop = {};
}

// Each builder is recorded in LastBuilders before it runs, in the given order; both callers empty
// LastBuilders first, so after a redraw it lists only that redraw's builders.
void TGrafikanzeige::RunBuilders(const std::vector<TBuilder>& Builders, const TDrawingInputs& In) {
    for (TBuilder b : Builders) {
        LastBuilders.push_back(b);
        switch (b) {
        case TBuilder::Lights:
            DrawLights();
            break;
        case TBuilder::Anchors:
            DrawAnchors(In);
            break;
        case TBuilder::Profile:
            DrawProfile(In);
            break;
        case TBuilder::Loads:
            DrawLoads(In);
            break;
        case TBuilder::Chains:
            DrawChains(In);
            break;
        case TBuilder::Axes:
            DrawAxes(In);
            break;
        case TBuilder::Concrete:
            DrawConcrete(In);
            break;
        case TBuilder::Plate:
            DrawPlate(In);
            break;
        }
    }
}

// Unlike RebuildDrawing alone, also fits the camera to the whole new drawing.
void TGrafikanzeige::RedrawAll() {
    RebuildDrawing();
    Document->Zoom->ZoomExtents();
}

// The TScopeExit ends the update and clears the selection even when a builder throws; the
// selection has to go because it holds ids of objects that Document->Clear removed.
void TGrafikanzeige::RebuildDrawing() {
    TCAD_View* view = Document->View;
    LastBuilders.clear();
    view->BeginUpdate();
    {
        const TScopeExit endUpdate([&] {
            Document->Fang->Selected.Clear();
            view->EndUpdate();
        });
        // The document is cleared before the kept concrete entities are forgotten, and both happen
        // before any builder runs.
        Document->Clear(true);
        ForgetKeptEntities();
        RunBuilders(RedrawBuilders(-1), ReadDrawingInputs(*Parameters));
        // The form is sized to the panel first, and the depth is fitted to the new extents after
        // that.
        FitViewerToParent();
        view->FitDepthToExtents();
    }
}

// A ParamId of -1 means a full rebuild. For any other id the document is not cleared: each listed
// builder replaces its own group's content or moves its kept entities. An id with no builders
// still fits the depth and ends the update, and no zoom is done either way.
void TGrafikanzeige::ParameterChanged(int32_t ParamId) {
    if (ParamId == -1) {
        RebuildDrawing();
        return;
    }
    TCAD_View* view = Document->View;
    LastBuilders.clear();
    view->BeginUpdate();
    {
        const TScopeExit endUpdate([&] {
            view->FitDepthToExtents();
            view->EndUpdate();
        });
        const std::vector<TBuilder> builders = RedrawBuilders(ParamId);
        if (!builders.empty()) RunBuilders(builders, ReadDrawingInputs(*Parameters));
    }
}

// ---- builders ----

void TGrafikanzeige::DrawLights() {
    // The lights are added only once per document, because Licht1 survives every partial redraw
    // and only Document->Clear removes it.
    TUniversalCADObject* g = Group("Licht", false);
    if (FindNode("Licht1")) return;
    AddNode(g, "Licht1", 0, false);
    struct L {
        TPoint3D Pos, Dir;
        float CutOff, Quadratic;
    };
    const L lights[3] = {{{200, -400, 600}, {-0.2, 0.4, -1.0}, 60, 0},
                         {{200, -200, 400}, {-0.2, 0.2, -0.6}, 35, 0},
                         {{200, -200, 400}, {-0.2, 0.2, -0.6}, 35, 1.0f}};
    // The three lights differ only in position, direction, cut-off and quadratic value; all of
    // them use the same grey for both colour arguments.
    for (const L& l : lights)
        Document->CurrentObject->Entities->AddLight(1, false, 1.0, l.Pos, true, 0, l.Quadratic, l.CutOff, 0,
                                                    1.0f, RGBColor(192, 192, 192), RGBColor(192, 192, 192), 0,
                                                    0, l.Dir);
}

// The anchors group is created pickable only once and then emptied on every call, so each redraw
// rebuilds every anchor node and its numbering.
void TGrafikanzeige::DrawAnchors(const TDrawingInputs& In) {
    TUniversalCADObject* g = FindNode("Duebel");
    if (!g) {
        g = Group("Duebel", false);
        g->Pickable = true;
    }
    g->Children->Clear();
    // D is the drawn bolt diameter, independent of the project; tp caps the drawn plate thickness
    // at 100.
    const double D = 10, tp = In.Tp();
    for (size_t i = 0; i < In.Anchors.size(); ++i) {
        const TPoint3D P{In.Anchors[i].x, In.Anchors[i].y, 0};
        AddNode(g, "katDuebel " + std::to_string(i + 1), ParamId::Anchors, true);
        // Bit i of SlotMask slots anchor i along X and bit i+6 slots it along Y, for the first six
        // anchors only. Example: SlotMask 66 sets bits 1 and 6, so anchor 1 is slotted along X and
        // anchor 0 along Y. If both bits are set, SlotOutline gets alongX.
        const bool alongX = i < 6 && ((In.SlotMask >> i) & 1) != 0;
        const bool alongY = i < 6 && ((In.SlotMask >> (i + 6)) & 1) != 0;
        if (alongX || alongY) {
            std::vector<TPoint3D> v;
            std::vector<double> b;
            SlotOutline(alongX, D, P, v, b);
            if (TCAD_Entity* e = AddPolylineEntity(25, v, tp + 0.1, b)) e->SetDrawFlags(7);
        }
        // The bolt is a circle of radius D/2 with thickness tp + D, so it stands D above the
        // plate's drawn thickness.
        if (TCAD_Entity* e = AddCircleEntity(25, P, tp + D, D / 2)) e->SetDrawFlags(1);
        std::vector<TPoint3D> nut;
        // The nut is a hexagon with corner radius D around the anchor, raised to tp + D/2.
        for (int k = 0; k < 6; ++k)
            nut.push_back({P.x + D * std::cos(k * M_PI / 3), P.y + D * std::sin(k * M_PI / 3), 0});
        if (TCAD_Entity* e = AddPolylineEntity(251, nut, tp + 0.5 * D, {})) e->SetDrawFlags(7);
        // The label is 1-based, matching the node name, and placed 20 to the right, 20 down and 5
        // above the plate top.
        AddTextEntity(7, {P.x + 20, P.y - 20, tp + 5}, 1, 0, 20, std::to_string(i + 1));
    }
}

// The outline comes from the project's plate geometry and not from TDrawingInputs; only the drawn
// thickness is taken from In.
void TGrafikanzeige::DrawPlate(const TDrawingInputs& In) {
    TUniversalCADObject* g = Group("Ankerplatte", true);
    g->Children->Clear();
    PlateOutline->Clear();
    ProjectPlateOutline(*Parameters->Geometry, *PlateOutline);
    AddNode(g, "AP", ParamId::AnchorPlate, true);
    std::vector<TPoint3D> pts;
    for (int32_t i = 0; i < PlateOutline->Count; ++i)
        pts.push_back(PlateOutline->Items[static_cast<size_t>(i)]);
    if (TCAD_Entity* e = AddOutlineEntity(7, pts)) {
        e->SetDrawFlags(7);
        // Setting bit 1 of the polyline flags closes the plate outline even when its first and
        // last points differ, whatever AddOutlineEntity decided.
        if (auto* p = dynamic_cast<TLWPolyline_*>(e)) p->SetFlags(p->Flags | 1);
        e->SetThickness(In.Tp());
        e->SetMaterialName("Stahl");
    }
}

void TGrafikanzeige::DrawProfile(const TDrawingInputs& In) {
    TUniversalCADObject* g = Group("Anschluss", false);
    // The profile node is reused and only its entities are cleared, so it keeps its place in the
    // tree across redraws.
    TUniversalCADObject* n = FindNode("katAnschlussprofil");
    if (!n) n = g->Children->AddObject("katAnschlussprofil");
    n->Tag = ParamId::ConnectedProfile;
    n->Pickable = true;
    n->Entities->Clear();
    Document->SetCurrentObject(n);
    const std::vector<TPoint3D> pts = ProfileOutline(In);
    // Profile height is Tp() + 100, the same value as LoadHeight.
    const double h = In.Tp() + 100;
    // Non-finite input leaves the node without entities, and the plate zoom then skips it.
    if (!AllFinite(pts, h, In.ProfileWidth, In.ProfileThickness)) return;
    if (In.ProfileType == TAnschlussprofil::PipeProfile) {
        // Passes ProfileWidth/2 - ProfileThickness where AddCircleEntity passes 0, with
        // ProfileWidth/2 as the radius: width 100 and thickness 5 give 45 and 50. The centre is
        // the first point of ProfileOutline.
        TCAD_Entity* e = Document->CurrentObject->Entities->AddCircle(
            1, false, 1.0, ZAxis3D, h, In.ProfileWidth / 2 - In.ProfileThickness, pts.front(),
            In.ProfileWidth / 2);
        // This entity does not go through AddCircleEntity, so its colour is set afterwards with
        // SetColor.
        Document->CurrentColor = 178;
        if (e) {
            e->SetColor(178);
            e->SetDrawFlags(3);
        }
    } else if (TCAD_Entity* e = AddPolylineEntity(178, pts, h, {})) {
        e->SetDrawFlags(7);
    }
}

void TGrafikanzeige::DrawConcrete(const TDrawingInputs& In) {
    TUniversalCADObject* g = Group("Beton", false);
    const TConcreteExtents e = ConcreteExtents(In);
    const double hc = e.Depth;
    // F is the top face at z = 0 going left-top, right-top, right-bottom, left-bottom; B is the
    // same rectangle moved down by the depth hc.
    const TPoint3D F[4] = {{double(e.Left), double(e.Top), 0},
                           {double(e.Right), double(e.Top), 0},
                           {double(e.Right), double(e.Bottom), 0},
                           {double(e.Left), double(e.Bottom), 0}};
    const TPoint3D B[4] = {
        {F[0].x, F[0].y, -hc}, {F[1].x, F[1].y, -hc}, {F[2].x, F[2].y, -hc}, {F[3].x, F[3].y, -hc}};
    struct Side {
        const char* Name;
        int32_t Id;
        TPoint3D Normal;
        int b0, f0, f1, b1;
        double C;
    };
    // Each side is the quad B[b0], F[f0], F[f1], B[b1]: for the left side that is B0, F0, F3, B3,
    // all at x = Left. C is the side's edge distance, which decides its visibility.
    const Side sides[4] = {
        {"katRandabstandC1", ParamId::EdgeDistanceLeft, {-1, 0, 0}, 0, 0, 3, 3, In.EdgeLeft},
        {"katRandabstandC2", ParamId::EdgeDistanceRight, {1, 0, 0}, 1, 1, 2, 2, In.EdgeRight},
        {"katRandabstandC3", ParamId::EdgeDistanceBottom, {0, -1, 0}, 2, 2, 3, 3, In.EdgeBottom},
        {"katRandabstandC4", ParamId::EdgeDistanceTop, {0, 1, 0}, 0, 0, 1, 1, In.EdgeTop}};
    for (const Side& s : sides) {
        const TPoint3D world[4] = {B[s.b0], F[s.f0], F[s.f1], B[s.b1]};
        TPoint3D ocs[4];
        // The solids are defined in the coordinate system of the side's outward normal, which is
        // also passed as their extrusion.
        for (int k = 0; k < 4; ++k) ocs[k] = WcsToOcsPoint(s.Normal, world[k]);
        // The index of s within sides (0 to 3) selects the matching kept entry.
        TConcreteSide& kept = FConcreteSides[&s - sides];
        TUniversalCADObject* n = FindNode(s.Name);
        // Entities are created anew when the node does not exist or is not the node kept last
        // time; this also happens after ForgetKeptEntities, when kept.Node is null. A found node
        // is emptied first so that entities are not doubled.
        if (!n || n != kept.Node) {
            if (n) {
                Document->SetCurrentObject(n);
                n->Entities->Clear();
            } else {
                n = AddNode(g, s.Name, s.Id, true);
            }
            kept.Node = n;
            // Face and Cut share the same corners and differ in material, and each one gets its
            // own visibility rule below.
            kept.Face = dynamic_cast<TSolid_*>(AddSolidEntity(254, ocs, "Beton", s.Normal));
            kept.Cut = dynamic_cast<TSolid_*>(AddSolidEntity(254, ocs, "Kante", s.Normal));
            kept.Front = dynamic_cast<TLine_*>(AddLineEntity(7, F[s.f0], F[s.f1]));
            kept.Back = dynamic_cast<TLine_*>(AddLineEntity(7, B[s.b0], B[s.b1]));
        } else {
            for (TSolid_* solid : {kept.Face, kept.Cut})
                if (solid)
                    for (int c = 0; c < 4; ++c) solid->SetCorner(c, ocs[c]);
            // Intended, not drift: a redraw moves the edge lines 1 mm off the face; the first draw does not.
            if (kept.Front) {
                kept.Front->SetStartPoint({F[s.f0].x, F[s.f0].y, F[s.f0].z + 1});
                kept.Front->SetEndPoint({F[s.f1].x, F[s.f1].y, F[s.f1].z + 1});
            }
            if (kept.Back) {
                kept.Back->SetStartPoint({B[s.b0].x, B[s.b0].y, B[s.b0].z - 1});
                kept.Back->SetEndPoint({B[s.b1].x, B[s.b1].y, B[s.b1].z - 1});
            }
        }
        // The face rule also drives both edge lines, so a hidden face takes its edge lines along.
        const bool face = ConcreteFaceVisible(s.C);
        if (kept.Face) kept.Face->SetVisible(face);
        if (kept.Cut) kept.Cut->SetVisible(ConcreteCutVisible(s.C));
        if (kept.Front) kept.Front->SetVisible(face);
        if (kept.Back) kept.Back->SetVisible(face);
    }
    // The top node has tag 0 and is not pickable, so hovering over or clicking the top face does
    // nothing.
    TConcreteTop& kept = FConcreteTop;
    TUniversalCADObject* top = FindNode("Beton_decke");
    const TPoint3D push[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    if (!top || top != kept.Node) {
        if (top) {
            Document->SetCurrentObject(top);
            top->Entities->Clear();
        } else {
            top = AddNode(g, "Beton_decke", 0, false);
        }
        kept.Node = top;
        // Corner line k joins F[k] to B[k], a vertical edge of the block.
        for (int k = 0; k < 4; ++k) kept.Corners[k] = dynamic_cast<TLine_*>(AddLineEntity(7, F[k], B[k]));
        kept.Bottom = dynamic_cast<TSolid_*>(AddSolidEntity(9, B, "Beton", ZAxis3D));
        // The top face is given in reverse order F3..F0 on its first draw.
        const TPoint3D topFace[4] = {F[3], F[2], F[1], F[0]};
        kept.Top = dynamic_cast<TSolid_*>(AddSolidEntity(9, topFace, "Beton", ZAxis3D));
    } else {
        // Intended, not drift: a redraw pushes the corner lines 1 mm outwards; the first draw does not.
        for (int k = 0; k < 4; ++k)
            if (TLine_* l = kept.Corners[k]) {
                l->SetStartPoint({F[k].x + push[k].x, F[k].y + push[k].y, F[k].z});
                l->SetEndPoint({B[k].x + push[k].x, B[k].y + push[k].y, B[k].z});
            }
        if (TSolid_* s = kept.Bottom) {
            for (int c = 0; c < 4; ++c) s->SetCorner(c, B[c]);
            s->SetMaterialName("Beton");
        }
        if (TSolid_* s = kept.Top) {
            // Intended: the redraw gives the top face F0..F3, the reverse of its first order.
            for (int c = 0; c < 4; ++c) s->SetCorner(c, F[c]);
            s->SetMaterialName("Beton");
        }
    }
    // Corner lines have their own visibility per corner, while the top and bottom faces are shown
    // on every call.
    for (int k = 0; k < 4; ++k)
        if (TLine_* l = kept.Corners[k]) l->SetVisible(ConcreteCornerVisible(In, k));
    for (TSolid_* s : {kept.Bottom, kept.Top})
        if (s) s->SetVisible(true);
}

// The value text goes into the node DrawChains has just made current. The lines go into a second
// node named after it with "_" appended, which has tag 0 and is not pickable, so only the number
// reacts to the mouse.
void TGrafikanzeige::AddDimension(const TChainRow& r) {
    TUniversalCADObject* valueNode = Document->CurrentObject;
    const TTextPlacement t = DimensionTextPlacement(r.Start, r.End, r.TextLeft);
    // Red text (colour 1) marks rows flagged RedText; the others use colour 7; the text height is
    // 35.
    AddTextEntity(r.RedText ? 1 : 7, t.Position, t.Attachment, 0, 35, std::to_string(r.Value));
    AddNode(Document->CurrentGroup, valueNode->Name + "_", 0, false);
    auto line = [this](const TPoint3D& a, const TPoint3D& b) {
        if (TCAD_Entity* e = AddLineEntity(20, a, b)) e->SetLighted(false);
    };
    // The dimension line runs between Start and End, and each extension line joins its outer point
    // to the matching end.
    line(r.End, r.Start);
    line(r.Ext2, r.Start);
    line(r.Ext1, r.End);
    auto mark = [&](const TPoint3D& p, double angleDeg) {
        const double a = angleDeg * M_PI / 180;
        line(p, {p.x + 20 * std::cos(a), p.y + 20 * std::sin(a), p.z});
    };
    // In the plane of the chain, ticks of length 20 go out from each end at right angles and along
    // the line. Example: a horizontal line from left to right has a = 0, so Start gets ticks at
    // 90°, 180° and 270°, and End at 270°, 0° and 90°.
    if (r.Start.z == r.End.z) {
        const double a = std::atan2(r.End.y - r.Start.y, r.End.x - r.Start.x) * 180 / M_PI;
        for (double d : {90.0, 180.0, 270.0}) mark(r.Start, a + d);
        for (double d : {270.0, 0.0, 90.0}) mark(r.End, a + d);
    } else {
        // A dimension whose ends differ in z gets a full cross at each end plus ticks of 20 up and
        // down along z.
        for (const TPoint3D& p : {r.Start, r.End}) {
            for (double d : {90.0, 180.0, 270.0, 0.0}) mark(p, d);
            line(p, {p.x, p.y, p.z + 20});
            line(p, {p.x, p.y, p.z - 20});
        }
    }
}

void TGrafikanzeige::DrawChains(const TDrawingInputs& In) {
    // The chains group is made current because AddDimension adds its line nodes to the current
    // group.
    TUniversalCADObject* g = Group("Massketten", true);
    g->Children->Clear();
    // The group is shown while its rows are added and then set to the project's dimension switch.
    g->SetVisible(true);
    for (const TChainRow& r : ChainTable(In)) {
        AddNode(g, r.Node, r.Id, true);
        AddDimension(r);
    }
    g->SetVisible(In.ShowDimensions);
}

void TGrafikanzeige::DrawAxes(const TDrawingInputs& In) {
    TUniversalCADObject* g = Group("Koordinatensystem", false);
    // Intended: axes stay put on a partial rebuild, because only a full rebuild places them anew.
    if (FindNode("y")) return;
    // The axis origin sits 250 beyond the plate's lower left corner, rounded half to even: a plate
    // width of 300 gives -400.
    const double ox = RoundHalfEven(-In.PlateWidthY / 2 - 250), oy = RoundHalfEven(-In.PlateWidthZ / 2 - 250);
    struct A {
        const char* Name;
        int16_t Color;
        TPoint3D Base, Dir, TextOffset;
        uint8_t Attachment;
    };
    // The arrow named x points along the drawing's z, y along the drawing's x and z along the
    // drawing's y. Each label sits 200 along its arrow, which is 150 long.
    const A axes[3] = {{"x", 1, {ox, oy, 0}, {0, 0, 1}, {30, 30, 200}, 2},
                       {"y", 90, {ox - 50, oy, 50}, {1, 0, 0}, {200, -30, 0}, 2},
                       {"z", 170, {ox, oy - 50, 50}, {0, 1, 0}, {-30, 200, 0}, 6}};
    for (const A& a : axes) {
        AddNode(g, a.Name, 0, false);
        AddArrowEntity(a.Color, WcsToOcsPoint(a.Dir, a.Base), 150, a.Dir);
        AddTextEntity(7, {a.Base.x + a.TextOffset.x, a.Base.y + a.TextOffset.y, a.Base.z + a.TextOffset.z},
                      a.Attachment, 0, 35, a.Name);
    }
}

// Each of the three load sets has its own group, made current and emptied, with two pickable nodes
// per component: the label and the arrow named with "_Pfeil". ObjectClicked finds the arrow by
// that suffix.
void TGrafikanzeige::DrawLoads(const TDrawingInputs& In) {
    for (int set = 0; set < 3; ++set) {
        TUniversalCADObject* g = Group(LoadSetGroup[set], true);
        g->Children->Clear();
        for (int c = 0; c < 6; ++c) {
            const std::string name = LoadComponentName[set][c];
            const TPoint3D B = LoadBasePoint(In, name);
            const int32_t s = LoadSign(In, set, c);
            const TPoint3D dir = LoadDirection(c, s);
            const TTextPlacement t = LoadTextOffset(set, c, s);
            const bool visible = LoadVisible(In, set, c);
            TUniversalCADObject* text = AddNode(g, LoadSetPrefix[set] + name, LoadTextId(set, c), true);
            AddTextEntity(LoadSetColor[set], {B.x + t.Position.x, B.y + t.Position.y, B.z + t.Position.z},
                          t.Attachment, 0, 35,
                          LoadText(name, LoadValue(In, set, c), c >= 3, DecimalSeparator));
            TUniversalCADObject* arrow =
                AddNode(g, LoadSetPrefix[set] + name + "_Pfeil", LoadArrowId(set, c), true);
            // The forces N, Vy and Vz get straight arrows of length 80, and the moments get round
            // arrows around their axis.
            if (c < 3)
                AddArrowEntity(LoadSetColor[set], WcsToOcsPoint(dir, B), 80, dir);
            else
                AddRoundArrowEntity(LoadSetColor[set], WcsToOcsPoint(dir, B), dir);
            // The label and its arrow share one visibility; the group as a whole follows
            // ShowLoads.
            text->SetVisible(visible);
            arrow->SetVisible(visible);
        }
        g->SetVisible(In.ShowLoads);
    }
}

// ---- view operations ----

void TGrafikanzeige::FitViewerToParent() {
    QWidget* parent = Form->parentWidget();
    TCAD_View* view = Document->View;
    if (!parent || !view || !view->Viewer) return;
    // The form fills what the panel gives its contents: inside the panel's frame and its layout's
    // margins. The panel's whole size would be larger than that place, which the next layout pass
    // takes back; and every change of the viewer's size turns the view back to no rotation.
    QRect area = parent->contentsRect();
    if (const QLayout* layout = parent->layout()) area = area.marginsRemoved(layout->contentsMargins());
    // The geometry is set only when the viewer's size differs from the area, so a redraw with an
    // unchanged panel keeps the current rotation.
    if (view->Viewer->size() != area.size()) Form->setGeometry(area);
}

void TGrafikanzeige::SetParentPanel(QWidget* Panel) {
    // A null panel or the current parent does nothing.
    if (!Panel || Form->parentWidget() == Panel) return;
    ParentPanel = Panel;
    // The form leaves the old layout before it is reparented, so that the old panel no longer
    // holds it.
    if (QWidget* old = Form->parentWidget())
        if (old->layout()) old->layout()->removeWidget(Form.get());
    Form->setParent(Panel);
    QLayout* layout = Panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(Panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(Form.get());
    Form->show();
    // The layout is activated so the form has its new size before the zoom and the relayout use
    // it.
    layout->activate();
    Document->Zoom->ZoomExtents();
    Document->View->Relayout();
}

void TGrafikanzeige::SetInteractive(bool Active) {
    // Repeated calls with the same value do nothing, so the zoom below runs only on a real change.
    if (Active == Interactive) return;
    Interactive = Active;
    TCAD_View* view = Document->View;
    const bool perspective = view->Camera->CameraStyle == TGLCameraStyle::Perspective;
    if (Active) {
        // Becoming interactive turns picking on and zooms to the whole drawing, then one step in;
        // leaving turns picking off and zooms to the plate.
        Document->Fang->SetPickMode(1);
        Document->Zoom->ZoomExtents();
        // In perspective the zoom runs a second time after the view has repainted, once the first
        // zoom has taken effect.
        if (perspective) {
            view->Invalidate();
            RunMessageLoopOnce();
            Document->Zoom->ZoomExtents();
        }
        Document->Zoom->ZoomIn();
    } else {
        Document->Fang->SetPickMode(0);
        ZoomToPlate();
        if (perspective) {
            view->Invalidate();
            RunMessageLoopOnce();
            ZoomToPlate();
        }
    }
}

void TGrafikanzeige::SetBackgroundColor(const QColor& Color) {
    Document->View->SetClientAreaColor(Color);
}

void TGrafikanzeige::SetPerspective(bool On) {
    // Only a real change switches the camera style.
    if (On == Perspective) return;
    Perspective = On;
    TCAD_View* view = Document->View;
    if (On) {
        // Switching to perspective zooms and repaints before the common zoom below, so the final
        // fit is computed on a view that has already been drawn in perspective.
        view->Camera->CameraStyle = TGLCameraStyle::Perspective;
        Document->Zoom->ZoomExtents();
        view->Invalidate();
        RunMessageLoopOnce();
    } else {
        view->Camera->CameraStyle = TGLCameraStyle::Orthogonal;
    }
    Document->Zoom->ZoomExtents();
    Document->Zoom->ZoomIn();
}

bool TGrafikanzeige::AcceptsShearY() const {
    // Each call reads the project's inputs afresh, so the answer always follows the current
    // parameters.
    return ::AcceptsShearY(ReadDrawingInputs(*Parameters));
}
bool TGrafikanzeige::AcceptsShearZ() const {
    return ::AcceptsShearZ(ReadDrawingInputs(*Parameters));
}
bool TGrafikanzeige::AcceptsTorsion() const {
    return ::AcceptsTorsion(ReadDrawingInputs(*Parameters));
}

void TGrafikanzeige::ResetOrientation() {
    // Ends in the same two rotations as the constructor's start view.
    Document->View->ResetToOrigin();
    Document->View->SetRotation(1, -7);
    Document->View->SetRotation(0, 35);
}

void TGrafikanzeige::ZoomToPlate() {
    // mx collects the largest and mn the smallest corner; they start at the opposite extremes so
    // that the first box replaces them.
    TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0}, mn{2147483647.0, 2147483647.0, 2147483647.0};
    bool any = false;
    for (const char* name : kPlateZoomNodes) {
        TUniversalCADObject* n = FindNode(name);
        if (!n || !n->Entities) continue;
        TPoint3D a = mx, b = mn;
        // GetBounds gives the largest corner in a and the smallest in b; a box with a below b on
        // any axis is empty and is skipped.
        if (!n->Entities->GetBounds(a, b)) continue;
        if (a.x < b.x || a.y < b.y || a.z < b.z) continue;
        mx = {std::max(mx.x, a.x), std::max(mx.y, a.y), std::max(mx.z, a.z)};
        mn = {std::min(mn.x, b.x), std::min(mn.y, b.y), std::min(mn.z, b.z)};
        any = true;
    }
    if (!any) return; // nothing to fit: the camera stays as it is
    TCAD_View* view = Document->View;
    TCADCamera* cam = view->Camera.get();
    TCAD_ViewDimensions box;
    box.SetExtents(mx.x, mx.y, mx.z, mn.x, mn.y, mn.z);
    // The eight corners of the world box are taken into view coordinates, and their extents give
    // the plate's size as it is seen on screen.
    const TPointList corners = ExtentsCorners(box);
    const int32_t W = view->ViewerWidth(), H = view->ViewerHeight();
    const TMatrix4x4 m = view->GetViewMatrix();
    TPoint3D tmx{-1e300, -1e300, -1e300}, tmn{1e300, 1e300, 1e300};
    for (const TPoint3D& c : corners) {
        const TPoint3D p = TransformPoint4x4(c, m);
        tmx = {std::max(tmx.x, p.x), std::max(tmx.y, p.y), std::max(tmx.z, p.z)};
        tmn = {std::min(tmn.x, p.x), std::min(tmn.y, p.y), std::min(tmn.z, p.z)};
    }
    TCAD_ViewDimensions projected;
    projected.SetExtents(tmx.x, tmx.y, tmx.z, tmn.x, tmn.y, tmn.z);
    // The scale alone would fit the plate into the view around whatever the camera looked at
    // before (the middle of the whole drawing): the camera looks at the plate's middle, as the
    // zoom to the extents looks at the drawing's, so that the plate and its dimensions show whole.
    cam->Position.X = static_cast<float>(tmn.x + (tmx.x - tmn.x) / 2);
    cam->Position.Y = static_cast<float>(tmn.y + (tmx.y - tmn.y) / 2);
    // In perspective the current scale is multiplied by a fit factor computed through screen
    // projection; in the orthogonal view the focal length is 1 and the scale comes from the
    // projected extents. A scale that is non-finite or not positive is never applied.
    if (cam->CameraStyle == TGLCameraStyle::Perspective && W > 0 && H > 0) {
        cam->FocalLength = view->PerspectiveFocalLength;
        const double f =
            ExtentsFitScale(box, W, H, m, [view](const TPoint3D& w, const TMatrix4x4& mm, TPoint& px) {
                view->WorldToScreen(w, &mm, px);
            });
        const double scale = cam->SceneScale * f;
        if (std::isfinite(scale) && scale > 0) cam->SceneScale = static_cast<float>(scale);
    } else {
        cam->FocalLength = 1;
    }
    if (cam->CameraStyle != TGLCameraStyle::Perspective) {
        const double scale = ExtentsSceneScale(projected, W, H);
        if (std::isfinite(scale) && scale > 0) cam->SceneScale = static_cast<float>(scale);
    }
    cam->FitDepthToExtents(projected);
    // The depth is the projected depth plus 3000 plus the camera's offset: projected z from -200
    // to 300 with an offset of 0 gives 3500.
    cam->DepthOfView = static_cast<float>((tmx.z - tmn.z) + 1000 + 2000 + cam->DepthOffset);
    view->Invalidate();
}

QSize TGrafikanzeige::PictureSize(int32_t Width, int32_t Height) {
    // Pictures are rendered at three times the requested size, at least 1 pixel each way: 200 ×
    // 100 gives 600 × 300, and a width of 0 gives 1.
    return {std::max(1, 3 * Width), std::max(1, 3 * Height)};
}

void TGrafikanzeige::PreparePictures(int32_t Width, int32_t Height, int count) {
    // Without a viewer nothing is prepared, matching RenderPicture, which then returns an empty
    // image.
    if (Document->View->Viewer) PreparePictureMemory(PictureSize(Width, Height), count);
}

QImage TGrafikanzeige::RenderPicture(int32_t Width, int32_t Height) {
    TCAD_View* view = Document->View;
    if (!view->Viewer) return QImage(); // no OpenGL: no picture (the report prints its note instead)
    // ParameterChanged(-1) rebuilds inside this outer update, and the old background colour is
    // read after the rebuild, just before it is set to white.
    view->BeginUpdate();
    QColor old;
    {
        const TScopeExit endUpdate([&] { view->EndUpdate(); });
        Document->Clear(true);
        ForgetKeptEntities();
        ParameterChanged(-1);
        old = view->GetClientAreaColor();
        view->SetClientAreaColor(Qt::white);
    }
    // The picture shows the whole drawing with a zoom of 1.15 applied.
    Document->Zoom->ZoomExtents();
    view->Zoom(1.15);
    const QSize size = PictureSize(Width, Height);
    const int32_t w = size.width(), h = size.height();
    QImage picture = Document->RenderToMetafile(w, h, 1.0);
    // A failed render still returns an image of the computed size, filled with white.
    if (picture.isNull()) {
        picture = QImage(w, h, QImage::Format_RGB32); // white where nothing could be drawn
        picture.fill(Qt::white);
    }
    // The background is restored, but the rebuilt drawing and the zoom stay as they are after the
    // picture.
    view->SetClientAreaColor(old);
    return picture;
}

void TGrafikanzeige::KeepCamera() {
    TCADCamera* cam = Document->View->Camera.get();
    // Holds one snapshot only: each call replaces the previous one.
    FKeptCamera = std::make_unique<TViewMemory>();
    FKeptCamera->Push(*cam, *cam->RootObject, *cam->Arcball);
}

void TGrafikanzeige::RestoreCamera() {
    // Does nothing without a kept camera; after restoring, the kept snapshot is dropped, so a
    // second call does nothing either.
    if (!FKeptCamera || FKeptCamera->Count() == 0) return;
    TCADCamera* cam = Document->View->Camera.get();
    std::unique_ptr<TViewMemoryItem> item = FKeptCamera->PopLast();
    cam->Arcball->LoadState(item->ArcballState.get());
    cam->Position = item->Position;
    cam->Up = item->Up;
    cam->Direction = item->Direction;
    cam->FocalLength = item->FocalLength;
    cam->DepthOfView = item->DepthOfView;
    cam->SceneScale = item->SceneScale;
    cam->CameraStyle = static_cast<TGLCameraStyle>(item->CameraStyle);
    cam->RootObject->Up = item->RootUp;
    cam->RootObject->Direction = item->RootDirection;
    FKeptCamera.reset();
    Document->View->FitDepthToExtents();
    Document->View->Invalidate();
}

// ---- picking, hover, keys ----

void TGrafikanzeige::RequestEdit(int32_t ParamId) {
    // Called with -1 to commit an open quick edit before a click is handled, and with a node's tag
    // to start editing that parameter.
    if (OnEditParameter) OnEditParameter(ParamId);
}

bool TGrafikanzeige::IsChainNode(const TUniversalCADObject* Node) const {
    // A node belongs to the chains when the owner of its parent list is the group named
    // Massketten.
    const TUniversalCADObject* g = (Node && Node->ParentList) ? Node->ParentList->Owner : nullptr;
    return g && g->Name == "Massketten";
}

// A click prefers the first chain node among the ids, else the first id. A hover returns the only
// hit, else it decides by the first id whose node has an owner: that node if it is a chain node,
// else the first id. Example: ids 7 (load label) and 12 (chain value): a click gives 12, a hover
// gives 7.
TUniversalCADObject* TGrafikanzeige::ChooseHit(const std::vector<int32_t>& Ids, bool Click) const {
    if (Ids.empty()) return nullptr;
    if (Click) {
        for (int32_t id : Ids)
            if (TUniversalCADObject* n = Document->FindObject(id); n && IsChainNode(n)) return n;
        return Document->FindObject(Ids.front());
    }
    if (Ids.size() == 1) return Document->FindObject(Ids.front());
    for (int32_t id : Ids) {
        TUniversalCADObject* n = Document->FindObject(id);
        if (!n || !n->ParentList || !n->ParentList->Owner) continue;
        return IsChainNode(n) ? n : Document->FindObject(Ids.front());
    }
    return Document->FindObject(Ids.front());
}

void TGrafikanzeige::ObjectClicked(TCAD_Fang* Sender) {
    // While not interactive, clicks do not select or edit; DrawingMouseUp opens the graphic page
    // instead.
    if (!Interactive) return; // the small preview only opens the graphic page (mouse up)
    TCAD_Fang* fang = Sender ? Sender : Document->Fang.get();
    if (ParentPanel) ParentPanel->setFocus();
    RequestEdit(-1); // commits an open quick edit, which may rebuild the picked group
    if (PanMode || RotateMode) return;
    std::vector<int32_t> ids;
    // Ids whose objects no longer exist are dropped, since the commit above may have rebuilt the
    // group that was hit.
    for (int32_t id : fang->Selected.Values())
        if (Document->FindObject(id)) ids.push_back(id);
    if (ids.empty()) {
        fang->Selected.Clear();
        return;
    }
    TUniversalCADObject* hit = ChooseHit(ids, true);
    if (!hit) return;
    // Only the chosen node stays selected.
    fang->Selected.Clear();
    fang->Selected.Add(hit->Id);
    const int32_t tag = hit->Tag;
    const bool chain = IsChainNode(hit);
    const TClickAction action = ClickAction(tag);
    // Chain nodes stay highlighted after the click; other hits lose their selection at the end,
    // except for the load texts.
    bool keepSelection = chain;
    switch (action) {
    case TClickAction::Edit:
        RequestEdit(tag);
        break;
    case TClickAction::SlottedHoleDialog:
        if (OnSlottedHoleDialog) OnSlottedHoleDialog();
        break;
    case TClickAction::PlateShapeMenu:
        if (OnPlateShapeMenu) OnPlateShapeMenu();
        break;
    case TClickAction::ProfileDialog:
        if (OnProfileDialog) OnProfileDialog();
        break;
    case TClickAction::EditLoad: {
        RequestEdit(tag);
        if (TUniversalCADObject* arrow = FindNode(hit->Name + "_Pfeil")) fang->Selected.Add(arrow->Id);
        keepSelection = true; // the text and its arrow stay highlighted while the value is edited
        break;
    }
    case TClickAction::FlipLoad: {
        // Example: tag ArrowDesignN + 8 gives set 1 (permanent) and component 2 (Vz), and flips
        // sign entry 9, since LoadSigns is 1-based.
        const int32_t k = tag - ParamId::ArrowDesignN; // 0..17: set * 6 + component
        const int32_t set = k / 6, c = k % 6;
        Parameters->LoadSigns.Set(k + 1, -Parameters->LoadSigns.Get(k + 1));
        using TSetter = bool (TBelastung::*)(double);
        static const TSetter setters[3][6] = {
            {&TBelastung::SetDesignN, &TBelastung::SetDesignVy, &TBelastung::SetDesignVz,
             &TBelastung::SetDesignMx, &TBelastung::SetDesignMy, &TBelastung::SetDesignMz},
            {&TBelastung::SetPermanentN, &TBelastung::SetPermanentVy, &TBelastung::SetPermanentVz,
             &TBelastung::SetPermanentMx, &TBelastung::SetPermanentMy, &TBelastung::SetPermanentMz},
            {&TBelastung::SetVariableN, &TBelastung::SetVariableVy, &TBelastung::SetVariableVz,
             &TBelastung::SetVariableMx, &TBelastung::SetVariableMy, &TBelastung::SetVariableMz}};
        const TDrawingInputs in = ReadDrawingInputs(*Parameters);
        // The value is negated through the matching setter of its set and component, and read from
        // the current inputs.
        const double v = set == 0 ? in.Design[c] : set == 1 ? in.Permanent[c] : in.Variable[c];
        (Parameters->Loads.get()->*setters[set][c])(-v);
        fang->Selected.Clear();
        Parameters->LastChangedParameter = tag;
        Parameters->SetModified(true);
        // A flip returns before the Invalidate below; the redraw is left to whatever reacts to
        // SetModified and LastChangedParameter.
        return;
    }
    case TClickAction::None:
        break;
    }
    if (!keepSelection) fang->Selected.Clear();
    Document->View->Invalidate();
}

void TGrafikanzeige::ShowHint(const QString& Text) {
    // The hint is kept even without a panel; with a panel it becomes the panel's tooltip, and an
    // empty text hides the tooltip.
    CurrentHint = Text;
    if (!ParentPanel) return;
    ParentPanel->setToolTip(Text);
    if (Text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), Text, ParentPanel);
}

void TGrafikanzeige::DrawingMouseMove(int32_t Shift, int32_t X, int32_t Y) {
    TCAD_View* view = Document->View;
    LastMouseX = X;
    LastMouseY = Y;
    // In pan mode a held left button turns the tool on and releasing it turns the tool off; hints
    // are cleared meanwhile.
    if (PanMode) {
        ShowHint(QString());
        view->setFocus();
        if (Shift & ssLeft) {
            if (view->ToolMode != 1) view->SetToolMode(1);
        } else {
            view->SetToolMode(0);
        }
        return;
    }
    if (RotateMode) {
        ShowHint(QString());
        view->setFocus();
        // In rotate mode a left drag presses the rotate button so that the view rotates.
        if (Shift & ssLeft) SetRotateButtonDown(true);
        return;
    }
    // An interactive middle drag pans without pan mode being switched on.
    if (Interactive && (Shift & ssMiddle)) {
        if (view->ToolMode != 1) view->SetToolMode(1);
        if (view->Viewer) view->Viewer->setCursor(Qt::PointingHandCursor);
        return;
    }
    // During a zoom mode the hint and cursor are left unchanged.
    if (Document->Zoom->Mode != 0) return;
    TIntegerList ids;
    if (Document->Fang->IdsAt(X, Y, ids)) {
        TUniversalCADObject* hit = ChooseHit(ids.Values(), false);
        if (hit) {
            ShowHint(QString::fromStdU16String(
                HintText(hit->Tag, hit->Name, IsChainNode(hit), Texts, DecimalSeparator)));
            if (view->Viewer) view->Viewer->setCursor(Qt::PointingHandCursor);
            return;
        }
    }
    ShowHint(QString());
    if (view->Viewer) view->Viewer->unsetCursor();
}

void TGrafikanzeige::DrawingMouseUp(int32_t Button, int32_t, int32_t, int32_t) {
    TCAD_View* view = Document->View;
    // Ends a pan tool; a middle button release also leaves pan mode and resets the cursor.
    if (view->ToolMode == 1) {
        view->SetToolMode(0);
        if (Button == static_cast<int32_t>(TMouseButton::mbMiddle)) {
            if (view->Viewer) view->Viewer->unsetCursor();
            PanMode = false;
        }
    } else if (RotateMode) {
        SetRotateButtonDown(true); // a rotation ends with the release; the next drag rotates again
    }
    // In the non-interactive preview every release asks to open the graphic page.
    if (!Interactive && OnShowGraphicPage) OnShowGraphicPage();
}

void TGrafikanzeige::SetRotateButtonDown(bool Down) {
    QToolButton* button = Document->View->RotateSBtn;
    // Uses click, not setChecked, so the button's own handlers run; it is clicked only when its
    // state differs.
    if (button && button->isChecked() != Down) button->click();
}

void TGrafikanzeige::ViewKeyPressed(int32_t Key) {
    // Only Escape (27) is handled; when both modes are on, both end callbacks run.
    if (Key != 27) return;
    if (PanMode && OnEndPan) OnEndPan();
    if (RotateMode && OnEndRotate) OnEndRotate();
}

bool TGrafikanzeige::eventFilter(QObject* Watched, QEvent* Event) {
    if (Interactive && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // Escape reaches ViewKeyPressed only while interactive, and the event is passed on rather
        // than consumed.
        if (k->key() == Qt::Key_Escape) ViewKeyPressed(27);
    }
    return QObject::eventFilter(Watched, Event);
}
