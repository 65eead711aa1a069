/*
 * Turns NURBS definitions into polylines and computes the control points of an interpolating
 * cubic. Without fit points, SamplePoints evaluates the rational curve through Cox-de Boor basis
 * functions, and Refine halves parameter spans until each midpoint lies within Tol of its chord.
 * With fit points, CurvePoints turns each span between neighbouring fit points into a cubic Bezier
 * piece whose inner points are blended from the control points by knot intervals, and
 * SubdivideBezier flattens that piece by de Casteljau halving. CubicInterpolationControlPoints
 * solves for the inner control points of a C2 cubic through the fit points, one axis at a time.
 */
#include "geometry/CADNurbs.h"

#include "geometry/DoubleMatrix.h"

#include <cmath>

namespace {

// Deepest halving of one span: a curve with a jump never becomes flat.
constexpr int kMaxRefineDepth = 40;

// Returns the midpoint of A and B, which is the only split de Casteljau halving at t = 1/2 needs.
TPoint3D Lerp(const TPoint3D& A, const TPoint3D& B) {
    return {(A.x + B.x) / 2, (A.y + B.y) / 2, (A.z + B.z) / 2};
}

// Every caller passes s = a + b, so the result is the weighted average of A and B.
TPoint3D Combine(double a, const TPoint3D& A, double b, const TPoint3D& B, double s) {
    return {(a * A.x + b * B.x) / s, (a * A.y + b * B.y) / s, (a * A.z + b * B.z) / s};
}

TPoint3D Xyz(const TPoint4D& P) {
    return {P.x, P.y, P.z};
}

// Knot interval k of a cubic through N + 1 fit points: Knots[k + Order] - Knots[k + Order - 1]
// for 0 <= k <= N - 1, otherwise 0.
double Interval(const TDoubleArray& Knots, int32_t Order, int32_t N, int32_t k) {
    // An out-of-range k gives 0, so alpha(1) reads Dl(-1) as zero and gamma(n) reads Dl(N) as
    // zero, and neither reads outside the knots.
    if (k < 0 || k > N - 1) return 0;
    return Knots[static_cast<size_t>(k + Order)] - Knots[static_cast<size_t>(k + Order - 1)];
}

void SubdivideBezier(const TPoint3D& B0, const TPoint3D& B1, const TPoint3D& B2, const TPoint3D& B3,
                     double Tol, TPoint3DList& Result, int Depth) {
    const TPoint3D a = Lerp(B0, B1), b = Lerp(B1, B2), c = Lerp(B2, B3);
    const TPoint3D d = Lerp(a, b), e = Lerp(b, c);
    const TPoint3D m = Lerp(d, e);
    // Written as !(d > Tol) so that a NaN distance also stops the split.
    if (!(FlatnessDistance(m, B0, B3) > Tol) || Depth >= kMaxRefineDepth) return;
    // Left half, then m, then right half keeps the appended points in curve order. B0 and B3 are
    // added by the caller.
    SubdivideBezier(B0, a, d, m, Tol, Result, Depth + 1);
    Result.Add(m);
    SubdivideBezier(m, e, c, B3, Tol, Result, Depth + 1);
}

} // namespace

void TNurbsControlList::GetItem(int32_t Index, TPoint4D& P) const {
    if (Index >= 0 && Index < Count()) P = Items[static_cast<size_t>(Index)];
}

double TNurbsKnotList::GetKnot(int32_t Index) const {
    return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)] : 0;
}

double FlatnessDistance(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B) {
    if (PointsEqual3D(A, B, kCoincidenceEps)) return Distance3D(P, A);
    return DistanceToLine(P, A, B);
}

bool TNurbs::IsConsistent() const {
    return Order >= 1 && Knots.Count() >= ControlPoints.Count() + Order;
}

double TNurbs::Basis(int32_t i, int32_t p, double t) const {
    const auto& u = Knots.Items;
    // The recursion reads u[i + p + 1], so indices past the knots count as a zero basis function.
    if (i < 0 || static_cast<size_t>(i + p + 1) >= u.size()) return 0;
    // The span is half-open, so at t equal to the last knot every degree-0 function is 0 and
    // Evaluate falls back to the origin.
    if (p == 0) return (u[i] <= t && t < u[i + 1]) ? 1.0 : 0.0;
    double r = 0;
    const double d1 = u[i + p] - u[i];
    if (d1 != 0) r += (t - u[i]) / d1 * Basis(i, p - 1, t);
    const double d2 = u[i + p + 1] - u[i + 1];
    if (d2 != 0) r += (u[i + p + 1] - t) / d2 * Basis(i + 1, p - 1, t);
    return r;
}

TPoint3D TNurbs::Evaluate(double t) const {
    const int32_t p = Order - 1;
    double sx = 0, sy = 0, sz = 0, sw = 0;
    for (int32_t i = 0; i < ControlPoints.Count(); ++i) {
        const TPoint4D& c = ControlPoints.Items[static_cast<size_t>(i)];
        // Each term is weighted by c.w and the sum sw divides at the end, which gives the rational
        // curve.
        const double b = Basis(i, p, t) * c.w;
        sx += b * c.x;
        sy += b * c.y;
        sz += b * c.z;
        sw += b;
    }
    if (sw == 0) return {0, 0, 0};
    return {sx / sw, sy / sw, sz / sw};
}

void TNurbs::Refine(const TPoint3D& A, const TPoint3D& B, double ta, double tb, double Tol,
                    TPointList& Points, int Depth) const {
    const double tm = (ta + tb) / 2;
    const TPoint3D M = Evaluate(tm);
    if (!(FlatnessDistance(M, A, B) > Tol) || Depth >= kMaxRefineDepth) return;
    Refine(A, M, ta, tm, Tol, Points, Depth + 1);
    Points.push_back(M);
    Refine(M, B, tm, tb, Tol, Points, Depth + 1);
}

void TNurbs::SamplePoints(TPointList& Points, double Tol) const {
    if (Knots.Count() == 0 || !IsConsistent()) return;
    const double t0 = Knots.Items.front();
    // Sampling stops Tol short of the last knot because the half-open basis makes Evaluate return
    // (0, 0, 0) at the last knot itself.
    const double t1 = Knots.Items.back() - Tol;
    const TPoint3D P0 = Evaluate(t0);
    Points.push_back(P0);
    const TPoint3D P1 = Evaluate(t1);
    // Refine adds only interior points, so pushing P0 before it and P1 after it keeps the list in
    // order.
    Refine(P0, P1, t0, t1, Tol, Points, 0);
    Points.push_back(P1);
}

void TNurbs::CurvePoints(const TPointList& Fit, TPoint3DList& Result, double Tol) const {
    if (Fit.size() < 2) {
        TPointList sampled;
        // This branch uses its own tolerance of 0.001 and ignores Tol.
        SamplePoints(sampled, 0.001);
        for (const TPoint3D& p : sampled) Result.Add(p);
        return;
    }
    const int32_t N = static_cast<int32_t>(Fit.size()) - 1;
    // D[0..N] = control points 1..N+1; the intervals read Knots[Order - 1 .. N + Order - 1].
    if (Order < 1 || ControlPoints.Count() < N + 2 || Knots.Count() < N + Order) return;
    const TDoubleArray& u = Knots.Items;
    // D(j) is control point j + 1 without its weight. Control point 0 is not used by the Bezier
    // form.
    auto D = [&](int32_t j) { return Xyz(ControlPoints.Items[static_cast<size_t>(j + 1)]); };
    auto Dl = [&](int32_t k) { return Interval(u, Order, N, k); };
    for (int32_t i = 0; i < N; ++i) {
        const TPoint3D B0 = Fit[static_cast<size_t>(i)];
        const TPoint3D B3 = Fit[static_cast<size_t>(i + 1)];
        TPoint3D B1, B2;
        // The first piece starts its tangent at D(0) and the last ends it at D(N). With all
        // intervals equal to 1, an interior piece gets B1 = (2 D(i) + D(i+1)) / 3 and B2 = (D(i) +
        // 2 D(i+1)) / 3.
        if (i == 0) {
            B1 = D(0);
        } else if (i == N - 1) {
            const double s = Dl(N - 2) + Dl(N - 1);
            // A near-zero interval sum comes from coincident knots. Dividing by it would blow up,
            // so the control point itself is used instead.
            B1 = std::fabs(s) <= 1e-8 ? D(N) : Combine(Dl(N - 1), D(N - 1), Dl(N - 2), D(N), s);
        } else {
            const double s = Dl(i - 1) + Dl(i) + Dl(i + 1);
            B1 = std::fabs(s) <= 1e-8 ? D(i) : Combine(Dl(i) + Dl(i + 1), D(i), Dl(i - 1), D(i + 1), s);
        }
        if (i == N - 1) {
            B2 = D(N);
        } else if (i == 0) {
            const double s = Dl(0) + Dl(1);
            B2 = std::fabs(s) <= 1e-8 ? D(0) : Combine(Dl(0), D(1), Dl(1), D(0), s);
        } else {
            const double s = Dl(i - 1) + Dl(i) + Dl(i + 1);
            B2 = std::fabs(s) <= 1e-8 ? D(i) : Combine(Dl(i + 1), D(i), Dl(i - 1) + Dl(i), D(i + 1), s);
        }
        Result.Add(B0);
        // A piece whose control polygon has almost no length is not subdivided, so only its B0 is
        // kept.
        if (Distance3D(B1, B0) + Distance3D(B2, B1) + Distance3D(B3, B2) > 1e-10)
            SubdivideBezier(B0, B1, B2, B3, Tol, Result, 0);
    }
    // Each piece adds only its start point, so the final fit point is added once here.
    Result.Add(Fit.back());
}

void NurbsCurvePoints(const TPointList& Fit, const TPointList4D& Control, const TDoubleArray& Knots,
                      TPoint3DList& Result, double Tol, int32_t Degree) {
    TNurbs nurbs;
    nurbs.SetOrder(Degree + 1);
    nurbs.ControlPoints.Assign(Control);
    nurbs.Knots.Assign(Knots);
    if (!nurbs.IsConsistent()) return;
    // With fit points, the Bezier form reads control points 1..N+1, so at least Fit.size() + 1 of
    // them are needed.
    if (Fit.size() >= 2 && Control.size() < Fit.size() + 1) return;
    nurbs.CurvePoints(Fit, Result, Tol);
}

bool CubicInterpolationControlPoints(TPointList4D& Control, const TPointList& Fit, const TDoubleArray& Knots,
                                     const TPoint3D& StartTangent, const TPoint3D& EndTangent,
                                     TPointList4D& Result) {
    if (Fit.size() < 2) return false;
    const int32_t N = static_cast<int32_t>(Fit.size()) - 1;
    if (Control.size() < static_cast<size_t>(N + 3) || Knots.size() < static_cast<size_t>(N + 4))
        return false;
    auto Dl = [&](int32_t k) { return Interval(Knots, 4, N, k); };
    auto setXyz = [&](int32_t i, const TPoint3D& P) {
        TPoint4D& c = Control[static_cast<size_t>(i)];
        c.x = P.x;
        c.y = P.y;
        c.z = P.z;
    };
    const TPoint3D x0 = Fit.front(), xN = Fit.back();
    // The end controls sit at x0 + T * Dl(0) / 3 and xN + T * Dl(N-1) / 3, one third of the span
    // along the tangent. With N = 1, only these two entries are written.
    setXyz(1, VecAdd3D(x0, VecScale(StartTangent, Dl(0) / 3)));
    setXyz(N + 1, VecAdd3D(xN, VecScale(EndTangent, Dl(N - 1) / 3)));
    if (N == 2) {
        const double s = Dl(0) + Dl(1);
        // Example with Dl(0) = Dl(1) = 1: s = 2, den = 1 and a = c = 0.5, so C2 = 2 x1 - 0.5 C1 -
        // 0.5 C3.
        const double den = s == 0 ? 0 : 2 * Dl(0) * Dl(1) / s;
        if (std::fabs(s) <= 1e-10 || den == 0) {
            setXyz(2, Fit[1]);
        } else {
            const TPoint3D C1 = Xyz(Control[1]), C3 = Xyz(Control[3]), x1 = Fit[1];
            const double a = Dl(1) * Dl(1) / s, c = Dl(0) * Dl(0) / s;
            setXyz(2, {(s * x1.x - a * C1.x - c * C3.x) / den, (s * x1.y - a * C1.y - c * C3.y) / den,
                       (s * x1.z - a * C1.z - c * C3.z) / den});
        }
    } else if (N > 2) {
        const int32_t n = N - 1;
        // These are the bands of the tridiagonal system. Each one falls back on Interval's 0 at
        // the ends.
        auto alpha = [&](int32_t i) { return Dl(i) * Dl(i) / (Dl(i - 2) + Dl(i - 1) + Dl(i)); };
        auto gamma = [&](int32_t i) { return Dl(i - 1) * Dl(i - 1) / (Dl(i - 1) + Dl(i) + Dl(i + 1)); };
        auto beta = [&](int32_t i) {
            return Dl(i) * (Dl(i - 2) + Dl(i - 1)) / (Dl(i - 2) + Dl(i - 1) + Dl(i)) +
                   Dl(i - 1) * (Dl(i) + Dl(i + 1)) / (Dl(i - 1) + Dl(i) + Dl(i + 1));
        };
        // There are n = N - 1 unknowns, for controls 2..N. The matrix entries are set with 1-based
        // indices.
        TMatrix A(n, n);
        for (int32_t i = 1; i <= n; ++i) {
            if (i > 1) A.SetItem(i - 1, i, alpha(i));
            A.SetItem(i, i, beta(i));
            if (i < n) A.SetItem(i + 1, i, gamma(i));
        }
        const TPoint3D C1 = Xyz(Control[1]), CN1 = Xyz(Control[static_cast<size_t>(N + 1)]);
        std::vector<TPoint3D> d(static_cast<size_t>(n));
        for (int axis = 0; axis < 3; ++axis) {
            auto coord = [axis](const TPoint3D& P) { return axis == 0 ? P.x : axis == 1 ? P.y : P.z; };
            TMatrix B(1, n);
            for (int32_t i = 1; i <= n; ++i) {
                // The right side of row i is the fit point x_i scaled by the sum of its two
                // neighbouring intervals.
                double r = (Dl(i - 1) + Dl(i)) * coord(Fit[static_cast<size_t>(i)]);
                // The known end controls C1 and C(N+1) are moved from the left side to the right.
                if (i == 1) r -= alpha(1) * coord(C1);
                if (i == n) r -= gamma(n) * coord(CN1);
                B.SetItem(1, i, r);
            }
            TMatrix work(0, 0);
            // work is refilled from A for each axis, so every solve starts from the same
            // coefficients.
            work.Assign(A);
            TMatrix X(0, 0);
            work.Solve(B, X);
            for (int32_t i = 0; i < n; ++i) {
                double& target = axis == 0 ? d[i].x : axis == 1 ? d[i].y : d[i].z;
                target = X.Items[0][static_cast<size_t>(i)];
            }
        }
        for (int32_t i = 0; i < n; ++i) setXyz(i + 2, d[static_cast<size_t>(i)]);
    }
    // Weights are never touched, and neither are entries 0 and N+2.
    Result = Control;
    return true;
}
