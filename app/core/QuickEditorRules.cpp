#include "app/core/QuickEditorRules.h"

#include "project/Datenformat.h"
#include "project/ProjectDocument.h"

#include <cmath>

int32_t QuickEditLoadPosition(int32_t id) {
    if (id >= 10034 && id <= 10039) return 1 + (id - 10034);
    if (id >= 10065 && id <= 10070) return 7 + (id - 10065);
    if (id >= 10072 && id <= 10077) return 13 + (id - 10072);
    return 0;
}

TQuickEditSetup QuickEditSetup(const TParameters& project, int32_t id) {
    TQuickEditSetup s;
    const TGeometrie& g = *project.Geometry;
    const TMaxValues& m = project.MaxValues;
    auto geo = [&s](double value, int32_t hint, double max) {
        s.Known = true;
        s.Value = value;
        s.HintId = hint;
        s.MinValue = 0;
        s.MaxValue = max;
        s.CheckLimits = true;
    };
    constexpr double noLimit = 2147483647.0;
    switch (id) {
    case 10007:
    case 10080:
        geo(g.GetEdgeDistanceLeft(), 190001, noLimit);
        return s;
    case 10008:
    case 10081:
        geo(g.GetEdgeDistanceRight(), 190003, noLimit);
        return s;
    case 10009:
    case 10082:
        geo(g.GetEdgeDistanceBottom(), 190004, noLimit);
        return s;
    case 10010:
    case 10083:
        geo(g.GetEdgeDistanceTop(), 190002, noLimit);
        return s;
    case 10024:
        geo(g.GetPlateWidthY(), 90001, m.MaxPlateWidthY);
        return s;
    case 10025:
        geo(g.GetPlateWidthZ(), 90004, m.MaxPlateWidthZ);
        return s;
    case 10045:
        geo(g.GetMemberThickness(), 30008, 1000);
        return s;
    case 10046:
        geo(g.GetAnchorSpacingY1(), 90002, m.MaxSpacingY1);
        return s;
    case 10047:
        geo(g.GetPlateMarginY1(), 90003, m.MaxMarginY1);
        return s;
    case 10048:
        geo(g.GetPlateMarginY2(), 90003, m.MaxMarginY2);
        return s;
    case 10049:
        geo(g.GetAnchorSpacingY2(), 90002, m.MaxSpacingY2);
        return s;
    case 10050:
        geo(g.GetAnchorSpacingZ1(), 90005, m.MaxSpacingZ1);
        return s;
    case 10051:
        geo(g.GetPlateMarginZ1(), 90006, m.MaxMarginZ1);
        return s;
    case 10052:
        geo(g.GetPlateMarginZ2(), 90006, m.MaxMarginZ2);
        return s;
    case 10053:
        geo(g.GetAnchorSpacingZ2(), 90005, m.MaxSpacingZ2);
        return s;
    default:
        break;
    }
    const int32_t pos = QuickEditLoadPosition(id);
    if (pos == 0) return s;
    const int32_t set = (pos - 1) / 6;
    const TLoadComponent c = static_cast<TLoadComponent>((pos - 1) % 6);
    const TBelastung& l = *project.Loads;
    double v = 0;
    if (set == 0)
        v = l.GetCombined(c, 0);
    else {
        using TGetter = double (TBelastung::*)() const;
        static const TGetter permanent[6] = {&TBelastung::GetPermanentN,  &TBelastung::GetPermanentVy,
                                             &TBelastung::GetPermanentVz, &TBelastung::GetPermanentMx,
                                             &TBelastung::GetPermanentMy, &TBelastung::GetPermanentMz};
        static const TGetter variable[6] = {&TBelastung::GetVariableN,  &TBelastung::GetVariableVy,
                                            &TBelastung::GetVariableVz, &TBelastung::GetVariableMx,
                                            &TBelastung::GetVariableMy, &TBelastung::GetVariableMz};
        v = set == 1 ? (l.*permanent[c])() : (l.*variable[c])();
    }
    const bool moment = c >= lcMx;
    s.Known = true;
    s.IsLoad = true;
    s.Value = std::fabs(v) / (moment ? 1000000.0 : 1000.0);
    s.UnitHint = moment ? u"[kNm]" : u"[kN]";
    s.CheckLimits = false;
    return s;
}
