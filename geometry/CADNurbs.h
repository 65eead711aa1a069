#pragma once
// NURBS curves and cubic interpolation: evaluation of a NURBS curve into a flattened point list,
// the Bezier form of a cubic spline through fit points, and the inner control points of a C2
// cubic spline through fit points with given end tangents.
//
// Definitions whose counts do not fit together (fewer knots than control points + order, fewer
// control points than fit points + 1) give no curve: nothing is appended.

#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"

#include <cstdint>
#include <vector>

// Control points (x, y, z, weight) of a curve.
class TNurbsControlList {
public:
    std::vector<TPoint4D> Items;
    void Assign(const TPointList4D& Points) { Items = Points; }
    // P is left unchanged for an index outside the list.
    void GetItem(int32_t Index, TPoint4D& P) const;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear() { Items.clear(); }
};

// Knot vector of a curve.
class TNurbsKnotList {
public:
    std::vector<double> Items;
    void Assign(const TDoubleArray& Knots) { Items = Knots; }
    // 0 for an index outside the list.
    double GetKnot(int32_t Index) const;
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear() { Items.clear(); }
};

class TNurbs {
public:
    int32_t Order = 4; // degree + 1
    TNurbsControlList ControlPoints;
    TNurbsKnotList Knots;

    void SetOrder(int32_t n) { Order = n; }
    // True when the knots and control points are enough for the order (and the order is at
    // least 1): every basis function of every control point can be evaluated.
    bool IsConsistent() const;
    // B-spline basis function N(i, p) at t (Cox-de Boor); terms with a zero denominator count 0.
    double Basis(int32_t i, int32_t p, double t) const;
    // The curve point at t; (0, 0, 0) where every weighted basis value is 0.
    TPoint3D Evaluate(double t) const;
    // Appends the curve from the first knot to the last knot - Tol, flattened to Tol.
    void SamplePoints(TPointList& Points, double Tol) const;
    // Appends the flattened curve: with fewer than two fit points the sampled NURBS curve (Tol
    // 0.001), otherwise the cubic Bezier pieces through the fit points.
    void CurvePoints(const TPointList& Fit, TPoint3DList& Result, double Tol) const;

private:
    void Refine(const TPoint3D& A, const TPoint3D& B, double ta, double tb, double Tol, TPointList& Points,
                int Depth) const;
};

// Distance of P from the line AB, or from A when A and B coincide (a closed piece).
double FlatnessDistance(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B);

// Appends the curve of the definition to Result (not cleared first).
void NurbsCurvePoints(const TPointList& Fit, const TPointList4D& Control, const TDoubleArray& Knots,
                      TPoint3DList& Result, double Tol, int32_t Degree);

// Writes the entries 1..N+1 (x, y, z) of Control for the fit points x[0..N] and their knots
// (Control must hold N + 3 points, Knots at least N + 4), then Result := Control. False (Control
// and Result unchanged) when the counts do not fit. A zero pivot throws EMatrixMathError.
bool CubicInterpolationControlPoints(TPointList4D& Control, const TPointList& Fit, const TDoubleArray& Knots,
                                     const TPoint3D& StartTangent, const TPoint3D& EndTangent,
                                     TPointList4D& Result);
