/*
 * Implements the 3D face and the solid as entities over four corners in local coordinates. Drawing
 * runs BuildList, then DrawFace, then DrawQuad under the entity matrix: DrawQuad emits one
 * triangle strip with a computed normal and optional plane-based texture generation, and DrawFace
 * chooses filled quads or an outline by the document's fill mode. Picking projects corners to
 * pixels; the solid adds raised corners offset by Thickness along local z.
 */
#include "cad/entities/CAD3DFace.h"

#include "cad/core/CADDocument.h"
#include "cad/entities/CADShapeHelpers.h"

using namespace CADShape;

namespace {
bool Same(const TPoint3D& a, const TPoint3D& b) {
    return PointsEqual3D(a, b, kCoincidenceEps);
}
} // namespace

// ---- T3DFace_ -----------------------------------------------------------------------------

T3DFace_::T3DFace_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   const TPoint3D& Corner1, const TPoint3D& Corner2, const TPoint3D& Corner3,
                   const TPoint3D& Corner4, uint8_t EdgeFlags, int16_t Color, int32_t LayerId,
                   int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, 0, Owner, Kind,
                  Handle),
      Corners{Corner1, Corner2, Corner3, Corner4}, EdgeFlags(EdgeFlags) {
    // A new face draws both sides filled, and the dirty flag makes CalcBounds, which clears it,
    // compute the bounds from the corners.
    DrawFlags = ffFront | ffBack;
    State |= esBoundsDirty;
}

void T3DFace_::SetCorner(int Index, const TPoint3D& P) {
    // Out-of-range indices and points within the coincidence tolerance of the stored corner are
    // ignored, so they send no change notification or modified event.
    if (Index < 0 || Index > 3 || Same(Corners[static_cast<size_t>(Index)], P)) return;
    Corners[static_cast<size_t>(Index)] = P;
    NotifyChange(this);
    DoModified();
}

TPoint3D T3DFace_::Raised(int Index) const {
    const TPoint3D& c = Corners[static_cast<size_t>(Index)];
    // Index must be 0..3; the offset is along local z, which the entity matrix turns into the
    // extrusion direction.
    return TPoint3D{c.x, c.y, c.z + Thickness};
}

void T3DFace_::DrawQuad(TRenderContextInfo& rci, const TPoint3D& A, const TPoint3D& B, const TPoint3D& C,
                        const TPoint3D& D) {
    // When A coincides with B (or C), D - A is used for that edge, so a triangle with a repeated
    // corner still gets a normal. Example: A (0,0,0), B (1,0,0), C (0,1,0) give u (1,0,0), v
    // (0,1,0), normal (0,0,1).
    const TPoint3D u = Same(A, B) ? VecSub3D(D, A) : VecSub3D(B, A);
    const TPoint3D v = Same(A, C) ? VecSub3D(D, A) : VecSub3D(C, A);
    const TPoint3D cross = VecCross(u, v);
    // A quadrilateral without area has the zero normal.
    const bool hasNormal = VecLength(cross) > 0 && IsFinitePoint(cross);
    const TPoint3D n = hasNormal ? VecNormalize(cross) : Origin3D;
    TGLCalls& gl = *rci.GL;
    // Texture coordinates are generated only for filled polygons with a material and a usable
    // normal; s and t follow the OCS x and y axes of the face's plane, so the texture lies flat on
    // it.
    const bool tex = hasNormal && !MaterialName.empty() && GetPolygonMode() == GL_FILL;
    if (tex) {
        const TPoint3D ax = OcsToWcsPoint(n, XAxis3D), ay = OcsToWcsPoint(n, YAxis3D);
        const float ps[4] = {float(ax.x), float(ax.y), float(ax.z), 0};
        const float pt[4] = {float(ay.x), float(ay.y), float(ay.z), 0};
        gl.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        gl.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        gl.TexGenfv(GL_S, GL_OBJECT_PLANE, ps);
        gl.TexGenfv(GL_T, GL_OBJECT_PLANE, pt);
        gl.Enable(GL_TEXTURE_GEN_S);
        gl.Enable(GL_TEXTURE_GEN_T);
    }
    // A strip A, B, C, D makes the triangles A-B-C and C-B-D, so the filled outline is A, B, D, C.
    gl.Begin(GL_TRIANGLE_STRIP);
    gl.Normal3d(n.x, n.y, n.z);
    for (const TPoint3D* p : {&A, &B, &C, &D}) gl.Vertex3d(p->x, p->y, p->z);
    gl.End();
    if (tex) {
        gl.Disable(GL_TEXTURE_GEN_S);
        gl.Disable(GL_TEXTURE_GEN_T);
    }
}

void T3DFace_::DrawFace(TRenderContextInfo& rci) {
    TCAD_Document* doc = Document();
    const bool fill = (doc ? doc->Globals->GetFillMode() : 1) == 1;
    const bool front = (DrawFlags & ffFront) && fill;
    const bool back = (DrawFlags & ffBack) && fill;
    const auto& c = Corners;
    if (front) {
        // Passing corners 0, 1, 3, 2 makes the strip cover the outline 0-1-2-3 in stored order; an
        // unfilled face draws that outline as a line loop instead and gets no back side.
        DrawQuad(rci, c[0], c[1], c[3], c[2]);
    } else {
        rci.GL->Begin(GL_LINE_LOOP);
        for (const TPoint3D& p : c) rci.GL->Vertex3d(p.x, p.y, p.z);
        rci.GL->End();
    }
    // The back pass covers the outline 0-3-2-1, reversing the winding so its normal points the
    // other way.
    if (back) DrawQuad(rci, c[0], c[3], c[1], c[2]);
}

void T3DFace_::BuildList(TRenderContextInfo& rci, uint8_t) {
    const TGLPush matrix(*rci.GL);
    MultMatrix(rci, GetMatrix());
    DrawFace(rci);
}

void T3DFace_::CalcBounds() {
    for (const TPoint3D& c : Corners) WidenBounds(c);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void T3DFace_::AssignEntity(const TPersistent* Source) {
    if (const auto* s = dynamic_cast<const T3DFace_*>(Source)) {
        Corners = s->Corners;
        EdgeFlags = s->EdgeFlags;
    }
    TCAD_Entity::AssignEntity(Source);
}

void T3DFace_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // Only a face whose edges cross the cursor aperture becomes a candidate; mode bit 1 offers
    // corners, 2 edge midpoints, 128 perpendicular feet.
    if (!CrossesRect(Projection, c1, c2)) return;
    State.Candidates.push_back(this);
    const int32_t modes = SnapModes();
    const auto& c = Corners;
    // When corner 4 coincides with corner 1 the closing edge has no length, so it gives no
    // midpoint or perpendicular foot.
    const bool fourthEdge = !Same(c[3], c[0]);
    if (modes & 1)
        for (const TPoint3D& p : c) OfferLocalPoint(*this, Projection, Cursor, State, 1, p);
    if (modes & 2)
        for (int i = 0; i < 4; ++i)
            if (i < 3 || fourthEdge)
                OfferLocalPoint(*this, Projection, Cursor, State, 2,
                                Midpoint3D(c[size_t(i)], c[size_t((i + 1) % 4)]));
    TCAD_Document* doc = Document();
    if ((modes & 128) && doc && doc->Fang && doc->Fang->SnapPointValid) {
        // The foot from the stored snap point is found in world coordinates, so each edge's
        // corners are transformed by the world matrix first.
        const TMatrix4x4 w = WorldMatrix(*this);
        const TPoint3D ref = doc->Fang->SnapPoint;
        for (int i = 0; i < 4; ++i) {
            if (i == 3 && !fourthEdge) break;
            const TPoint3D a = TransformPointAffine(w, c[size_t(i)]);
            const TPoint3D b = TransformPointAffine(w, c[size_t((i + 1) % 4)]);
            const TPoint3D foot = PerpendicularFoot(ref, a, b);
            if (!IsFinitePoint(foot) || !Projection.WorldToScreen) continue;
            const TPoint screen = Projection.WorldToScreen(foot, Projection.Transform);
            if (OfferSnapPoint(screen, Cursor, State, 128, foot)) State.Entity = this;
        }
    }
}

bool T3DFace_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    for (int i = 0; i < 4; ++i) {
        if (!PointInRectPixels(Project(Projection, Corners[size_t(i)]), Corner1, Corner2)) return false;
        if (Thickness != 0 && !PointInRectPixels(Project(Projection, Raised(i)), Corner1, Corner2))
            return false;
    }
    return true;
}

bool T3DFace_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // The point hits the bottom polygon, the top polygon raised by Thickness, or the side walls
    // between them.
    const TPointList low = ProjectPolygon(*this, Projection, Corners);
    if (PixelInPolygon(Point, low)) return true;
    if (Thickness == 0) return false;
    const TPointList high = ProjectPolygon(*this, Projection, Corners, Thickness);
    if (PixelInPolygon(Point, high)) return true;
    return PixelInWalls(Point, low, high, true);
}

bool T3DFace_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Edge i runs from corner i to corner (i + 1) % 4, so edge 3 closes the outline back to corner
    // 0.
    for (int i = 0; i < 4; ++i)
        if (SegmentCrossesRect(Project(Projection, Corners[size_t(i)]),
                               Project(Projection, Corners[size_t((i + 1) % 4)]), Corner1, Corner2))
            return true;
    return false;
}

void T3DFace_::Translate(const TPoint3D& Offset) {
    for (TPoint3D& c : Corners) c = VecAdd3D(c, Offset);
    NotifyChange(this);
}

// ---- TSolid_ ------------------------------------------------------------------------------

TSolid_::TSolid_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 const TPoint3D& Corner1, const TPoint3D& Corner2, const TPoint3D& Corner3,
                 const TPoint3D& Corner4, double Thickness, int16_t Color, int32_t LayerId,
                 int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : T3DFace_(LineWeight, LineTypeScale, Visible, Extrusion, Corner1, Corner2, Corner3, Corner4, 0, Color,
               LayerId, LineTypeId, Owner, Kind, Handle) {
    // The face constructor takes no thickness, so it is set here afterwards; EdgeFlags starts at 0
    // for a solid.
    this->Thickness = Thickness;
}

void TSolid_::BuildList(TRenderContextInfo& rci, uint8_t) {
    const TGLPush matrix(*rci.GL);
    MultMatrix(rci, GetMatrix());
    if (Thickness == 0) {
        DrawFace(rci);
    } else {
        const auto& c = Corners;
        for (int i = 0; i < 4; ++i) DrawExtrudedEdge(rci, c[size_t(i)], c[size_t((i + 1) % 4)], false);
        const TPoint3D r[4] = {Raised(0), Raised(1), Raised(2), Raised(3)};
        // The lower cap gets reversed corner order and the upper one stored order, so the caps
        // face opposite ways; a negative Thickness puts the raised cap below, so the roles swap.
        if (Thickness > 0) {
            DrawQuad(rci, c[1], c[0], c[2], c[3]);
            DrawQuad(rci, r[0], r[1], r[3], r[2]);
        } else {
            DrawQuad(rci, r[1], r[0], r[2], r[3]);
            DrawQuad(rci, c[0], c[1], c[3], c[2]);
        }
    }
}

void TSolid_::CalcBounds() {
    for (int i = 0; i < 4; ++i) {
        WidenBounds(Corners[size_t(i)]);
        if (Thickness != 0) WidenBounds(Raised(i));
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TSolid_::AssignEntity(const TPersistent* Source) {
    T3DFace_::AssignEntity(Source);
    // Thickness is copied only from a solid source, after the face fields.
    if (const auto* s = dynamic_cast<const TSolid_*>(Source)) SetThickness(s->Thickness);
}

bool TSolid_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Besides the base edges, the raised edges and the four vertical edges from each corner to its
    // raised copy are tested.
    if (T3DFace_::CrossesRect(Projection, Corner1, Corner2)) return true;
    if (Thickness == 0) return false;
    for (int i = 0; i < 4; ++i)
        if (SegmentCrossesRect(Project(Projection, Raised(i)), Project(Projection, Raised((i + 1) % 4)),
                               Corner1, Corner2))
            return true;
    for (int i = 0; i < 4; ++i)
        if (SegmentCrossesRect(Project(Projection, Corners[size_t(i)]), Project(Projection, Raised(i)),
                               Corner1, Corner2))
            return true;
    return false;
}

// ---- factory and constructor --------------------------------------------------------------

TCAD_Entity* Make3DFaceEntity(TCAD_EntityList* Owner) {
    // Default face: weight 1, line-type scale 1, visible, extrusion along z, all corners at the
    // origin, colour, layer and line type 0.
    return new T3DFace_(1, 1.0, true, ZAxis3D, Origin3D, Origin3D, Origin3D, Origin3D, 0, 0, 0, 0, Owner,
                        ek3DFace, "");
}

TCAD_Entity* MakeSolidEntity(TCAD_EntityList* Owner) {
    return new TSolid_(1, 1.0, true, ZAxis3D, Origin3D, Origin3D, Origin3D, Origin3D, 0, 0, 0, 0, Owner,
                       ekSolid, "");
}

TCAD_Entity* TCAD_EntityList::AddSolid(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                       const TPoint3D& Corner1, const TPoint3D& Corner2,
                                       const TPoint3D& Corner3, const TPoint3D& Corner4,
                                       const TPoint3D& Extrusion, double Thickness) {
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    // Colour, layer, line type and handle come from the list's current defaults; Hidden is
    // inverted into visibility, and the solid is added to this list.
    GetCurrentDefaults(color, layer, lineType, handle);
    auto* e = new TSolid_(LineWeight, LineTypeScale, !Hidden, Extrusion, Corner1, Corner2, Corner3, Corner4,
                          Thickness, color, layer, lineType, this, ekSolid, handle);
    Add(e);
    return e;
}
