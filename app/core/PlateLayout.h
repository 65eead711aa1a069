#pragma once
// The plate width z that a shape derives from width y, the symmetric reset of spacings and margins, and the
// default dimensions, editor maxima and dimension orders that follow from the anchor pattern.

#include <cstdint>

class TGeometrie;
class TParameters;

// The minimum plate margin (mm): the ceiling of 7.2.
constexpr int32_t MinPlateMargin = 8;

// The layout code of a shape and pattern is LayoutCode of LayoutGroups.h.

// Plate width z after switching to a shape: circle, rhombus and octagon take b_y, the wide
// hexagon ceil(b_y·√3/2), the upright hexagon ceil(2·b_y/√3); rectangle and ellipse keep b_z.
int32_t ShapeWidthZ(int32_t shape, int32_t widthY, int32_t widthZ);

// Resets spacings and margins symmetrically by the anchor pattern of the geometry's code
// (another pattern changes nothing).
void SymmetricLayoutDimensions(TGeometrie& geometry);

// Sets, by the anchor pattern, the default dimensions (only when `defaults`; an opened project
// keeps its own), the editor maxima and the two dimension orders, then updates the margin
// maxima and regenerates the anchor layout.
void InitLayoutDimensions(TParameters& project, bool defaults);
