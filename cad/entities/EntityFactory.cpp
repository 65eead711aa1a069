// The factory's kind table: one maker per kind code. A kind joins the factory with one line
// here and its maker (declared in its header, defined beside its class). The table enters the
// entity list's factory when this file is linked; the library makes every program that links it
// link this file too (CMakeLists.txt).
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArc.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADHatch.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADLeader.h"
#include "cad/entities/CADPlane.h"
#include "cad/entities/CADPolyline.h"
#include "cad/entities/CADSpline.h"
#include "cad/entities/CADText.h"
#include "cad/entities/CADViewport.h"

namespace {

TCAD_Entity* MakePoint(TCAD_EntityList* o) {
    return new TPoint_(1, 0, true, ZAxis3D, 0, 0, Origin3D, 0, 0, 0, o, ekPoint, "");
}
TCAD_Entity* MakeLine(TCAD_EntityList* o) {
    return new TLine_(1, 1.0, true, ZAxis3D, 0, Origin3D, Origin3D, 0, 0, 0, o, ekLine, "");
}
TCAD_Entity* MakeRay(TCAD_EntityList* o) {
    return new TRay_(1, 1.0, true, ZAxis3D, 0, Origin3D, Origin3D, 0, 0, 0, o, ekRay, "");
}

const TEntityKindEntry kEntityKinds[] = {
    {ekPoint, MakePoint},
    {ekLine, MakeLine},
    {ekRay, MakeRay},
    {ekCircle, MakeCircleEntity},
    {ekText, MakeTextEntity},
    {ekLWPolyline, MakeLWPolylineEntity},
    {ek3DFace, Make3DFaceEntity},
    {ekSolid, MakeSolidEntity},
    {ekMText, MakeMTextEntity},
    {ekRoundArrow, MakeRoundArrowEntity},
    {ekArrow, MakeArrowEntity},
    {ekArc, MakeArcEntity},
    {ekEllipse, MakeEllipseEntity},
    {ekPolyline, MakePolylineEntity},
    {ekPolygonMesh, MakePolygonMeshEntity},
    {ekPolyfaceMesh, MakePolyfaceMeshEntity},
    {ekSpline, MakeSplineEntity},
    {ekHatch, MakeHatchEntity},
    {ekAttrib, MakeAttribEntity},
    {ekAttdef, MakeAttdefEntity},
    {ekInsert, MakeInsertEntity},
    {ekLeader, MakeLeaderEntity},
    {ekPlane, MakePlaneEntity},
    {ekShadowPlane, MakeShadowPlaneEntity},
    {ekViewport, MakeViewportEntity},
};

} // namespace

// Named by the library's link options, so that the linker always takes this file.
extern "C" const bool QuelvoEntityKindsRegistered = (RegisterEntityKinds(kEntityKinds), true);
