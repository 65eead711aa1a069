/*
 * Decides what the drawing's quick value editor shows for a clicked parameter id. Geometric ids
 * are handled first, each through one lambda that fills the current geometry value, a hint,
 * millimetres and limits. Any other id is mapped by QuickEditLoadPosition to a slot in the
 * combined, permanent or variable loads and read from the project's loads. An id that is neither
 * returns the default setup with Known false, so callers check Known first.
 */
#include "app/core/QuickEditorRules.h"

#include "app/core/InputDomains.h"

#include "project/Datenformat.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <algorithm>
#include <cmath>

// Each load group must be six consecutive ids starting at its N id, in component order. The result
// is then 1–6, 7–12 or 13–18; for example, PermanentN + 2 gives 9.
int32_t QuickEditLoadPosition(int32_t id) {
    if (id >= ParamId::DesignN && id <= ParamId::DesignMz) return 1 + (id - ParamId::DesignN);
    if (id >= ParamId::PermanentN && id <= ParamId::PermanentMz) return 7 + (id - ParamId::PermanentN);
    if (id >= ParamId::VariableN && id <= ParamId::VariableMz) return 13 + (id - ParamId::VariableN);
    return 0;
}

TQuickEditSetup QuickEditSetup(const TParameters& project, int32_t id) {
    TQuickEditSetup s;
    const TGeometrie& g = *project.Geometry;
    const TMaxValues& m = project.MaxValues;
    // The limits are those of the value's domain (InputDomains), from 0 (a dimension typed on
    // the drawing is never negative), and for a spacing or margin within what the chain leaves.
    auto geo = [&s](double value, int32_t hint, int32_t propertyId, double chainMax = kNoLimit) {
        const TEditorLimits limits = EditorLimitsOf(propertyId, true);
        s.Known = true;
        s.Value = value;
        s.HintId = hint;
        s.Unit = u"mm";
        // A negative domain minimum is raised to 0. A chain maximum narrower than the domain's
        // maximum wins; with the default chainMax, the domain's own maximum stays.
        s.MinValue = std::max(0.0, limits.Min);
        s.MaxValue = std::min(limits.Max, chainMax);
        s.CheckLimits = true;
    };
    using G = TGeometrie;
    switch (id) {
    // The distance id and its dimension id open the same editor on the same stored geometry value.
    case ParamId::EdgeDistanceLeft:
    case ParamId::EdgeDimensionC1:
        geo(g.GetEdgeDistanceLeft(), TextId::EdgeLeft, G::IdEdgeDistanceLeft);
        return s;
    case ParamId::EdgeDistanceRight:
    case ParamId::EdgeDimensionC2:
        geo(g.GetEdgeDistanceRight(), TextId::EdgeRight, G::IdEdgeDistanceRight);
        return s;
    case ParamId::EdgeDistanceBottom:
    case ParamId::EdgeDimensionC3:
        geo(g.GetEdgeDistanceBottom(), TextId::EdgeBottom, G::IdEdgeDistanceBottom);
        return s;
    case ParamId::EdgeDistanceTop:
    case ParamId::EdgeDimensionC4:
        geo(g.GetEdgeDistanceTop(), TextId::EdgeTop, G::IdEdgeDistanceTop);
        return s;
    case ParamId::PlateWidthY:
        geo(g.GetPlateWidthY(), TextId::WidthInDirectionY, G::IdPlateWidthY);
        return s;
    case ParamId::PlateWidthZ:
        geo(g.GetPlateWidthZ(), TextId::WidthInDirectionZ, G::IdPlateWidthZ);
        return s;
    case ParamId::MemberThickness:
        geo(g.GetMemberThickness(), TextId::MemberThickness, G::IdMemberThickness);
        return s;
    case ParamId::SpacingSy1:
        geo(g.GetAnchorSpacingY1(), TextId::AnchorSpacingInDirectionY, G::IdAnchorSpacingY1, m.MaxSpacingY1);
        return s;
    case ParamId::PlateMarginSyr1:
        geo(g.GetPlateMarginY1(), TextId::DistanceAnchorAnchorPlateIn, G::IdPlateMarginY1, m.MaxMarginY1);
        return s;
    case ParamId::PlateMarginSyr2:
        geo(g.GetPlateMarginY2(), TextId::DistanceAnchorAnchorPlateIn, G::IdPlateMarginY2, m.MaxMarginY2);
        return s;
    case ParamId::SpacingSy2:
        geo(g.GetAnchorSpacingY2(), TextId::AnchorSpacingInDirectionY, G::IdAnchorSpacingY2, m.MaxSpacingY2);
        return s;
    case ParamId::SpacingSz1:
        geo(g.GetAnchorSpacingZ1(), TextId::AnchorSpacingInDirectionZ, G::IdAnchorSpacingZ1, m.MaxSpacingZ1);
        return s;
    case ParamId::PlateMarginSzr1:
        geo(g.GetPlateMarginZ1(), TextId::DistanceAnchorAnchorPlateInDirectionZ, G::IdPlateMarginZ1,
            m.MaxMarginZ1);
        return s;
    case ParamId::PlateMarginSzr2:
        geo(g.GetPlateMarginZ2(), TextId::DistanceAnchorAnchorPlateInDirectionZ, G::IdPlateMarginZ2,
            m.MaxMarginZ2);
        return s;
    case ParamId::SpacingSz2:
        geo(g.GetAnchorSpacingZ2(), TextId::AnchorSpacingInDirectionZ, G::IdAnchorSpacingZ2, m.MaxSpacingZ2);
        return s;
    default:
        break;
    }
    const int32_t pos = QuickEditLoadPosition(id);
    if (pos == 0) return s;
    // Position 10 gives set 9 / 6 = 1 (permanent) and component 9 % 6 = 3; position 1 gives set 0,
    // component 0.
    const int32_t set = (pos - 1) / 6;
    const TLoadComponent c = static_cast<TLoadComponent>((pos - 1) % 6);
    const TBelastung& l = *project.Loads;
    double v = 0;
    if (set == 0)
        v = l.GetCombined(c, 0);
    else {
        using TGetter = double (TBelastung::*)() const;
        // The getter order must match the component enumeration, so that index c reads the same
        // component for permanent and variable loads.
        static const TGetter permanent[6] = {&TBelastung::GetPermanentN,  &TBelastung::GetPermanentVy,
                                             &TBelastung::GetPermanentVz, &TBelastung::GetPermanentMx,
                                             &TBelastung::GetPermanentMy, &TBelastung::GetPermanentMz};
        static const TGetter variable[6] = {&TBelastung::GetVariableN,  &TBelastung::GetVariableVy,
                                            &TBelastung::GetVariableVz, &TBelastung::GetVariableMx,
                                            &TBelastung::GetVariableMy, &TBelastung::GetVariableMz};
        v = set == 1 ? (l.*permanent[c])() : (l.*variable[c])();
    }
    // This test relies on the three forces coming before lcMx in the enumeration.
    const bool moment = c >= lcMx;
    s.Known = true;
    s.IsLoad = true;
    s.StoredScale = moment ? 1000000.0 : 1000.0;
    // A stored −2500000 on a moment shows as 2.5 kNm, and a stored 1500 force shows as 1.5 kN.
    // Value never carries the sign.
    s.Value = std::fabs(v) / s.StoredScale;
    s.Unit = moment ? u"kNm" : u"kN";
    s.UnitHint = u"[" + s.Unit + u"]";
    s.CheckLimits = false;
    return s;
}
