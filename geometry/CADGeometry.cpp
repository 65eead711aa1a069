/*
 * Free functions for the CAD framework's points, vectors, angles, 4x4 matrices and extents; most
 * compute in Extended and round to double on return. The angle helpers build on AngleAtVertex (law
 * of cosines), which VectorAngleDeg, CircumRadius and RotatePointXY all go through. OcsMatrix
 * derives a basis from an extrusion normal. OcsToWcsPoint applies that basis directly, while
 * WcsToOcsPointEx inverts a TMatrix4f copy of it. The extents functions turn a TCAD_ViewDimensions
 * box into a zoom factor, either by projecting its eight corners through a caller-supplied
 * ToScreen or from the axis ranges alone. MatMul4x4Opt holds the file's one piece of mutable
 * shared state, a static result matrix.
 */
#include "geometry/CADGeometry.h"

#include "geometry/CADUtilitiesGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

// ---------------------------------------------------------------- construction and copying

TPoint MakeTPoint(int32_t X, int32_t Y) {
    return TPoint{X, Y};
}
TPoint2D MakePoint2D(double x, double y) {
    return TPoint2D{x, y};
}
TPoint3D MakePoint3D(double x, double y, double z) {
    return TPoint3D{x, y, z};
}
TPoint4D MakePoint4D(const TPoint3D& P, double w) {
    return TPoint4D{P.x, P.y, P.z, w};
}
void CopyPoint3D(const TPoint3D& Source, TPoint3D& Destination) {
    Destination = Source;
}
void SwapPoints3D(TPoint3D& A, TPoint3D& B) {
    std::swap(A, B);
}
void SwapInt(int32_t& A, int32_t& B) {
    std::swap(A, B);
}

// ---------------------------------------------------------------- vector arithmetic

TPoint3D VecAdd3D(const TPoint3D& A, const TPoint3D& B) {
    return {A.x + B.x, A.y + B.y, A.z + B.z};
}
TPoint3D VecSub3D(const TPoint3D& A, const TPoint3D& B) {
    return {A.x - B.x, A.y - B.y, A.z - B.z};
}
TPoint3D VecNegate(const TPoint3D& V) {
    return {-V.x, -V.y, -V.z};
}
TPoint3D VecScale(const TPoint3D& V, double s) {
    return {V.x * s, V.y * s, V.z * s};
}
TPoint3D VecMultiply(const TPoint3D& V, double s) {
    return VecScale(V, s);
}

TPoint3D Midpoint3D(const TPoint3D& A, const TPoint3D& B) {
    // On platforms where Extended is wider than double, the sum of two coordinates near the double
    // limit cannot overflow before it is halved.
    return {static_cast<double>((Extended(A.x) + B.x) / 2), static_cast<double>((Extended(A.y) + B.y) / 2),
            static_cast<double>((Extended(A.z) + B.z) / 2)};
}

Extended DotProductExt(const TPoint3D& A, const TPoint3D& B) {
    return Extended(A.x) * B.x + Extended(A.y) * B.y + Extended(A.z) * B.z;
}

double DotProduct(const TPoint3D& A, const TPoint3D& B) {
    return static_cast<double>(DotProductExt(A, B));
}

TPoint3D VecCross(const TPoint3D& A, const TPoint3D& B) {
    return {static_cast<double>(Extended(A.y) * B.z - Extended(A.z) * B.y),
            static_cast<double>(Extended(A.z) * B.x - Extended(A.x) * B.z),
            static_cast<double>(Extended(A.x) * B.y - Extended(A.y) * B.x)};
}

TPoint3D VecNormalize(const TPoint3D& V) {
    // One reciprocal and three multiplications: (3, 4, 0) gives f = 0.2 and the result (0.6, 0.8,
    // 0).
    const Extended f = 1.0L / std::sqrt(Extended(V.x) * V.x + Extended(V.y) * V.y + Extended(V.z) * V.z);
    return {static_cast<double>(V.x * f), static_cast<double>(V.y * f), static_cast<double>(V.z * f)};
}

static Extended Length3Ext(double x, double y, double z) {
    return std::sqrt(Extended(x) * x + Extended(y) * y + Extended(z) * z);
}

double Length3(double x, double y, double z) {
    return static_cast<double>(Length3Ext(x, y, z));
}
double VecLength(const TPoint3D& V) {
    return Length3(V.x, V.y, V.z);
}
Extended VecLengthExt(const TPoint3D& V) {
    return Length3Ext(V.x, V.y, V.z);
}

double Hypot2D(double a, double b) {
    return static_cast<double>(std::sqrt(Extended(a) * a + Extended(b) * b));
}

double Distance3D(const TPoint3D& A, const TPoint3D& B) {
    const Extended dx = Extended(A.x) - B.x;
    const Extended dy = Extended(A.y) - B.y;
    const Extended dz = Extended(A.z) - B.z;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

double Distance2D(const TPoint3D& A, const TPoint3D& B) {
    // Only x and y enter, and z of both points is ignored; the order of subtraction does not
    // matter after squaring.
    const Extended dx = Extended(B.x) - A.x;
    const Extended dy = Extended(B.y) - A.y;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

bool PointsEqual3D(const TPoint3D& A, const TPoint3D& B, double Eps) {
    // A negative Eps makes every comparison false, so the points never count as equal.
    if (Eps == 0) Eps = 1e-16;
    return std::fabs(Extended(A.x) - B.x) <= Eps && std::fabs(Extended(A.y) - B.y) <= Eps &&
           std::fabs(Extended(A.z) - B.z) <= Eps;
}

bool PointsEqual2D(const TPoint2D& A, const TPoint2D& B) {
    return A.x == B.x && A.y == B.y;
}

void VecMax3D(TPoint3D& Acc, const TPoint3D& P) {
    if (P.x > Acc.x) Acc.x = P.x;
    if (P.y > Acc.y) Acc.y = P.y;
    if (P.z > Acc.z) Acc.z = P.z;
}

void VecMin3D(TPoint3D& Acc, const TPoint3D& P) {
    // A comparison with NaN is false, so a NaN in Acc or in P leaves P's value in that component.
    // VecMax3D instead keeps Acc when either value is NaN.
    if (!(P.x >= Acc.x)) Acc.x = P.x;
    if (!(P.y >= Acc.y)) Acc.y = P.y;
    if (!(P.z >= Acc.z)) Acc.z = P.z;
}

TPoint3D PolarPointRad(const TPoint3D& P, double Distance, double Angle) {
    return {static_cast<double>(P.x + Extended(Distance) * std::cos(Extended(Angle))),
            static_cast<double>(P.y + Extended(Distance) * std::sin(Extended(Angle))), P.z};
}

TPoint3D PolarPoint(const TPoint3D& P, double Distance, double AngleDeg) {
    // The degrees are rounded to a double radian before PolarPointRad. From (1, 1, 0), distance 2
    // and 90 degrees give (1, 3, 0), up to the tiny cosine of the rounded angle.
    const double a = static_cast<double>(AngleDeg * kDegToRad);
    return PolarPointRad(P, Distance, a);
}

double NormalizeAngleRad(double a) {
    if (!std::isfinite(a)) return a; // a loop would never end on an infinity
    // Far outside the range, reduce exactly first so the loops below stay short (repeated
    // subtraction stops changing a double beyond about 1e16).
    constexpr Extended kLoopLimit = 1024 * kTwoPi;
    // a = -7000 lies beyond 1024 * 2 * pi (about 6434). fmod keeps the sign and gives about
    // -0.532, and the second loop then adds 2 * pi once, giving about 5.751.
    if (a > kLoopLimit || a < -kLoopLimit) a = static_cast<double>(std::fmod(Extended(a), kTwoPi));
    while (a > kTwoPi) a = static_cast<double>(a - kTwoPi);
    while (a < 0) a = static_cast<double>(a + kTwoPi);
    return a;
}

// ---------------------------------------------------------------- integer pixel points

TPoint PointDiff(const TPoint& A, const TPoint& B) {
    // Wrapping subtraction, as in 32-bit pixel arithmetic, without signed overflow.
    return {static_cast<int32_t>(static_cast<uint32_t>(A.X) - static_cast<uint32_t>(B.X)),
            static_cast<int32_t>(static_cast<uint32_t>(A.Y) - static_cast<uint32_t>(B.Y))};
}

double SqrDistanceTPoint(const TPoint& A, const TPoint& B) {
    // Differences are taken in 64 bits, so even INT32_MIN against INT32_MAX cannot overflow. (0,
    // 0) and (3, 4) give 25.
    const int64_t dx = int64_t(B.X) - A.X;
    const int64_t dy = int64_t(B.Y) - A.Y;
    return static_cast<double>(Extended(dx) * dx + Extended(dy) * dy);
}

void TPointMax(TPoint& Acc, const TPoint& P) {
    if (P.X > Acc.X) Acc.X = P.X;
    if (P.Y > Acc.Y) Acc.Y = P.Y;
}

void TPointMin(TPoint& Acc, const TPoint& P) {
    if (P.X < Acc.X) Acc.X = P.X;
    if (P.Y < Acc.Y) Acc.Y = P.Y;
}

void NormalizeRect(const TPoint& A, const TPoint& B, TPoint& TopLeft, TPoint& BottomRight) {
    // Both corners go into locals first, so TopLeft or BottomRight may be the same object as A or
    // B.
    const TPoint tl{std::min(A.X, B.X), std::min(A.Y, B.Y)};
    const TPoint br{std::max(A.X, B.X), std::max(A.Y, B.Y)};
    TopLeft = tl;
    BottomRight = br;
}

// ---------------------------------------------------------------- angles and triangles

double AngleAtVertex(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C) {
    // a and b are the sides that meet at C, and c is the side opposite it. For A = (1, 0, 0), B =
    // (0, 1, 0) and C at the origin, a = b = 1 and c = sqrt 2, so cos = 0 and the result is 90.
    const double a = Distance3D(B, C);
    const double b = Distance3D(A, C);
    const double c = Distance3D(A, B);
    if (std::fabs(a) <= kZeroDistanceEps || std::fabs(b) <= kZeroDistanceEps) return 0;
    Extended cosv = (Extended(a) * a + Extended(b) * b - Extended(c) * c) / (2 * Extended(a) * b);
    // Rounding can push the cosine just past 1 or -1 for nearly degenerate triangles, and acos
    // would then return NaN.
    cosv = std::clamp<Extended>(cosv, -1, 1);
    double result = static_cast<double>(std::acos(cosv) * 180 / kPi);
    if (result == 360) result = 0;
    return result;
}

double CircumRadius(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C) {
    // By the law of sines, side AB lies opposite the angle at C, so R = |AB| / (2 sin C); the
    // right triangle above gives sqrt 2 / 2, about 0.707. A zero angle returns 0 instead of
    // dividing by sin 0.
    const double angle = AngleAtVertex(A, B, C);
    if (angle == 0) return 0;
    return static_cast<double>(std::fabs(Distance3D(A, B) / (2 * std::sin(Extended(angle) * kDegToRad))));
}

double VectorAngleDeg(const TPoint3D& V) {
    // V is measured against the +X axis through AngleAtVertex, with C at the origin. The corner on
    // the axis only has to differ from the origin, so a near-zero XY length is replaced by 1.
    // Distances there are 3D, so V's z changes the result. AngleAtVertex gives only 0..180, and
    // V.y < 0 mirrors it: (0, -1, 0) gives 90 and then 270.
    if (std::fabs(V.x) < 1e-8 && std::fabs(V.y) < 1e-8 && std::fabs(V.z) < 1e-8) return 0;
    double L = Hypot2D(V.x, V.y);
    if (L < 1e-5) L = 1;
    const double b = AngleAtVertex(TPoint3D{L, 0, 0}, V, Origin3D);
    return V.y >= 0 ? b : static_cast<double>(360.0L - b);
}

TPoint3D RotatePointXY(const TPoint3D& Centre, const TPoint3D& P, double AngleDeg) {
    // The offset d has z = 0 and Distance2D ignores z, so the turn happens purely in XY and
    // PolarPoint keeps Centre's z. Centre at the origin, P = (1, 0, 5) and 90 degrees give about
    // (0, 1, 0).
    if (PointsEqual3D(Centre, P, kCoincidenceEps)) return Centre;
    const TPoint3D d{P.x - Centre.x, P.y - Centre.y, 0};
    return PolarPoint(Centre, Distance2D(Centre, P),
                      static_cast<double>(Extended(AngleDeg) + VectorAngleDeg(d)));
}

void RotatePointXY(const TPoint3D& Centre, const TPoint3D& P, TPoint3D& Out, double AngleDeg) {
    Out = RotatePointXY(Centre, P, AngleDeg);
}

TPoint3D PerpendicularFoot(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B) {
    // When A and B coincide there is no direction, so P itself is returned and DistanceToLine
    // gives 0. Otherwise t is the signed distance of the foot from A along the unit direction: A =
    // (0, 0, 0), B = (2, 0, 0) and P = (1, 3, 0) give t = 1 and the foot (1, 0, 0).
    if (PointsEqual3D(A, B, kCoincidenceEps)) return P;
    const TPoint3D d = VecNormalize(VecSub3D(B, A));
    const Extended t = DotProductExt(VecSub3D(P, A), d);
    return {static_cast<double>(A.x + d.x * t), static_cast<double>(A.y + d.y * t),
            static_cast<double>(A.z + d.z * t)};
}

double DistanceToLine(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B) {
    return Distance3D(P, PerpendicularFoot(P, A, B));
}

// ---------------------------------------------------------------- matrices

std::unique_ptr<TMatrix4x4> NewIdentityMatrix() {
    return std::make_unique<TMatrix4x4>(IdentityMatrix4x4);
}

void FreeMatrix(std::unique_ptr<TMatrix4x4>& M) {
    M.reset();
}

TMatrix4x4 MakeTranslation(const TPoint3D& T) {
    TMatrix4x4 r = IdentityMatrix4x4;
    r.m[3][0] = T.x;
    r.m[3][1] = T.y;
    r.m[3][2] = T.z;
    return r;
}

TMatrix4x4 MakeScaling(const TPoint3D& S) {
    TMatrix4x4 r = IdentityMatrix4x4;
    r.m[0][0] = S.x;
    r.m[1][1] = S.y;
    r.m[2][2] = S.z;
    return r;
}

TMatrix4x4 MakeRotationZ(double c, double s) {
    TMatrix4x4 r = IdentityMatrix4x4;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

TMatrix4x4 MakeRotationY(double c, double s) {
    TMatrix4x4 r = IdentityMatrix4x4;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

// With the axes as rows, p * M = p.x * X + p.y * Y + p.z * Z. The matrix therefore carries
// coordinates given in this basis into the frame the axes are expressed in.
TMatrix4x4 MakeBasisMatrix(const TPoint3D& X, const TPoint3D& Y, const TPoint3D& Z) {
    TMatrix4x4 r = IdentityMatrix4x4;
    const TPoint3D* rows[3] = {&X, &Y, &Z};
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = rows[i]->x;
        r.m[i][1] = rows[i]->y;
        r.m[i][2] = rows[i]->z;
    }
    return r;
}

TMatrix4x4 MatMul4x4(const TMatrix4x4& A, const TMatrix4x4& B) {
    TMatrix4x4 c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            Extended s = 0;
            // Each element is accumulated over k in Extended and rounded only once, when stored.
            for (int k = 0; k < 4; ++k) s += Extended(A.m[i][k]) * B.m[k][j];
            c.m[i][j] = static_cast<double>(s);
        }
    return c;
}

const TMatrix4x4* MatMul4x4Opt(const TMatrix4x4* A, const TMatrix4x4* B) {
    static TMatrix4x4 shared;
    // Both null returns null. With only one null, the other pointer comes back unchanged, so the
    // result may point at a caller's matrix rather than the static one.
    if (B == nullptr) return A;
    if (A == nullptr) return B;
    shared = MatMul4x4(*A, *B);
    return &shared;
}

TPoint3D TransformPoint4x4(const TPoint3D& P, const TMatrix4x4& M) {
    // Each partial sum is held in single precision.
    auto column = [&](int j) {
        float s = static_cast<float>(P.x * M.m[0][j]);
        s = static_cast<float>(s + P.y * M.m[1][j]);
        s = static_cast<float>(s + P.z * M.m[2][j]);
        s = static_cast<float>(s + M.m[3][j]);
        return s;
    };
    // For an affine matrix w is 1; a w of 0 makes the division give infinities or NaN.
    const float x = column(0), y = column(1), z = column(2), w = column(3);
    return {static_cast<double>(Extended(x) / w), static_cast<double>(Extended(y) / w),
            static_cast<double>(Extended(z) / w)};
}

// Column 3 of M is never read, so no perspective division takes place.
TPoint3D TransformPointAffine(const TMatrix4x4& M, const TPoint3D& P) {
    TPoint3D r;
    double* out[3] = {&r.x, &r.y, &r.z};
    for (int j = 0; j < 3; ++j)
        *out[j] = static_cast<double>(Extended(P.x) * M.m[0][j] + Extended(P.y) * M.m[1][j] +
                                      Extended(P.z) * M.m[2][j] + M.m[3][j]);
    return r;
}

// The OCS matrix of extrusion direction N; false when N is the default (0, 0, 1) and the
// matrix is the identity.
static bool OcsMatrix(const TPoint3D& N, TMatrix4x4& M) {
    // The default normal gives the identity. Otherwise the helper axis is world Y when |N.x| and
    // |N.y| are both below 1/64, and world Z when not. ax = aux x N and ay = N x ax form the rows
    // together with N, which is used unnormalised. N = (0, 0, -1) gives ax = (-1, 0, 0) and ay =
    // (0, 1, 0), so OCS x runs along world -X.
    M = IdentityMatrix4x4;
    if (PointsEqual3D(N, ZAxis3D, kCoincidenceEps)) return false;
    const TPoint3D aux =
        (std::fabs(N.x) < kArbitraryAxisLimit && std::fabs(N.y) < kArbitraryAxisLimit) ? YAxis3D : ZAxis3D;
    const TPoint3D ax = VecNormalize(VecCross(aux, N));
    const TPoint3D ay = VecNormalize(VecCross(N, ax));
    M = MakeBasisMatrix(ax, ay, N);
    return true;
}

TPoint3D OcsToWcsPoint(const TPoint3D& N, const TPoint3D& P) {
    TMatrix4x4 M;
    // The default extrusion keeps world coordinates exactly as they are.
    if (!OcsMatrix(N, M)) return P;
    return TransformPoint4x4(P, M);
}

void WcsToOcsPointEx(const TPoint3D& N, const TPoint3D& P, TPoint3D& Point, TMatrix4x4& Inverse,
                     TMatrix4x4& Forward) {
    if (!OcsMatrix(N, Forward)) {
        // Identity forward and inverse: the point is returned exactly (no single-precision pass).
        Inverse = IdentityMatrix4x4;
        Point = P;
        return;
    }
    // The inverse is computed on a TMatrix4f copy and widened back, and TransformPoint4x4 also
    // sums in single precision, so the OCS point carries single-precision rounding. Forward and
    // Inverse stay with the caller for further points.
    TMatrix4f f = Mat4dToMat4f(Forward);
    // A singular matrix falls back to the identity for both outputs, and P is returned as it is.
    if (!InvertMatrix4f(f)) {
        Forward = IdentityMatrix4x4;
        Inverse = IdentityMatrix4x4;
        Point = P;
        return;
    }
    Inverse = Mat4fToMat4d(f);
    Point = TransformPoint4x4(P, Inverse);
}

TPoint3D WcsToOcsPoint(const TPoint3D& N, const TPoint3D& P) {
    // Only the point is kept; both matrices are discarded.
    TPoint3D r;
    TMatrix4x4 inv, fwd;
    WcsToOcsPointEx(N, P, r, inv, fwd);
    return r;
}

TPointList BoxCorners(const TPoint3D& A, const TPoint3D& B) {
    TPointList r(8);
    // Corner 5 (bits 0 and 2) is (A.x, B.y, A.z); corner 0 is B and corner 7 is A.
    for (int i = 0; i < 8; ++i) r[i] = {(i & 1) ? A.x : B.x, (i & 2) ? A.y : B.y, (i & 4) ? A.z : B.z};
    return r;
}

TPointList TransformedBoxCorners(const TPoint3D& A, const TPoint3D& B, const TMatrix4x4& M) {
    // Each corner goes through TransformPoint4x4, with its single-precision sums and its division
    // by w.
    TPointList r = BoxCorners(A, B);
    for (auto& p : r) p = TransformPoint4x4(p, M);
    return r;
}

// ---------------------------------------------------------------- extents

void TCAD_ViewDimensions::SetExtents(Extended MaxX, Extended MaxY, Extended MaxZ, Extended MinX,
                                     Extended MinY, Extended MinZ) {
    // SetRange takes the maximum first, matching the Max-before-Min order of the parameters.
    X.SetRange(MaxX, MinX);
    Y.SetRange(MaxY, MinY);
    Z.SetRange(MaxZ, MinZ);
}

void TCAD_ViewDimensions::Assign(const TCAD_ViewDimensions& Source) {
    X.Assign(Source.X);
    Y.Assign(Source.Y);
    Z.Assign(Source.Z);
}

TPointList ExtentsCorners(const TCAD_ViewDimensions& E) {
    TPointList r(8);
    for (int i = 0; i < 8; ++i)
        r[i] = {static_cast<double>((i & 1) ? E.X.Max : E.X.Min),
                static_cast<double>((i & 2) ? E.Y.Max : E.Y.Min),
                static_cast<double>((i & 4) ? E.Z.Max : E.Z.Min)};
    return r;
}

double ExtentsFitScale(const TCAD_ViewDimensions& E, int32_t Width, int32_t Height, const TMatrix4x4& M,
                       const TToScreenFunc& ToScreen) {
    // Only X and Y are tested for a flat extent; Z plays no part in this early return.
    if (std::fabs(E.X.Max - E.X.Min) <= kZeroRangeEps && std::fabs(E.Y.Max - E.Y.Min) <= kZeroRangeEps)
        return 1.0;
    if (!ToScreen) return 1.0;
    // Bounds start at the 32-bit extremes but are held in 64-bit variables, so the first corner
    // replaces them and the spans below cannot overflow.
    int64_t minX = 2147483647, minY = 2147483647, maxX = -2147483647, maxY = -2147483647;
    for (const TPoint3D& corner : ExtentsCorners(E)) {
        TPoint px{};
        // px starts zeroed, so a projection that writes nothing counts as pixel (0, 0).
        ToScreen(corner, M, px);
        minX = std::min<int64_t>(minX, px.X);
        minY = std::min<int64_t>(minY, px.Y);
        maxX = std::max<int64_t>(maxX, px.X);
        maxY = std::max<int64_t>(maxY, px.Y);
    }
    const int64_t spanX = maxX - minX, spanY = maxY - minY;
    // An axis whose corners all project to one pixel column or row gets scale 1 instead of a
    // division by zero.
    const Extended scaleX = spanX == 0 ? 1.0L : Extended(Width) / spanX;
    const Extended scaleY = spanY == 0 ? 1.0L : Extended(Height) / spanY;
    // The smaller scale fits both axes, and 0.95 leaves a margin. 800 x 600 pixels with spans 400
    // and 200 give scales 2 and 3, so the result is 0.95 * 2 = 1.9.
    return static_cast<double>(0.95L * (scaleX >= scaleY ? scaleY : scaleX));
}

double ExtentsSceneScale(const TCAD_ViewDimensions& E, double Width, double Height) {
    const Extended Xr = E.X.Max - E.X.Min;
    const Extended Yr = E.Y.Max - E.Y.Min;
    if (std::fabs(Xr) <= kZeroRangeEps && std::fabs(Yr) <= kZeroRangeEps) return 1.0;
    // Width >= Xr * Height / Yr compares the view's aspect with the extents' aspect. Xr = 200 and
    // Yr = 100 in 800 x 400 give 800 >= 800, so the result is 100 / (100 * max(1, 2)) = 0.5. With
    // Yr = 0 and Xr > 0 the right side is infinite, and the X branch is taken.
    if (Width >= Xr * Height / Yr)
        return static_cast<double>(100 / (Yr * std::max<Extended>(1, Width / Height)));
    return static_cast<double>(100 / (Xr * std::max<Extended>(1, Height / Width)));
}

// ---------------------------------------------------------------- system version

int32_t GetWindowsVersionCode() {
    // Intended: there is no Windows version to query here, so the code is the failed query's -1.
    return -1;
}

// Evaluated once, during dynamic initialisation of this translation unit.
const int32_t WindowsVersionCode = GetWindowsVersionCode();
