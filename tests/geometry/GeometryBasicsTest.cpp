/*
 * Checks the basic geometry helpers against values worked out by hand: vector arithmetic, point
 * building and comparison, angle normalisation, polar and rotated points, 4x4 affine and
 * perspective matrices, object-to-world coordinate conversion, box and extent corners, view
 * scaling and conversions between double and float matrices. Most tests are tables of rows that
 * run through one loop, with the row's inputs streamed into the failure message so a failing case
 * can be told apart. Inputs are mostly small integers or binary fractions, so many checks can
 * compare exactly instead of within a tolerance.
 */
#include "geometry/CADUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Full turn in radians, written with more digits than a double holds so that the literal rounds to
// the nearest double.
const double kTwoPiD = 6.283185307179586477;
const double kPiD = 3.14159265358979323846;

// Each axis is compared on its own, so a failure names the coordinate that is off; what labels the
// message, as the object coordinate test does with "Ax" and "round trip".
void ExpectNear3(const TPoint3D& actual, const TPoint3D& expected, double tol, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

} // namespace

// Integer inputs keep every sum and product exact in double, and the 2-3-6-7 and 1-4-8-9 triples
// have integer lengths, so exact comparisons can be used here.
TEST(GeometryBasics, VectorArithmetic) {
    const TPoint3D A{1, 2, 3}, B{4, -5, 6};
    EXPECT_EQ(VecAdd3D(A, B), (TPoint3D{5, -3, 9}));
    EXPECT_EQ(VecSub3D(A, B), (TPoint3D{-3, 7, -3}));
    EXPECT_EQ(VecNegate(A), (TPoint3D{-1, -2, -3}));
    EXPECT_EQ(VecScale(A, 2), (TPoint3D{2, 4, 6}));
    EXPECT_EQ(VecMultiply(A, -1), (TPoint3D{-1, -2, -3}));
    EXPECT_EQ(Midpoint3D(A, B), (TPoint3D{2.5, -1.5, 4.5}));
    // 4 - 10 + 18 = 12; the extended version must give the same value as long double.
    EXPECT_EQ(DotProduct(A, B), 4 - 10 + 18);
    EXPECT_EQ(DotProductExt(A, B), 12.0L);
    // (2*6 - 3*-5, 3*4 - 1*6, 1*-5 - 2*4)
    EXPECT_EQ(VecCross(A, B), (TPoint3D{27, 6, -13}));
    EXPECT_EQ(VecCross(XAxis3D, YAxis3D), ZAxis3D);
    EXPECT_DOUBLE_EQ(VecLength(TPoint3D{2, 3, 6}), 7);
    EXPECT_DOUBLE_EQ(static_cast<double>(VecLengthExt(TPoint3D{2, 3, 6})), 7);
    EXPECT_DOUBLE_EQ(Length3(1, 4, 8), 9);
    // (0, 3, 4) has length 5, so the unit vector is (0, 0.6, 0.8); those decimals are not exact in
    // binary, hence the tolerance.
    ExpectNear3(VecNormalize(TPoint3D{0, 3, 4}), TPoint3D{0, 0.6, 0.8}, 1e-15);
    EXPECT_DOUBLE_EQ(Hypot2D(3, 4), 5);
    // The difference (2, 3, 6) has length 7.
    EXPECT_DOUBLE_EQ(Distance3D(TPoint3D{1, 1, 1}, TPoint3D{3, 4, 7}), 7);
    // Distance2D ignores z.
    EXPECT_DOUBLE_EQ(Distance2D(TPoint3D{1, 1, 100}, TPoint3D{4, 5, -100}), 5);
}

// The Make* builders fill the fields in declaration order; MakePoint4D puts the weight after the
// three coordinates.
TEST(GeometryBasics, ConstructionAndSwaps) {
    EXPECT_EQ(MakeTPoint(-3, 7), (TPoint{-3, 7}));
    EXPECT_EQ(MakePoint2D(1.5, -2), (TPoint2D{1.5, -2}));
    EXPECT_EQ(MakePoint3D(1, 2, 3), (TPoint3D{1, 2, 3}));
    EXPECT_EQ(MakePoint4D(TPoint3D{1, 2, 3}, 0.5), (TPoint4D{1, 2, 3, 0.5}));
    TPoint3D a{1, 2, 3}, b{4, 5, 6}, c;
    // Source first, destination second: c is overwritten with a.
    CopyPoint3D(a, c);
    EXPECT_EQ(c, a);
    // Both swaps work through reference parameters, so the caller's variables change.
    SwapPoints3D(a, b);
    EXPECT_EQ(a, (TPoint3D{4, 5, 6}));
    EXPECT_EQ(b, (TPoint3D{1, 2, 3}));
    int32_t i = 1, j = 2;
    SwapInt(i, j);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 1);
}

// The rows fix the tolerance rule: an eps of 0 stands for 1e-16, so a 1e-15 offset at x = 1 is
// unequal while 5e-17 is equal; with eps 1e-10, a difference of exactly 1e-10 still counts as
// equal but 2e-10 does not.
TEST(GeometryBasics, PointsEqual3D) {
    struct Row {
        TPoint3D a, b;
        double eps;
        bool equal;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 0}, 0, true},
        {{1, 0, 0}, {1 + 1e-15, 0, 0}, 0, false}, // eps 0 means 1e-16
        {{0, 0, 0}, {0, 0, 5e-17}, 0, true},
        {{0, 0, 0}, {0, 1e-10, 0}, 1e-10, true},
        {{0, 0, 0}, {0, 0, 2e-10}, 1e-10, false},
        {{5, 5, 5}, {5, 5, 5.5}, 1, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PointsEqual3D(r.a, r.b, r.eps), r.equal) << r.b.x << " " << r.b.y << " " << r.b.z;
    // Without an eps argument the 2D comparison rejects a 1e-15 offset, so its default tolerance
    // lies below that.
    EXPECT_TRUE(PointsEqual2D(TPoint2D{1, 2}, TPoint2D{1, 2}));
    EXPECT_FALSE(PointsEqual2D(TPoint2D{1, 2}, TPoint2D{1, 2 + 1e-15}));
}

TEST(GeometryBasics, RunningMinimumAndMaximum) {
    // Starting at plus and minus 1e300 lets the first point replace every component.
    TPoint3D mn{1e300, 1e300, 1e300}, mx{-1e300, -1e300, -1e300};
    for (const TPoint3D& p : {TPoint3D{1, -2, 3}, TPoint3D{-4, 5, 0}, TPoint3D{2, 2, -7}}) {
        // The running bounds update their first argument component by component, so the result can
        // mix points: the minimum takes x from the second point, y from the first and z from the
        // third.
        VecMin3D(mn, p);
        VecMax3D(mx, p);
    }
    EXPECT_EQ(mn, (TPoint3D{-4, -2, -7}));
    EXPECT_EQ(mx, (TPoint3D{2, 5, 3}));
}

// The result lies in [0, 2π] with the upper end kept: 2π stays 2π rather than wrapping to 0, 7
// becomes 7 - 2π, -0.1 becomes 2π - 0.1, and whole turns are removed in both directions.
TEST(GeometryBasics, NormalizeAngleRad) {
    struct Row {
        double in, out;
    } rows[] = {
        {kTwoPiD, kTwoPiD},   {-0.1, kTwoPiD - 0.1},     {7, 7 - kTwoPiD}, {0, 0}, {1, 1},
        {2 * kTwoPiD + 1, 1}, {-3 * kTwoPiD + 0.5, 0.5},
    };
    for (const Row& r : rows) EXPECT_NEAR(NormalizeAngleRad(r.in), r.out, 1e-12) << r.in;
    // Far-off angles come into range instead of looping for ever.
    for (double a : {1e20, -1e20, 1e300}) {
        // Only the range is checked, because the exact remainder of such large values depends on
        // how 2π is rounded.
        const double n = NormalizeAngleRad(a);
        EXPECT_GE(n, 0) << a;
        EXPECT_LE(n, kTwoPiD) << a;
    }
    // Non-finite input comes back unchanged: infinity stays infinity and NaN stays NaN.
    EXPECT_EQ(NormalizeAngleRad(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(NormalizeAngleRad(std::nan(""))));
}

// The angle is in degrees, measured counter-clockwise from +x in the XY plane, and z is kept: at
// 90 degrees the distance 2 is added to y, and at 225 degrees it gives (-√2, -√2).
TEST(GeometryBasics, PolarPoints) {
    ExpectNear3(PolarPoint(TPoint3D{1, 2, 3}, 2, 90), TPoint3D{1, 4, 3}, 1e-15);
    ExpectNear3(PolarPoint(TPoint3D{0, 0, 0}, 2, 225), TPoint3D{-std::sqrt(2.0), -std::sqrt(2.0), 0}, 1e-15);
    // The radian form turns half a circle: (1, 0, -1) moved 1 along π lands on (0, 0, -1).
    ExpectNear3(PolarPointRad(TPoint3D{1, 0, -1}, 1, kTwoPiD / 2), TPoint3D{0, 0, -1}, 1e-15);
}

TEST(GeometryBasics, IntegerPixelPoints) {
    // The second point is subtracted from the first: (5 - 1, 2 - 7).
    EXPECT_EQ(PointDiff(TPoint{5, 2}, TPoint{1, 7}), (TPoint{4, -5}));
    // dx 3 and dy 4 give 9 + 16 = 25.
    EXPECT_EQ(SqrDistanceTPoint(TPoint{1, 1}, TPoint{4, 5}), 25);
    // The full 32-bit range does not overflow.
    const TPoint lo{std::numeric_limits<int32_t>::min(), 0}, hi{std::numeric_limits<int32_t>::max(), 0};
    // The span from the smallest to the largest int32_t is 2^32 - 1, whose square only fits a
    // floating type, so the difference must be formed outside 32-bit integer arithmetic.
    EXPECT_DOUBLE_EQ(SqrDistanceTPoint(lo, hi), 4294967295.0 * 4294967295.0);
    TPoint acc{0, 0};
    // The accumulator is updated per component: the max of (0, 0) and (3, -1) is (3, 0), and the
    // min of that with (5, -4) is (3, -4).
    TPointMax(acc, TPoint{3, -1});
    EXPECT_EQ(acc, (TPoint{3, 0}));
    TPointMin(acc, TPoint{5, -4});
    EXPECT_EQ(acc, (TPoint{3, -4}));
    TPoint tl, br;
    // Each axis is sorted on its own: x values 10 and 3 and y values 2 and 8 become the top-left
    // (3, 2) and the bottom-right (10, 8).
    NormalizeRect(TPoint{10, 2}, TPoint{3, 8}, tl, br);
    EXPECT_EQ(tl, (TPoint{3, 2}));
    EXPECT_EQ(br, (TPoint{10, 8}));
}

// The angle is measured at the third point, between the rays to the first and second points, in
// degrees from 0 to 180; a first or second point on the vertex gives 0 instead of an undefined
// value.
TEST(GeometryBasics, AngleAtVertexAndCircumRadius) {
    struct Row {
        TPoint3D a, b, c;
        double angle;
    } rows[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 90}, {{1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 180},
        {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0},  {{1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}, {0, 0, 0}, 60},
        {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}, 0}, // A = C
        {{1, 1, 0}, {0, 0, 0}, {0, 0, 0}, 0}, // B = C
    };
    for (const Row& r : rows) EXPECT_NEAR(AngleAtVertex(r.a, r.b, r.c), r.angle, 1e-9);
    // Right angle at C: the radius is half the hypotenuse.
    EXPECT_NEAR(CircumRadius(TPoint3D{2, 0, 0}, TPoint3D{0, 2, 0}, TPoint3D{0, 0, 0}), std::sqrt(2.0), 1e-12);
    // Equilateral triangle of side 1: R = 1/sqrt(3).
    EXPECT_NEAR(CircumRadius(TPoint3D{0, 0, 0}, TPoint3D{1, 0, 0}, TPoint3D{0.5, std::sqrt(3.0) / 2, 0}),
                1 / std::sqrt(3.0), 1e-12);
    // Collinear points give a radius of exactly 0, not an infinite one.
    EXPECT_EQ(CircumRadius(TPoint3D{1, 0, 0}, TPoint3D{2, 0, 0}, TPoint3D{0, 0, 0}), 0); // angle 0
}

// The direction is measured in the XY plane, counter-clockwise from +x, as 0 to 360 degrees: (0,
// -1) gives 270 and (1, -1) gives 315.
TEST(GeometryBasics, VectorAngleDeg) {
    struct Row {
        TPoint3D v;
        double deg;
        double tol;
    } rows[] = {
        {{1, 0, 0}, 0, 1e-9},
        {{0, 1, 0}, 90, 1e-9},
        {{-1, 0, 0}, 180, 1e-9},
        {{0, -1, 0}, 270, 1e-9},
        {{1, 1, 0}, 45, 1e-9},
        {{1, -1, 0}, 315, 1e-9},
        {{-3, -3, 0}, 225, 1e-9},
        {{1e-9, 1e-9, 0}, 0, 0}, // all components below 1e-8: exactly 0
        {{0, 0, 0}, 0, 0},
        // A short vector is measured against (1, 0, 0); the law of cosines is coarse so close
        // to 0 degrees.
        {{2e-6, 0, 0}, 0, 1e-3},
        {{0, 2e-6, 0}, 90, 1e-6},
    };
    // Each row has its own tolerance, because the short-vector rows are coarse while the others
    // are tight.
    for (const Row& r : rows) EXPECT_NEAR(VectorAngleDeg(r.v), r.deg, r.tol) << r.v.x << " " << r.v.y;
}

// The rotation is counter-clockwise in degrees about an axis through the centre parallel to z.
TEST(GeometryBasics, RotatePointXY) {
    const TPoint3D C{2, 3, 7};
    // The point's own z offset is dropped: the result takes the centre's z.
    ExpectNear3(RotatePointXY(C, VecAdd3D(C, TPoint3D{1, 0, 5}), 90), VecAdd3D(C, TPoint3D{0, 1, 0}), 1e-12);
    ExpectNear3(RotatePointXY(C, VecAdd3D(C, TPoint3D{0, 2, 0}), 180), VecAdd3D(C, TPoint3D{0, -2, 0}),
                1e-12);
    ExpectNear3(RotatePointXY(Origin3D, TPoint3D{1, 0, 0}, 22.5),
                TPoint3D{std::cos(22.5 * kPiD / 180), std::sin(22.5 * kPiD / 180), 0}, 1e-15);
    // A point on the centre gives the centre.
    EXPECT_EQ(RotatePointXY(C, VecAdd3D(C, TPoint3D{5e-11, 0, 0}), 45), C);
    TPoint3D out{9, 9, 9};
    // The overload with an output parameter overwrites all of out, including z, which takes the
    // centre's 0; a negative angle turns clockwise, so (0, 1) becomes (1, 0).
    RotatePointXY(Origin3D, TPoint3D{0, 1, 0}, out, -90);
    ExpectNear3(out, TPoint3D{1, 0, 0}, 1e-15);
}

TEST(GeometryBasics, PerpendicularFootAndDistance) {
    const TPoint3D A{0, 0, 0}, B{4, 0, 0};
    ExpectNear3(PerpendicularFoot(TPoint3D{1, 2, 0}, A, B), TPoint3D{1, 0, 0}, 1e-15);
    // Projecting (2, 0) onto the direction (1, 1) gives t = 2 / 2 = 1, which is the point (1, 1,
    // 0).
    ExpectNear3(PerpendicularFoot(TPoint3D{2, 0, 0}, TPoint3D{0, 0, 0}, TPoint3D{1, 1, 0}), TPoint3D{1, 1, 0},
                1e-15);
    // When both line points coincide, the input point comes back unchanged.
    EXPECT_EQ(PerpendicularFoot(TPoint3D{5, 6, 7}, A, A), (TPoint3D{5, 6, 7}));
    // (1, 3, 4) is √(9 + 16) = 5 from the x axis.
    EXPECT_DOUBLE_EQ(DistanceToLine(TPoint3D{1, 3, 4}, A, B), 5);
    // A degenerate line gives 0, not the distance to A, which would be √26.
    EXPECT_DOUBLE_EQ(DistanceToLine(TPoint3D{1, 3, 4}, A, A), 0);
}

TEST(GeometryBasics, MatrixConstructorsAndProducts) {
    // The heap identity is released through FreeMatrix, which takes the pointer by reference and
    // sets it to null.
    auto heap = NewIdentityMatrix();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(*heap, IdentityMatrix4x4);
    FreeMatrix(heap);
    EXPECT_EQ(heap, nullptr);

    // The translation sits in the bottom row (m[3][0..2]), as the float conversion test shows, so
    // points are treated as row vectors multiplied on the left.
    const TMatrix4x4 T = MakeTranslation(TPoint3D{1, 2, 3});
    const TMatrix4x4 S = MakeScaling(TPoint3D{2, 3, 4});
    EXPECT_EQ(TransformPointAffine(T, TPoint3D{1, 0, 0}), (TPoint3D{2, 2, 3}));
    EXPECT_EQ(TransformPointAffine(S, TPoint3D{1, 1, 1}), (TPoint3D{2, 3, 4}));
    // A * B applies A first: translate then scale.
    EXPECT_EQ(TransformPointAffine(MatMul4x4(T, S), TPoint3D{1, 0, 0}), (TPoint3D{4, 6, 12}));
    EXPECT_EQ(TransformPointAffine(MatMul4x4(S, T), TPoint3D{1, 0, 0}), (TPoint3D{3, 2, 3}));
    // MakeRotationZ(cos t, sin t) turns clockwise by t.
    const TMatrix4x4 R = MakeRotationZ(0, 1);
    // cos 0 and sin 1 send (1, 0, 0) to (0, -1, 0).
    EXPECT_EQ(TransformPointAffine(R, TPoint3D{1, 0, 0}), (TPoint3D{0, -1, 0}));
    // MakeRotationY(c, s) maps (x, z) to (x c - z s, x s + z c).
    EXPECT_EQ(TransformPointAffine(MakeRotationY(0, 1), TPoint3D{1, 0, 2}), (TPoint3D{-2, 0, 1}));
    // The three vectors are the images of the x, y and z axes, so (1, 1, 1) maps to (0, 1, 0) +
    // (-1, 0, 0) + (0, 0, 2) = (-1, 1, 2); the homogeneous corner stays 1.
    const TMatrix4x4 Bm = MakeBasisMatrix(TPoint3D{0, 1, 0}, TPoint3D{-1, 0, 0}, TPoint3D{0, 0, 2});
    EXPECT_EQ(TransformPointAffine(Bm, TPoint3D{1, 1, 1}), (TPoint3D{-1, 1, 2}));
    EXPECT_EQ(Bm.m[3][3], 1);

    // A null operand stands for the identity: the other pointer itself is returned, and two nulls
    // return null.
    EXPECT_EQ(MatMul4x4Opt(nullptr, nullptr), nullptr);
    EXPECT_EQ(MatMul4x4Opt(&T, nullptr), &T);
    EXPECT_EQ(MatMul4x4Opt(nullptr, &S), &S);
    const TMatrix4x4* first = MatMul4x4Opt(&T, &S);
    EXPECT_EQ(*first, MatMul4x4(T, S));
    const TMatrix4x4* second = MatMul4x4Opt(&S, &T);
    // Two products come back at the same address, so each call writes into one shared buffer; a
    // caller must copy the first result before the next product overwrites it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second, MatMul4x4(S, T));
}

TEST(GeometryBasics, TransformPoint4x4HoldsSumsInSinglePrecision) {
    // Identity: each coordinate passes through a 32-bit float.
    const TPoint3D p = TransformPoint4x4(TPoint3D{0.1, 0.2, 0.3}, IdentityMatrix4x4);
    // Even the identity rounds each coordinate through float: 0.1 comes back as 0.1f widened to
    // double.
    EXPECT_EQ(p.x, static_cast<double>(0.1f));
    EXPECT_EQ(p.y, static_cast<double>(0.2f));
    EXPECT_EQ(p.z, static_cast<double>(0.3f));
    // Perspective: w = 1 + 1e-9 is 1 in single precision, so the division changes nothing.
    TMatrix4x4 M = IdentityMatrix4x4;
    // 1 + 1e-9 rounds to 1.0f, so the perspective division leaves the point exactly as it was.
    M.m[3][3] = 1 + 1e-9;
    EXPECT_EQ(TransformPoint4x4(TPoint3D{1.5, 2.25, -3}, M), (TPoint3D{1.5, 2.25, -3}));
    // w taken from z: (x, y, z) -> (x/z, y/z, 1).
    TMatrix4x4 P = IdentityMatrix4x4;
    // Setting m[2][3] makes w equal to z, and clearing m[3][3] drops the constant part: (4, 6, 2)
    // has w = 2 and becomes (2, 3, 1).
    P.m[2][3] = 1;
    P.m[3][3] = 0;
    EXPECT_EQ(TransformPoint4x4(TPoint3D{4, 6, 2}, P), (TPoint3D{2, 3, 1}));
    // Integer results are exact in float, so the translation can be checked with exact equality.
    EXPECT_EQ(TransformPoint4x4(TPoint3D{1, 2, 3}, MakeTranslation(TPoint3D{1, 1, 1})), (TPoint3D{2, 3, 4}));
}

TEST(GeometryBasics, ObjectCoordinateSystem) {
    const TPoint3D P{0.1, 0.2, 0.3};
    // Within 1e-10 of (0, 0, 1): world coordinates unchanged, exactly.
    EXPECT_EQ(OcsToWcsPoint(TPoint3D{0, 0, 1 + 5e-11}, P), P);
    EXPECT_EQ(WcsToOcsPoint(TPoint3D{0, 0, 1 + 5e-11}, P), P);

    // n is the extrusion direction and ax the expected world image of the object x axis.
    struct Row {
        TPoint3D n, ax; // ax: the image of (1, 0, 0)
    } rows[] = {
        // |Nx|, |Ny| < 1/64: auxiliary axis Y, Ax = normalise(Y x N) = normalise(1, 0, -0.01).
        {{0.01, 0.01, 1}, {1 / std::sqrt(1.0001), 0, -0.01 / std::sqrt(1.0001)}},
        // |Nx| = 1/64 is not below the limit: auxiliary axis Z, Ax = normalise(Z x N) = (0, 1, 0).
        {{0.015625, 0, 1}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}},
    };
    // The tolerance allows for the float precision the conversion runs in.
    for (const Row& r : rows) ExpectNear3(OcsToWcsPoint(r.n, TPoint3D{1, 0, 0}), r.ax, 1e-7, "Ax");
    // N = (0, 0, -1): Ax = (-1, 0, 0), Ay = (0, 1, 0): (1, 2, 3) -> -Ax... = (-1, 2, -3).
    EXPECT_EQ(OcsToWcsPoint(TPoint3D{0, 0, -1}, TPoint3D{1, 2, 3}), (TPoint3D{-1, 2, -3}));

    // Round trip within single-precision accuracy.
    for (const TPoint3D& n :
         {TPoint3D{0.3, -0.4, 0.866}, TPoint3D{0, 0, -1}, TPoint3D{1, 0, 0}, TPoint3D{0.01, 0.01, 1}}) {
        // The components are binary fractions, exact in float, so only the conversion itself adds
        // error.
        const TPoint3D q{12.5, -40.25, 3.75};
        ExpectNear3(WcsToOcsPoint(n, OcsToWcsPoint(n, q)), q, 1e-4, "round trip");
    }

    TPoint3D out, in;
    TMatrix4x4 inv, fwd;
    // For N = (0, 0, -1) the mapping is its own inverse: (-1, 2, -3) returns to (1, 2, 3), and
    // both matrices carry -1 in m[0][0].
    WcsToOcsPointEx(TPoint3D{0, 0, -1}, TPoint3D{-1, 2, -3}, out, inv, fwd);
    ExpectNear3(out, TPoint3D{1, 2, 3}, 1e-6);
    EXPECT_EQ(fwd.m[0][0], -1);
    EXPECT_EQ(inv.m[0][0], -1);

    // A zero direction gives a matrix that cannot be inverted: identity both ways, P returned.
    WcsToOcsPointEx(TPoint3D{0, 0, 0}, P, out, inv, fwd);
    EXPECT_EQ(out, P);
    EXPECT_EQ(inv, IdentityMatrix4x4);
    EXPECT_EQ(fwd, IdentityMatrix4x4);
    // A determinant below the scene graph's epsilon inverts to the identity.
    WcsToOcsPointEx(TPoint3D{0, 0, 1e-45}, TPoint3D{1.5, 2, 3}, in, inv, fwd);
    EXPECT_EQ(inv, IdentityMatrix4x4);
    // The point passes through unchanged as well.
    EXPECT_EQ(in, (TPoint3D{1.5, 2, 3}));
}

TEST(GeometryBasics, BoxCorners) {
    const TPoint3D A{1, 2, 3}, B{-1, -2, -3};
    // Corner i takes x from A when bit 0 of i is set, y when bit 1 is set and z when bit 2 is set,
    // and takes B's value otherwise; the checks of entries 0, 1, 2, 4 and 7 pin this order.
    const TPointList c = BoxCorners(A, B);
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], B);
    EXPECT_EQ(c[7], A);
    EXPECT_EQ(c[1], (TPoint3D{1, -2, -3}));
    EXPECT_EQ(c[2], (TPoint3D{-1, 2, -3}));
    EXPECT_EQ(c[4], (TPoint3D{-1, -2, 3}));
    // The matrix is applied to each corner in the same order, so a shift of 10 along x moves the
    // low corner to x = 9 and the high corner to x = 11.
    const TPointList t = TransformedBoxCorners(A, B, MakeTranslation(TPoint3D{10, 0, 0}));
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[0], (TPoint3D{9, -2, -3}));
    EXPECT_EQ(t[7], (TPoint3D{11, 2, 3}));
}

TEST(GeometryBasics, Extents) {
    TCAD_ViewDimensions E;
    // A default extent starts with every minimum and maximum at 0.
    EXPECT_EQ(E.X.Min, 0);
    EXPECT_EQ(E.Z.Max, 0);
    // The maxima come first, then the minima, and SetRange also takes the maximum first.
    E.SetExtents(200, 200, 200, -200, -200, -200);
    for (const TCAD_ViewDimension* d : {&E.X, &E.Y, &E.Z}) {
        EXPECT_EQ(d->Min, -200);
        EXPECT_EQ(d->Max, 200);
    }
    TCAD_ViewDimension d;
    d.SetRange(5, -1); // maximum first
    EXPECT_EQ(d.Max, 5);
    EXPECT_EQ(d.Min, -1);
    E.X.Assign(d);
    // SetExtents replaces the X range just assigned, so the corners come from (1, 2, 3) and (-1,
    // -2, -3).
    E.SetExtents(1, 2, 3, -1, -2, -3);
    TCAD_ViewDimensions copy;
    copy.Assign(E);
    // ExtentsCorners uses the same bit order as BoxCorners: entry 6 takes y and z from the maxima
    // and x from the minimum.
    const TPointList c = ExtentsCorners(copy);
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0], (TPoint3D{-1, -2, -3}));
    EXPECT_EQ(c[1], (TPoint3D{1, -2, -3}));
    EXPECT_EQ(c[6], (TPoint3D{-1, 2, 3}));
    EXPECT_EQ(c[7], (TPoint3D{1, 2, 3}));
}

TEST(GeometryBasics, ExtentsFitScale) {
    // A projection that takes x and y as pixels.
    const TToScreenFunc flat = [](const TPoint3D& p, const TMatrix4x4&, TPoint& px) {
        // Flooring sends 0 and 0.5 to the same pixel column, which produces the row with a single
        // pixel column.
        px = TPoint{static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y))};
    };
    struct Row {
        double maxX, maxY, minX, minY;
        int w, h;
        double scale;
    } rows[] = {
        {100, 50, -100, -50, 400, 300, 0.95 * 2},   // 400/200 = 2, 300/100 = 3
        {100, 50, -100, -50, 400, 600, 0.95 * 2},   // 2 and 6
        {100, 50, -100, -50, 100, 300, 0.95 * 0.5}, // 0.5 and 3
        {0.5, 50, 0, -50, 400, 300, 0.95 * 1},      // one pixel column: scaleX 1, scaleY 3
        {0, 0, 0, 0, 400, 300, 1},                  // empty extents
    };
    // The z range of ±10 does not affect the flat projection, so only the x and y spans matter;
    // the expected scale is 0.95 times the smaller of the two window-to-span ratios.
    for (const Row& r : rows) {
        TCAD_ViewDimensions E;
        E.SetExtents(r.maxX, r.maxY, 10, r.minX, r.minY, -10);
        EXPECT_NEAR(ExtentsFitScale(E, r.w, r.h, IdentityMatrix4x4, flat), r.scale, 1e-12)
            << r.maxX << " " << r.w;
    }
    TCAD_ViewDimensions E;
    E.SetExtents(100, 100, 0, -100, -100, 0);
    // Without a projection function the scale is exactly 1.
    EXPECT_EQ(ExtentsFitScale(E, 400, 300, IdentityMatrix4x4, TToScreenFunc{}), 1.0);
}

TEST(GeometryBasics, ExtentsSceneScale) {
    struct Row {
        double xr, yr, w, h, scale;
    } rows[] = {
        {200, 100, 400, 100, 100.0 / (100 * 4)}, // wider window: 100 / (Yr * W/H)
        {200, 100, 100, 400, 100.0 / (200 * 4)}, // taller: 100 / (Xr * H/W)
        {200, 100, 300, 150, 100.0 / (100 * 2)}, // W = Xr*H/Yr exactly: first rule
        {0, 0, 300, 150, 1},
    };
    for (const Row& r : rows) {
        TCAD_ViewDimensions E;
        // The extents are centred on the origin, so xr and yr are the full spans; zero spans give
        // a scale of 1.
        E.SetExtents(r.xr / 2, r.yr / 2, 0, -r.xr / 2, -r.yr / 2, 0);
        EXPECT_NEAR(ExtentsSceneScale(E, r.w, r.h), r.scale, 1e-15) << r.xr << " " << r.w;
    }
}

TEST(GeometryBasics, SceneGraphConversions) {
    TMatrix4x4 M = MakeTranslation(TPoint3D{0.1, 2, 3});
    M.m[0][1] = 0.7;
    const TMatrix4f f = Mat4dToMat4f(M);
    // Translation x is stored in m[3][0], and narrowing to float turns 0.1 into 0.1f.
    EXPECT_EQ(f.m[3][0], 0.1f);
    EXPECT_EQ(f.m[0][1], 0.7f);
    const TMatrix4x4 back = Mat4fToMat4d(f);
    // Converting back widens 0.1f but does not restore 0.1, while 2 survives exactly.
    EXPECT_EQ(back.m[3][0], static_cast<double>(0.1f));
    EXPECT_EQ(back.m[3][1], 2);
    // The GL array is laid out row by row without transposing, so m[i][j] lands at index 4i + j,
    // and it keeps double values: entry 12 is exactly 0.1.
    const auto gl = Mat4dToGL(M);
    EXPECT_EQ(gl[12], 0.1); // translation x where glMultMatrixd reads it
    EXPECT_EQ(gl[1], 0.7);
    EXPECT_EQ(gl[15], 1);
    EXPECT_EQ(VecDToVecF(TPoint3D{0.1, 1, -2}), (TAffineVectorF{0.1f, 1, -2}));
    EXPECT_EQ(VecFToVecD(TAffineVectorF{0.5f, 1, -2}), (TPoint3D{0.5, 1, -2}));
}

TEST(GeometryBasics, SinglePrecisionInversion) {
    // The matrix scales first and then translates; its inverse translates by the negated offsets
    // first and then scales by the reciprocals.
    TMatrix4f m = Mat4dToMat4f(MatMul4x4(MakeScaling(TPoint3D{2, 4, 8}), MakeTranslation(TPoint3D{1, 2, 3})));
    ASSERT_TRUE(InvertMatrix4f(m));
    const TMatrix4x4 expected =
        MatMul4x4(MakeTranslation(TPoint3D{-1, -2, -3}), MakeScaling(TPoint3D{0.5, 0.25, 0.125}));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-6) << i << j;
    TMatrix4f singular{}; // all zero
    // An all-zero matrix still reports success, and it is replaced by the identity.
    ASSERT_TRUE(InvertMatrix4f(singular));
    EXPECT_EQ(singular, Mat4dToMat4f(IdentityMatrix4x4));
}

TEST(GeometryBasics, SharedTextsAndVersionCode) {
    // The texts are compared word for word, so any change to their wording must be made here as
    // well; the version code reads -1 both through the getter and through the variable.
    EXPECT_EQ(SNotEnoughMemory, "Not enought memory");
    EXPECT_EQ(SStandard, "Standard");
    EXPECT_EQ(SInvalidLayerName, "Invalid layer name");
    EXPECT_EQ(SModelSpace, "Modellbereich");
    EXPECT_EQ(GetWindowsVersionCode(), -1);
    EXPECT_EQ(WindowsVersionCode, -1);
}
