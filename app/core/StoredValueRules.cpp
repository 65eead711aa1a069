#include "app/core/StoredValueRules.h"

#include <cmath>

#include "app/core/InputEditing.h"
#include "platform/win/TextConvert.h"
#include "project/AnchorRecord.h"
#include "project/Ankerplattenmaterial.h"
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

} // namespace

std::vector<TInputError> CheckStoredValues(const TParameters& project) {
    std::vector<TInputError> errors;
    // Each node is marked in the tree that shows it.
    auto mark = [&](int32_t id) {
        const TInputNodeDef* def = FindInputNodeDef(id);
        errors.push_back({def ? def->Tree : TInputTree::Geometry, id, TextInputInvalid});
    };

    const TMaterial& m = *project.Material;
    // The concrete class: an item of the editor's list (in the loaded language) and a class the
    // calculation knows.
    const std::u16string concrete = ProjectText::AnsiToWide(m.GetConcreteClass());
    bool listed = false;
    const auto texts = [&project](int32_t id) {
        return project.Texts ? project.Texts(id) : std::u16string();
    };
    for (int32_t i = 0; i < InputListCount(ParamId::ConcreteClass); ++i)
        if (InputListItem(ParamId::ConcreteClass, i, texts) == concrete) listed = true;
    if (!listed || (!concrete.empty() && FindConcreteClass(m.GetConcreteClass()) < 0))
        mark(ParamId::ConcreteClass);
    const int32_t reinforcement = m.GetEdgeReinforcement();
    if (reinforcement < 1 || reinforcement > 3) mark(ParamId::WithEdgeReinforcement);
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
    return errors;
}
