#pragma once
// The plausible project of the input rule tests, but for its loads: a four-anchor plate
// 300 x 300, spacings 200, margins 50, no edges, member thickness 200, a 100 x 100 profile in
// the centre, concrete of the calculation's first class (whatever texts the project has).

#include "project/AnchorRecord.h"
#include "project/ProjectDocument.h"

inline void SetUpPlausiblePlate(TParameters& doc) {
    doc.NewProject();
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(6);
    g.SetPlateWidthY(300);
    g.SetPlateWidthZ(300);
    g.SetAnchorSpacingY1(200);
    g.SetAnchorSpacingZ1(200);
    g.SetPlateMarginY1(50);
    g.SetPlateMarginY2(50);
    g.SetPlateMarginZ1(50);
    g.SetPlateMarginZ2(50);
    g.SetEdgeFlags(0);
    g.SetMemberThickness(200);
    doc.Profile->SetLength(100);
    doc.Profile->SetWidth(100);
    doc.Profile->SetNotRotated(true);
    doc.Material->SetConcreteClass(ConcreteClasses[0].Name);
}
