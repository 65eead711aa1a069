#include "StoredValueRules.h"

#include <cmath>

#include "AnchorRecord.h"
#include "Ankerplattenmaterial.h"
#include "InputEditing.h"
#include "LayoutCodes.h"
#include "ProjectDocument.h"
#include "TextConvert.h"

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
        {10007, g.HasEdgeLeft(), double(g.GetEdgeDistanceLeft())},
        {10008, g.HasEdgeRight(), double(g.GetEdgeDistanceRight())},
        {10009, g.HasEdgeBottom(), double(g.GetEdgeDistanceBottom())},
        {10010, g.HasEdgeTop(), double(g.GetEdgeDistanceTop())},
        {10024, true, double(g.GetPlateWidthY())},
        {10025, PlateWidthZInputVisible(code), double(g.GetPlateWidthZ())},
        {10026, true, g.GetPlateThickness()},
        {10030, true, double(g.GetProfileEccentricityY())},
        {10031, true, double(g.GetProfileEccentricityZ())},
        {10045, true, double(g.GetMemberThickness())},
        {10046, LayoutHasSpacing(SpacingAxisY1, code), double(g.GetAnchorSpacingY1())},
        {10049, LayoutHasSpacing(SpacingAxisY2, code), double(g.GetAnchorSpacingY2())},
        {10050, LayoutHasSpacing(SpacingAxisZ1, code), double(g.GetAnchorSpacingZ1())},
        {10053, LayoutHasSpacing(SpacingAxisZ2, code), double(g.GetAnchorSpacingZ2())},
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
    return id == 10046 || id == 10049 || id == 10050 || id == 10053;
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
    for (int32_t i = 0; i < InputListCount(10002); ++i)
        if (InputListItem(10002, i, texts) == concrete) listed = true;
    if (!listed || (!concrete.empty() && FindConcreteClass(m.GetConcreteClass()) < 0)) mark(10002);
    const int32_t reinforcement = m.GetEdgeReinforcement();
    if (reinforcement < 1 || reinforcement > 3) mark(10043);
    if (TAnkerplattenmaterial().IndexOfId(m.GetPlateMaterial()) < 0) mark(10105);

    // A spacing the layout does not have is 0 wherever the editors leave it: the layout generation
    // sums every spacing of a direction, so any other value moves the anchors (by a thousand
    // kilometres for 2^31 - 1) while its node is hidden. The layout node is marked for it.
    bool hiddenSpacingSet = false;
    for (const TNumericInput& input : NumericInputs(project)) {
        if (input.Shown && !EditorAccepts(input.Id, input.Value)) mark(input.Id);
        if (!input.Shown && IsSpacingInput(input.Id) && input.Value != 0) hiddenSpacingSet = true;
    }
    if (GetPlateShape(project.Geometry->GetPlateType(), 0) == 0 || hiddenSpacingSet) mark(10040);

    const TBelastung& l = *project.Loads;
    if (!PartialFactorAccepted(l.GetPermanentSafetyFactor()) ||
        !PartialFactorAccepted(l.GetVariableSafetyFactor()))
        mark(10079);
    return errors;
}
