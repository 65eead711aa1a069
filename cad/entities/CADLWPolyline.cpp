/*
 * Models a light polyline: vertices with one bulge each, flags, elevation, constant width and
 * optional start and end widths. Outline, the point list built from vertices and bulges, feeds
 * bounds, drawing and the hit tests. The setters and Translate go through NotifyChange, and
 * AssignEntity and the constructor call RebuildOutline directly, so Outline must be current before
 * CalcBounds, BuildList, ContainsPoint or CrossesRect run. CalcMatrix raises the drawing by
 * Elevation, and BuildList picks line strips, extruded walls or tessellated caps from thickness,
 * closedness, polygon mode and DrawFlags.
 */
#include "cad/entities/CADLWPolyline.h"

#include "cad/entities/CADShapeHelpers.h"

#include <cmath>

using namespace CADShape;

namespace {

// Only x and y are compared, so a last point lying over the first at another height still closes
// the shape for capping.
bool SameXY(const TPoint3D& a, const TPoint3D& b) {
    return PointsEqual3D(TPoint3D{a.x, a.y, 0}, TPoint3D{b.x, b.y, 0}, kCoincidenceEps);
}

// Draws the nodes as a tessellated cap whose GL normal is Normal (Invert reverses the order).
void Cap(TRenderContextInfo& rci, const TGLPolyLineNodes& Nodes, const TPoint3D& Normal, bool Invert,
         double TexScale) {
    // Fewer than three nodes enclose no area, so no cap is drawn.
    if (Nodes.Count() < 3) return;
    Nodes.RenderTessellated(rci, Invert ? VecNegate(Normal) : Normal, Invert, TexScale);
}

// With HasZ false every vertex is put at Z, so one outline can be drawn at the base (0) and at the
// top (Thickness). Close repeats the first point.
void LineStrip(TGLCalls& gl, const TPointList& Points, bool HasZ, double Z, bool Close) {
    gl.Begin(GL_LINE_STRIP);
    for (const TPoint3D& p : Points) gl.Vertex3d(p.x, p.y, HasZ ? p.z : Z);
    if (Close && !Points.empty()) gl.Vertex3d(Points[0].x, Points[0].y, HasZ ? Points[0].z : Z);
    gl.End();
}

} // namespace

TLWPolyline_::TLWPolyline_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                           double Thickness, const TPointList& Vertices, const TBulgelist& Bulges,
                           int16_t Flags, double Elevation, double ConstantWidth, int16_t Color,
                           int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                           const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, Thickness, Owner,
                  Kind, Handle),
      Flags(Flags), Elevation(Elevation), ConstantWidth(ConstantWidth), Vertices(Vertices), Bulges(Bulges) {
    // Pads with zeros or truncates, so Bulges[i] is valid for every vertex index Snap reads.
    this->Bulges.resize(this->Vertices.size(), 0.0);
    RebuildOutline();
}

void TLWPolyline_::BuildOutline(TPointList& Out) const {
    // A padded copy is used so the member itself stays as it is, even if its length no longer
    // matches Vertices.
    TBulgelist bulges = Bulges;
    bulges.resize(Vertices.size(), 0.0);
    const TPoint3DList list = BulgeOutline(Vertices, &bulges, Flags);
    // Only the first Count items of the list are taken.
    Out.assign(list.Items.begin(), list.Items.begin() + list.Count);
}

void TLWPolyline_::RebuildOutline() {
    // With no vertices, Outline keeps whatever it held before.
    if (Vertices.empty()) return;
    BuildOutline(Outline);
}

void TLWPolyline_::SetElevation(double Value) {
    if (Value == Elevation) return;
    Elevation = Value;
    NotifyChange(this);
    DoModified();
}

void TLWPolyline_::SetConstantWidth(double Value) {
    if (Value == ConstantWidth) return;
    ConstantWidth = Value;
    NotifyChange(this);
    DoModified();
}

void TLWPolyline_::SetFlags(int32_t Value) {
    if (Value == Flags) return;
    Flags = Value;
    NotifyChange(this);
    DoModified();
}

void TLWPolyline_::NotifyChange(TPersistent* Sender) {
    // The cap nodes the drawing fills carry no owner, so every notification here is a change.
    RebuildOutline();
    // The outline is rebuilt first, so the base notification runs with the new outline.
    TCAD_Entity::NotifyChange(Sender);
}

void TLWPolyline_::CalcMatrix() {
    TCAD_Entity::CalcMatrix();
    // The elevation shift is combined into the OCS matrix. Without an OCS matrix no elevation is
    // applied.
    if (OCS) *OCS = MatMul4x4(MakeTranslation(TPoint3D{0, 0, Elevation}), *OCS);
}

void TLWPolyline_::CalcBounds() {
    // With Thickness nonzero, each point also widens the bounds at its top copy, so (1,2,0) with
    // Thickness 5 adds (1,2,5). An empty Outline leaves the bounds untouched but still clears the
    // dirty bit.
    for (const TPoint3D& p : Outline) {
        WidenBounds(p);
        if (Thickness != 0) WidenBounds(TPoint3D{p.x, p.y, p.z + Thickness});
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

double TLWPolyline_::CapTexScale() const {
    // Caps get texture coordinates only when a material is named.
    return MaterialName.empty() ? 0.0 : 1.0;
}

void TLWPolyline_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    // A line type with a pattern takes over all drawing and returns before the entity matrix is
    // multiplied in.
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    // In GL_LINE polygon mode every fill and wall is turned off, so only lines are drawn.
    const bool outlineMode = GetPolygonMode() == GL_LINE;
    const bool fillTop = !outlineMode && (DrawFlags & pfTopFilled);
    const bool fillBottom = !outlineMode && (DrawFlags & pfBottomFilled);
    const bool wallFaces = !outlineMode && (DrawFlags & pfWallFaces);
    const bool closed = IsClosed();
    const size_t n = Outline.size();
    if (n == 0) {
        return;
    }
    // Capping needs more than two points and either the closed flag or first and last meeting in x
    // and y. Four points whose last lies over the first are capped without the flag.
    const bool capped = (closed || SameXY(Outline.front(), Outline.back())) && n > 2;
    const double tex = CapTexScale();
    // When closed but open-ended, the cap rings get the first point appended so they close.
    const bool openEnded = !PointsEqual3D(Outline.front(), Outline.back(), kCoincidenceEps);
    if (Thickness != 0) {
        // Without wall faces, each outline point gets a vertical line from its own z up to z =
        // Thickness.
        if (!wallFaces) {
            gl.Begin(GL_LINES);
            for (const TPoint3D& p : Outline) {
                gl.Vertex3d(p.x, p.y, p.z);
                gl.Vertex3d(p.x, p.y, Thickness);
            }
            gl.End();
        } else {
            for (size_t i = 0; i + 1 < n; ++i) DrawExtrudedEdge(rci, Outline[i], Outline[i + 1], true);
            // The closing wall is drawn only when the closed flag is set, not when the ends merely
            // meet.
            if (closed && n > 2) DrawExtrudedEdge(rci, Outline[n - 1], Outline[0], true);
        }
        if (capped) {
            TGLPolyLineNodes nodes(nullptr);
            const auto fill = [&](double z) {
                nodes.Items.clear();
                for (const TPoint3D& p : Outline) nodes.Items.push_back(TPoint3D{p.x, p.y, z});
                if (closed && openEnded) nodes.Items.push_back(TPoint3D{Outline[0].x, Outline[0].y, z});
            };
            // Each filled cap is drawn twice, with opposite normals and vertex order, so it shows
            // from both sides. An unfilled cap is drawn as a closed strip at z 0 or at z
            // Thickness.
            if (fillBottom) {
                fill(0);
                Cap(rci, nodes, TPoint3D{0, 0, -1}, false, tex);
                Cap(rci, nodes, TPoint3D{0, 0, 1}, true, tex);
            } else {
                LineStrip(gl, Outline, false, 0, true);
            }
            if (fillTop) {
                fill(Thickness);
                Cap(rci, nodes, TPoint3D{0, 0, 1}, false, tex);
                Cap(rci, nodes, TPoint3D{0, 0, -1}, true, tex);
            } else {
                LineStrip(gl, Outline, false, Thickness, true);
            }
        }
    } else if (capped) {
        // A flat capped shape with no fill flags is drawn as a closed strip at its own z values.
        if (!fillTop && !fillBottom) {
            LineStrip(gl, Outline, true, 0, true);
        } else {
            TGLPolyLineNodes nodes(nullptr);
            for (const TPoint3D& p : Outline) nodes.Items.push_back(p);
            if (closed && openEnded) nodes.Items.push_back(TPoint3D{Outline[0].x, Outline[0].y, 0});
            if (fillTop) Cap(rci, nodes, TPoint3D{0, 0, -1}, false, tex);
            if (fillBottom) Cap(rci, nodes, TPoint3D{0, 0, 1}, true, tex);
        }
    } else {
        // An open, uncapped polyline is drawn as one strip without the closing segment.
        LineStrip(gl, Outline, true, 0, false);
    }
}

void TLWPolyline_::AssignEntity(const TPersistent* Source) {
    // The polyline fields are copied only when Source is a polyline. The base assignment always
    // runs, and the outline is then rebuilt.
    if (const auto* s = dynamic_cast<const TLWPolyline_*>(Source)) {
        Vertices = s->Vertices;
        Bulges = s->Bulges;
        Bulges.resize(s->Vertices.size(), 0.0);
        Flags = s->Flags;
        Outline = s->Outline;
        Elevation = s->Elevation;
        ConstantWidth = s->ConstantWidth;
        SetExtrusion(s->Extrusion);
        // The widths are cleared first, so lists missing in the source end up missing here.
        // Present lists are copied into new ones.
        StartWidths.reset();
        EndWidths.reset();
        if (s->StartWidths) {
            StartWidths = std::make_unique<TDoubleList>();
            StartWidths->Assign(s->StartWidths.get());
        }
        if (s->EndWidths) {
            EndWidths = std::make_unique<TDoubleList>();
            EndWidths->Assign(s->EndWidths.get());
        }
    }
    TCAD_Entity::AssignEntity(Source);
    RebuildOutline();
}

void TLWPolyline_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (!CrossesRect(Projection, c1, c2)) return;
    // The polyline is recorded as a candidate whenever the aperture crosses it, even when it has
    // no vertices to offer.
    State.Candidates.push_back(this);
    if (Vertices.empty()) return;
    const int32_t modes = SnapModes();
    if (modes & 1)
        for (const TPoint3D& v : Vertices) OfferLocalPoint(*this, Projection, Cursor, State, 1, v);
    // Mode bit 2 offers midpoints of straight segments only (bulge 0). Vertices (0,0) and (4,0)
    // offer (2,0); bulged segments are skipped.
    if (modes & 2) {
        const size_t count = Vertices.size();
        for (size_t i = 0; i + 1 < count; ++i)
            if (Bulges[i] == 0)
                OfferLocalPoint(*this, Projection, Cursor, State, 2,
                                Midpoint3D(Vertices[i], Vertices[i + 1]));
        if (IsClosed() && Bulges[count - 1] == 0)
            OfferLocalPoint(*this, Projection, Cursor, State, 2,
                            Midpoint3D(Vertices[count - 1], Vertices[0]));
    }
}

bool TLWPolyline_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                                const TPoint& Corner2) {
    // Every projected outline point must lie inside the rectangle, so an empty outline counts as
    // inside.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Outline))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TLWPolyline_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    if (Outline.size() < 2) return false;
    const TPointList low = ProjectPolygon(*this, Projection, Outline);
    // A hit in the base polygon is enough. With thickness, the top polygon and then the walls
    // between the two are also tried.
    if (PixelInPolygon(Point, low)) return true;
    if (Thickness == 0) return false;
    const TPointList high = ProjectPolygon(*this, Projection, Outline, Thickness);
    if (PixelInPolygon(Point, high)) return true;
    return PixelInWalls(Point, low, high, true);
}

bool TLWPolyline_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                               const TPoint& Corner2) {
    const size_t n = Outline.size();
    // Fewer than two points can never cross.
    if (n < 2) return false;
    const TPointList low = ProjectPolygon(*this, Projection, Outline);
    const TPointList high =
        Thickness != 0 ? ProjectPolygon(*this, Projection, Outline, Thickness) : TPointList{};
    const auto segment = [&](size_t i, size_t j) {
        // For each segment: the base edge, then with thickness the top edge and the vertical edge
        // at its first point.
        if (SegmentCrossesRect(ToPixel(low[i]), ToPixel(low[j]), Corner1, Corner2)) return true;
        if (Thickness == 0) return false;
        return SegmentCrossesRect(ToPixel(high[i]), ToPixel(high[j]), Corner1, Corner2) ||
               SegmentCrossesRect(ToPixel(low[i]), ToPixel(high[i]), Corner1, Corner2);
    };
    for (size_t i = 0; i + 1 < n; ++i)
        if (segment(i, i + 1)) return true;
    return IsClosed() && segment(n - 1, 0);
}

void TLWPolyline_::Translate(const TPoint3D& Offset) {
    // The offset goes into the polyline's own coordinates: x and y move the vertices, and z goes
    // into Elevation. A d of (1,2,3) shifts vertices by 1 and 2 and raises Elevation by 3.
    const TPoint3D d = WcsToOcsPoint(Extrusion, Offset);
    for (TPoint3D& v : Vertices) {
        v.x += d.x;
        v.y += d.y;
    }
    SetElevation(Elevation + d.z);
    // SetElevation notifies only when z changes, so this call makes the outline follow the x and y
    // move.
    NotifyChange(nullptr);
    TCAD_Entity::Translate(Offset);
}

// ---- factory and constructor --------------------------------------------------------------

TCAD_Entity* MakeLWPolylineEntity(TCAD_EntityList* Owner) {
    return new TLWPolyline_(1, 1.0, true, ZAxis3D, 0, {}, {}, 0, 0, 0, 0, 0, 0, Owner, ekLWPolyline, "");
}

TCAD_Entity* TCAD_EntityList::AddLWPolyline(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                            const TPoint3D& Extrusion, double Thickness,
                                            const std::vector<TPoint3D>& Vertices,
                                            const std::vector<double>& Bulges, uint8_t Flags,
                                            double Elevation, double ConstantWidth) {
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    // Colour, layer, line type and handle come from the list's current defaults, and Hidden
    // becomes the inverse Visible flag.
    GetCurrentDefaults(color, layer, lineType, handle);
    auto* e =
        new TLWPolyline_(LineWeight, LineTypeScale, !Hidden, Extrusion, Thickness, Vertices, Bulges, Flags,
                         Elevation, ConstantWidth, color, layer, lineType, this, ekLWPolyline, handle);
    Add(e);
    return e;
}
