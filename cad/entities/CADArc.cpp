/*
 * Implements arcs and ellipses as TCircle_ descendants whose drawn shape is a cached Outline
 * polyline in local coordinates. Each change goes through NotifyChange, which rebuilds the outline
 * for the entity's own kind after mirroring the angles for hatch lines; drawing, bounds and
 * endpoint snaps read that outline. Sweeps passing angle 0 are handled by raising the end angle by
 * whole turns before midpoints and quadrants are taken.
 */
#include "cad/entities/CADArc.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADLineTypes.h"
#include "cad/entities/CADShapeHelpers.h"

#include <cmath>

using namespace CADShape;

namespace {
constexpr double kTwoPiD = 6.283185307179586;
constexpr double kHalfPiD = 1.5707963267948966;
constexpr double kRaisedEps = 1e-8;

// End raised by whole turns until it is not below Start (a non-finite end is left as it is).
double RaisedEnd(double Start, double End) {
    if (!std::isfinite(Start) || !std::isfinite(End)) return End;
    // Example: Start 350° (6.109), End 10° (0.175): End - Start is -5.934, fmod keeps it, adding a
    // turn gives 0.349, so End becomes 6.458 (370°).
    if (End < Start) End = Start + std::fmod(End - Start, kTwoPiD) + kTwoPiD;
    return End;
}

// The multiples of 90 degrees within Start .. End (End not below Start), each once.
std::vector<double> QuadrantAngles(double Start, double End) {
    std::vector<double> out;
    // Non-finite angles or a span over two turns give no quadrant points.
    if (!std::isfinite(Start) || !std::isfinite(End) || End - Start > 2 * kTwoPiD) return out;
    // The 1e-9 slack keeps a start lying a hair above a quadrant angle from skipping it. Example:
    // Start π/4, End π give k 1 and 2, so π/2 and π.
    const double first = std::ceil(Start / kHalfPiD - 1e-9);
    for (double k = first; k * kHalfPiD <= End + 1e-9 && out.size() < 4; k += 1) out.push_back(k * kHalfPiD);
    return out;
}
} // namespace

// ---- TArc_ --------------------------------------------------------------------------------

TArc_::TArc_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             double Thickness, double StartAngle, double EndAngle, const TPoint3D& Center, double Radius,
             int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle)
    : TCircle_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, StartAngle, Center, Radius, Color,
               LayerId, LineTypeId, Owner, Kind, Handle),
      EndAngle(EndAngle) {
    // For an ellipse Kind is ekEllipse, so this rebuild is skipped and the ellipse constructor
    // builds its own outline.
    RebuildArcOutline();
}

void TArc_::SetEndAngle(double Value) {
    if (Value == EndAngle) return;
    EndAngle = Value;
    NotifyChange(this);
    DoModified();
}

double TArc_::SweepEnd() const {
    return RaisedEnd(StartAngle(), EndAngle);
}

void TArc_::DrawnAngles(double& Start, double& End) const {
    Start = StartAngle();
    End = EndAngle;
    // Arcs in a hatch-line list are mirrored across the x axis unless afNoHatchMirror is set:
    // start 0, end π/2 are drawn as 3π/2 .. 2π.
    if (Owner && Owner->ListKind == lkHatchLines && !(DrawFlags & afNoHatchMirror)) {
        Start = kTwoPiD - EndAngle;
        End = kTwoPiD - StartAngle();
    }
}

void TArc_::RebuildArcOutline() {
    if (Kind != ekArc) return;
    double s = 0, e = 0;
    DrawnAngles(s, e);
    const TPoint3DList l = ArcPoints(Radius, s, e);
    Outline.assign(l.Items.begin(), l.Items.begin() + l.Count);
}

void TArc_::NotifyChange(TPersistent* Sender) {
    TCircle_::NotifyChange(Sender);
    RebuildArcOutline();
}

void TArc_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    // A line type with a dash pattern draws the arc through DrawLinePattern and returns before the
    // entity matrix is applied here.
    if (TCAD_LType* lt = Owner ? Owner->ResolveLineType(this) : nullptr; lt && lt->HasPattern()) {
        DrawLinePattern(lt, rci, Mode);
        return;
    }
    MultMatrix(rci, GetMatrix());
    gl.Begin(GL_LINE_STRIP);
    for (const TPoint3D& p : Outline) gl.Vertex3d(p.x, p.y, p.z);
    gl.End();
    // Side walls are drawn only for arcs with thickness, one per outline segment.
    if (Thickness != 0 && Kind == ekArc)
        for (size_t i = 0; i + 1 < Outline.size(); ++i)
            DrawExtrudedEdge(rci, Outline[i], Outline[i + 1], true, double(i) / Segments);
}

void TArc_::CalcBounds() {
    for (const TPoint3D& p : Outline) {
        WidenBounds(p);
        if (Thickness != 0) WidenBounds(TPoint3D{p.x, p.y, p.z + Thickness});
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TArc_::AssignEntity(const TPersistent* Source) {
    // The end angle is copied before the circle fields, and the final NotifyChange rebuilds the
    // outline from all copied values.
    if (const auto* a = dynamic_cast<const TArc_*>(Source)) SetEndAngle(a->EndAngle);
    TCircle_::AssignEntity(Source);
    NotifyChange(this);
}

bool TArc_::SnapGate(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    if (!Projection.WorldToScreen) return false;
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // An arc becomes a candidate only when its edges cross the cursor aperture, because its
    // ContainsPoint always returns false.
    if (!CrossesRect(Projection, c1, c2) && !ContainsPoint(Cursor, Projection)) return false;
    State.Candidates.push_back(this);
    return true;
}

void TArc_::OfferWithRaised(const TCAD_Projection& Projection, const TPoint& Cursor, TCAD_SnapState& State,
                            int32_t Mode, const TPoint3D& Local) {
    if (!IsFinitePoint(Local)) return;
    OfferLocalPoint(*this, Projection, Cursor, State, Mode, Local);
    // A raised copy is offered as well when the size of Thickness exceeds 1e-8.
    if (std::fabs(Thickness) > kRaisedEps)
        OfferLocalPoint(*this, Projection, Cursor, State, Mode,
                        TPoint3D{Local.x, Local.y, Local.z + Thickness});
}

void TArc_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    // A zero sweep, start equal to end, offers no snap points.
    if (StartAngle() == EndAngle) return;
    if (!SnapGate(Cursor, Projection, State)) return;
    const int32_t modes = SnapModes();
    const double s = StartAngle(), e = SweepEnd();
    if ((modes & 1) && Outline.size() > 1) {
        OfferWithRaised(Projection, Cursor, State, 1, Outline.front());
        OfferWithRaised(Projection, Cursor, State, 1, Outline.back());
    }
    if ((modes & 2) && Kind == ekArc)
        OfferWithRaised(Projection, Cursor, State, 2, PolarPointRad(Origin3D, Radius, (s + e) / 2));
    if (modes & 4) OfferWithRaised(Projection, Cursor, State, 4, Origin3D);
    if (modes & 16)
        for (const double a : QuadrantAngles(s, e))
            OfferWithRaised(Projection, Cursor, State, 16, PolarPointRad(Origin3D, Radius, a));
    TCAD_Document* doc = Document();
    if ((modes & 128) && doc && doc->Fang && doc->Fang->SnapPointValid) {
        const TMatrix4x4 w = WorldMatrix(*this);
        // The direction from the world centre to the stored snap point is offered as a circle
        // point when it lies in the sweep; d + 360 covers sweeps passing 360°.
        const TPoint3D centre = TransformPointAffine(w, Origin3D);
        const double d = VectorAngleDeg(VecSub3D(doc->Fang->SnapPoint, centre));
        const double sd = s * 180 / double(kPi), ed = e * 180 / double(kPi);
        if ((d >= sd && d < ed) || (d + 360 >= sd && d + 360 < ed))
            OfferWithRaised(Projection, Cursor, State, 128, PolarPoint(Origin3D, Radius, d));
    }
}

bool TArc_::ContainsPoint(const TPoint&, const TCAD_Projection&) {
    return false;
}

void TArc_::Translate(const TPoint3D& Offset) {
    TCircle_::Translate(Offset);
}

// ---- TEllipse_ ----------------------------------------------------------------------------

TEllipse_::TEllipse_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                     double, double StartAngle, double EndAngle, const TPoint3D& Center,
                     const TPoint3D& MajorAxis, double Ratio, int16_t Color, int32_t LayerId,
                     int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TArc_(LineWeight, LineTypeScale, Visible, Extrusion, 0, StartAngle, EndAngle, Center, Ratio, Color,
            LayerId, LineTypeId, Owner, Kind, Handle),
      MajorAxis(MajorAxis) {
    // The thickness argument is ignored (0 is passed on), and Ratio goes into the radius slot of
    // TArc_.
    RebuildEllipseOutline();
}

void TEllipse_::SetMajorAxis(const TPoint3D& Value) {
    if (PointsEqual3D(Value, MajorAxis, kCoincidenceEps)) return;
    MajorAxis = Value;
    NotifyChange(this);
    DoModified();
}

TPoint3D TEllipse_::MajorAxisOcs() const {
    return WcsToOcsPoint(Extrusion, MajorAxis);
}

TPoint3D TEllipse_::PointAt(double t) const {
    const TPoint3D m = MajorAxisOcs();
    // The minor axis is the major axis turned 90° counter-clockwise and scaled by Ratio: major
    // (2,0), ratio 0.5 give minor (0,1), and t = π/2 gives the point (0,1).
    const TPoint3D minor{-m.y * Ratio(), m.x * Ratio(), 0};
    return TPoint3D{m.x * std::cos(t) + minor.x * std::sin(t), m.y * std::cos(t) + minor.y * std::sin(t), 0};
}

void TEllipse_::RebuildEllipseOutline() {
    if (Kind != ekEllipse) return;
    double s = 0, e = 0;
    DrawnAngles(s, e);
    // The outline runs counter-clockwise: an end not above the start is taken a turn later.
    if (!(e > s)) {
        // Example: start and end both 0 stay equal after raising, so the extra turn makes a full
        // ellipse from 0 to 2π.
        e = RaisedEnd(s, e);
        if (e == s) e += kTwoPiD;
    }
    Outline.clear();
    EllipseArcPoints(MajorAxisOcs(), Outline, Ratio(), s, e);
}

void TEllipse_::NotifyChange(TPersistent* Sender) {
    TArc_::NotifyChange(Sender);
    RebuildEllipseOutline();
}

void TEllipse_::BuildList(TRenderContextInfo& rci, uint8_t Mode) {
    TArc_::BuildList(rci, Mode);
}

void TEllipse_::AssignEntity(const TPersistent* Source) {
    if (const auto* e = dynamic_cast<const TEllipse_*>(Source)) SetMajorAxis(e->MajorAxis);
    TArc_::AssignEntity(Source);
    // After the arc copy, the outline is cleared and rebuilt so it reflects the copied major axis
    // and angles.
    Outline.clear();
    NotifyChange(this);
}

void TEllipse_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    // Unlike an arc, an ellipse with start equal to end (a full ellipse) still snaps, and no
    // perpendicular mode is offered.
    if (!SnapGate(Cursor, Projection, State)) return;
    const int32_t modes = SnapModes();
    const double s = StartAngle(), e = SweepEnd();
    if ((modes & 1) && Outline.size() > 1) {
        OfferWithRaised(Projection, Cursor, State, 1, Outline.front());
        OfferWithRaised(Projection, Cursor, State, 1, Outline.back());
    }
    if (modes & 2) OfferWithRaised(Projection, Cursor, State, 2, PointAt((s + e) / 2));
    if (modes & 4) OfferWithRaised(Projection, Cursor, State, 4, Origin3D);
    if (modes & 16)
        for (const double a : QuadrantAngles(s, e))
            OfferWithRaised(Projection, Cursor, State, 16, PointAt(a));
}

bool TEllipse_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    // Only a closed outline, with first and last points coinciding, can contain a point; the
    // circle's test then decides.
    if (Outline.size() < 2 || !PointsEqual3D(Outline.front(), Outline.back(), kCoincidenceEps)) return false;
    return TCircle_::ContainsPoint(Point, Projection);
}

// ---- factory --------------------------------------------------------------------------------

TCAD_Entity* MakeArcEntity(TCAD_EntityList* Owner) {
    return new TArc_(1, 1.0, true, ZAxis3D, 0, 0, 0, Origin3D, 0, 0, 0, 0, Owner, ekArc, "");
}

TCAD_Entity* MakeEllipseEntity(TCAD_EntityList* Owner) {
    return new TEllipse_(1, 1.0, true, ZAxis3D, 0, 0, 0, Origin3D, Origin3D, 0, 0, 0, 0, Owner, ekEllipse,
                         "");
}
