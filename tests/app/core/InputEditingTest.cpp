// What the in-place editors store: ranges per id, the numeric stores with their change
// protocol, and the drop-down lists.

#include "app/core/InputEditing.h"
#include "app/core/EditExitProcedures.h"
#include "app/core/InputDomains.h"
#include "app/core/QuickEditorRules.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Maps a text id to the grade name that the material lists show. The ids 20058 to 20061 give the
// four plate steels in list order, and 40001 to 40004 give the four concrete classes. Any other id
// gives an empty string.
std::u16string GradeText(int32_t id) {
    switch (id) {
    case 20058:
        return u"S235";
    case 20059:
        return u"S355";
    case 20060:
        return u"A4-S235";
    case 20061:
        return u"A4-S355";
    case 40001:
        return u"C20/25";
    case 40002:
        return u"C25/30";
    case 40003:
        return u"C30/37";
    case 40004:
        return u"C35/45";
    default:
        return {};
    }
}

// Gives each test a fresh project that starts unmodified. It counts every change notification in
// changes, so a test can tell whether a store ran the change protocol.
class EditingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        doc.NewProject();
        // Cleared after NewProject, so that Modified() in a test reflects only what the test
        // itself stored.
        doc.SetModified(false);
        // Each OnChange call counts once, and its argument is ignored.
        doc.OnChange = [this](void*) { ++changes; };
    }
    // Wraps the typed number in an editor value and runs the store that the tree uses. The result
    // tells whether the store changed the document.
    bool Store(int32_t id, double value) {
        TEditValueHolder edit(value);
        return StoreNumericEdit(doc, rules, id, &edit);
    }
    // Declared before rules, so it is constructed first; rules takes its address when it is
    // constructed.
    TParameters doc{GradeText};
    TEditExitProcs rules{&doc};
    int changes = 0;
};

// Gives, for each id, the editor kind, whether both limits are checked, the limits and the decimal
// places. The Float and List editors carry no limits, and ProfileType has no in-place editor at
// all.
TEST(InputEditorSpec, RangesByParameterId) {
    struct Case {
        int32_t id;
        TInputEditorKind kind;
        bool checked;
        double min, max;
        int32_t places;
    };
    const Case cases[] = {
        {ParamId::EdgeDistanceLeft, TInputEditorKind::Integer, true, 0, 2000, 0},
        {ParamId::PlateWidthY, TInputEditorKind::Integer, true, 0, 2000, 0},
        {ParamId::MemberThickness, TInputEditorKind::Integer, true, 0, 2000, 0},
        {ParamId::SpacingSz2, TInputEditorKind::Integer, true, 0, 2000, 0},
        {ParamId::PlateThickness, TInputEditorKind::Integer, true, 4, 500, 0},
        {ParamId::EccentricityY, TInputEditorKind::Integer, true, -1000, 1000, 0},
        {ParamId::EccentricityZ, TInputEditorKind::Integer, true, -1000, 1000, 0},
        {ParamId::DesignN, TInputEditorKind::Float, false, 0, 0, 3},
        {ParamId::VariableMz, TInputEditorKind::Float, false, 0, 0, 3},
        {ParamId::ConcreteClass, TInputEditorKind::List, false, 0, 0, 0},
        {ParamId::PlateSteel, TInputEditorKind::List, false, 0, 0, 0},
        {ParamId::ProfileType, TInputEditorKind::None, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TInputEditorSpec spec = InputEditorSpec(c.id);
        EXPECT_EQ(spec.Kind, c.kind) << c.id;
        EXPECT_EQ(spec.CheckMin, c.checked) << c.id;
        EXPECT_EQ(spec.CheckMax, c.checked) << c.id;
        EXPECT_EQ(spec.Min, c.min) << c.id;
        EXPECT_EQ(spec.Max, c.max) << c.id;
        EXPECT_EQ(spec.DecimalPlaces, c.places) << c.id;
    }
}

// One table of limits: the drawing's quick editor keeps a dimension within the domain of the
// stored value, as the input tree's editor of the same value does; a spacing or margin also
// within what its chain leaves, and never below 0.
TEST_F(EditingFixture, TheQuickEditorKeepsTheLimitsOfTheStoredValuesTable) {
    using G = TGeometrie;
    struct Case {
        int32_t id;
        int32_t property;
        double chainMax; // the project's chain maximum, or 0 for none
    };
    // The chain maxima are read from the fresh project, so the expected quick-editor maxima follow
    // whatever NewProject set.
    const TMaxValues& m = doc.MaxValues;
    const Case cases[] = {
        {ParamId::EdgeDistanceLeft, G::IdEdgeDistanceLeft, 0},
        {ParamId::EdgeDimensionC1, G::IdEdgeDistanceLeft, 0},
        {ParamId::EdgeDistanceRight, G::IdEdgeDistanceRight, 0},
        {ParamId::EdgeDimensionC2, G::IdEdgeDistanceRight, 0},
        {ParamId::EdgeDistanceBottom, G::IdEdgeDistanceBottom, 0},
        {ParamId::EdgeDimensionC3, G::IdEdgeDistanceBottom, 0},
        {ParamId::EdgeDistanceTop, G::IdEdgeDistanceTop, 0},
        {ParamId::EdgeDimensionC4, G::IdEdgeDistanceTop, 0},
        {ParamId::PlateWidthY, G::IdPlateWidthY, 0},
        {ParamId::PlateWidthZ, G::IdPlateWidthZ, 0},
        {ParamId::MemberThickness, G::IdMemberThickness, 0},
        {ParamId::SpacingSy1, G::IdAnchorSpacingY1, double(m.MaxSpacingY1)},
        {ParamId::SpacingSy2, G::IdAnchorSpacingY2, double(m.MaxSpacingY2)},
        {ParamId::SpacingSz1, G::IdAnchorSpacingZ1, double(m.MaxSpacingZ1)},
        {ParamId::SpacingSz2, G::IdAnchorSpacingZ2, double(m.MaxSpacingZ2)},
        {ParamId::PlateMarginSyr1, G::IdPlateMarginY1, double(m.MaxMarginY1)},
        {ParamId::PlateMarginSyr2, G::IdPlateMarginY2, double(m.MaxMarginY2)},
        {ParamId::PlateMarginSzr1, G::IdPlateMarginZ1, double(m.MaxMarginZ1)},
        {ParamId::PlateMarginSzr2, G::IdPlateMarginZ2, double(m.MaxMarginZ2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TStoredInput* row = FindStoredInput(c.property);
        ASSERT_NE(row, nullptr);
        const TQuickEditSetup quick = QuickEditSetup(doc, c.id);
        ASSERT_TRUE(quick.Known);
        EXPECT_TRUE(quick.CheckLimits);
        // The lower limit never goes below 0, even where the table's domain allows negative
        // values.
        EXPECT_EQ(quick.MinValue, std::max(0.0, row->Domain.Min));
        // With a chain maximum, the smaller of it and the domain maximum wins; for example, a
        // chain of 400 against a domain of 2000 gives 400. Without a chain, the domain maximum
        // stands.
        EXPECT_EQ(quick.MaxValue, c.chainMax > 0 ? std::min(c.chainMax, row->Domain.Max) : row->Domain.Max);
        // The tree's editor of the same value, where the tree has one.
        const TInputEditorSpec tree = InputEditorSpec(c.id);
        // Only whole-number tree editors carry limits to compare. The tree's maximum is compared
        // only where no chain narrows the quick editor.
        if (tree.Kind != TInputEditorKind::Integer) continue;
        EXPECT_EQ(tree.Min, quick.MinValue);
        if (c.chainMax == 0) {
            EXPECT_EQ(tree.Max, quick.MaxValue);
        }
    }
}

// The tree editors' and the dialogs' limits come from the table; a whole-number editor keeps
// above an exclusive minimum with the next whole number; a track bar has one position per step.
TEST(InputEditorSpec, EditorLimitsFollowTheDomains) {
    using P = TAnschlussprofil;
    using G = TGeometrie;
    struct Case {
        int32_t property;
        bool whole;
        TEditorLimits limits;
    };
    // The same property is read both as a whole-number editor and as a decimal one. IdLength's
    // minimum is 1 when whole and 0 otherwise, so its domain excludes 0 and the whole-number
    // editor keeps above it with the next whole number. A load, or the unknown id -1, gives no
    // limits and no checks.
    const Case cases[] = {
        {P::IdLength, true, {1, 2000, true, true}},
        {P::IdLength, false, {0, 2000, true, true}},
        {P::IdWidth, true, {1, 2000, true, true}},
        {P::IdThickness, true, {0, 2000, true, true}},
        {G::IdProfileEccentricityY, true, {-1000, 1000, true, true}},
        {G::IdLayerThickness, true, {0, 2000, true, true}},
        {G::IdPlateThickness, true, {4, 500, true, true}},
        {TBelastung::DesignId(lcN), false, {0, 0, false, false}},
        {-1, true, {0, 0, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(EditorLimitsOf(c.property, c.whole), c.limits);
    }
    // The restraint factor's domain yields ten track bar positions. The plate width's domain
    // yields none, so the result is 0.
    EXPECT_EQ(TrackBarPositions(FindStoredInput(G::IdRestraintFactor)->Domain), 10);
    EXPECT_EQ(TrackBarPositions(FindStoredInput(G::IdPlateWidthY)->Domain), 0);
}

// The edge distance already holds 200, yet storing 200 still reports a change, fires OnChange once
// and marks the project modified.
TEST_F(EditingFixture, AnEdgeAlwaysMarksTheProjectModified) {
    doc.Geometry->SetHasEdgeLeft(true);
    doc.Geometry->SetEdgeDistanceLeft(200);
    EXPECT_TRUE(Store(ParamId::EdgeDistanceLeft, 200));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doc.LastChangedParameter, ParamId::EdgeDistanceLeft);
    EXPECT_TRUE(doc.Modified());
}

TEST_F(EditingFixture, PlateThicknessUnchangedNumberStoresNothing) {
    doc.Geometry->SetPlateThickness(12.2);
    // 12.2 is displayed as 13, so typing back the displayed 13 counts as no change and must leave
    // the stored 12.2 untouched.
    EXPECT_FALSE(Store(ParamId::PlateThickness, 13)); // shown rounded up as 13
    EXPECT_DOUBLE_EQ(doc.Geometry->GetPlateThickness(), 12.2);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(doc.Modified());
    // A different number is stored as typed, records the parameter and runs the protocol once.
    EXPECT_TRUE(Store(ParamId::PlateThickness, 15));
    EXPECT_DOUBLE_EQ(doc.Geometry->GetPlateThickness(), 15);
    EXPECT_EQ(doc.LastChangedParameter, ParamId::PlateThickness);
    EXPECT_EQ(changes, 1);
}

TEST_F(EditingFixture, DirectStoresCompareOldAndNew) {
    struct Case {
        int32_t id;
        double before, typed;
        bool changed;
    };
    const Case cases[] = {{ParamId::EccentricityY, -40, -40, false},
                          {ParamId::EccentricityY, -40, 25, true},
                          {ParamId::EccentricityZ, 0, -1000, true},
                          {ParamId::MemberThickness, 300, 300, false},
                          {ParamId::MemberThickness, 300, 250, true}};
    // Each case resets the stored value, the modified flag and the counter, so every case is
    // judged on its own.
    for (const Case& c : cases) {
        TGeometrie& g = *doc.Geometry;
        if (c.id == ParamId::EccentricityY) g.SetProfileEccentricityY(static_cast<int32_t>(c.before));
        if (c.id == ParamId::EccentricityZ) g.SetProfileEccentricityZ(static_cast<int32_t>(c.before));
        if (c.id == ParamId::MemberThickness) g.SetMemberThickness(static_cast<int32_t>(c.before));
        doc.SetModified(false);
        changes = 0;
        // A store reports a change only when the typed value differs from the stored one, and it
        // fires OnChange exactly then.
        EXPECT_EQ(Store(c.id, c.typed), c.changed) << c.id;
        EXPECT_EQ(changes, c.changed ? 1 : 0) << c.id;
        const int32_t stored = c.id == ParamId::EccentricityY   ? g.GetProfileEccentricityY()
                               : c.id == ParamId::EccentricityZ ? g.GetProfileEccentricityZ()
                                                                : g.GetMemberThickness();
        // Whether changed or not, the stored value ends up equal to the typed one.
        EXPECT_EQ(stored, static_cast<int32_t>(c.typed)) << c.id;
    }
}

TEST_F(EditingFixture, LoadsAreStoredAsTypedAndTheirSignFollows) {
    struct Case {
        int32_t id;
        double typed;
        int32_t propId, signPosition;
        double stored;
        int32_t sign;
    };
    // Each case gives the parameter, the value typed in kN or kNm, the property id in the load
    // object, the sign slot, the stored value in N or Nmm and the sign afterwards. For example, -5
    // kN is stored as -5000 N, and 1.25 kNm is stored as 1250000 Nmm.
    const Case cases[] = {{ParamId::DesignN, -5, 22, 1, -5000, -1},
                          {ParamId::DesignN, 0, 22, 1, 0, 1},
                          {ParamId::DesignMy, 1.25, 26, 5, 1250000, 1},
                          {ParamId::PermanentVy, -2, 3, 8, -2000, -1},
                          {ParamId::VariableMx, -0.5, 8, 16, -500000, -1}};
    for (const Case& c : cases) {
        doc.LoadSigns.Reset();
        // The slot is preset to the opposite sign, so the test proves the store rewrites it. A
        // typed 0 leaves the sign at +1.
        doc.LoadSigns.Set(c.signPosition, -c.sign);
        EXPECT_TRUE(Store(c.id, c.typed)) << c.id;
        double stored = 0;
        doc.Loads->Object()->GetDouble(c.propId, stored);
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.id;
        EXPECT_EQ(doc.LoadSigns.Get(c.signPosition), c.sign) << c.id;
    }
    changes = 0;
    // DesignN still holds 0 from the second case, so storing 0 again changes nothing and fires no
    // notification.
    EXPECT_FALSE(Store(ParamId::DesignN, 0)); // the same value again
    EXPECT_EQ(changes, 0);
}

// A load whose stored form (N, Nmm) is not finite is not stored, in the tree's store and in the
// input rule alike; the editors of loads refuse it by their scale.
TEST_F(EditingFixture, ALoadThatOverflowsWhenScaledIsNotStored) {
    struct Case {
        int32_t id;
        double typed;
        int32_t propId, signPosition;
        double scale; // of the editor
    };
    // 1e305 times 1000000 gives 1e311, and 1e306 times 1000 gives 1e309. Both lie beyond the
    // largest double, so the scaled value would not be finite.
    const Case cases[] = {{ParamId::DesignMy, 1e305, 26, 5, 1000000},
                          {ParamId::VariableMx, -1e305, 8, 16, 1000000},
                          {ParamId::DesignN, 1e306, 22, 1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Sets a known value and sign that must survive the refused store.
        doc.Loads->Object()->SetDouble(-3000, c.propId);
        doc.LoadSigns.Set(c.signPosition, -1);
        doc.SetModified(false);
        changes = 0;
        // Both the tree's store and the exit rule for the id must refuse the value.
        EXPECT_FALSE(Store(c.id, c.typed));
        TEditValueHolder edit(c.typed);
        EXPECT_FALSE(rules.GetExitProc(c.id)(&edit));
        double stored = 0;
        doc.Loads->Object()->GetDouble(c.propId, stored);
        EXPECT_DOUBLE_EQ(stored, -3000);
        EXPECT_EQ(doc.LoadSigns.Get(c.signPosition), -1);
        EXPECT_EQ(changes, 0);
        // The scale turns the editor's kN or kNm into the stored N or Nmm.
        EXPECT_DOUBLE_EQ(InputEditorSpec(c.id).StoredScale, c.scale);
    }
}

TEST_F(EditingFixture, PlateWidthRunsItsRuleAndTheProtocol) {
    // Plate type 6 with a spacing of 150. Storing a width of 300 runs the width's rule, which
    // leaves the first margin at 75, consistent with (300 − 150) / 2.
    doc.Geometry->SetPlateType(6);
    doc.Geometry->SetAnchorSpacingY1(150);
    EXPECT_TRUE(Store(ParamId::PlateWidthY, 300));
    EXPECT_EQ(doc.Geometry->GetPlateWidthY(), 300);
    EXPECT_EQ(doc.Geometry->GetPlateMarginY1(), 75);
    EXPECT_EQ(doc.LastChangedParameter, ParamId::PlateWidthY);
    EXPECT_EQ(changes, 1);
    // Without an edit holder nothing is stored, and the result is false.
    EXPECT_FALSE(StoreNumericEdit(doc, rules, ParamId::PlateWidthY, nullptr));
}

TEST_F(EditingFixture, DropDownLists) {
    doc.Material->SetConcreteClass("C30/37");
    doc.Material->SetPlateMaterial(3);
    EXPECT_EQ(InputListCount(ParamId::ConcreteClass), 4);
    // Items come from the text source in list order: concrete index 1 is C25/30, and steel index 3
    // is A4-S355.
    EXPECT_EQ(InputListItem(ParamId::ConcreteClass, 1, GradeText), u"C25/30");
    EXPECT_EQ(InputListItem(ParamId::PlateSteel, 3, GradeText), u"A4-S355");
    // Selection maps the stored value to a zero-based index. C30/37 is item 2, and plate material
    // id 3 is also item 2 because the ids start at 1.
    EXPECT_EQ(InputListSelected(doc, ParamId::ConcreteClass, GradeText), 2);
    EXPECT_EQ(InputListSelected(doc, ParamId::PlateSteel, GradeText), 2);
    doc.Material->SetConcreteClass("C99/99");
    doc.Material->SetPlateMaterial(7);
    EXPECT_EQ(InputListSelected(doc, ParamId::ConcreteClass, GradeText),
              -1); // shown as stored, no item chosen
    // An unknown plate material id falls back to the first grade, whereas an unknown concrete
    // class selects no item.
    EXPECT_EQ(InputListSelected(doc, ParamId::PlateSteel, GradeText), 0);
    doc.Material->SetConcreteClass("C30/37");
    // Storing the class that is already stored returns false.
    EXPECT_FALSE(StoreListEdit(doc, ParamId::ConcreteClass, u"C30/37", GradeText)); // the same class again
    EXPECT_TRUE(StoreListEdit(doc, ParamId::ConcreteClass, u"C35/45", GradeText));
    EXPECT_EQ(doc.Material->GetConcreteClass(), "C35/45");
    doc.Material->SetPlateMaterial(2);
    // A grade name maps back to its one-based id: A4-S235 is the third grade, so the stored id is
    // 3.
    EXPECT_TRUE(StoreListEdit(doc, ParamId::PlateSteel, u"A4-S235", GradeText));
    EXPECT_EQ(doc.Material->GetPlateMaterial(), 3);
    EXPECT_TRUE(StoreListEdit(doc, ParamId::PlateSteel, u"S460", GradeText)); // unknown name: the first grade
    EXPECT_EQ(doc.Material->GetPlateMaterial(), 1);
    // StoreListEdit changes the material but leaves marking the project modified to its caller.
    EXPECT_FALSE(doc.Modified()); // the caller marks the change
}

} // namespace
