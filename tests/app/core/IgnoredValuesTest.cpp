// The note about values an opened file holds as another kind: what the user can see and set,
// named by the label under which it is shown (the input tree's label, the drawing input's hint,
// the dialog's caption and field, the page's label), under the heading "Invalid property value";
// values nobody sets are left out.
#include "app/core/IgnoredValues.h"

#include "app/core/EditExitProcedures.h"
#include "app/core/InputEditing.h"
#include "dataobjects/UniObject.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::u16string Texts(int32_t id) {
    const std::string s = "T" + std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

std::u16string PageLabel(int32_t id) {
    return id == TProjektParameter::IdProjectDesignation ? u"Project: Designation" : u"";
}

std::u16string Note(std::initializer_list<std::u16string> lines) {
    std::u16string note = Texts(TextId::InvalidPropertyValue) + u":";
    for (const std::u16string& line : lines) note += u"\n" + line;
    return note;
}

std::u16string Dialog(int32_t caption, std::initializer_list<int32_t> fields) {
    std::u16string label = Texts(caption) + u":";
    for (int32_t field : fields) label += u" " + Texts(field);
    return label;
}

} // namespace

TEST(IgnoredValues, OneLinePerLabelUnderTheHeading) {
    using G = TGeometrie;
    struct Row {
        const char* what;
        std::vector<int32_t> ids;
        std::u16string message;
    };
    const Row rows[] = {
        {"none", {}, u""},
        {"stored results: the next Calc writes them anew",
         {TErgebnis::IdErrorText, TErgebnis::IdMaxUtilisation},
         u""},
        {"values the calculation recomputes",
         {TMaterial::IdPulloutPsiC, TMaterial::IdConePsiC, TMaterial::IdCubeStrength, G::IdLeverArm},
         u""},
        {"the region and the design-library switch, which no input sets",
         {TProjektParameter::IdRegion, TBelastung::IdAltPulloutSet},
         u""},
        {"the concrete class and the pull-out factor",
         {TMaterial::IdConcreteClass, TMaterial::IdPulloutPsiC},
         Note({Texts(TextId::ConcreteClass)})},
        {"a spacing with its suffix", {G::IdAnchorSpacingY2}, Note({Texts(TextId::CentreSpacing) + u" sy2"})},
        {"both partial factors share one input",
         {TBelastung::IdPermanentSafetyFactor, TBelastung::IdVariableSafetyFactor},
         Note({Texts(TextId::ExternalLoads)})},
        {"the left edge and the plate thickness",
         {G::IdEdgeDistanceLeft, G::IdPlateThickness},
         Note({Texts(TextId::EdgeLeft), Texts(TextId::ThicknessOfAnchorPlate)})},
        {"both y margins: the drawing input's hint, once",
         {G::IdPlateMarginY1, G::IdPlateMarginY2},
         Note({Texts(TextId::DistanceAnchorAnchorPlateIn)})},
        {"the anchor bending dialog's values",
         {G::IdRestraintFactor, G::IdLayerThickness, G::IdClamped},
         Note({Dialog(TextId::ConsiderAnchorBending, {TextId::GradeOfRestraint}),
               Dialog(TextId::ConsiderAnchorBending, {TextId::Thickness, TextId::IntermediateLayer}),
               Dialog(TextId::ConsiderAnchorBending, {TextId::Clamping})})},
        {"the profile dialog's values",
         {TAnschlussprofil::IdLength, TAnschlussprofil::IdWidth, TAnschlussprofil::IdThickness},
         Note({Dialog(TextId::ConnectedProfile, {TextId::Length}),
               Dialog(TextId::ConnectedProfile, {TextId::Width}),
               Dialog(TextId::ConnectedProfile, {TextId::Thickness})})},
        {"the anchor list's filters: a steel, a category and the diameters",
         {TProjektParameter::IdShowGalvanizedAnchors, TProjektParameter::IdShowExpansionAnchors,
          TProjektParameter::IdDiameterStream},
         Note({Texts(TextId::ShowHideGalvanizedAnchors),
               Dialog(TextId::ShowHideSpecificAnchorCategories, {TextId::ExpansionAnchors}),
               Texts(TextId::ShowHideSpecificAnchorDiameters)})},
        {"the report's date mode and a check box of the graphic page",
         {TProjektParameter::IdReportDateMode, TProjektParameter::IdShowLoads},
         Note({Dialog(TextId::PrintOptions, {TextId::Date}),
               Dialog(TextId::GraphicInput, {TextId::ShowLoads})})},
        {"the profile dialog's switches, which only the dialog sets",
         {TAnschlussprofil::IdCustomProfile, TAnschlussprofil::IdNotRotated},
         Note({Dialog(TextId::ConnectedProfile, {TextId::CustomProfile}),
               Dialog(TextId::ConnectedProfile, {TextId::SectionRotated})})},
        {"the reinforcement values, which only their dialogs set",
         {TMaterial::IdEdgeReinforcement, TMaterial::IdCrackWidthLimited},
         Note({Texts(TextId::EdgeReinforcement), Texts(TextId::CrackWidthLimitation)})},
        {"a field of the project page, by the page's label",
         {TProjektParameter::IdProjectDesignation, TErgebnis::IdErrorText},
         Note({u"Project: Designation"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TParameters doc{Texts};
        doc.IgnoredValueIds = row.ids;
        EXPECT_EQ(IgnoredValuesMessage(doc, Texts, PageLabel), row.message);
    }
    // Without the page's labels a page value has no name.
    TParameters doc{Texts};
    doc.IgnoredValueIds = {TProjektParameter::IdProjectDesignation};
    EXPECT_EQ(IgnoredValuesMessage(doc, Texts), u"");
}

// The values the input rules mark (missing, held twice, outside their domain) are named in the
// same note, after the ignored ones, each label once; a value without a label of its own (the
// region) by its input's.
TEST(IgnoredValues, TheMarkedStoredValuesAreNamedToo) {
    using G = TGeometrie;
    TParameters doc{Texts};
    doc.NewProject();
    doc.IgnoredValueIds = {TMaterial::IdConcreteClass};
    const std::vector<TStoredFault> marked = {
        {TMaterial::IdConcreteClass, ParamId::ConcreteClass},       // ignored, so missing: named once
        {G::IdLayerThickness, ParamId::AnchorBending},              // a dialog's field
        {G::IdPlateMarginY1, ParamId::PlateMarginSyr1},             // the drawing's input
        {G::IdPlateMarginY2, ParamId::PlateMarginSyr2},             // the same hint: named once
        {G::IdPlateWidthZ, ParamId::PlateWidthY},                   // a tree input
        {TMaterial::IdCrackedConcrete, ParamId::ConcreteCondition}, // a switch of the tree
        {TProjektParameter::IdRegion, ParamId::Anchors},            // by its input, the anchors
    };
    EXPECT_EQ(
        IgnoredValuesMessage(doc, Texts, PageLabel, marked),
        Note({InputLabelText(ParamId::ConcreteClass, Texts),
              Dialog(TextId::ConsiderAnchorBending, {TextId::Thickness, TextId::IntermediateLayer}),
              Texts(TextId::DistanceAnchorAnchorPlateIn), InputLabelText(ParamId::PlateWidthZ, Texts),
              InputLabelText(ParamId::ConcreteCondition, Texts), InputLabelText(ParamId::Anchors, Texts)}));
    doc.IgnoredValueIds.clear();
    EXPECT_EQ(IgnoredValuesMessage(doc, Texts, PageLabel, {{G::IdPlateThickness, ParamId::PlateThickness}}),
              Note({InputLabelText(ParamId::PlateThickness, Texts)}));
}

namespace {

// The display texts of every short property of the project objects, by view and property id.
std::map<std::pair<int, int32_t>, std::string> Snapshot(const TParameters& doc) {
    std::map<std::pair<int, int32_t>, std::string> values;
    const TProjectView* views[] = {doc.Geometry.get(), doc.Loads.get(), doc.Material.get(),
                                   doc.Profile.get()};
    for (int v = 0; v < 4; ++v) {
        const TUniversalObject* object = views[v]->Object();
        if (object == nullptr || !object->HasShortProps()) continue;
        const TPropertyList_Short* props = object->ShortPropList();
        for (int32_t i = 0; i < props->Count(); ++i)
            values[{v, props->Items(i)->Id()}] = props->Items(i)->GetDisplayText();
    }
    return values;
}

} // namespace

// Independent of the table: each input tree editor stores its value through the program's
// editing road; every property it changes that the note knows must name that editor's node.
TEST(IgnoredValues, EachEditorsPropertyNamesItsNode) {
    const auto grades = [](int32_t id) {
        return id == TextId::C2025 + 1 ? std::u16string(u"C30/37") : Texts(id);
    };
    int checked = 0;
    for (const TInputNodeDef& def : InputNodeTable()) {
        const TInputEditorSpec spec = InputEditorSpec(def.Id);
        if (spec.Kind == TInputEditorKind::None) continue;
        SCOPED_TRACE(def.Id);
        TParameters doc{grades};
        doc.NewProject();
        doc.Geometry->SetPlateType(8);              // three columns and two rows: every spacing is shown
        doc.ProjectData->SetSymmetricLayout(false); // a spacing changes no other spacing
        TEditExitProcs rules(&doc);
        const auto before = Snapshot(doc);
        if (spec.Kind == TInputEditorKind::List) {
            ASSERT_TRUE(StoreListEdit(doc, def.Id, InputListItem(def.Id, 1, grades), grades));
        } else {
            TEditValueHolder value(123);
            StoreNumericEdit(doc, rules, def.Id, &value);
        }
        const auto after = Snapshot(doc);
        int named = 0;
        for (const auto& [key, text] : after) {
            const auto old = before.find(key);
            if (old != before.end() && old->second == text) continue;
            const int32_t node = InputNodeOfProperty(key.second);
            if (node == 0) continue; // a dependent value the note does not name (a margin's chain)
            EXPECT_TRUE(node == def.Id || FindInputNodeDef(node) == nullptr) << key.second;
            named += node == def.Id;
        }
        EXPECT_EQ(named, 1);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}
