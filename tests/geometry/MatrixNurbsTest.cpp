/*
 * Tests the dense TMatrix type (1-based item access with bounds, multiplication, Gaussian solving
 * and how it reports failures) and the NURBS helpers that flatten curves into point lists,
 * evaluate basis functions and compute cubic interpolation control points. Matrix problems are
 * reported through a message callback, and in the solver also through an EMatrixMathError. The
 * MatrixMessages fixture records these messages in SetUp and puts the previous callbacks back in
 * TearDown. Inside a TMatrixRenderScope, messages go to the log callback instead of the shown
 * hook.
 */
#include "geometry/CADNurbs.h"
#include "geometry/DoubleMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Captures the matrix messages for the lifetime of the fixture.
class MatrixMessages : public ::testing::Test {
protected:
    // shown collects what the hook would display; logged collects what goes to the log.
    std::vector<std::string> shown, logged;
    TMatrixMessageHook oldHook, oldLog;
    void SetUp() override {
        // The lambdas capture this, so the earlier callbacks must be restored before the fixture
        // is destroyed.
        oldHook = SetMatrixMessageHook([this](const std::string& t) { shown.push_back(t); });
        oldLog = SetMatrixMessageLog([this](const std::string& t) { logged.push_back(t); });
    }
    void TearDown() override {
        SetMatrixMessageHook(oldHook);
        SetMatrixMessageLog(oldLog);
    }
};

// Builds a matrix from rows of entries (Items[r][c]).
TMatrix Make(const std::vector<std::vector<double>>& rows) {
    // The shape comes from the outer vector and the first row, so every row must have that length.
    // Items is indexed from 0 as [row][col], unlike the 1-based GetItem and SetItem.
    TMatrix m(static_cast<int32_t>(rows.size()), rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()));
    m.Items = rows;
    return m;
}

void ExpectPoint(const TPoint3D& p, double x, double y, double z, double eps = 1e-9) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

void ExpectXyz(const TPoint4D& p, double x, double y, double z, double eps = 1e-9) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

// A weight of 1 on every control point makes the curve non-rational.
TPointList4D Controls(const std::vector<TPoint3D>& pts) {
    TPointList4D r;
    for (const TPoint3D& p : pts) r.push_back({p.x, p.y, p.z, 1});
    return r;
}

} // namespace

TEST(Matrix, ItemBounds) {
    TMatrix m(2, 3);
    m.Fill(7);
    struct Row {
        int32_t r, c;
        double v;
    } rows[] = {{0, 1, 0}, {3, 1, 0}, {1, 0, 0}, {1, 4, 0}, {-1, -1, 0}, {1, 1, 7}, {2, 3, 7}};
    // Indices are 1-based and bounds-checked: row 0, row 3, column 0, column 4 and negative
    // indices all read 0, while (2, 3) is the last valid entry.
    for (const Row& row : rows) EXPECT_EQ(m.GetItem(row.r, row.c), row.v) << row.r << "," << row.c;
    // Writes outside 1..Rows and 1..Cols are ignored, as the loop below confirms.
    m.SetItem(3, 1, 9);
    m.SetItem(0, 0, 9);
    m.SetItem(2, 4, 9);
    for (const auto& r : m.Items)
        for (double v : r) EXPECT_EQ(v, 7);
    m.SetItem(2, 3, 9);
    EXPECT_EQ(m.Items[1][2], 9);
    // Resize does not keep old entries: (1, 2) held 7 before and reads 0 afterwards.
    m.Resize(1, 2);
    EXPECT_EQ(m.Rows, 1);
    EXPECT_EQ(m.Cols, 2);
    EXPECT_EQ(m.GetItem(1, 2), 0);
}

TEST_F(MatrixMessages, ProductShapes) {
    const TMatrix A = Make({{1}, {2}, {3}}); // 3 x 1
    const TMatrix B = Make({{4, 5, 6}});     // 1 x 3
    TMatrix C(0, 0);
    // Multiply(A, B) stores B × A and resizes the target: a 1×3 times a 3×1 gives a 1×1.
    EXPECT_TRUE(C.Multiply(A, B));
    ASSERT_EQ(C.Rows, 1);
    ASSERT_EQ(C.Cols, 1);
    EXPECT_EQ(C.GetItem(1, 1), 32); // 4 + 10 + 18
    // B * A the other way round: 3 x 3.
    TMatrix D(0, 0);
    // Reversed, A × B is 3×3, and entry (3, 2) is 3·5 = 15.
    EXPECT_TRUE(D.Multiply(B, A));
    EXPECT_EQ(D.Rows, 3);
    EXPECT_EQ(D.Cols, 3);
    EXPECT_EQ(D.GetItem(3, 2), 15);
    EXPECT_TRUE(shown.empty());

    TMatrix E = Make({{9, 9}});
    // When the shapes do not match, the target keeps its size and contents, and one message goes
    // to the hook.
    EXPECT_FALSE(E.Multiply(Make({{1, 0}, {0, 1}}), B)); // B.Cols 3 != A.Rows 2
    EXPECT_EQ(shown, std::vector<std::string>{"Diese Matrizen können nicht multipliziert werden"});
    EXPECT_EQ(E.Rows, 1);
    EXPECT_EQ(E.Cols, 2);
    EXPECT_EQ(E.GetItem(1, 1), 9);
}

TEST_F(MatrixMessages, SolvePivotsInTheFirstStep) {
    TMatrix S = Make({{0, 1}, {1, 0}}); // equation 1: X2 = B1; equation 2: X1 = B2
    TMatrix X(0, 0);
    // The right side and the solution are single-row matrices; the zero in the first diagonal
    // place forces a row swap in step 1, and X is sized 1×2.
    S.Solve(Make({{5, 7}}), X);
    ASSERT_EQ(X.Rows, 1);
    ASSERT_EQ(X.Cols, 2);
    EXPECT_DOUBLE_EQ(X.GetItem(1, 1), 7);
    EXPECT_DOUBLE_EQ(X.GetItem(1, 2), 5);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MatrixMessages, SolveThreeEquations) {
    // 2 x1 + x2 = 5; x1 + 3 x2 + x3 = 12; x2 + 4 x3 = 11  ->  (1, 3, 2).
    TMatrix S = Make({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
    TMatrix X(0, 0);
    S.Solve(Make({{5, 12, 11}}), X);
    EXPECT_NEAR(X.GetItem(1, 1), 1, 1e-12);
    EXPECT_NEAR(X.GetItem(1, 2), 3, 1e-12);
    EXPECT_NEAR(X.GetItem(1, 3), 2, 1e-12);
}

// When elimination leaves a zero on the diagonal, the hook receives the step number as text, and
// then EMatrixMathError is thrown. The dependent 2×2 and the zero middle row fail at step 2, with
// no lower row to swap in, and the all-zero matrix fails at step 1.
TEST_F(MatrixMessages, SingularShowsTheStepAndRaises) {
    struct Row {
        std::vector<std::vector<double>> m;
        std::string step;
    } rows[] = {{{{1, 2}, {2, 4}}, "2"}, {{{0, 0}, {0, 0}}, "1"}, {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}, "2"}};
    for (const Row& row : rows) {
        shown.clear();
        TMatrix S = Make(row.m);
        TMatrix X(0, 0);
        try {
            // The right side is a single row of ones sized to the system.
            S.Solve(Make({std::vector<double>(row.m.size(), 1.0)}), X);
            ADD_FAILURE() << "no math error for step " << row.step;
        } catch (const EMatrixMathError& e) {
            EXPECT_STREQ(e.what(), "Null-Wert in der Matrixdiagonalen");
        }
        EXPECT_EQ(shown, std::vector<std::string>{row.step});
    }
}

TEST_F(MatrixMessages, NotSquare) {
    struct Row {
        TMatrix self, b;
    } rows[] = {{TMatrix(2, 3), TMatrix(1, 3)}, {TMatrix(2, 2), TMatrix(1, 3)}};
    for (Row& row : rows) {
        TMatrix X(0, 0);
        try {
            row.self.Solve(row.b, X);
            ADD_FAILURE() << "no math error";
        } catch (const EMatrixMathError& e) {
            EXPECT_STREQ(e.what(), "Matrix Not Square.");
        }
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(MatrixMessages, RenderScopeOnlyLogs) {
    {
        // While the scope exists, Active reports true; the failing step then goes only to the log,
        // and the flag clears when the scope ends.
        TMatrixRenderScope scope;
        EXPECT_TRUE(TMatrixRenderScope::Active());
        TMatrix S = Make({{0, 0}, {0, 0}});
        TMatrix X(0, 0);
        EXPECT_THROW(S.Solve(Make({{1, 1}}), X), EMatrixMathError);
    }
    EXPECT_FALSE(TMatrixRenderScope::Active());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(logged, std::vector<std::string>{"1"});
}

// ---------------------------------------------------------------- NURBS

TEST(Nurbs, TwoFitPointsStraightPieceAddsNothing) {
    TPoint3DList r;
    // Two fit points make one cubic Bézier piece from fit point 0 to fit point 1, with control
    // points 1 and 2 in between; all four lie on the x axis here, so flattening to tolerance 0.001
    // adds no inner point.
    NurbsCurvePoints({{0, 0, 0}, {3, 0, 0}}, Controls({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
                     {0, 0, 0, 0, 1, 1, 1}, r, 0.001, 3);
    ASSERT_EQ(r.Count, 2);
    ExpectPoint(r.Items[0], 0, 0, 0);
    ExpectPoint(r.Items[1], 3, 0, 0);
}

TEST(Nurbs, TwoFitPointsHalveOneBezierPiece) {
    TPoint3DList r;
    // B = (0,0), (1,1), (2,1), (3,0): the middle point is (1.5, 0.75).
    NurbsCurvePoints({{0, 0, 0}, {3, 0, 0}}, Controls({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}}),
                     {0, 0, 0, 0, 1, 1, 1}, r, 0.001, 3);
    ASSERT_GT(r.Count, 3);
    ASSERT_EQ(r.Count % 2, 1); // symmetric halving: the middle point is the middle entry
    ExpectPoint(r.Items[0], 0, 0, 0);
    ExpectPoint(r.Items[r.Count - 1], 3, 0, 0);
    ExpectPoint(r.Items[r.Count / 2], 1.5, 0.75, 0);
    // The quarter point of the cubic: t = 1/4 gives (0.75, 0.5625).
    ExpectPoint(r.Items[r.Count / 4], 0.75, 0.5625, 0);
    // x rises strictly, so the points come in curve order without repeats.
    for (int32_t i = 1; i < r.Count; ++i) EXPECT_GT(r.Items[i].x, r.Items[i - 1].x);
}

TEST(Nurbs, ClosedPieceKeepsItsLoop) {
    TPoint3DList r;
    // Both ends at the origin; B1 = (1,1), B2 = (-1,1): the middle point is (0, 0.75).
    NurbsCurvePoints({{0, 0, 0}, {0, 0, 0}}, Controls({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}),
                     {0, 0, 0, 0, 1, 1, 1}, r, 0.001, 3);
    ASSERT_GT(r.Count, 3);
    ExpectPoint(r.Items[r.Count / 2], 0, 0.75, 0);
    // Distance from the first point to the line through the other two, or to the single point when
    // those coincide: 5 to the origin, and 4 to the x axis.
    EXPECT_DOUBLE_EQ(FlatnessDistance({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5);
    EXPECT_DOUBLE_EQ(FlatnessDistance({3, 4, 0}, {0, 0, 0}, {10, 0, 0}), 4);
}

TEST(Nurbs, ClampedKnotsSampleFromFirstToJustBeforeLast) {
    TPoint3DList r;
    // Without fit points the control net and knots are sampled directly; with clamped knots on [0,
    // 1] the last sample is taken before t = 1, since the final knot lies outside every half-open
    // span.
    NurbsCurvePoints({}, Controls({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}), {0, 0, 0, 0, 1, 1, 1, 1}, r,
                     0.001, 3);
    ASSERT_GT(r.Count, 2);
    ExpectPoint(r.Items[0], 0, 0, 0);
    // Bernstein form at t = 0.999.
    ExpectPoint(r.Items[r.Count - 1], 3.996997002, 0.005994, 0, 1e-9);
    // Every sample must be finite, with no division by zero anywhere along the span.
    for (int32_t i = 0; i < r.Count; ++i)
        EXPECT_TRUE(std::isfinite(r.Items[i].x) && std::isfinite(r.Items[i].y));
}

TEST(Nurbs, EvaluateOutsideEverySpanIsOrigin) {
    TNurbs n;
    n.ControlPoints.Assign(Controls({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}));
    n.Knots.Assign({0, 0, 0, 0, 1, 1, 1, 1});
    // Basis spans are half-open, so t = 1 at the last knot and any t outside [0, 1) evaluate to
    // the origin.
    for (double t : {-1.0, 1.0, 2.0}) ExpectPoint(n.Evaluate(t), 0, 0, 0);
    ExpectPoint(n.Evaluate(0), 1, 1, 1);
    ExpectPoint(n.Evaluate(0.5), 2.5, 2.5, 2.5); // (1 + 3*2 + 3*3 + 4) / 8
    // N(0,0) on [0,0) is empty; N(3,0) on [0,1) is 1.
    EXPECT_EQ(n.Basis(0, 0, 0.5), 0);
    EXPECT_EQ(n.Basis(3, 0, 0.5), 1);
}

// The list starts with one entry, and bad input must leave it alone: nothing is added and nothing
// is cleared. The rows break the counts: knots must number the control points plus degree plus one
// (4 + 4 = 8, only 7 given), and fitting needs two more control points than fit points.
TEST(Nurbs, InconsistentCountsGiveNoCurve) {
    struct Row {
        const char* what;
        TPointList fit;
        TPointList4D control;
        TDoubleArray knots;
        int32_t degree;
    } rows[] = {
        {"knots short of control + order",
         {},
         Controls({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}),
         {0, 0, 0, 0, 1, 1, 1},
         3},
        {"fit needs one more control point",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         Controls({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}}),
         {0, 0, 0, 0, 1, 2, 2, 2, 2, 2},
         3},
        {"negative degree", {}, Controls({{0, 0, 0}}), {0, 1}, -1},
        {"no knots", {}, Controls({{0, 0, 0}}), {}, 3},
    };
    for (const Row& row : rows) {
        TPoint3DList r;
        r.Add({9, 9, 9});
        NurbsCurvePoints(row.fit, row.control, row.knots, r, 0.001, row.degree);
        EXPECT_EQ(r.Count, 1) << row.what;
    }
    TPointList4D control = Controls({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}), result;
    // The control list must hold the fit count plus 2 entries; on failure the result is false and
    // the result list is empty.
    EXPECT_FALSE(CubicInterpolationControlPoints(control, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                                                 {0, 0, 0, 0, 1, 2, 2, 2}, {}, {},
                                                 result)); // four control points for three fit points
    EXPECT_TRUE(result.empty());
    EXPECT_FALSE(
        CubicInterpolationControlPoints(control, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0, 0}, {}, {}, result));
    EXPECT_TRUE(result.empty());
}

TEST(Nurbs, ThreeFitPointsEqualIntervals) {
    TPointList4D control(5, TPoint4D{0, 0, 0, 1}), result;
    control[0].w = 0.5;
    ASSERT_TRUE(CubicInterpolationControlPoints(control, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                                                {0, 0, 0, 0, 1, 2, 2, 2, 2}, {1, 0, 0}, {1, 0, 0}, result));
    ASSERT_EQ(result.size(), 5u);
    // Entry 1 is the first fit point plus the start tangent times a third of the first knot
    // interval, 0 + 1/3; the one before last is the last fit point plus the end tangent times a
    // third of the last interval, 2 + 1/3 = 7/3.
    ExpectXyz(result[1], 1.0 / 3, 0, 0);
    ExpectXyz(result[3], 7.0 / 3, 0, 0);
    // 2 x[1] - (C1 + C3) / 2 = (2 - 4/3, 2).
    ExpectXyz(result[2], 2.0 / 3, 2, 0);
    EXPECT_EQ(result[0].w, 0.5); // entries 0 and N + 2 are the caller's
    ExpectXyz(result[4], 0, 0, 0);
}

TEST(Nurbs, ThreeFitPointsUnequalIntervals) {
    // With no tangents given, entries 1 and 3 equal the end fit points (0, 0) and (3, 0), which
    // gives the C1 and C3 used below.
    TPointList4D control(5, TPoint4D{0, 0, 0, 1}), result;
    // intervals 1 and 2: (3 x1 - 4/3 C1 - 1/3 C3) / (4/3) with C1 = (0,0), C3 = (3,0).
    ASSERT_TRUE(CubicInterpolationControlPoints(control, {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}},
                                                {0, 0, 0, 0, 1, 3, 3, 3, 3}, {}, {}, result));
    ExpectXyz(result[2], 1.5, 2.25, 0);
}

// Uniform knots 0 to 3 give two inner equations for the middle control points. The line case has
// start tangent 1 and end tangent -1, so the outer inner points are 0 + 1/3 and 3 - 1/3; the arch
// has zero tangents, so they equal its end points.
TEST(Nurbs, FourFitPointsSolveTheSystem) {
    struct Row {
        const char* what;
        TPointList fit;
        TPoint3D t1, t2;
        TPoint3D c1, c2, c3, c4;
    } rows[] = {
        // A straight line x = t at unit speed is reproduced (end tangent points back into the curve).
        {"line",
         {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 0}},
         {1, 0, 0},
         {-1, 0, 0},
         {1.0 / 3, 5, 0},
         {1, 5, 0},
         {2, 5, 0},
         {8.0 / 3, 5, 0}},
        // Zero tangents: 7/6 d1 + 1/3 d2 = r1, 1/3 d1 + 7/6 d2 = r2.
        {"arch",
         {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}},
         {},
         {},
         {0, 0, 0},
         {1.2, 4.0 / 3, 0},
         {1.8, 4.0 / 3, 0},
         {3, 0, 0}},
    };
    for (const Row& row : rows) {
        // Six control entries for four fit points: the fit count plus 2.
        TPointList4D control(6, TPoint4D{0, 0, 0, 1}), result;
        ASSERT_TRUE(CubicInterpolationControlPoints(control, row.fit, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, row.t1,
                                                    row.t2, result))
            << row.what;
        // The trace is set after the ASSERT, so a failed ASSERT names its row through the streamed
        // what instead.
        SCOPED_TRACE(row.what);
        ExpectXyz(result[1], row.c1.x, row.c1.y, row.c1.z);
        ExpectXyz(result[2], row.c2.x, row.c2.y, row.c2.z);
        ExpectXyz(result[3], row.c3.x, row.c3.y, row.c3.z);
        ExpectXyz(result[4], row.c4.x, row.c4.y, row.c4.z);
    }
}
