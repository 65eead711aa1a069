/*
 * Describes the nodes of the two input trees and maps each node to the project values it shows and
 * sets. InputNodeTable holds one row per node with its parent, tree, label, unit and flags, and
 * FindInputNodeDef is the lookup the other functions start from. InputValueText and InputUnitText
 * give the texts of a node's value and unit columns, and InputInitState sets its check, visibility
 * and editability from the project. ApplyInputCheck stores a clicked check box or radio button and
 * tells the caller which dialog or tree change follows. Loads are shown in kN and kNm, converted
 * from the N and Nmm the project holds.
 */
#include "app/core/InputNodes.h"

#include "dataobjects/UniErrors.h"
#include "platform/win/TextConvert.h"
#include "project/Ankerplattenmaterial.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <cmath>

namespace {

// Shorthands for the two trees and for the unit column: a group or list node shows a blank unit, a
// check box or radio button an empty one.
constexpr auto G = TInputTree::Geometry;
constexpr auto L = TInputTree::Loads;
constexpr const char16_t* MM = u"mm";
constexpr const char16_t* KN = u"kN";
constexpr const char16_t* KNM = u"kNm";
constexpr const char16_t* BLANK = u" ";
constexpr const char16_t* NONE = u"";

} // namespace

// Built once on the first call and kept for the rest of the program, so pointers into it stay
// valid. Each parent row comes before its children. The last two fields mark a node as geometry or
// load input; the anchor bending check sits in the load tree but counts as geometry.
const std::vector<TInputNodeDef>& InputNodeTable() {
    // id, parent, tree, label, suffix, flags, unit, info, geometry flag, load flag
    static const std::vector<TInputNodeDef> table = {
        {ParamId::ConcreteMember, 0, G, TextId::Concrete, NONE, InputFlagGroup, BLANK, 0, true, false},
        {ParamId::ConcreteClass, ParamId::ConcreteMember, G, TextId::ConcreteClass, NONE, InputFlagList,
         BLANK, TextId::ConcreteStrengthAccordingToEN, true, false},
        {ParamId::ConcreteCondition, ParamId::ConcreteMember, G, TextId::Condition, NONE, InputFlagGroup,
         BLANK, 0, true, false},
        {ParamId::CrackedConcrete, ParamId::ConcreteCondition, G, TextId::CrackedConreteTensionZone, NONE,
         InputFlagRadio, NONE, TextId::CrackedConcreteEGAt, true, false},
        {ParamId::NonCrackedConcrete, ParamId::ConcreteCondition, G,
         TextId::NonCrackedConcreteVerifiedCompression, NONE, InputFlagRadio, NONE,
         TextId::VerifiedCompressionZoneIfL, true, false},
        {ParamId::MemberThickness, ParamId::ConcreteMember, G, TextId::MemberThickness, NONE,
         InputFlagInteger, MM, 0, true, false},
        {ParamId::Reinforcement, 0, G, TextId::Reinforcement, NONE, InputFlagGroup, BLANK, 0, true, false},
        {ParamId::EdgeReinforcement, ParamId::Reinforcement, G, TextId::EdgeReinforcement, NONE,
         InputFlagGroup, BLANK, 0, true, false},
        {ParamId::WithoutEdgeReinforcement, ParamId::EdgeReinforcement, G, TextId::WithoutEdgeReinforcement,
         NONE, InputFlagRadio, NONE, 0, true, false},
        {ParamId::WithEdgeReinforcement, ParamId::EdgeReinforcement, G, TextId::WithEdgeReinforcement, NONE,
         InputFlagRadio, NONE, 0, true, false},
        {ParamId::SurfaceReinforcement, ParamId::Reinforcement, G, TextId::CloseMeshedSurfaceReinforcement,
         NONE, InputFlagCheck, NONE, 0, true, false},
        {ParamId::CrackWidthLimitation, ParamId::Reinforcement, G, TextId::CrackWidthLimitation, NONE,
         InputFlagCheck, NONE, 0, true, false},
        {ParamId::EdgeDistances, 0, G, TextId::EdgeDistances, NONE, InputFlagGroup, BLANK, 0, true, false},
        {ParamId::EdgeDistanceLeft, ParamId::EdgeDistances, G, TextId::EdgeLeft, NONE,
         InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {ParamId::EdgeDistanceRight, ParamId::EdgeDistances, G, TextId::EdgeRight, NONE,
         InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {ParamId::EdgeDistanceBottom, ParamId::EdgeDistances, G, TextId::EdgeBottom, NONE,
         InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {ParamId::EdgeDistanceTop, ParamId::EdgeDistances, G, TextId::EdgeTop, NONE,
         InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {ParamId::Anchors, 0, G, TextId::Anchor, NONE, InputFlagGroup, BLANK, 0, true, false},
        {ParamId::PlateShape, ParamId::Anchors, G, TextId::TypOfAnchorPlate, NONE, InputFlagDialog, BLANK, 0,
         true, false},
        {ParamId::AnchorArrangement, ParamId::Anchors, G, TextId::Formation, NONE, InputFlagDialog, BLANK, 0,
         true, false},
        {ParamId::CentreSpacings, ParamId::Anchors, G, TextId::CentreSpacings, NONE, InputFlagGroup, BLANK, 0,
         true, false},
        {ParamId::SpacingSy1, ParamId::CentreSpacings, G, TextId::CentreSpacing, u" sy1", InputFlagInteger,
         MM, 0, true, false},
        {ParamId::SpacingSy2, ParamId::CentreSpacings, G, TextId::CentreSpacing, u" sy2", InputFlagInteger,
         MM, 0, true, false},
        {ParamId::SpacingSz1, ParamId::CentreSpacings, G, TextId::CentreSpacing, u" sz1", InputFlagInteger,
         MM, 0, true, false},
        {ParamId::SpacingSz2, ParamId::CentreSpacings, G, TextId::CentreSpacing, u" sz2", InputFlagInteger,
         MM, 0, true, false},

        {ParamId::AnchorPlate, 0, L, TextId::AnchorPlate, NONE, InputFlagGroup, BLANK, 0, true, false},
        {ParamId::PlateWidthY, ParamId::AnchorPlate, L, TextId::WidthOfAnchorPlateY, NONE, InputFlagInteger,
         MM, 0, true, false},
        {ParamId::PlateWidthZ, ParamId::AnchorPlate, L, TextId::WidthOfAnchorPlateZ, NONE, InputFlagInteger,
         MM, 0, true, false},
        {ParamId::PlateThickness, ParamId::AnchorPlate, L, TextId::ThicknessOfAnchorPlate, NONE,
         InputFlagInteger, MM, 0, true, false},
        {ParamId::PlateSteel, ParamId::AnchorPlate, L, TextId::Material, NONE, InputFlagList, BLANK, 0, true,
         false},
        {ParamId::ClearanceHolesMet, ParamId::AnchorPlate, L, TextId::ClearanceHoleDiameterMetQuestion, NONE,
         InputFlagCheck, NONE, 0, true, false},
        {ParamId::ConnectedProfile, 0, L, TextId::ConnectedProfile, NONE, InputFlagGroup, BLANK, 0, true,
         false},
        {ParamId::ProfileType, ParamId::ConnectedProfile, L, TextId::Type, NONE, InputFlagDialog, BLANK, 0,
         true, false},
        {ParamId::EccentricityY, ParamId::ConnectedProfile, L, TextId::Ey, NONE, InputFlagInteger, MM, 0,
         true, false},
        {ParamId::EccentricityZ, ParamId::ConnectedProfile, L, TextId::Ez, NONE, InputFlagInteger, MM, 0,
         true, false},
        {ParamId::Loads, 0, L, TextId::Load, NONE, InputFlagGroup, BLANK, 0, false, true},
        {ParamId::DesignValuesEntered, ParamId::Loads, L, TextId::DesignValues, NONE, InputFlagCheck, BLANK,
         TextId::DesignValuesOnProgramConsiders, false, true},
        {ParamId::AnchorBending, ParamId::Loads, L, TextId::ConsiderAnchorBending, NONE, InputFlagCheck, NONE,
         0, true, false},
        {ParamId::DesignLoads, ParamId::Loads, L, TextId::DesignLoads, NONE, InputFlagGroup, BLANK, 0, false,
         true},
        {ParamId::DesignN, ParamId::DesignLoads, L, TextId::Nd, NONE, InputFlagFloat, KN, 0, false, true},
        {ParamId::DesignVy, ParamId::DesignLoads, L, TextId::Vyd, NONE, InputFlagFloat, KN, 0, false, true},
        {ParamId::DesignVz, ParamId::DesignLoads, L, TextId::Vzd, NONE, InputFlagFloat, KN, 0, false, true},
        {ParamId::DesignMx, ParamId::DesignLoads, L, TextId::Mxd, NONE, InputFlagFloat, KNM, 0, false, true},
        {ParamId::DesignMy, ParamId::DesignLoads, L, TextId::Myd, NONE, InputFlagFloat, KNM, 0, false, true},
        {ParamId::DesignMz, ParamId::DesignLoads, L, TextId::Mzd, NONE, InputFlagFloat, KNM, 0, false, true},
        {ParamId::ExternalLoads, ParamId::Loads, L, TextId::ExternalLoads, NONE, InputFlagGroup, BLANK, 0,
         false, true},
        {ParamId::PermanentLoads, ParamId::ExternalLoads, L, TextId::DeadLoad, NONE, InputFlagGroup, BLANK,
         TextId::DeadLoadsAreMultipliedWith, false, true},
        {ParamId::PermanentN, ParamId::PermanentLoads, L, TextId::Ng, NONE, InputFlagFloat, KN, 0, false,
         true},
        {ParamId::PermanentVy, ParamId::PermanentLoads, L, TextId::Vyg, NONE, InputFlagFloat, KN, 0, false,
         true},
        {ParamId::PermanentVz, ParamId::PermanentLoads, L, TextId::Vzg, NONE, InputFlagFloat, KN, 0, false,
         true},
        {ParamId::PermanentMx, ParamId::PermanentLoads, L, TextId::Mxg, NONE, InputFlagFloat, KNM, 0, false,
         true},
        {ParamId::PermanentMy, ParamId::PermanentLoads, L, TextId::Myg, NONE, InputFlagFloat, KNM, 0, false,
         true},
        {ParamId::PermanentMz, ParamId::PermanentLoads, L, TextId::Mzg, NONE, InputFlagFloat, KNM, 0, false,
         true},
        {ParamId::VariableLoads, ParamId::ExternalLoads, L, TextId::LifeLoad, NONE, InputFlagGroup, BLANK,
         TextId::LifeLoadsAreMultipliedWith, false, true},
        {ParamId::VariableN, ParamId::VariableLoads, L, TextId::Nq, NONE, InputFlagFloat, KN, 0, false, true},
        {ParamId::VariableVy, ParamId::VariableLoads, L, TextId::Vyq, NONE, InputFlagFloat, KN, 0, false,
         true},
        {ParamId::VariableVz, ParamId::VariableLoads, L, TextId::Vzq, NONE, InputFlagFloat, KN, 0, false,
         true},
        {ParamId::VariableMx, ParamId::VariableLoads, L, TextId::Mxq, NONE, InputFlagFloat, KNM, 0, false,
         true},
        {ParamId::VariableMy, ParamId::VariableLoads, L, TextId::Myq, NONE, InputFlagFloat, KNM, 0, false,
         true},
        {ParamId::VariableMz, ParamId::VariableLoads, L, TextId::Mzq, NONE, InputFlagFloat, KNM, 0, false,
         true},
    };
    return table;
}

const TInputNodeDef* FindInputNodeDef(int32_t id) {
    // A linear search over the table; the first row with the id wins, and an id without a row
    // (SlottedHoles, which other functions below handle, is one) gives nullptr.
    for (const TInputNodeDef& def : InputNodeTable())
        if (def.Id == id) return &def;
    return nullptr;
}

std::u16string InputLabelText(int32_t id, const TInputTexts& texts) {
    const TInputNodeDef* def = FindInputNodeDef(id);
    if (!def) return {};
    // The four spacing rows share one label and differ only by their suffix, such as " sy1";
    // without a text source only the suffix remains.
    std::u16string text = texts ? texts(def->Label) : std::u16string();
    return text + def->Suffix;
}

namespace {

std::u16string Ascii(const std::string& text, char16_t separator) {
    std::u16string result;
    // Each byte becomes one char16_t, so only ASCII text converts unchanged; the numbers formatted
    // here hold digits, signs, letters and a point.
    for (char c : text) result.push_back(c == '.' ? separator : static_cast<char16_t>(c));
    return result;
}

std::u16string WholeNumber(double value) {
    // %.0f rounds to a whole number and gives "-0" for values such as -0.4, which is shown as 0.
    // The separator does not matter here because there is no point.
    std::string text = UniFormat("%.0f", value);
    if (text == "-0") text = "0";
    return Ascii(text, u'.');
}

// The edge distance of a node while its edge exists (the stored value).
int32_t StoredEdgeDistance(const TGeometrie& g, int32_t id) {
    switch (id) {
    case ParamId::EdgeDistanceLeft:
        // An absent edge shows 0, whatever distance is still stored. The default branch serves the
        // top edge and any other id.
        return g.HasEdgeLeft() ? g.GetEdgeDistanceLeft() : 0;
    case ParamId::EdgeDistanceRight:
        return g.HasEdgeRight() ? g.GetEdgeDistanceRight() : 0;
    case ParamId::EdgeDistanceBottom:
        return g.HasEdgeBottom() ? g.GetEdgeDistanceBottom() : 0;
    default:
        return g.HasEdgeTop() ? g.GetEdgeDistanceTop() : 0;
    }
}

// The load component and the kind of value of a load node.
bool LoadNode(int32_t id, int32_t& first, TLoadComponent& component) {
    for (int32_t base : {ParamId::DesignN, ParamId::PermanentN, ParamId::VariableN}) {
        // Six components per group, N to Mz, so base + 5 is the group's Mz id; first receives the
        // group's N id, which tells design, permanent and variable values apart.
        if (id >= base && id <= base + 5) {
            first = base;
            component = static_cast<TLoadComponent>(id - base);
            return true;
        }
    }
    return false;
}

} // namespace

std::u16string FormatLoadValue(double value, char16_t separator) {
    if (!std::isfinite(value))
        return Ascii(std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF"), separator);
    std::string text;
    // Example: 12345678 becomes "1.234568E+07", or "1,234568E+07" with a comma separator, while
    // 1.5 becomes "1.500" or "1,500".
    if (std::fabs(value) >= 1e7) {
        // More digits before the point than the precision: exponent form, 7 significant digits.
        text = UniFormat("%.6E", value);
    } else {
        text = UniFormat("%.3f", value);
        // A small negative such as -0.0004 rounds to "-0.000", which is shown as 0.000.
        if (text == "-0.000") text = "0.000";
    }
    return Ascii(text, separator);
}

std::u16string InputValueText(const TParameters& project, int32_t id, bool checked, char16_t separator,
                              const TInputTexts& texts) {
    const TGeometrie& g = *project.Geometry;
    int32_t loadBase = 0;
    TLoadComponent component = lcN;
    // Load nodes are handled before the switch, since all eighteen share one path.
    if (LoadNode(id, loadBase, component)) {
        const TBelastung& l = *project.Loads;
        double value = 0;
        // Design values come through GetCombined, the permanent and variable ones straight from
        // the stored properties of the loads object; a missing object leaves 0.
        if (loadBase == ParamId::DesignN)
            value = l.GetCombined(component, 0);
        else if (const TUniversalObject* o = l.Object())
            o->GetDouble(loadBase == ParamId::PermanentN ? TBelastung::PermanentId(component)
                                                         : TBelastung::VariableId(component),
                         value);
        // Back to the shown unit, the inverse of LoadStoredScale in InputEditing: 2500000 Nmm
        // shows as 2.500 kNm.
        value /= component >= lcMx ? 1000000.0 : 1000.0;
        return FormatLoadValue(value, separator);
    }
    switch (id) {
    case ParamId::ConcreteClass:
        return ProjectText::AnsiToWide(project.Material->GetConcreteClass());
    case ParamId::EdgeDistanceLeft:
    case ParamId::EdgeDistanceRight:
    case ParamId::EdgeDistanceBottom:
    case ParamId::EdgeDistanceTop:
        // An unchecked edge shows no distance and, per InputUnitText, a blank unit.
        return checked ? WholeNumber(StoredEdgeDistance(g, id)) : std::u16string();
    case ParamId::SlottedHoles:
    case ParamId::AnchorArrangement:
    case ParamId::PlateShape:
        // The dialog nodes show only a blank in the value column; InputInitState gives them a row
        // height of 40.
        return u" ";
    case ParamId::PlateWidthY:
        return WholeNumber(g.GetPlateWidthY());
    case ParamId::PlateWidthZ:
        return WholeNumber(g.GetPlateWidthZ());
    case ParamId::EccentricityY:
        return WholeNumber(g.GetProfileEccentricityY());
    case ParamId::EccentricityZ:
        return WholeNumber(g.GetProfileEccentricityZ());
    case ParamId::MemberThickness:
        return WholeNumber(g.GetMemberThickness());
    case ParamId::SpacingSy1:
        // The spacings are shown as stored; whether a row is visible at all depends on the layout
        // code in InputInitState.
        return WholeNumber(g.GetAnchorSpacingY1());
    case ParamId::SpacingSy2:
        return WholeNumber(g.GetAnchorSpacingY2());
    case ParamId::SpacingSz1:
        return WholeNumber(g.GetAnchorSpacingZ1());
    case ParamId::SpacingSz2:
        return WholeNumber(g.GetAnchorSpacingZ2());
    case ParamId::PlateThickness:
        // Shown rounded up, the same rounding StoreNumericEdit compares against, so confirming the
        // shown number keeps the stored thickness.
        return WholeNumber(std::ceil(g.GetPlateThickness()));
    case ParamId::ProfileType:
        return project.Profile->GetProfileDesignation();
    case ParamId::PlateSteel: {
        const TAnkerplattenmaterial grades(texts);
        // A grade id that is not in the list shows an empty text, while InputListSelected selects
        // the first grade for it.
        const TAnkerplattenmaterialItem* item = grades.GetById(project.Material->GetPlateMaterial());
        return item ? item->Name : std::u16string();
    }
    default:
        return {};
    }
}

std::u16string InputUnitText(int32_t id, bool checked) {
    // An unchecked edge distance shows a blank unit to match its empty value; an id without a row
    // gives an empty unit.
    if (id >= ParamId::EdgeDistanceLeft && id <= ParamId::EdgeDistanceTop && !checked) return u" ";
    const TInputNodeDef* def = FindInputNodeDef(id);
    return def ? std::u16string(def->Unit) : std::u16string();
}

void InputInitState(const TParameters& project, int32_t id, TInputNodeState& state) {
    const TGeometrie& g = *project.Geometry;
    const TMaterial& m = *project.Material;
    const int32_t code = g.GetPlateType();
    const bool design = project.Loads->GetDesignValuesEntered();
    // Only Checked is reset here; Visible, ValueEditable and Height keep whatever the caller
    // passed in unless the node's case sets them.
    state.Checked = false;
    switch (id) {
    case ParamId::CrackedConcrete:
        state.Checked = m.GetCrackedConcrete();
        break;
    case ParamId::NonCrackedConcrete:
        state.Checked = !m.GetCrackedConcrete();
        break;
    case ParamId::EdgeDistanceLeft:
        state.Checked = g.HasEdgeLeft();
        state.ValueEditable = state.Checked;
        break;
    case ParamId::EdgeDistanceRight:
        state.Checked = g.HasEdgeRight();
        state.ValueEditable = state.Checked;
        break;
    case ParamId::EdgeDistanceBottom:
        state.Checked = g.HasEdgeBottom();
        state.ValueEditable = state.Checked;
        break;
    case ParamId::EdgeDistanceTop:
        state.Checked = g.HasEdgeTop();
        state.ValueEditable = state.Checked;
        break;
    case ParamId::SlottedHoles:
    case ParamId::AnchorArrangement:
    case ParamId::PlateShape:
        state.Height = 40;
        break;
    case ParamId::ClearanceHolesMet:
        state.Checked = g.GetClearanceHoleOk();
        break;
    case ParamId::CentreSpacings:
        // The spacing group is hidden for plate type code 1; each spacing row is shown only while
        // LayoutHasSpacing reports that spacing for the code.
        state.Visible = code != 1;
        break;
    case ParamId::SurfaceReinforcement:
        state.Checked = m.GetDenseReinforcement();
        break;
    case ParamId::CrackWidthLimitation:
        state.Checked = m.GetCrackWidthLimited();
        break;
    case ParamId::DesignLoads:
        // The design and external load groups are shown alternately from the same flag, the same
        // switch ApplyInputCheck reports when that check changes.
        state.Visible = design;
        break;
    case ParamId::ExternalLoads:
        state.Visible = !design;
        break;
    case ParamId::DesignValuesEntered:
        state.Checked = design;
        break;
    case ParamId::WithoutEdgeReinforcement:
        // Edge reinforcement 1 checks the first radio button, 2 or 3 the second; any other stored
        // value checks neither.
        state.Checked = m.GetEdgeReinforcement() == 1;
        break;
    case ParamId::WithEdgeReinforcement:
        state.Checked = m.GetEdgeReinforcement() == 2 || m.GetEdgeReinforcement() == 3;
        break;
    case ParamId::SpacingSy1:
        state.Visible = LayoutHasSpacing(SpacingAxisY1, code);
        break;
    case ParamId::SpacingSy2:
        state.Visible = LayoutHasSpacing(SpacingAxisY2, code);
        break;
    case ParamId::SpacingSz1:
        state.Visible = LayoutHasSpacing(SpacingAxisZ1, code);
        break;
    case ParamId::SpacingSz2:
        state.Visible = LayoutHasSpacing(SpacingAxisZ2, code);
        break;
    case ParamId::AnchorBending:
        state.Checked = g.GetConsiderAnchorBending();
        break;
    default:
        break;
    }
}

TInputCheckOutcome ApplyInputCheck(TParameters& project, int32_t id, bool checked) {
    TInputCheckOutcome outcome;
    // Set before the switch so every handled id records itself; the default case resets it to -1
    // for ids this switch does not handle. Nothing here marks the project modified.
    project.LastChangedParameter = id;
    TGeometrie& g = *project.Geometry;
    TMaterial& m = *project.Material;
    switch (id) {
    case ParamId::CrackedConcrete:
        m.SetCrackedConcrete(checked);
        break;
    case ParamId::NonCrackedConcrete:
        // The two concrete radio buttons share one flag, so checking the second one stores the
        // concrete as not cracked.
        m.SetCrackedConcrete(!checked);
        break;
    case ParamId::EdgeDistanceLeft:
    case ParamId::EdgeDistanceRight:
    case ParamId::EdgeDistanceBottom:
    case ParamId::EdgeDistanceTop:
        if (id == ParamId::EdgeDistanceLeft) g.SetHasEdgeLeft(checked);
        if (id == ParamId::EdgeDistanceRight) g.SetHasEdgeRight(checked);
        if (id == ParamId::EdgeDistanceBottom) g.SetHasEdgeBottom(checked);
        if (id == ParamId::EdgeDistanceTop) g.SetHasEdgeTop(checked);
        // The caller enables or disables the value column with the check, matching ValueEditable
        // in InputInitState.
        outcome.SetsValueEditable = true;
        outcome.ValueEditable = checked;
        break;
    case ParamId::ClearanceHolesMet:
        // The check is not stored here; the caller is told to restore the previous check and to
        // open the clearance hole dialog.
        outcome.RestoreCheck = true;
        outcome.Dialog = TInputCheckDialog::ClearanceHoles;
        break;
    case ParamId::SurfaceReinforcement:
        // These three store nothing here; the caller opens the named dialog and moves the focus to
        // the anchor list.
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::SurfaceReinforcement;
        break;
    case ParamId::CrackWidthLimitation:
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::CrackWidthLimitation;
        break;
    case ParamId::WithoutEdgeReinforcement:
        // Unchecking stores nothing; only a checked button stores 1, the value InputInitState
        // reads back for this button.
        if (checked) m.SetEdgeReinforcement(1);
        break;
    case ParamId::WithEdgeReinforcement:
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::EdgeReinforcement;
        break;
    case ParamId::DesignValuesEntered:
        // Switches the project between design values and characteristic loads, and tells the
        // caller which of the two load groups to show.
        project.SetDesignLoads(checked);
        outcome.SwitchesLoadGroups = true;
        outcome.ShowDesignLoads = checked;
        break;
    case ParamId::AnchorBending:
        // The anchor bending check only names its dialog; the flag is not changed here.
        outcome.Dialog = TInputCheckDialog::AnchorBending;
        break;
    default:
        project.LastChangedParameter = -1;
        break;
    }
    return outcome;
}

bool InputEditingAllowed(int32_t id, int32_t column, bool checked) {
    const TInputNodeDef* def = FindInputNodeDef(id);
    // Only the second column (index 1) of a node with an editor flag is editable.
    if (!def || column != 1 || !(def->Flags & InputEditorFlags)) return false;
    // A check node that also has a value, such as an edge distance, is editable only while it is
    // checked.
    if ((def->Flags & InputFlagCheck) && !checked) return false;
    return true;
}
