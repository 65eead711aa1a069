/*
 * Draws and picks circles, discs, rings, cylinders and tubes built on the point entity, using GLU
 * quadrics for the solid shapes. TQuadricPoint_ adds shading and normal-orientation options, which
 * are written into each TGLQuadric before it is drawn. TCircle_ takes its centre as the inherited
 * Position, and its constructor passes the inner radius into the point's Angle slot. For ekCircle
 * entities a cached Outline polygon is rebuilt in NotifyChange. Selection, hit testing, snapping
 * candidacy and textured walls all work from that outline, so radius and position changes must be
 * followed by NotifyChange. BuildList chooses between tube, cylinder, filled disc and wire outline
 * from Thickness and the cfRing and cfFilled bits of DrawFlags.
 */
#include "cad/entities/CADCircle.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADLineTypes.h"
#include "cad/entities/CADShapeHelpers.h"

#include <GL/glu.h>

#include <cmath>

using namespace CADShape;

namespace {
constexpr double kTwoPiD = 6.283185307179586;
// Thickness at or below this magnitude counts as flat in Snap, so no lifted copies of the snap
// points are offered.
constexpr double kRaisedEps = 1e-8;
} // namespace

// ---- TQuadricPoint_ -----------------------------------------------------------------------

TQuadricPoint_::TQuadricPoint_(uint8_t LineWeight, double LineTypeScale, bool Visible,
                               const TPoint3D& Extrusion, double Thickness, double Angle,
                               const TPoint3D& Position, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                               TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Color, LayerId,
              LineTypeId, Owner, Kind, Handle) {}

void TQuadricPoint_::SetNormals(uint8_t Value) {
    if (Value == Normals) return;
    Normals = Value;
    // Normal settings change how the quadrics are set up, so these setters call StructureChanged
    // rather than NotifyChange.
    StructureChanged();
    DoModified();
}

void TQuadricPoint_::SetNormalDirection(uint8_t Value) {
    if (Value == NormalDirection) return;
    NormalDirection = Value;
    StructureChanged();
    DoModified();
}

void TQuadricPoint_::ApplyQuadricOptions(TGLQuadric& Q, bool Textured) const {
    Q.DrawStyle = GLU_FILL;
    // Normals 0 gives flat shading, 1 smooth shading and any other value no normals.
    Q.Normals = Normals == 0 ? GLU_FLAT : Normals == 1 ? GLU_SMOOTH : GLU_NONE;
    SetOrientation(Q);
    Q.Texture = Textured;
}

void TQuadricPoint_::SetOrientation(TGLQuadric& Q) const {
    // NormalDirection 0 points normals inside and any other value outside. SetReversedOrientation
    // swaps the two for the opposite face.
    Q.Orientation = NormalDirection == 0 ? GLU_INSIDE : GLU_OUTSIDE;
}

void TQuadricPoint_::SetReversedOrientation(TGLQuadric& Q) const {
    Q.Orientation = NormalDirection == 0 ? GLU_OUTSIDE : GLU_INSIDE;
}

// ---- TCircle_ -----------------------------------------------------------------------------

TCircle_::TCircle_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   double Thickness, double InnerRadius, const TPoint3D& Center, double Radius, int16_t Color,
                   int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                   const std::string& Handle)
    : TQuadricPoint_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, InnerRadius, Center, Color,
                     LayerId, LineTypeId, Owner, Kind, Handle),
      Radius(Radius) {
    // The outline is built at once so that selection tests work before any change is made.
    RebuildOutline();
}

void TCircle_::RebuildOutline() {
    // Only entities of kind ekCircle rebuild their outline here; other kinds keep Outline as it
    // is.
    if (Kind != ekCircle) return;
    Outline.clear();
    MakeCirclePolygon(Segments, Outline, Radius);
}

void TCircle_::SetRadius(double Value) {
    if (Value == Radius) return;
    Radius = Value;
    NotifyChange(this);
    DoModified();
}

int32_t TCircle_::Stacks() const {
    // Without a radius (or with a non-finite ratio) one stack; a huge count is capped.
    if (!(Radius > 0)) return 1;
    // The number of stacks is the thickness divided by the circumference, rounded up. For example,
    // Radius 1 with Thickness 20 gives ceil(20 / 6.283) = 4. A NaN ratio fails n >= 1 and gives 1,
    // and counts above 65535 are capped.
    const double n = std::ceil(std::fabs(Thickness) / (kTwoPiD * Radius));
    if (!(n >= 1)) return 1;
    return n > 65535 ? 65535 : static_cast<int32_t>(n);
}

void TCircle_::NotifyChange(TPersistent* Sender) {
    // The outline is rebuilt before the base notification, so listeners see the new radius and
    // position.
    RebuildOutline();
    TQuadricPoint_::NotifyChange(Sender);
}

GLenum TCircle_::GetPolygonMode() {
    // Unfilled circles are drawn as wireframe.
    if (DrawFlags & cfFilled) return TQuadricPoint_::GetPolygonMode();
    return GL_LINE;
}

void TCircle_::CalcBounds() {
    const double r = Radius;
    for (const double z : {0.0, 1.0}) {
        // The bounds are a square of side 2r around the centre. The copy at z = Thickness is added
        // only when Thickness is positive.
        if (z != 0 && !(Thickness > 0)) break;
        const double h = z * Thickness;
        for (const TPoint3D& p :
             {TPoint3D{r, r, h}, TPoint3D{-r, r, h}, TPoint3D{-r, -r, h}, TPoint3D{r, -r, h}})
            WidenBounds(p);
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TCircle_::DrawExtrudedEdge(TRenderContextInfo& rci, const TPoint3D& A0, const TPoint3D& B0,
                                bool TwoSided, double U) {
    TPoint3D A = A0, B = B0;
    TPoint3D A1{A.x, A.y, A.z + Thickness}, B1{B.x, B.y, B.z + Thickness};
    // The wall normal is the cross product of the edge and the vertical. A zero-length edge gives
    // a non-finite normal, and that wall is skipped.
    TPoint3D n = VecNormalize(VecCross(VecSub3D(B, A), VecSub3D(A1, A)));
    if (!IsFinitePoint(n)) return; // a wall without a normal
    // For negative thickness, bottom and top swap and the normal flips, so the quad keeps its
    // winding relative to its normal.
    if (Thickness < 0) {
        std::swap(A, A1);
        std::swap(B, B1);
        n = VecNegate(n);
    }
    const double u1 = U + 1.0 / Segments;
    // v is the wall height over the circumference, so the texture keeps its aspect ratio; Radius 1
    // with Thickness 3.1416 gives v = 0.5. Each edge spans 1 / Segments in u.
    const double v = Radius > 0 ? std::fabs(Thickness) / (kTwoPiD * Radius) : 0;
    TGLCalls& gl = *rci.GL;
    const auto vertex = [&](const TPoint3D& p, double s, double t) {
        gl.TexCoord2d(s, t);
        gl.Vertex3d(p.x, p.y, p.z);
    };
    gl.Begin(GL_TRIANGLE_STRIP);
    gl.Normal3d(n.x, n.y, n.z);
    vertex(A, U, 0);
    vertex(B, u1, 0);
    vertex(A1, U, v);
    vertex(B1, u1, v);
    gl.End();
    // A two-sided wall repeats the quad in reverse order with the negated normal.
    if (!TwoSided) return;
    gl.Begin(GL_TRIANGLE_STRIP);
    gl.Normal3d(-n.x, -n.y, -n.z);
    vertex(B, u1, 0);
    vertex(A, U, 0);
    vertex(B1, u1, v);
    vertex(A1, U, v);
    gl.End();
}

void TCircle_::DrawTexturedWalls(TRenderContextInfo& rci, double WallRadius, int32_t Count) {
    TPointList polygon;
    // The cached Outline is reused only when both radius and count match; any other wall gets a
    // freshly built polygon.
    if (WallRadius == Radius && Count == Segments)
        polygon = Outline;
    else
        MakeCirclePolygon(static_cast<uint8_t>(Count), polygon, WallRadius);
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
        DrawExtrudedEdge(rci, polygon[i], polygon[i + 1], true, double(i) / Segments);
}

void TCircle_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    const int32_t slices = Segments;
    const int32_t stacks = Stacks();
    // A non-empty material name turns texturing on.
    const bool textured = !MaterialName.empty();
    const double inner = InnerRadius();
    TGLQuadric q;
    const auto cylinder = [&](double r) {
        q.Kind = TGLQuadric::Cylinder;
        q.A = r;
        q.B = r;
        q.C = Thickness;
        q.Slices = slices;
        q.Stacks = stacks;
        gl.Quadric(q);
    };
    const auto disk = [&](double r0, double r1, int32_t s, int32_t loops) {
        q.Kind = TGLQuadric::Disk;
        q.A = r0;
        q.B = r1;
        q.C = 0;
        q.Slices = s;
        q.Stacks = loops;
        gl.Quadric(q);
    };
    // The bottom ring is drawn with reversed orientation so that it faces away from the top ring,
    // and the inner wall keeps that reversed orientation. With a material, the outer wall uses
    // Segments edges and the inner wall 32.
    if (Thickness != 0 && (DrawFlags & cfRing)) {
        // A tube: outer wall, top and bottom rings, inner wall.
        ApplyQuadricOptions(q, false);
        if (textured)
            DrawTexturedWalls(rci, Radius, Segments);
        else
            cylinder(Radius);
        {
            // The top ring is drawn under its own push, so the lift by Thickness ends with it.
            const TGLPush top(gl);
            gl.Translated(0, 0, Thickness);
            disk(inner, Radius, slices, stacks);
        }
        SetReversedOrientation(q);
        disk(inner, Radius, slices, stacks);
        if (textured)
            DrawTexturedWalls(rci, inner, 32);
        else
            cylinder(inner);
    } else if (Thickness != 0) {
        // A cylinder; caps only with a material.
        ApplyQuadricOptions(q, false);
        SetOrientation(q);
        // The caps are turned by -90 degrees about Z. The bottom cap uses reversed orientation and
        // the top cap, after the lift, uses normal orientation.
        if (textured) {
            DrawTexturedWalls(rci, Radius, Segments);
            const TGLPush caps(gl);
            gl.Rotated(-90, 0, 0, 1);
            SetReversedOrientation(q);
            disk(0, Radius, slices, stacks);
            gl.Translated(0, 0, Thickness);
            SetOrientation(q);
            disk(0, Radius, slices, stacks);
        } else {
            cylinder(Radius);
        }
    } else if (DrawFlags & cfFilled) {
        // A disc or ring, drawn for both sides.
        ApplyQuadricOptions(q, textured);
        const double r0 = (DrawFlags & cfRing) ? inner : 0;
        SetOrientation(q);
        disk(r0, Radius, Segments, Segments);
        SetReversedOrientation(q);
        disk(r0, Radius, Segments, Segments);
    } else {
        // The outline always has 32 segments, whatever Segments is, and is closed by repeating (r,
        // 0, 0). A ring adds the inner circle as a second outline.
        const auto strip = [&](double r) {
            gl.Begin(GL_LINE_STRIP);
            for (int i = 0; i < 32; ++i) {
                const double a = kTwoPiD * i / 32;
                gl.Vertex3d(r * std::cos(a), r * std::sin(a), 0);
            }
            gl.Vertex3d(r, 0, 0);
            gl.End();
        };
        strip(Radius);
        if (DrawFlags & cfRing) strip(inner);
    }
}

void TCircle_::AssignEntity(const TPersistent* Source) {
    // SetRadius, which notifies, runs before the base copy of position, inner radius and
    // extrusion. The outline is then cleared, and NotifyChange rebuilds it from the copied values.
    if (const auto* c = dynamic_cast<const TCircle_*>(Source)) SetRadius(c->Radius);
    TQuadricPoint_::AssignEntity(Source);
    Outline.clear();
    NotifyChange(this);
}

void TCircle_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // A circle becomes a candidate when its outline crosses the aperture or when the cursor lies
    // inside it.
    if (!CrossesRect(Projection, c1, c2) && !ContainsPoint(Cursor, Projection)) return;
    State.Candidates.push_back(this);
    const int32_t modes = SnapModes();
    const bool raised = std::fabs(Thickness) > kRaisedEps;
    // A raised circle offers each point twice: at its base and lifted by Thickness.
    const auto offer = [&](int32_t mode, const TPoint3D& p) {
        OfferLocalPoint(*this, Projection, Cursor, State, mode, p);
        if (raised)
            OfferLocalPoint(*this, Projection, Cursor, State, mode, TPoint3D{p.x, p.y, p.z + Thickness});
    };
    // Mode 4 offers the centre, and mode 16 offers the four rim points at 0, 90, 180 and 270
    // degrees.
    if (modes & 4) offer(4, Origin3D);
    if (modes & 16)
        for (const TPoint3D& p : {TPoint3D{Radius, 0, 0}, TPoint3D{0, Radius, 0}, TPoint3D{-Radius, 0, 0},
                                  TPoint3D{0, -Radius, 0}})
            offer(16, p);
    TCAD_Document* doc = Document();
    // Mode 128 needs the document's Fang with a valid SnapPoint. The centre is taken into world
    // space to measure the direction, and the rim point is then built in local coordinates.
    if ((modes & 128) && doc && doc->Fang && doc->Fang->SnapPointValid) {
        // The point of the circle towards the snap tool's last picked point, seen from the centre.
        const TMatrix4x4 w = WorldMatrix(*this);
        const TPoint3D centre = TransformPointAffine(w, Origin3D);
        const TPoint3D d = VecSub3D(doc->Fang->SnapPoint, centre);
        offer(128, PolarPoint(Origin3D, Radius, VectorAngleDeg(d)));
    }
}

bool TCircle_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Every projected vertex of the base outline must lie in the rectangle, and of the top outline
    // as well when the circle is thick.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Outline))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    if (Thickness != 0)
        for (const TPoint3D& p : ProjectPolygon(*this, Projection, Outline, Thickness))
            if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TCircle_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // The bottom face is tested first, then the top face, then the walls between them. A flat
    // circle tests only the bottom face.
    const TPointList low = ProjectPolygon(*this, Projection, Outline);
    if (PixelInPolygon(Point, low)) return true;
    if (Thickness == 0) return false;
    const TPointList high = ProjectPolygon(*this, Projection, Outline, Thickness);
    if (PixelInPolygon(Point, high)) return true;
    return PixelInWalls(Point, low, high, true);
}

bool TCircle_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // The first pass tests the base outline at lift 0 and the second the top outline at lift
    // Thickness. A flat circle stops after the first pass.
    for (const double lift : {0.0, Thickness}) {
        const TPointList p = ProjectPolygon(*this, Projection, Outline, lift);
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (SegmentCrossesRect(ToPixel(p[i]), ToPixel(p[i + 1]), Corner1, Corner2)) return true;
        if (Thickness == 0) break;
    }
    return false;
}

void TCircle_::Translate(const TPoint3D& Offset) {
    // Offset is in world coordinates while Position is in the object coordinates of Extrusion. The
    // centre is therefore taken to world space, moved, and converted back.
    const TPoint3D world = VecAdd3D(OcsToWcsPoint(Extrusion, Position), Offset);
    Position = WcsToOcsPoint(Extrusion, world);
    Outline.clear();
    NotifyChange(this);
}

// ---- factory and constructor --------------------------------------------------------------

TCAD_Entity* MakeCircleEntity(TCAD_EntityList* Owner) {
    // Returns a visible, flat circle of radius 0 at the origin with a Z extrusion. It names Owner
    // but is not added to the list.
    return new TCircle_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 0, 0, 0, 0, Owner, ekCircle, "");
}

TCAD_Entity* TCAD_EntityList::AddCircle(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                        const TPoint3D& Extrusion, double Thickness, double InnerRadius,
                                        const TPoint3D& Center, double Radius) {
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    // The defaults start at zero before GetCurrentDefaults fills them in. The circle is added to
    // this list and returned.
    GetCurrentDefaults(color, layer, lineType, handle);
    auto* circle = new TCircle_(LineWeight, LineTypeScale, !Hidden, Extrusion, Thickness, InnerRadius, Center,
                                Radius, color, layer, lineType, this, ekCircle, handle);
    Add(circle);
    return circle;
}
