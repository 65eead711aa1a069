#pragma once
// Small helpers shared by the area-like entities (circle, arrows, polyline, face, text): the
// snap aperture square, projected pixel polygons and the even-odd click test, the world matrix
// of an entity inside a block, and the GL form of a matrix.

#include "cad/core/CADEntities.h"
#include "cad/core/CADEntityList.h"
#include "geometry/CADPolygons.h"
#include "geometry/CADUtilitiesGL.h"

#include <vector>

namespace CADShape {

// The square of the snap aperture centred on the cursor: (x + a/2, y - a/2), (x - a/2, y + a/2).
inline void ApertureSquare(const TPoint& Cursor, TPoint& C1, TPoint& C2) {
    C1 = TPoint{Cursor.X + kSnapAperture / 2, Cursor.Y - kSnapAperture / 2};
    C2 = TPoint{Cursor.X - kSnapAperture / 2, Cursor.Y + kSnapAperture / 2};
}

// The pixel polygon of the points (each raised by Lift along the local z) as the entity
// projects them.
inline TPointList ProjectPolygon(TCAD_Entity& E, const TCAD_Projection& Projection, const TPointList& Points,
                                 double Lift = 0) {
    TPointList out;
    out.reserve(Points.size());
    for (const TPoint3D& p : Points) {
        const TPoint s = E.Project(Projection, TPoint3D{p.x, p.y, p.z + Lift});
        out.push_back(TPoint3D{double(s.X), double(s.Y), 0});
    }
    return out;
}

// The even-odd click test of a pixel against a pixel polygon (closed implicitly).
inline bool PixelInPolygon(const TPoint& P, const TPointList& Polygon) {
    if (Polygon.size() < 3) return false;
    return PointInPolygon2D(TPoint2D{double(P.X), double(P.Y)}, Polygon);
}

inline TPoint ToPixel(const TPoint3D& p) {
    return TPoint{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
}

// The wall quadrilaterals of a projected outline and its raised copy (segment i: P[i], P[i+1],
// raised P[i+1], raised P[i]; with Close also the last back to the first): true when one holds P.
inline bool PixelInWalls(const TPoint& P, const TPointList& Low, const TPointList& High, bool Close) {
    const size_t n = Low.size();
    if (n < 2 || High.size() != n) return false;
    const size_t segments = Close ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t j = (i + 1) % n;
        if (PixelInPolygon(P, TPointList{Low[i], Low[j], High[j], High[i]})) return true;
    }
    return false;
}

// The entity's matrix, times its owner's block matrix inside a block list.
inline TMatrix4x4 WorldMatrix(TCAD_Entity& E) {
    const TMatrix4x4* m = E.GetMatrix();
    TMatrix4x4 w = m ? *m : IdentityMatrix4x4;
    if (E.Owner && E.Owner->ListKind == lkBlock) w = MatMul4x4(w, E.Owner->BlockMatrix);
    return w;
}

// Offers a local point for snapping: projected as the entity projects, world point through
// the world matrix; an accepted offer makes the entity the snapped one.
inline bool OfferLocalPoint(TCAD_Entity& E, const TCAD_Projection& Projection, const TPoint& Cursor,
                            TCAD_SnapState& State, int32_t Mode, const TPoint3D& Local) {
    const TPoint screen = E.Project(Projection, Local);
    const TPoint3D world = TransformPointAffine(WorldMatrix(E), Local);
    if (!E.OfferSnapPoint(screen, Cursor, State, Mode, world)) return false;
    State.Entity = &E;
    return true;
}

inline void MultMatrix(TRenderContextInfo& rci, const TMatrix4x4* M) {
    if (!M) return;
    const auto gl = Mat4dToGL(*M);
    rci.GL->MultMatrixd(gl.data());
}

} // namespace CADShape
