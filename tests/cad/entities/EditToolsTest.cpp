// The editing tools: snap markers, the snap search, the window choice and move, copy, delete.
#include "cad/core/CADEditTools.h"
#include "cad/core/CADObjectTree.h"
#include "cad/entities/CADBasicEntities.h"
#include "platform/scene/SwallowedFailures.h"
#include "tests/cad/entities/ShapesTestSupport.h"
#include "tests/support/WarningCapture.h"

#include <stdexcept>

namespace {

// Two objects, A then B, each with its own entity list, so the tests can spread lines over objects
// and check search order and the choice by object id.
class EditToolsTest : public ShapesFixture {
protected:
    TUniversalCADObject* A = nullptr;
    TUniversalCADObject* B = nullptr;
    void SetUp() override {
        A = Doc.Objects->AddObject("A");
        B = Doc.Objects->AddObject("B");
        // Line below dereferences n->Entities, so the test stops here if either object came back
        // without a list.
        ASSERT_TRUE(A && A->Entities && B && B->Entities);
    }
    static TLine_* Line(TUniversalCADObject* n, TPoint3D a, TPoint3D b) {
        // The static_cast relies on AddLine, asked for a line, returning a TLine_.
        return static_cast<TLine_*>(n->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, a, b));
    }
};

// The expected figures are centred on (100, 100) and lie within 5 pixels of it. Mode 3, which
// combines two bits, and mode 0 both give the square of mode 1. The circle strokes carry the first
// flag and two corners of their 10-pixel box. The square and the other outlined figures carry the
// second flag, while the diagonals and the two right-angle strokes of mode 128 carry neither.
TEST(SnapMarkers, FiguresOfTheEightModesAndOthers) {
    using S = TMarkerStroke;
    const std::vector<S> square{{false, true, {{95, 95}, {105, 95}, {105, 105}, {95, 105}}}};
    const S circle{true, false, {{95, 95}, {105, 105}}};
    const S d1{false, false, {{95, 95}, {105, 105}}}, d2{false, false, {{105, 95}, {95, 105}}};
    struct Row {
        int32_t mode;
        std::vector<S> want;
    };
    const Row rows[] = {
        {1, square},
        {2, {{false, true, {{100, 95}, {105, 105}, {95, 105}}}}},
        {4, {circle}},
        {8, {circle, d1, d2}},
        {16, {{false, true, {{100, 105}, {105, 100}, {100, 95}, {95, 100}}}}},
        {32, {d1, d2}},
        {64,
         {{false,
           true,
           {{95, 95}, {102, 95}, {102, 98}, {105, 98}, {105, 105}, {98, 105}, {98, 102}, {95, 102}}}}},
        {128,
         {{false, false, {{95, 95}, {95, 105}, {105, 105}}},
          {false, false, {{95, 100}, {100, 100}, {100, 105}}}}},
        {3, square},
        {0, square},
    };
    // The mode is streamed with a failure so the mismatching row can be told apart.
    for (const Row& r : rows) EXPECT_EQ(SnapMarkerFigure(r.mode, 100, 100), r.want) << r.mode;
}

// The line in A ends at (5, 1) and the line in B ends at (5, -1), each 1 unit from the pick at (5,
// 0). With equal distances the result is the line from A, which was added first, and both lines
// are candidates.
TEST_F(EditToolsTest, NearestSnapWinsAndATieKeepsTheEarlier) {
    TLine_* first = Line(A, {5, -10, 0}, {5, 1, 0});
    Line(B, {5, 10, 0}, {5, -1, 0});
    Doc.Globals->SetSnapModes(1);
    TSnapSearchResult r = SnapSearch(*Doc.Objects, 1, TopPixel(5, 0), Top());
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Entity, first);
    ExpectPoint(r.Point, {5, 1, 0});
    EXPECT_EQ(r.Candidates.size(), 2u);
    // Nearer to the second line's end: it wins.
    r = SnapSearch(*Doc.Objects, 1, TopPixel(5, -0.4), Top());
    ASSERT_TRUE(r.Valid);
    ExpectPoint(r.Point, {5, -1, 0});
}

TEST_F(EditToolsTest, IntersectionPassLeavesBlockCandidatesOut) {
    TLine_* a = Line(A, {0, 0, 0}, {10, 10, 0});
    Line(B, {0, 10, 0}, {10, 0, 0});
    Doc.Globals->SetSnapModes(32);
    // The diagonals cross at (5, 5); the pick lies 0.1 to its right.
    TSnapSearchResult r = SnapSearch(*Doc.Objects, 32, TopPixel(5.1, 5), Top());
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Mode, 32);
    EXPECT_EQ(r.Entity, a);
    ExpectPoint(r.Point, {5, 5, 0}, 1e-9);
    // Once B's list is a block list its line is not a candidate. A lone line has no crossing, so
    // the search fails with one candidate.
    B->Entities->ListKind = lkBlock; // the second line now lies in a block's list
    r = SnapSearch(*Doc.Objects, 32, TopPixel(5.1, 5), Top());
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(r.Candidates.size(), 1u);
}

TEST_F(EditToolsTest, WindowDirectionDecidesCrossingOrInside) {
    TLine_* inside = Line(A, {1, 1, 0}, {2, 2, 0});
    TLine_* crossing = Line(B, {1, 1, 0}, {20, 1, 0});
    TCAD_ChooseList chosen;
    TIntegerList none;
    // Left to right: only what lies inside.
    ChooseWindow(*Doc.Objects, none, TopPixel(0, 3), TopPixel(3, 0), Top(), chosen);
    EXPECT_EQ(chosen.Items, (std::vector<TCAD_Entity*>{inside}));
    EXPECT_TRUE(inside->IsHighlighted());
    EXPECT_FALSE(crossing->IsHighlighted());
    // Right to left: what crosses too; the list was emptied first.
    ChooseWindow(*Doc.Objects, none, TopPixel(3, 0), TopPixel(0, 3), Top(), chosen);
    EXPECT_EQ(chosen.Items, (std::vector<TCAD_Entity*>{inside, crossing}));
    // With selected objects only they are searched, and the list keeps what it holds.
    chosen.Clear();
    EXPECT_FALSE(inside->IsHighlighted());
    TIntegerList onlyB;
    onlyB.Add(B->Id);
    // With B's id listed, A's line is not searched even though it lies inside the window.
    ChooseWindow(*Doc.Objects, onlyB, TopPixel(3, 0), TopPixel(0, 3), Top(), chosen);
    EXPECT_EQ(chosen.Items, (std::vector<TCAD_Entity*>{crossing}));
    // A left-to-right window over B finds nothing inside it, yet crossing stays, because with
    // listed objects the list is not emptied.
    ChooseWindow(*Doc.Objects, onlyB, TopPixel(0, 3), TopPixel(3, 0), Top(), chosen);
    EXPECT_EQ(chosen.Items, (std::vector<TCAD_Entity*>{crossing}));
    chosen.Delete(5); // out of range: ignored
    EXPECT_EQ(chosen.GetItem(5), nullptr);
}

// A zero offset ends the move without changing anything. A real move shifts the chosen entity,
// empties the choice and restores the pick mode that StartMove pushed.
TEST_F(EditToolsTest, MoveToTheBasePointChangesNothingAndAMoveMoves) {
    TLine_* l = Line(A, {0, 0, 0}, {10, 0, 0});
    // A non-zero pick mode makes the push and the pop visible.
    Doc.Fang->SetPickMode(1);
    TCAD_Edit& edit = *Doc.Edit;
    edit.Chosen().Add(l);
    // With an entity already chosen, StartMove goes straight to mode 2 and sets the pick mode to
    // 0.
    edit.StartMove();
    EXPECT_EQ(edit.Mode, 2);
    EXPECT_EQ(Doc.Edit->Mode, 2);
    EXPECT_EQ(Doc.Fang->PickMode, 0);
    // Base and target are the same point, so the offset is (0, 0).
    edit.MoveClick({1, 1, 0});
    edit.MoveClick({1, 1, 0});
    EXPECT_EQ(edit.Mode, 0);
    ExpectPoint(l->StartPoint, {0, 0, 0});
    EXPECT_EQ(Doc.Fang->PickMode, 1); // the state pushed by the start is popped
    EXPECT_EQ(Doc.ToolStack->Count(), 0);
    int edited = 0;
    edit.OnEdited = [&](TCAD_Edit*) { ++edited; };
    ASSERT_EQ(edit.Chosen().Count(), 1); // still chosen after the empty move
    edit.StartMove();
    edit.MoveClick({1, 1, 0});
    // Base (1, 1) and target (4, 5) give the offset (3, 4): the start moves from (0, 0) to (3, 4)
    // and the end from (10, 0) to (13, 4).
    edit.MoveClick({4, 5, 0});
    EXPECT_EQ(edited, 1);
    ExpectPoint(l->StartPoint, {3, 4, 0});
    ExpectPoint(l->EndPoint, {13, 4, 0});
    EXPECT_EQ(edit.Chosen().Count(), 0);
    EXPECT_FALSE(l->IsHighlighted());
    EXPECT_EQ(Doc.Fang->PickMode, 1);
    EXPECT_EQ(Doc.ToolStack->Count(), 0);
}

TEST_F(EditToolsTest, CopyGivesNewHandlesAndKeepsTheSource) {
    TLine_* l = Line(A, {0, 0, 0}, {10, 0, 0});
    TCAD_Edit& edit = *Doc.Edit;
    edit.Chosen().Add(l);
    edit.StartCopy();
    // Base (0, 0) and target (0, 5): the copy lies 5 higher, and the source stays in A beside it.
    edit.CopyClick({0, 0, 0});
    edit.CopyClick({0, 5, 0});
    ASSERT_EQ(A->Entities->Count(), 2);
    ASSERT_EQ(edit.LastCopies.size(), 1u);
    auto* c = dynamic_cast<TLine_*>(edit.LastCopies[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->Handle, l->Handle);
    EXPECT_FALSE(c->Handle.empty());
    ExpectPoint(c->StartPoint, {0, 5, 0});
    ExpectPoint(c->EndPoint, {10, 5, 0});
    ExpectPoint(l->StartPoint, {0, 0, 0});
    EXPECT_FALSE(c->IsHighlighted());
    EXPECT_EQ(edit.Mode, 0);
}

// A line of a kind of its own whose copies cannot take its values.
constexpr uint8_t kUncopyableKind = 250;
class TUncopyableLine : public TLine_ {
public:
    using TLine_::TLine_;
    // Copying values into this kind always throws, so each copy of it fails.
    void AssignEntity(const TPersistent*) override { throw std::runtime_error("values refused"); }
};
TCAD_Entity* MakeUncopyableLine(TCAD_EntityList* Owner) {
    return new TUncopyableLine(1, 1, true, ZAxis3D, 0, {}, {1, 0, 0}, 1, 0, 0, Owner, kUncopyableKind, "");
}

TEST_F(EditToolsTest, ACopyThatFailsIsFreedAndLoggedAndTheOthersAreMade) {
    // Kind 250 is registered with MakeUncopyableLine as its maker.
    static const TEntityKindEntry kinds[] = {{kUncopyableKind, &MakeUncopyableLine}};
    RegisterEntityKinds(kinds);
    TLine_* good = Line(A, {0, 0, 0}, {10, 0, 0});
    TCAD_Entity* bad = MakeUncopyableLine(A->Entities.get());
    A->Entities->Add(bad);
    // Earlier swallowed failures are forgotten, and warnings are captured while capture lives.
    ForgetSwallowedFailures();
    const TWarningCapture capture;
    TCAD_Edit& edit = *Doc.Edit;
    // The failing entity is chosen first, so the good copy has to be made after the failure.
    edit.Chosen().Add(bad);
    edit.Chosen().Add(good);
    edit.StartCopy();
    edit.CopyClick({0, 0, 0});
    edit.CopyClick({0, 5, 0});
    EXPECT_EQ(A->Entities->Count(), 3); // the two sources and the good copy
    ASSERT_EQ(edit.LastCopies.size(), 1u);
    ExpectPoint(static_cast<TLine_*>(edit.LastCopies[0])->StartPoint, {0, 5, 0});
    EXPECT_EQ(capture.Warnings,
              std::vector<std::string>{"CAD entity of kind 250 not copied: values refused"});
}

// With a chosen entity StartDelete removes it at once, returns to mode 0 and restores the pick
// mode. With nothing chosen it waits in mode 1.
TEST_F(EditToolsTest, DeleteRemovesTheChosenAndPopsItsState) {
    Line(A, {0, 0, 0}, {10, 0, 0});
    TLine_* b = Line(B, {0, 0, 0}, {0, 10, 0});
    Doc.Fang->SetPickMode(1);
    TCAD_Edit& edit = *Doc.Edit;
    edit.Chosen().Add(b);
    edit.StartDelete();
    EXPECT_EQ(B->Entities->Count(), 0);
    EXPECT_EQ(A->Entities->Count(), 1);
    EXPECT_EQ(edit.Mode, 0);
    EXPECT_EQ(Doc.ToolStack->Count(), 0);
    EXPECT_EQ(Doc.Fang->PickMode, 1);
    // Without chosen entities a delete waits (for a window choice).
    edit.StartDelete();
    EXPECT_EQ(edit.Mode, 1);
    // EndEdit leaves the waiting delete and empties the tool stack.
    edit.EndEdit();
    EXPECT_EQ(Doc.ToolStack->Count(), 0);
}

// The timer is single-shot at 200 ms. A mouse move starts it only while some snap mode is set, and
// the timer's search runs only while the edit tool is not idle.
TEST_F(EditToolsTest, SnapTimerRunsOnlyWithSnapModesAndSearchesOnlyWhileEditing) {
    Line(A, {0, 0, 0}, {10, 0, 0});
    TCAD_SnapTool snap(&Doc);
    // The tool takes its projection from this callback, here the top view.
    snap.ProjectionSource = [] { return Top(); };
    EXPECT_TRUE(snap.Timer.isSingleShot());
    EXPECT_EQ(snap.Timer.interval(), 200);
    Doc.Globals->SetSnapModes(0);
    snap.MouseMoved(TopPixel(10, 0.1).X, TopPixel(10, 0.1).Y);
    EXPECT_FALSE(snap.Timer.isActive());
    Doc.Globals->SetSnapModes(1);
    snap.MouseMoved(TopPixel(10, 0.1).X, TopPixel(10, 0.1).Y);
    EXPECT_TRUE(snap.Timer.isActive());
    snap.OnTimer(); // the edit tool is idle: no search
    EXPECT_FALSE(snap.Timer.isActive());
    EXPECT_EQ(snap.Searches, 0);
    EXPECT_FALSE(snap.SnapValid);
    Doc.Edit->Mode = 2;
    snap.OnTimer();
    EXPECT_EQ(snap.Searches, 1);
    ASSERT_TRUE(snap.SnapValid);
    EXPECT_EQ(snap.SnapMode, 1);
    // The pick at (10, 0.1) snaps to the line's end (10, 0) under mode 1.
    ExpectPoint(snap.SnapPoint, {10, 0, 0});
    EXPECT_TRUE(snap.MarkerShown);
    EXPECT_TRUE(Doc.Fang->SnapPointValid);
    // Hiding the marker also clears the document's snap point.
    snap.HideMarker();
    EXPECT_FALSE(snap.MarkerShown);
    EXPECT_FALSE(Doc.Fang->SnapPointValid);
    // The edit mode goes back to 0, the idle state the test started in.
    Doc.Edit->Mode = 0;
}

} // namespace
