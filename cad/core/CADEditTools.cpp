/*
 * Holds the chosen-entity list, the snap marker figures and their drawing, the snap search, the
 * window choice, and the selection, edit and snap tools. The edit tool and the selection tool
 * share one list, the selection tool's Chosen. An edit started with nothing chosen arms the
 * selection tool. That tool's End restarts the edit in its mode, which then waits for a base point
 * and a target point. Mouse moves restart the snap tool's timer, whose search copies a hit into
 * the Fang's snap point and shows a marker that Paint draws after each render.
 */
#include "cad/core/CADEditTools.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CAD_View.h"
#include "platform/scene/DevicePixels.h"
#include "platform/scene/SwallowedFailures.h"

#include <algorithm>
#include <cmath>

// ---- TCAD_ChooseList ------------------------------------------------------------------------

void TCAD_ChooseList::Add(TCAD_Entity* Entity) {
    // There is no duplicate check here; ChooseIn tests Contains before it adds.
    if (!Entity) return;
    Items.push_back(Entity);
    Entity->SetHighlighted(true);
}

void TCAD_ChooseList::Delete(int32_t Index) {
    if (Index < 0 || Index >= Count()) return;
    TCAD_Entity* e = Items[static_cast<size_t>(Index)];
    Items.erase(Items.begin() + Index);
    e->SetHighlighted(false);
}

void TCAD_ChooseList::Clear() {
    // Deleting from the end shifts no remaining item, and each entity loses its highlight on the
    // way.
    for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
}

TCAD_Entity* TCAD_ChooseList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return Items[static_cast<size_t>(Index)];
}

bool TCAD_ChooseList::Contains(const TCAD_Entity* Entity) const {
    return std::find(Items.begin(), Items.end(), Entity) != Items.end();
}

void TCAD_ChooseList::TranslateAll(const TPoint3D& Vector) {
    for (TCAD_Entity* e : Items) e->Translate(Vector);
}

// ---- markers --------------------------------------------------------------------------------

std::vector<TMarkerStroke> SnapMarkerFigure(int32_t Mode, int32_t X, int32_t Y) {
    const int32_t e = kMarkerReach, h = e / 2;
    const auto P = [&](int32_t dx, int32_t dy) { return TPoint{X + dx, Y + dy}; };
    const TMarkerStroke square{false, true, {P(-e, -e), P(e, -e), P(e, e), P(-e, e)}};
    // The circle is stored as two opposite corners of its bounding square; DrawSnapMarker takes
    // its centre and radius from them.
    const TMarkerStroke circle{true, false, {P(-e, -e), P(e, e)}};
    const TMarkerStroke diag1{false, false, {P(-e, -e), P(e, e)}};
    const TMarkerStroke diag2{false, false, {P(e, -e), P(-e, e)}};
    // Only single bits have figures, so a combined value such as 3 falls to the default square.
    switch (Mode) {
    case 1:
        return {square};
    case 2:
        return {{false, true, {P(0, -e), P(e, e), P(-e, e)}}};
    case 4:
        return {circle};
    case 8:
        return {circle, diag1, diag2};
    case 16:
        return {{false, true, {P(0, e), P(e, 0), P(0, -e), P(-e, 0)}}};
    case 32:
        return {diag1, diag2};
    case 64:
        return {
            {false, true, {P(-e, -e), P(h, -e), P(h, -h), P(e, -h), P(e, e), P(-h, e), P(-h, h), P(-e, h)}}};
    case 128:
        return {{false, false, {P(-e, -e), P(-e, e), P(e, e)}}, {false, false, {P(-e, 0), P(0, 0), P(0, e)}}};
    default:
        return {square};
    }
}

// ---- snap search ----------------------------------------------------------------------------

TSnapSearchResult SnapSearch(TUniversalCADList& Tree, int32_t SnapModes, const TPoint& Cursor,
                             const TCAD_Projection& Projection) {
    TSnapSearchResult r;
    TCAD_SnapState s;
    // The distance starts far above any pixel distance, so the first point offered always wins.
    s.Distance = 1e10;
    Tree.Snap(Cursor, Projection, false, s);
    // With no hit yet, the candidates are tried until one yields any intersection. With a hit
    // held, the loop stops once an intersection replaces the held entity.
    if ((SnapModes & 32) && !s.Entity) {
        // Entities of a block's list take no part in the intersection pass.
        std::erase_if(s.Candidates, [](TCAD_Entity* e) { return e->Owner && e->Owner->ListKind == lkBlock; });
        for (size_t i = 0; i < s.Candidates.size() && !s.Entity; ++i)
            s.Candidates[i]->SnapIntersections(Cursor, static_cast<int32_t>(i), s, Projection);
    } else if (SnapModes & 32) {
        std::erase_if(s.Candidates, [](TCAD_Entity* e) { return e->Owner && e->Owner->ListKind == lkBlock; });
        const TCAD_Entity* before = s.Entity;
        // The intersections compete with the points already held.
        for (size_t i = 0; i < s.Candidates.size(); ++i) {
            s.Candidates[i]->SnapIntersections(Cursor, static_cast<int32_t>(i), s, Projection);
            if (s.Entity != before) break;
        }
    }
    // The candidates are returned even when nothing was hit.
    r.Candidates = s.Candidates;
    // A hit whose point is not finite is dropped, and the result stays invalid.
    if (s.Entity && IsFinitePoint(s.Point)) {
        r.Valid = true;
        r.Point = s.Point;
        r.Mode = s.Mode;
        r.Entity = s.Entity;
    }
    return r;
}

// ---- window choice --------------------------------------------------------------------------

namespace {

void ChooseIn(TUniversalCADList& Tree, const TIntegerList* Only, bool Crossing, const TPoint& C1,
              const TPoint& C2, const TCAD_Projection& Projection, TCAD_ChooseList& Chosen) {
    for (const auto& n : Tree.Items) {
        // A hidden or excluded node is skipped together with its whole subtree, because the
        // recursion below is not reached.
        if (!n->Visible || n->IsExcluded()) continue;
        // Only filters by node id, yet the children are searched whatever the parent's match, so a
        // selected child under an unselected parent is still reached.
        const bool searched = !Only || Only->IndexOf(n->Id) >= 0;
        if (searched && n->Entities)
            for (const auto& e : n->Entities->Items) {
                // Contains keeps an entity from being added twice across passes or nodes.
                if (!e->Visible || !e->IsOnVisibleLayer() || Chosen.Contains(e.get())) continue;
                const bool inside = e->IsInsideRect(Projection, C1, C2);
                if (inside || (Crossing && e->CrossesRect(Projection, C1, C2))) Chosen.Add(e.get());
            }
        if (n->Children) ChooseIn(*n->Children, Only, Crossing, C1, C2, Projection, Chosen);
    }
}

} // namespace

void ChooseWindow(TUniversalCADList& Tree, const TIntegerList& Selected, const TPoint& P1, const TPoint& P2,
                  const TCAD_Projection& Projection, TCAD_ChooseList& Chosen) {
    TPoint c1, c2;
    NormalizeRect(P1, P2, c1, c2);
    // The direction comes from the raw corners, not the normalised ones: P1 (200, 50) and P2 (100,
    // 150) give a crossing choice.
    const bool rightToLeft = P2.X < P1.X;
    if (Selected.Count() == 0) {
        Chosen.Clear();
        ChooseIn(Tree, nullptr, rightToLeft, c1, c2, Projection, Chosen);
        return;
    }
    if (rightToLeft) ChooseIn(Tree, &Selected, true, c1, c2, Projection, Chosen);
    // Left to right runs only this inside pass, and with a selection Chosen is not cleared, so
    // earlier choices stay.
    ChooseIn(Tree, &Selected, false, c1, c2, Projection, Chosen);
}

// ---- selection tool ------------------------------------------------------------------------

namespace {
TPoint PixelOf(const TPoint3D& P) {
    // Rounds to the nearest pixel, so (10.6, 3.4) becomes (11, 3).
    return TPoint{static_cast<int32_t>(std::nearbyint(P.x)), static_cast<int32_t>(std::nearbyint(P.y))};
}
} // namespace

void TCAD_Choose::Click(const TPoint3D& P) {
    // The first click starts the rubber band at P with zero size.
    if (Mode == 1) {
        FirstCorner = P;
        Band->SetStart(P);
        Band->SetEnd(P);
        Mode = 2;
        return;
    }
    if (Mode != 2) return;
    // A window needs both coordinates to differ; a second click on the same row or column ends the
    // tool without choosing.
    if (P.x != FirstCorner.x && P.y != FirstCorner.y) ChooseWindow(FirstCorner, P);
    End();
}

void TCAD_Choose::ChooseWindow(const TPoint3D& P1, const TPoint3D& P2) {
    if (!Document || !Document->Objects) return;
    const TCAD_Projection p = Document->Projection();
    // Without a WorldToScreen function there are no pixels to compare entities with.
    if (!p.WorldToScreen) return; // no view to choose in
    ::ChooseWindow(*Document->Objects, Document->Fang->Selected, PixelOf(P1), PixelOf(P2), p, Chosen);
}

void TCAD_Choose::End() {
    Mode = 0;
    TCAD_View* v = Document ? Document->View : nullptr;
    if (v) v->SetToolMode(0);
    // An edit that waits for its selection starts again with what is chosen now.
    if (Document && Document->Edit) {
        TCAD_Edit& e = *Document->Edit;
        if (e.Mode == 2)
            e.StartMove();
        else if (e.Mode == 4)
            e.StartCopy();
        else if (e.Mode == 1)
            e.StartDelete();
    }
    Band->Hide();
    if (v) v->Invalidate();
}

void TCAD_Choose::Reset() {
    // Any mode but 3 runs End, which may restart a waiting edit; the mode is 0 afterwards either
    // way.
    if (Mode != 3) End();
    Mode = 0;
}

// ---- edit tool ------------------------------------------------------------------------------

TCAD_ChooseList& TCAD_Edit::Chosen() const {
    // This assumes the document and its selection tool exist.
    return Document->Choose->Chosen;
}

void TCAD_Edit::Start(uint8_t NewMode) {
    if (Mode != 0) EndEdit(); // first, so that the selection tool's end restarts nothing
    // Cancels a window in progress, so a click is not taken as its corner.
    Document->Choose->Reset();
    if (Document->Snap) Document->Snap->HideMarker();
    if (Document->Zoom->Mode != 0) Document->Zoom->EndTool();
    if (Document->View) Document->View->SetToolMode(0);
    // Pushed pairs this push with exactly one pop in EndEdit, even when Start is called during a
    // running edit.
    Document->PushToolState();
    Pushed = true;
    Document->Fang->SetPickMode(0);
    Mode = NewMode;
    Points.Clear();
    // With an empty list the selection tool is armed. A delete runs at once, while a move or copy
    // waits for its first click.
    if (Chosen().Count() == 0)
        Document->Choose->Arm();
    else if (Mode == 1)
        DeleteChosen();
}

void TCAD_Edit::EndEdit() {
    Mode = 0;
    Points.Clear();
    if (Document->View) Document->View->SetToolMode(0);
    if (Pushed) Document->PopToolState();
    Pushed = false;
}

void TCAD_Edit::Click(const TPoint3D& P, bool Copy) {
    if (!IsFinitePoint(P)) return; // no point to move to
    // The first click only records the base point.
    if (Points.Count == 0) {
        Points.Add(P);
        if (Document->Snap) Document->Snap->HideMarker();
        return;
    }
    const TPoint3D base = Points.Items[0];
    // Only x and y are compared, so a second click on the base pixel cancels the edit whatever z
    // is.
    if (P.x == base.x && P.y == base.y) {
        EndEdit();
        return;
    }
    // A base of (1, 2, 0) and a click at (4, 6, 0) move by (3, 4, 0).
    const TPoint3D d = VecSub3D(P, base);
    LastCopies.clear();
    TCAD_ChooseList& chosen = Chosen();
    if (Copy) {
        for (TCAD_Entity* src : chosen.Items) {
            TCAD_EntityList* list = src->Owner;
            if (!list) continue;
            // Each copy is made in the source's own list.
            TCAD_Entity* copy = list->CreateEntity(src->Kind);
            if (!copy) continue;
            try {
                const std::string handle = copy->Handle; // the copy keeps its own new handle
                copy->AssignEntity(src);
                copy->SetHandle(handle);
                // This keeps the copy from being shown as chosen.
                copy->SetHighlighted(false);
                copy->Translate(d);
                LastCopies.push_back(copy);
            } catch (...) {
                // A copy that fails is freed; the others are made. Why it failed goes to the log.
                LogSwallowedFailure("CAD entity of kind " + std::to_string(src->Kind) + " not copied");
                list->Delete(copy, true);
            }
        }
    } else {
        chosen.TranslateAll(d);
    }
    // The handler runs before the list is cleared, so it still sees the chosen entities and
    // LastCopies.
    if (OnEdited) OnEdited(this);
    EndEdit();
    // Clearing removes the highlight from each moved source.
    chosen.Clear();
    if (Document->View) Document->View->Invalidate();
}

void TCAD_Edit::MoveClick(const TPoint3D& P) {
    Click(P, false);
}

void TCAD_Edit::CopyClick(const TPoint3D& P) {
    Click(P, true);
}

void TCAD_Edit::DeleteChosen() {
    TCAD_ChooseList& chosen = Chosen();
    // The list is emptied before deleting, so it never holds a freed entity.
    std::vector<TCAD_Entity*> gone = chosen.Items;
    chosen.Items.clear();
    for (TCAD_Entity* e : gone)
        if (e->Owner) e->Owner->Delete(e, true);
    EndEdit();
    if (Document->View) Document->View->Invalidate();
}

// ---- snap marker drawing --------------------------------------------------------------------

void DrawSnapMarker(TRenderContextInfo& rci, int32_t Mode, int32_t X, int32_t Y, int32_t W, int32_t H) {
    // An empty viewport draws nothing, which also keeps W and H off the divisions below.
    if (W <= 0 || H <= 0) return;
    TGLCalls& gl = *rci.GL;
    const TPixelOverlay overlay(gl);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_COLOR_LOGIC_OP);
    gl.LogicOp(GL_EQUIV);
    gl.Color4f(0.0f, 0.0f, 1.0f, 1.0f);
    gl.LineWidth(DeviceLineWidth(1, rci.DevicePixelRatio));
    // Pixel centres in normalised device coordinates.
    const auto v = [&](double x, double y) {
        // Pixel x 0 in a width of 200 maps to 2 * 0.5 / 200 - 1 = -0.995. Y is flipped, so pixel
        // row 0 is the top.
        gl.Vertex3d(2.0 * (x + 0.5) / W - 1, 1 - 2.0 * (y + 0.5) / H, 0);
    };
    for (const TMarkerStroke& s : SnapMarkerFigure(Mode, X, Y)) {
        if (s.Circle && s.Points.size() == 2) {
            const double cx = (s.Points[0].X + s.Points[1].X) / 2.0,
                         cy = (s.Points[0].Y + s.Points[1].Y) / 2.0;
            // The radius is half the bounding square's width; the loop takes 16 steps of 22.5
            // degrees.
            const double r = (s.Points[1].X - s.Points[0].X) / 2.0;
            gl.Begin(GL_LINE_LOOP);
            for (int i = 0; i < 16; ++i) v(cx + r * std::cos(i * M_PI / 8), cy + r * std::sin(i * M_PI / 8));
            gl.End();
            continue;
        }
        gl.Begin(s.Closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (const TPoint& p : s.Points) v(p.X, p.Y);
        gl.End();
    }
    gl.Disable(GL_COLOR_LOGIC_OP);
}

// ---- snap tool ------------------------------------------------------------------------------

TCAD_SnapTool::TCAD_SnapTool(TCAD_Document* Document) : Document(Document) {
    // Single shot, and restarted by every move: the search runs once the mouse has rested for 200
    // ms.
    Timer.setSingleShot(true);
    Timer.setInterval(200);
    QObject::connect(&Timer, &QTimer::timeout, [this]() { OnTimer(); });
}

int32_t TCAD_SnapTool::GetSnapModes() const {
    return Document ? Document->Globals->GetSnapModes() : 0;
}

void TCAD_SnapTool::MouseMoved(int32_t X, int32_t Y) {
    MouseX = X;
    MouseY = Y;
    // start() restarts a running timer, so moving on postpones the search.
    if (GetSnapModes() > 0) Timer.start();
}

void TCAD_SnapTool::OnTimer() {
    Timer.stop();
    // Outside an edit the timer fires without searching.
    if (Document && Document->Edit && Document->Edit->Mode != 0) Search();
}

void TCAD_SnapTool::DrawMarker() {
    MarkerShown = !MarkerShown;
    if (Document && Document->View) Document->View->Invalidate();
}

void TCAD_SnapTool::HideMarker() {
    const bool shown = MarkerShown;
    MarkerShown = false;
    SnapValid = false;
    if (Document && Document->Fang) Document->Fang->SnapPointValid = false;
    // Repaints only when a marker was actually on screen.
    if (shown && Document && Document->View) Document->View->Invalidate();
}

void TCAD_SnapTool::Paint(TRenderContextInfo& rci, int32_t W, int32_t H) const {
    if (!MarkerShown) return;
    TPoint px = MarkerPixel;
    // The snap point's pixel under the view in force now (the view may have moved since).
    if (SnapValid && !ProjectionSource && Document && Document->View) {
        const TCAD_Projection p = Document->Projection();
        if (p.WorldToScreen) px = p.WorldToScreen(SnapPoint, nullptr);
    }
    DrawSnapMarker(rci, SnapMode, px.X, px.Y, W, H);
}

void TCAD_SnapTool::Search() {
    ++Searches;
    HideMarker();
    if (!Document || !Document->Objects) return;
    // A ProjectionSource, when set, takes the place of the document's view.
    const TCAD_Projection p = ProjectionSource ? ProjectionSource() : Document->Projection();
    if (!p.WorldToScreen) return;
    const TSnapSearchResult r = SnapSearch(*Document->Objects, GetSnapModes(), TPoint{MouseX, MouseY}, p);
    // On a miss, HideMarker above has already left the Fang's snap point invalid.
    if (!r.Valid) return;
    SnapValid = true;
    SnapPoint = r.Point;
    SnapMode = r.Mode;
    MarkerPixel = p.WorldToScreen(r.Point, nullptr);
    if (Document->Fang) {
        Document->Fang->SnapPointValid = true;
        Document->Fang->SnapPoint = r.Point;
    }
    // HideMarker above cleared MarkerShown, so this toggle shows the marker.
    DrawMarker(); // hidden above: shown now
}
