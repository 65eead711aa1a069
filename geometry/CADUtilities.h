#pragma once
// The geometry library in one include: types, vector and matrix functions, extents, point and
// vertex lists, polygon and arc utilities, and the scene-graph conversions.

#include "CADGeometry.h"
#include "CADPointLists.h"
#include "CADPolygons.h"
#include "CADUtilitiesGL.h"
