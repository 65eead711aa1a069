#pragma once
// Polygon and arc utilities: circles, arcs, elliptical arcs and bulge segments as point
// sequences, and the point, segment and polygon tests of the hit tests. All in the XY plane;
// angles in radians unless said. "Rounded" is to the nearest integer, halves to even.

#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"

#include <cstdint>

// Segments + 1 points about the origin, point i at angle i * (2*pi / Segments); the last
// repeats the first. With 0 segments the single point (Radius, 0, 0).
void MakeCirclePolygon(uint8_t Segments, TPointList& Points, double Radius);
// MakeCirclePolygon moved to Centre (any positive segment count).
void MakeCirclePolygonAt(const TPoint3D& Centre, int32_t Segments, TPointList& Points, double Radius);
// MakeCirclePolygon with Radius = Diameter / 2.
void MakeCirclePolygonD(uint8_t Segments, TPointList& Points, double Diameter);

// The names under which the project model and the calculation call the circle polygons.
inline void CirclePolygonAt(const TPoint3D& Centre, int32_t Segments, TPointList& Points, double Radius) {
    MakeCirclePolygonAt(Centre, Segments, Points, Radius);
}
inline void RegularPolygon(uint8_t Corners, TPointList& Points, double Diameter) {
    MakeCirclePolygonD(Corners, Points, Diameter);
}

// Points of the counter-clockwise arc from Start to End about the origin (32 for a full
// circle, at least 4). A sweep that is not finite or too long to count gives no points.
TPoint3DList ArcPoints(double Radius, double Start, double End);
TPoint3DList ArcPointsAt(const TPoint3D& Centre, double Radius, double Start, double End);
// Points from Start to End without wrapping (a negative sweep runs clockwise), moved to Centre.
TPoint3DList CentredArcPoints(const TPoint3D& Centre, double Radius, double Start, double End);
// Elliptical arc about the origin with major semi-axis MajorAxis and minor semi-axis
// Ratio * |MajorAxis|, for the ellipse parameter from Start to End.
void EllipseArcPoints(const TPoint3D& MajorAxis, TPointList& Points, double Ratio, double Start, double End);
void EllipseArcPointsAt(const TPoint3D& Centre, const TPoint3D& MajorAxis, TPointList& Points, double Ratio,
                        double Start, double End);
// Centre and radius of the arc from P1 to P2 with the DXF bulge (positive = counter-clockwise);
// Bulge 0 writes nothing.
void ArcFromBulge(const TPoint3D& P1, const TPoint3D& P2, TPoint3D& Centre, double Bulge, double& Radius);
// Directions of P1 (start) and P2 (end) seen from Centre, in [0, 2*pi); EndAngle is raised by
// 2*pi when below StartAngle.
void ArcAnglesFromCentre(const TPoint3D& Centre, const TPoint3D& P1, const TPoint3D& P2, double& EndAngle,
                         double& StartAngle);
// Outline of a polyline with bulges; Bulges may be null. Bit 0 of Flags closes the outline.
// A bulge missing at the end of a short Bulges array counts as 0.
TPoint3DList BulgeOutline(const TPointList& Vertices, const TBulgelist* Bulges, int32_t Flags);

// True when P lies in the rectangle of the two corners (sorted), edges included.
bool PointInRectPixels(const TPoint& P, const TPoint& R1, const TPoint& R2);
// True when A and B both lie in the rectangle, left/top edges included, right/bottom excluded.
bool SegmentInRect(const TPoint& A, const TPoint& B, const TPoint& TopLeft, const TPoint& BottomRight);
// True when the segment's carrying line crosses the rectangle within the overlapping ranges.
bool SegmentCrossesRect(const TPoint& A, const TPoint& B, const TPoint& R1, const TPoint& R2);
bool PointInBox2D(const TPoint2D& P, const TBox2D& Box);
// Even-odd rule, the polygon closed implicitly.
bool PointInPolygon2D(const TPoint2D& P, const TPointList& Polygon);
// True when P lies strictly left of the directed line A->B; false when any z is not 0.
bool PointLeftOfLine(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B);
