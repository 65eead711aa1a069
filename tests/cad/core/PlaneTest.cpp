/*
 * Checks how a plane entity draws onto the fixture's GL recorder: the one quad or the per-row
 * triangle strips its style picks, the texture coordinates sent with them, its bounds and top-view
 * hit tests, and depth writes turned off while it draws.
 */
#include "cad/entities/CADPlane.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

class PlaneTest : public ShapesFixture {
protected:
    // Adds a plane centred on at to the fixture's list, so a 4 x 2 plane at the origin spans x
    // -2..2 and y -1..1.
    TPlane_* Add(float w, float h, const TPoint3D& at = Origin3D) {
        auto* p = new TPlane_(1, 1.0, true, ZAxis3D, 0, 0, at, 7, 0, 0, &List, ekPlane, "");
        List.Add(p);
        p->Width = w;
        p->Height = h;
        // Called after Width and Height are set, so that drawing uses the new size.
        p->NotifyChange(p);
        return p;
    }
    // One s,t pair per recorded TexCoord2d call, in call order.
    std::vector<std::vector<double>> TexCoords() const {
        std::vector<std::vector<double>> out;
        for (const TGLRecord& r : GL.All("TexCoord2d")) out.push_back(r.Args);
        return out;
    }
};

TEST_F(PlaneTest, StyleOneIsOneQuadrilateral) {
    TPlane_* p = Add(4, 2);
    p->SetStyle(1);
    Draw(p);
    const auto quads = Primitives(GL_QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (std::vector<std::vector<double>>{{2, 1, 0}, {-2, 1, 0}, {-2, -1, 0}, {2, -1, 0}}));
    const auto t = TexCoords();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0][0], 0.1, 1e-7);
    EXPECT_NEAR(t[0][1], 0.1, 1e-7);
    EXPECT_EQ(t[2], (std::vector<double>{0, 0}));
}

TEST_F(PlaneTest, TiledGridOfTwoByThree) {
    TPlane_* p = Add(4, 6);
    p->XTiles = 2;
    p->YTiles = 3;
    p->SetStyle(2);
    Draw(p);
    const auto strips = Primitives(GL_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 3u); // one strip per row, two quadrilaterals each
    for (const auto& s : strips) EXPECT_EQ(s.size(), 6u);
    // Height 6 over three rows gives rows 2 high: the first strip alternates the row's top y = -1
    // and bottom y = -3 from the left edge.
    EXPECT_EQ(strips[0][0], (std::vector<double>{-2, -1, 0}));
    EXPECT_EQ(strips[0][1], (std::vector<double>{-2, -3, 0}));
    EXPECT_EQ(strips[2][4], (std::vector<double>{2, 3, 0}));
    // Tiled texture: s from the offset over XTiles x XScope.
    const auto t = TexCoords();
    // Three strips of six vertices each.
    ASSERT_EQ(t.size(), 18u);
    EXPECT_NEAR(t[4][0], 0.2, 1e-7);
}

TEST_F(PlaneTest, NewPlaneIsDegenerateAndTestsUseItsCorners) {
    TPlane_* fresh = Add(0, 0);
    // A zero-sized plane puts all four corners on the origin.
    EXPECT_EQ(fresh->Style, 3);
    Draw(fresh);
    const auto quads = Primitives(GL_QUADS);
    ASSERT_EQ(quads.size(), 1u);
    for (const auto& v : quads[0]) EXPECT_EQ(v, (std::vector<double>{0, 0, 0}));
    TPlane_* p = Add(4, 2, {10, 10, 0});
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(p->GetBounds(mx, mn));
    // Width 4 and height 2 about (10, 10) give x 8..12 and y 9..11.
    ExpectPoint(mx, {12, 11, 0});
    ExpectPoint(mn, {8, 9, 0});
    EXPECT_TRUE(p->ContainsPoint(TopPixel(11, 10.5), Top()));
    EXPECT_FALSE(p->ContainsPoint(TopPixel(13, 10), Top()));
    EXPECT_TRUE(p->CrossesRect(Top(), TopPixel(11.5, 9.5), TopPixel(12.5, 10.5)));
    EXPECT_TRUE(p->IsInsideRect(Top(), TopPixel(7, 12), TopPixel(13, 8)));
    p->NoZWrite = 1;
    Draw(p);
    // DepthMask 0 before the plane, then 1 to turn depth writes back on.
    const auto masks = All("DepthMask");
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].Args[0], 0);
    EXPECT_EQ(masks[1].Args[0], 1);
}

} // namespace
