#pragma once
// Line-pattern expansion: an entity whose line type has dash elements is drawn through a cached
// list of solid pieces (LINE for a dash, POINT for a dot, TEXT for a text element of a gap) laid
// along its outline, and on its raised outline when it has a thickness, with a vertical edge at
// every dash end and dot.

#include "cad/core/CADEntities.h"

class TCAD_LType;

// Fills Cache (made a line-pattern list and emptied first) with the pieces of the entity in the
// line type's pattern. Kinds without an outline here (anything but line, circle, arc, ellipse,
// the two polylines and the spline) give no pieces. The document's current colour, line type and layer are
// borrowed while the pieces are made and restored afterwards.
void ExpandLinePattern(TCAD_Entity& Entity, const TCAD_LType& LineType, TCAD_EntityList& Cache);

// The entity's cached pieces, built on first need, drawn. False when the entity has no pieces
// for the line type (the caller then draws it solid).
bool DrawLinePatternPieces(TCAD_Entity& Entity, TCAD_LType* LineType, TRenderContextInfo& rci, uint8_t Mode);
