#include "app/core/InputNodes.h"

#include "platform/win/TextConvert.h"
#include "project/Ankerplattenmaterial.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr auto G = TInputTree::Geometry;
constexpr auto L = TInputTree::Loads;
constexpr const char16_t* MM = u"mm";
constexpr const char16_t* KN = u"kN";
constexpr const char16_t* KNM = u"kNm";
constexpr const char16_t* BLANK = u" ";
constexpr const char16_t* NONE = u"";

} // namespace

const std::vector<TInputNodeDef>& InputNodeTable() {
    // id, parent, tree, label, suffix, flags, unit, info, geometry flag, load flag
    static const std::vector<TInputNodeDef> table = {
        {10001, 0, G, 30032, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10002, 10001, G, 30035, NONE, InputFlagList, BLANK, 100012, true, false},
        {10003, 10001, G, 270002, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10004, 10003, G, 30034, NONE, InputFlagRadio, NONE, 100013, true, false},
        {10005, 10003, G, 30037, NONE, InputFlagRadio, NONE, 100014, true, false},
        {10045, 10001, G, 30008, NONE, InputFlagInteger, MM, 0, true, false},
        {10019, 0, G, 30038, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10020, 10019, G, 190008, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10042, 10020, G, 160003, NONE, InputFlagRadio, NONE, 0, true, false},
        {10043, 10020, G, 140032, NONE, InputFlagRadio, NONE, 0, true, false},
        {10021, 10019, G, 60046, NONE, InputFlagCheck, NONE, 0, true, false},
        {10022, 10019, G, 190027, NONE, InputFlagCheck, NONE, 0, true, false},
        {10006, 0, G, 190005, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10007, 10006, G, 190001, NONE, InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {10008, 10006, G, 190003, NONE, InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {10009, 10006, G, 190004, NONE, InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {10010, 10006, G, 190002, NONE, InputFlagCheck | InputFlagInteger, MM, 0, true, false},
        {10011, 0, G, 50031, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10106, 10011, G, 20062, NONE, InputFlagDialog, BLANK, 0, true, false},
        {10040, 10011, G, 20029, NONE, InputFlagDialog, BLANK, 0, true, false},
        {10014, 10011, G, 20011, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10046, 10014, G, 20012, u" sy1", InputFlagInteger, MM, 0, true, false},
        {10049, 10014, G, 20012, u" sy2", InputFlagInteger, MM, 0, true, false},
        {10050, 10014, G, 20012, u" sz1", InputFlagInteger, MM, 0, true, false},
        {10053, 10014, G, 20012, u" sz2", InputFlagInteger, MM, 0, true, false},

        {10023, 0, L, 20025, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10024, 10023, L, 30046, NONE, InputFlagInteger, MM, 0, true, false},
        {10025, 10023, L, 130002, NONE, InputFlagInteger, MM, 0, true, false},
        {10026, 10023, L, 50019, NONE, InputFlagInteger, MM, 0, true, false},
        {10105, 10023, L, 140001, NONE, InputFlagList, BLANK, 0, true, false},
        {10013, 10023, L, 50048, NONE, InputFlagCheck, NONE, 0, true, false},
        {10028, 0, L, 20030, NONE, InputFlagGroup, BLANK, 0, true, false},
        {10029, 10028, L, 210002, NONE, InputFlagDialog, BLANK, 0, true, false},
        {10030, 10028, L, 60040, NONE, InputFlagInteger, MM, 0, true, false},
        {10031, 10028, L, 60041, NONE, InputFlagInteger, MM, 0, true, false},
        {10032, 0, L, 30014, NONE, InputFlagGroup, BLANK, 0, false, true},
        {10078, 10032, L, 30025, NONE, InputFlagCheck, BLANK, 100004, false, true},
        {10104, 10032, L, 50036, NONE, InputFlagCheck, NONE, 0, true, false},
        {10033, 10032, L, 30017, NONE, InputFlagGroup, BLANK, 0, false, true},
        {10034, 10033, L, 30021, NONE, InputFlagFloat, KN, 0, false, true},
        {10035, 10033, L, 30022, NONE, InputFlagFloat, KN, 0, false, true},
        {10036, 10033, L, 30023, NONE, InputFlagFloat, KN, 0, false, true},
        {10037, 10033, L, 30018, NONE, InputFlagFloat, KNM, 0, false, true},
        {10038, 10033, L, 30019, NONE, InputFlagFloat, KNM, 0, false, true},
        {10039, 10033, L, 30020, NONE, InputFlagFloat, KNM, 0, false, true},
        {10079, 10032, L, 20015, NONE, InputFlagGroup, BLANK, 0, false, true},
        {10064, 10079, L, 200017, NONE, InputFlagGroup, BLANK, 100008, false, true},
        {10065, 10064, L, 200021, NONE, InputFlagFloat, KN, 0, false, true},
        {10066, 10064, L, 200022, NONE, InputFlagFloat, KN, 0, false, true},
        {10067, 10064, L, 200023, NONE, InputFlagFloat, KN, 0, false, true},
        {10068, 10064, L, 200018, NONE, InputFlagFloat, KNM, 0, false, true},
        {10069, 10064, L, 200019, NONE, InputFlagFloat, KNM, 0, false, true},
        {10070, 10064, L, 200020, NONE, InputFlagFloat, KNM, 0, false, true},
        {10071, 10079, L, 230003, NONE, InputFlagGroup, BLANK, 100009, false, true},
        {10072, 10071, L, 230007, NONE, InputFlagFloat, KN, 0, false, true},
        {10073, 10071, L, 230008, NONE, InputFlagFloat, KN, 0, false, true},
        {10074, 10071, L, 230009, NONE, InputFlagFloat, KN, 0, false, true},
        {10075, 10071, L, 230004, NONE, InputFlagFloat, KNM, 0, false, true},
        {10076, 10071, L, 230005, NONE, InputFlagFloat, KNM, 0, false, true},
        {10077, 10071, L, 230006, NONE, InputFlagFloat, KNM, 0, false, true},
    };
    return table;
}

const TInputNodeDef* FindInputNodeDef(int32_t id) {
    for (const TInputNodeDef& def : InputNodeTable())
        if (def.Id == id) return &def;
    return nullptr;
}

std::u16string InputLabelText(int32_t id, const TInputTexts& texts) {
    const TInputNodeDef* def = FindInputNodeDef(id);
    if (!def) return {};
    std::u16string text = texts ? texts(def->Label) : std::u16string();
    return text + def->Suffix;
}

namespace {

std::u16string Ascii(const std::string& text, char16_t separator) {
    std::u16string result;
    for (char c : text) result.push_back(c == '.' ? separator : static_cast<char16_t>(c));
    return result;
}

std::u16string WholeNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    std::string text = buffer;
    if (text == "-0") text = "0";
    return Ascii(text, u'.');
}

// The edge distance of a node while its edge exists (the stored value).
int32_t StoredEdgeDistance(const TGeometrie& g, int32_t id) {
    switch (id) {
    case 10007:
        return g.HasEdgeLeft() ? g.GetEdgeDistanceLeft() : 0;
    case 10008:
        return g.HasEdgeRight() ? g.GetEdgeDistanceRight() : 0;
    case 10009:
        return g.HasEdgeBottom() ? g.GetEdgeDistanceBottom() : 0;
    default:
        return g.HasEdgeTop() ? g.GetEdgeDistanceTop() : 0;
    }
}

// The load component and the kind of value of a load node.
bool LoadNode(int32_t id, int32_t& first, TLoadComponent& component) {
    for (int32_t base : {10034, 10065, 10072}) {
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
    char buffer[64];
    if (std::fabs(value) >= 1e7) {
        // More digits before the point than the precision: exponent form, 7 significant digits.
        std::snprintf(buffer, sizeof buffer, "%.6E", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.3f", value);
        if (std::string(buffer) == "-0.000") std::snprintf(buffer, sizeof buffer, "%.3f", 0.0);
    }
    return Ascii(buffer, separator);
}

std::u16string InputValueText(const TParameters& project, int32_t id, bool checked, char16_t separator,
                              const TInputTexts& texts) {
    const TGeometrie& g = *project.Geometry;
    int32_t loadBase = 0;
    TLoadComponent component = lcN;
    if (LoadNode(id, loadBase, component)) {
        const TBelastung& l = *project.Loads;
        double value = 0;
        if (loadBase == 10034)
            value = l.GetCombined(component, 0);
        else if (const TUniversalObject* o = l.Object())
            o->GetDouble(loadBase == 10065 ? TBelastung::PermanentId(component)
                                           : TBelastung::VariableId(component),
                         value);
        value /= component >= lcMx ? 1000000.0 : 1000.0;
        return FormatLoadValue(value, separator);
    }
    switch (id) {
    case 10002:
        return ProjectText::AnsiToWide(project.Material->GetConcreteClass());
    case 10007:
    case 10008:
    case 10009:
    case 10010:
        return checked ? WholeNumber(StoredEdgeDistance(g, id)) : std::u16string();
    case 10012:
    case 10040:
    case 10106:
        return u" ";
    case 10024:
        return WholeNumber(g.GetPlateWidthY());
    case 10025:
        return WholeNumber(g.GetPlateWidthZ());
    case 10030:
        return WholeNumber(g.GetProfileEccentricityY());
    case 10031:
        return WholeNumber(g.GetProfileEccentricityZ());
    case 10045:
        return WholeNumber(g.GetMemberThickness());
    case 10046:
        return WholeNumber(g.GetAnchorSpacingY1());
    case 10049:
        return WholeNumber(g.GetAnchorSpacingY2());
    case 10050:
        return WholeNumber(g.GetAnchorSpacingZ1());
    case 10053:
        return WholeNumber(g.GetAnchorSpacingZ2());
    case 10026:
        return WholeNumber(std::ceil(g.GetPlateThickness()));
    case 10029:
        return project.Profile->GetProfileDesignation();
    case 10105: {
        const TAnkerplattenmaterial grades(texts);
        const TAnkerplattenmaterialItem* item = grades.GetById(project.Material->GetPlateMaterial());
        return item ? item->Name : std::u16string();
    }
    default:
        return {};
    }
}

std::u16string InputUnitText(int32_t id, bool checked) {
    if (id >= 10007 && id <= 10010 && !checked) return u" ";
    const TInputNodeDef* def = FindInputNodeDef(id);
    return def ? std::u16string(def->Unit) : std::u16string();
}

void InputInitState(const TParameters& project, int32_t id, TInputNodeState& state) {
    const TGeometrie& g = *project.Geometry;
    const TMaterial& m = *project.Material;
    const int32_t code = g.GetPlateType();
    const bool design = project.Loads->GetDesignValuesEntered();
    state.Checked = false;
    switch (id) {
    case 10004:
        state.Checked = m.GetCrackedConcrete();
        break;
    case 10005:
        state.Checked = !m.GetCrackedConcrete();
        break;
    case 10007:
        state.Checked = g.HasEdgeLeft();
        state.ValueEditable = state.Checked;
        break;
    case 10008:
        state.Checked = g.HasEdgeRight();
        state.ValueEditable = state.Checked;
        break;
    case 10009:
        state.Checked = g.HasEdgeBottom();
        state.ValueEditable = state.Checked;
        break;
    case 10010:
        state.Checked = g.HasEdgeTop();
        state.ValueEditable = state.Checked;
        break;
    case 10012:
    case 10040:
    case 10106:
        state.Height = 40;
        break;
    case 10013:
        state.Checked = g.GetClearanceHoleOk();
        break;
    case 10014:
        state.Visible = code != 1;
        break;
    case 10021:
        state.Checked = m.GetDenseReinforcement();
        break;
    case 10022:
        state.Checked = m.GetCrackWidthLimited();
        break;
    case 10033:
        state.Visible = design;
        break;
    case 10079:
        state.Visible = !design;
        break;
    case 10078:
        state.Checked = design;
        break;
    case 10042:
        state.Checked = m.GetEdgeReinforcement() == 1;
        break;
    case 10043:
        state.Checked = m.GetEdgeReinforcement() == 2 || m.GetEdgeReinforcement() == 3;
        break;
    case 10046:
        state.Visible = LayoutHasSpacing(SpacingAxisY1, code);
        break;
    case 10049:
        state.Visible = LayoutHasSpacing(SpacingAxisY2, code);
        break;
    case 10050:
        state.Visible = LayoutHasSpacing(SpacingAxisZ1, code);
        break;
    case 10053:
        state.Visible = LayoutHasSpacing(SpacingAxisZ2, code);
        break;
    case 10104:
        state.Checked = g.GetConsiderAnchorBending();
        break;
    default:
        break;
    }
}

TInputCheckOutcome ApplyInputCheck(TParameters& project, int32_t id, bool checked) {
    TInputCheckOutcome outcome;
    project.LastChangedParameter = id;
    TGeometrie& g = *project.Geometry;
    TMaterial& m = *project.Material;
    switch (id) {
    case 10004:
        m.SetCrackedConcrete(checked);
        break;
    case 10005:
        m.SetCrackedConcrete(!checked);
        break;
    case 10007:
    case 10008:
    case 10009:
    case 10010:
        if (id == 10007) g.SetHasEdgeLeft(checked);
        if (id == 10008) g.SetHasEdgeRight(checked);
        if (id == 10009) g.SetHasEdgeBottom(checked);
        if (id == 10010) g.SetHasEdgeTop(checked);
        outcome.SetsValueEditable = true;
        outcome.ValueEditable = checked;
        break;
    case 10013:
        outcome.RestoreCheck = true;
        outcome.Dialog = TInputCheckDialog::ClearanceHoles;
        break;
    case 10021:
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::SurfaceReinforcement;
        break;
    case 10022:
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::CrackWidthLimitation;
        break;
    case 10042:
        if (checked) m.SetEdgeReinforcement(1);
        break;
    case 10043:
        outcome.FocusAnchorList = true;
        outcome.Dialog = TInputCheckDialog::EdgeReinforcement;
        break;
    case 10078:
        project.SetDesignLoads(checked);
        outcome.SwitchesLoadGroups = true;
        outcome.ShowDesignLoads = checked;
        break;
    case 10104:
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
    if (!def || column != 1 || !(def->Flags & InputEditorFlags)) return false;
    if ((def->Flags & InputFlagCheck) && !checked) return false;
    return true;
}
