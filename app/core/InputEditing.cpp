#include "app/core/InputEditing.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/InputNodes.h"
#include "platform/win/TextConvert.h"
#include "project/Ankerplattenmaterial.h"
#include "project/ProjectDocument.h"

#include <cmath>

TInputEditorSpec InputEditorSpec(int32_t id) {
    TInputEditorSpec spec;
    const TInputNodeDef* def = FindInputNodeDef(id);
    if (!def) return spec;
    if (def->Flags & InputFlagInteger) spec.Kind = TInputEditorKind::Integer;
    if (def->Flags & InputFlagFloat) {
        spec.Kind = TInputEditorKind::Float;
        spec.DecimalPlaces = 3;
    }
    if (def->Flags & InputFlagList) spec.Kind = TInputEditorKind::List;
    auto range = [&](double min, double max) {
        spec.CheckMin = spec.CheckMax = true;
        spec.Min = min;
        spec.Max = max;
    };
    switch (id) {
    case 10007:
    case 10008:
    case 10009:
    case 10010:
    case 10024:
    case 10025:
    case 10045:
    case 10046:
    case 10049:
    case 10050:
    case 10053:
        range(0, 2000);
        break;
    case 10026:
        range(4, 500);
        break;
    case 10030:
    case 10031:
        range(-1000, 1000);
        break;
    default:
        break;
    }
    return spec;
}

namespace {

int32_t Whole(double value) {
    if (!std::isfinite(value)) return 0;
    value = std::nearbyint(value);
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

} // namespace

bool StoreNumericEdit(TParameters& project, TEditExitProcs& rules, int32_t id, IEditValue* edit) {
    if (!edit) return false;
    TGeometrie& g = *project.Geometry;
    const double value = edit->GetValue();
    bool changed = false;
    if ((id >= 10007 && id <= 10010) || id == 10024 || id == 10025 || (id >= 10046 && id <= 10053)) {
        if (auto rule = rules.GetExitProc(id)) rule(edit);
        changed = true;
    } else if (id == 10026) {
        // The cell shows the thickness rounded up; an unchanged number keeps the stored value.
        const int32_t newValue = Whole(value);
        const double old = std::ceil(g.GetPlateThickness());
        changed = newValue != old;
        if (changed) g.SetPlateThickness(newValue);
    } else if (id == 10030 || id == 10031 || id == 10045) {
        const int32_t newValue = Whole(value);
        const int32_t old = id == 10030   ? g.GetProfileEccentricityY()
                            : id == 10031 ? g.GetProfileEccentricityZ()
                                          : g.GetMemberThickness();
        changed = newValue != old;
        if (id == 10030) g.SetProfileEccentricityY(newValue);
        if (id == 10031) g.SetProfileEccentricityZ(newValue);
        if (id == 10045) g.SetMemberThickness(newValue);
    } else {
        int32_t base = 0, position = 0;
        if (id >= 10034 && id <= 10039) base = 10034, position = 1;
        if (id >= 10065 && id <= 10070) base = 10065, position = 7;
        if (id >= 10072 && id <= 10077) base = 10072, position = 13;
        if (base == 0) return false;
        const auto component = static_cast<TLoadComponent>(id - base);
        const double newValue = value * (component >= lcMx ? 1000000.0 : 1000.0);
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
    if (changed) {
        project.LastChangedParameter = id;
        project.SetModified(true);
    }
    return changed;
}

int32_t InputListCount(int32_t id) {
    return id == 10002 || id == 10105 ? 4 : 0;
}

std::u16string InputListItem(int32_t id, int32_t index, const std::function<std::u16string(int32_t)>& texts) {
    if (index < 0 || index >= InputListCount(id)) return {};
    if (id == 10002) return texts ? texts(40001 + index) : std::u16string();
    const TAnkerplattenmaterial grades(texts);
    const TAnkerplattenmaterialItem* item = grades.GetItem(index);
    return item ? item->Name : std::u16string();
}

int32_t InputListSelected(const TParameters& project, int32_t id,
                          const std::function<std::u16string(int32_t)>& texts) {
    if (id == 10002) {
        const std::u16string current = ProjectText::AnsiToWide(project.Material->GetConcreteClass());
        for (int32_t i = 0; i < 4; ++i)
            if (InputListItem(id, i, texts) == current) return i;
        return 0;
    }
    if (id == 10105) {
        const TAnkerplattenmaterial grades(texts);
        const int32_t index = grades.IndexOfId(project.Material->GetPlateMaterial());
        return index >= 0 ? index : 0;
    }
    return 0;
}

bool StoreListEdit(TParameters& project, int32_t id, const std::u16string& text,
                   const std::function<std::u16string(int32_t)>& texts) {
    TMaterial& m = *project.Material;
    if (id == 10002) {
        const bool changed = ProjectText::AnsiToWide(m.GetConcreteClass()) != text;
        m.SetConcreteClass(ProjectText::WideToAnsi(text));
        return changed;
    }
    if (id == 10105) {
        const TAnkerplattenmaterial grades(texts);
        const TAnkerplattenmaterialItem* item = grades.GetByName(text);
        const int32_t newId = item ? item->Id : 1;
        const bool changed = newId != m.GetPlateMaterial();
        m.SetPlateMaterial(static_cast<uint8_t>(newId));
        return changed;
    }
    return false;
}
