/*
 * Builds, draws and hit-tests a hatch whose boundary paths are small entity lists of edges.
 * BuildBoundaryPolygons flattens each path into one point list, and NotifyChange rebuilds those
 * polygons and then regenerates the pattern entities before passing the change on, so every edit
 * such as Translate goes through it. BuildList draws either a tessellated fill of the paths chosen
 * by the island style, on both faces, or the points and lines of the pattern list. Rectangle tests
 * walk the boundary edges, while point containment uses the flattened polygons projected to the
 * screen.
 */
#include "cad/entities/CADHatch.h"

#include "cad/entities/CADArc.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADShapeHelpers.h"
#include "cad/entities/CADSpline.h"
#include "geometry/CADPolygons.h"
#include "platform/scene/DevicePixels.h"

#include <GL/glu.h>

#include <cmath>

using namespace CADShape;

// Thickness 0 goes to the point base, and SolidFill keeps only 1 or 0: any Solid other than 1
// becomes 0. The pattern list is created at once, with the owner's document or none, so
// GeneratePattern can always clear it.
THatch_::THatch_(uint8_t LineWeight, double LineTypeScale, bool Visible, uint8_t Solid,
                 const TPoint3D& Elevation, double Angle, const std::string& PatternName,
                 const TPoint3D& Extrusion, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                 TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, 0, Angle, Elevation, Color, LayerId, LineTypeId,
              Owner, Kind, Handle),
      PatternName(PatternName), SolidFill(Solid == 1 ? 1 : 0),
      PatternEntities(std::make_unique<TCAD_EntityList>(Owner ? Owner->Document : nullptr, lkHatchLines)) {}

THatch_::~THatch_() = default;

// Path and flags are pushed together so PathTypeFlags[i] always belongs to BoundaryPaths[i]. The
// list lives behind a unique_ptr, so the returned pointer stays valid when the vector grows.
TCAD_EntityList* THatch_::AddPath(int32_t Flags) {
    BoundaryPaths.push_back(std::make_unique<TCAD_EntityList>(Owner ? Owner->Document : nullptr, lkNormal));
    PathTypeFlags.push_back(Flags);
    return BoundaryPaths.back().get();
}

// One polygon per path, in path order, so polygon i lines up with flags i. Edges are appended in
// list order and shared end points are not merged. An empty path gives an empty polygon, and kinds
// other than the five handled add nothing.
void THatch_::BuildBoundaryPolygons() {
    BoundaryPolygons.assign(BoundaryPaths.size(), TPointList{});
    for (size_t i = 0; i < BoundaryPaths.size(); ++i) {
        TPointList& poly = BoundaryPolygons[i];
        for (const auto& item : BoundaryPaths[i]->Items) {
            TCAD_Entity* e = item.get();
            switch (e->Kind) {
            case ekLine: {
                auto* l = static_cast<TLine_*>(e);
                poly.push_back(l->StartPoint);
                poly.push_back(l->EndPoint);
                break;
            }
            case ekArc: {
                auto* a = static_cast<TArc_*>(e);
                // With bit 128 set the arc runs from StartAngle to EndAngle and its points keep
                // their order. Otherwise the angles are mirrored and the points appended reversed:
                // start 0 and end π/2 give s = 3π/2 and t = 2π.
                const bool ccw = (a->DrawFlags & 128) != 0;
                const double s = ccw ? a->StartAngle() : 2 * kPi - a->EndAngle;
                const double t = ccw ? a->EndAngle : 2 * kPi - a->StartAngle();
                const TPoint3DList pts = ArcPointsAt(a->Position, a->Radius, s, t);
                if (ccw)
                    for (int32_t k = 0; k < pts.Count; ++k) poly.push_back(pts.Items[k]);
                else
                    for (int32_t k = pts.Count - 1; k >= 0; --k) poly.push_back(pts.Items[k]);
                break;
            }
            case ekEllipse: {
                auto* el = static_cast<TEllipse_*>(e);
                const bool ccw = (el->DrawFlags & 128) != 0;
                double s = ccw ? el->StartAngle() : 2 * kPi - el->EndAngle;
                double t = ccw ? el->EndAngle : 2 * kPi - el->StartAngle();
                // s drops by whole turns, at most 64 times, until it is not above t; for example s
                // = 5.0 and t = 1.0 becomes s ≈ -1.28.
                for (int guard = 0; s > t && guard < 64; ++guard) s -= 2 * kPi;
                // Equal angles are taken as a full ellipse, so t moves on by one turn.
                if (s == t) t += 2 * kPi;
                TPointList pts;
                // Non-finite angles skip sampling, so the edge adds no points.
                if (std::isfinite(s) && std::isfinite(t))
                    EllipseArcPointsAt(el->Position, el->MajorAxis, pts, el->Ratio(), s, t);
                if (ccw)
                    poly.insert(poly.end(), pts.begin(), pts.end());
                else
                    poly.insert(poly.end(), pts.rbegin(), pts.rend());
                break;
            }
            case ekLWPolyline: {
                auto* p = static_cast<TLWPolyline_*>(e);
                // The polyline's precomputed outline points are taken as they stand.
                poly.insert(poly.end(), p->Outline.begin(), p->Outline.end());
                break;
            }
            case ekSpline: {
                const TPointList& c = static_cast<TSpline_*>(e)->GetCurvePoints();
                poly.insert(poly.end(), c.begin(), c.end());
                break;
            }
            default:
                break;
            }
        }
    }
}

// Polygons must be rebuilt before GeneratePattern reads them. With no paths the pattern is not
// regenerated, and the old pattern entities stay.
void THatch_::NotifyChange(TPersistent* Sender) {
    BuildBoundaryPolygons();
    if (!BoundaryPolygons.empty()) GeneratePattern();
    TPoint_::NotifyChange(Sender);
}

// Each path starts from an inverted box that GetBounds can only shrink. Paths without bounds are
// skipped, and the dirty bit is cleared only when at least one path gave bounds.
void THatch_::CalcBounds() {
    bool any = false;
    for (const auto& path : BoundaryPaths) {
        TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0},
            mn{2147483647.0, 2147483647.0, 2147483647.0};
        if (!path->GetBounds(mx, mn)) continue;
        VecMax3D(BoundsMax, mx);
        VecMin3D(BoundsMin, mn);
        any = true;
    }
    if (any) State &= static_cast<uint8_t>(~esBoundsDirty);
}

// TGLPush restores the matrix when the method returns. The entity matrix is copied into the float
// array row by row, m[r][c] to f[r*4+c].
void THatch_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    if (const TMatrix4x4* m = GetMatrix()) {
        float f[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) f[r * 4 + c] = static_cast<float>(m->m[r][c]);
        gl.MultMatrixf(f);
    }
    if (SolidFill) {
        std::vector<size_t> selected;
        // Style 0 takes every path, style 1 the paths with the external or outermost bit, and
        // style 2 only external paths. Paths that have no flags entry are never selected.
        for (size_t i = 0; i < BoundaryPolygons.size() && i < PathTypeFlags.size(); ++i) {
            const int32_t f = PathTypeFlags[i];
            if (IslandStyle == 0 || (IslandStyle == 1 && (f & (hpExternal | hpOutermost))) ||
                (IslandStyle == 2 && (f & hpExternal)))
                selected.push_back(i);
        }
        // Two passes, one per face. A path flagged external (or exactly polyline) begins a new
        // polygon; the first selected path begins one whatever its flags. The tessellator keeps
        // every combined vertex it hands out until the polygon ends.
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass uses the negated extrusion as the normal, so the fill shows from
            // both sides. With odd winding, a contour nested inside another in the same polygon is
            // left unfilled.
            const TPoint3D n = pass == 0 ? Extrusion : VecNegate(Extrusion);
            TGLTessPolygon polygon;
            polygon.Winding = GLU_TESS_WINDING_ODD;
            polygon.NX = n.x;
            polygon.NY = n.y;
            polygon.NZ = n.z;
            auto flush = [&] {
                if (!polygon.Contours.empty()) gl.TessPolygon(polygon);
                polygon.Contours.clear();
            };
            for (size_t k = 0; k < selected.size(); ++k) {
                const size_t i = selected[k];
                const int32_t f = PathTypeFlags[i];
                if ((f & hpExternal) || f == hpPolyline) flush();
                std::vector<TGLTessVertex> contour;
                for (const TPoint3D& p : BoundaryPolygons[i])
                    if (IsFinitePoint(p)) contour.push_back(TGLTessVertex{p.x, p.y, p.z, 0, 0});
                if (!contour.empty()) polygon.Contours.push_back(std::move(contour));
            }
            // This emits the last polygon of the pass.
            flush();
        }
    } else {
        // In pattern mode each point entity becomes a point one device pixel wide, drawn at z 0,
        // and each line becomes a two-vertex strip. Other kinds in the list are ignored.
        for (const auto& item : PatternEntities->Items) {
            if (item->Kind == ekPoint) {
                const TPoint3D& p = static_cast<TPoint_*>(item.get())->Position;
                gl.PointSize(DeviceLineWidth(1, rci.DevicePixelRatio));
                gl.Begin(GL_POINTS);
                gl.Vertex3d(p.x, p.y, 0);
                gl.End();
            } else if (item->Kind == ekLine) {
                auto* l = static_cast<TLine_*>(item.get());
                gl.Begin(GL_LINE_STRIP);
                gl.Vertex3d(l->StartPoint.x, l->StartPoint.y, l->StartPoint.z);
                gl.Vertex3d(l->EndPoint.x, l->EndPoint.y, l->EndPoint.z);
                gl.End();
            }
        }
    }
}

// Paths are replaced only when the source has some. Each one is copied into a new list with the
// source owner's document and list kind, or lkNormal without an owner. Pattern lines and Strings
// are taken only when the source has them, so otherwise the target keeps its own.
void THatch_::AssignEntity(const TPersistent* Source) {
    auto* s = dynamic_cast<const THatch_*>(Source);
    if (s) {
        if (!s->BoundaryPaths.empty()) {
            BoundaryPaths.clear();
            PathTypeFlags = s->PathTypeFlags;
            for (const auto& path : s->BoundaryPaths) {
                auto copy = std::make_unique<TCAD_EntityList>(s->Owner ? s->Owner->Document : nullptr,
                                                              s->Owner ? s->Owner->ListKind
                                                                       : static_cast<uint8_t>(lkNormal));
                copy->AddCopies(path.get());
                BoundaryPaths.push_back(std::move(copy));
            }
        }
        PatternName = s->PatternName;
        BoundaryPolygons = s->BoundaryPolygons;
        for (int i = 0; i < 24; ++i) Reserved[i] = s->Reserved[i];
        SolidFill = s->SolidFill;
        Flag2 = s->Flag2;
        IslandStyle = s->IslandStyle;
        for (int i = 0; i < 3; ++i) Flags3[i] = s->Flags3[i];
        SeedPoints = s->SeedPoints;
        if (!s->PatternLines.empty()) PatternLines = s->PatternLines;
        if (s->Strings) Strings = std::make_unique<std::vector<std::string>>(*s->Strings);
    }
    TPoint_::AssignEntity(Source);
}

// The hatch becomes a candidate when a boundary edge crosses the aperture square around the
// cursor; it offers no points of its own.
void THatch_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (CrossesRect(Projection, c1, c2)) State.Candidates.push_back(this);
}

// Every edge of every path must lie inside, so a hatch with no paths counts as inside.
bool THatch_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    for (const auto& path : BoundaryPaths)
        for (const auto& e : path->Items)
            if (!e->IsInsideRect(Projection, Corner1, Corner2)) return false;
    return true;
}

// Each polygon is projected to the screen, and one containing the pixel is enough.
bool THatch_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    for (const TPointList& poly : BoundaryPolygons)
        if (PixelInPolygon(Point, ProjectPolygon(*this, Projection, poly))) return true;
    return false;
}

// One boundary edge crossing the rectangle is enough.
bool THatch_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    for (const auto& path : BoundaryPaths)
        for (const auto& e : path->Items)
            if (e->CrossesRect(Projection, Corner1, Corner2)) return true;
    return false;
}

// The pattern base points shift in x and y only. NotifyChange then rebuilds the polygons and the
// pattern from the moved edges.
void THatch_::Translate(const TPoint3D& Offset) {
    for (const auto& path : BoundaryPaths)
        for (const auto& e : path->Items) e->Translate(Offset);
    for (THatchpatterndata& r : PatternLines) {
        r.BaseX += Offset.x;
        r.BaseY += Offset.y;
    }
    NotifyChange(nullptr);
}

// Hatches never take part in intersection snapping.
bool THatch_::SnapIntersections(const TPoint&, int32_t, TCAD_SnapState&, const TCAD_Projection&) {
    return false;
}

// The default hatch uses a pattern (Solid 0), has an empty pattern name and uses the Z axis as its
// extrusion.
TCAD_Entity* MakeHatchEntity(TCAD_EntityList* Owner) {
    return new THatch_(1, 1.0, true, 0, Origin3D, 0, "", ZAxis3D, 0, 0, 0, Owner, ekHatch, "");
}
