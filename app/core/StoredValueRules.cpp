#include "app/core/StoredValueRules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/core/InputDomains.h"
#include "app/core/LayoutGroups.h"
#include "app/core/PlateLayout.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/Ankerplattenmaterial.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

namespace {

// The stored value of an input as the view reads it: its first short property of the id.
struct TStoredValue {
    int32_t Count = 0;   // properties of the id the object holds (a file may hold several)
    bool OfKind = false; // the first is of the input's kind
    double Number = 0;   // its value, for the number and switch kinds
    std::string Text;    // its value, for the text kind
};

template <class T> const T* KindOf(const TPropertyObject_Short* p) {
    return UniPropertyCast<const T>(p);
}

// A switch's byte as the file holds it (its record ends with it): the views read any byte but
// 0 as true, a calculation library may read it otherwise.
uint8_t StoredByte(const TPr_Boolean_Short& flag) {
    TMemoryStream record;
    flag.WriteToStream(record, TParameters::DefaultFileFormatVersion);
    uint8_t byte = 0;
    record.SetPosition(record.Size() - 1);
    record.Read(&byte, 1);
    return byte;
}

TStoredValue ReadStored(const TUniversalObject* object, const TStoredInput& input) {
    TStoredValue value;
    const TPropertyList_Short* props = object && object->HasShortProps() ? object->ShortPropList() : nullptr;
    if (props == nullptr) return value;
    const TPropertyObject_Short* first = nullptr;
    for (int32_t i = 0; i < props->Count(); ++i) {
        const TPropertyObject_Short* p = props->Items(i);
        if (p == nullptr || p->Id() != input.Property) continue;
        if (first == nullptr) first = p;
        ++value.Count;
    }
    if (first == nullptr) return value;
    const auto number = [&](const auto* typed) {
        if (typed == nullptr) return;
        value.OfKind = true;
        value.Number = static_cast<double>(typed->GetValue());
    };
    switch (input.Kind) {
    case TStoredKind::Byte:
        number(KindOf<TPr_Byte_Short>(first));
        break;
    case TStoredKind::LongInt:
        number(KindOf<TPr_LongInt_Short>(first));
        break;
    case TStoredKind::Double:
        number(KindOf<TPr_Double_Short>(first));
        break;
    case TStoredKind::Boolean:
        if (const auto* flag = KindOf<TPr_Boolean_Short>(first)) {
            value.OfKind = true;
            value.Number = StoredByte(*flag);
        }
        break;
    case TStoredKind::Text:
        if (const auto* text = KindOf<TPr_Text_Short>(first)) {
            value.OfKind = true;
            value.Text = text->GetValue();
        }
        break;
    case TStoredKind::WideString:
        value.OfKind = KindOf<TPr_WideString_Short>(first) != nullptr;
        break;
    case TStoredKind::Stream: // not a short property: never read by the calculation
        break;
    }
    return value;
}

// Whether the calculation or the layout pre-check reads the input of this project.
bool IsRead(const TParameters& project, TStoredRead read) {
    const TGeometrie& g = *project.Geometry;
    const int32_t code = g.GetPlateType();
    const int32_t profile = project.Profile->GetProfileType();
    switch (read) {
    case TStoredRead::Never:
        return false;
    case TStoredRead::Always:
        return true;
    case TStoredRead::WhileEdgeLeft:
        return g.HasEdgeLeft();
    case TStoredRead::WhileEdgeRight:
        return g.HasEdgeRight();
    case TStoredRead::WhileEdgeBottom:
        return g.HasEdgeBottom();
    case TStoredRead::WhileEdgeTop:
        return g.HasEdgeTop();
    case TStoredRead::WhileSpacingY1:
        return LayoutHasSpacing(SpacingAxisY1, code);
    case TStoredRead::WhileSpacingY2:
        return LayoutHasSpacing(SpacingAxisY2, code);
    case TStoredRead::WhileSpacingZ1:
        return LayoutHasSpacing(SpacingAxisZ1, code);
    case TStoredRead::WhileSpacingZ2:
        return LayoutHasSpacing(SpacingAxisZ2, code);
    case TStoredRead::WithDesignInput:
        return project.Loads->GetDesignValuesEntered();
    case TStoredRead::WithCharacteristicInput:
        return !project.Loads->GetDesignValuesEntered();
    case TStoredRead::WithProfile:
        return profile != TAnschlussprofil::NoProfile;
    case TStoredRead::WithProfileNotPipe:
        return profile != TAnschlussprofil::NoProfile && profile != TAnschlussprofil::PipeProfile;
    }
    return true;
}

// The layout code: one of a plate shape and anchor pattern, and every spacing the layout lacks
// 0, as the editors leave it: the layout generation sums every spacing of a direction, so any
// other value moves the anchors (by a thousand kilometres for 2^31 - 1) while its node is hidden.
bool LayoutCodeAccepted(const TParameters& project, int32_t code) {
    if (GetPlateShape(code, 0) == 0) return false;
    const TGeometrie& g = *project.Geometry;
    const std::pair<int32_t, int32_t> spacings[] = {
        {SpacingAxisY1, g.GetAnchorSpacingY1()},
        {SpacingAxisY2, g.GetAnchorSpacingY2()},
        {SpacingAxisZ1, g.GetAnchorSpacingZ1()},
        {SpacingAxisZ2, g.GetAnchorSpacingZ2()},
    };
    for (const auto& [axis, spacing] : spacings)
        if (!LayoutHasSpacing(axis, code) && spacing != 0) return false;
    return true;
}

// A mask of the formation dialog: one its buttons make for the layout's anchor pattern.
bool SlottedHoleMaskAccepted(const TParameters& project, double mask) {
    const int32_t pattern = GetLayoutPattern(project.Geometry->GetPlateType());
    for (const TFormationButton& button : FormationButtons())
        if (button.Pattern == pattern && button.Mask == mask) return true;
    return false;
}

// The plate width z: any of the domain's range for a shape with a width z of its own, else what
// the shape derives from width y.
bool ShapeWidthZAccepted(const TParameters& project, double widthZ) {
    const TGeometrie& g = *project.Geometry;
    const int32_t shape = GetPlateShape(g.GetPlateType(), 0);
    const int32_t z = static_cast<int32_t>(widthZ);
    // A width y outside its own domain is marked by its own row; nothing is derived from it.
    const TStoredDomain& y = FindStoredInput(TGeometrie::IdPlateWidthY)->Domain;
    if (g.GetPlateWidthY() < y.Min || g.GetPlateWidthY() > y.Max) return true;
    return ShapeWidthZ(shape, g.GetPlateWidthY(), z) == z;
}

// Whether the input's editor could have stored the value.
bool InDomain(const TParameters& project, const TStoredInput& input, const TStoredValue& value) {
    const TStoredDomain& d = input.Domain;
    if (input.Kind == TStoredKind::Text)
        return d.Set != TStoredSet::ConcreteClass || FindConcreteClass(value.Text) >= 0;
    if (input.Kind == TStoredKind::WideString) return true;
    const double v = value.Number;
    if (input.Kind == TStoredKind::Boolean) return v == 0 || v == 1;
    if (!std::isfinite(v) || v < d.Min || v > d.Max || (d.MinExclusive && v == d.Min)) return false;
    if (d.Step > 0) {
        const double steps = (v - d.Min) / d.Step;
        if (std::fabs(steps - std::nearbyint(steps)) > 1e-6) return false;
    }
    switch (d.Set) {
    case TStoredSet::Any:
    case TStoredSet::ConcreteClass:
        return true;
    case TStoredSet::Only:
        return v == d.Only;
    case TStoredSet::PlateSteel:
        return TAnkerplattenmaterial().IndexOfId(static_cast<int32_t>(v)) >= 0;
    case TStoredSet::LayoutCode:
        return LayoutCodeAccepted(project, static_cast<int32_t>(v));
    case TStoredSet::SlottedHoleMask:
        return SlottedHoleMaskAccepted(project, v);
    case TStoredSet::ShapeWidthZ:
        return ShapeWidthZAccepted(project, v);
    }
    return true;
}

const TUniversalObject* ObjectOf(const TParameters& project, int32_t typeId) {
    switch (typeId) {
    case DatenIdGeometrie:
        return project.Geometry->Object();
    case DatenIdBelastung:
        return project.Loads->Object();
    case DatenIdMaterial:
        return project.Material->Object();
    case DatenIdAnschlussprofil:
        return project.Profile->Object();
    default:
        return nullptr;
    }
}

// How many objects of the type the project list holds at its own level (a view reads the first).
int32_t ObjectCount(const TParameters& project, int32_t typeId) {
    int32_t count = 0;
    if (const TUniversalList* list = project.ProjectList.get())
        for (int32_t i = 0; i < list->Count(); ++i)
            if (const TUniversalObject* o = list->Items(i); o && o->Id == typeId && o->IdLevel == 0) ++count;
    return count;
}

// Whether some record of the catalogue has a group for the region.
bool CatalogueHasRegion(const TExNav& catalogue, int32_t region) {
    const TUniversalList& anchors = catalogue.Anchors();
    for (int32_t i = 0; i < anchors.Count(); ++i)
        if (GetRegionGroup(anchors.Items(i), region) != nullptr) return true;
    return false;
}

} // namespace

std::vector<TStoredFault> StoredValueFaults(const TParameters& project, const TExNav* catalogue) {
    std::vector<TStoredFault> faults;
    const std::vector<int32_t>& missing = project.MissingObjectIds;
    for (const TStoredInput& input : StoredInputTable()) {
        if (!IsRead(project, input.Read)) continue;
        // An object the file lacked holds its reset values: they were not read from the file.
        // An object held twice is like a property held twice: which one is meant is unknown.
        const bool objectMissing = std::find(missing.begin(), missing.end(), input.Object) != missing.end();
        const bool objectTwice = ObjectCount(project, input.Object) > 1;
        const TStoredValue value =
            objectMissing ? TStoredValue{} : ReadStored(ObjectOf(project, input.Object), input);
        const bool accepted = value.Count == 0
                                  ? input.AbsentAllowed && !objectMissing
                                  : value.Count == 1 && value.OfKind && InDomain(project, input, value);
        if (accepted && !objectTwice) continue;
        // A value whose input is hidden (the width z of a shape that derives it) is marked on
        // the input it derives from.
        const bool hidden = input.Property == TGeometrie::IdPlateWidthZ &&
                            !PlateWidthZInputVisible(project.Geometry->GetPlateType());
        faults.push_back({input.Property, hidden ? ParamId::PlateWidthY : input.Node});
    }
    // The region: a key some record has; the project data held twice leave it unknown.
    if (catalogue && catalogue->Anchors().Count() > 0 &&
        (!CatalogueHasRegion(*catalogue, project.ProjectData->GetRegion()) ||
         ObjectCount(project, DatenIdProjektParameter) > 1))
        faults.push_back({TProjektParameter::IdRegion, ParamId::Anchors});
    return faults;
}

std::vector<TInputError> CheckStoredValues(const TParameters& project, const TExNav* catalogue) {
    std::vector<TInputError> errors;
    // Each node is marked once, in the tree that shows it; a value only the drawing shows (a
    // plate margin) on the anchor plate.
    for (const TStoredFault& fault : StoredValueFaults(project, catalogue)) {
        int32_t id = fault.Node;
        const TInputNodeDef* def = FindInputNodeDef(id);
        if (def == nullptr) {
            id = ParamId::AnchorPlate;
            def = FindInputNodeDef(id);
        }
        const TInputError error{def ? def->Tree : TInputTree::Geometry, id, TextInputInvalid};
        if (std::find(errors.begin(), errors.end(), error) == errors.end()) errors.push_back(error);
    }
    return errors;
}
