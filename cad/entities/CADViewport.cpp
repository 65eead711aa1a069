/*
 * TViewport_ shows the document's model through a window drawn with the stencil buffer. DoRender
 * blocks re-entry, and DrawClippedModel writes the clip shape into the stencil with colour off.
 * That shape is the boundary entity's outline when BoundaryHandle resolves, otherwise a Width by
 * Height rectangle around the local origin. The model objects are then drawn through ViewMatrix
 * only where the stencil holds 1, and the rectangle gets a frame when there is no boundary. Bounds
 * and inside-tests follow the boundary when there is one; CrossesRect always uses the rectangle.
 */
#include "cad/entities/CADViewport.h"

#include "cad/core/CADDocument.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADShapeHelpers.h"
#include "cad/entities/CADSpline.h"
#include "geometry/DoubleMatrix.h"
#include "platform/win/ScopeExit.h"

using namespace CADShape;

namespace {

// Any NaN or infinite entry rejects the matrix, so a degenerate view never reaches the model draw.
bool FiniteMatrix(const TMatrix4x4& m) {
    for (const auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

TViewport_::TViewport_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                       int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner,
                       uint8_t Kind, const std::string& Handle, const std::string& LayoutName)
    : TCAD_Entity(LineWeight, LineTypeScale, Visible, Extrusion, Color, LayerId, LineTypeId, 0, Owner, Kind,
                  Handle),
      OwnedObject(std::make_unique<TViewportData>()), LayoutName(LayoutName) {}

TViewport_::~TViewport_() = default;

// Corners run top-left, top-right, bottom-right, bottom-left. For example, Width 4 and Height 2
// give (-2,1), (2,1), (2,-1), (-2,-1).
TPointList TViewport_::Corners() const {
    const double hw = Width / 2, hh = Height / 2;
    return {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
}

// Each char of the handle becomes one UTF-16 unit. Objects are searched before paper spaces, and a
// handle naming this viewport yields null so it cannot clip by itself.
TCAD_Entity* TViewport_::FindBoundary() const {
    if (BoundaryHandle.empty()) return nullptr;
    TCAD_Document* d = Document();
    if (!d) return nullptr;
    const std::u16string h(BoundaryHandle.begin(), BoundaryHandle.end());
    TCAD_Entity* e = d->Objects ? d->Objects->FindEntityByHandle(h, false) : nullptr;
    if (!e && d->PaperSpaces) e = d->PaperSpaces->FindEntityByHandle(h);
    return e == this ? nullptr : e;
}

// A zero or non-finite ViewHeight fails before the division below. Looking along +z keeps the
// identity basis.
bool TViewport_::ViewMatrix(TMatrix4x4& M) const {
    if (ViewHeight == 0 || !std::isfinite(ViewHeight)) return false;
    const TPoint3D D = ViewDirection;
    TMatrix4x4 basis = IdentityMatrix4x4;
    if (!PointsEqual3D(D, ZAxis3D, kCoincidenceEps)) {
        TPoint3D x = VecCross(ZAxis3D, D);
        // Along the z axis the other way (such as -z) the cross product vanishes: the x axis
        // then follows the arbitrary-axis rule.
        if (std::fabs(D.x) < kArbitraryAxisLimit && std::fabs(D.y) < kArbitraryAxisLimit &&
            VecLength(x) < kCoincidenceEps)
            x = VecCross(YAxis3D, D);
        x = VecNormalize(x);
        const TPoint3D y = VecNormalize(VecCross(D, x));
        basis = MakeBasisMatrix(x, y, VecNormalize(D));
    }
    M = MatMul4x4(basis, MakeTranslation(ViewTarget));
    M = MatMul4x4(M, MakeTranslation({-ViewCenter.x, -ViewCenter.y, 0}));
    M = MatMul4x4(M, MakeTranslation(VecNegate(Center)));
    M = MatMul4x4(M, MakeRotationZ(std::cos(TwistAngle), std::sin(TwistAngle)));
    M = MatMul4x4(M, MakeTranslation(Center));
    // Paper height over view height: for example, Height 100 and ViewHeight 50 scale the model by
    // 2.
    const double s = Height / ViewHeight;
    M = MatMul4x4(M, MakeScaling({s, s, s}));
    return FiniteMatrix(M);
}

// Circles and ellipses use their stored outline unshifted. Other kinds have the translation row of
// this viewport's matrix subtracted, matching the MultMatrix applied before drawing. Unlisted
// kinds give an empty list.
TPointList TViewport_::BoundaryOutline(TCAD_Entity* B) {
    TPointList pts;
    if (!B) return pts;
    bool shift = true;
    switch (B->Kind) {
    case ekCircle:
    case ekEllipse:
        pts = static_cast<TCircle_*>(B)->Outline; // its stored polygon as it stands
        shift = false;
        break;
    case ekLWPolyline:
        pts = static_cast<TLWPolyline_*>(B)->Vertices;
        break;
    case ek3DFace:
        pts = static_cast<T3DFace_*>(B)->Corners;
        break;
    case ekSpline:
        pts = static_cast<TSpline_*>(B)->GetCurvePoints();
        break;
    default:
        return pts;
    }
    if (shift) {
        const TMatrix4x4* m = GetMatrix();
        // Without a matrix no shift is applied.
        const TPoint3D t = m ? TPoint3D{m->m[3][0], m->m[3][1], m->m[3][2]} : Origin3D;
        for (TPoint3D& p : pts) p = VecSub3D(p, t);
    }
    return pts;
}

void TViewport_::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) {
    // Viewport id 1 draws nothing, not even itself.
    if (ViewportId == 1) return;
    // The model may hold this viewport (directly or through inserts): drawn once, not again
    // inside itself.
    if (Rendering) return;
    Rendering = true;
    // The guard is reset on every exit, including a throw.
    const TScopeExit rendered([&] { Rendering = false; });
    TMatrixRenderScope quiet; // a boundary spline evaluated while drawing only logs its messages
    TCAD_Entity::DoRender(rci, RenderSelf, RenderChildren, Mode);
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    // On failure the GL state is restored and the exception is passed on.
    try {
        DrawClippedModel(rci, Mode);
    } catch (...) {
        // Whatever failed, later entities are drawn in colour, with depth and without the clip.
        gl.ColorMask(true, true, true, true);
        rci.Cache.Enable(GL_DEPTH_TEST);
        rci.Cache.Disable(GL_STENCIL_TEST);
        throw;
    }
}

void TViewport_::DrawClippedModel(TRenderContextInfo& rci, uint8_t Mode) {
    TGLCalls& gl = *rci.GL;
    // The clip shape goes into the stencil only.
    gl.ColorMask(false, false, false, false);
    rci.Cache.Enable(GL_STENCIL_TEST);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    gl.StencilFunc(GL_ALWAYS, 1, 1);
    gl.StencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    rci.Cache.Disable(GL_DEPTH_TEST);
    // The shape is written whichever side faces the eye.
    const int32_t culling = rci.Cache.State(GL_CULL_FACE);
    rci.Cache.Disable(GL_CULL_FACE);
    TCAD_Entity* boundary = FindBoundary();
    if (boundary) {
        const TPointList pts = BoundaryOutline(boundary);
        // Fewer than three points write nothing. The normal comes from the first three points;
        // collinear ones give a non-finite normal that falls back to +z. The outline is closed,
        // then drawn for both facings.
        if (pts.size() >= 3) {
            TPoint3D n =
                VecCross(VecNormalize(VecSub3D(pts[1], pts[0])), VecNormalize(VecSub3D(pts[2], pts[0])));
            n = VecNormalize(n);
            if (!IsFinitePoint(n)) n = ZAxis3D;
            TGLPolyLineNodes nodes(nullptr);
            nodes.Items = pts;
            nodes.Items.push_back(pts.front());
            nodes.RenderTessellated(rci, n, false);
            nodes.RenderTessellated(rci, VecNegate(n), false);
        }
        // Any other kind writes no shape: nothing of the model shows.
    } else {
        gl.Rectd(-Width / 2, -Height / 2, Width / 2, Height / 2);
    }
    if (culling == 1) rci.Cache.Enable(GL_CULL_FACE);
    // The model only where the shape was written.
    rci.Cache.Enable(GL_DEPTH_TEST);
    gl.ColorMask(true, true, true, true);
    gl.StencilFunc(GL_EQUAL, 1, 1);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    TMatrix4x4 view;
    TCAD_Document* d = Document();
    // The model is drawn only when ViewMatrix succeeds, and nowhere outside the stencil shape.
    if (d && d->Objects && ViewMatrix(view)) {
        const TGLPush modelMatrix(gl);
        MultMatrix(rci, &view);
        d->Objects->Draw(rci, 0, Mode);
    }
    // The stencil test is off before the frame, so the frame is not clipped.
    rci.Cache.Disable(GL_STENCIL_TEST);
    if (!boundary) {
        // The frame, in the viewport's own colour (the model drawn since has set others).
        if (!(DrawFlags & dfKeepColor)) ApplyColor(rci);
        const TPointList c = Corners();
        // Each side is its own two-vertex strip, and the modulo closes the frame.
        for (size_t i = 0; i < c.size(); ++i) {
            const TPoint3D& a = c[i];
            const TPoint3D& b = c[(i + 1) % c.size()];
            gl.Begin(GL_LINE_STRIP);
            gl.Vertex3d(a.x, a.y, 0);
            gl.Vertex3d(b.x, b.y, 0);
            gl.End();
        }
    }
}

// With a boundary, its bounds are copied. If it has none, the dirty bit stays set. Without a
// boundary, the corners widen the bounds.
void TViewport_::CalcBounds() {
    if (TCAD_Entity* b = FindBoundary()) {
        TPoint3D mx = BoundsMax, mn = BoundsMin;
        // A boundary without bounds leaves the viewport's missing too.
        if (b->GetBounds(mx, mn)) {
            BoundsMax = mx;
            BoundsMin = mn;
            State &= static_cast<uint8_t>(~esBoundsDirty);
        }
        return;
    }
    for (const TPoint3D& c : Corners()) WidenBounds(c);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TViewport_::CalcMatrix() {
    TCAD_Entity::CalcMatrix();
    // Created on first use, then replaced with a translation to Center after the base matrix is
    // computed.
    if (!OCS) OCS = std::make_unique<TMatrix4x4>();
    *OCS = MakeTranslation(Center);
}

void TViewport_::AssignEntity(const TPersistent* Source) {
    TCAD_Entity::AssignEntity(Source);
    auto* s = dynamic_cast<const TViewport_*>(Source);
    if (!s) return;
    *OwnedObject = *s->OwnedObject;
    Flag = s->Flag;
    Center = s->Center;
    Width = s->Width;
    Height = s->Height;
    ViewportId = s->ViewportId;
    BoundaryHandle = s->BoundaryHandle;
    StoredInt = s->StoredInt;
    StoredByte1 = s->StoredByte1;
    StoredText1 = s->StoredText1;
    StoredByte2 = s->StoredByte2;
    StoredByte3 = s->StoredByte3;
    for (int i = 0; i < 3; ++i) StoredPoints[i] = s->StoredPoints[i];
    StoredByte4 = s->StoredByte4;
    StoredDouble1 = s->StoredDouble1;
    StoredText2 = s->StoredText2;
    StoredText3 = s->StoredText3;
    ViewTarget = s->ViewTarget;
    ViewDirection = s->ViewDirection;
    TwistAngle = s->TwistAngle;
    ViewHeight = s->ViewHeight;
    ViewCenter = s->ViewCenter;
    for (int i = 0; i < 3; ++i) StoredDoubles[i] = s->StoredDoubles[i];
    StoredByte5 = s->StoredByte5;
    for (int i = 0; i < 2; ++i) StoredPoints2D[i] = s->StoredPoints2D[i];
    StoredDouble2 = s->StoredDouble2;
    StoredPoint2D = s->StoredPoint2D;
    LayoutName = s->LayoutName;
    NotifyChange(this);
}

void TViewport_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    // Only offered as a candidate; no snap points.
    if (CrossesRect(Projection, c1, c2)) State.Candidates.push_back(this);
}

bool TViewport_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                              const TPoint& Corner2) {
    // A handle that does not resolve gives false rather than falling back to the rectangle.
    if (!BoundaryHandle.empty()) {
        TCAD_Entity* b = FindBoundary();
        return b && b->IsInsideRect(Projection, Corner1, Corner2);
    }
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Corners()))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TViewport_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                             const TPoint& Corner2) {
    // Always the rectangle, even when a boundary exists.
    const TPointList p = ProjectPolygon(*this, Projection, Corners());
    for (size_t i = 0; i < p.size(); ++i)
        if (SegmentCrossesRect(ToPixel(p[i]), ToPixel(p[(i + 1) % p.size()]), Corner1, Corner2)) return true;
    return false;
}

void TViewport_::Translate(const TPoint3D&) {
    // The offset is ignored, but a change is still notified.
    NotifyChange(this); // a viewport does not move
}

TCAD_Entity* MakeViewportEntity(TCAD_EntityList* Owner) {
    return new TViewport_(1, 1.0, true, ZAxis3D, 0, 0, 0, Owner, ekViewport, "", "");
}
