/*
 * Turns an entity whose line type has dashes into a cache of solid pieces. Outlines collects the
 * entity's base outline in world points and, when it has a thickness, a raised copy.
 * TPatternWalker steps the pattern along each run: it adds a line for each dash, a point for each
 * dot and text for each text gap, and records the dash ends and dots of the base run. Each
 * recorded point then gets an edge up to the place Raise gives it. ExpandLinePattern does this
 * work while it borrows the document's current colour, line type and layer. DrawLinePatternPieces
 * builds the cache once for each entity and renders it.
 */
#include "cad/entities/CADLinePattern.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADLineTypes.h"
#include "cad/core/CADTables.h"
#include "cad/entities/CADArc.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADPolyline.h"
#include "cad/entities/CADSpline.h"
#include "platform/win/ScopeExit.h"

#include <cmath>

namespace {

// A dash value from -kDotEps up to 0 counts as a dot rather than a gap.
constexpr double kDotEps = 1e-8;
// More pattern repetitions than this on one segment are drawn solid (a pattern that cannot
// advance would otherwise never end its walk).
constexpr double kMaxRepetitions = 1e6;

// Index and Carry hold the pattern state shared by the segments of one run. Recorded only gains
// points from runs walked with Record set.
class TPatternWalker {
public:
    TPatternWalker(TCAD_Entity& E, const TCAD_LType& LT, TCAD_EntityList& Cache, double LtScale)
        : E(E), Style(*LT.Linestyle), Cache(Cache), LtScale(LtScale), EntityScale(E.LineTypeScale) {
        // Only the elements covered by both the style's count and its dash list are used.
        // ActualLength is the scaled length of one repetition, with absolute values summed, so
        // gaps count as much as dashes.
        const int32_t n = std::min<int32_t>(Style.Count, Style.Dashes.Count());
        Count = n;
        for (int32_t i = 0; i < n; ++i)
            ActualLength += std::fabs(Style.Dashes.Items(i)) * EntityScale * LtScale;
    }

    // Walks an outline run; Line is the single-segment rule of a LINE entity.
    void Walk(const std::vector<TPoint3D>& Points, bool Line, bool Record) {
        // Each run starts at element 0 with nothing carried, so the raised run repeats the base
        // run's pattern exactly.
        Index = 0;
        Carry = 0;
        for (size_t i = 0; i + 1 < Points.size(); ++i) Segment(Points[i], Points[i + 1], Line, Record);
    }

    std::vector<TPoint3D> Recorded;

private:
    TCAD_Entity& E;
    const TLinestyle& Style;
    TCAD_EntityList& Cache;
    double LtScale;
    double EntityScale;
    int32_t Count = 0;
    double ActualLength = 0;
    int32_t Index = 0;
    double Carry = 0;

    // Gaps are stored as negative lengths; this turns them into positive distances.
    double Scaled(double v) const { return std::fabs(v) * EntityScale * LtScale; }
    double Dash(int32_t i) const { return Style.Dashes.Items(i); }

    void AddLine(const TPoint3D& A, const TPoint3D& B, bool Record) {
        Cache.AddLine(E.LineWeight, !E.Visible, 1.0, ZAxis3D, 0, A, B);
        if (Record) {
            Recorded.push_back(A);
            Recorded.push_back(B);
        }
    }

    // Inside a run (Line false), a dash that passes B keeps its Index and leaves the rest of its
    // length in Carry, so the next segment first finishes it. Example: dashes 0.5 and -0.25 at
    // scale 1 on a segment of length 1 give a dash from 0 to 0.5, a gap to 0.75, and a dash cut at
    // 1 with Carry 0.25; the next segment opens with a dash of 0.25. A LINE instead cuts its last
    // element at B.
    void Segment(const TPoint3D& A, const TPoint3D& B, bool Line, bool Record) {
        const double L = Distance3D(A, B);
        // A zero, negative, NaN or infinite length adds nothing.
        if (!(L > 0) || !std::isfinite(L)) return;
        const TPoint3D dir = VecScale(VecSub3D(B, A), 1.0 / L);
        TPoint3D cur = A;
        double pos = 0;
        // The segment is drawn solid when it is over 100 times the pattern length, when no element
        // is usable, when a repetition has no length, or when it would need more than
        // kMaxRepetitions repetitions.
        if (L * 0.01 > LtScale * (Style.PatternLength * EntityScale) || Count == 0 || !(ActualLength > 0) ||
            L / ActualLength > kMaxRepetitions) {
            AddLine(A, B, Record);
            return;
        }
        double v = Dash(Index);
        do {
            const TPoint3D start = cur;
            // A carried remainder is walked before the element's own length.
            const double step = (!Line && Carry > 0) ? Carry : Scaled(v);
            cur = VecAdd3D(start, VecScale(dir, step));
            pos += step;
            if (!Line) {
                // Any overshoot past B becomes the carry, and the piece ends at B.
                Carry = pos > L ? pos - L : 0;
                if (Carry > 0) cur = B;
            } else if (pos > L) {
                cur = B;
            }
            if (v > 0) {
                AddLine(start, cur, Record);
            } else if (v >= -kDotEps) {
                // A dot is a single point at the element's start.
                Cache.AddPoint(!E.Visible, ZAxis3D, 1.0, 0, 0, start);
                if (Record) Recorded.push_back(start);
            } else if (Carry == 0 && (!Line || L - pos > Scaled(v))) {
                PlaceText(start, cur);
            }
            // Index moves on only once an element is complete, and wraps to 0 after the last. On a
            // LINE it moves on with every step.
            if (Line || Carry == 0) {
                Index = Index + 1 >= Count ? 0 : Index + 1;
                v = Dash(Index);
            }
        } while (pos <= L);
    }

    // Elements is indexed like the dashes, so Index picks the gap's complex element. Bit 1 of
    // Flags marks text. Bit 0 makes Rotation absolute; without it, Rotation is added to the gap's
    // direction. The text sits at the gap's end, shifted by the scaled offset turned by that
    // rotation.
    void PlaceText(const TPoint3D& GapStart, const TPoint3D& GapEnd) {
        if (Index >= static_cast<int32_t>(Style.Elements.size())) return;
        const TComplexLineType* e = Style.Elements[static_cast<size_t>(Index)].get();
        if (!e || !(e->Flags & 2) || e->Text.empty()) return;
        const double rotation =
            (e->Flags & 1) ? e->Rotation : VectorAngleDeg(VecSub3D(GapEnd, GapStart)) + e->Rotation;
        double height = EntityScale;
        // The element's Scale is applied only when its style name is found in the document's style
        // table.
        if (TCAD_Document* doc = E.Document();
            doc && doc->Styles && doc->Styles->IndexOfName(e->StyleName) >= 0)
            height = EntityScale * e->Scale; // the style table keeps no fixed height
        const TPoint3D offset{EntityScale * e->OffsetX, EntityScale * e->OffsetY, 0};
        const TPoint3D at = VecAdd3D(GapEnd, RotatePointXY(Origin3D, offset, rotation));
        Cache.AddText(E.LineWeight, !E.Visible, 1.0, ZAxis3D, 0, rotation, at, e->Text, "", at, height, 1, 0,
                      0, 0, 0);
    }
};

// Without a matrix, the points are already world points.
TPoint3D Through(const TMatrix4x4* M, const TPoint3D& P) {
    return M ? TransformPointAffine(*M, P) : P;
}

// The base outline and the raised outline of the entity in world points, with the raise of a
// recorded point. False for kinds without a pattern outline.
bool Outlines(TCAD_Entity& E, std::vector<TPoint3D>& Base, std::vector<TPoint3D>& Top, bool& Line) {
    // LINE points are used as stored, without the matrix. A LINE whose ends coincide returns true
    // with no points, so it gives no pieces. The circle kinds get a raised run only for a positive
    // thickness; the polylines get one for any nonzero thickness; splines never get one.
    const TMatrix4x4* m = E.GetMatrix();
    const double t = E.Thickness;
    Line = false;
    const auto fromLocal = [&](const TPointList& pts, const TPoint3D& raise, bool hasTop) {
        for (const TPoint3D& p : pts) Base.push_back(Through(m, p));
        if (hasTop)
            for (const TPoint3D& p : pts) Top.push_back(Through(m, VecAdd3D(p, raise)));
    };
    switch (E.Kind) {
    case ekLine: {
        auto& l = static_cast<TLine_&>(E);
        if (PointsEqual3D(l.StartPoint, l.EndPoint, kCoincidenceEps)) return true;
        Line = true;
        Base = {l.StartPoint, l.EndPoint};
        if (t > 0) {
            const TPoint3D up = VecScale(E.Extrusion, t);
            Top = {VecAdd3D(l.StartPoint, up), VecAdd3D(l.EndPoint, up)};
        }
        return true;
    }
    case ekCircle:
    case ekArc:
    case ekEllipse:
        fromLocal(static_cast<TCircle_&>(E).Outline, TPoint3D{0, 0, t}, t > 0);
        return true;
    case ekLWPolyline:
        fromLocal(static_cast<TLWPolyline_&>(E).Outline, VecScale(E.Extrusion, t), t != 0);
        return true;
    case ekPolyline: {
        auto& p = static_cast<TPolyline_&>(E);
        TPointList v;
        for (int32_t i = 0; i < p.VertexList->Count(); ++i) v.push_back(p.VertexList->GetItem(i)->Location);
        // A closed polyline repeats its first vertex, so the closing segment is walked too.
        if (p.IsClosed() && !v.empty()) v.push_back(v.front());
        fromLocal(v, VecScale(E.Extrusion, t), t != 0);
        return true;
    }
    case ekSpline: // the evaluated curve, flat
        fromLocal(static_cast<TSpline_&>(E).GetCurvePoints(), Origin3D, false);
        return true;
    default:
        return false;
    }
}

// The recorded point raised as its outline is.
TPoint3D Raise(TCAD_Entity& E, const TPoint3D& World) {
    const double t = E.Thickness;
    // For the circle kinds and the default kinds, the image of the origin is subtracted, so only
    // the turn and scale of the matrix act, not its offset. A LINE adds extrusion times thickness
    // directly, as Outlines does.
    switch (E.Kind) {
    case ekLine:
        return VecAdd3D(World, VecScale(E.Extrusion, t));
    case ekCircle:
    case ekArc:
    case ekEllipse: {
        // Up the entity's own z axis.
        const TMatrix4x4* m = E.GetMatrix();
        const TPoint3D z =
            m ? VecSub3D(Through(m, TPoint3D{0, 0, t}), Through(m, Origin3D)) : TPoint3D{0, 0, t};
        return VecAdd3D(World, z);
    }
    default: {
        const TMatrix4x4* m = E.GetMatrix();
        const TPoint3D up = VecScale(E.Extrusion, t);
        return VecAdd3D(World, m ? VecSub3D(Through(m, up), Through(m, Origin3D)) : up);
    }
    }
}

} // namespace

void ExpandLinePattern(TCAD_Entity& Entity, const TCAD_LType& LineType, TCAD_EntityList& Cache) {
    // The cache is emptied even when no pieces follow, so a line type without a linestyle leaves
    // it empty.
    Cache.ListKind = lkLinePattern;
    Cache.Clear();
    if (!LineType.Linestyle) return;
    TCAD_Document* doc = Entity.Document();
    // Without a document, the global line type scale is taken as 1.
    const double ltScale = doc ? doc->Globals->GetLineTypeScale() : 1.0;
    // Borrow the document's current settings; they are given back on every path (the colour
    // too, so that entities added later keep the colour the user chose).
    const int16_t savedColor = doc ? doc->CurrentColor : 0;
    TCAD_LType* savedLineType = doc ? doc->CurrentLineType : nullptr;
    TCAD_Layer* savedLayer = doc ? doc->CurrentLayer : nullptr;
    const auto restore = [&]() {
        if (!doc) return;
        doc->CurrentColor = savedColor;
        doc->CurrentLineType = savedLineType;
        doc->CurrentLayer = savedLayer;
    };
    // While pieces are added, the current colour is the entity's and the line type is the table's
    // first. The layer is the entity's when its id is found; otherwise the current layer is left
    // as it was.
    if (doc) {
        doc->CurrentColor = Entity.Color;
        if (doc->LineTypes->Count() > 0) doc->CurrentLineType = doc->LineTypes->GetItem(0);
        const int32_t li = doc->Layers->IndexOfId(Entity.LayerId);
        if (li >= 0 && li < doc->Layers->Count()) doc->CurrentLayer = doc->Layers->GetItem(li);
    }
    {
        // The restore runs when this block ends, also when an exception leaves it.
        const TScopeExit restored(restore);
        std::vector<TPoint3D> base, top;
        bool line = false;
        if (Outlines(Entity, base, top, line)) {
            TPatternWalker walker(Entity, LineType, Cache, ltScale);
            // Only the base run records points, so each dash end and dot gets a single edge.
            walker.Walk(base, line, true);
            if (!top.empty()) walker.Walk(top, line, false);
            // Each recorded point gets an edge to its raised place. Without a thickness, that edge
            // has zero length.
            for (const TPoint3D& p : walker.Recorded)
                Cache.AddLine(Entity.LineWeight, !Entity.Visible, 1.0, ZAxis3D, 0, p, Raise(Entity, p));
        }
    }
}

bool DrawLinePatternPieces(TCAD_Entity& Entity, TCAD_LType* LineType, TRenderContextInfo& rci, uint8_t Mode) {
    if (!LineType || !LineType->HasPattern()) return false;
    switch (Entity.Kind) {
    case ekLine:
    case ekCircle:
    case ekArc:
    case ekEllipse:
    case ekLWPolyline:
    case ekPolyline:
    case ekSpline:
        break;
    default:
        return false; // no pieces for the kind: drawn as if solid
    }
    // The cache is built only when it is absent. Later calls draw it as it stands, whatever line
    // type they pass.
    if (!Entity.LineTypeCache) {
        Entity.LineTypeCache = std::make_unique<TCAD_EntityList>(Entity.Document(), lkLinePattern);
        ExpandLinePattern(Entity, *LineType, *Entity.LineTypeCache);
    }
    // Without an owner, draw state 3 is used.
    const uint8_t state = Entity.Owner ? Entity.Owner->DrawState : 3;
    Entity.LineTypeCache->Render(rci, state, Mode);
    return true;
}

void TCAD_Entity::DrawLinePattern(TCAD_LType* LineType, TRenderContextInfo& rci, uint8_t Mode) {
    // The result is dropped, so kinds without pieces draw nothing through this call.
    DrawLinePatternPieces(*this, LineType, rci, Mode);
}
