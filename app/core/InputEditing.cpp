/*
 * Turns an input tree node into the in-place editor it gets and stores what that editor returns.
 * InputEditorSpec takes the editor kind from the node flags of InputNodes and its limits from the
 * domain table of InputDomains. StoreNumericEdit and StoreListEdit write a finished edit back to
 * the project's geometry, loads or material. The load editors show kN and kNm while the project
 * holds N and Nmm, so the same scale is used in the spec and in the store path.
 */
#include "app/core/InputEditing.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/InputDomains.h"
#include "app/core/InputNodes.h"
#include "platform/win/TextConvert.h"
#include "project/Ankerplattenmaterial.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <cmath>

namespace {

// The load component (N, V_y, V_z, M_x, M_y, M_z) of a load id, -1 for any other id.
int32_t LoadComponentOf(int32_t id) {
    // Each load group spans six consecutive ids in component order, so the offset from its first
    // id is the component: DesignVy gives 1.
    if (id >= ParamId::DesignN && id <= ParamId::DesignMz) return id - ParamId::DesignN;
    if (id >= ParamId::PermanentN && id <= ParamId::PermanentMz) return id - ParamId::PermanentN;
    if (id >= ParamId::VariableN && id <= ParamId::VariableMz) return id - ParamId::VariableN;
    return -1;
}

// The factor from the shown load unit to the stored one: kN to N, kNm to Nmm.
double LoadStoredScale(int32_t component) {
    // Components from lcMx on are moments, so 2.5 kNm typed becomes 2500000 Nmm, while 2.5 kN
    // becomes 2500 N.
    return component >= lcMx ? 1000000.0 : 1000.0;
}

} // namespace

TInputEditorSpec InputEditorSpec(int32_t id) {
    TInputEditorSpec spec;
    const TInputNodeDef* def = FindInputNodeDef(id);
    if (!def) return spec;
    // The flags are tested in this order, so a later one wins: a node with both the integer and
    // the float flag gets a float editor, and the list flag overrides both.
    if (def->Flags & InputFlagInteger) spec.Kind = TInputEditorKind::Integer;
    if (def->Flags & InputFlagFloat) {
        spec.Kind = TInputEditorKind::Float;
        spec.DecimalPlaces = 3;
    }
    if (def->Flags & InputFlagList) spec.Kind = TInputEditorKind::List;
    // The range of the value the editor edits, from its domain.
    const TStoredInput* row = spec.Kind == TInputEditorKind::None ? nullptr : StoredInputOfEditor(id);
    if (row != nullptr) {
        const TEditorLimits limits = EditorLimits(row->Domain, spec.Kind == TInputEditorKind::Integer);
        spec.CheckMin = limits.CheckMin;
        spec.CheckMax = limits.CheckMax;
        spec.Min = limits.Min;
        spec.Max = limits.Max;
    }
    if (const int32_t component = LoadComponentOf(id); component >= 0)
        spec.StoredScale = LoadStoredScale(component);
    return spec;
}

namespace {

// Rounds with the current rounding mode (to nearest by default, ties to even, so 2.5 gives 2) and
// clamps to the int32 range, so 3e9 gives 2147483647; NaN and infinities become 0.
int32_t Whole(double value) {
    if (!std::isfinite(value)) return 0;
    value = std::nearbyint(value);
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

} // namespace

bool StoreNumericEdit(TParameters& project, TEditExitProcs& rules, int32_t id, IEditValue* edit) {
    // With no editor nothing is read or stored, and the edit counts as unchanged.
    if (!edit) return false;
    TGeometrie& g = *project.Geometry;
    const double value = edit->GetValue();
    bool changed = false;
    if ((id >= ParamId::EdgeDistanceLeft && id <= ParamId::EdgeDistanceTop) || id == ParamId::PlateWidthY ||
        id == ParamId::PlateWidthZ || (id >= ParamId::SpacingSy1 && id <= ParamId::SpacingSz2)) {
        // For these ids the value reaches the rule through the editor and nothing is stored in
        // this function; an id without a registered rule changes nothing here.
        if (auto rule = rules.GetExitProc(id)) rule(edit);
        // Intended: always a change, even for the same value, because the rule may recompute the chain.
        changed = true;
    } else if (id == ParamId::PlateThickness) {
        // The cell shows the thickness rounded up; an unchanged number keeps the stored value.
        const int32_t newValue = Whole(value);
        // Example: a stored 11.2 shows as 12, so typing 12 again compares equal and keeps 11.2,
        // while typing 11 stores 11.
        const double old = std::ceil(g.GetPlateThickness());
        changed = newValue != old;
        if (changed) g.SetPlateThickness(newValue);
    } else if (id == ParamId::EccentricityY || id == ParamId::EccentricityZ ||
               id == ParamId::MemberThickness) {
        const int32_t newValue = Whole(value);
        const int32_t old = id == ParamId::EccentricityY   ? g.GetProfileEccentricityY()
                            : id == ParamId::EccentricityZ ? g.GetProfileEccentricityZ()
                                                           : g.GetMemberThickness();
        changed = newValue != old;
        // The setter runs even for an unchanged value; only the result and the change protocol
        // depend on the comparison.
        if (id == ParamId::EccentricityY) g.SetProfileEccentricityY(newValue);
        if (id == ParamId::EccentricityZ) g.SetProfileEccentricityZ(newValue);
        if (id == ParamId::MemberThickness) g.SetMemberThickness(newValue);
    } else {
        int32_t base = 0, position = 0;
        // The position is the index of the group's N in the load sign list: design 1 to 6,
        // permanent 7 to 12, variable 13 to 18, so VariableVz lands at 15.
        if (id >= ParamId::DesignN && id <= ParamId::DesignMz) base = ParamId::DesignN, position = 1;
        if (id >= ParamId::PermanentN && id <= ParamId::PermanentMz) base = ParamId::PermanentN, position = 7;
        if (id >= ParamId::VariableN && id <= ParamId::VariableMz) base = ParamId::VariableN, position = 13;
        if (base == 0) return false;
        const auto component = static_cast<TLoadComponent>(id - base);
        const double newValue = value * LoadStoredScale(component);
        // A huge typed value can overflow the scaling: 1e305 kNm times 1e6 gives infinity.
        if (!std::isfinite(newValue)) return false; // the project keeps its load
        const int32_t propId = position == 1   ? TBelastung::DesignId(component)
                               : position == 7 ? TBelastung::PermanentId(component)
                                               : TBelastung::VariableId(component);
        double old = 0;
        TUniversalObject* loads = project.Loads->Object();
        if (loads) loads->GetDouble(propId, old);
        changed = newValue != old;
        if (loads) loads->SetDouble(newValue, propId);
        project.LoadSigns.SetFromValue(position + (id - base), newValue);
    }
    // StoreListEdit sets neither the last changed parameter nor the modified mark; only this
    // numeric path does.
    if (changed) {
        project.LastChangedParameter = id;
        project.SetModified(true);
    }
    return changed;
}

int32_t InputListCount(int32_t id) {
    // Both lists have four items; every other id has none, which InputListItem treats as an index
    // out of range.
    return id == ParamId::ConcreteClass || id == ParamId::PlateSteel ? 4 : 0;
}

std::u16string InputListItem(int32_t id, int32_t index, const std::function<std::u16string(int32_t)>& texts) {
    if (index < 0 || index >= InputListCount(id)) return {};
    // The class texts are consecutive text ids, so index 2 reads the id two past C2025; without a
    // text source the item is empty.
    if (id == ParamId::ConcreteClass) return texts ? texts(TextId::C2025 + index) : std::u16string();
    const TAnkerplattenmaterial grades(texts);
    const TAnkerplattenmaterialItem* item = grades.GetItem(index);
    return item ? item->Name : std::u16string();
}

int32_t InputListSelected(const TParameters& project, int32_t id,
                          const std::function<std::u16string(int32_t)>& texts) {
    if (id == ParamId::ConcreteClass) {
        // Matched by the shown text, so a stored class that equals no item gives -1.
        const std::u16string current = ProjectText::AnsiToWide(project.Material->GetConcreteClass());
        for (int32_t i = 0; i < InputListCount(id); ++i)
            if (InputListItem(id, i, texts) == current) return i;
        return -1;
    }
    if (id == ParamId::PlateSteel) {
        const TAnkerplattenmaterial grades(texts);
        const int32_t index = grades.IndexOfId(project.Material->GetPlateMaterial());
        // A stored grade id not in the list selects the first item rather than none.
        return index >= 0 ? index : 0;
    }
    return 0;
}

bool StoreListEdit(TParameters& project, int32_t id, const std::u16string& text,
                   const std::function<std::u16string(int32_t)>& texts) {
    TMaterial& m = *project.Material;
    if (id == ParamId::ConcreteClass) {
        const bool changed = ProjectText::AnsiToWide(m.GetConcreteClass()) != text;
        // The class is written back even when it is unchanged; the result only reports whether the
        // text differed.
        m.SetConcreteClass(ProjectText::WideToAnsi(text));
        return changed;
    }
    if (id == ParamId::PlateSteel) {
        const TAnkerplattenmaterial grades(texts);
        const TAnkerplattenmaterialItem* item = grades.GetByName(text);
        // A text that names no grade stores grade id 1; the id is narrowed to a byte for the
        // material.
        const int32_t newId = item ? item->Id : 1;
        const bool changed = newId != m.GetPlateMaterial();
        m.SetPlateMaterial(static_cast<uint8_t>(newId));
        return changed;
    }
    return false;
}
