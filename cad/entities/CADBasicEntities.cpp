// The point, line, ray and light entities.
#include "cad/entities/CADBasicEntities.h"

#include "cad/core/CADDocument.h"
#include "geometry/CADPolygons.h"
#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/DevicePixels.h"

#include <cmath>

namespace {

// A null m leaves the GL matrix unchanged, so callers pass GetMatrix() without checking it first.
void MultMatrix(TRenderContextInfo& rci, const TMatrix4x4* m) {
    if (!m) return;
    const auto a = Mat4dToGL(*m);
    rci.GL->MultMatrixd(a.data());
}

void Vertex(TRenderContextInfo& rci, const TPoint3D& p) {
    rci.GL->Vertex3d(p.x, p.y, p.z);
}

// The aperture square about the cursor.
void ApertureSquare(const TPoint& Cursor, TPoint& A, TPoint& B) {
    // Integer halving, so an aperture of 9 gives h = 4 and a square 8 pixels wide. A is offset by
    // (+h, -h) and B by (-h, +h), so the corners are opposite each other but not sorted into min
    // and max.
    const int32_t h = kSnapAperture / 2;
    A = {Cursor.X + h, Cursor.Y - h};
    B = {Cursor.X - h, Cursor.Y + h};
}

bool InRect(const TPoint& P, const TPoint& C1, const TPoint& C2) {
    return PointInRectPixels(P, C1, C2);
}

} // namespace

// ------------------------------------------------------------------------------------ point

TPoint_::TPoint_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
                 int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, Thickness, Owner,
                  Kind, Handle),
      Position(Position), Angle(Angle) {}

// The comparison is exact. Any different angle, however small, triggers NotifyChange and then
// DoModified; an equal value does nothing.
void TPoint_::SetAngle(double Value) {
    if (Value == Angle) return;
    Angle = Value;
    NotifyChange(this);
    DoModified();
}

void TPoint_::SetPosition(const TPoint3D& P) {
    // A move within kCoincidenceEps of the current position is ignored entirely: no notification
    // is sent and the modified flag is not raised.
    if (PointsEqual3D(P, Position, kCoincidenceEps)) return;
    Position = P;
    NotifyChange(this);
    DoModified();
}

// The base matrix is computed first and then combined with a translation to Position. The figure
// is drawn about the local origin and lands at Position, which is why CalcBounds and Snap work
// with Origin3D.
void TPoint_::CalcMatrix() {
    TCAD_Entity::CalcMatrix();
    *OCS = MatMul4x4(MakeTranslation(Position), *OCS);
}

void TPoint_::CalcBounds() {
    // The bounds are in local coordinates, where the point sits at the origin. Clearing
    // esBoundsDirty marks them as current until the next change.
    WidenBounds(Origin3D);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

double TPoint_::FigureSize(double S, double E) {
    // An infinite or non-positive extent means there is no view scale, which is how BuildList
    // starts out. In that case S = 3 gives 3, and S = 0 or a negative S gives 1.0.
    if (!std::isfinite(E) || E <= 0) return S > 0 ? S : 1.0; // no view scale: the size itself
    // A size of 0 means 5% of the view extent; with E = 200 the figure is 10 units.
    if (S == 0) return 0.05 * E;
    if (S > 0) return S;
    // A negative S is a percentage of the view extent. For example, S = -5 with E = 200 gives 5 /
    // 100 * 200 = 10.
    return std::fabs(S) / 100 * E;
}

void TPoint_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TCAD_Document* doc = Document();
    // Without a document, size 0 and mode 0 are used. With the infinite extent below, that yields
    // a figure size of 1 and a single dot.
    double S = doc ? doc->Globals->GetPointSize() : 0;
    int32_t M = doc ? doc->Globals->GetPointMode() : 0;
    // Points inside a line pattern are always drawn as a plain dot of size 1, whatever the
    // document's point settings are.
    if (Owner && Owner->ListKind == lkLinePattern) {
        S = 1.0;
        M = 0;
    }
    // The push guard restores the GL matrix on return, so the rotation and scale applied below do
    // not carry over to later entities.
    const TGLPush matrix(*rci.GL);
    MultMatrix(rci, GetMatrix());
    // The view's world width and height from two projected points.
    double E = std::numeric_limits<double>::infinity();
    // Projecting the origin and (100, 100, 0) gives dx and dy, the pixels per 100 world units. Ww
    // and Wh are then the viewer's width and height in world units. Example: W = 800 with dx = 400
    // gives Ww = 200, and H = 600 with dy = 200 gives Wh = 300. Since H/dy = 3 >= W/dx = 2, E =
    // 200, the smaller extent. A degenerate projection or a zero-size viewer leaves E infinite.
    if (doc && doc->View) {
        TCAD_View* v = doc->View;
        const TPoint a = v->WorldToScreenPt(Origin3D);
        const TPoint b = v->WorldToScreenPt({100, 100, 0});
        const double dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
        const double W = v->ViewerWidth(), H = v->ViewerHeight();
        if (dx > 0 && dy > 0 && W > 0 && H > 0) {
            const double Ww = W * 100 / dx, Wh = H * 100 / dy;
            E = (H / dy >= W / dx) ? Ww : Wh;
        }
    }
    const double L = FigureSize(S, E);
    // The figure is turned by -Angle degrees about Z. The matrix is column-major, as GL expects,
    // with first column (cos a, sin a).
    const double a = -Angle * static_cast<double>(kDegToRad);
    const float rot[16] = {float(std::cos(a)),
                           float(std::sin(a)),
                           0,
                           0,
                           float(-std::sin(a)),
                           float(std::cos(a)),
                           0,
                           0,
                           0,
                           0,
                           1,
                           0,
                           0,
                           0,
                           0,
                           1};
    rci.GL->MultMatrixf(rot);
    // Only X and Y are scaled by L, so the unit-sized shapes below become L-sized while Z is left
    // unscaled.
    const float sc[16] = {float(L), 0, 0, 0, 0, float(L), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rci.GL->MultMatrixf(sc);
    // A negative mode draws nothing at all. The mode splits into a figure F = M % 32 and a frame G
    // = M / 32. For example, M = 35 gives F = 3 (the diagonal cross) and G = 1 (the circle).
    if (M >= 0) {
        const int32_t F = M % 32, G = M / 32;
        // Each listed end is paired with the origin, so each entry draws one spoke out from the
        // centre.
        auto lines = [&](std::initializer_list<TPoint3D> ends) {
            rci.GL->Begin(GL_LINES);
            for (const auto& e : ends) {
                rci.GL->Vertex3d(0, 0, 0);
                Vertex(rci, e);
            }
            rci.GL->End();
        };
        switch (F) {
        case 0:
            // DeviceLineWidth scales the one-pixel dot by the device pixel ratio.
            rci.GL->PointSize(DeviceLineWidth(1, rci.DevicePixelRatio));
            rci.GL->Begin(GL_POINTS);
            rci.GL->Vertex3d(0, 0, 0);
            rci.GL->End();
            break;
        case 2:
            lines({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}});
            break;
        case 3:
            lines({{0.707, 0.707, 0}, {-0.707, -0.707, 0}, {0.707, -0.707, 0}, {-0.707, 0.707, 0}});
            break;
        case 4:
            lines({{0, 0.5, 0}});
            break;
        // Figure 1 and any figure above 4 draw no mark here; only the frame below can appear for
        // them.
        default:
            break;
        }
        // Frames 2 and 3 draw a unit square from -0.5 to 0.5 on both axes. The fifth vertex
        // repeats the first to close the strip.
        if (G == 2 || G == 3) {
            rci.GL->Begin(GL_LINE_STRIP);
            for (const TPoint3D& p :
                 {TPoint3D{0.5, 0.5, 0}, {0.5, -0.5, 0}, {-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}})
                Vertex(rci, p);
            rci.GL->End();
        }
        // Frames 1 and 3 draw a circle of radius 0.5 from 64 vertices. The extra vertex at (0.5,
        // 0, 0) repeats the first so that the strip closes.
        if (G == 1 || G == 3) {
            rci.GL->Begin(GL_LINE_STRIP);
            for (int i = 0; i < 64; ++i) {
                const double t = 2 * static_cast<double>(kPi) * i / 64;
                rci.GL->Vertex3d(0.5 * std::cos(t), 0.5 * std::sin(t), 0);
            }
            rci.GL->Vertex3d(0.5, 0, 0);
            rci.GL->End();
        }
    }
}

void TPoint_::AssignEntity(const TPersistent* Source) {
    // The base fields are copied first. Position, angle and extrusion are copied only when Source
    // is a TPoint_, and NotifyChange runs either way. DoModified is not called here.
    TCAD_Entity::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TPoint_*>(Source)) {
        Position = s->Position;
        Angle = s->Angle;
        Extrusion = s->Extrusion;
    }
    NotifyChange(this);
}

void TPoint_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& S) {
    TPoint a, b;
    // The point becomes a candidate only when its projected origin lies inside the aperture square
    // around the cursor.
    ApertureSquare(Cursor, a, b);
    if (!CrossesRect(Projection, a, b)) return;
    S.Candidates.push_back(this);
    // Snap mode 8 offers the point itself. Its screen position is used for the distance test, and
    // its world position is taken through the entity matrix and, inside a block, through the block
    // matrix as well. S.Entity is updated only when OfferSnapPoint accepts the offer.
    if (SnapModes() & 8) {
        const TPoint sp = Project(Projection, Origin3D);
        TPoint3D w = TransformPointAffine(*GetMatrix(), Origin3D);
        if (Owner && Owner->ListKind == lkBlock) w = TransformPointAffine(Owner->BlockMatrix, w);
        if (OfferSnapPoint(sp, Cursor, S, 8, w)) S.Entity = this;
    }
}

bool TPoint_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    TCAD_Document* doc = Document();
    // This uses the raw point size S, not the FigureSize result that BuildList draws with.
    const double S = doc ? doc->Globals->GetPointSize() : 0;
    const int32_t M = doc ? doc->Globals->GetPointMode() : 0;
    if (M < 0) return false;
    const int32_t F = M % 32;
    // True for modes 32 to 127, which are frame values G = 1, 2 or 3 in BuildList's terms.
    const bool frame = M >= 32 && M < 128;
    std::vector<TPoint3D> pts;
    const double d = 0.707 * S, h = 0.5 * S;
    // Each figure is reduced to four local test points. The cross ends at 0.707 * S are used for F
    // = 2 or 3. The frame corners at 0.5 * S are used for a dot, a tick or figure 1 when a frame
    // is present. A bare dot or tick uses the origin and an offset along Y. Any other figure is
    // never inside.
    if (F == 2 || F == 3)
        pts = {{d, d, 0}, {-d, d, 0}, {d, -d, 0}, {-d, -d, 0}};
    else if ((F == 0 || F == 4 || F == 1) && frame)
        pts = {{h, h, 0}, {-h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    else if (F == 0)
        pts = S == 0 ? std::vector<TPoint3D>(4, Origin3D)
                     : std::vector<TPoint3D>{Origin3D, Origin3D, {0, 0.01 / S, 0}, {0, 0.01 / S, 0}};
    else if (F == 4)
        pts = {Origin3D, Origin3D, {0, S / 2, 0}, {0, S / 2, 0}};
    else
        return false;
    TPoint c1, c2;
    // The corners are normalised once, so the rectangle may be dragged in any direction.
    NormalizeRect(Corner1, Corner2, c1, c2);
    for (const auto& p : pts) {
        // Each test point is turned by -Angle, as the drawn figure is, and a single point outside
        // the rectangle rejects the whole entity.
        const TPoint3D r = RotatePointXY(Origin3D, p, -Angle);
        if (!InRect(Project(Projection, r), c1, c2)) return false;
    }
    return true;
}

bool TPoint_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Only the projected origin is tested, so the size of the figure never makes a point cross a
    // rectangle.
    return InRect(Project(Projection, Origin3D), Corner1, Corner2);
}

void TPoint_::Translate(const TPoint3D& Offset) {
    // SetPosition skips moves within kCoincidenceEps, but the NotifyChange after it runs for any
    // offset.
    SetPosition(VecAdd3D(Position, Offset));
    NotifyChange(this);
}

// ------------------------------------------------------------------------------------- line

TLine_::TLine_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
               double Thickness, const TPoint3D& StartPoint, const TPoint3D& EndPoint, int16_t Color,
               int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
               const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, Thickness, Owner,
                  Kind, Handle),
      StartPoint(StartPoint), EndPoint(EndPoint) {}

void TLine_::SetStartPoint(const TPoint3D& P) {
    // The same tolerance rule as TPoint_::SetPosition applies: a move within kCoincidenceEps
    // neither notifies nor marks the document modified.
    if (PointsEqual3D(P, StartPoint, kCoincidenceEps)) return;
    StartPoint = P;
    NotifyChange(this);
    DoModified();
}

void TLine_::SetEndPoint(const TPoint3D& P) {
    if (PointsEqual3D(P, EndPoint, kCoincidenceEps)) return;
    EndPoint = P;
    NotifyChange(this);
    DoModified();
}

void TLine_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    const TGLPush matrix(*rci.GL);
    // With a patterned line type, DrawLinePattern does all the drawing, and this happens before
    // the entity matrix is applied. The push guard still restores the matrix on that return.
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    rci.GL->Begin(GL_LINE_STRIP);
    Vertex(rci, StartPoint);
    Vertex(rci, EndPoint);
    // A thick line is drawn as one closed strip: start, end, end lifted by Extrusion * Thickness,
    // start lifted, then back to start. Example: Thickness 2 with Extrusion (0,0,1), drawn from
    // (0,0,0) to (5,0,0), traces a rectangle up to z = 2.
    if (std::fabs(Thickness) > 0) {
        const TPoint3D E = VecScale(Extrusion, Thickness);
        Vertex(rci, VecAdd3D(EndPoint, E));
        Vertex(rci, VecAdd3D(StartPoint, E));
        Vertex(rci, StartPoint);
    }
    rci.GL->End();
}

void TLine_::CalcBounds() {
    WidenBounds(StartPoint);
    WidenBounds(EndPoint);
    // Any non-zero Thickness, of either sign, widens the bounds by the two lifted ends.
    if (Thickness != 0) {
        const TPoint3D E = VecScale(Extrusion, Thickness);
        WidenBounds(VecAdd3D(StartPoint, E));
        WidenBounds(VecAdd3D(EndPoint, E));
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TLine_::AssignEntity(const TPersistent* Source) {
    TCAD_Entity::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TLine_*>(Source)) {
        // Going through the setters applies the tolerance and notifies once for each end that
        // changes. An end equal within kCoincidenceEps is left unchanged.
        SetStartPoint(s->StartPoint);
        SetEndPoint(s->EndPoint);
    }
}

void TLine_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& S) {
    // Without a WorldToScreen function no snap point can be projected, so the line is not even
    // listed as a candidate.
    if (!Projection.WorldToScreen) return;
    TPoint a, b;
    ApertureSquare(Cursor, a, b);
    if (!CrossesRect(Projection, a, b)) return;
    S.Candidates.push_back(this);
    // screenM maps local points to the screen for the distance test, and worldM maps them to world
    // coordinates for the offered point. Each falls back to identity when its matrix is missing.
    const TMatrix4x4* sm = MatMul4x4Opt(GetMatrix(), Projection.Transform);
    const TMatrix4x4 screenM = sm ? *sm : IdentityMatrix4x4;
    TMatrix4x4 worldM = GetMatrix() ? *GetMatrix() : IdentityMatrix4x4;
    if (Owner && Owner->ListKind == lkBlock) worldM = MatMul4x4(worldM, Owner->BlockMatrix);
    auto proj = [&](const TPoint3D& p) { return Projection.WorldToScreen(p, &screenM); };
    const int32_t modes = SnapModes();
    // Mode 1 offers each end and mode 2 the midpoint. Every accepted offer makes this line the
    // snapped entity.
    if (modes & 1)
        for (const TPoint3D& p : {StartPoint, EndPoint})
            if (OfferSnapPoint(proj(p), Cursor, S, 1, TransformPointAffine(worldM, p))) S.Entity = this;
    if (modes & 2) {
        const TPoint3D m = Midpoint3D(StartPoint, EndPoint);
        if (OfferSnapPoint(proj(m), Cursor, S, 2, TransformPointAffine(worldM, m))) S.Entity = this;
    }
    // Mode 128 needs a reference point. F is the foot of the perpendicular from that point onto
    // the line through the world ends. It is offered only when it is finite and no farther from p1
    // than the line is long. F is already in world coordinates, so it is offered as it is.
    if ((modes & 128) && Projection.ReferencePoint) {
        const TPoint3D p1 = TransformPointAffine(worldM, StartPoint),
                       p2 = TransformPointAffine(worldM, EndPoint);
        const TPoint3D F = PerpendicularFoot(*Projection.ReferencePoint, p1, p2);
        if (Distance3D(p1, F) <= Distance3D(p1, p2) && IsFinitePoint(F))
            if (OfferSnapPoint(proj(F), Cursor, S, 128, F)) S.Entity = this;
    }
}

bool TLine_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    // Both projected ends must lie in the rectangle; the lifted ends are not tested.
    return InRect(Project(Projection, StartPoint), Corner1, Corner2) &&
           InRect(Project(Projection, EndPoint), Corner1, Corner2);
}

bool TLine_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    if (SegmentCrossesRect(Project(Projection, StartPoint), Project(Projection, EndPoint), Corner1, Corner2))
        return true;
    // The lifted edge is tested only when Thickness is positive and the base edge misses.
    if (Thickness > 0) {
        const TPoint3D E = VecScale(Extrusion, Thickness);
        return SegmentCrossesRect(Project(Projection, VecAdd3D(StartPoint, E)),
                                  Project(Projection, VecAdd3D(EndPoint, E)), Corner1, Corner2);
    }
    return false;
}

void TLine_::Translate(const TPoint3D& Offset) {
    // Unlike the setters, this moves both ends with no tolerance check and no DoModified.
    StartPoint = VecAdd3D(StartPoint, Offset);
    EndPoint = VecAdd3D(EndPoint, Offset);
    NotifyChange(this);
}

// The Thickness argument is ignored and 0 is passed on instead. Direction is stored in EndPoint.
TRay_::TRay_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion, double,
             const TPoint3D& BasePoint, const TPoint3D& Direction, int16_t Color, int32_t LayerId,
             int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TLine_(LineWeight, LineTypeScale, Visible, Extrusion, 0, BasePoint, Direction, Color, LayerId,
             LineTypeId, Owner, Kind, Handle) {}

void TRay_::CalcBounds() {
    WidenBounds(StartPoint);
    // The bounds cover the base point and the point one direction vector away. For example, base
    // (1,1,0) with direction (2,0,0) spans (1,1,0) to (3,1,0).
    WidenBounds(VecAdd3D(StartPoint, EndPoint));
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TRay_::Translate(const TPoint3D& Offset) {
    // Only the base point moves; the direction vector stays as it is.
    SetStartPoint(VecAdd3D(StartPoint, Offset));
}

// ------------------------------------------------------------------------------------ light

namespace {
// Each 0 to 255 channel maps to 0 to 1, with alpha fixed at 1; a red channel of 255 becomes 1.0f.
std::array<float, 4> ColorVector(TColor c) {
    return {ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f};
}
} // namespace

// The Extrusion argument is ignored: a light is always built with ZAxis3D and zero thickness.
TLight_::TLight_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D&,
                 const TPoint3D& Position, bool Shining, float LinearAttenuation, float QuadraticAttenuation,
                 float SpotCutOff, float SpotExponent, float ConstantAttenuation, TColor Specular,
                 TColor Diffuse, TColor Ambient, uint8_t LightStyle, const TPoint3D& SpotDirection,
                 int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
                 const std::string& Handle)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, ZAxis3D, Color, LayerId, LineTypeId, 0, Owner, Kind,
                  Handle),
      Shining(Shining), LinearAttenuation(LinearAttenuation), QuadraticAttenuation(QuadraticAttenuation),
      SpotCutOff(SpotCutOff), SpotExponent(SpotExponent), ConstantAttenuation(ConstantAttenuation),
      Specular(Specular), Diffuse(Diffuse), Ambient(Ambient), LightStyle(LightStyle),
      SpotDirection(SpotDirection), LightSource(std::make_unique<TGLLightSource>()), Position(Position) {
    // The light source is registered with the document's view when one exists. It then receives
    // every current setting.
    if (TCAD_Document* d = Document())
        if (d->View) d->View->AddLight(LightSource.get());
    ApplyToLightSource();
}

TLight_::~TLight_() {
    // The light source leaves the root object before it goes (its destructor detaches it).
    LightSource.reset();
}

// Position gets w = 1 and SpotDirection gets w = 0, the OpenGL convention for a positional light
// and a direction vector. A LightStyle above 3 falls back to 0.
void TLight_::ApplyToLightSource() {
    TGLLightSource& l = *LightSource;
    l.Shining = Shining;
    l.Visible = Visible;
    const TVector4f p{float(Position.x), float(Position.y), float(Position.z), 1};
    if (!(l.Position == p)) l.Position = p;
    l.LinearAttenuation = LinearAttenuation;
    l.QuadraticAttenuation = QuadraticAttenuation;
    l.SpotCutOff = SpotCutOff;
    l.SpotExponent = SpotExponent;
    l.ConstAttenuation = ConstantAttenuation;
    l.Specular = ColorVector(Specular);
    l.Diffuse = ColorVector(Diffuse);
    l.Ambient = ColorVector(Ambient);
    l.LightStyle = static_cast<TLightStyle>(LightStyle <= 3 ? LightStyle : 0);
    l.SpotDirection = {float(SpotDirection.x), float(SpotDirection.y), float(SpotDirection.z), 0};
}

void TLight_::SetShining(bool Value) {
    if (Value == Shining) return;
    Shining = Value;
    // The GL light is updated before NotifyChange, so it already reflects the new value when
    // listeners run.
    ApplyToLightSource();
    NotifyChange(this);
    DoModified();
}

void TLight_::AssignEntity(const TPersistent* Source) {
    TCAD_Entity::AssignEntity(Source);
    // Only the fields are copied. The GL light source keeps its old values until
    // ApplyToLightSource runs, and no notification is sent.
    if (auto* s = dynamic_cast<const TLight_*>(Source)) {
        Shining = s->Shining;
        LinearAttenuation = s->LinearAttenuation;
        QuadraticAttenuation = s->QuadraticAttenuation;
        SpotCutOff = s->SpotCutOff;
        SpotExponent = s->SpotExponent;
        ConstantAttenuation = s->ConstantAttenuation;
        Specular = s->Specular;
        Diffuse = s->Diffuse;
        Ambient = s->Ambient;
        LightStyle = s->LightStyle;
        SpotDirection = s->SpotDirection;
        Position = s->Position;
    }
}

// ------------------------------------------------------------------ the list's constructors

TCAD_Entity* TCAD_EntityList::AddPoint(bool Hidden, const TPoint3D& Extrusion, double LineTypeScale,
                                       double Thickness, double Angle, const TPoint3D& Position) {
    int16_t c;
    int32_t l, lt;
    std::string h;
    // GetCurrentDefaults fills in the colour, layer, line type and handle. The new point gets line
    // weight 1 and names this list as its Owner before Add takes it.
    GetCurrentDefaults(c, l, lt, h);
    auto* e = new TPoint_(1, LineTypeScale, !Hidden, Extrusion, Thickness, Angle, Position, c, l, lt, this,
                          ekPoint, h);
    Add(e);
    return e;
}

TCAD_Entity* TCAD_EntityList::AddLine(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                      const TPoint3D& Extrusion, double Thickness, const TPoint3D& StartPoint,
                                      const TPoint3D& EndPoint) {
    int16_t c;
    int32_t l, lt;
    std::string h;
    GetCurrentDefaults(c, l, lt, h);
    // The same pattern as AddPoint, with the caller's line weight. Hidden is inverted into the
    // Visible flag.
    auto* e = new TLine_(LineWeight, LineTypeScale, !Hidden, Extrusion, Thickness, StartPoint, EndPoint, c, l,
                         lt, this, ekLine, h);
    Add(e);
    return e;
}

TLight_* TCAD_EntityList::AddLight(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                   const TPoint3D& Position, bool Shining, float LinearAttenuation,
                                   float QuadraticAttenuation, float SpotCutOff, float SpotExponent,
                                   float ConstantAttenuation, TColor Specular, TColor Diffuse, TColor Ambient,
                                   uint8_t LightStyle, const TPoint3D& SpotDirection) {
    int16_t c;
    int32_t l, lt;
    std::string h;
    GetCurrentDefaults(c, l, lt, h);
    // The extrusion is fixed to ZAxis3D. The function returns TLight_* so that callers can reach
    // the light's fields.
    auto* e = new TLight_(LineWeight, LineTypeScale, !Hidden, ZAxis3D, Position, Shining, LinearAttenuation,
                          QuadraticAttenuation, SpotCutOff, SpotExponent, ConstantAttenuation, Specular,
                          Diffuse, Ambient, LightStyle, SpotDirection, c, l, lt, this, ekLight, h);
    Add(e);
    return e;
}
