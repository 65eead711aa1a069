#pragma once
// Plate outline of a layout code and the slotted-hole bits of an anchor, in the form the
// anchor-force mechanics uses.

#include <cstdint>

#include "AnchorForces.h"

namespace sk {

// Outline of the plate shape of a layout code (tens band: 1-19 rectangle, 20-29 circle,
// 30-39 ellipse, 40-49 rhombus, 50-59 octagon, 60-69 upright hexagon, 70-79 wide hexagon) for
// the plate widths b_y (width) and b_z (height); empty for any other code. The polygons are
// those of the plate drawing: the circle a 32-gon, the ellipse 31 steps, regular polygons
// with the last point equal to the first.
TOutline PlateOutline(int code, double width, double height);

// Slotted-hole bits (geometry 119) of anchor number n (from 1): bit n - 1 slots the hole
// along y, bit n + 5 along z; anchors numbered above 6 have no bits.
bool SlottedAlongY(int32_t mask, int number);
bool SlottedAlongZ(int32_t mask, int number);

} // namespace sk
