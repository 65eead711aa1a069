#pragma once
// Intersection primitives on points, vectors and radii: lines, circles, circular arcs (given by
// angles or as bulge arcs by their end points) and planes. Every routine is a free function
// without state; points are appended to the caller's list in world coordinates. No routine
// appends a point that is not finite: degenerate input yields no point.
//
// A circle or arc is given by its centre in the object coordinate system (OCS) of its normal N,
// its normal and its radius; it lies in the plane z = centre.z of that OCS.

#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"

// A circular arc: the circle plus its counter-clockwise end points S and E in the OCS. An arc
// by angles has S and E on the circle at the start and end angle; a bulge arc has its two
// vertices in the order of its sense.
struct TIntersectArc {
    TPoint3D Centre; // OCS
    TPoint3D Normal{0, 0, 1};
    double Radius = 0;
    TPoint3D S; // OCS, counter-clockwise start
    TPoint3D E; // OCS, counter-clockwise end
};

// The arc by its angles (radians, counter-clockwise).
TIntersectArc MakeAngleArc(const TPoint3D& Centre, const TPoint3D& Normal, double Radius, double StartAngle,
                           double EndAngle);
// The bulge arc from V1 to V2 (OCS), counter-clockwise from V1 to V2 when CounterClockwise.
TIntersectArc MakeChordArc(const TPoint3D& Centre, const TPoint3D& Normal, double Radius, const TPoint3D& V1,
                           const TPoint3D& V2, bool CounterClockwise);

// A.x * B.y - B.x * A.y.
double CrossXY(const TPoint3D& A, const TPoint3D& B);
// The point where the line through P along D reaches z = H; false when it runs parallel.
bool LineElevationPoint(const TPoint3D& P, const TPoint3D& D, double H, TPoint3D& Point);
// Closest approach of the lines P1->P2 and Q1->Q2; true when they meet. Point lies on the first
// line; s and t are the parameters on P1->P2 and Q1->Q2. Bounded: both must lie in the segments.
bool LineLineClosest(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q1, const TPoint3D& Q2,
                     bool Bounded, TPoint3D& Point, double& s, double& t);
bool SegmentSegmentPoint(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q1, const TPoint3D& Q2,
                         bool Bounded, TPoint3D& Point);
// The line P0 + t * D (a segment t in 0..1 when Bounded) against a circle; true when a point was
// added.
bool LineCirclePoints(const TPoint3D& P0, const TPoint3D& D, const TPoint3D& C, double R, const TPoint3D& N,
                      bool Bounded, TPoint3DList& List);
// As LineCirclePoints, then every point of the list that is not on the arc is removed; true when
// the list holds points afterwards.
bool LineArcPoints(const TPoint3D& P0, const TPoint3D& D, const TPoint3D& C, double R, const TPoint3D& N,
                   double StartAngle, double EndAngle, bool Bounded, TPoint3DList& List);
bool LineChordArcPoints(const TPoint3D& P0, const TPoint3D& D, const TIntersectArc& Arc, bool Bounded,
                        TPoint3DList& List);
// The line in which the planes N1.X = d1 and N2.X = d2 meet; false for equal normals.
bool PlanePlaneLine(const TPoint3D& N1, double d1, const TPoint3D& N2, double d2, TPoint3D& Direction,
                    TPoint3D& Point);
bool CircleCirclePoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TPoint3D& C2,
                        const TPoint3D& N2, double R2, TPoint3DList& List);
// Circle 1 against the arc (by angles or bulge); true when the list holds points afterwards.
bool CircleArcPoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TIntersectArc& Arc,
                     TPoint3DList& List);
bool CircleChordArcPoints(const TPoint3D& C1, const TPoint3D& N1, double R1, const TIntersectArc& Arc,
                          TPoint3DList& List);
// Two arcs; true when points were added.
bool ArcArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List);
bool ArcChordArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List);
bool ChordArcChordArcPoints(const TIntersectArc& A1, const TIntersectArc& A2, TPoint3DList& List);
// The unbounded line A->B against the closed polygon's edges (the list is cleared first).
bool LinePolygonPoints(const TPoint3D& A, const TPoint3D& B, const TPointList& Polygon, TPoint3DList& List);
// The unbounded line P1->P2 against the ray from Q along Direction.
bool LineRayPoint(const TPoint3D& P1, const TPoint3D& P2, const TPoint3D& Q, const TPoint3D& Direction,
                  TPoint3D& Point);
