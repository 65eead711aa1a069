// The input trees' nodes as data: the order and table, the texts of the cells, the initial
// state by layout and design loads, and what a user's check does.

#include "app/core/InputNodes.h"
#include "app/core/EditExitProcedures.h"
#include "app/core/InputEditing.h"
#include "app/core/LayoutGroups.h"
#include "project/Ankerplattenmaterial.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts that answer "T" + the identifier, so a test sees which text a cell took.
std::u16string NumberText(int32_t id) {
    // Each character of std::to_string's output (digits and a possible minus sign) is ASCII, so
    // widening each one to char16_t keeps it unchanged.
    std::u16string text = u"T";
    for (char c : std::to_string(id)) text.push_back(static_cast<char16_t>(c));
    return text;
}

// Provides a fresh project whose texts come from NumberText, so a cell's text reveals which text
// id it used.
class NodesFixture : public ::testing::Test {
protected:
    void SetUp() override { doc.NewProject(); }
    // Formats a cell as the tree would, with a comma as the decimal separator. checked defaults to
    // true, which shows a check-box node's value.
    std::u16string Value(int32_t id, bool checked = true) {
        return InputValueText(doc, id, checked, u',', NumberText);
    }
    TParameters doc{NumberText};
};

// Splits the node table by tree, keeping table order, and expects the exact fill order of each
// tree, with every group followed by its children.
TEST(InputNodeTable, FillOrderOfBothTrees) {
    std::vector<int32_t> geometry, loads;
    for (const TInputNodeDef& def : InputNodeTable())
        (def.Tree == TInputTree::Geometry ? geometry : loads).push_back(def.Id);
    EXPECT_EQ(geometry, (std::vector<int32_t>{ParamId::ConcreteMember,
                                              ParamId::ConcreteClass,
                                              ParamId::ConcreteCondition,
                                              ParamId::CrackedConcrete,
                                              ParamId::NonCrackedConcrete,
                                              ParamId::MemberThickness,
                                              ParamId::Reinforcement,
                                              ParamId::EdgeReinforcement,
                                              ParamId::WithoutEdgeReinforcement,
                                              ParamId::WithEdgeReinforcement,
                                              ParamId::SurfaceReinforcement,
                                              ParamId::CrackWidthLimitation,
                                              ParamId::EdgeDistances,
                                              ParamId::EdgeDistanceLeft,
                                              ParamId::EdgeDistanceRight,
                                              ParamId::EdgeDistanceBottom,
                                              ParamId::EdgeDistanceTop,
                                              ParamId::Anchors,
                                              ParamId::PlateShape,
                                              ParamId::AnchorArrangement,
                                              ParamId::CentreSpacings,
                                              ParamId::SpacingSy1,
                                              ParamId::SpacingSy2,
                                              ParamId::SpacingSz1,
                                              ParamId::SpacingSz2}));
    EXPECT_EQ(loads, (std::vector<int32_t>{
                         ParamId::AnchorPlate,      ParamId::PlateWidthY,   ParamId::PlateWidthZ,
                         ParamId::PlateThickness,   ParamId::PlateSteel,    ParamId::ClearanceHolesMet,
                         ParamId::ConnectedProfile, ParamId::ProfileType,   ParamId::EccentricityY,
                         ParamId::EccentricityZ,    ParamId::Loads,         ParamId::DesignValuesEntered,
                         ParamId::AnchorBending,    ParamId::DesignLoads,   ParamId::DesignN,
                         ParamId::DesignVy,         ParamId::DesignVz,      ParamId::DesignMx,
                         ParamId::DesignMy,         ParamId::DesignMz,      ParamId::ExternalLoads,
                         ParamId::PermanentLoads,   ParamId::PermanentN,    ParamId::PermanentVy,
                         ParamId::PermanentVz,      ParamId::PermanentMx,   ParamId::PermanentMy,
                         ParamId::PermanentMz,      ParamId::VariableLoads, ParamId::VariableN,
                         ParamId::VariableVy,       ParamId::VariableVz,    ParamId::VariableMx,
                         ParamId::VariableMy,       ParamId::VariableMz}));
    // every parent precedes its children and lies in the same tree
    for (size_t i = 0; i < InputNodeTable().size(); ++i) {
        // The parent's position is found by pointer difference into the table's storage. It must
        // be smaller than the child's index, so that filling in table order always finds the
        // parent already added.
        const TInputNodeDef& def = InputNodeTable()[i];
        // A zero parent marks a top-level node, which has nothing to check.
        if (!def.Parent) continue;
        const TInputNodeDef* parent = FindInputNodeDef(def.Parent);
        ASSERT_NE(parent, nullptr) << def.Id;
        EXPECT_LT(parent - InputNodeTable().data(), static_cast<long>(i)) << def.Id;
        EXPECT_EQ(parent->Tree, def.Tree) << def.Id;
        EXPECT_TRUE(parent->Flags & InputFlagGroup) << def.Id;
    }
    // Parameters that no tree shows have no definition, and the lookup returns null.
    EXPECT_EQ(FindInputNodeDef(ParamId::SlottedHoles), nullptr); // no fill adds it
    EXPECT_EQ(FindInputNodeDef(ParamId::PlateMarginSyr1), nullptr);
}

// Holds one row of expectations for a node definition, including whether its check box and its
// value can be edited.
struct DefCase {
    int32_t id;
    int32_t parent;
    int32_t label;
    uint16_t flags;
    std::u16string unit;
    int32_t info;
    bool geometry, load, checkEditable, valueEditable;
};

// Flags and text ids are compared as the stored numbers. The editability answers must agree with
// them: ConcreteClass edits its value but has no check, a radio button edits only its check, and
// an edge distance edits both.
TEST(InputNodeTable, RowsOfTheTable) {
    const DefCase cases[] = {
        {ParamId::ConcreteMember, 0, 30032, 1, u" ", 0, true, false, false, false},
        {ParamId::ConcreteClass, ParamId::ConcreteMember, 30035, 2, u" ", 100012, true, false, false, true},
        {ParamId::CrackedConcrete, ParamId::ConcreteCondition, 30034, 32, u"", 100013, true, false, true,
         false},
        {ParamId::NonCrackedConcrete, ParamId::ConcreteCondition, 30037, 32, u"", 100014, true, false, true,
         false},
        {ParamId::EdgeDistanceLeft, ParamId::EdgeDistances, 190001, 68, u"mm", 0, true, false, true, true},
        {ParamId::EdgeDistanceTop, ParamId::EdgeDistances, 190002, 68, u"mm", 0, true, false, true, true},
        {ParamId::ClearanceHolesMet, ParamId::AnchorPlate, 50048, 64, u"", 0, true, false, true, false},
        {ParamId::PlateThickness, ParamId::AnchorPlate, 50019, 4, u"mm", 0, true, false, false, true},
        {ParamId::ProfileType, ParamId::ConnectedProfile, 210002, 512, u" ", 0, true, false, false, false},
        {ParamId::DesignN, ParamId::DesignLoads, 30021, 8, u"kN", 0, false, true, false, true},
        {ParamId::DesignMx, ParamId::DesignLoads, 30018, 8, u"kNm", 0, false, true, false, true},
        {ParamId::PermanentLoads, ParamId::ExternalLoads, 200017, 1, u" ", 100008, false, true, false, false},
        {ParamId::VariableLoads, ParamId::ExternalLoads, 230003, 1, u" ", 100009, false, true, false, false},
        {ParamId::VariableMz, ParamId::VariableLoads, 230006, 8, u"kNm", 0, false, true, false, true},
        {ParamId::DesignValuesEntered, ParamId::Loads, 30025, 64, u" ", 100004, false, true, true, false},
        {ParamId::AnchorBending, ParamId::Loads, 50036, 64, u"", 0, true, false, true, false},
        {ParamId::PlateSteel, ParamId::AnchorPlate, 140001, 2, u" ", 0, true, false, false, true},
        {ParamId::PlateShape, ParamId::Anchors, 20062, 512, u" ", 0, true, false, false, false},
    };
    for (const DefCase& c : cases) {
        const TInputNodeDef* def = FindInputNodeDef(c.id);
        ASSERT_NE(def, nullptr) << c.id;
        EXPECT_EQ(def->Parent, c.parent) << c.id;
        EXPECT_EQ(def->Label, c.label) << c.id;
        EXPECT_EQ(def->Flags, c.flags) << c.id;
        // Compared as u16string, so a single-space unit and an empty unit count as different.
        EXPECT_EQ(std::u16string(def->Unit), c.unit) << c.id;
        EXPECT_EQ(def->Info, c.info) << c.id;
        EXPECT_EQ(def->GeometryFlag, c.geometry) << c.id;
        EXPECT_EQ(def->LoadFlag, c.load) << c.id;
        EXPECT_EQ(def->CheckEditable(), c.checkEditable) << c.id;
        EXPECT_EQ(def->ValueEditable(), c.valueEditable) << c.id;
    }
}

TEST_F(NodesFixture, LabelsTakeTheTextAndTheSpacingSuffix) {
    // A label is its text. Spacing nodes append a space and the spacing's name, and a parameter
    // without a node gets an empty label.
    EXPECT_EQ(InputLabelText(ParamId::PlateWidthY, NumberText), u"T30046");
    EXPECT_EQ(InputLabelText(ParamId::SpacingSy1, NumberText), u"T20012 sy1");
    EXPECT_EQ(InputLabelText(ParamId::SpacingSz2, NumberText), u"T20012 sz2");
    EXPECT_EQ(InputLabelText(ParamId::PlateMarginSyr1, NumberText), u"");
}

TEST_F(NodesFixture, ValueTextsOfTheCells) {
    TGeometrie& g = *doc.Geometry;
    TBelastung& l = *doc.Loads;
    // Design values are switched on, and the loads are set in N and Nmm, as stored.
    l.SetDesignValuesEntered(true);
    l.SetDesignN(-12345.6789);
    l.SetDesignMy(2500000);
    l.SetPermanentVy(1500);
    l.SetVariableMz(-3000000);
    g.SetPlateThickness(12.2);
    g.SetPlateWidthY(300);
    g.SetProfileEccentricityY(-40);
    g.SetEdgeDistanceLeft(150);
    g.SetHasEdgeLeft(true);
    doc.Material->SetConcreteClass("C30/37");
    doc.Material->SetPlateMaterial(2);
    doc.Profile->SetProfileDesignation(u"HEB 200");
    struct Case {
        int32_t id;
        bool checked;
        std::u16string text;
    };
    // Loads show in kN or kNm with three places: -12345.6789 N becomes -12,346, and 2500000 Nmm
    // becomes 2,500. Plate thickness 12.2 is rounded up to 13, and an unchecked edge cell is
    // blank. Plate material 2 shows the text of id 20059. Picture cells show a single space, and
    // groups and switches show nothing.
    const Case cases[] = {
        {ParamId::DesignN, true, u"-12,346"},      {ParamId::DesignMy, true, u"2,500"},
        {ParamId::PermanentVy, true, u"1,500"},    {ParamId::VariableMz, true, u"-3,000"},
        {ParamId::DesignVy, true, u"0,000"},       {ParamId::PlateThickness, true, u"13"},
        {ParamId::PlateWidthY, true, u"300"},      {ParamId::EccentricityY, true, u"-40"},
        {ParamId::EdgeDistanceLeft, true, u"150"}, {ParamId::EdgeDistanceLeft, false, u""},
        {ParamId::EdgeDistanceRight, false, u""},  {ParamId::ConcreteClass, true, u"C30/37"},
        {ParamId::PlateSteel, true, u"T20059"},    {ParamId::ProfileType, true, u"HEB 200"},
        {ParamId::AnchorArrangement, true, u" "},  {ParamId::PlateShape, true, u" "},
        {ParamId::ConcreteMember, true, u""},      {ParamId::DesignValuesEntered, true, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.id, c.checked), c.text) << c.id;
    // A whole-number thickness is shown as it is, without rounding up.
    g.SetPlateThickness(12.0);
    EXPECT_EQ(Value(ParamId::PlateThickness), u"12");
    doc.Material->SetPlateMaterial(9); // outside 1 to 4: the first grade
    EXPECT_EQ(Value(ParamId::PlateSteel), u"T20058");
    // An unchecked edge shows a single space as its unit, and a checked one shows mm.
    EXPECT_EQ(InputUnitText(ParamId::EdgeDistanceLeft, false), u" ");
    EXPECT_EQ(InputUnitText(ParamId::EdgeDistanceLeft, true), u"mm");
    EXPECT_EQ(InputUnitText(ParamId::DesignN, true), u"kN");
}

TEST(InputNodeText, LoadValuesInFixedNotation) {
    struct Case {
        double value;
        std::u16string text;
    };
    // Values are shown with three decimal places and the given separator. A tiny negative value
    // rounds to 0,000 without a minus sign. 1234567.8912 stays in fixed notation, while 12345678.9
    // switches to scientific notation.
    const Case cases[] = {{-12.3456789, u"-12,346"},
                          {0.0004, u"0,000"},
                          {-0.0004, u"0,000"},
                          {1234567.8912, u"1234567,891"},
                          {12345678.9, u"1,234568E+07"}};
    for (const Case& c : cases) EXPECT_EQ(FormatLoadValue(c.value, u','), c.text) << c.value;
    // The decimal separator is whatever the caller passes.
    EXPECT_EQ(FormatLoadValue(2.5, u'.'), u"2.500");
}

// Holds one initial-state case: the plate type code, whether design values are entered, the node,
// and the expected visibility and check.
struct InitCase {
    const char* name;
    int32_t code;
    bool design;
    int32_t id;
    bool visible;
    bool checked;
};

TEST_F(NodesFixture, InitNodeVisibilityByLayoutAndDesignLoads) {
    // Spacing nodes appear only where the layout code has that spacing. The design and
    // characteristic load groups show one or the other according to the design switch, and the
    // switch's check follows the stored flag.
    const InitCase cases[] = {
        {"one anchor: no spacing group", 1, true, ParamId::CentreSpacings, false, false},
        {"two anchors: spacing group", 2, true, ParamId::CentreSpacings, true, false},
        {"three in a row: sy1", 4, true, ParamId::SpacingSy1, true, false},
        {"three in a row: sy2", 4, true, ParamId::SpacingSy2, true, false},
        {"three in a row: no sz1", 4, true, ParamId::SpacingSz1, false, false},
        {"three in a row: no sz2", 4, true, ParamId::SpacingSz2, false, false},
        {"six in two columns: sz2", 7, true, ParamId::SpacingSz2, true, false},
        {"six in two columns: no sy2", 7, true, ParamId::SpacingSy2, false, false},
        {"design loads shown", 1, true, ParamId::DesignLoads, true, false},
        {"characteristic hidden", 1, true, ParamId::ExternalLoads, false, false},
        {"design switch checked", 1, true, ParamId::DesignValuesEntered, true, true},
        {"design loads hidden", 1, false, ParamId::DesignLoads, false, false},
        {"characteristic shown", 1, false, ParamId::ExternalLoads, true, false},
        {"design switch unchecked", 1, false, ParamId::DesignValuesEntered, true, false},
    };
    for (const InitCase& c : cases) {
        doc.Geometry->SetPlateType(static_cast<uint8_t>(c.code));
        doc.Loads->SetDesignValuesEntered(c.design);
        TInputNodeState state;
        // Preset to true, so a case that expects unchecked proves InputInitState clears it.
        state.Checked = true; // the init starts unchecked
        InputInitState(doc, c.id, state);
        EXPECT_EQ(state.Visible, c.visible) << c.name;
        EXPECT_EQ(state.Checked, c.checked) << c.name;
    }
}

TEST_F(NodesFixture, InitNodeCheckStatesAndRowHeights) {
    TMaterial& m = *doc.Material;
    // Sets stored choices that the boxes and radios must mirror: uncracked concrete, edge
    // reinforcement 3, dense reinforcement, no crack width limit and only the bottom edge.
    m.SetCrackedConcrete(false);
    m.SetEdgeReinforcement(3);
    m.SetDenseReinforcement(true);
    m.SetCrackWidthLimited(false);
    doc.Geometry->SetEdgeFlags(EdgeBitBottom);
    doc.Geometry->SetClearanceHoleOk(true);
    doc.Geometry->SetConsiderAnchorBending(true);
    struct Case {
        int32_t id;
        bool checked;
        bool valueEditable;
        int32_t height;
    };
    // In each radio pair, only the button matching the stored value is checked. Only the bottom
    // edge is checked, and so only its value can be edited. The two picture rows get a height of
    // 40, and the others get 0.
    const Case cases[] = {
        {ParamId::CrackedConcrete, false, false, 0},
        {ParamId::NonCrackedConcrete, true, false, 0},
        {ParamId::WithoutEdgeReinforcement, false, false, 0},
        {ParamId::WithEdgeReinforcement, true, false, 0},
        {ParamId::SurfaceReinforcement, true, false, 0},
        {ParamId::CrackWidthLimitation, false, false, 0},
        {ParamId::EdgeDistanceLeft, false, false, 0},
        {ParamId::EdgeDistanceBottom, true, true, 0},
        {ParamId::ClearanceHolesMet, true, false, 0},
        {ParamId::AnchorBending, true, false, 0},
        {ParamId::AnchorArrangement, false, false, 40},
        {ParamId::PlateShape, false, false, 40},
    };
    for (const Case& c : cases) {
        TInputNodeState state;
        InputInitState(doc, c.id, state);
        EXPECT_EQ(state.Checked, c.checked) << c.id;
        EXPECT_EQ(state.ValueEditable, c.valueEditable) << c.id;
        EXPECT_EQ(state.Height, c.height) << c.id;
    }
}

TEST_F(NodesFixture, UncheckingTheLeftEdgeClearsItsBitAndBlanksTheCell) {
    // Sets two edges, so the test can show that unchecking one leaves the other set.
    doc.Geometry->SetEdgeFlags(EdgeBitLeft | EdgeBitTop);
    doc.Geometry->SetEdgeDistanceLeft(180);
    // Unchecking clears only the left bit, tells the tree to make the value read-only and records
    // the parameter as the last changed.
    const TInputCheckOutcome outcome = ApplyInputCheck(doc, ParamId::EdgeDistanceLeft, false);
    EXPECT_FALSE(doc.Geometry->HasEdgeLeft());
    EXPECT_TRUE(doc.Geometry->HasEdgeTop());
    EXPECT_TRUE(outcome.SetsValueEditable);
    EXPECT_FALSE(outcome.ValueEditable);
    EXPECT_EQ(doc.LastChangedParameter, ParamId::EdgeDistanceLeft);
    EXPECT_EQ(Value(ParamId::EdgeDistanceLeft, false), u"");
    EXPECT_EQ(InputUnitText(ParamId::EdgeDistanceLeft, false), u" ");
    EXPECT_FALSE(InputEditingAllowed(ParamId::EdgeDistanceLeft, 1, false));
    // The stored distance survives unchecking, so checking the box again shows 180 and allows
    // editing once more.
    ApplyInputCheck(doc, ParamId::EdgeDistanceLeft, true);
    EXPECT_EQ(Value(ParamId::EdgeDistanceLeft, true), u"180");
    EXPECT_TRUE(InputEditingAllowed(ParamId::EdgeDistanceLeft, 1, true));
}

TEST_F(NodesFixture, ChecksAndRadioButtons) {
    struct Case {
        const char* name;
        int32_t id;
        bool checked;
        TInputCheckDialog dialog;
        bool restore, focusAnchors;
        int32_t lastChanged;
    };
    // The clearance check only opens its dialog and asks the tree to restore the box. Every other
    // dialog check here except anchor bending also asks to focus the anchor list. A group opens
    // nothing and records -1.
    const Case cases[] = {
        {"clearance hole: dialog only", ParamId::ClearanceHolesMet, false, TInputCheckDialog::ClearanceHoles,
         true, false, ParamId::ClearanceHolesMet},
        {"surface reinforcement", ParamId::SurfaceReinforcement, true,
         TInputCheckDialog::SurfaceReinforcement, false, true, ParamId::SurfaceReinforcement},
        {"crack width", ParamId::CrackWidthLimitation, false, TInputCheckDialog::CrackWidthLimitation, false,
         true, ParamId::CrackWidthLimitation},
        {"with edge reinforcement", ParamId::WithEdgeReinforcement, true,
         TInputCheckDialog::EdgeReinforcement, false, true, ParamId::WithEdgeReinforcement},
        {"anchor bending", ParamId::AnchorBending, true, TInputCheckDialog::AnchorBending, false, false,
         ParamId::AnchorBending},
        {"a group", ParamId::ConcreteMember, true, TInputCheckDialog::None, false, false, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from a new project with the clearance flag set, so no case sees
        // another's changes.
        doc.NewProject();
        doc.Geometry->SetClearanceHoleOk(true);
        const TInputCheckOutcome o = ApplyInputCheck(doc, c.id, c.checked);
        EXPECT_EQ(o.Dialog, c.dialog) << c.name;
        EXPECT_EQ(o.RestoreCheck, c.restore) << c.name;
        EXPECT_EQ(o.FocusAnchorList, c.focusAnchors) << c.name;
        EXPECT_EQ(doc.LastChangedParameter, c.lastChanged) << c.name;
        EXPECT_TRUE(doc.Geometry->GetClearanceHoleOk()) << c.name; // only the dialog's answer sets it
        EXPECT_FALSE(doc.Modified()) << c.name;                    // the caller runs the protocol
    }
    // Checking the radio without edge reinforcement sets the choice to 1. Unchecking it leaves the
    // stored choice unchanged.
    doc.Material->SetEdgeReinforcement(3);
    ApplyInputCheck(doc, ParamId::WithoutEdgeReinforcement, true);
    EXPECT_EQ(doc.Material->GetEdgeReinforcement(), 1);
    doc.Material->SetEdgeReinforcement(2);
    ApplyInputCheck(doc, ParamId::WithoutEdgeReinforcement, false);
    EXPECT_EQ(doc.Material->GetEdgeReinforcement(), 2);
    // The two concrete radios write the same flag in opposite senses.
    ApplyInputCheck(doc, ParamId::CrackedConcrete, true);
    EXPECT_TRUE(doc.Material->GetCrackedConcrete());
    ApplyInputCheck(doc, ParamId::NonCrackedConcrete, true);
    EXPECT_FALSE(doc.Material->GetCrackedConcrete());
}

TEST_F(NodesFixture, DesignSwitchShowsTheGroupsBeforeTheProtocol) {
    // Characteristic input: a permanent axial force of 1000 N, with safety factors of 1.35 and
    // 1.5.
    doc.Loads->SetDesignValuesEntered(false);
    doc.Loads->SetPermanentN(1000);
    doc.Loads->SetPermanentSafetyFactor(1.35);
    doc.Loads->SetVariableSafetyFactor(1.5);
    int changes = 0;
    doc.OnChange = [&](void*) { ++changes; };
    // Switching to design values derives the design loads from the characteristic loads and the
    // factors. It asks the tree to swap the groups and show the design ones, but fires no change.
    const TInputCheckOutcome o = ApplyInputCheck(doc, ParamId::DesignValuesEntered, true);
    EXPECT_TRUE(o.SwitchesLoadGroups);
    EXPECT_TRUE(o.ShowDesignLoads);
    EXPECT_TRUE(doc.Loads->GetDesignValuesEntered());
    EXPECT_DOUBLE_EQ(doc.Loads->GetDesignN(), 1350); // 1.35 × 1000
    EXPECT_EQ(changes, 0);
    // Straight after the switch and before any protocol, the init states already show the design
    // group and hide the characteristic one.
    TInputNodeState design, characteristic;
    InputInitState(doc, ParamId::DesignLoads, design);
    InputInitState(doc, ParamId::ExternalLoads, characteristic);
    EXPECT_TRUE(design.Visible);
    EXPECT_FALSE(characteristic.Visible);
}

TEST(InputNodeEditing, OnlyTheValueColumnOfEditorNodes) {
    struct Case {
        int32_t id, column;
        bool checked, allowed;
    };
    // Only column 1 is editable, and only on nodes with an editor or a list. An edge distance also
    // needs its box checked. Radio buttons, groups, the profile cell and unknown ids are never
    // editable.
    const Case cases[] = {
        {ParamId::PlateWidthY, 1, false, true},      {ParamId::PlateWidthY, 0, false, false},
        {ParamId::DesignN, 1, false, true},          {ParamId::ConcreteClass, 1, false, true},
        {ParamId::ProfileType, 1, false, false},     {ParamId::CrackedConcrete, 1, true, false},
        {ParamId::EdgeDistanceRight, 1, true, true}, {ParamId::EdgeDistanceRight, 1, false, false},
        {ParamId::ConcreteMember, 1, false, false},  {99999, 1, true, false}};
    for (const Case& c : cases) EXPECT_EQ(InputEditingAllowed(c.id, c.column, c.checked), c.allowed) << c.id;
}

TEST(LayoutGroups, DerivedFromTheSpacingsOfEveryLayoutCode) {
    // The groups of the rules' table, with the single-anchor codes of the round shapes in Y0, Z0.
    const std::vector<int32_t> y0 = {1,  3,  5,  20, 22, 27, 30, 32, 37, 40, 42,
                                     47, 50, 52, 57, 60, 62, 67, 70, 72, 77};
    const std::vector<int32_t> y1 = {2,  6,  7,  21, 23, 28, 31, 33, 38, 41, 43,
                                     48, 51, 53, 58, 61, 63, 68, 71, 73, 78};
    const std::vector<int32_t> y2 = {4, 8, 26, 29, 36, 39, 46, 49, 56, 59, 66, 69, 76, 79};
    const std::vector<int32_t> z0 = {1,  2,  4,  20, 21, 26, 30, 31, 36, 40, 41,
                                     46, 50, 51, 56, 60, 61, 66, 70, 71, 76};
    const std::vector<int32_t> z1 = {3,  6,  8,  22, 23, 29, 32, 33, 39, 42, 43,
                                     49, 52, 53, 59, 62, 63, 69, 72, 73, 79};
    const std::vector<int32_t> z2 = {5, 7, 27, 28, 37, 38, 47, 48, 57, 58, 67, 68, 77, 78};
    // Tests membership in one of the lists above.
    auto in = [](const std::vector<int32_t>& list, int32_t code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    // Every code from 0 to 90 is checked, so a code that appears in no list must give None in both
    // directions.
    for (int32_t code = 0; code <= 90; ++code) {
        const TLayoutGroup gy = in(y0, code)   ? TLayoutGroup::Zero
                                : in(y1, code) ? TLayoutGroup::One
                                : in(y2, code) ? TLayoutGroup::Two
                                               : TLayoutGroup::None;
        const TLayoutGroup gz = in(z0, code)   ? TLayoutGroup::Zero
                                : in(z1, code) ? TLayoutGroup::One
                                : in(z2, code) ? TLayoutGroup::Two
                                               : TLayoutGroup::None;
        EXPECT_EQ(LayoutGroupY(code), gy) << code;
        EXPECT_EQ(LayoutGroupZ(code), gz) << code;
    }
}

TEST(LayoutGroups, LayoutCodeOfShapeAndPattern) {
    struct Case {
        int32_t shape, pattern, code;
    };
    // Shape 1 returns the pattern itself. Shape 2 starts at 20 but does not follow pattern order:
    // pattern 6 gives 23 and pattern 4 gives 26. A shape outside 1 to 7, or a pattern outside 1 to
    // 8, gives 0.
    const Case cases[] = {{1, 1, 1},  {1, 8, 8}, {2, 1, 20}, {2, 6, 23}, {2, 4, 26}, {7, 8, 79},
                          {3, 5, 37}, {0, 1, 0}, {8, 1, 0},  {1, 9, 0},  {2, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LayoutCode(c.shape, c.pattern), c.code) << c.shape << "/" << c.pattern;
}

TEST(PictureNames, LayoutPictureByPatternAndMask) {
    struct Case {
        int32_t code, mask;
        const char* name;
    };
    // The picture depends on both the code and the mask. One code can give different pictures for
    // different masks, and different codes can share a picture.
    const Case cases[] = {{1, 0, "l1_1"},    {1, 5, "l1_1"},   {2, 0, "l2_1"},    {2, 1, "l2_3"},
                          {21, 129, "l2_5"}, {3, 128, "l3_2"}, {4, 6, "l4_4"},    {5, 384, "l5_4"},
                          {6, 204, "l6_7"},  {6, 771, "l6_6"}, {7, 3840, "l7_4"}, {7, 21, "l7_7"},
                          {8, 3584, "l8_7"}, {8, 448, "l8_6"}, {6, 3, "l6_"},     {29, 27, "l8_5"}};
    for (const Case& c : cases)
        EXPECT_EQ(LayoutPictureName(c.code, c.mask), c.name) << c.code << "/" << c.mask;
}

TEST(PictureNames, PlateShapePictureByBand) {
    struct Case {
        int32_t code;
        const char* name;
    };
    // The picture follows the band that holds the code. Codes outside 1 to 79, including 0 and
    // negative codes, give an empty name.
    const Case cases[] = {{1, "APRECHTECK"},
                          {19, "APRECHTECK"},
                          {20, "APKREIS"},
                          {35, "APELLIPSE"},
                          {40, "APRHOMBUS"},
                          {59, "APACHTECK"},
                          {60, "APSECHSECKHOCH"},
                          {79, "APSECHSECKBREIT"},
                          {0, ""},
                          {80, ""},
                          {-3, ""}};
    for (const Case& c : cases) EXPECT_EQ(PlateShapePictureName(c.code), c.name) << c.code;
}

TEST(Ankerplattenmaterial, GradesByIdAndName) {
    // Four grades, with names taken from NumberText, so a name shows its text id.
    const TAnkerplattenmaterial grades(NumberText);
    // GetItem is zero-based and returns null outside 0 to 3. Ids start at 1, so IndexOfId(3) is 2,
    // and an unknown id gives -1.
    ASSERT_EQ(grades.Count(), 4);
    EXPECT_EQ(grades.GetItem(0)->Name, u"T20058");
    EXPECT_EQ(grades.GetItem(3)->Value, 355);
    EXPECT_EQ(grades.GetItem(2)->Value, 235);
    EXPECT_EQ(grades.GetItem(4), nullptr);
    EXPECT_EQ(grades.GetItem(-1), nullptr);
    EXPECT_EQ(grades.IndexOfId(3), 2);
    EXPECT_EQ(grades.IndexOfId(5), -1);
    EXPECT_EQ(grades.GetById(4)->Name, u"T20061");
    // An unknown id or name returns the first grade rather than null.
    EXPECT_EQ(grades.GetById(0)->Id, 1);
    EXPECT_EQ(grades.GetByName(u"T20060")->Id, 3);
    EXPECT_EQ(grades.GetByName(u"S460")->Id, 1);
    // Without a text source, every name is empty.
    const TAnkerplattenmaterial untitled;
    EXPECT_EQ(untitled.GetItem(1)->Name, u"");
    // Polish letters stay intact as wide text
    const TAnkerplattenmaterial polish([](int32_t id) { return id == 20060 ? u"A4-S235 żółć" : u""; });
    EXPECT_EQ(polish.GetItem(2)->Name, u"A4-S235 żółć");
}

} // namespace

// A row gives its label the whole row only when its value and unit columns stay empty in every
// state: a group, a radio button, a check box alone. A row with an editor or a dialog cell keeps
// its columns.
TEST_F(NodesFixture, OnlyRowsWithoutValueOrUnitGiveTheirLabelTheWholeRow) {
    // Lists, for each row, whether it keeps its value and unit columns.
    const struct {
        int32_t id;
        bool valueColumns;
    } rows[] = {
        {ParamId::ConcreteCondition, false},    // a group
        {10005, false},                         // non-cracked concrete, a radio button
        {ParamId::SurfaceReinforcement, false}, // a check box that opens a dialog from its box
        {ParamId::ClearanceHolesMet, false},    // a check box alone
        {ParamId::ConcreteClass, true},         // a list
        {ParamId::EdgeDistanceLeft, true},      // a check box with its value
        {ParamId::PermanentN, true},            // a load
        {ParamId::ProfileType, true},           // a dialog cell with its text
        {ParamId::AnchorArrangement, true},     // a dialog cell with its picture
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(FindInputNodeDef(row.id), nullptr);
        EXPECT_EQ(FindInputNodeDef(row.id)->HasValueColumns(), row.valueColumns);
    }
    // Independent of the table: a row without value columns shows nothing there in any state.
    const auto blank = [](const std::u16string& text) { return text.find_first_not_of(u' ') == text.npos; };
    // Goes through every node without value columns, in both check states, with a different
    // separator than the fixture's.
    for (const TInputNodeDef& def : InputNodeTable()) {
        if (def.HasValueColumns()) continue;
        SCOPED_TRACE(def.Id);
        for (bool checked : {false, true}) {
            EXPECT_TRUE(blank(InputValueText(doc, def.Id, checked, u'.', NumberText)));
            EXPECT_TRUE(blank(InputUnitText(def.Id, checked)));
        }
    }
}
