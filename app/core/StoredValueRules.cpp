#include "app/core/StoredValueRules.h"

#include <cmath>
#include <utility>

#include "app/core/InputEditing.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/Ankerplattenmaterial.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

namespace {

// A numeric input as its editor would hold it: the stored value, or nothing when the input is
// not shown (an absent edge, a spacing the layout does not have).
struct TNumericInput {
    int32_t Id;
    bool Shown;
    double Value;
};

std::vector<TNumericInput> NumericInputs(const TParameters& project) {
    const TGeometrie& g = *project.Geometry;
    const int32_t code = g.GetPlateType();
    return {
        {ParamId::EdgeDistanceLeft, g.HasEdgeLeft(), double(g.GetEdgeDistanceLeft())},
        {ParamId::EdgeDistanceRight, g.HasEdgeRight(), double(g.GetEdgeDistanceRight())},
        {ParamId::EdgeDistanceBottom, g.HasEdgeBottom(), double(g.GetEdgeDistanceBottom())},
        {ParamId::EdgeDistanceTop, g.HasEdgeTop(), double(g.GetEdgeDistanceTop())},
        {ParamId::PlateWidthY, true, double(g.GetPlateWidthY())},
        {ParamId::PlateWidthZ, PlateWidthZInputVisible(code), double(g.GetPlateWidthZ())},
        {ParamId::PlateThickness, true, g.GetPlateThickness()},
        {ParamId::EccentricityY, true, double(g.GetProfileEccentricityY())},
        {ParamId::EccentricityZ, true, double(g.GetProfileEccentricityZ())},
        {ParamId::MemberThickness, true, double(g.GetMemberThickness())},
        {ParamId::SpacingSy1, LayoutHasSpacing(SpacingAxisY1, code), double(g.GetAnchorSpacingY1())},
        {ParamId::SpacingSy2, LayoutHasSpacing(SpacingAxisY2, code), double(g.GetAnchorSpacingY2())},
        {ParamId::SpacingSz1, LayoutHasSpacing(SpacingAxisZ1, code), double(g.GetAnchorSpacingZ1())},
        {ParamId::SpacingSz2, LayoutHasSpacing(SpacingAxisZ2, code), double(g.GetAnchorSpacingZ2())},
    };
}

// Whether the numeric editor of the id would hold the value: finite and inside its range.
bool EditorAccepts(int32_t id, double value) {
    if (!std::isfinite(value)) return false;
    const TInputEditorSpec spec = InputEditorSpec(id);
    if (spec.CheckMin && value < spec.Min) return false;
    if (spec.CheckMax && value > spec.Max) return false;
    return true;
}

bool IsSpacingInput(int32_t id) {
    return id == ParamId::SpacingSy1 || id == ParamId::SpacingSy2 || id == ParamId::SpacingSz1 ||
           id == ParamId::SpacingSz2;
}

bool PartialFactorAccepted(double gamma) {
    return std::isfinite(gamma) && gamma >= 1.0;
}

// The edge reinforcement codes of the reinforcement dialog: 1 none, 2 straight edge
// reinforcement, 3 with closely spaced stirrups.
bool EdgeReinforcementAccepted(int32_t code) {
    return code >= 1 && code <= 3;
}

// The degree of restraint of the anchor bending dialog's track bar: 1.0 (free to turn) to 2.0
// (fully restrained).
bool RestraintFactorAccepted(double factor) {
    return std::isfinite(factor) && factor >= 1.0 && factor <= 2.0;
}

// The connection profile: no profile, or a family whose extents on the plate are what the
// calculation's footprint reads (a pipe's width is its diameter and it has no other extent).
// Without them the calculation would drop the profile and report any plate thickness as
// sufficient. The thickness is only drawn: it must be a number the dialog can show.
bool ProfileAccepted(const TAnschlussprofil& profile) {
    const int32_t type = profile.GetProfileType();
    if (type == TAnschlussprofil::NoProfile) return true;
    if (type > TAnschlussprofil::LastProfileFamily) return false;
    const auto extent = [](double value) { return std::isfinite(value) && value > 0; };
    const bool extents = type == TAnschlussprofil::PipeProfile
                             ? extent(profile.GetWidth())
                             : extent(profile.GetWidth()) && extent(profile.GetLength());
    const double thickness = profile.GetThickness();
    return extents && std::isfinite(thickness) && thickness >= 0;
}

// The load nodes of the chosen input (design values, or permanent and variable values) with
// their stored values.
std::vector<std::pair<int32_t, double>> ChosenLoads(const TBelastung& loads) {
    std::vector<std::pair<int32_t, double>> values;
    const TUniversalObject* object = loads.Object();
    const auto add = [&](int32_t node, int32_t property) {
        double value = 0;
        if (object) object->GetDouble(property, value);
        values.emplace_back(node, value);
    };
    for (uint8_t c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        if (loads.GetDesignValuesEntered()) {
            add(ParamId::DesignN + c, TBelastung::DesignId(component));
        } else {
            add(ParamId::PermanentN + c, TBelastung::PermanentId(component));
            add(ParamId::VariableN + c, TBelastung::VariableId(component));
        }
    }
    return values;
}

// Whether some record of the catalogue has a group for the region.
bool CatalogueHasRegion(const TExNav& catalogue, int32_t region) {
    const TUniversalList& anchors = catalogue.Anchors();
    for (int32_t i = 0; i < anchors.Count(); ++i)
        if (GetRegionGroup(anchors.Items(i), region) != nullptr) return true;
    return false;
}

} // namespace

std::vector<TInputError> CheckStoredValues(const TParameters& project, const TExNav* catalogue) {
    std::vector<TInputError> errors;
    // Each node is marked in the tree that shows it.
    auto mark = [&](int32_t id) {
        const TInputNodeDef* def = FindInputNodeDef(id);
        errors.push_back({def ? def->Tree : TInputTree::Geometry, id, TextInputInvalid});
    };

    const TMaterial& m = *project.Material;
    // The concrete class: one of the calculation's class table, whatever the editor's list
    // offers (an empty class is none of them).
    if (FindConcreteClass(m.GetConcreteClass()) < 0) mark(ParamId::ConcreteClass);
    if (!EdgeReinforcementAccepted(m.GetEdgeReinforcement())) mark(ParamId::WithEdgeReinforcement);
    if (TAnkerplattenmaterial().IndexOfId(m.GetPlateMaterial()) < 0) mark(ParamId::PlateSteel);

    // A spacing the layout does not have is 0 wherever the editors leave it: the layout generation
    // sums every spacing of a direction, so any other value moves the anchors (by a thousand
    // kilometres for 2^31 - 1) while its node is hidden. The layout node is marked for it.
    bool hiddenSpacingSet = false;
    for (const TNumericInput& input : NumericInputs(project)) {
        if (input.Shown && !EditorAccepts(input.Id, input.Value)) mark(input.Id);
        if (!input.Shown && IsSpacingInput(input.Id) && input.Value != 0) hiddenSpacingSet = true;
    }
    if (GetPlateShape(project.Geometry->GetPlateType(), 0) == 0 || hiddenSpacingSet)
        mark(ParamId::AnchorArrangement);

    const TBelastung& l = *project.Loads;
    if (!PartialFactorAccepted(l.GetPermanentSafetyFactor()) ||
        !PartialFactorAccepted(l.GetVariableSafetyFactor()))
        mark(ParamId::ExternalLoads);
    for (const auto& [node, value] : ChosenLoads(l))
        if (!std::isfinite(value)) mark(node);

    if (!ProfileAccepted(*project.Profile)) mark(ParamId::ProfileType);
    if (!RestraintFactorAccepted(project.Geometry->GetRestraintFactor())) mark(ParamId::AnchorBending);
    if (catalogue && catalogue->Anchors().Count() > 0 &&
        !CatalogueHasRegion(*catalogue, project.ProjectData->GetRegion()))
        mark(ParamId::Anchors);
    return errors;
}
