#include "cad/core/CADTables.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADLWPolyline.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <stdexcept>

namespace {

class InsertTest : public ShapesFixture {
protected:
    TCAD_Block* MakeBlock(const std::string& name) {
        auto b = std::make_unique<TCAD_Block>(&Doc, name);
        b->SecondName = name;
        Doc.Blocks->Items.push_back(std::move(b));
        return Doc.Blocks->Items.back().get();
    }
    TInsert_* Add(const std::string& block, uint8_t cols = 1, uint8_t rows = 1, double cs = 0, double rs = 0,
                  const TPoint3D& scale = {1, 1, 1}) {
        auto* i = new TInsert_(1, 1.0, true, ZAxis3D, 0, Origin3D, 7, 0, 0, &List, ekInsert, "", block, scale,
                               cs, rs, 0, cols, rows);
        List.Add(i);
        return i;
    }
    TAttrib_* Attribute(TInsert_* ins, uint8_t flags, const TPointList& corners) {
        auto* a = new TAttrib_(1, 1.0, true, ZAxis3D, 0, 0, {20, 20, 0}, "V", "", Origin3D, 1, 1, 0, 0, 0, 0,
                               7, 0, 0, ins->AttributeList(), ekAttrib, "", "TAG", flags, 8);
        ins->AttributeList()->Add(a);
        a->Corners = corners;
        return a;
    }
    // A closed square outline of side 5 at the block's origin.
    void SquareIn(TCAD_Block* b) {
        b->Entities->AddLWPolyline(1, false, 1.0, ZAxis3D, 0, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}},
                                   {}, 1, 0, 0);
    }
    const TPointList Box{{20, 20, 0}, {24, 20, 0}, {24, 24, 0}, {20, 24, 0}};
};

// A block line whose drawing fails after a counted push of its own.
class TFailingLine : public TLine_ {
public:
    using TLine_::TLine_;
    void BuildList(TRenderContextInfo& rci, uint8_t) override {
        const TGLPush matrix(*rci.GL);
        throw std::runtime_error("broken block line");
    }
};

TEST_F(InsertTest, AttributeFields) {
    auto* a = new TAttrib_(1, 1.0, true, ZAxis3D, 0, kPi / 2, Origin3D, "V", "", Origin3D, 1, 1, 0, 0, 0, 0,
                           7, 0, 0, &List, ekAttrib, "", "TAG", 1, 8);
    List.Add(a);
    EXPECT_DOUBLE_EQ(a->Angle, 90);
    EXPECT_EQ(a->Tag, "TAG");
    EXPECT_TRUE(a->IsInvisible());
    auto* d = new TAttdef_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, "W", "", Origin3D, 1, 1, 0, 0, 0, 0, 7, 0,
                           0, &List, ekAttdef, "", "OTHER", 0, 4, "Prompt?");
    List.Add(d);
    a->InsertRotation = 0.25;
    d->AssignEntity(a);
    EXPECT_EQ(d->Tag, "TAG");
    EXPECT_EQ(d->AttribFlags, 1);
    EXPECT_EQ(d->FieldLength, 8);
    EXPECT_EQ(d->InsertRotation, 0.25);
    EXPECT_EQ(d->Prompt, "Prompt?");
    int changes = 0;
    d->OnChange = [&](TPersistent*) { ++changes; };
    d->SetPrompt("Prompt?");
    EXPECT_EQ(changes, 0);
    d->SetPrompt("New");
    EXPECT_EQ(changes, 1);
    // Without text corners the bounds stay missing; with corners they are their extremes.
    TPoint3D mx, mn;
    EXPECT_FALSE(a->GetBounds(mx, mn));
    a->Corners = Box;
    a->NotifyChange(a);
    TPoint3D mx2{-1e300, -1e300, -1e300}, mn2{1e300, 1e300, 1e300};
    ASSERT_TRUE(a->GetBounds(mx2, mn2));
    ExpectPoint(mx2, {24, 24, 0});
    ExpectPoint(mn2, {20, 20, 0});
}

TEST_F(InsertTest, WithoutBlockOnlyItsAttributesDraw) {
    TInsert_* ins = Add("NOWHERE");
    ins->SetRotation(0.5);
    TAttrib_* a = Attribute(ins, 0, {});
    Draw(ins);
    EXPECT_EQ(ins->ResolveBlock(), nullptr);
    EXPECT_EQ(a->InsertRotation, 0.5); // the attribute was drawn
    TPoint3D mx, mn;
    EXPECT_FALSE(ins->GetBounds(mx, mn));
}

TEST_F(InsertTest, GridOfTwoColumnsAndThreeRows) {
    TCAD_Block* b = MakeBlock("B");
    b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {1, 0, 0});
    TInsert_* ins = Add("B", 2, 3, 10, 20);
    Draw(ins);
    std::vector<std::vector<double>> shifts;
    for (const TGLRecord& r : GL.All("Translated")) shifts.push_back(r.Args);
    EXPECT_EQ(shifts, (std::vector<std::vector<double>>{
                          {0, 0, 0}, {0, 20, 0}, {0, 40, 0}, {10, 0, 0}, {10, 20, 0}, {10, 40, 0}}));
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 6u);
    // No columns: nothing of the block.
    ins->SetColumnCount(0);
    Draw(ins);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 0u);
}

TEST_F(InsertTest, BoundsOfATwoByOneArray) {
    TCAD_Block* b = MakeBlock("B");
    b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {5, 3, 0});
    TInsert_* single = Add("B", 1, 1, 10, 0, {2, 1, 1});
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(single->GetBounds(mx, mn));
    ExpectPoint(mx, {10, 3, 0});
    TInsert_* pair = Add("B", 2, 1, 10, 0, {2, 1, 1});
    TPoint3D mx2{-1e300, -1e300, -1e300}, mn2{1e300, 1e300, 1e300};
    ASSERT_TRUE(pair->GetBounds(mx2, mn2));
    ExpectPoint(mx2, {30, 3, 0}); // 10 + 1 x 10 x 2
    ExpectPoint(mn2, {0, 0, 0});
}

TEST_F(InsertTest, ClickTestsTheFirstCellCrossingTestsAll) {
    TCAD_Block* b = MakeBlock("B");
    SquareIn(b);
    TInsert_* ins = Add("B", 2, 1, 10, 0);
    EXPECT_TRUE(ins->ContainsPoint(TopPixel(2, 2), Top()));
    EXPECT_FALSE(ins->ContainsPoint(TopPixel(12, 2), Top()));
    EXPECT_TRUE(ins->CrossesRect(Top(), TopPixel(14, 1), TopPixel(16, 3))); // over the second cell's edge
    EXPECT_FALSE(ins->CrossesRect(Top(), TopPixel(6, 1), TopPixel(9, 3)));  // between the cells
}

TEST_F(InsertTest, InvisibleAttributeIsDrawnButNeverHit) {
    TInsert_* ins = Add("NOWHERE");
    ins->SetRotation(0.25);
    TAttrib_* hidden = Attribute(ins, 1, Box);
    EXPECT_FALSE(ins->ContainsPoint(TopPixel(22, 22), Top()));
    EXPECT_FALSE(ins->CrossesRect(Top(), TopPixel(19, 21), TopPixel(21, 23)));
    Draw(ins);
    EXPECT_EQ(hidden->InsertRotation, 0.25);
    TAttrib_* shown = Attribute(ins, 0, Box);
    (void)shown;
    EXPECT_TRUE(ins->ContainsPoint(TopPixel(22, 22), Top()));
}

TEST_F(InsertTest, InsertPointSnapAndMatrix) {
    TCAD_Block* b = MakeBlock("B");
    SquareIn(b);
    auto* ins = new TInsert_(1, 1.0, true, ZAxis3D, kPi / 2, {100, 0, 0}, 7, 0, 0, &List, ekInsert, "", "B",
                             {1, 1, 1}, 0, 0, 0, 1, 1);
    List.Add(ins);
    // Turned a quarter counter-clockwise about the insertion point: (5, 0) goes to (100, 5).
    ExpectPoint(TransformPointAffine(*ins->GetMatrix(), {5, 0, 0}), {100, 5, 0}, 1e-9);
    Doc.Globals->SetSnapModes(64);
    TCAD_SnapState st;
    ins->Snap(TopPixel(99, 1), Top(), st);
    ASSERT_EQ(st.Entity, ins);
    EXPECT_EQ(st.Mode, 64);
    ExpectPoint(st.Point, {100, 0, 0});
}

TEST_F(InsertTest, InsertInsideItsOwnBlockDrawsOnce) {
    TCAD_Block* b = MakeBlock("SELF");
    b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {1, 0, 0});
    auto* inner = new TInsert_(1, 1.0, true, ZAxis3D, 0, Origin3D, 7, 0, 0, b->Entities.get(), ekInsert, "",
                               "SELF", {1, 1, 1}, 0, 0, 0, 1, 1);
    b->Entities->Add(inner);
    TInsert_* ins = Add("SELF");
    Draw(ins);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 2u); // the block once, and once more through the inner insert
    TPoint3D mx, mn;
    (void)ins->GetBounds(mx, mn);
    EXPECT_FALSE(ins->ContainsPoint(TopPixel(50, 50), Top()));
}

TEST_F(InsertTest, IntersectionSnapMeetsTheBlockThroughTheInsertMatrix) {
    // A block line from (0, 0) to (10, 0), inserted at (100, 50) turned a quarter: in the world
    // it runs from (100, 50) up to (100, 60). A world line across it at y = 55 meets it at
    // (100, 55).
    TCAD_Block* b = MakeBlock("L");
    b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {10, 0, 0});
    auto* ins = new TInsert_(1, 1.0, true, ZAxis3D, kPi / 2, {100, 50, 0}, 7, 0, 0, &List, ekInsert, "", "L",
                             {1, 1, 1}, 0, 0, 0, 1, 1);
    List.Add(ins);
    TCAD_Entity* across = List.AddLine(1, false, 1.0, ZAxis3D, 0, {95, 55, 0}, {105, 55, 0});
    TCAD_Entity* apart = List.AddLine(1, false, 1.0, ZAxis3D, 0, {95, 80, 0}, {105, 80, 0});
    struct Row {
        std::vector<TCAD_Entity*> candidates;
        int32_t first;
        bool hit;
    } rows[] = {
        {{ins, across}, 0, true},  // the crossing line is met
        {{ins, across}, 2, false}, // candidates before the first index take no part
        {{ins, apart}, 0, false},  // a line that misses the block gives nothing
        {{ins}, 0, false},         // the insert itself is no candidate of its own
    };
    for (const Row& r : rows) {
        TCAD_SnapState st;
        st.Candidates = r.candidates;
        EXPECT_EQ(ins->SnapIntersections(TopPixel(100.2, 55.3), r.first, st, Top()), r.hit);
        EXPECT_TRUE(ins->GetMatrix() != nullptr);
        EXPECT_EQ(b->Entities->BlockMatrix.m[3][0], 0) << "the block matrix is reset after the call";
        if (!r.hit) {
            EXPECT_EQ(st.Entity, nullptr);
            continue;
        }
        EXPECT_EQ(st.Entity, across);
        EXPECT_EQ(st.Mode, 32);
        ExpectPoint(st.Point, {100, 55, 0}, 1e-9);
    }
    // A nearer point already held wins over the intersection.
    TCAD_SnapState held;
    held.Candidates = {ins, across};
    held.Distance = 0;
    EXPECT_FALSE(ins->SnapIntersections(TopPixel(100, 55), 0, held, Top()));
    EXPECT_EQ(held.Entity, nullptr);
}

TEST_F(InsertTest, ABlockThatThrowsLeavesTheMatrixStackAsTheNextEntityNeedsIt) {
    // The matrices open when the vertex at p is drawn (pushes minus pops before it); -1 when it
    // is not drawn.
    auto openAt = [&](const std::vector<double>& p) {
        int32_t open = 0;
        for (const TGLRecord& r : GL.Records) {
            if (r.Name == "PushMatrix") ++open;
            if (r.Name == "PopMatrix") --open;
            if (r.Name == "Vertex3d" && r.Args == p) return open;
        }
        return -1;
    };
    const std::vector<double> next{50, 60, 0};
    // The line drawn on its own: the frame it is drawn in.
    TCAD_EntityList alone(&Doc, lkNormal);
    alone.AddLine(1, false, 1.0, ZAxis3D, 0, {50, 60, 0}, {70, 60, 0});
    GL.Clear();
    alone.Render(Rci, 3, 0);
    const int32_t own = openAt(next);
    ASSERT_GT(own, 0);

    TCAD_Block* b = MakeBlock("B");
    b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {1, 0, 0});
    b->Entities->Add(
        new TFailingLine(1, 1, true, ZAxis3D, 0, {}, {1, 0, 0}, 1, 0, 0, b->Entities.get(), ekLine, ""));
    Add("B", 2, 1, 10, 0);
    List.AddLine(1, false, 1.0, ZAxis3D, 0, {50, 60, 0}, {70, 60, 0});
    for (int frame = 0; frame < 2; ++frame) {
        GL.Clear();
        List.Render(Rci, 3, 0);
        EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix")) << GL.Names();
        // The line after the insert is drawn in the same frame as on its own.
        EXPECT_EQ(openAt(next), own);
        // The good line of the block's first cell was drawn before the failure, on every frame.
        EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 2u);
    }
}

} // namespace
