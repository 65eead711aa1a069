#pragma once
// Planar shadows: the matrix that squashes the scene onto a plane as seen from a light.

#include "geometry/CADGeometry.h"
#include "platform/scene/GLScene.h"

// Maps every point P (row vector, P * M) to the point where the line from Light through P meets
// the plane through PlanePoint with the normal PlaneNormal. Light is homogeneous: w = 1 for a
// point light, w = 0 for a light at infinity in that direction.
TMatrix4x4 MakeShadowMatrix(const TPoint3D& PlanePoint, const TPoint3D& PlaneNormal, const TVector4f& Light);
