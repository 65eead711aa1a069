/*
 * Applies the value the user leaves an edit field with to the project. GetExitProc maps a
 * parameter id to a handler, and each handler rounds or scales the field's value, writes it into
 * the geometry or loads, and keeps dependent values consistent. Plate widths recompute both
 * margins and the maximum spacings, and a change of width y is carried on to width z for shapes
 * without a z width of their own. Chain dimensions keep each chain summing to the plate width:
 * they are mirrored under a symmetric layout, or else the least recently edited dimension in the
 * project's order list is adjusted. Handlers answer false without a project.
 */
#include "app/core/EditExitProcedures.h"

#include "app/core/LayoutGroups.h"
#include "platform/win/ScopeExit.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <cmath>
#include <string>

namespace {

// One dimension chain: the plate width, the four chain dimensions and their recency names.
struct TChain {
    int32_t (TGeometrie::*GetWidth)() const;
    bool (TGeometrie::*SetWidth)(int32_t);
    // Get and Set are indexed by S1, R1, R2, S2, so one ExitChain body serves both directions.
    int32_t (TGeometrie::*Get[4])() const; // spacing 1, margin 1, margin 2, spacing 2
    bool (TGeometrie::*Set[4])(int32_t);
    // These names are the keys pushed into the project's order lists, and ExitChain compares
    // GetOldest against them.
    const char* Names[4]; // "b1" sy1, "b2" syr1, "b3" syr2, "b4" sy2
};

const TChain kChainY = {&TGeometrie::GetPlateWidthY,
                        &TGeometrie::SetPlateWidthY,
                        {&TGeometrie::GetAnchorSpacingY1, &TGeometrie::GetPlateMarginY1,
                         &TGeometrie::GetPlateMarginY2, &TGeometrie::GetAnchorSpacingY2},
                        {&TGeometrie::SetAnchorSpacingY1, &TGeometrie::SetPlateMarginY1,
                         &TGeometrie::SetPlateMarginY2, &TGeometrie::SetAnchorSpacingY2},
                        {"b1", "b2", "b3", "b4"}};
const TChain kChainZ = {&TGeometrie::GetPlateWidthZ,
                        &TGeometrie::SetPlateWidthZ,
                        {&TGeometrie::GetAnchorSpacingZ1, &TGeometrie::GetPlateMarginZ1,
                         &TGeometrie::GetPlateMarginZ2, &TGeometrie::GetAnchorSpacingZ2},
                        {&TGeometrie::SetAnchorSpacingZ1, &TGeometrie::SetPlateMarginZ1,
                         &TGeometrie::SetPlateMarginZ2, &TGeometrie::SetAnchorSpacingZ2},
                        {"d1", "d2", "d3", "d4"}};

// ExitChain casts TChainDim straight to these indexes, so its Spacing1, Margin1, Margin2, Spacing2
// order must match.
constexpr int S1 = 0, R1 = 1, R2 = 2, S2 = 3;

} // namespace

// A null edit leaves value as the caller set it.
void TEditExitProcs::GetEditValue(const IEditValue* edit, double& value) {
    if (edit) value = edit->GetValue();
}

// Rounds in the current rounding mode (ties to even by default, so 2.5 gives 2) and clamps into
// the int32_t range; NaN and infinity give 0.
int32_t TEditExitProcs::WholeValue(const IEditValue* edit) {
    double value = 0;
    GetEditValue(edit, value);
    if (!std::isfinite(value)) return 0;
    value = std::nearbyint(value);
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

TEditExitProcs::TExitProc TEditExitProcs::GetExitProc(int32_t id) {
    // bind captures this, so a returned TExitProc must not be called after this object is gone.
    auto bind = [this](bool (TEditExitProcs::*rule)(IEditValue*)) {
        return TExitProc([this, rule](IEditValue* edit) { return (this->*rule)(edit); });
    };
    switch (id) {
    // The edge-distance and edge-dimension ids of a side share one handler.
    case ParamId::EdgeDistanceLeft:
    case ParamId::EdgeDimensionC1:
        return bind(&TEditExitProcs::ExitEdgeLeft);
    case ParamId::EdgeDistanceRight:
    case ParamId::EdgeDimensionC2:
        return bind(&TEditExitProcs::ExitEdgeRight);
    case ParamId::EdgeDistanceBottom:
    case ParamId::EdgeDimensionC3:
        return bind(&TEditExitProcs::ExitEdgeBottom);
    case ParamId::EdgeDistanceTop:
    case ParamId::EdgeDimensionC4:
        return bind(&TEditExitProcs::ExitEdgeTop);
    case ParamId::PlateWidthY:
        return bind(&TEditExitProcs::ExitPlateWidthY);
    case ParamId::PlateWidthZ:
        return bind(&TEditExitProcs::ExitPlateWidthZ);
    case ParamId::MemberThickness:
        return bind(&TEditExitProcs::ExitMemberThickness);
    case ParamId::SpacingSy1:
        return bind(&TEditExitProcs::ExitSpacingY1);
    case ParamId::PlateMarginSyr1:
        return bind(&TEditExitProcs::ExitMarginY1);
    case ParamId::PlateMarginSyr2:
        return bind(&TEditExitProcs::ExitMarginY2);
    case ParamId::SpacingSy2:
        return bind(&TEditExitProcs::ExitSpacingY2);
    case ParamId::SpacingSz1:
        return bind(&TEditExitProcs::ExitSpacingZ1);
    case ParamId::PlateMarginSzr1:
        return bind(&TEditExitProcs::ExitMarginZ1);
    case ParamId::PlateMarginSzr2:
        return bind(&TEditExitProcs::ExitMarginZ2);
    case ParamId::SpacingSz2:
        return bind(&TEditExitProcs::ExitSpacingZ2);
    default:
        break;
    }
    // Load ids map to sign positions 1 to 18 (design 1 to 6, permanent 7 to 12, variable 13 to
    // 18), which assumes each id range is contiguous in component order: PermanentN + 2 gives 9.
    int32_t position = 0;
    if (id >= ParamId::DesignN && id <= ParamId::DesignMz) position = 1 + (id - ParamId::DesignN);
    if (id >= ParamId::PermanentN && id <= ParamId::PermanentMz) position = 7 + (id - ParamId::PermanentN);
    if (id >= ParamId::VariableN && id <= ParamId::VariableMz) position = 13 + (id - ParamId::VariableN);
    if (position > 0) return [this, position](IEditValue* edit) { return ExitLoad(position, edit); };
    // Any other id gets an empty TExitProc, which does nothing on exit.
    return {};
}

// ---- edges and member thickness ------------------------------------------------------------

bool TEditExitProcs::ExitEdge(IEditValue* edit, int32_t which) {
    if (!FProject) return false;
    TGeometrie& g = *FProject->Geometry;
    const int32_t v = WholeValue(edit);
    // which: 0 left, 1 right, 2 bottom, anything else top.
    const bool ticked = which == 0   ? g.HasEdgeLeft()
                        : which == 1 ? g.HasEdgeRight()
                        : which == 2 ? g.HasEdgeBottom()
                                     : g.HasEdgeTop();
    // Only the edge's check box removes an edge: 0 or less typed for a present edge is kept as
    // an edge distance too small, which the plausibility rules mark. Beyond 2000 there is no edge.
    const bool edge = v <= 2000 && (v > 0 || ticked);
    // For example, v = 0 with the edge ticked keeps distance 0 and the edge; v = 0 unticked, or v
    // = 2500, gives NoEdgeDistance and no edge.
    const int32_t distance = edge ? v : TGeometrie::NoEdgeDistance;
    switch (which) {
    case 0:
        g.SetEdgeDistanceLeft(distance);
        g.SetHasEdgeLeft(edge);
        break;
    case 1:
        g.SetEdgeDistanceRight(distance);
        g.SetHasEdgeRight(edge);
        break;
    case 2:
        g.SetEdgeDistanceBottom(distance);
        g.SetHasEdgeBottom(edge);
        break;
    default:
        g.SetEdgeDistanceTop(distance);
        g.SetHasEdgeTop(edge);
        break;
    }
    // Answers true even when the distance and flag were already so.
    return true;
}

bool TEditExitProcs::ExitEdgeLeft(IEditValue* edit) {
    return ExitEdge(edit, 0);
}
bool TEditExitProcs::ExitEdgeRight(IEditValue* edit) {
    return ExitEdge(edit, 1);
}
bool TEditExitProcs::ExitEdgeBottom(IEditValue* edit) {
    return ExitEdge(edit, 2);
}
bool TEditExitProcs::ExitEdgeTop(IEditValue* edit) {
    return ExitEdge(edit, 3);
}

bool TEditExitProcs::ExitMemberThickness(IEditValue* edit) {
    if (!FProject) return false;
    const int32_t v = WholeValue(edit);
    // An unchanged value answers false and writes nothing.
    if (v == FProject->Geometry->GetMemberThickness()) return false;
    FProject->Geometry->SetMemberThickness(v);
    return true;
}

// ---- plate widths -------------------------------------------------------------------------

bool TEditExitProcs::ExitPlateWidthY(IEditValue* edit) {
    if (!FProject) return false;
    TGeometrie& g = *FProject->Geometry;
    const int32_t v = WholeValue(edit);
    if (v == g.GetPlateWidthY()) return false;
    g.SetPlateWidthY(v);
    const int32_t code = g.GetPlateType();
    // s sums only the spacings the layout has, and the rest is split evenly with integer division
    // dropping a remainder: v = 301, s = 100 gives margins 100 and 100.
    int32_t s = 0;
    if (LayoutHasSpacing(SpacingAxisY1, code)) s += g.GetAnchorSpacingY1();
    if (LayoutHasSpacing(SpacingAxisY2, code)) s += g.GetAnchorSpacingY2();
    g.SetPlateMarginY1((v - s) / 2);
    g.SetPlateMarginY2((v - s) / 2);
    // Group One subtracts 2 * OffsetB from the width for its spacing, group Two 4 * OffsetB for
    // each of its two; other groups leave the maxima unchanged.
    switch (LayoutGroupY(code)) {
    case TLayoutGroup::One:
        FProject->MaxValues.MaxSpacingY1 = v - 2 * OffsetB;
        break;
    case TLayoutGroup::Two:
        FProject->MaxValues.MaxSpacingY1 = v - 4 * OffsetB;
        FProject->MaxValues.MaxSpacingY2 = v - 4 * OffsetB;
        break;
    default:
        break;
    }
    {
        // UpdateMaxValues runs on leaving this block, after the width-z exit below, which runs it
        // too when width z changes; it also runs for shapes that do not follow.
        const TScopeExit updateMaxValues([&] { FProject->UpdateMaxValues(); });
        // Shapes without a width z of their own follow width y. The new width goes through the
        // rule of b_z with its exact value (the editor shows it too).
        double bz = 0;
        bool follows = true;
        switch (GetPlateShape(code, 0)) {
        case PlateShapeCircle:
        case PlateShapeRhombus:
        case PlateShapeOctagon:
            bz = v;
            break;
        case PlateShapeUprightHexagon:
            // Upright hexagon: v = 300 gives ceil(346.41) = 347; wide hexagon below: v = 300 gives
            // ceil(259.81) = 260.
            bz = std::ceil(2.0 * v / std::sqrt(3.0));
            break;
        case PlateShapeWideHexagon:
            bz = std::ceil(v * std::sqrt(3.0) / 2.0);
            break;
        default:
            follows = false;
            break;
        }
        if (follows) {
            // The editor shows the derived width z, and a holder carries the same value into
            // ExitPlateWidthZ, which answers false and does nothing when the width is already
            // that.
            if (edit) edit->SetValue(bz);
            TEditValueHolder width(bz);
            ExitPlateWidthZ(&width);
        }
    }
    return true;
}

bool TEditExitProcs::ExitPlateWidthZ(IEditValue* edit) {
    if (!FProject) return false;
    TGeometrie& g = *FProject->Geometry;
    const int32_t v = WholeValue(edit);
    if (v == g.GetPlateWidthZ()) return false;
    g.SetPlateWidthZ(v);
    const int32_t code = g.GetPlateType();
    int32_t s = 0;
    if (LayoutHasSpacing(SpacingAxisZ1, code)) s += g.GetAnchorSpacingZ1();
    if (LayoutHasSpacing(SpacingAxisZ2, code)) s += g.GetAnchorSpacingZ2();
    g.SetPlateMarginZ1((v - s) / 2);
    g.SetPlateMarginZ2((v - s) / 2);
    switch (LayoutGroupZ(code)) {
    case TLayoutGroup::One:
        FProject->MaxValues.MaxSpacingZ1 = v - 2 * OffsetB;
        break;
    case TLayoutGroup::Two:
        FProject->MaxValues.MaxSpacingZ1 = v - 4 * OffsetB;
        FProject->MaxValues.MaxSpacingZ2 = v - 4 * OffsetB;
        break;
    default:
        break;
    }
    // No rule runs the other way: a change of width z never changes width y.
    FProject->UpdateMaxValues();
    return true;
}

// ---- dimension chains -----------------------------------------------------------------------

bool TEditExitProcs::ExitChain(bool zDirection, TChainDim dim, IEditValue* edit) {
    if (!FProject) return false;
    TGeometrie& g = *FProject->Geometry;
    const TChain& c = zDirection ? kChainZ : kChainY;
    // order is the project's recency list for this direction; without a symmetric layout it
    // decides which dimension absorbs a change.
    TIArray& order = zDirection ? FProject->DimensionOrderZ : FProject->DimensionOrderY;
    const int self = static_cast<int>(dim);
    const int32_t v = WholeValue(edit);
    // The member pointer is taken from its table before the call: GCC's bounds check misreads a
    // call made straight through an indexed member-pointer array.
    auto get = [&](int i) {
        const auto getter = c.Get[i];
        return (g.*getter)();
    };
    auto set = [&](int i, int32_t value) {
        const auto setter = c.Set[i];
        (g.*setter)(value);
    };
    // An unchanged value answers false before anything is set or reordered.
    if (v == get(self)) return false;
    set(self, v);

    // The width is read after the typed value is stored, and a chain edit never changes it; the
    // other dimensions adjust to it.
    const int32_t b = (g.*c.GetWidth)();

    if (FProject->ProjectData->GetSymmetricLayout()) {
        const int32_t code = g.GetPlateType();
        const TLayoutGroup group = zDirection ? LayoutGroupZ(code) : LayoutGroupY(code);
        switch (dim) {
        case TChainDim::Spacing1:
            // Group One: b = 300 and S1 = 100 give R1 = R2 = 100. Group Two: b = 400 and S1 = 100
            // give S2 = 100 and R1 = R2 = 100.
            if (group == TLayoutGroup::One) {
                set(R1, (b - get(S1)) / 2);
                set(R2, get(R1));
                order.PushUnique(c.Names[S1]);
            } else if (group == TLayoutGroup::Two) {
                set(S2, get(S1));
                set(R1, (b - get(S1) - get(S2)) / 2);
                set(R2, get(R1));
                order.PushUnique(c.Names[S2]);
                order.PushUnique(c.Names[S1]);
            }
            break;
        case TChainDim::Margin1:
        case TChainDim::Margin2: {
            const int typed = self; // the margin the user typed
            // other is the opposite margin, which takes the typed value in groups One and Two.
            const int other = dim == TChainDim::Margin1 ? R2 : R1;
            // Group Zero sets both margins to b / 2 whatever was typed: b = 301 gives 150 and 150.
            // Group One: b = 300 and typed R1 = 80 give R2 = 80 and S1 = 140.
            if (group == TLayoutGroup::Zero) {
                set(R1, b / 2);
                set(R2, get(R1));
            } else if (group == TLayoutGroup::One) {
                set(other, get(typed));
                set(S1, b - get(R1) - get(R2));
            } else if (group == TLayoutGroup::Two) {
                set(other, get(typed));
                set(S1, (b - get(R1) - get(R2)) / 2);
                set(S2, get(S1));
            }
            order.PushUnique(c.Names[other]);
            order.PushUnique(c.Names[typed]);
            break;
        }
        // Spacing2 is handled the same in every group: S1 follows S2 and the margins share the
        // rest equally.
        case TChainDim::Spacing2:
            set(S1, get(S2));
            set(R1, (b - get(S1) - get(S2)) / 2);
            set(R2, get(R1));
            order.PushUnique(c.Names[S1]);
            order.PushUnique(c.Names[S2]);
            break;
        }
        return true;
    }

    // The typed name is recorded first; then only the oldest other dimension is set so the four
    // sum to b. With b = 300 and chain 100, 100, 50, 50, typing S1 = 120 while R2 is oldest sets
    // R2 = 300 - 120 - 100 - 50 = 30. When the oldest is the typed one itself, nothing else
    // changes.
    order.PushUnique(c.Names[self]);
    const std::string oldest = order.GetOldest();
    for (int i = 0; i < 4; ++i) {
        if (i == self || oldest != c.Names[i]) continue;
        int32_t others = 0;
        for (int j = 0; j < 4; ++j)
            if (j != i) others += get(j);
        set(i, b - others);
    }
    FProject->UpdateMaxValues();
    return true;
}

bool TEditExitProcs::ExitSpacingY1(IEditValue* edit) {
    return ExitChain(false, TChainDim::Spacing1, edit);
}
bool TEditExitProcs::ExitMarginY1(IEditValue* edit) {
    return ExitChain(false, TChainDim::Margin1, edit);
}
bool TEditExitProcs::ExitMarginY2(IEditValue* edit) {
    return ExitChain(false, TChainDim::Margin2, edit);
}
bool TEditExitProcs::ExitSpacingY2(IEditValue* edit) {
    return ExitChain(false, TChainDim::Spacing2, edit);
}
bool TEditExitProcs::ExitSpacingZ1(IEditValue* edit) {
    return ExitChain(true, TChainDim::Spacing1, edit);
}
bool TEditExitProcs::ExitMarginZ1(IEditValue* edit) {
    return ExitChain(true, TChainDim::Margin1, edit);
}
bool TEditExitProcs::ExitMarginZ2(IEditValue* edit) {
    return ExitChain(true, TChainDim::Margin2, edit);
}
bool TEditExitProcs::ExitSpacingZ2(IEditValue* edit) {
    return ExitChain(true, TChainDim::Spacing2, edit);
}

// ---- loads ----------------------------------------------------------------------------------

bool TEditExitProcs::ExitLoad(int32_t signPosition, IEditValue* edit) {
    // Positions outside 1 to 18 answer false and store nothing.
    if (!FProject || signPosition < 1 || signPosition > 18) return false;
    double v = 0;
    GetEditValue(edit, v);
    // base picks the group (1 design, 7 permanent, 13 variable), and component is the offset
    // within it.
    const int32_t base = signPosition <= 6 ? 1 : signPosition <= 12 ? 7 : 13;
    const auto component = static_cast<TLoadComponent>(signPosition - base);
    // Components from lcMx on are scaled by 1000000, those before by 1000, then multiplied by the
    // position's sign: 2.5 typed for one from lcMx on with sign -1 stores -2500000.
    const double scale = component >= lcMx ? 1000000.0 : 1000.0;
    const double stored = v * scale * FProject->LoadSigns.Get(signPosition);
    if (!std::isfinite(stored)) return false; // the project keeps its load
    const int32_t id = base == 1   ? TBelastung::DesignId(component)
                       : base == 7 ? TBelastung::PermanentId(component)
                                   : TBelastung::VariableId(component);
    // When Object() gives null, nothing is stored, yet true is answered.
    if (TUniversalObject* loads = FProject->Loads->Object()) loads->SetDouble(stored, id);
    return true;
}
