/*
 * Tests the spline entity on the shared shapes fixture. Each test builds a spline in the fixture's
 * List, either from control points and knots or from fit points, and reads the evaluated curve
 * through GetCurvePoints. It then checks snaps, bounds, hit tests, copies, moves and the GL calls
 * the recorder captured while drawing. A test that changes a document setting or the entity calls
 * NotifyChange before reading again. The file also checks the entity factory for several kinds,
 * dashed line types laid along the curve, and where matrix solver messages go while drawing.
 */
#include "cad/core/CADLineTypes.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADSpline.h"
#include "dataobjects/UniObject.h"
#include "geometry/DoubleMatrix.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

class SplineTest : public ShapesFixture {
protected:
    // Each call makes a fresh spline in the fixture's List and passes the flags through unchanged;
    // the tests that want a closed spline pass 1.
    TSpline_* Add(uint8_t flags = 0) {
        auto* s =
            new TSpline_(1, 1.0, true, ZAxis3D, Origin3D, Origin3D, 3, flags, 7, 0, 0, &List, ekSpline, "");
        List.Add(s);
        return s;
    }
    // Adds a fourth coordinate of 1 to every point. With equal weights the curve matches the plain
    // polynomial one, which the worked Bézier values below rely on.
    static TPointList4D Weighted(const TPointList& pts) {
        TPointList4D r;
        for (const TPoint3D& p : pts) r.push_back({p.x, p.y, p.z, 1});
        return r;
    }
    // The document keeps no SPLINEFRAME by default: the test adds it as a loaded drawing would.
    void SetSplineFrame(int16_t v) {
        Doc.Globals->Variables->Add(hvSplineFrame, 0, 0, "SPLINEFRAME")->AddLongSmallInt("SPLINEFRAME", v, 0);
    }
};

// Four control points with the knots 0,0,0,0,1,1,1,1 form a single cubic Bézier span, so the curve
// starts exactly on the first control point.
TEST_F(SplineTest, ClampedControlPointsRunFromFirstToLast) {
    TSpline_* s = Add();
    s->SetControlPoints(Weighted({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    const TPointList& c = s->GetCurvePoints();
    ASSERT_GT(c.size(), 4u);
    ExpectPoint(c.front(), {0, 0, 0});
    // At t = 0.999: x = 3t(1-t)^2·1 + 3t^2(1-t)·3 + t^3·4 = 0.000002997 + 0.008982009 +
    // 3.988011996, and y = 6t(1-t)^2 + 6t^2(1-t) = 0.005994.
    ExpectPoint(c.back(), {3.996997002, 0.005994, 0}); // t = 1 - 0.001
    Draw(s);
    // The whole curve is drawn as one line strip with one vertex per cached curve point.
    const auto strips = Primitives(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].size(), c.size());
}

TEST_F(SplineTest, EndSnapOffersTheFourControlPoints) {
    TSpline_* s = Add();
    s->SetControlPoints(Weighted({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    // Snap mode 1 offers end points, and a spline offers its control points for them.
    Doc.Globals->SetSnapModes(1);
    for (double x : {0.0, 1.0, 3.0}) {
        TCAD_SnapState st;
        s->Snap(TopPixel(x, 0), Top(), st);
        ASSERT_EQ(st.Entity, s) << x;
        EXPECT_EQ(st.Mode, 1);
        ExpectPoint(st.Point, {x, 0, 0});
    }
    // The curve ends just before (4, 0): a cursor there snaps to the last control point.
    TCAD_SnapState st;
    s->Snap(TopPixel(3.9, 0), Top(), st);
    ExpectPoint(st.Point, {4, 0, 0});
    // Away from the curve nothing is offered.
    TCAD_SnapState away;
    // (2, 5) is well above the curve's highest point at y = 0, so no snap candidate is offered
    // there.
    s->Snap(TopPixel(2, 5), Top(), away);
    EXPECT_EQ(away.Entity, nullptr);
    EXPECT_TRUE(away.Candidates.empty());
}

TEST_F(SplineTest, MidSnapIsTheMiddleCurvePoint) {
    TSpline_* s = Add();
    s->SetControlPoints(Weighted({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    const TPointList c = s->GetCurvePoints();
    Doc.Globals->SetSnapModes(2);
    TCAD_SnapState st;
    // The middle snap is the stored curve point at index size/2, compared exactly, not a point
    // evaluated at the middle parameter.
    const TPoint3D mid = c[c.size() / 2];
    s->Snap(TopPixel(mid.x, mid.y), Top(), st);
    ASSERT_EQ(st.Mode, 2);
    ExpectPoint(st.Point, mid);
}

TEST_F(SplineTest, ThreeFitPointsBecomeControlPointsWithNearDuplicates) {
    TSpline_* s = Add();
    s->SetFitPoints({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}});
    const TPointList& c = s->GetCurvePoints();
    ASSERT_GT(c.size(), 3u);
    ExpectPoint(c.front(), {0, 0, 0});
    ExpectPoint(c.back(), {20, 0, 0});
    // The fit inserted a point 1e-5 before each later fit point; the middle one is kept.
    ASSERT_EQ(s->FitPoints.size(), 4u);
    EXPECT_NEAR(Distance3D(s->FitPoints[1], {10, 5, 0}), 1e-5, 1e-12);
    EXPECT_NEAR(Distance3D(s->FitPoints[2], {20, 0, 0}), 1e-5, 1e-12);
    EXPECT_LT(s->FitPoints[2].x, 20);
    // Four fit points after the insertion plus two give six control points, and the last control
    // point lies on the last fit point.
    ASSERT_EQ(s->ControlPoints.size(), 6u); // fit points + 2
    ExpectPoint({s->ControlPoints[5].x, s->ControlPoints[5].y, 0}, {20, 0, 0});
    // The curve passes through the kept point near (10, 5).
    double best = 1e9;
    for (const TPoint3D& p : c) best = std::min(best, Distance3D(p, {10, 5, 0}));
    EXPECT_LT(best, 0.01);
    for (const TPoint3D& p : c) EXPECT_TRUE(IsFinitePoint(p));
    // Later evaluations take the control points.
    s->NotifyChange(s);
    EXPECT_EQ(s->GetCurvePoints().size(), c.size());
    EXPECT_EQ(s->FitPoints.size(), 4u);
}

TEST_F(SplineTest, ClosedFitEndsOnItsFirstPoint) {
    // Flag 1 makes the spline closed, so the interpolated curve returns to the first fit point.
    TSpline_* s = Add(1);
    s->SetFitPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const TPointList& c = s->GetCurvePoints();
    ASSERT_GT(c.size(), 4u);
    ExpectPoint(c.front(), {0, 0, 0});
    ExpectPoint(c.back(), {0, 0, 0});
    for (const TPoint3D& p : c) EXPECT_TRUE(IsFinitePoint(p));
}

TEST_F(SplineTest, FrameExtentsIncludeTheControlPolygon) {
    TSpline_* s = Add();
    // The inner control points at y = 8 lie above the curve, so bounds taken from the curve alone
    // and bounds that include the frame differ in y.
    s->SetControlPoints(Weighted({{0, 0, 0}, {1, 8, 0}, {3, 8, 0}, {4, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    TPoint3D mx, mn;
    ASSERT_TRUE(s->GetBounds(mx, mn));
    EXPECT_NEAR(mx.y, 6, 1e-4); // the curve's top (flattened): 3/8 * 8 + 3/8 * 8
    SetSplineFrame(1);
    // The new SPLINEFRAME value only takes effect after a change notification recomputes the
    // bounds.
    s->NotifyChange(s);
    ASSERT_TRUE(s->GetBounds(mx, mn));
    EXPECT_EQ(mx.y, 8);
    // x = 4 is the last control point; the drawn curve stops short of it at x ≈ 3.997.
    EXPECT_EQ(mx.x, 4);
    Draw(s);
    EXPECT_EQ(Primitives(GL_LINE_STRIP).size(), 1u); // the frame itself is not drawn
}

TEST_F(SplineTest, OnlyAClosedSplineIsHitInsideItsHull) {
    const TPointList4D ctrl = Weighted({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    TSpline_* open = Add(0);
    open->SetControlPoints(ctrl);
    open->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    TSpline_* closed = Add(1);
    closed->SetControlPoints(ctrl);
    closed->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    const TPoint inside = TopPixel(5, 3);
    EXPECT_FALSE(open->ContainsPoint(inside, Top()));
    EXPECT_TRUE(closed->ContainsPoint(inside, Top()));
    // (5, 9) lies inside the control polygon but outside the curve, so the closed test uses the
    // curve and not its hull.
    EXPECT_FALSE(closed->ContainsPoint(TopPixel(5, 9), Top())); // above the curve's top (7.5)
}

// Each row is a definition the spline must reject. The first row has 7 knots where 4 control
// points need 8. The second has only two control points. The third has three fit points but no
// fitted control points for them. The last has no data at all.
TEST_F(SplineTest, InconsistentDefinitionsGiveNoCurve) {
    struct Row {
        const char* what;
        TPointList4D control;
        TDoubleArray knots;
        TPointList fit;
    } rows[] = {
        {"knots short", Weighted({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), {0, 0, 0, 0, 1, 1, 1}, {}},
        {"two control points", Weighted({{0, 0, 0}, {1, 1, 0}}), {0, 0, 0, 0, 1, 1}, {}},
        {"fit points without control points for them",
         Weighted({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}),
         {0, 0, 0, 0, 1, 2, 2, 2, 2, 2},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"nothing", {}, {}, {}},
    };
    for (const Row& row : rows) {
        TSpline_* s = Add();
        s->SetControlPoints(row.control);
        s->SetKnots(row.knots);
        s->SetFitPoints(row.fit);
        EXPECT_TRUE(s->GetCurvePoints().empty()) << row.what;
        TPoint3D mx, mn;
        EXPECT_FALSE(s->GetBounds(mx, mn)) << row.what;
        Draw(s);
        EXPECT_EQ(GL.Count("Begin"), 0) << row.what;
        EXPECT_FALSE(s->CrossesRect(Top(), {0, 0}, {400, 400})) << row.what;
        // An empty curve counts as inside any window, even one of a single pixel, and crosses
        // none.
        EXPECT_TRUE(s->IsInsideRect(Top(), {0, 0}, {1, 1})) << row.what;
    }
}

// Repeated fit points may give an empty curve, but any points it does give must be finite, and
// drawing must not fail.
TEST_F(SplineTest, CoincidentFitPointsGiveAFiniteCurveOrNone) {
    TSpline_* s = Add();
    s->SetFitPoints({{0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {5, 5, 0}});
    for (const TPoint3D& p : s->GetCurvePoints()) EXPECT_TRUE(IsFinitePoint(p));
    Draw(s);
}

TEST_F(SplineTest, TranslateMovesTheCurveAndNotifies) {
    TSpline_* s = Add();
    s->SetControlPoints(Weighted({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    const TPointList before = s->GetCurvePoints();
    TPoint3D mx, mn;
    ASSERT_TRUE(s->GetBounds(mx, mn));
    int changes = 0;
    // The callback counts notifications; Translate must raise at least one.
    s->OnChange = [&](TPersistent*) { ++changes; };
    s->Translate({10, 20, 0});
    EXPECT_GE(changes, 1);
    const TPointList& after = s->GetCurvePoints();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) ExpectPoint(after[i], VecAdd3D(before[i], {10, 20, 0}), 1e-9);
    TPoint3D mx2{-1e300, -1e300, -1e300}, mn2{1e300, 1e300, 1e300}; // GetBounds widens what it gets
    ASSERT_TRUE(s->GetBounds(mx2, mn2));
    // The curve starts on the control point (0, 0), so after the shift its minimum is exactly (10,
    // 20).
    EXPECT_NEAR(mn2.x, 10, 1e-9);
    EXPECT_NEAR(mn2.y, 20, 1e-9);
}

TEST_F(SplineTest, CopyKeepsTheCurve) {
    TSpline_* s = Add();
    s->SetFitPoints({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}});
    TSpline_* t = Add();
    t->AssignEntity(s);
    // The copy's CurvePoints field is read directly, without evaluating the copy, so AssignEntity
    // must carry the computed curve across.
    EXPECT_EQ(t->CurvePoints, s->GetCurvePoints());
    EXPECT_EQ(t->ControlPoints, s->ControlPoints);
    EXPECT_EQ(t->Knots, s->Knots);
}

} // namespace

namespace {

class SplineFactoryTest : public ShapesFixture {};

TEST_F(SplineFactoryTest, MakesSplinesAndHatches) {
    auto* s = dynamic_cast<TSpline_*>(List.CreateEntity(ekSpline));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Degree, 3);
    EXPECT_TRUE(s->GetCurvePoints().empty());
    auto* h = List.CreateEntity(ekHatch);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Kind, ekHatch);
    for (uint8_t kind : {ekAttrib, ekAttdef, ekInsert, ekLeader}) {
        TCAD_Entity* e = List.CreateEntity(kind);
        ASSERT_NE(e, nullptr) << int(kind);
        EXPECT_EQ(e->Kind, kind);
    }
    // One spline, one hatch and the four kinds in the loop: six entities in the list.
    EXPECT_EQ(List.Count(), 6);
}

TEST_F(SplineTest, PatternedLineTypeLaysDashesAlongTheCurve) {
    // Dash 2, gap 1 along a straight clamped spline from x = 0 to x = 30 (drawn to t = 1 - 0.001,
    // x = 29.97): the dashes cover 0..2, 3..5, ... 27..29, the gaps stay empty.
    auto lt = std::make_unique<TCAD_LType>("DASH21", nullptr);
    lt->Linestyle->Dashes.Add(2);
    // A negative entry is a gap; the pattern length 3 is the dash 2 plus the gap 1.
    lt->Linestyle->Dashes.Add(-1);
    lt->Linestyle->SetCount(2);
    lt->Linestyle->SetPatternLength(3);
    const int32_t type = Doc.LineTypes->Add(std::move(lt))->Id;
    TSpline_* s = Add();
    s->SetControlPoints(Weighted({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
    s->SetKnots({0, 0, 0, 0, 1, 1, 1, 1});
    s->SetLineTypeId(type);
    Draw(s);
    ASSERT_NE(s->LineTypeCache, nullptr);
    double covered = 0;
    std::vector<bool> dashSeen(10, false);
    for (const auto& e : s->LineTypeCache->Items) {
        auto* l = dynamic_cast<TLine_*>(e.get());
        ASSERT_NE(l, nullptr);
        const double a = std::min(l->StartPoint.x, l->EndPoint.x),
                     b = std::max(l->StartPoint.x, l->EndPoint.x);
        EXPECT_NEAR(l->StartPoint.y, 0, 1e-9);
        if (b - a < 1e-12) continue; // the dash ends recorded for a raised outline
        // k is the index of the 3-unit pattern period the piece starts in; the 1e-9 keeps a start
        // such as 26.9999999999 in period 9. A piece starting at 27 must end by 3·9 + 2 = 29.
        const int k = static_cast<int>(std::floor(a / 3 + 1e-9));
        EXPECT_LE(b, 3 * k + 2 + 1e-6) << "a piece reaches into the gap after dash " << k;
        if (k >= 0 && k < 10) dashSeen[static_cast<size_t>(k)] = true;
        covered += b - a;
    }
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(dashSeen[static_cast<size_t>(k)]) << k;
    EXPECT_NEAR(covered, 20, 1e-6); // ten dashes of 2
    // The pieces are drawn, not the solid strip of the curve: nothing drawn is longer than a dash.
    ASSERT_FALSE(GL.All("Vertex3d").empty());
    // Every drawn strip or line spans at most one dash in x, so the solid curve itself was not
    // drawn.
    for (GLenum mode : {GLenum(GL_LINE_STRIP), GLenum(GL_LINES)})
        for (const auto& strip : Primitives(mode))
            EXPECT_LE(std::fabs(strip.back()[0] - strip.front()[0]), 2 + 1e-6);
    // A change frees the pieces; the moved curve gets new ones.
    s->Translate({0, 5, 0});
    EXPECT_EQ(s->LineTypeCache, nullptr);
    Draw(s);
    ASSERT_NE(s->LineTypeCache, nullptr);
    EXPECT_NEAR(static_cast<TLine_*>(s->LineTypeCache->Items[0].get())->StartPoint.y, 5, 1e-9);
}

TEST_F(SplineTest, SolverMessagesWhileDrawingAreOnlyLogged) {
    // Two pairs of equal fit points leave the interpolation singular: the solver shows the step of the
    // zero pivot, through the program's dialog outside a frame, only into the log inside one.
    std::vector<std::string> shown, logged;
    // Both hooks capture the local vectors by reference, so they are restored at the end; left
    // installed, they would write to vectors that no longer exist.
    const TMatrixMessageHook oldHook =
        SetMatrixMessageHook([&](const std::string& t) { shown.push_back(t); });
    const TMatrixMessageHook oldLog = SetMatrixMessageLog([&](const std::string& t) { logged.push_back(t); });
    const TPointList fit{{0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {5, 5, 0}};
    TSpline_* s = Add();
    s->SetFitPoints(fit);
    Draw(s);
    // These counts are taken after drawing, while the solver ran inside a frame.
    const size_t inFrame = logged.size();
    const size_t shownInFrame = shown.size();
    TSpline_* t = Add();
    t->SetFitPoints(fit);
    (void)t->GetCurvePoints();
    const size_t outside = shown.size();
    SetMatrixMessageHook(oldHook);
    SetMatrixMessageLog(oldLog);
    EXPECT_GE(inFrame, 1u);
    EXPECT_EQ(shownInFrame, 0u);
    EXPECT_GE(outside, 1u);
    // Messages shown outside the frame are also logged, so the log holds both groups.
    EXPECT_EQ(logged.size(), inFrame + outside); // every message is logged
}

} // namespace
