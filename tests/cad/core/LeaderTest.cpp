/*
 * Tests TLeader_ on the recording GL of ShapesFixture: the arrowhead, shortening of the line for
 * an arrow, the hook line to an annotation, spline caching, snapping and rectangle tests. Add sets
 * the vertices, the arrowhead flag, the path type and the handle of the document's first dimension
 * style, then calls NotifyChange. Any field changed after that needs another NotifyChange. Strip
 * reads the first recorded line strip. ArrowBlock names an arrow block in that same style and adds
 * the block, so it affects every leader created afterwards.
 */
#include "cad/core/CADDimStyles.h"
#include "cad/core/CADTables.h"
#include "cad/entities/CADLeader.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <QString>

namespace {

class LeaderTest : public ShapesFixture {
protected:
    TLeader_* Add(const TPointList& v, uint8_t arrow = 0, uint8_t path = 0) {
        auto* l = new TLeader_(1, 1.0, true, ZAxis3D, 7, 0, 0, &List, ekLeader, "");
        List.Add(l);
        l->Vertices = v;
        l->ArrowheadFlag = arrow;
        l->PathType = path;
        // The document's standard style: arrow size 2.5, gap 0.625.
        l->DimStyleName = QString::fromStdU16String(Doc.DimStyles->GetItem(0)->Handle).toStdString();
        l->NotifyChange(l);
        return l;
    }
    // Returns the first line strip's vertices, or an empty list when nothing was drawn as a strip.
    std::vector<std::vector<double>> Strip() const {
        const auto s = Primitives(GL_LINE_STRIP);
        return s.empty() ? std::vector<std::vector<double>>{} : s[0];
    }
    // The block holds one line from its origin to (-1, 0.3), so its drawing shows up as an extra
    // line strip.
    void ArrowBlock(const std::string& name) {
        Doc.DimStyles->GetItem(0)->SetWide("DIMLDRBLK", QString::fromStdString(name).toStdU16String());
        auto b = std::make_unique<TCAD_Block>(&Doc, name);
        b->SecondName = name;
        b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {-1, 0.3, 0});
        Doc.Blocks->Items.push_back(std::move(b));
    }
};

TEST_F(LeaderTest, WithoutArrowTheLineReachesTheTip) {
    // Arrow flag 0: the strip runs the full length from (0, 0) to (10, 0) and no arrow polygon is
    // drawn.
    Draw(Add({{0, 0, 0}, {10, 0, 0}}, 0));
    EXPECT_EQ(Strip(), (std::vector<std::vector<double>>{{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(Primitives(GL_POLYGON).size(), 0u);
}

TEST_F(LeaderTest, ShortFirstSegmentHasNoArrow) {
    Draw(Add({{0, 0, 0}, {4, 0, 0}}, 1)); // 4 < 2 x 2.5
    EXPECT_EQ(Strip(), (std::vector<std::vector<double>>{{0, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(Primitives(GL_POLYGON).size(), 0u);
}

// The leader line still begins at the tip (0, 0), under the filled triangle.
TEST_F(LeaderTest, FilledTriangleArrow) {
    Draw(Add({{0, 0, 0}, {10, 0, 0}}, 1));
    EXPECT_EQ(Strip()[0], (std::vector<double>{0, 0, 0}));
    const auto tri = Primitives(GL_POLYGON);
    ASSERT_EQ(tri.size(), 1u);
    ASSERT_EQ(tri[0].size(), 3u);
    EXPECT_EQ(tri[0][0], (std::vector<double>{0, 0, 0}));
    // Length a = 2.5, base width a / 3: B = (2.5, 0), w = ((-1, 0, 0) x (0, 0, 1)) a / 6 = (0, a / 6);
    // the corners B - w, then B + w.
    EXPECT_NEAR(tri[0][1][0], 2.5, 1e-12);
    EXPECT_NEAR(tri[0][1][1], -2.5 / 6, 1e-12);
    EXPECT_NEAR(tri[0][2][0], 2.5, 1e-12);
    EXPECT_NEAR(tri[0][2][1], 2.5 / 6, 1e-12);
}

// The "_Open" block pulls the line start back by one arrow size to x = 2.5. The user block
// "MyArrow" leaves it at the tip. Either way the block's own line adds a second strip and no
// triangle is drawn.
TEST_F(LeaderTest, ArrowBlocksByName) {
    struct Row {
        const char* block;
        double startX;
    } rows[] = {{"_Open", 2.5}, {"MyArrow", 0}};
    for (const Row& r : rows) {
        ArrowBlock(r.block);
        TLeader_* l = Add({{0, 0, 0}, {10, 0, 0}}, 1);
        Draw(l);
        const auto strips = Primitives(GL_LINE_STRIP);
        ASSERT_EQ(strips.size(), 2u) << r.block; // the leader and the block's line
        EXPECT_NEAR(strips[0][0][0], r.startX, 1e-12) << r.block;
        EXPECT_EQ(Primitives(GL_POLYGON).size(), 0u);
    }
    // A named block that does not exist: no arrowhead, the line reaches the tip.
    Doc.DimStyles->GetItem(0)->SetWide("DIMLDRBLK", u"_Missing");
    Draw(Add({{0, 0, 0}, {10, 0, 0}}, 1));
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 1u);
    EXPECT_EQ(Strip()[0], (std::vector<double>{0, 0, 0}));
}

// The annotation handle and width set after Add need NotifyChange again. A steep last segment (45
// degrees) gets a landing point one arrow size before the last vertex: 20 - 2.5 = 17.5 at y = 10.
// The hook then ends at 20 + 4 + 0.625 = 24.625.
TEST_F(LeaderTest, HookLineAfterSteepAndFlatLastSegments) {
    TLeader_* steep = Add({{0, 0, 0}, {10, 0, 0}, {20, 10, 0}});
    steep->AnnotationHandle = "1A";
    steep->AnnotationWidth = 4;
    steep->NotifyChange(steep);
    Draw(steep);
    const auto s = Strip();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_NEAR(s[2][0], 17.5, 1e-12); // landing one arrow size before the vertex
    EXPECT_NEAR(s[2][1], 10, 1e-12);
    EXPECT_NEAR(s[3][0], 24.625, 1e-12); // vertex + width 4 + gap 0.625
    EXPECT_NEAR(s[3][1], 10, 1e-12);

    // A last segment rising only 10 degrees counts as flat, so no landing is inserted and the
    // third point stays at x = 20.
    const double y = 10 * std::tan(10 * static_cast<double>(kDegToRad));
    TLeader_* flat = Add({{0, 0, 0}, {10, 0, 0}, {20, y, 0}});
    flat->AnnotationHandle = "1B";
    flat->AnnotationWidth = 4;
    flat->NotifyChange(flat);
    Draw(flat);
    const auto f = Strip();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NEAR(f[2][0], 20, 1e-12);
    EXPECT_NEAR(f[3][0], 24.625, 1e-12);
    EXPECT_NEAR(f[3][1], y, 1e-12);
}

// Path type 1 draws a spline through the four vertices and caches it in CurvePoints. Drawing
// clears bit 1 of LeaderFlags, and Translate sets it again. Only while that bit is set is the
// cache rebuilt, so the extra marker point survives an unchanged draw.
TEST_F(LeaderTest, SplineIsRebuiltAfterAChangeOnly) {
    TLeader_* l = Add({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 5, 0}}, 0, 1);
    Draw(l);
    EXPECT_EQ(l->LeaderFlags & 1, 0);
    const TPointList first = l->CurvePoints;
    ASSERT_GT(first.size(), 4u);
    ExpectPoint(first.front(), {0, 0, 0});
    ExpectPoint(first.back(), {30, 5, 0});
    EXPECT_EQ(Strip().size(), first.size());
    l->CurvePoints.push_back({99, 99, 0}); // a marker: an unchanged leader reuses its cache
    Draw(l);
    EXPECT_EQ(l->CurvePoints.size(), first.size() + 1);
    l->Translate({0, 10, 0});
    EXPECT_EQ(l->LeaderFlags & 1, 1);
    Draw(l);
    ASSERT_EQ(l->CurvePoints.size(), first.size());
    // After the move up by 10 the rebuilt curve ends at (30, 15).
    ExpectPoint(l->CurvePoints.back(), {30, 15, 0});
}

// Repeated vertices make the spline unusable, so the cache stays empty and the strip has one point
// per vertex.
TEST_F(LeaderTest, CoincidentVerticesDrawStraight) {
    for (const TPointList& v : {TPointList{{0, 0, 0}, {0, 0, 0}, {10, 0, 0}},
                                TPointList{{0, 0, 0}, {5, 5, 0}, {5, 5, 0}, {10, 0, 0}}}) {
        TLeader_* l = Add(v, 0, 1);
        Draw(l);
        EXPECT_TRUE(l->CurvePoints.empty());
        EXPECT_EQ(Strip().size(), v.size());
    }
}

TEST_F(LeaderTest, SnapAndTests) {
    TLeader_* l = Add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Snap mode 1 picks the vertex (10, 0) nearest the pick at (9.8, 0.5).
    Doc.Globals->SetSnapModes(1);
    TCAD_SnapState st;
    l->Snap(TopPixel(9.8, 0.5), Top(), st);
    ASSERT_EQ(st.Entity, l);
    ExpectPoint(st.Point, {10, 0, 0});
    // The rectangle from y = 4 to 6 around x = 10 crosses the second segment; the one at x = 3 to
    // 5 touches no segment.
    EXPECT_TRUE(l->CrossesRect(Top(), TopPixel(9, 4), TopPixel(11, 6)));
    EXPECT_FALSE(l->CrossesRect(Top(), TopPixel(3, 4), TopPixel(5, 6)));
    EXPECT_TRUE(l->IsInsideRect(Top(), TopPixel(-1, 11), TopPixel(11, -1)));
    // A leader with a single vertex draws nothing and crosses no rectangle, even one covering the
    // whole view.
    TLeader_* one = Add({{0, 0, 0}});
    Draw(one);
    EXPECT_EQ(GL.Count("Begin"), 0);
    EXPECT_FALSE(one->CrossesRect(Top(), {0, 0}, {400, 400}));
}

} // namespace
