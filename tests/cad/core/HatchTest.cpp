/*
 * Tests THatch_ on the recording GL of ShapesFixture. Each test builds boundary paths from line or
 * arc edges, sets an island style and pattern line families, and calls NotifyChange. That call
 * rebuilds BoundaryPolygons and PatternEntities, and Draw then records tessellated polygons or
 * pattern primitives. The helpers build hatches in List (Add), rectangle paths (Rect) and pattern
 * families (Family), and read back the tessellation records (Tess) or the pattern's line entities
 * (Lines). Paths and families have to be in place before NotifyChange, because the results are
 * read from what that call produces.
 */
#include "cad/entities/CADArc.h"
#include "cad/entities/CADHatch.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <GL/glu.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class HatchTest : public ShapesFixture {
protected:
    // Passes solid as the fourth constructor argument and sets IslandStyle only after
    // construction, so a test must change it before calling NotifyChange.
    THatch_* Add(uint8_t solid, uint8_t islandStyle = 0) {
        auto* h =
            new THatch_(1, 1.0, true, solid, Origin3D, 0, "ANSI31", ZAxis3D, 7, 0, 0, &List, ekHatch, "");
        List.Add(h);
        h->IslandStyle = islandStyle;
        return h;
    }
    // A rectangle path of four line edges.
    void Rect(THatch_* h, int32_t flags, double x0, double y0, double x1, double y1) {
        TCAD_EntityList* p = h->AddPath(flags);
        const TPoint3D c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        for (int i = 0; i < 4; ++i) p->AddLine(1, false, 1.0, ZAxis3D, 0, c[i], c[(i + 1) % 4]);
    }
    // DashCount is read from dashes before the move; moving first would make it zero.
    static THatchpatterndata Family(double angle, double ox, double oy, std::vector<double> dashes = {}) {
        THatchpatterndata r;
        r.Angle = angle;
        r.OffsetX = ox;
        r.OffsetY = oy;
        r.DashCount = static_cast<int16_t>(dashes.size());
        r.Dashes = std::move(dashes);
        return r;
    }
    // The TessPolygon records as (normal z, contour count).
    std::vector<std::vector<double>> Tess() const {
        std::vector<std::vector<double>> out;
        // Each record keeps Args[0], which the tests compare with a GLU winding rule, and then
        // Args[3] and Args[4].
        for (const TGLRecord& r : GL.All("TessPolygon")) out.push_back({r.Args[0], r.Args[3], r.Args[4]});
        return out;
    }
    // Keeps only ekLine entities, so the dots that zero-length dashes produce are skipped.
    static std::vector<TLine_*> Lines(THatch_* h) {
        std::vector<TLine_*> out;
        for (const auto& e : h->PatternEntities->Items)
            if (e->Kind == ekLine) out.push_back(static_cast<TLine_*>(e.get()));
        return out;
    }
    // Shoelace sum, positive for counter-clockwise order. For example, (0,0), (1,0), (1,1), (0,1)
    // adds 0 + 1 + 1 + 0 = 2, which halves to 1.
    static double SignedArea(const TPointList& p) {
        double a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const TPoint3D& u = p[i];
            const TPoint3D& v = p[(i + 1) % p.size()];
            a += u.x * v.y - v.x * u.y;
        }
        return a / 2;
    }
};

// Styles 0 and 1 keep both contours. Style 2 keeps only the outer one.
TEST_F(HatchTest, SolidSquareWithHoleByIslandStyle) {
    struct Row {
        uint8_t style;
        double contours;
    } rows[] = {{0, 2}, {1, 2}, {2, 1}};
    for (const Row& row : rows) {
        THatch_* h = Add(1, row.style);
        Rect(h, hpExternal, 0, 0, 10, 10);
        Rect(h, 0, 3, 3, 7, 7);
        // Under style 1 the inner path counts only when it is flagged hpOutermost.
        if (row.style == 1) h->PathTypeFlags[1] = hpOutermost; // style 1 takes outermost paths too
        h->NotifyChange(h);
        Draw(h);
        // Both faces: one polygon per pass, the odd rule leaves the inner square open.
        EXPECT_EQ(Tess(), (std::vector<std::vector<double>>{{GLU_TESS_WINDING_ODD, 1, row.contours},
                                                            {GLU_TESS_WINDING_ODD, -1, row.contours}}))
            << int(row.style);
    }
}

// Each polygon is tessellated twice, once for each face (normal z 1 and -1), so two polygons give
// four records.
TEST_F(HatchTest, FirstPathWithoutPolygonFlagBeginsOne) {
    THatch_* h = Add(1);
    Rect(h, 0, 0, 0, 10, 10);
    Rect(h, hpExternal, 20, 0, 30, 10);
    h->NotifyChange(h);
    Draw(h);
    // The unflagged first path has its own polygon; the external one begins the next.
    EXPECT_EQ(Tess(), (std::vector<std::vector<double>>{{GLU_TESS_WINDING_ODD, 1, 1},
                                                        {GLU_TESS_WINDING_ODD, 1, 1},
                                                        {GLU_TESS_WINDING_ODD, -1, 1},
                                                        {GLU_TESS_WINDING_ODD, -1, 1}}));
}

// A full circle of radius 5 used as the only edge of an external path.
TEST_F(HatchTest, ArcEdgeWithAndWithoutCounterClockwiseFlag) {
    THatch_* ccw = Add(1);
    auto* a = new TArc_(1, 1.0, true, ZAxis3D, 0, 0, 2 * kPi, {0, 0, 0}, 5, 7, 0, 0, nullptr, ekArc, "");
    ccw->AddPath(hpExternal)->Add(a);
    // Draw flag 128 is set before NotifyChange so the boundary is built counter-clockwise from
    // angle 0, starting at (5, 0).
    a->SetDrawFlags(128);
    ccw->NotifyChange(ccw);
    ASSERT_EQ(ccw->BoundaryPolygons.size(), 1u);
    const TPointList p = ccw->BoundaryPolygons[0];
    ASSERT_GE(p.size(), 32u);
    EXPECT_GT(SignedArea(p), 0);
    ExpectPoint(p.front(), {5, 0, 0}, 1e-6);

    THatch_* cw = Add(1);
    auto* b = new TArc_(1, 1.0, true, ZAxis3D, 0, 0, 2 * kPi, {0, 0, 0}, 5, 7, 0, 0, nullptr, ekArc, "");
    cw->AddPath(hpExternal)->Add(b);
    cw->NotifyChange(cw);
    const TPointList q = cw->BoundaryPolygons[0];
    ASSERT_EQ(q.size(), p.size());
    // Mirrored angles (2pi - 2pi .. 2pi - 0: the same full turn), points in reverse order.
    for (size_t i = 0; i < p.size(); ++i) ExpectPoint(q[i], p[p.size() - 1 - i], 1e-9);
    EXPECT_LT(SignedArea(q), 0);
}

// Hit testing uses the outer outline only, so a click at (5, 5) inside the hole still hits, while
// (12, 5) outside the square misses.
TEST_F(HatchTest, ClickInTheHoleStillHits) {
    THatch_* h = Add(1);
    Rect(h, hpExternal, 0, 0, 10, 10);
    Rect(h, 0, 3, 3, 7, 7);
    h->NotifyChange(h);
    EXPECT_TRUE(h->ContainsPoint(TopPixel(5, 5), Top()));
    EXPECT_TRUE(h->ContainsPoint(TopPixel(1, 1), Top()));
    EXPECT_FALSE(h->ContainsPoint(TopPixel(12, 5), Top()));
    TPoint3D mx, mn;
    ASSERT_TRUE(h->GetBounds(mx, mn));
    EXPECT_EQ(mx.x, 10);
    EXPECT_EQ(mx.y, 10);
}

// With no paths there is nothing to tessellate, and GetBounds returns false.
TEST_F(HatchTest, WithoutPathsNothingIsDrawnOrBounded) {
    THatch_* h = Add(1);
    h->NotifyChange(h);
    Draw(h);
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
    TPoint3D mx, mn;
    EXPECT_FALSE(h->GetBounds(mx, mn));
}

TEST_F(HatchTest, ContinuousFamilySpacedByTheOffset) {
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 10, 10);
    // Angle 0 with offset (0, 1) gives horizontal lines one unit apart. In the 10 by 10 square the
    // expected lines are y = 0 to 9, and none is expected at y = 10.
    h->PatternLines.push_back(Family(0, 0, 1));
    h->NotifyChange(h);
    // The line along the bottom edge meets the corner (0, 0) twice (sorted after the
    // coincidence check): besides its full piece it leaves a piece of no length there.
    std::vector<TLine_*> lines;
    int degenerate = 0;
    for (TLine_* l : Lines(h)) {
        if (PointsEqual3D(l->StartPoint, l->EndPoint, 1e-12)) {
            ++degenerate;
            ExpectPoint(l->StartPoint, {0, 0, 0});
        } else {
            lines.push_back(l);
        }
    }
    EXPECT_EQ(degenerate, 1);
    std::set<double> ys;
    for (TLine_* l : lines) {
        EXPECT_EQ(l->StartPoint.y, l->EndPoint.y);
        EXPECT_NEAR(std::fabs(l->EndPoint.x - l->StartPoint.x), 10, 1e-9);
        EXPECT_NEAR(std::min(l->StartPoint.x, l->EndPoint.x), 0, 1e-9);
        ys.insert(std::round(l->StartPoint.y * 1e6) / 1e6);
    }
    EXPECT_EQ(ys, (std::set<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(lines.size(), ys.size());
    Draw(h);
    // The zero-length piece is drawn as well, so there is one line strip more than there are full
    // lines.
    EXPECT_EQ(static_cast<size_t>(Primitives(GL_LINE_STRIP).size()), lines.size() + 1);
    // Pattern entities are added with the colour by block; the document's colour is restored.
    EXPECT_EQ(lines[0]->Color, 0);
    EXPECT_EQ(Doc.CurrentColor, 256);
}

// An offset of 0.005 across a height of 10 means 2000 lines, and the hatch is expected to produce
// no pattern entities for that.
TEST_F(HatchTest, TwoThousandLineFamilyDrawsNothing) {
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 10, 10);
    h->PatternLines.push_back(Family(0, 0, 0.005));
    h->NotifyChange(h);
    EXPECT_EQ(h->PatternEntities->Count(), 0);
}

TEST_F(HatchTest, DashesFromTheReferenceLine) {
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 23, 10);
    // Dash 5, gap 5: a period of 10 measured from x = 0. Over width 23 this gives [0, 5], [10, 15]
    // and [20, 25] cut to 23.
    h->PatternLines.push_back(Family(0, 0, 1, {5, -5}));
    h->NotifyChange(h);
    const auto lines = Lines(h);
    ASSERT_FALSE(lines.empty());
    // Per line: [0, 5], [10, 15], [20, 23] (the last dash cut at the boundary).
    std::map<double, std::vector<std::pair<double, double>>> perLine;
    for (TLine_* l : lines) {
        // Same zero-length corner piece as in the continuous family test.
        if (PointsEqual3D(l->StartPoint, l->EndPoint, 1e-12)) continue; // the bottom edge's corner
        const double a = std::min(l->StartPoint.x, l->EndPoint.x),
                     b = std::max(l->StartPoint.x, l->EndPoint.x);
        perLine[std::round(l->StartPoint.y * 1e6) / 1e6].push_back(
            {std::round(a * 1e6) / 1e6, std::round(b * 1e6) / 1e6});
    }
    EXPECT_EQ(perLine.size(), 10u);
    for (auto& [y, dashes] : perLine) {
        std::sort(dashes.begin(), dashes.end());
        EXPECT_EQ(dashes, (std::vector<std::pair<double, double>>{{0, 5}, {10, 15}, {20, 23}})) << y;
    }
}

TEST_F(HatchTest, ZeroDashIsAPointPerPeriod) {
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 10, 10);
    // A zero dash followed by a gap of 2 gives a point every 2 units along each line, and an
    // offset of 5 keeps the rows 5 apart.
    h->PatternLines.push_back(Family(0, 0, 5, {0, -2}));
    h->NotifyChange(h);
    std::map<double, std::set<double>> dots;
    for (const auto& e : h->PatternEntities->Items) {
        // Every pattern entity here must be a point; no line may appear.
        ASSERT_EQ(e->Kind, ekPoint);
        const TPoint3D& p = static_cast<TPoint_*>(e.get())->Position;
        dots[std::round(p.y * 1e6) / 1e6].insert(std::round(p.x * 1e6) / 1e6);
    }
    ASSERT_FALSE(dots.empty());
    for (const auto& [y, xs] : dots) {
        std::vector<double> v(xs.begin(), xs.end());
        for (size_t i = 1; i < v.size(); ++i) EXPECT_NEAR(v[i] - v[i - 1], 2, 1e-6) << y;
        for (double x : v) {
            // Dots stay within the square's x range of 0 to 10, within tolerance.
            EXPECT_GE(x, -1e-9);
            EXPECT_LE(x, 10 + 1e-9);
        }
    }
    Draw(h);
    EXPECT_GT(Primitives(GL_POINTS).size(), 0u);
    // A dot is a logical pixel: two device pixels wide where the frame buffer has two to one.
    for (const double ratio : {1.0, 1.5, 2.0}) {
        Rci.DevicePixelRatio = ratio;
        Draw(h);
        ASSERT_GE(GL.Find("PointSize"), 0) << ratio;
        for (const TGLRecord& r : GL.All("PointSize")) EXPECT_EQ(r.Args.at(0), ratio);
    }
    // Resets the shared ratio so later draws in the fixture see 1.
    Rci.DevicePixelRatio = 1;
}

// Style 0 leaves the hole empty. Style 2 lets pattern lines run through it, since that style keeps
// only the outer contour.
TEST_F(HatchTest, IslandStylesAndTheHole) {
    for (uint8_t style : {0, 2}) {
        THatch_* h = Add(0, style);
        Rect(h, hpExternal, 0, 0, 10, 10);
        Rect(h, 0, 3, 3, 7, 7);
        h->PatternLines.push_back(Family(0, 0, 1));
        h->NotifyChange(h);
        int throughHole = 0;
        for (TLine_* l : Lines(h)) {
            const TPoint3D m = Midpoint3D(l->StartPoint, l->EndPoint);
            // A line whose midpoint lies strictly inside the 3 to 7 square is counted as crossing
            // the hole.
            if (m.x > 3 && m.x < 7 && m.y > 3 && m.y < 7) ++throughHole;
        }
        if (style == 0)
            EXPECT_EQ(throughHole, 0);
        else
            EXPECT_GT(throughHole, 0);
        EXPECT_FALSE(Lines(h).empty()) << int(style);
    }
}

// Each family has no usable spacing: a zero offset, a zero offset with dashes, dashes that are all
// zero, or an offset along the line direction, which is (1, 0) for angle 0. Each must give no
// pattern entities, and drawing the hatch afterwards must still work.
TEST_F(HatchTest, DegenerateFamiliesAreEmptyAndFinite) {
    struct Row {
        const char* what;
        THatchpatterndata family;
    } rows[] = {
        {"zero offset", Family(0, 0, 0)},
        {"zero offset dashed", Family(0.5, 0, 0, {1, -1})},
        {"all-zero dashes", Family(0, 0, 1, {0, 0})},
        {"offset along the lines", Family(0, 1, 0)},
    };
    for (const Row& row : rows) {
        THatch_* h = Add(0);
        Rect(h, hpExternal, 0, 0, 10, 10);
        h->PatternLines.push_back(row.family);
        h->NotifyChange(h);
        EXPECT_EQ(h->PatternEntities->Count(), 0) << row.what;
        Draw(h);
    }
}

TEST_F(HatchTest, ContinuousFamilyAcrossItsOffsetIsStillDrawn) {
    // Lines at 45 degrees, offset straight up: the origin search along the offset moves by the
    // probe step (step 4 with no dashes).
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 10, 10);
    h->PatternLines.push_back(Family(kPi / 4, 0, 1));
    h->NotifyChange(h);
    const auto lines = Lines(h);
    ASSERT_GT(lines.size(), 5u);
    // Every line must be finite and have equal x and y extents, meaning it runs at 45 degrees.
    for (TLine_* l : lines) {
        EXPECT_TRUE(IsFinitePoint(l->StartPoint) && IsFinitePoint(l->EndPoint));
        const TPoint3D d = VecSub3D(l->EndPoint, l->StartPoint);
        EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-6); // along 45 degrees
    }
}

// Translate moves the pattern's base point with the paths and regenerates the pattern. The line
// count stays the same and every line now starts at x = 100.
TEST_F(HatchTest, TranslateMovesPathsAndPattern) {
    THatch_* h = Add(0);
    Rect(h, hpExternal, 0, 0, 10, 10);
    h->PatternLines.push_back(Family(0, 0, 1));
    h->NotifyChange(h);
    const size_t before = Lines(h).size();
    h->Translate({100, 0, 0});
    EXPECT_EQ(h->PatternLines[0].BaseX, 100);
    const auto lines = Lines(h);
    EXPECT_EQ(lines.size(), before);
    for (TLine_* l : lines) EXPECT_NEAR(std::min(l->StartPoint.x, l->EndPoint.x), 100, 1e-9);
}

} // namespace
