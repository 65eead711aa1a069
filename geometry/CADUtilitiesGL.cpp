/*
 * Copies matrices and vectors element by element between double precision and the scene graph's
 * single-precision types. It also inverts a single-precision 4x4 matrix by cofactors, with Minor3
 * supplying each 3x3 minor and InvertMatrix4f assembling the adjugate from them.
 */
#include "geometry/CADUtilitiesGL.h"

#include <cmath>

TMatrix4f Mat4dToMat4f(const TMatrix4x4& M) {
    TMatrix4f r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(M.m[i][j]);
    return r;
}

TMatrix4x4 Mat4fToMat4d(const TMatrix4f& M) {
    TMatrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = M.m[i][j];
    return r;
}

std::array<double, 16> Mat4dToGL(const TMatrix4x4& M) {
    std::array<double, 16> r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i * 4 + j] = M.m[i][j];
    return r;
}

TAffineVectorF VecDToVecF(const TPoint3D& P) {
    return {static_cast<float>(P.x), static_cast<float>(P.y), static_cast<float>(P.z)};
}

TPoint3D VecFToVecD(const TAffineVectorF& V) {
    return {V.x, V.y, V.z};
}

// Determinant of the 3x3 minor left when row r and column c are struck out.
static float Minor3(const TMatrix4f& M, int r, int c) {
    float a[3][3];
    // ii and jj count only the kept rows and columns, so the three surviving rows and columns pack
    // into a[0..2][0..2].
    for (int i = 0, ii = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, jj = 0; j < 4; ++j) {
            if (j == c) continue;
            a[ii][jj++] = M.m[i][j];
        }
        ++ii;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

bool InvertMatrix4f(TMatrix4f& M) {
    // Adjugate over determinant, all in single precision.
    TMatrix4f cof;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float minor = Minor3(M, i, j);
            cof.m[i][j] = ((i + j) % 2 == 0) ? minor : -minor;
        }
    float det = 0;
    // The determinant comes from expanding along row 0 with the signed cofactors.
    for (int j = 0; j < 4; ++j) det += M.m[0][j] * cof.m[0][j];
    // The negated test is also true for NaN, so a NaN determinant is caught before the identity
    // rule applies.
    if (!(std::fabs(static_cast<double>(det)) >= kSceneEpsilon)) {
        if (std::isnan(det)) return false;
        M = Mat4dToMat4f(IdentityMatrix4x4);
        return true;
    }
    TMatrix4f inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Each entry is a transposed cofactor divided by det. The result is built in inv, so
            // an overflow returns false with M untouched.
            inv.m[i][j] = cof.m[j][i] / det;
            if (!std::isfinite(inv.m[i][j])) return false;
        }
    M = inv;
    return true;
}
