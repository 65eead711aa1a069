// The lens flare on the GL recorder with a scene buffer and camera of its own: the registry, the
// declared defaults, the size of a dynamic flare over time, occlusion and the drawn elements.
#include "cad/entities/CADLensFlare.h"
#include "tests/cad/core/SceneBufferFixture.h"

namespace {

class LensFlareTest : public SceneBufferFixture {
protected:
    TLensFlare_* Add(const TPoint3D& at) {
        auto* f = static_cast<TLensFlare_*>(CreateEntityByClassName("TLensFlare_", &List));
        List.Add(f);
        f->SetPosition(at);
        f->Clock = [this]() { return Now; };
        return f;
    }
    // One frame Dt seconds after the previous one.
    void Frame(TLensFlare_* f, double dt) {
        Now += dt;
        Draw(f);
    }
    double Now = 100;
};

TEST_F(LensFlareTest, MadeByClassNameWithTheDeclaredDefaults) {
    EXPECT_EQ(CreateEntityByClassName("TLensFlare", &List), nullptr);
    EXPECT_EQ(CreateEntityByClassName("", &List), nullptr);
    TLensFlare_* f = Add(Origin3D);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size, 50);
    EXPECT_EQ(f->Seed, 0);
    EXPECT_EQ(f->Squeeze, 1);
    EXPECT_EQ(f->NumStreaks, 4);
    EXPECT_EQ(f->StreakWidth, 2);
    EXPECT_EQ(f->StreakAngle, 0);
    EXPECT_EQ(f->NumSecs, 8);
    EXPECT_EQ(f->Resolution, 64);
    EXPECT_TRUE(f->AutoZTest);
    EXPECT_TRUE(f->Dynamic);
    EXPECT_EQ(f->Elements, feGlow | feRing | feStreaks | feRays | feSecondaries);
    EXPECT_EQ(f->CurrSize, 0);
    // The tables run from 0 to 360 degrees.
    ASSERT_EQ(f->CircleSin.size(), 64u);
    ASSERT_EQ(f->RaySin.size(), 1280u);
    EXPECT_FLOAT_EQ(f->CircleCos.front(), 1);
    EXPECT_NEAR(f->CircleCos.back(), 1, 1e-6);
    EXPECT_NEAR(f->CircleSin.back(), 0, 1e-6);
    EXPECT_NEAR(f->RayCos.back(), 1, 1e-6);
    f->SetResolution(9); // 45 degrees a step
    ASSERT_EQ(f->CircleSin.size(), 9u);
    EXPECT_EQ(f->RaySin.size(), 180u);
    EXPECT_NEAR(f->CircleSin[2], 1, 1e-6);
    EXPECT_NEAR(f->CircleCos[4], -1, 1e-6);
    // The gradients exist with colours of their own; the glow's setter assigns.
    TGLFlareGradient g({0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f});
    f->SetGlowGradient(g);
    EXPECT_EQ(f->GlowGradient.ToColor, g.ToColor);
    EXPECT_NE(f->RingGradient.FromColor, f->StreaksGradient.FromColor);
}

TEST_F(LensFlareTest, DynamicFlareGrowsWhileVisibleAndFadesWhenNot) {
    TLensFlare_* f = Add(Origin3D);
    f->SetAutoZTest(false);
    // The time since the previous frame times 10 x Size: 0.01 s is 5 pixels.
    const struct {
        double dt;
        TPoint3D at;
        float size;
    } frames[] = {
        {0, Origin3D, 0}, // the first frame has no time step
        {0.01, Origin3D, 5},     {0.01, Origin3D, 10}, {0.5, Origin3D, 50}, // at most Size
        {0.01, {500, 0, 0}, 45},                                            // off the screen: it fades
        {0.02, {500, 0, 0}, 35}, {1, {500, 0, 0}, 0},
    };
    for (const auto& fr : frames) {
        f->SetPosition(fr.at);
        Frame(f, fr.dt);
        EXPECT_NEAR(f->CurrSize, fr.size, 1e-4) << fr.dt;
    }
    // A flare that is not dynamic takes its size at once.
    f->Dynamic = false;
    f->SetPosition(Origin3D);
    Frame(f, 0.01);
    EXPECT_EQ(f->CurrSize, 50);
}

TEST_F(LensFlareTest, GlowAndStreaksAroundThePixelOfThePoint) {
    TLensFlare_* f = Add({10, 5, 0}); // 2 pixels a unit: client pixel (120, 40), 20 and 10 off centre
    f->Dynamic = false;
    f->SetAutoZTest(false);
    f->SetElements(feGlow | feStreaks);
    Frame(f, 0.01);
    ASSERT_GE(GL.Find("Translated"), 0);
    EXPECT_EQ(GL.All("Translated")[0].Args, (std::vector<double>{20, 10, 0}));
    // The pixel projection: 2 / width, 2 / height.
    const auto loads = GL.All("LoadMatrixf");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NEAR(loads[1].Args[0], 0.01, 1e-9);
    EXPECT_NEAR(loads[1].Args[5], 0.02, 1e-9);
    GLenum mode = 0;
    const auto glow = GL.Primitive(0, &mode);
    EXPECT_EQ(mode, GLenum(GL_TRIANGLE_FAN));
    ASSERT_EQ(glow.size(), 65u);
    EXPECT_EQ(glow[0], (std::vector<double>{0, 0, 0}));
    EXPECT_NEAR(glow[1][0], 50, 1e-4);
    const auto streaks = GL.Primitive(1, &mode);
    EXPECT_EQ(mode, GLenum(GL_LINES));
    ASSERT_EQ(streaks.size(), 8u);
    EXPECT_NEAR(streaks[1][0], 75, 1e-4); // 1.5 r along the first streak
    EXPECT_NEAR(streaks[3][1], 75, 1e-4); // the second a quarter turn on
    EXPECT_EQ(GL.Count("Begin"), 2);
    EXPECT_EQ(GL.Count("PushAttrib"), GL.Count("PopAttrib"));
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
    EXPECT_EQ(GL.All("LineWidth").back().Args, (std::vector<double>{2})); // the streaks'
    // On a frame buffer of two device pixels to a logical one the streaks keep their width on the
    // screen; the flare keeps its place in logical pixels.
    Rci.DevicePixelRatio = 2;
    Frame(f, 0.01);
    EXPECT_EQ(GL.All("LineWidth").back().Args, (std::vector<double>{4}));
    EXPECT_EQ(GL.All("Translated")[0].Args, (std::vector<double>{20, 10, 0}));
    Rci.DevicePixelRatio = 1;
    // Behind the camera nothing is drawn.
    f->SetPosition({10, 5, 200});
    Frame(f, 0.01);
    EXPECT_EQ(GL.Count("Begin"), 0);
}

TEST_F(LensFlareTest, RandomPartsFollowTheSeed) {
    TLensFlare_* f = Add(Origin3D);
    f->Dynamic = false;
    f->SetAutoZTest(false);
    f->SetElements(feRays | feSecondaries);
    Frame(f, 0.01);
    const auto first = GL.Records;
    Frame(f, 0.01);
    EXPECT_EQ(GL.Records, first); // seeded afresh each frame
    f->SetSeed(7);
    Frame(f, 0.01);
    EXPECT_NE(GL.Records, first);
    // Rays: Resolution x 20 lines no longer than 1.5 r.
    const auto rays = GL.Primitive(0);
    ASSERT_EQ(rays.size(), 2u * 1280u);
    for (size_t i = 1; i < rays.size(); i += 2) EXPECT_LE(std::hypot(rays[i][0], rays[i][1]), 75 + 1e-6);
    EXPECT_EQ(GL.Count("Begin"), 1 + 8); // and eight secondary discs
}

TEST_F(LensFlareTest, OcclusionQueryOfThePreviousFrameHidesTheFlare) {
    TLensFlare_* f = Add(Origin3D);
    GL.OcclusionQueries = true;
    Frame(f, 0);
    EXPECT_EQ(GL.Count("GenQuery"), 1);
    EXPECT_EQ(GL.Count("QuerySamplesPassed"), 0); // no result before the first query
    EXPECT_GE(GL.Find("BeginOcclusionQuery"), 0);
    Frame(f, 0.04);
    EXPECT_EQ(GL.Count("QuerySamplesPassed"), 1);
    EXPECT_TRUE(f->FlareIsNotOccluded);
    EXPECT_NEAR(f->CurrSize, 20, 1e-4);
    GL.SamplesPassed = 0; // a face now hides the point
    Frame(f, 0.01);
    EXPECT_FALSE(f->FlareIsNotOccluded);
    Frame(f, 0.01);
    EXPECT_NEAR(f->CurrSize, 20, 1e-4); // the query result of this frame reaches the next
    Frame(f, 0.01);
    EXPECT_NEAR(f->CurrSize, 15, 1e-4);
    EXPECT_EQ(GL.Count("GenQuery"), 0);
}

TEST_F(LensFlareTest, WithoutQueriesTheDepthBufferDecides) {
    TLensFlare_* f = Add(Origin3D); // 100 units in front of the camera
    f->Dynamic = false;
    // The depth a surface 50 units in front of the camera leaves in the depth buffer.
    const TMatrix4x4 P = Camera.ProjectionMatrix(200, 100);
    const auto depthAt = [&](double distance) {
        const double ze = -distance;
        const double zn = (ze * P.m[2][2] + P.m[3][2]) / (ze * P.m[2][3] + P.m[3][3]);
        return static_cast<float>((zn + 1) / 2);
    };
    struct Row {
        double surface;
        bool notOccluded;
    } rows[] = {{50, false}, {99.5, true}, {150, true}};
    for (const Row& r : rows) {
        GL.Depth = depthAt(r.surface);
        Frame(f, 0.01);
        EXPECT_EQ(GL.Count("ReadDepth"), 1);
        EXPECT_EQ(f->FlareIsNotOccluded, r.notOccluded) << r.surface;
    }
    EXPECT_EQ(GL.All("ReadDepth")[0].Args, (std::vector<double>{100, 50}));
    // Two device pixels to a logical one: the depth is read where the flare's point is drawn.
    Rci.DevicePixelRatio = 2;
    Frame(f, 0.01);
    EXPECT_EQ(GL.All("ReadDepth").back().Args, (std::vector<double>{200, 100}));
}

TEST_F(LensFlareTest, RaysArePreRenderedOnceIntoATexture) {
    struct Row {
        int32_t size, max, side;
    } rows[] = {{50, 1024, 128}, {40, 1024, 64}, {64, 1024, 128}, {100, 128, 128}, {1, 1024, 2}};
    for (const Row& r : rows) EXPECT_EQ(TLensFlare_::RaysTextureSide(r.size, r.max), r.side) << r.size;
    auto point = std::make_unique<TGLRenderPoint>();
    TLensFlare_* f = Add(Origin3D);
    f->SetPreRenderPoint(point.get());
    EXPECT_EQ(point->Count(), 1);
    GL.Clear();
    point->Render(Rci);
    ASSERT_NE(f->RaysTexture, 0u);
    EXPECT_EQ(GL.All("CopyTexImage2D").at(0).Args, (std::vector<double>{2, 2, 128, 128}));
    // The black square of side + 4 under the rays, which come from its centre.
    EXPECT_EQ(GL.Primitive(0).at(2), (std::vector<double>{132, 132, 0}));
    EXPECT_EQ(GL.All("Translated").at(0).Args, (std::vector<double>{66, 66, 0}));
    EXPECT_EQ(GL.Primitive(1).size(), 2u * 1280u);
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
    GL.Clear();
    point->Render(Rci); // once only
    EXPECT_EQ(GL.Count("GenTexture"), 0);
    // The rays are drawn one unit a device pixel, where the texture copies them from: on a frame
    // buffer of two device pixels to a logical one the projection spans twice as many units.
    for (const double ratio : {1.0, 2.0}) {
        auto again = std::make_unique<TGLRenderPoint>();
        TLensFlare_* g = Add(Origin3D);
        g->SetPreRenderPoint(again.get());
        GL.Clear();
        Rci.DevicePixelRatio = ratio;
        again->Render(Rci);
        const std::vector<double> ortho = GL.All("LoadMatrixf").at(0).Args;
        EXPECT_FLOAT_EQ(static_cast<float>(ortho.at(0)), static_cast<float>(2 / (200 * ratio))) << ratio;
        EXPECT_FLOAT_EQ(static_cast<float>(ortho.at(5)), static_cast<float>(2 / (100 * ratio))) << ratio;
        EXPECT_EQ(GL.All("CopyTexImage2D").at(0).Args, (std::vector<double>{2, 2, 128, 128})) << ratio;
        g->SetPreRenderPoint(nullptr);
    }
    Rci.DevicePixelRatio = 1;
    // The frame shows the texture in place of the rays.
    f->Dynamic = false;
    f->SetAutoZTest(false);
    f->SetElements(feRays);
    Frame(f, 0.01);
    EXPECT_EQ(GL.Count("Begin"), 1);
    EXPECT_EQ(GL.Primitive(0).size(), 4u);
    EXPECT_EQ(GL.Primitive(0).at(2), (std::vector<double>{50, 50, 0}));
    // A point that goes away lets the flare know; a flare that goes away leaves the point.
    point.reset();
    EXPECT_EQ(f->PreRenderPoint, nullptr);
    TGLRenderPoint other;
    f->SetPreRenderPoint(&other);
    List.Delete(f, true);
    EXPECT_EQ(other.Count(), 0);
}

} // namespace
