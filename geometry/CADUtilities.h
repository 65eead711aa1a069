#pragma once
// The geometry library in one include: types, vector and matrix functions, extents, point and
// vertex lists, polygon and arc utilities, and the scene-graph conversions.

#include "geometry/CADGeometry.h"
#include "geometry/CADPointLists.h"
#include "geometry/CADPolygons.h"
#include "geometry/CADUtilitiesGL.h"
