#include "project/PlateOutline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/CADPolygons.h"
#include "project/LayoutCodes.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;
// Largest coordinate magnitude of a device polygon (27 bits).
constexpr double kDeviceLimit = 134217727.0;

using TVertex = TOutlineRingTest::TVertex;

void TurnAll(TPointList& points, double angleDeg) {
    for (TPoint3D& p : points) {
        TPoint3D turned;
        RotatePointXY(Origin3D, p, turned, angleDeg);
        p = turned;
    }
}

// Ellipse points as EllipseArcPoints gives them for the axis (0, H/2) and the ratio W/H, worked
// out directly: point k is (-W/2 cos t, -H/2 sin t) with t = -pi/2 + k * 2pi/31.
void FlatEllipse(TPointList& points, double width, double height) {
    points.resize(32);
    for (int k = 0; k < 32; ++k) {
        const double t = -kPiD / 2 + k * (2 * kPiD / 31);
        points[static_cast<size_t>(k)] = {-width / 2 * std::cos(t), -height / 2 * std::sin(t), 0};
    }
    points.back() = points.front();
}

// Rounds to the device grid (default mode: halves to even); false outside the device range.
bool RoundToDevice(double v, int64_t& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r > kDeviceLimit || r < -kDeviceLimit) return false;
    out = static_cast<int64_t>(r);
    return true;
}

// The device grid's truncation, without a separate rounding step: the truncated value lies in the
// device range exactly when |v| is below the limit plus one, and the conversion to an integer
// truncates towards zero.
bool TruncToDevice(double v, int64_t& out) {
    if (!(v > -(kDeviceLimit + 1) && v < kDeviceLimit + 1)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

int64_t Cross(const TVertex& a, const TVertex& b, const TVertex& p) {
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

bool OnSegment(const TVertex& a, const TVertex& b, const TVertex& p) {
    if (Cross(a, b, p) != 0) return false;
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// Even-odd rule over the implicitly closed polygon; the border belongs to the region.
bool InRegion(const std::vector<TVertex>& poly, const TVertex& p) {
    bool inside = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TVertex& a = poly[j];
        const TVertex& b = poly[i];
        if (OnSegment(a, b, p)) return true;
        if ((a.Y > p.Y) != (b.Y > p.Y)) {
            // The edge crosses the horizontal through p; count it when the crossing lies right of p.
            const int64_t dy = b.Y - a.Y;
            const int64_t lhs = (p.X - a.X) * dy - (b.X - a.X) * (p.Y - a.Y);
            if (dy > 0 ? lhs < 0 : lhs > 0) inside = !inside;
        }
    }
    return inside;
}

bool EnclosesArea(const std::vector<TVertex>& poly) {
    if (poly.size() < 3) return false;
    for (size_t i = 1; i < poly.size(); ++i)
        for (size_t j = i + 1; j < poly.size(); ++j)
            if (Cross(poly[0], poly[i], poly[j]) != 0) return true;
    return false;
}

} // namespace

void PlateOutline(uint8_t code, TPointList& points, double width, double height) {
    switch (GetPlateShape(code, 0)) {
    case PlateShapeRectangle:
        points = {{-width / 2, height / 2, 0},
                  {-width / 2, -height / 2, 0},
                  {width / 2, -height / 2, 0},
                  {width / 2, height / 2, 0}};
        break;
    case PlateShapeCircle:
        MakeCirclePolygon(32, points, width / 2);
        break;
    case PlateShapeEllipse:
        if (height > 0 && std::isfinite(height))
            EllipseArcPoints(TPoint3D{0, height / 2, 0}, points, width / height, 0, 2 * kPiD);
        else
            FlatEllipse(points, width, height > 0 ? height : 0);
        break;
    case PlateShapeRhombus:
        RegularPolygon(4, points, width);
        break;
    case PlateShapeOctagon:
        RegularPolygon(8, points, width / std::cos(22.5 * kPiD / 180));
        TurnAll(points, 22.5);
        break;
    case PlateShapeUprightHexagon:
        RegularPolygon(6, points, 2 * width / std::sqrt(3.0));
        TurnAll(points, 30);
        break;
    case PlateShapeWideHexagon:
        RegularPolygon(6, points, width);
        break;
    default:
        break;
    }
}

void ProjectPlateOutline(const TGeometrie& geometry, TPoint3DList& outline) {
    TPointList points;
    PlateOutline(geometry.GetPlateType(), points, geometry.GetPlateWidthY(), geometry.GetPlateWidthZ());
    outline.Clear();
    for (const TPoint3D& p : points) outline.Add(p);
}

bool AnchorInsideOutline(const TPoint& centre, const TPoint3DList& outline, double radius) {
    return TOutlineRingTest(outline, radius).Contains(centre);
}

TOutlineRingTest::TOutlineRingTest(const TPoint3DList& outline, double radius) {
    const int32_t count = std::min<int32_t>(outline.Count, static_cast<int32_t>(outline.Items.size()));
    FPolygon.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const TPoint3D& p = outline.Items[static_cast<size_t>(i)];
        TVertex v;
        if (!RoundToDevice(p.x, v.X) || !RoundToDevice(p.y, v.Y)) return;
        FPolygon.push_back(v);
    }
    if (!EnclosesArea(FPolygon)) return;
    if (radius != 0) {
        if (!std::isfinite(radius)) return;
        // The ring CirclePolygonAt makes, before it is moved to a centre.
        MakeCirclePolygon(32, FRingOffsets, radius);
        FRing = true;
    }
    FHolds = true;
    if (FPolygon.size() == 4) {
        const TVertex& a = FPolygon[0];
        const TVertex& b = FPolygon[1];
        const TVertex& c = FPolygon[2];
        const TVertex& d = FPolygon[3];
        // Sides alternately upright and level; the polygon encloses an area, so a and c are
        // opposite corners of a box of some width and height.
        FIsBox = (a.X == b.X && b.Y == c.Y && c.X == d.X && d.Y == a.Y) ||
                 (a.Y == b.Y && b.X == c.X && c.Y == d.Y && d.X == a.X);
        FMin = {std::min(a.X, c.X), std::min(a.Y, c.Y)};
        FMax = {std::max(a.X, c.X), std::max(a.Y, c.Y)};
    }
}

bool TOutlineRingTest::InPolygon(const TVertex& p) const {
    return ::InRegion(FPolygon, p);
}

bool TOutlineRingTest::Contains(const TPoint& centre) const {
    if (!FHolds) return false;
    if (!FRing) return InRegion(TVertex{centre.X, centre.Y});
    const double x = static_cast<double>(centre.X);
    const double y = static_cast<double>(centre.Y);
    for (const TPoint3D& offset : FRingOffsets) {
        TVertex v;
        if (!TruncToDevice(offset.x + x, v.X) || !TruncToDevice(offset.y + y, v.Y)) return false;
        if (!InRegion(v)) return false;
    }
    return true;
}
