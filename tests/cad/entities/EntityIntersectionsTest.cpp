// Intersections of entities: the composite routines and the kind-pair table of the snap.
#include "cad/core/CADTables.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArc.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADEntityIntersections.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADPolyline.h"
#include "tests/cad/entities/ShapesTestSupport.h"

#include <functional>

namespace {

// Arc and ellipse angles and the insert's rotation are in radians.
constexpr double kPi = 3.141592653589793;

// The helpers add each entity to the fixture's List unless another list is given, and return it
// typed.
class EntityIntersectionsTest : public ShapesFixture {
protected:
    TLine_* Line(TPoint3D a, TPoint3D b, TCAD_EntityList* l = nullptr) {
        return static_cast<TLine_*>((l ? l : &List)->AddLine(1, false, 1.0, ZAxis3D, 0, a, b));
    }
    TCircle_* Circle(TPoint3D c, double r) {
        return static_cast<TCircle_*>(List.AddCircle(1, false, 1.0, ZAxis3D, 0, 0, c, r));
    }
    // s and e are the start and end angles in radians; the arc is built directly and added to
    // List.
    TArc_* Arc(TPoint3D c, double r, double s, double e) {
        auto* a = new TArc_(1, 1.0, true, ZAxis3D, 0, s, e, c, r, 0, 0, 0, &List, ekArc, "");
        List.Add(a);
        return a;
    }
    // The ellipse is centred at the origin, and major is its major axis vector. With major (10, 0,
    // 0) and ratio 0.5 the rows below meet it at (±10, 0).
    TEllipse_* Ellipse(TPoint3D major, double ratio, double s, double e) {
        auto* x = new TEllipse_(1, 1.0, true, ZAxis3D, 0, s, e, Origin3D, major, ratio, 0, 0, 0, &List,
                                ekEllipse, "");
        List.Add(x);
        return x;
    }
    // Flag 1 closes the polyline, as the rectangle rows show, and b holds one bulge per vertex.
    TLWPolyline_* LW(std::vector<TPoint3D> v, std::vector<double> b, uint8_t flags) {
        return static_cast<TLWPolyline_*>(List.AddLWPolyline(1, false, 1.0, ZAxis3D, 0, v, b, flags, 0, 0));
    }
    TPolyline_* Poly(std::vector<TPoint3D> v, std::vector<double> b, int32_t flags) {
        TVertexList vl;
        // Vertices beyond the end of b get bulge 0.
        for (size_t i = 0; i < v.size(); ++i) {
            TDqxVertex* x = vl.NewVertex();
            x->Location = v[i];
            x->Bulge = i < b.size() ? b[i] : 0;
        }
        auto* p = new TPolyline_(&List, "", 0, 0, 0, 1.0, true, flags, {}, &vl, 0, Origin3D, ZAxis3D, 1,
                                 ekPolyline);
        List.Add(p);
        return p;
    }
    // A block holding one line from (0, 0) to (10, 0), inserted at (100, 50) turned a quarter:
    // in the world the line runs from (100, 50) up to (100, 60).
    TInsert_* InsertOfALine(const std::string& name, bool withBlock = true) {
        // With withBlock false no block is stored, so the insert names a block the document lacks.
        if (withBlock) {
            auto b = std::make_unique<TCAD_Block>(&Doc, name);
            b->SecondName = name;
            b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {10, 0, 0});
            Doc.Blocks->Items.push_back(std::move(b));
        }
        // The quarter turn takes the block point (10, 0) to (0, 10), and the offset (100, 50) then
        // gives (100, 60).
        auto* ins = new TInsert_(1, 1.0, true, ZAxis3D, kPi / 2, {100, 50, 0}, 7, 0, 0, &List, ekInsert, "",
                                 name, {1, 1, 1}, 0, 0, 0, 1, 1);
        List.Add(ins);
        return ins;
    }
    T3DFace_* Face(TPoint3D a, TPoint3D b, TPoint3D c, TPoint3D d) {
        // A triangle is passed with its third corner repeated as the fourth.
        auto* f = new T3DFace_(1, 1.0, true, ZAxis3D, a, b, c, d, 0, 0, 0, 0, &List, ek3DFace, "");
        List.Add(f);
        return f;
    }
};

// The name labels failures; run fills the list and returns whether it found any point; points is
// the expected list, in order.
struct Case {
    std::string name;
    std::function<bool(TPoint3DList&)> run;
    std::vector<TPoint3D> points;
};

TEST_F(EntityIntersectionsTest, EdgeCasesOfTheCompositeRoutines) {
    const std::vector<TPoint3D> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    TLine_* across = Line({-5, 5, 0}, {15, 5, 0});
    TLWPolyline_* closedRect = LW(square, {}, 1);
    TLWPolyline_* openRect = LW(square, {}, 0);
    TLine_* diagonal = Line({-5, -5, 0}, {5, 5, 0});
    // The diagonal passes through the corner vertex (0, 0), which both segments report.
    TLWPolyline_* corner = LW({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, {}, 0);
    TCircle_* right = Circle({5, 0, 0}, 5);
    // Bulge 1 makes the first segment a half circle of radius 5 about the origin, running from
    // (-5, 0) through (0, -5) to (5, 0). The circle about (5, 0) meets the full circle at x 2.5, y
    // ±√18.75, and only the lower point lies on the half.
    TLWPolyline_* halfCircle = LW({{-5, 0, 0}, {5, 0, 0}}, {1, 0}, 0);
    T3DFace_* triangle = Face({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 10, 0});
    // The line y = 2 meets the triangle's slanted edge x + y = 10 at (8, 2) and its left edge at
    // (0, 2).
    TLine_* low = Line({-1, 2, 0}, {11, 2, 0});
    T3DFace_* faceA = Face({0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0});
    T3DFace_* faceB = Face({10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0});
    // A radius-5 circle meets y = 1 at x ±√24, which is r24, and this quarter sweep keeps only
    // +r24.
    TArc_* quarter = Arc({0, 0, 0}, 5, 0, kPi / 2);
    TLWPolyline_* bar = LW({{-10, 1, 0}, {10, 1, 0}}, {}, 0);
    TEllipse_* ellipse = Ellipse({10, 0, 0}, 0.5, 0, 2 * kPi);
    TPolyline_* longSeg = Poly({{0, 0, 0}, {20, 0, 0}}, {}, 0);
    TPolyline_* bulgedSeg = Poly({{0, 0, 0}, {20, 0, 0}}, {1}, 0);
    TEllipse_* partial = Ellipse({10, 0, 0}, 0.5, 0, kPi / 2);
    TLine_* axis = Line({-20, 0, 0}, {20, 0, 0});
    TPolyline_* closedPoly = Poly(square, {}, 1);
    const double r24 = std::sqrt(24.0);
    TInsert_* insert = InsertOfALine("L");
    // This horizontal line at y 55 crosses the insert's world line x = 100, which runs from y 50
    // to 60.
    TLine_* overBlock = Line({95, 55, 0}, {105, 55, 0});
    const std::vector<Case> cases = {
        {"line across a closed rectangle",
         [&](TPoint3DList& l) { return IntersectLineLWPolyline(*across, *closedRect, l); },
         {{10, 5, 0}, {0, 5, 0}}},
        {"the same rectangle left open",
         [&](TPoint3DList& l) { return IntersectLineLWPolyline(*across, *openRect, l); },
         {{10, 5, 0}}},
        {"3D polyline closed likewise",
         [&](TPoint3DList& l) { return IntersectLinePolyline(*across, *closedPoly, l); },
         {{10, 5, 0}, {0, 5, 0}}},
        {"line through a vertex, once per segment",
         [&](TPoint3DList& l) { return IntersectLineLWPolyline(*diagonal, *corner, l); },
         {{0, 0, 0}, {0, 0, 0}}},
        {"circle against a semicircular bulge: only its half",
         [&](TPoint3DList& l) { return IntersectCircleLWPolyline(*right, *halfCircle, l); },
         {{2.5, -std::sqrt(18.75), 0}}},
        {"line against a triangular face",
         [&](TPoint3DList& l) { return IntersectLine3DFace(*low, *triangle, l); },
         {{8, 2, 0}, {0, 2, 0}}},
        {"faces sharing an edge",
         [&](TPoint3DList& l) { return Intersect3DFace3DFace(*faceA, *faceB, l); },
         {{10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}}},
        {"arc against a lightweight polyline: none",
         [&](TPoint3DList& l) { return IntersectByKindPair(*quarter, *bar, l); },
         {}},
        {"lightweight polyline against the arc: its whole circle",
         [&](TPoint3DList& l) { return IntersectByKindPair(*bar, *quarter, l); },
         {{r24, 1, 0}, {-r24, 1, 0}}},
        {"line against the arc: its sweep",
         [&](TPoint3DList& l) {
             // The line is created inside the lambda, so it joins List only when the row runs.
             return IntersectByKindPair(*Line({-10, 1, 0}, {10, 1, 0}), *quarter, l);
         },
         {{r24, 1, 0}}},
        {"ellipse against a polyline: nothing beyond the segment",
         [&](TPoint3DList& l) { return IntersectEllipsePolyline(*ellipse, *longSeg, l); },
         {{10, 0, 0}}},
        {"ellipse against a bulge: its chord",
         [&](TPoint3DList& l) { return IntersectEllipsePolyline(*ellipse, *bulgedSeg, l); },
         {{10, 0, 0}}},
        {"line and a partial ellipse: the missing part counts",
         [&](TPoint3DList& l) { return IntersectLineEllipse(*axis, *partial, true, l); },
         {{10, 0, 0}, {-10, 0, 0}}},
        {"circle against an ellipse: none (the ellipse is tested first)",
         [&](TPoint3DList& l) {
             // The radius-3 circle at the ellipse's end (10, 0) does cross it, yet this pair
             // yields no points.
             return IntersectByKindPair(*Circle({10, 0, 0}, 3), *ellipse, l);
         },
         {}},
        {"circle against an arc: the arc's sweep",
         [&](TPoint3DList& l) {
             // The two radius-5 circles about (0, 0) and (6, 0) meet at (3, ±4), and the arc's
             // sweep from 0 to π/2 keeps (3, 4).
             return IntersectByKindPair(*Circle({6, 0, 0}, 5), *Arc({0, 0, 0}, 5, 0, kPi / 2), l);
         },
         {{3, 4, 0}}},
        {"line against a ray (a line)",
         [&](TPoint3DList& l) {
             // The ray goes from (5, -5) towards (5, 5), so it crosses the x axis at (5, 0).
             auto* ray =
                 new TRay_(1, 1.0, true, ZAxis3D, 0, {5, -5, 0}, {5, 5, 0}, 0, 0, 0, &List, ekRay, "");
             List.Add(ray);
             return IntersectByKindPair(*axis, *ray, l);
         },
         {{5, 0, 0}}},
        {"factory ellipse: no point",
         [&](TPoint3DList& l) { return IntersectByKindPair(*axis, *List.CreateEntity(ekEllipse), l); },
         {}},
        {"a point entity takes no part",
         [&](TPoint3DList& l) {
             return IntersectByKindPair(*axis, *List.AddPoint(false, ZAxis3D, 1, 0, 0, {0, 0, 0}), l);
         },
         {}},
        {"line against an insert: the block's line through the insert's matrix",
         [&](TPoint3DList& l) { return IntersectByKindPair(*overBlock, *insert, l); },
         {{100, 55, 0}}},
        {"insert against a circle: the circle's operation over the block",
         [&](TPoint3DList& l) {
             // The circle about (100, 55) of radius 3 meets the world line x = 100 at y 58 and 52.
             return IntersectByKindPair(*insert, *Circle({100, 55, 0}, 3), l);
         },
         {{100, 58, 0}, {100, 52, 0}}},
        {"insert against a line: the line's operation over the block",
         [&](TPoint3DList& l) { return IntersectByKindPair(*insert, *overBlock, l); },
         {{100, 55, 0}}},
        {"line beside the insert: none",
         [&](TPoint3DList& l) {
             // The line at y 80 lies beyond the block line's world end at y 60.
             return IntersectByKindPair(*Line({95, 80, 0}, {105, 80, 0}), *insert, l);
         },
         {}},
        {"insert of a missing block: none",
         [&](TPoint3DList& l) {
             return IntersectByKindPair(*overBlock, *InsertOfALine("MISSING", false), l);
         },
         {}},
        {"circle against an insert: no entry in the circle's row",
         [&](TPoint3DList& l) {
             return IntersectByKindPair(*Circle({100, 55, 0}, 3), *insert, l);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPoint3DList l;
        // A row returns true exactly when it expects points.
        EXPECT_EQ(c.run(l), !c.points.empty());
        ASSERT_EQ(l.Count, static_cast<int32_t>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Each point must be finite before its coordinates are compared within 1e-5.
            EXPECT_TRUE(IsFinitePoint(l.Items[i]));
            ExpectPoint(l.Items[i], c.points[i], 1e-5);
        }
    }
    // The block's list is back at the identity after the insert's rows.
    EXPECT_EQ(Doc.Blocks->Items.front()->Entities->BlockMatrix, IdentityMatrix4x4);
    EXPECT_FALSE(insert->Drawing);
}

TEST_F(EntityIntersectionsTest, BlockEntitiesAreTakenThroughTheInsertionMatrix) {
    TCAD_EntityList block(&Doc, lkBlock);
    // The translation moves the block line to run from (100, 0) to (110, 10), which crosses the
    // outside line at (105, 5).
    block.BlockMatrix = MakeTranslation({100, 0, 0});
    TLine_* inBlock = Line({0, 0, 0}, {10, 10, 0}, &block);
    TLine_* outside = Line({100, 10, 0}, {110, 0, 0});
    TPoint3DList l;
    ASSERT_TRUE(IntersectLineLine(*inBlock, *outside, true, l));
    ExpectPoint(l.Items[0], {105, 5, 0}, 1e-5);
}

TEST_F(EntityIntersectionsTest, SnapOffersTheCrossingWithModeThirtyTwo) {
    TLine_* a = Line({0, 0, 0}, {10, 10, 0});
    TLine_* b = Line({0, 10, 0}, {10, 0, 0});
    Doc.Globals->SetSnapModes(32);
    TCAD_SnapState s;
    s.Candidates = {a, b};
    // The candidates cross at (5, 5), close to the pick at (5.2, 5.1).
    EXPECT_TRUE(a->SnapIntersections(TopPixel(5.2, 5.1), 0, s, Top()));
    EXPECT_EQ(s.Entity, a);
    EXPECT_EQ(s.Mode, 32);
    ExpectPoint(s.Point, {5, 5, 0}, 1e-9);
    // Alone among the candidates a line does not cross itself.
    TCAD_SnapState alone;
    alone.Candidates = {a};
    EXPECT_FALSE(a->SnapIntersections(TopPixel(0, 0), 0, alone, Top()));
    EXPECT_EQ(alone.Entity, nullptr);
}

} // namespace
