#pragma once
// The plate outline of each layout code, in plate coordinates (origin at the plate centre,
// x along b_y to the right, y along b_z to the top, z = 0), and the test whether an anchor
// with a ring around it lies inside an outline.

#include <cstdint>
#include <vector>

#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"
#include "project/Datenformat.h"

// Fills points with the outline of the plate shape of the code (width b_y, height b_z):
//   1-19 rectangle, 4 corners, not closed: (-W/2, H/2), (-W/2, -H/2), (W/2, -H/2), (W/2, H/2);
//   20-29 circle: 32-gon inscribed in the circle of diameter W, 33 points, closed;
//   30-39 ellipse: 32 points from (0, H/2) counter-clockwise, closed (a height of 0 or less
//         gives the flat outline along x, which holds no anchor);
//   40-49 rhombus of diagonal W; 50-59 octagon with flat sides W apart; 60-69 upright hexagon
//   with its upright sides W apart; 70-79 wide hexagon W from corner to corner; all closed.
// For any other code the points stay as they are.
void PlateOutline(uint8_t code, TPointList& points, double width, double height);

// The outline of the project's plate (its layout code, b_y and b_z) as a point list; empty for
// a layout code without a plate shape.
void ProjectPlateOutline(const TGeometrie& geometry, TPoint3DList& outline);

// Whether the anchor at centre, with a ring of the radius around it, lies inside the outline.
// The outline's vertices are rounded to integers (halves to even) and form a polygon with
// alternate (even-odd) filling; a point on the polygon's border counts as inside, on every side
// alike. Radius 0 tests the centre alone; otherwise the 33 points of a 32-gon of the radius
// about the centre, truncated towards zero, must all lie inside. An outline that encloses no
// area (fewer than three vertices, all on one line) or has vertices that are not finite numbers
// of the device range holds nothing, and the answer is false.
bool AnchorInsideOutline(const TPoint& centre, const TPoint3DList& outline, double radius);

// AnchorInsideOutline for several anchors with rings of one radius against one outline: the
// outline's device polygon and the ring's offsets from its centre are made once. Contains
// answers what AnchorInsideOutline answers for the same outline and radius.
class TOutlineRingTest {
public:
    TOutlineRingTest(const TPoint3DList& outline, double radius);
    bool Contains(const TPoint& centre) const;

    struct TVertex {
        int64_t X = 0;
        int64_t Y = 0;
    };

private:
    std::vector<TVertex> FPolygon;
    bool FHolds = false; // the outline encloses an area and the radius is usable
    // The polygon is an axis-parallel rectangle: its region is the box FMin..FMax.
    bool FIsBox = false;
    TVertex FMin, FMax;
    bool FRing = false;      // rings of a radius other than 0
    TPointList FRingOffsets; // the ring's 33 points about the origin
    bool InRegion(const TVertex& p) const {
        // A box's region by even-odd filling with its border is the closed box.
        if (FIsBox) return FMin.X <= p.X && p.X <= FMax.X && FMin.Y <= p.Y && p.Y <= FMax.Y;
        return InPolygon(p);
    }
    bool InPolygon(const TVertex& p) const;
};
