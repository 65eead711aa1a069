#pragma once
// Intersections of drawing entities: the routines for each pair of kinds (line, circle, arc,
// ellipse, lightweight polyline, 3D polyline and meshes, 3D face and solid) and the kind-pair
// table by which an entity's intersection snap picks the routine for another entity. Every
// routine appends world points to the caller's list and returns whether the list holds points.
// Entities inside a block's list are taken through the list's insertion matrix.

#include "cad/core/CADEntities.h"
#include "geometry/CADIntersections.h"

class TLine_;
class TCircle_;
class TArc_;
class TEllipse_;
class TLWPolyline_;
class TPolyline_;
class T3DFace_;

bool IntersectLineLine(TLine_& A, TLine_& B, bool Bounded, TPoint3DList& List);
bool IntersectLineCircle(TLine_& L, TCircle_& C, bool Bounded, TPoint3DList& List);
bool IntersectLineArc(TLine_& L, TArc_& A, bool Bounded, TPoint3DList& List);
bool IntersectArcArc(TArc_& A, TArc_& B, TPoint3DList& List);
// The ellipse is taken whole; a degenerate ellipse (no axis or no ratio) yields nothing.
bool IntersectLineEllipse(TLine_& L, TEllipse_& E, bool Bounded, TPoint3DList& List);
// A circle (an arc taken as its full circle) against a circle, or against an arc.
bool IntersectCircleCircle(TCircle_& A, TCircle_& B, TPoint3DList& List);
bool IntersectCircleArc(TCircle_& C, TArc_& A, TPoint3DList& List);

bool IntersectLine3DFace(TLine_& L, T3DFace_& F, TPoint3DList& List);
bool IntersectArc3DFace(TArc_& A, T3DFace_& F, TPoint3DList& List);
bool IntersectCircle3DFace(TCircle_& C, T3DFace_& F, TPoint3DList& List);
bool Intersect3DFace3DFace(T3DFace_& A, T3DFace_& B, TPoint3DList& List);
bool IntersectLineLWPolyline(TLine_& L, TLWPolyline_& P, TPoint3DList& List);
bool IntersectLinePolyline(TLine_& L, TPolyline_& P, TPoint3DList& List);
bool IntersectArcPolyline(TArc_& A, TPolyline_& P, TPoint3DList& List);
bool IntersectCircleLWPolyline(TCircle_& C, TLWPolyline_& P, TPoint3DList& List);
bool IntersectCirclePolyline(TCircle_& C, TPolyline_& P, TPoint3DList& List);
bool Intersect3DFaceLWPolyline(T3DFace_& F, TLWPolyline_& P, TPoint3DList& List);
bool Intersect3DFacePolyline(T3DFace_& F, TPolyline_& P, TPoint3DList& List);
bool IntersectLWPolylineLWPolyline(TLWPolyline_& A, TLWPolyline_& B, TPoint3DList& List);
bool IntersectPolylinePolyline(TPolyline_& A, TPolyline_& B, TPoint3DList& List);
bool IntersectEllipsePolyline(TEllipse_& E, TPolyline_& P, TPoint3DList& List);
bool IntersectEllipse3DFace(TEllipse_& E, T3DFace_& F, TPoint3DList& List);

// The kind-pair table: the points of Own's row for the first class of Other that matches
// (bounded). False and nothing added when the pair yields none.
bool IntersectByKindPair(TCAD_Entity& Own, TCAD_Entity& Other, TPoint3DList& List);

// The intersection snap of an entity: every candidate from FirstCandidate on (the entity itself
// excepted) is intersected with it by the kind-pair table; each point is offered with mode 32.
// True when an offer was accepted (the entity becomes the snapped one).
bool SnapEntityIntersections(TCAD_Entity& Own, const TPoint& Cursor, int32_t FirstCandidate,
                             TCAD_SnapState& State, const TCAD_Projection& Projection);
