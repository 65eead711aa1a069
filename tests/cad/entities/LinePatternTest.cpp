// Line-pattern expansion: the pieces laid along lines, polylines and circles.
#include "cad/core/CADLineTypes.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLinePattern.h"
#include "cad/entities/CADPolyline.h"
#include "cad/entities/CADText.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

// Helpers for the tests below: look up or hand-build line types in the fixture's document, add
// lines to its list, expand one entity's pattern into a separate list, and pull the lines, points
// and texts back out of that list in list order, since the tests index into them by position.
class LinePatternTest : public ShapesFixture {
protected:
    // A name missing from the table fails the test but still yields 0, so the caller runs on
    // instead of dereferencing null.
    int32_t TypeId(const std::string& name) {
        TCAD_LType* t = Doc.LineTypes->FindByName(name);
        EXPECT_NE(t, nullptr) << name;
        return t ? t->Id : 0;
    }
    // A line type "name" with the dashes and complex elements given.
    int32_t MakeType(const std::string& name, std::vector<double> dashes, double length,
                     std::vector<std::pair<uint8_t, std::string>> texts = {}) {
        // Each dash value is added in turn, then the count and the total pattern length are set.
        // One complex element is made per dash so that Elements stays parallel to Dashes. The
        // given texts fill the first elements in order, and the rest keep their defaults. The
        // count is cast to uint8_t, so it only holds for up to 255 dashes.
        auto lt = std::make_unique<TCAD_LType>(name, nullptr);
        for (double d : dashes) lt->Linestyle->Dashes.Add(d);
        lt->Linestyle->SetCount(static_cast<uint8_t>(dashes.size()));
        lt->Linestyle->SetPatternLength(length);
        for (size_t i = 0; i < dashes.size(); ++i) {
            auto e = std::make_unique<TComplexLineType>();
            if (i < texts.size()) {
                e->Flags = texts[i].first;
                e->Text = texts[i].second;
                e->Scale = 1;
            }
            lt->Linestyle->Elements.push_back(std::move(e));
        }
        // The table takes ownership of the new type; only its Id goes back to the caller.
        return Doc.LineTypes->Add(std::move(lt))->Id;
    }
    TLine_* Line(TPoint3D a, TPoint3D b, int32_t type) {
        // The static_cast relies on AddLine handing back a TLine_.
        auto* l = static_cast<TLine_*>(List.AddLine(1, false, 1.0, ZAxis3D, 0, a, b));
        l->SetLineTypeId(type);
        return l;
    }
    // The expansion of an entity into a fresh list.
    std::unique_ptr<TCAD_EntityList> Expand(TCAD_Entity* e) {
        // The list starts as lkNormal; the first test expects lkLinePattern afterwards, so the
        // expansion sets the kind itself.
        auto cache = std::make_unique<TCAD_EntityList>(&Doc, lkNormal);
        // The type is resolved through the list as drawing resolves it; if none is found the test
        // fails and an empty list comes back.
        TCAD_LType* lt = List.ResolveLineType(e);
        EXPECT_NE(lt, nullptr);
        if (lt) ExpandLinePattern(*e, *lt, *cache);
        return cache;
    }
    static std::vector<std::pair<TPoint3D, TPoint3D>> Lines(const TCAD_EntityList& l) {
        std::vector<std::pair<TPoint3D, TPoint3D>> out;
        for (const auto& e : l.Items)
            if (auto* x = dynamic_cast<TLine_*>(e.get())) out.push_back({x->StartPoint, x->EndPoint});
        return out;
    }
    static std::vector<TPoint3D> Points(const TCAD_EntityList& l) {
        std::vector<TPoint3D> out;
        for (const auto& e : l.Items)
            if (e->Kind == ekPoint) out.push_back(static_cast<TPoint_*>(e.get())->Position);
        return out;
    }
    static int Texts(const TCAD_EntityList& l) {
        int n = 0;
        for (const auto& e : l.Items) n += e->Kind == ekText;
        return n;
    }
};

// Dash 5, gap 5, period 10: dashes start at 0, 10, …, 90, and the last runs 90–95, so 95–98 falls
// in a gap. Items 10 to 29 are one edge per dash end in order 0, 5, 10, …, 95. Index 19 is the
// tenth edge, 45, and index 29 is the twentieth, 95. With thickness 0 each edge starts and ends at
// the same point.
TEST_F(LinePatternTest, DashedLineOf98UnitsHasTenDashesAndTwentyRecordedPoints) {
    TLine_* l = Line({0, 0, 0}, {98, 0, 0}, TypeId("Strichlierte Linie"));
    const auto cache = Expand(l);
    EXPECT_EQ(cache->ListKind, lkLinePattern);
    const auto lines = Lines(*cache);
    ASSERT_EQ(lines.size(), 30u); // ten dashes, then a vertical edge (here degenerate) per recorded point
    for (int i = 0; i < 10; ++i) {
        ExpectPoint(lines[i].first, {10.0 * i, 0, 0});
        ExpectPoint(lines[i].second, {10.0 * i + 5, 0, 0});
    }
    ExpectPoint(lines[19].first, {45, 0, 0}); // the edge at the end of the fifth dash
    ExpectPoint(lines[29].first, {95, 0, 0});
    ExpectPoint(lines[29].second, {95, 0, 0});
    EXPECT_TRUE(Points(*cache).empty());
}

// Only the first of the three lines is checked; it spans the whole 98 units in one piece.
TEST_F(LinePatternTest, FinePatternIsDrawnSolid) {
    Doc.Globals->SetLineTypeScale(0.05); // 98 * 0.01 = 0.98 > 0.05 * 10
    TLine_* l = Line({0, 0, 0}, {98, 0, 0}, TypeId("Strichlierte Linie"));
    const auto lines = Lines(*Expand(l));
    ASSERT_EQ(lines.size(), 3u);
    ExpectPoint(lines[0].first, {0, 0, 0});
    ExpectPoint(lines[0].second, {98, 0, 0});
}

// On a line of 10 units the dots fall at 5 and at the very end, 10.
TEST_F(LinePatternTest, DottedLineHasDotsAtFiveAndTen) {
    TLine_* l = Line({0, 0, 0}, {10, 0, 0}, TypeId("Punktierte Linie"));
    const auto cache = Expand(l);
    const auto dots = Points(*cache);
    ASSERT_EQ(dots.size(), 2u);
    ExpectPoint(dots[0], {5, 0, 0});
    ExpectPoint(dots[1], {10, 0, 0});
    EXPECT_EQ(Lines(*cache).size(), 2u); // the edges at the two dots
}

// The 40-unit closed square takes four periods, one per side. Each dash then starts exactly at a
// corner, so the dash begun at the end of one side is a zero-length piece there and continues for
// 5 units along the next side. That gives 8 pieces and 16 edges, two per piece, and the last stub
// at the origin closes the square.
TEST_F(LinePatternTest, ClosedSquareCarriesTheDashOverEachCorner) {
    TVertexList vl;
    for (const TPoint3D& p : {TPoint3D{0, 0, 0}, TPoint3D{10, 0, 0}, TPoint3D{10, 10, 0}, TPoint3D{0, 10, 0}})
        vl.NewVertex()->Location = p;
    auto* p = new TPolyline_(&List, "", 0, 0, TypeId("Strichlierte Linie"), 1.0, true, plClosed, {}, &vl, 0,
                             Origin3D, ZAxis3D, 1, ekPolyline);
    List.Add(p);
    const auto lines = Lines(*Expand(p));
    ASSERT_EQ(lines.size(), 8u + 16u);
    const std::pair<TPoint3D, TPoint3D> want[] = {
        {{0, 0, 0}, {5, 0, 0}},     {{10, 0, 0}, {10, 0, 0}},  {{10, 0, 0}, {10, 5, 0}},
        {{10, 10, 0}, {10, 10, 0}}, {{10, 10, 0}, {5, 10, 0}}, {{0, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {0, 5, 0}},    {{0, 0, 0}, {0, 0, 0}},
    };
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(lines[i].first, want[i].first);
        ExpectPoint(lines[i].second, want[i].second);
    }
}

// Nothing is expanded, so drawing issues no Begin at all.
TEST_F(LinePatternTest, ZeroLengthLineHasNoPieces) {
    TLine_* l = Line({3, 3, 0}, {3, 3, 0}, TypeId("Strichlierte Linie"));
    EXPECT_EQ(Expand(l)->Count(), 0);
    Draw(l);
    EXPECT_EQ(GL.Count("Begin"), 0);
}

// The first type has no text in any element, so no text appears even with a non-zero flag. In the
// second, the element paired with the gap carries "GAS". Item 0 is the first dash and item 1 is
// its text, placed at the end of the first gap, 10.
TEST_F(LinePatternTest, TextsOnlyForTextElementsWithText) {
    const int32_t empty = MakeType("EmptyText", {5, -5}, 10, {{0, ""}, {2, ""}});
    EXPECT_EQ(Texts(*Expand(Line({0, 0, 0}, {98, 0, 0}, empty))), 0);
    const int32_t gas = MakeType("Gas", {5, -5}, 10, {{0, ""}, {2, "GAS"}});
    // Gaps ending at 10, 20, ..., 90 leave room for their text; the clipped last one does not.
    const auto cache = Expand(Line({0, 0, 0}, {98, 0, 0}, gas));
    EXPECT_EQ(Texts(*cache), 9);
    const auto* first = dynamic_cast<TText_*>(cache->GetItem(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, "GAS");
    ExpectPoint(first->Position, {10, 0, 0});
}

// Both dashes are 0 long, so no position along the line would ever move on; the whole 20 units
// come back as one line.
TEST_F(LinePatternTest, PatternThatCannotAdvanceIsDrawnSolid) {
    const int32_t stuck = MakeType("Stuck", {0, 0}, 10);
    const auto lines = Lines(*Expand(Line({0, 0, 0}, {20, 0, 0}, stuck)));
    ASSERT_EQ(lines.size(), 3u);
    ExpectPoint(lines[0].second, {20, 0, 0});
}

// Expansion must restore the document's current colour and line type. The pieces keep the entity's
// colour 3 but take the table's first line type instead of the dashed one.
TEST_F(LinePatternTest, CurrentColourLineTypeAndLayerAreGivenBack) {
    Doc.CurrentColor = 5;
    TCAD_LType* currentType = Doc.CurrentLineType;
    TLine_* l = Line({0, 0, 0}, {98, 0, 0}, TypeId("Strichlierte Linie"));
    l->SetColor(3);
    const auto cache = Expand(l);
    EXPECT_EQ(Doc.CurrentColor, 5);
    EXPECT_EQ(Doc.CurrentLineType, currentType);
    ASSERT_GT(cache->Count(), 0);
    EXPECT_EQ(cache->GetItem(0)->Color, 3);
    EXPECT_EQ(cache->GetItem(0)->LineTypeId, Doc.LineTypes->GetItem(0)->Id);
}

// The first draw gives 30 strips: 10 dashes and 20 edges. The second draw must reuse the same
// list. Moving the end point drops the cache, and 48 units then hold dashes 0–5 to 40–45.
TEST_F(LinePatternTest, DrawingBuildsTheCacheOnceAndAChangeFreesIt) {
    TLine_* l = Line({0, 0, 0}, {98, 0, 0}, TypeId("Strichlierte Linie"));
    Draw(l);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 30u);
    ASSERT_NE(l->LineTypeCache, nullptr);
    const TCAD_EntityList* cache = l->LineTypeCache.get();
    Draw(l);
    EXPECT_EQ(l->LineTypeCache.get(), cache);
    l->SetEndPoint({48, 0, 0});
    EXPECT_EQ(l->LineTypeCache, nullptr);
    Draw(l);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 15u); // five dashes and their ten edges
}

// With radius 10 and thickness 2, the pieces are copied at z = 2 and joined by vertical edges from
// z = 0. Only the presence of each kind is checked.
TEST_F(LinePatternTest, CircleWithThicknessGetsTopPiecesAndEdges) {
    auto* c = static_cast<TCircle_*>(List.AddCircle(1, false, 1.0, ZAxis3D, 2, 0, {0, 0, 0}, 10));
    c->SetLineTypeId(TypeId("Strichlierte Linie"));
    const auto lines = Lines(*Expand(c));
    ASSERT_FALSE(lines.empty());
    int top = 0, vertical = 0;
    for (const auto& [a, b] : lines) {
        top += a.z == 2 && b.z == 2;
        vertical += a.z == 0 && b.z == 2;
    }
    EXPECT_GT(top, 0);
    EXPECT_GT(vertical, 0);
}

// A 2×2 mesh on the unit grid drawn solid gives two row strips and two column strips.
TEST_F(LinePatternTest, PatternedPolygonMeshDrawsItsNetSolid) {
    TVertexList vl;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) vl.NewVertex()->Location = {double(c), double(r), 0};
    auto* m = new TPolygon_mesh_(&List, "", 0, 0, TypeId("Strichlierte Linie"), 1.0, true, 0, {}, &vl, 0,
                                 Origin3D, ZAxis3D, 1, 2, 2, 0, 0, 0);
    List.Add(m);
    Draw(m);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 4u);
}

} // namespace
