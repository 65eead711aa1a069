#include "CADEditTools.h"

#include "CADDocument.h"
#include "CADObjectTree.h"
#include "CAD_View.h"

#include <algorithm>

// ---- TCAD_ChooseList ------------------------------------------------------------------------

void TCAD_ChooseList::Add(TCAD_Entity* Entity) {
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
    const TMarkerStroke circle{true, false, {P(-e, -e), P(e, e)}};
    const TMarkerStroke diag1{false, false, {P(-e, -e), P(e, e)}};
    const TMarkerStroke diag2{false, false, {P(e, -e), P(-e, e)}};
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
    s.Distance = 1e10;
    Tree.Snap(Cursor, Projection, false, s);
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
    r.Candidates = s.Candidates;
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
        if (!n->Visible || n->IsExcluded()) continue;
        const bool searched = !Only || Only->IndexOf(n->Id) >= 0;
        if (searched && n->Entities)
            for (const auto& e : n->Entities->Items) {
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
    const bool rightToLeft = P2.X < P1.X;
    if (Selected.Count() == 0) {
        Chosen.Clear();
        ChooseIn(Tree, nullptr, rightToLeft, c1, c2, Projection, Chosen);
        return;
    }
    if (rightToLeft) ChooseIn(Tree, &Selected, true, c1, c2, Projection, Chosen);
    ChooseIn(Tree, &Selected, false, c1, c2, Projection, Chosen);
}

// ---- edit tool ------------------------------------------------------------------------------

void TCAD_EditTool::SyncDocument() {
    if (Document && Document->Edit) Document->Edit->Mode = Mode;
}

void TCAD_EditTool::Start(uint8_t NewMode) {
    if (Mode != 0) EndEdit();
    if (Document) {
        if (Document->Fang) Document->Fang->SnapPointValid = false;
        if (Document->View) Document->View->SetToolMode(0);
        Document->PushToolState();
        Pushed = true;
        if (Document->Fang) Document->Fang->SetPickMode(0);
    }
    Mode = NewMode;
    SyncDocument();
    Points.Clear();
    if (Mode == 1 && Chosen.Count() > 0) DeleteChosen();
}

void TCAD_EditTool::EndEdit() {
    Mode = 0;
    SyncDocument();
    Points.Clear();
    if (Document) {
        if (Document->View) Document->View->SetToolMode(0);
        if (Pushed) Document->PopToolState();
    }
    Pushed = false;
}

void TCAD_EditTool::Click(const TPoint3D& P, bool Copy) {
    if (!IsFinitePoint(P)) return; // no point to move to
    if (Points.Count == 0) {
        Points.Add(P);
        if (Document && Document->Fang) Document->Fang->SnapPointValid = false;
        return;
    }
    const TPoint3D base = Points.Items[0];
    if (P.x == base.x && P.y == base.y) {
        EndEdit();
        return;
    }
    const TPoint3D d = VecSub3D(P, base);
    LastCopies.clear();
    if (Copy) {
        for (TCAD_Entity* src : Chosen.Items) {
            TCAD_EntityList* list = src->Owner;
            if (!list) continue;
            TCAD_Entity* copy = list->CreateEntity(src->Kind);
            if (!copy) continue;
            try {
                const std::string handle = copy->Handle; // the copy keeps its own new handle
                copy->AssignEntity(src);
                copy->SetHandle(handle);
                copy->SetHighlighted(false);
                copy->Translate(d);
                LastCopies.push_back(copy);
            } catch (...) {
                list->Delete(copy, true); // a copy that fails is freed
            }
        }
    } else {
        Chosen.TranslateAll(d);
    }
    if (OnEdited) OnEdited(this);
    EndEdit();
    Chosen.Clear();
    if (Document && Document->View) Document->View->Invalidate();
}

void TCAD_EditTool::MoveClick(const TPoint3D& P) {
    Click(P, false);
}

void TCAD_EditTool::CopyClick(const TPoint3D& P) {
    Click(P, true);
}

void TCAD_EditTool::DeleteChosen() {
    std::vector<TCAD_Entity*> gone = Chosen.Items;
    Chosen.Items.clear();
    for (TCAD_Entity* e : gone)
        if (e->Owner) e->Owner->Delete(e, true);
    EndEdit();
    if (Document && Document->View) Document->View->Invalidate();
}

// ---- snap tool ------------------------------------------------------------------------------

TCAD_SnapTool::TCAD_SnapTool(TCAD_Document* Document) : Document(Document) {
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
    if (GetSnapModes() > 0) Timer.start();
}

void TCAD_SnapTool::OnTimer() {
    Timer.stop();
    if (Document && Document->Edit && Document->Edit->Mode != 0) Search();
}

void TCAD_SnapTool::HideMarker() {
    MarkerShown = false;
    SnapValid = false;
    if (Document && Document->Fang) Document->Fang->SnapPointValid = false;
}

void TCAD_SnapTool::Search() {
    ++Searches;
    HideMarker();
    if (!Document || !Document->Objects) return;
    const TCAD_Projection p = ProjectionSource ? ProjectionSource() : Document->Projection();
    if (!p.WorldToScreen) return;
    const TSnapSearchResult r = SnapSearch(*Document->Objects, GetSnapModes(), TPoint{MouseX, MouseY}, p);
    if (!r.Valid) return;
    SnapValid = true;
    SnapPoint = r.Point;
    SnapMode = r.Mode;
    MarkerShown = true;
    if (Document->Fang) {
        Document->Fang->SnapPointValid = true;
        Document->Fang->SnapPoint = r.Point;
    }
}
