// The zoom tool, the rubber band, the click pick and the tool-state stack.
#include "cad/core/CADTools.h"

#include "cad/core/CADDocument.h"
#include "platform/scene/DevicePixels.h"

#include <QToolButton>

#include <cmath>

// Rounds with nearbyint, which uses the current rounding mode. Under the default mode halves go to
// even: 10.5 becomes 10 and 11.5 becomes 12.
void TZoomrect::SetStart(const TPoint3D& P) {
    StartX = static_cast<int32_t>(std::nearbyint(P.x));
    StartY = static_cast<int32_t>(std::nearbyint(P.y));
}

void TZoomrect::SetEnd(const TPoint3D& P) {
    EndX = static_cast<int32_t>(std::nearbyint(P.x));
    EndY = static_cast<int32_t>(std::nearbyint(P.y));
}

namespace {

// The interface after making the model-view matrix current, and after loading the identity.
TGLCalls& WithModelView(TGLCalls& gl) {
    gl.MatrixMode(GL_MODELVIEW);
    return gl;
}
TGLCalls& AfterIdentity(TGLCalls& gl) {
    gl.LoadIdentity();
    return gl;
}

} // namespace

// Members are initialised in declaration order (FGL, FModelView, FProjection). The helpers
// therefore run the steps in this order: select the model-view matrix, push it, load identity into
// it, push the projection, and in the body load identity into the projection. Reordering those
// members in the header would reorder these GL calls.
TPixelOverlay::TPixelOverlay(TGLCalls& gl)
    : FGL(gl), FModelView(WithModelView(gl)), FProjection(AfterIdentity(gl), kGLProjection) {
    gl.LoadIdentity();
    gl.Disable(GL_LIGHTING);
}

// Lighting comes back here. The two pushes are undone afterwards by the member destructors, which
// run in reverse order: projection first, then model-view.
TPixelOverlay::~TPixelOverlay() {
    FGL.Enable(GL_LIGHTING);
}

void TZoomrect::Draw(TRenderContextInfo& rci, int32_t W, int32_t H) const {
    // A zero or negative viewport would divide by zero in the vertex mapping below.
    if (W <= 0 || H <= 0) return;
    TGLCalls& gl = *rci.GL;
    const TPixelOverlay overlay(gl);
    gl.Color4f(0.5f, 0.5f, 1.0f, 0.0f);
    gl.LineWidth(DeviceLineWidth(1, rci.DevicePixelRatio));
    gl.PointSize(DeviceLineWidth(10, rci.DevicePixelRatio));
    // Maps pixels to normalised device coordinates, flipping y. With W=800 and x=200 this gives
    // -0.5; with H=600 and y=150 it gives 0.5.
    auto v = [&](int32_t x, int32_t y) { gl.Vertex3d(2.0 * x / W - 1, 1 - 2.0 * y / H, 0); };
    gl.Begin(GL_LINE_LOOP);
    v(StartX, StartY);
    v(StartX, EndY);
    v(EndX, EndY);
    v(EndX, StartY);
    gl.End();
}

// ------------------------------------------------------------------------------ zoom tool

namespace {
TCAD_View* ViewOf(TCAD_Document* d) {
    return d ? d->View : nullptr;
}
// A view without that button is tolerated.
void SetDown(QToolButton* b, bool down) {
    if (b) b->setChecked(down);
}
} // namespace

// Mode 1 waits for the first corner. The pushed tool state is popped again by EndWindow, and
// picking is switched to mode 0 while the zoom runs.
void TCAD_Zoom::StartWindow() {
    if (TCAD_View* v = ViewOf(Document)) SetDown(v->ZoomFensterSBtn, true);
    Mode = 1;
    Document->PushToolState();
    Document->Fang->SetPickMode(0);
}

// EndTool also ends an armed or dragging pan (modes 3 and 4) through this method. So it pops the
// state pushed by StartPan as well, but leaves the cursor to the caller.
void TCAD_Zoom::EndWindow() {
    TCAD_View* v = ViewOf(Document);
    if (v) SetDown(v->ZoomFensterSBtn, false);
    Mode = 0;
    if (v) v->SetToolMode(0);
    Document->PopToolState();
    Band->Hide();
}

// A two-click state machine. In mode 1 the first corner is stored and the band is anchored. In
// mode 2 the zoom finishes. Any other mode is ignored.
void TCAD_Zoom::WindowClick(const TPoint3D& P) {
    TCAD_View* v = ViewOf(Document);
    if (Mode == 1) {
        FirstCorner = P;
        Band->SetStart(P);
        Mode = 2;
        return;
    }
    if (Mode != 2) return;
    // A window with no width or no height ends the tool without zooming.
    if (P.x == FirstCorner.x || P.y == FirstCorner.y) {
        EndWindow();
        return;
    }
    const int32_t minX = static_cast<int32_t>(std::nearbyint(std::min(P.x, FirstCorner.x)));
    const int32_t maxX = static_cast<int32_t>(std::nearbyint(std::max(P.x, FirstCorner.x)));
    const int32_t minY = static_cast<int32_t>(std::nearbyint(std::min(P.y, FirstCorner.y)));
    const int32_t maxY = static_cast<int32_t>(std::nearbyint(std::max(P.y, FirstCorner.y)));
    // The tool ends before the camera changes, so its state is popped even when one of the returns
    // below is taken.
    EndWindow();
    if (!v || !v->Camera) return;
    const int32_t dx = maxX - minX, dy = maxY - minY;
    const double W = v->ViewerWidth(), H = v->ViewerHeight();
    if (dx <= 0 || dy <= 0 || W <= 0 || H <= 0 || !v->Viewer) return; // no window, or no viewer to fill
    // Takes the larger factor that still fits both sides. With W=800, H=600, dx=200 and dy=100 the
    // factor is 4, since 100*4=400 fits in 600. With dy=200 it would need 800, so it drops to
    // 600/200=3.
    double Factor = W / dx;
    if (H < dy * Factor) Factor = H / dy;
    const TGLSceneBuffer& b = v->Viewer->Buffer;
    // The window centre in pixels. The buffer counts y from the bottom, so H - cy is used below,
    // the same flip WorldToScreen makes.
    const double cx = std::nearbyint(minX + dx / 2.0), cy = std::nearbyint(minY + dy / 2.0);
    TCADCamera& cam = *v->Camera;
    if (cam.CameraStyle == TGLCameraStyle::Orthogonal) {
        // An orthogonal camera moves by the world offset between the window centre and the
        // viewport centre, so the window centre lands in the middle.
        const TPoint3D a = b.ScreenToVector(cx, H - cy), c = b.ScreenToVector(W / 2, H / 2);
        cam.Position.X = static_cast<float>(cam.Position.X + (a.x - c.x));
        cam.Position.Y = static_cast<float>(cam.Position.Y + (a.y - c.y));
        cam.Position.Z = static_cast<float>(cam.Position.Z + (a.z - c.z));
    } else {
        TPoint3D a, c;
        // With perspective, both rays are cut with the plane z=0. If either ray misses, the
        // position is kept and only the scale below changes.
        if (b.ScreenVectorIntersectWithPlaneXY(cx, H - cy, 0, a) &&
            b.ScreenVectorIntersectWithPlaneXY(W / 2, H / 2, 0, c)) {
            // Transforming the offset and the origin and then subtracting cancels the root
            // matrix's translation, so only its linear part acts on the offset. Only X and Y are
            // moved.
            const TPoint3D d = TransformPointAffine(cam.RootObject->LocalMatrix(), VecSub3D(a, c));
            const TPoint3D o = TransformPointAffine(cam.RootObject->LocalMatrix(), Origin3D);
            cam.Position.X = static_cast<float>(cam.Position.X + (d.x - o.x));
            cam.Position.Y = static_cast<float>(cam.Position.Y + (d.y - o.y));
        }
    }
    if (std::isfinite(Factor) && Factor > 0) cam.SceneScale = static_cast<float>(cam.SceneScale * Factor);
    v->UpdateScrollBars();
    v->Invalidate();
}

// Mode 3 is an armed pan. The cursor saved here is restored by EndPan or EndTool.
void TCAD_Zoom::StartPan() {
    TCAD_View* v = ViewOf(Document);
    if (v) SetDown(v->PanSBtn, true);
    Mode = 3;
    Document->PushToolState();
    Document->Fang->SetPickMode(0);
    if (v && v->Viewer) {
        SavedCursor = v->Viewer->cursor();
        v->Viewer->setCursor(Qt::PointingHandCursor);
    }
}

// Only an armed pan starts dragging. View tool mode 1 makes ViewerMouse send moves to HandPanMove
// instead of OnMouseMove.
void TCAD_Zoom::BeginPanDrag() {
    if (Mode != 3) return;
    Mode = 4;
    if (TCAD_View* v = ViewOf(Document)) v->SetToolMode(1);
}

// There is no mode check, so this pops a tool state even when no pan was started.
void TCAD_Zoom::EndPan() {
    TCAD_View* v = ViewOf(Document);
    if (v) SetDown(v->PanSBtn, false);
    Mode = 0;
    if (v) v->SetToolMode(0);
    Document->PopToolState();
    if (v && v->Viewer) v->Viewer->setCursor(SavedCursor);
}

// Mode 5 is an armed rotation. Unlike the window and pan tools, it does not set its button down;
// ToggleRotate goes by the button's checked state.
void TCAD_Zoom::StartRotate() {
    Mode = 5;
    Document->PushToolState();
    Document->Fang->SetPickMode(0);
    if (TCAD_View* v = ViewOf(Document)) {
        v->Invalidate();
        if (v->Viewer) {
            SavedCursor = v->Viewer->cursor();
            v->Viewer->setCursor(Qt::PointingHandCursor);
        }
    }
}

// The first click starts the arcball drag (mode 6), and a click while dragging ends the rotation.
void TCAD_Zoom::RotateClick() {
    TCAD_View* v = ViewOf(Document);
    if (Mode == 5) {
        if (v && v->Camera) v->Camera->Arcball->BeginDrag();
        Mode = 6;
    } else if (Mode == 6) {
        EndRotate();
    }
}

// Acts in any mode while a camera exists, and stores the new view matrix after each move.
void TCAD_Zoom::RotateMove(int32_t X, int32_t Y) {
    TCAD_View* v = ViewOf(Document);
    if (!v || !v->Camera) return;
    v->Camera->Arcball->SetMouse(X, Y);
    v->StoredViewMatrix = v->GetViewMatrix();
    v->Invalidate();
}

void TCAD_Zoom::EndRotate() {
    // Only a running rotation ends (the release after a rotate click would otherwise pop a
    // tool state that is not the rotation's).
    if (Mode != 5 && Mode != 6) return;
    TCAD_View* v = ViewOf(Document);
    if (v) SetDown(v->RotateSBtn, false);
    Mode = 0;
    if (v && v->Camera) v->Camera->Arcball->EndDrag();
    Document->PopToolState();
    if (v) {
        v->Invalidate();
        if (v->Viewer) v->Viewer->setCursor(SavedCursor);
    }
}

// EndWindow does not restore the cursor, so a pan's cursor is restored first. The pan button
// release and the arcball EndDrag after the branch run even when no tool was active.
void TCAD_Zoom::EndTool() {
    TCAD_View* view = ViewOf(Document);
    // An armed or dragging pan also gives back the cursor it replaced.
    if ((Mode == 3 || Mode == 4) && view && view->Viewer) view->Viewer->setCursor(SavedCursor);
    if (Mode >= 1 && Mode <= 4)
        EndWindow();
    else if (Mode == 5 || Mode == 6)
        EndRotate();
    Mode = 0;
    TCAD_View* v = ViewOf(Document);
    if (v) SetDown(v->PanSBtn, false);
    if (v && v->Camera) v->Camera->Arcball->EndDrag();
}

// An unchecked button ends the rotation. EndRotate returns at once when no rotation runs, so
// EndTool still cleans up any other tool.
void TCAD_Zoom::ToggleRotate() {
    TCAD_View* v = ViewOf(Document);
    if (v && v->RotateSBtn && v->RotateSBtn->isChecked()) {
        StartRotate();
    } else {
        EndRotate();
        EndTool();
    }
}

// The running tool ends first, so its pushed state is popped before the view zooms. ZoomOut and
// ZoomPrevious do the same; ZoomExtents does not.
void TCAD_Zoom::ZoomIn() {
    EndTool();
    if (TCAD_View* v = ViewOf(Document)) v->ZoomIn();
}

void TCAD_Zoom::ZoomOut() {
    EndTool();
    if (TCAD_View* v = ViewOf(Document)) v->ZoomOut();
}

bool TCAD_Zoom::ZoomPrevious() {
    EndTool();
    TCAD_View* v = ViewOf(Document);
    return v ? v->ZoomPrevious() : false;
}

void TCAD_Zoom::ZoomExtents() {
    TCAD_View* v = ViewOf(Document);
    if (!v) return;
    v->CentreScrollBars();
    v->ZoomExtents();
}

void TCAD_Zoom::ZoomToSelection(const TIntegerList& Ids) {
    // With AutoZoom at 0 the view is left alone entirely, not even zoomed to extents.
    if (!AutoZoom) return;
    TCAD_View* v = ViewOf(Document);
    bool any = false;
    for (int32_t id : Ids.Values())
        if (TUniversalCADObject* o = Document->FindObject(id); o && o->HasEntities(false)) any = true;
    // Falls back to the drawing's extents when no listed id has entities, when the list is empty,
    // or when there is no view.
    if (!any || Ids.Count() == 0 || !v) {
        ZoomExtents();
        return;
    }
    // The bounds start inverted at plus and minus 1e10, ready for GetBounds to collect into.
    TPoint3D mn{1e10, 1e10, 1e10}, mx{-1e10, -1e10, -1e10};
    for (int32_t id : Ids.Values())
        if (TUniversalCADObject* o = Document->FindObject(id)) o->GetBounds(mn, mx, true);
    // A margin of 0 or less adds no margin.
    const double mxm = Margin > 0 ? std::fabs(mx.x - mn.x) * 50 / Margin : 0;
    const double mym = Margin > 0 ? std::fabs(mx.y - mn.y) * 50 / Margin : 0;
    const TPoint3D a{mn.x - mxm, mn.y - mym, mn.z}, b{mx.x + mxm, mx.y + mym, mx.z};
    // Runs the same state machine as mouse clicks, in screen pixels, so the tool state is pushed
    // and popped. Corners that project to the same x or y end it without zooming.
    StartWindow();
    const TPoint pa = v->WorldToScreenPt(a), pb = v->WorldToScreenPt(b);
    WindowClick({double(pa.X), double(pa.Y), 0});
    WindowClick({double(pb.X), double(pb.Y), 0});
    v->StoredViewMatrix = v->GetViewMatrix();
}

// ------------------------------------------------------------------------------ pick tool

TCAD_Fang::TCAD_Fang(TCAD_Document* Document) : Document(Document) {
    // Every id added to or deleted from Selected is passed to RefreshNode.
    Selected.OnDelete = [this](TIntegerList* l, int32_t i, bool&) { RefreshNode(l->Items(i)); };
    Selected.OnAdd = [this](TIntegerList* l, int32_t i) { RefreshNode(l->Items(i)); };
}

void TCAD_Fang::RefreshNode(int32_t Id) {
    if (!Document) return;
    if (TUniversalCADObject* o = Document->FindObject(Id)) o->RefreshEntities();
}

// Setting the same mode again does nothing. Entering mode 2 empties the selection and fires
// OnDelete for each removed id.
void TCAD_Fang::SetPickMode(uint8_t Mode) {
    if (Mode == PickMode) return;
    PickMode = Mode;
    if (Mode == 2) Selected.Clear();
}

int32_t TCAD_Fang::GetSnapModes() const {
    return Document ? Document->Globals->GetSnapModes() : 0;
}

void TCAD_Fang::PickAt(int32_t X, int32_t Y, TIntegerList& IdList) {
    // The box is centred on the cursor. An aperture of 7 gives h=3, a box from X-3 to X+3.
    const int32_t h = kSnapAperture / 2;
    const TCAD_Projection ctx = Document->Projection();
    Document->Objects->Pick({X, Y}, ctx, IdList, {X - h, Y - h}, {X + h, Y + h});
}

// Without Replace, the earlier selection is toggled against the new hits. Take a previous
// selection of {1,2} and hits of {2,3}: id 1 is added back and id 2 is removed, leaving [3,1].
void TCAD_Fang::ClickPick(bool Replace) {
    TIntegerList copy;
    // The earlier selection is copied because Selected is cleared and refilled before the toggle
    // needs it.
    copy.Assign(&Selected);
    Selected.Clear();
    PickAt(MouseX, MouseY, Selected);
    if (!Replace) {
        for (int32_t id : copy.Values()) {
            const int32_t i = Selected.IndexOf(id);
            if (i >= 0)
                Selected.Delete(i);
            else
                Selected.Add(id);
        }
    }
    // With no group filter, notify mode 1 goes through SelectionChanged, which may zoom, and other
    // modes only notify. OnPicked fires only when something is selected.
    if (GroupFilter.Count() == 0) {
        if (NotifyMode == 1)
            SelectionChanged();
        else
            NotifySelect();
        if (Selected.Count() > 0) NotifyPicked();
    } else {
        // Each filter id is tried in order, scanning the selection from last to first for an
        // object whose parent list's owner has that id. The first match ends both loops.
        bool matched = false;
        for (int32_t filter : GroupFilter.Values()) {
            for (int32_t i = Selected.Count() - 1; i >= 0 && !matched; --i) {
                TUniversalCADObject* o = Document->FindObject(Selected.Items(i));
                TUniversalCADObject* group = (o && o->ParentList) ? o->ParentList->Owner : nullptr;
                if (!group || group->Id != filter) continue;
                const int32_t id = Selected.Items(i);
                // Replace keeps only the matching id. Otherwise, entries before it that are
                // outside the group are deleted; entries after it are left as they are.
                if (Replace) {
                    Selected.Clear();
                    Selected.Add(id);
                } else {
                    for (int32_t j = i - 1; j >= 0; --j) {
                        TUniversalCADObject* oj = Document->FindObject(Selected.Items(j));
                        TUniversalCADObject* gj = (oj && oj->ParentList) ? oj->ParentList->Owner : nullptr;
                        if (!gj || gj->Id != filter) Selected.Delete(j);
                    }
                }
                NotifySelect();
                matched = true;
            }
            if (matched) break;
        }
        if (!matched) SelectionChanged();
    }
    // SelectionChanged only redraws for a non-empty selection, so a selection that just became
    // empty is redrawn here.
    if (copy.Count() > 0 && Selected.Count() == 0 && Document->View) Document->View->Invalidate();
}

// Reports whether IdList holds any ids after the pick.
bool TCAD_Fang::IdsAt(int32_t X, int32_t Y, TIntegerList& IdList) {
    PickAt(X, Y, IdList);
    return IdList.Count() > 0;
}

void TCAD_Fang::NotifyPicked() {
    if (OnPicked) OnPicked(this);
}

void TCAD_Fang::NotifySelect() {
    if (OnSelect) OnSelect(this);
}

void TCAD_Fang::SelectionChanged() {
    // With AutoZoom on, zooming to the selection takes the place of a plain redraw. An empty
    // selection gets neither, but OnSelect still fires.
    if (Selected.Count() > 0) {
        if (Document->Zoom->AutoZoom)
            Document->Zoom->ZoomToSelection(Selected);
        else if (Document->View)
            Document->View->Invalidate();
    }
    NotifySelect();
}

// ------------------------------------------------------------------------------ window pick

void TCAD_Fang::WindowPickClick(const TPoint3D& P, bool Ctrl) {
    // The first click anchors a zero-size band at the corner. A click in states 0 or 2 goes on to
    // WindowPickComplete, which ignores anything but state 2.
    if (WindowPickState == 1) {
        WindowPickCorner = P;
        WindowPickBand->SetStart(P);
        WindowPickBand->SetEnd(P);
        WindowPickBand->Show();
        WindowPickState = 2;
        return;
    }
    if (WindowPickState == 2) WindowPickComplete(P, Ctrl);
}

void TCAD_Fang::WindowPickComplete(const TPoint3D& P, bool Ctrl) {
    if (WindowPickState != 2) return;
    // The state resets before any work, so a second release or click for the same window is
    // ignored.
    WindowPickState = 0;
    WindowPickBand->Hide();
    // A window with no width or no height changes nothing; the view is only redrawn.
    if (P.x != WindowPickCorner.x && P.y != WindowPickCorner.y && Document && Document->Objects) {
        if (!Ctrl) Selected.Clear();
        const TPoint first{static_cast<int32_t>(std::nearbyint(WindowPickCorner.x)),
                           static_cast<int32_t>(std::nearbyint(WindowPickCorner.y))};
        const TPoint second{static_cast<int32_t>(std::nearbyint(P.x)),
                            static_cast<int32_t>(std::nearbyint(P.y))};
        TPoint c1, c2;
        // Pick gets the corners in order as the box, while its point argument is the unordered
        // first corner.
        NormalizeRect(first, second, c1, c2);
        TIntegerList hit;
        const TCAD_Projection projection = Document->Projection();
        // Without a projection nothing is hit. Without Ctrl the selection was already cleared, and
        // OnSelect still fires.
        if (projection.WorldToScreen) Document->Objects->Pick(first, projection, hit, c1, c2);
        // With Ctrl the hits join the selection; an id already selected is not listed twice.
        for (int32_t id : hit.Values())
            if (Selected.IndexOf(id) < 0) Selected.Add(id);
        NotifySelect();
    }
    if (Document && Document->View) Document->View->Invalidate();
}
