#pragma once
// Conversions between the double-precision geometry types and the single-precision types of
// the scene graph, and the scene graph's single-precision matrix inversion. No OpenGL header is
// needed: the types are plain arrays of the layout the scene graph uses.

#include "geometry/CADGeometry.h"

#include <array>

// The scene graph's 4x4 matrix: row-major, translation in row 3, like TMatrix4x4.
struct TMatrix4f {
    float m[4][4] = {};
    bool operator==(const TMatrix4f&) const = default;
};

// The scene graph's affine vector.
struct TAffineVectorF {
    float x = 0, y = 0, z = 0;
    bool operator==(const TAffineVectorF&) const = default;
};

// Determinants below this magnitude count as singular in the single-precision inversion.
inline constexpr double kSceneEpsilon = 1e-40;

TMatrix4f Mat4dToMat4f(const TMatrix4x4& M);
TMatrix4x4 Mat4fToMat4d(const TMatrix4f& M);
// The 16 doubles unchanged in the order glMultMatrixd reads them.
std::array<double, 16> Mat4dToGL(const TMatrix4x4& M);
TAffineVectorF VecDToVecF(const TPoint3D& P);
TPoint3D VecFToVecD(const TAffineVectorF& V);

// Inverts M in single precision. A determinant below kSceneEpsilon makes M the identity and
// answers true (the scene graph's rule). Answers false, leaving M unchanged, when the inverse
// is not finite (overflow).
bool InvertMatrix4f(TMatrix4f& M);
