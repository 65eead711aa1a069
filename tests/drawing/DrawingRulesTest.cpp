// The plate drawing's window-free rules as tables: acceptance of shear and torsion, concrete
// extents, the chain table, load base points, text offsets, visibility, texts, redraw groups,
// hints, click actions and the quick editor's set-up.

#include "drawing/DrawingRules.h"
#include "app/core/QuickEditorRules.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A square plate of 250 with four anchors 150 apart: first top left, last bottom right.
TDrawingInputs Square() {
    // The numbers fit together: margin 50 + spacing 150 + margin 50 gives the width 250, and each
    // anchor sits half a spacing (75) from the plate centre. Tests below derive their expected
    // coordinates from this, so changing one field here shifts many expectations.
    TDrawingInputs in;
    in.PlateType = 6;
    in.PlateWidthY = in.PlateWidthZ = 250;
    in.PlateThickness = 20;
    in.SpacingY1 = in.SpacingZ1 = 150;
    in.MarginY1 = in.MarginY2 = in.MarginZ1 = in.MarginZ2 = 50;
    in.MemberThickness = 300;
    // Anchors are given as (y, z) pairs in the order top left, top right, bottom left, bottom
    // right. Fields not set here keep TDrawingInputs' own defaults.
    in.Anchors = {{-75, 75}, {75, 75}, {-75, -75}, {75, -75}};
    return in;
}

// One row of the shear acceptance tables. Which input fields ecc and spacing2 fill depends on the
// direction passed to AcceptInputs.
struct AcceptRow {
    int code;
    int mask;
    double ecc; // ez for shear y, ey for shear z
    bool symmetric;
    double spacing2; // sz2 (shear y) or sy2 (shear z)
    bool expected;
};

// With alongY the row's eccentricity and second spacing go to the z fields; otherwise they go to
// the y fields. The other direction keeps what Square leaves, so each table changes only the
// inputs that matter for its direction.
TDrawingInputs AcceptInputs(const AcceptRow& r, bool alongY) {
    TDrawingInputs in = Square();
    in.PlateType = r.code;
    in.SlotMask = r.mask;
    in.SymmetricLayout = r.symmetric;
    if (alongY) {
        in.EccentricityZ = r.ecc;
        in.SpacingZ2 = r.spacing2;
    } else {
        in.EccentricityY = r.ecc;
        in.SpacingY2 = r.spacing2;
    }
    return in;
}

// Bit k of the slot mask. Being constexpr, it can be combined in the aggregate initialisers below,
// e.g. B(0) | B(7) = 129.
constexpr int B(int k) {
    return 1 << k;
}

} // namespace

// Rows with the same code and mask are run with ecc at 0 and at one of the anchor-row positions
// worked out in the comment below. Where they differ, acceptance depends on the load axis meeting
// an anchor row rather than on the mask alone. The code-4 row shows a code outside the table
// accepting whatever the mask and eccentricity.
TEST(DrawingRules, AcceptsShearY) {
    // -b_z/2 + szr2 = -75; + sz1 = 75; + sz1/2 = 0.
    const AcceptRow rows[] = {
        {1, 0, -75, false, 0, true},
        {1, 0, 0, false, 0, false},
        {2, 0, 0, false, 0, true},             // anchor 0 without slot
        {2, B(0) | B(7), 0, false, 0, false},  // both slotted, row off the axis
        {2, B(0) | B(7), -75, false, 0, true}, // both slotted, row on the axis
        {3, B(0), 0, false, 0, false},
        {3, B(0), -75, false, 0, true},
        {3, 0, 40, false, 0, true}, // bit 1 clear
        {3, B(1), 75, false, 0, true},
        {3, B(1), 0, false, 0, false},
        {6, 0, 33, false, 0, true},
        {6, B(0), 0, false, 0, true}, // middle on the axis
        {6, B(0), 10, false, 0, false},
        {6, B(0), 0, true, 0, true}, // symmetric and ez = 0
        {6, B(0) | B(1) | B(8) | B(9), 0, false, 0, false},
        {6, B(2) | B(3) | B(6) | B(7), 0, false, 0, false},
        {6, B(2) | B(3) | B(6), 0, false, 0, true},
        {7, 0, 0, false, 150, true}, // sz1 = sz2
        {7, 0, 0, false, 100, false},
        {7, B(0), 75, false, 150, true},
        {7, B(0), 0, false, 150, false},
        {7, B(0), 0, true, 100, false}, // symmetric: only sz1 = sz2 counts
        {8, 0, 99, false, 0, true},
        {8, B(0), 0, false, 0, true},
        {8, B(0), 20, false, 0, false},
        {8, B(0), 0, true, 0, true},
        {4, 0xFFF, 99, false, 0, true}, // another code
    };
    // EXPECT rather than ASSERT, so every failing row is reported. The message carries the row's
    // code, mask and eccentricity to identify it.
    for (const AcceptRow& r : rows)
        EXPECT_EQ(AcceptsShearY(AcceptInputs(r, true)), r.expected)
            << "code " << r.code << " mask " << r.mask << " ez " << r.ecc;
}

// This is the mirror of the shear-y table: ecc becomes EccentricityY and spacing2 becomes
// SpacingY2. Here code 8, not code 7, is the one whose rows turn on whether the two spacings are
// equal (150 against 150 accepted, 100 refused).
TEST(DrawingRules, AcceptsShearZ) {
    // -b_y/2 + syr1 = -75; + sy1 = 75; + sy1/2 = 0.
    const AcceptRow rows[] = {
        {1, 0, -75, false, 0, true},          {1, 0, 0, false, 0, false},
        {2, B(6), 75, false, 0, true},        {2, B(6), 0, false, 0, false},
        {2, 0, 30, false, 0, true}, // bit 7 clear
        {2, B(7), -75, false, 0, true},       {2, B(7), 0, false, 0, false},
        {3, 0, 30, false, 0, true},           {3, B(0), 30, false, 0, true}, // bits 1 and 7 clear
        {3, B(0) | B(1), 0, false, 0, false}, {3, B(0) | B(1), -75, false, 0, true},
        {6, 0, 30, false, 0, true},           {6, B(4), 30, false, 0, true}, // bit 4 is not asked
        {6, B(0), 0, true, 0, true},          {6, B(0), 0, false, 0, true},
        {6, B(0), 5, false, 0, false},        {7, 0, 30, false, 0, true},
        {7, B(0), 0, false, 0, true},         {7, B(0), 30, false, 0, false},
        {8, 0, 30, false, 150, true}, // sy1 = sy2
        {8, 0, 30, false, 100, false},        {8, B(0), 75, false, 150, true},
        {8, B(0), 0, false, 150, false},      {5, 0xFFF, 99, false, 0, true},
    };
    // As above, every row runs on its own fresh inputs from AcceptInputs.
    for (const AcceptRow& r : rows)
        EXPECT_EQ(AcceptsShearZ(AcceptInputs(r, false)), r.expected)
            << "code " << r.code << " mask " << r.mask << " ey " << r.ecc;
}

// Only the plate code and slot mask vary; eccentricities and spacings stay as Square sets them.
// Codes 1 and 12 pass with all twelve low mask bits set (0xFFF), so in these rows slots never
// refuse torsion for them.
TEST(DrawingRules, AcceptsTorsion) {
    struct Row {
        int code, mask;
        bool expected;
    } rows[] = {{1, 0xFFF, true},        {2, 0, true},
                {2, B(0), true},         {2, B(0) | B(7), false},
                {2, B(6) | B(1), false}, {3, B(0) | B(1), false},
                {3, B(6), true},         {6, B(4), true},
                {6, B(9), false},        {6, 0, true},
                {7, B(11), false},       {7, 0, true},
                {8, B(5), false},        {8, 0, true},
                {12, 0xFFF, true}};
    // Each row starts from a fresh Square, so no row's code or mask leaks into the next.
    for (const Row& r : rows) {
        TDrawingInputs in = Square();
        in.PlateType = r.code;
        in.SlotMask = r.mask;
        EXPECT_EQ(AcceptsTorsion(in), r.expected) << "code " << r.code << " mask " << r.mask;
    }
}

// Worked values. With edges at 200/100/150/130 each side lies an edge distance beyond the outer
// anchor: left -75 - 200 = -275, top 75 + 130 = 205. With no edges (2000) each side lies 300
// beyond the plate's half width, whatever the thickness. A width of 249 gives a half width of
// 124.5, which becomes 124, hence -424/424. Depth is at least 50 (thickness 30 and 0 both give
// 50). Without anchors every side is 2000.
TEST(DrawingRules, ConcreteExtents) {
    struct Row {
        const char* name;
        double by, c1, c2, c3, c4, h;
        bool anchors;
        int l, r, t, b;
        double depth;
    } rows[] = {
        {"no edges", 250, 2000, 2000, 2000, 2000, 300, true, -425, 425, 425, -425, 300},
        {"edges", 250, 200, 100, 150, 130, 300, true, -275, 175, 205, -225, 300},
        {"halves to even", 249, 2000, 2000, 2000, 2000, 30, true, -424, 424, 425, -425, 50},
        {"no anchors", 250, 200, 200, 200, 200, 0, false, 2000, 2000, 2000, 2000, 50},
    };
    // The row's c1..c4 map to left, right, bottom and top, in that order. Top is therefore checked
    // against c4, not c3.
    for (const Row& r : rows) {
        TDrawingInputs in = Square();
        in.PlateWidthY = r.by;
        in.EdgeLeft = r.c1;
        in.EdgeRight = r.c2;
        in.EdgeBottom = r.c3;
        in.EdgeTop = r.c4;
        in.MemberThickness = r.h;
        // Clearing the anchors is what gives the degenerate 2000 box of the last row.
        if (!r.anchors) in.Anchors.clear();
        const TConcreteExtents e = ConcreteExtents(in);
        EXPECT_EQ(e.Left, r.l) << r.name;
        EXPECT_EQ(e.Right, r.r) << r.name;
        EXPECT_EQ(e.Top, r.t) << r.name;
        EXPECT_EQ(e.Bottom, r.b) << r.name;
        EXPECT_EQ(e.Depth, r.depth) << r.name;
    }
}

// The checks place the face/cut switch at 2000: 1999 shows the face and 2000 shows the cut. Corner
// 0 joins left and top, corner 1 joins right and top, and corners 2 and 3 join the bottom with the
// sides. A corner shows only when both of its edges are below 1999; an edge at 1999 shows its face
// but none of its corners.
TEST(DrawingRules, ConcreteFacesAndCorners) {
    EXPECT_TRUE(ConcreteFaceVisible(1999));
    EXPECT_FALSE(ConcreteFaceVisible(2000));
    EXPECT_TRUE(ConcreteCutVisible(2000));
    EXPECT_FALSE(ConcreteCutVisible(1999));
    struct Row {
        double c1, c2, c3, c4;
        bool k0, k1, k2, k3;
    } rows[] = {
        {2000, 2000, 2000, 2000, false, false, false, false},
        {1998, 2000, 2000, 1998, true, false, false, false},
        {1999, 1998, 2000, 1998, false, true, false, false}, // 1999 shows the face, no corner
        {100, 100, 100, 100, true, true, true, true},
        {1998, 1998, 1998, 1999, false, false, true, true}, // the top edge at 1999 has no corners
    };
    // Each row checks all four corners, reporting the four edge values and the corner index on
    // failure.
    for (const Row& r : rows) {
        TDrawingInputs in = Square();
        in.EdgeLeft = r.c1;
        in.EdgeRight = r.c2;
        in.EdgeBottom = r.c3;
        in.EdgeTop = r.c4;
        const bool want[4] = {r.k0, r.k1, r.k2, r.k3};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ConcreteCornerVisible(in, k), want[k])
                << r.c1 << " " << r.c2 << " " << r.c3 << " " << r.c4 << " corner " << k;
    }
}

namespace {
// Each name is followed by a space, so the expected strings end in one. The comparison also checks
// the order of the rows, not just their presence.
std::string Names(const std::vector<TChainRow>& rows) {
    std::string s;
    for (const TChainRow& r : rows) s += r.Node + " ";
    return s;
}
// Returns the first row with that node, or nullptr. The pointer refers into rows and is valid only
// while that vector lives.
const TChainRow* Find(const std::vector<TChainRow>& rows, const std::string& node) {
    for (const TChainRow& r : rows)
        if (r.Node == node) return &r;
    return nullptr;
}
// EXPECT_DOUBLE_EQ allows a few ulps, so the rule results are compared as near-exact doubles, with
// what naming the point on failure.
void ExpectPoint(const TPoint3D& p, double x, double y, double z, const std::string& what) {
    EXPECT_DOUBLE_EQ(p.x, x) << what;
    EXPECT_DOUBLE_EQ(p.y, y) << what;
    EXPECT_DOUBLE_EQ(p.z, z) << what;
}
} // namespace

// Worked values: kat_b1 spans the anchors from -75 to 75 (value 150) on the line y = 190. The
// plate width spans -125 to 125 on y = -190. The left edge chain starts at -275 = -75 - 200 and
// ends at the anchor x -75, on y = 265. All plan chains lie at z = 1, just above the plate face.
TEST(DrawingRules, ChainTableOfTheSquarePlate) {
    TDrawingInputs in = Square();
    in.HasEdgeLeft = in.HasEdgeRight = in.HasEdgeBottom = in.HasEdgeTop = true;
    in.EdgeLeft = in.EdgeRight = in.EdgeBottom = in.EdgeTop = 200;
    // Edge chains appear only when the Has flags are set; the variant tests below leave them as
    // Square sets them and list no edge rows.
    const std::vector<TChainRow> rows = ChainTable(in);
    EXPECT_EQ(Names(rows),
              "katAnkerplatteBreite katAnkerplatteLaenge kat_b1 kat_b2 kat_b3 kat_d1 kat_d2 kat_d3 "
              "katRandabstandC1_links katRandabstandC2_rechts katRandabstandC3_unten "
              "katRandabstandC4_oben katBauteildicke ");
    struct Row {
        const char* node;
        int id;
        double e2x, e2y, e1x, e1y, sx, sy, ex, ey;
        int value;
    } expected[] = {
        {"katAnkerplatteBreite", ParamId::PlateWidthY, -125, 0, 125, 0, -125, -190, 125, -190, 250},
        {"katAnkerplatteLaenge", ParamId::PlateWidthZ, 0, -125, 0, 125, -190, -125, -190, 125, 250},
        {"kat_b1", ParamId::SpacingSy1, -75, 75, 75, 75, -75, 190, 75, 190, 150},
        {"kat_b2", ParamId::PlateMarginSyr1, -125, 0, -75, 75, -125, 190, -75, 190, 50},
        {"kat_b3", ParamId::PlateMarginSyr2, 75, 75, 125, 0, 75, 190, 125, 190, 50},
        {"kat_d1", ParamId::SpacingSz1, 75, -75, 75, 75, 190, -75, 190, 75, 150},
        {"kat_d2", ParamId::PlateMarginSzr1, 75, 75, 0, 125, 190, 75, 190, 125, 50},
        {"kat_d3", ParamId::PlateMarginSzr2, 0, -125, 75, -75, 190, -125, 190, -75, 50},
        {"katRandabstandC1_links", ParamId::EdgeDimensionC1, -275, 265, -75, 75, -275, 265, -75, 265, 200},
        {"katRandabstandC2_rechts", ParamId::EdgeDimensionC2, 75, 75, 275, 265, 75, 265, 275, 265, 200},
        {"katRandabstandC3_unten", ParamId::EdgeDimensionC3, 265, -275, 75, -75, 265, -275, 265, -75, 200},
        {"katRandabstandC4_oben", ParamId::EdgeDimensionC4, 75, 75, 265, 275, 265, 75, 265, 275, 200},
    };
    // ASSERT_NE ends the test when a node is missing, so the following lines never dereference a
    // null row.
    for (const Row& e : expected) {
        const TChainRow* r = Find(rows, e.node);
        ASSERT_NE(r, nullptr) << e.node;
        EXPECT_EQ(r->Id, e.id) << e.node;
        EXPECT_EQ(r->Value, e.value) << e.node;
        EXPECT_FALSE(r->RedText) << e.node;
        ExpectPoint(r->Ext2, e.e2x, e.e2y, 1, std::string(e.node) + " Ext2");
        ExpectPoint(r->Ext1, e.e1x, e.e1y, 1, std::string(e.node) + " Ext1");
        ExpectPoint(r->Start, e.sx, e.sy, 1, std::string(e.node) + " Start");
        ExpectPoint(r->End, e.ex, e.ey, 1, std::string(e.node) + " End");
    }
    // This is the only row checked for TextLeft: the plate length chain on the line x = -190.
    EXPECT_TRUE(Find(rows, "katAnkerplatteLaenge")->TextLeft);
    const TChainRow* member = Find(rows, "katBauteildicke");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Id, ParamId::MemberThickness);
    EXPECT_EQ(member->Value, 300);
    // The thickness chain runs from z = -300 (minus the member thickness) up to the plate face at
    // 0. Its y of -276 is one below the concrete's bottom at -75 - 200 = -275.
    ExpectPoint(member->Start, 190, -276, -300, "member start");
    ExpectPoint(member->End, 190, -276, 0, "member end");
}

// The circle (23) and octagon (53) have a single plate size row. Code 1 loses the spacing rows
// kat_b1 and kat_d1. Code 4 adds kat_b4 and drops kat_d1, and code 7 adds kat_d4. Each row starts
// from a fresh Square with only code and thickness changed.
TEST(DrawingRules, ChainTableVariants) {
    struct Row {
        const char* name;
        int code;
        double h;
        bool anchors;
        const char* nodes;
    } rows[] = {
        {"circle", 23, 300, true,
         "katAnkerplatteBreite kat_b1 kat_b2 kat_b3 kat_d1 kat_d2 kat_d3 katBauteildicke "},
        {"octagon", 53, 300, true,
         "katAnkerplatteBreite kat_b1 kat_b2 kat_b3 kat_d1 kat_d2 kat_d3 katBauteildicke "},
        {"single", 1, 300, true,
         "katAnkerplatteBreite katAnkerplatteLaenge kat_b2 kat_b3 kat_d2 kat_d3 katBauteildicke "},
        {"three in a row", 4, 300, true,
         "katAnkerplatteBreite katAnkerplatteLaenge kat_b1 kat_b2 kat_b3 kat_b4 kat_d2 kat_d3 "
         "katBauteildicke "},
        {"two columns of three", 7, 300, true,
         "katAnkerplatteBreite katAnkerplatteLaenge kat_b1 kat_b2 kat_b3 kat_d1 kat_d2 kat_d3 kat_d4 "
         "katBauteildicke "},
    };
    for (const Row& r : rows) {
        TDrawingInputs in = Square();
        in.PlateType = r.code;
        in.MemberThickness = r.h;
        if (!r.anchors) in.Anchors.clear();
        EXPECT_EQ(Names(ChainTable(in)), r.nodes) << r.name;
    }
}

// Both degenerate cases together: no anchors and a thickness of 0, with one edge so an edge chain
// exists.
TEST(DrawingRules, ChainsWithoutAnchorsAndWithoutThickness) {
    TDrawingInputs in = Square();
    in.Anchors.clear();
    in.MemberThickness = 0;
    in.HasEdgeLeft = true;
    in.EdgeLeft = 200;
    const std::vector<TChainRow> rows = ChainTable(in);
    // No anchor: the anchor coordinates are 0; the block is the degenerate 2000 box.
    ExpectPoint(Find(rows, "kat_b1")->Ext2, -75, 0, 1, "b1 without anchors");
    // The spacing offset (-75) remains; only the missing anchors' coordinate becomes 0.
    ExpectPoint(Find(rows, "kat_d1")->Ext2, 0, -75, 1, "d1 without anchors");
    // The left edge chain starts at the degenerate box's 2000, not at an anchor.
    ExpectPoint(Find(rows, "katRandabstandC1_links")->Start, 2000, 265, 1, "c1 without anchors");
    const TChainRow* member = Find(rows, "katBauteildicke");
    EXPECT_TRUE(member->RedText);
    EXPECT_EQ(member->Value, 0);
    // Worked: the chain's y of 1999 is one inside the box's bottom of 2000, as -276 was for -275.
    // Its depth of 50 is the minimum depth ConcreteExtents gives for a thickness of 0.
    ExpectPoint(member->Start, 190, 1999, -50, "member of thickness 0 is drawn 50 deep");
}

// Every case puts the text at the midpoint of start and end, shifted 20. The horizontal line at y
// = -190 moves to -170. A vertical line at x = ±190 moves 20 further out, to the left when left is
// set (-210). The thickness chain moves 20 in both x and y, with its z at the middle, -150. Each
// case has its own attachment number.
TEST(DrawingRules, DimensionTextPlacement) {
    struct Row {
        TPoint3D s, e;
        bool left;
        double x, y, z;
        int attachment;
    } rows[] = {
        {{-125, -190, 1}, {125, -190, 1}, false, 0, -170, 1, 8},
        {{-190, -125, 1}, {-190, 125, 1}, true, -210, 0, 1, 6},
        {{190, -75, 1}, {190, 75, 1}, false, 210, 0, 1, 4},
        {{190, -276, -300}, {190, -276, 0}, false, 210, -296, -150, 1},
    };
    for (const Row& r : rows) {
        const TTextPlacement t = DimensionTextPlacement(r.s, r.e, r.left);
        ExpectPoint(t.Position, r.x, r.y, r.z, "text");
        EXPECT_EQ(t.Attachment, r.attachment);
    }
}

// The worked N points: Ng and Nq lie 40 either side of Nd on x. All three sit at z 220, 100 above
// h = 120. Shear and moment points mostly lie at h, and Mxq alone is raised to 550.
TEST(DrawingRules, LoadBasePoints) {
    TDrawingInputs in = Square(); // t = 20: tp = 20, h = 120
    in.GammaG = 1.35;
    in.GammaQ = 1.5;
    in.Design[0] = in.Combined[0] = 12500;
    in.Design[1] = in.Combined[1] = -3000;
    struct Row {
        const char* name;
        double x, y, z;
    } rows[] = {
        {"Nd", 0, 0, 220},     {"Ng", -40, 0, 220},    {"Nq", 40, 0, 220},    {"Vyd", 470, 0, 120},
        {"Vyg", 340, 40, 120}, {"Vyq", 340, -40, 120}, {"Vzd", 0, 340, 120},  {"Vzg", -40, 340, 120},
        {"Vzq", 40, 340, 120}, {"Mxd", 0, 0, 470},     {"Mxg", 0, 0, 470},    {"Mxq", 0, 0, 550},
        {"Myd", -340, 0, 120}, {"Myg", -420, 0, 120},  {"Myq", -340, 0, 120}, {"Mzd", 0, -340, 120},
        {"Mzg", 0, -340, 120}, {"Mzq", 0, -420, 120},
    };
    // Names are looked up as strings, so each row also checks that LoadBasePoint knows the name.
    for (const Row& r : rows) ExpectPoint(LoadBasePoint(in, r.name), r.x, r.y, r.z, r.name);
    // A design value of 0 points by its direction sign; eccentricities move the points.
    in.Combined[0] = 0;
    in.Signs[0] = -1;
    in.EccentricityY = 10;
    in.EccentricityZ = -20;
    in.PlateThickness = 120; // drawn as 100
    // With the drawn thickness of 100, h becomes 200: Vzd moves from z 120 to 200, and both points
    // shift by (ey, ez) = (10, -20) in x and y.
    ExpectPoint(LoadBasePoint(in, "Nd"), 10, -20, 430, "Nd by its sign");
    ExpectPoint(LoadBasePoint(in, "Vzd"), 10, 340, 200, "Vzd with eccentricity");
}

// Rows give set (0..2), component (0..5) and direction sign. Some rows mirror the offset's x with
// the set or sign, e.g. 22.5 against -22.5 for component 4 in sets 1 and 2.
TEST(DrawingRules, LoadTextOffsetsAndVisibility) {
    struct Row {
        int set, component, sign;
        double x, y, z;
        int attachment;
    } rows[] = {
        {0, 0, -1, 30, 0, -130, 4}, {1, 0, 1, -30, 0, 0, 6},      {2, 0, 1, 30, 0, 0, 4},
        {0, 1, 1, 80, -30, 0, 1},   {2, 1, -1, -50, 30, 0, 7},    {0, 2, -1, -30, -50, 0, 6},
        {1, 2, 1, -30, 80, 0, 9},   {2, 2, 1, 30, 80, 0, 7},      {1, 3, 1, 60, 30, 0, 7},
        {0, 4, 1, -30, 30, 0, 9},   {1, 4, -1, 22.5, -120, 0, 9}, {2, 4, 1, -22.5, -120, 0, 7},
        {0, 5, 1, 90, 0, 0, 4},     {2, 5, 1, 90, 0, 0, 7},
    };
    for (const Row& r : rows) {
        const TTextPlacement t = LoadTextOffset(r.set, r.component, r.sign);
        ExpectPoint(t.Position, r.x, r.y, r.z, std::to_string(r.set) + "/" + std::to_string(r.component));
        EXPECT_EQ(t.Attachment, r.attachment) << r.set << "/" << r.component;
    }
    // In these checks the entered flag decides between set 0 and the other sets: set 0 shows only
    // when design values are entered, and sets 1 and 2 only when they are not.
    TDrawingInputs in = Square();
    in.DesignValuesEntered = true;
    EXPECT_TRUE(LoadVisible(in, 0, 0));
    EXPECT_FALSE(LoadVisible(in, 1, 0));
    EXPECT_TRUE(LoadVisible(in, 0, 3)); // code 6 without slots takes torsion
    in.DesignValuesEntered = false;
    EXPECT_FALSE(LoadVisible(in, 0, 0));
    EXPECT_TRUE(LoadVisible(in, 2, 4));
    // Under AcceptsShearY a code-1 plate accepts shear y only with ez = -75, so ez = 10 hides
    // component 1 as well as component 3.
    in.PlateType = 1; // a single anchor never shows Mx; off the axis no shear
    in.EccentricityZ = 10;
    EXPECT_FALSE(LoadVisible(in, 1, 3));
    EXPECT_FALSE(LoadVisible(in, 1, 1));
    // LoadDirection yields a unit axis times the sign: component 0 along z, 2 along y, 4 along x.
    EXPECT_EQ(LoadDirection(0, -1), (TPoint3D{0, 0, -1}));
    EXPECT_EQ(LoadDirection(4, 1), (TPoint3D{1, 0, 0}));
    EXPECT_EQ(LoadDirection(2, -1), (TPoint3D{0, -1, 0}));
}

// Values come in N or Nmm and are shown as magnitudes in kN or kNm (divided by 1000 or 1000000).
// Three significant digits are kept with trailing zeros dropped. From 1000 on the exponent form is
// used, and 999500 rounds up to 1E+003. The separator replaces the decimal point.
TEST(DrawingRules, LoadTexts) {
    struct Row {
        const char* name;
        double value;
        bool moment;
        char separator;
        const char* text;
    } rows[] = {
        {"Nd", 12500, false, '.', "Nd = 12.5 kN"},          {"Nd", -12500, false, ',', "Nd = 12,5 kN"},
        {"Myg", -2500000, true, '.', "Myg = 2.5 kNm"},      {"Nq", 0, false, '.', "Nq = 0 kN"},
        {"Vyd", 1234567, false, '.', "Vyd = 1.23E+003 kN"}, {"Vzd", 999500, false, '.', "Vzd = 1E+003 kN"},
        {"Vzq", 100000, false, '.', "Vzq = 100 kN"},        {"Mxd", 123400, true, '.', "Mxd = 0.123 kNm"},
    };
    for (const Row& r : rows) EXPECT_EQ(LoadText(r.name, r.value, r.moment, r.separator), r.text);
}

// -1 asks for every builder in a fixed order. The vectors are compared exactly, so order matters
// as well as membership, and some ids redraw nothing.
TEST(DrawingRules, RedrawGroups) {
    using B = TBuilder;
    struct Row {
        int id;
        std::vector<TBuilder> builders;
    } rows[] = {
        {-1, {B::Lights, B::Anchors, B::Profile, B::Loads, B::Chains, B::Axes, B::Concrete, B::Plate}},
        {ParamId::ClearanceHolesMet, {}},
        {ParamId::NothingToRedraw, {}},
        {ParamId::EdgeDistanceLeft, {B::Chains, B::Concrete}},
        {ParamId::EdgeDimensionC4, {B::Chains, B::Concrete}},
        {ParamId::Anchors, {B::Anchors, B::Chains, B::Concrete, B::Loads}},
        {ParamId::AnchorArrangementWhole, {B::Anchors, B::Chains, B::Concrete, B::Loads}},
        {ParamId::AnchorPlate, {B::Anchors, B::Chains, B::Concrete, B::Plate, B::Profile, B::Loads}},
        {ParamId::PlateShape, {B::Anchors, B::Chains, B::Concrete, B::Plate, B::Profile, B::Loads}},
        {ParamId::ConnectedProfile, {B::Profile, B::Loads}},
        {ParamId::ArrowPermanentN, {B::Loads}},
        {ParamId::Loads, {B::Loads}},
    };
    for (const Row& r : rows) EXPECT_EQ(RedrawBuilders(r.id), r.builders) << r.id;
}

// Turning maps the unturned point (y, z) to (-z, y): the first point (-50, 100), i.e. (-width/2,
// length/2), becomes (-100, -50).
TEST(DrawingRules, ProfileOutlines) {
    TDrawingInputs in = Square();
    in.ProfileType = 3; // HEB, turned
    in.ProfileWidth = 100;
    in.ProfileLength = 200;
    in.ProfileThickness = 10;
    std::vector<TPoint3D> p = ProfileOutline(in);
    ASSERT_EQ(p.size(), 16u);
    ExpectPoint(p[0], -100, -50, 0, "HEB turned, first point");
    ExpectPoint(p[4], -85, 2.5, 0, "HEB turned, chamfer point"); // (0.25s, L/2 - 1.5s) turned
    in.ProfileNotRotated = true;
    p = ProfileOutline(in);
    ExpectPoint(p[0], -50, 100, 0, "HEB, first point");
    // Type 11 gives two points, the first being the centre moved by (ey, ez); the rotation flag is
    // cleared to show it still is not turned.
    in.ProfileType = 11; // a pipe is moved, never turned
    in.ProfileNotRotated = false;
    in.EccentricityY = 20;
    in.EccentricityZ = -10;
    p = ProfileOutline(in);
    ASSERT_EQ(p.size(), 2u);
    ExpectPoint(p[0], 20, -10, 0, "pipe centre");
    in.ProfileType = 12;
    in.ProfileThickness = 5;
    in.EccentricityY = in.EccentricityZ = 0;
    p = ProfileOutline(in);
    ASSERT_EQ(p.size(), 10u);
    // With a thickness of 5 the inner ring starts at index 5, at the turned half sizes (-100, -50)
    // moved inward by 5.
    ExpectPoint(p[5], -95, -45, 0, "hollow section, inner ring");
    in.ProfileType = 0;
    EXPECT_TRUE(ProfileOutline(in).empty());
}

// The output vectors are filled in place. The second call reuses them, and its new v[0] shows they
// are replaced, not appended to. The x slot around (10, 20) spans x -5..25 and y 15..25. Its
// vertices lie at z 0 though the centre has z 5. The bulges 0, -1, 0, -1 alternate straight sides
// with arcs.
TEST(DrawingRules, SlotOutlines) {
    std::vector<TPoint3D> v;
    std::vector<double> b;
    SlotOutline(true, 10, {10, 20, 5}, v, b);
    ASSERT_EQ(v.size(), 4u);
    ExpectPoint(v[0], -5, 25, 0, "x slot 0");
    ExpectPoint(v[2], 25, 15, 0, "x slot 2");
    EXPECT_EQ(b, (std::vector<double>{0, -1, 0, -1}));
    SlotOutline(false, 10, {10, 20, 0}, v, b);
    // The y slot around (10, 20) with z 0 keeps x at 10 - 5 and spans y 5..35.
    ExpectPoint(v[0], 5, 5, 0, "y slot 0");
    ExpectPoint(v[1], 5, 35, 0, "y slot 1");
}

// The fake lookup returns "T" plus the id, so each expected hint shows which text id HintText asks
// for. The flag appends " [mm]" only for some ids (not for EdgeDimensionC4), and DesignN answers
// "Nd" without a lookup. EdgeDistanceLeft's text 190001 is also the hint id QuickEditSetup gives
// it.
TEST(DrawingRules, HintsAndClickActions) {
    // Copying the chars widens each to char16_t, which is enough here because the fake text is
    // plain ASCII.
    const TTextLookup texts = [](int32_t id) {
        const std::string s = "T" + std::to_string(id);
        return std::u16string(s.begin(), s.end());
    };
    EXPECT_EQ(HintText(ParamId::PlateWidthY, "katAnkerplatteBreite", true, texts), u"T30046 [mm]");
    EXPECT_EQ(HintText(ParamId::EdgeDistanceLeft, "katRandabstandC1", false, texts), u"T190001");
    EXPECT_EQ(HintText(ParamId::EdgeDimensionC4, "katRandabstandC4_oben", true, texts), u"T20005");
    EXPECT_EQ(HintText(ParamId::DesignN, "", false, texts), u"Nd");
    // A load's hint writes its partial factor with the separator its label is written with
    // ("Mxg = 0,45 kNm" beside "Mxg, gamma = 1,35" where the decimal comma is shown).
    const struct {
        int32_t Tag;
        char Separator;
        const char16_t* Hint;
        const char* Name;
        bool Moment;
        const char* Label; // of 450 N or 450000 Nmm
    } loads[] = {
        {ParamId::ArrowPermanentN, '.', u"Ng, gamma = 1.35", "Ng", false, "Ng = 0.45 kN"},
        {ParamId::ArrowVariableMz, '.', u"Mzq, gamma = 1.50", "Mzq", true, "Mzq = 0.45 kNm"},
        {ParamId::ArrowPermanentN, ',', u"Ng, gamma = 1,35", "Ng", false, "Ng = 0,45 kN"},
        {LoadTextId(1, 3), ',', u"Mxg, gamma = 1,35", "Mxg", true, "Mxg = 0,45 kNm"},
        {ParamId::ArrowVariableMz, ',', u"Mzq, gamma = 1,50", "Mzq", true, "Mzq = 0,45 kNm"},
        {ParamId::DesignN, ',', u"Nd", "Nd", false, "Nd = 0,45 kN"},
    };
    // HintText receives no partial factors, yet its hints carry 1.35 for permanent and 1.50 for
    // variable loads; both calls are given the same separator. LoadText of 450 (or 450000 Nmm)
    // shows 0.45, with its third digit's zero dropped.
    for (const auto& load : loads) {
        SCOPED_TRACE(load.Label);
        EXPECT_EQ(HintText(load.Tag, "", false, texts, load.Separator), load.Hint);
        EXPECT_EQ(LoadText(load.Name, load.Moment ? 450000 : 450, load.Moment, load.Separator), load.Label);
    }
    // Id 0 falls back to the node name itself, with the unit only when the flag is set.
    EXPECT_EQ(HintText(0, "kat_b1_", true, texts), u"kat_b1_ [mm]");
    EXPECT_EQ(HintText(0, "x", false, texts), u"x");
    // Edit covers geometry ids, including edge dimensions; loads get EditLoad, their arrows
    // FlipLoad. Group and unknown ids get None.
    struct Row {
        int id;
        TClickAction action;
    } rows[] = {{ParamId::EdgeDistanceLeft, TClickAction::Edit},
                {ParamId::MemberThickness, TClickAction::Edit},
                {ParamId::SpacingSz2, TClickAction::Edit},
                {ParamId::EdgeDimensionC1, TClickAction::Edit},
                {ParamId::Anchors, TClickAction::SlottedHoleDialog},
                {ParamId::AnchorPlate, TClickAction::PlateShapeMenu},
                {ParamId::ConnectedProfile, TClickAction::ProfileDialog},
                {ParamId::DesignN, TClickAction::EditLoad},
                {ParamId::VariableMz, TClickAction::EditLoad},
                {ParamId::VariableLoads, TClickAction::None},
                {ParamId::ArrowDesignN, TClickAction::FlipLoad},
                {ParamId::ArrowVariableMz, TClickAction::FlipLoad},
                {0, TClickAction::None},
                {ParamId::Reserved10054, TClickAction::None}};
    for (const Row& r : rows) EXPECT_EQ(ClickAction(r.id), r.action) << r.id;
}

TEST(QuickEditorRules, SetupTable) {
    // A plain project; only the four values set below differ from NewProject's.
    TParameters p;
    p.NewProject(); // edges 200, member 300
    p.Geometry->SetPlateWidthY(300);
    p.Geometry->SetAnchorSpacingZ1(150);
    p.Loads->SetPermanentMy(-2500000);
    p.Loads->SetVariableN(4000);
    struct Row {
        int id;
        bool known, load;
        double value;
        int hint;
        const char16_t* unitHint;
        const char16_t* unit;
        double max;
        // Geometry entries check limits with a maximum of 2000 (a spacing 1000). Load entries show
        // the magnitude in kN or kNm with a bracketed unit hint and no limit check; ids without an
        // editor report Known false.
        bool limits;
    } rows[] = {
        // The maxima of the stored values' domains, as the input trees' editors have them.
        {ParamId::EdgeDistanceLeft, true, false, 200, 190001, u"", u"mm", 2000, true},
        {ParamId::EdgeDimensionC2, true, false, 200, 190003, u"", u"mm", 2000, true},
        {ParamId::PlateWidthY, true, false, 300, 90001, u"", u"mm", 2000, true},
        {ParamId::MemberThickness, true, false, 300, 30008, u"", u"mm", 2000, true},
        // A spacing within what the chain leaves.
        {ParamId::SpacingSz1, true, false, 150, 90005, u"", u"mm", 1000, true},
        {ParamId::PermanentMy, true, true, 2.5, 0, u"[kNm]", u"kNm", 0, false},
        {ParamId::VariableN, true, true, 4, 0, u"[kN]", u"kN", 0, false},
        {ParamId::Anchors, false, false, 0, 0, u"", u"", 0, false},
        {ParamId::ArrowDesignN, false, false, 0, 0, u"", u"", 0, false},
    };
    // Each id is set up from the same project, so rows do not depend on one another.
    for (const Row& r : rows) {
        const TQuickEditSetup s = QuickEditSetup(p, r.id);
        EXPECT_EQ(s.Known, r.known) << r.id;
        EXPECT_EQ(s.IsLoad, r.load) << r.id;
        EXPECT_DOUBLE_EQ(s.Value, r.value) << r.id;
        EXPECT_EQ(s.HintId, r.hint) << r.id;
        EXPECT_EQ(s.UnitHint, r.unitHint) << r.id;
        EXPECT_EQ(s.Unit, r.unit) << r.id;
        EXPECT_DOUBLE_EQ(s.MaxValue, r.max) << r.id;
        EXPECT_EQ(s.CheckLimits, r.limits) << r.id;
    }
    // Design values entered: the editor shows the entered design value's magnitude.
    p.Loads->SetDesignValuesEntered(true);
    // Worked: -12500 N is shown as 12.5. QuickEditLoadPosition gives DesignN 1, PermanentMz 12 and
    // VariableMz 18, while an arrow id gives 0.
    p.Loads->SetDesignN(-12500);
    EXPECT_DOUBLE_EQ(QuickEditSetup(p, ParamId::DesignN).Value, 12.5);
    EXPECT_EQ(QuickEditLoadPosition(ParamId::DesignN), 1);
    EXPECT_EQ(QuickEditLoadPosition(ParamId::PermanentMz), 12);
    EXPECT_EQ(QuickEditLoadPosition(ParamId::VariableMz), 18);
    EXPECT_EQ(QuickEditLoadPosition(ParamId::ArrowDesignN), 0);
}
