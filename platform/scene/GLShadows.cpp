#include "platform/scene/GLShadows.h"

TMatrix4x4 MakeShadowMatrix(const TPoint3D& PlanePoint, const TPoint3D& PlaneNormal, const TVector4f& Light) {
    const TPoint3D n = VecNormalize(PlaneNormal);
    const double plane[4] = {n.x, n.y, n.z, -DotProduct(n, PlanePoint)};
    const double light[4] = {Light.X, Light.Y, Light.Z, Light.W};
    const double d = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    // Column form S = d I - L P^T; the row-vector matrix is its transpose.
    TMatrix4x4 m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = (r == c ? d : 0.0) - light[c] * plane[r];
    return m;
}
