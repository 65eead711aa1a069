// The shadow plane on the GL recorder, with a scene buffer and camera of its own (no window):
// the side it is seen from, the stencil and scissor set-up, the squash onto the plane, and the
// shadow matrix itself.
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADPlane.h"
#include "platform/scene/GLShadows.h"
#include "tests/cad/core/SceneBufferFixture.h"

namespace {

class ShadowPlaneTest : public SceneBufferFixture {
protected:
    TShadowPlane_* Add(float w, float h, TCAD_EntityList* list = nullptr) {
        TCAD_EntityList* l = list ? list : &List;
        auto* p = new TShadowPlane_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 7, 0, 0, l, ekShadowPlane, "");
        l->Add(p);
        p->Width = w;
        p->Height = h;
        p->NotifyChange(p);
        return p;
    }
    TLight_* Light(const TPoint3D& at, uint8_t style) {
        return List.AddLight(1, false, 1.0, at, true, 0, 0, 180, 0, 1, 0, 0xFFFFFF, 0, style, {0, 0, -1});
    }
    TCAD_EntityList* Casters() {
        if (!FCasters) FCasters = Doc.CurrentGroup->Children->AddObject("Casters")->Entities.get();
        return FCasters;
    }
    int32_t Index(const std::string& name, std::vector<double> args = {}, int32_t from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < GL.Records.size(); ++i) {
            const TGLRecord& r = GL.Records[i];
            if (r.Name != name || r.Args.size() < args.size()) continue;
            if (std::equal(args.begin(), args.end(), r.Args.begin())) return static_cast<int32_t>(i);
        }
        return -1;
    }
    TCAD_EntityList* FCasters = nullptr;
};

TEST(ShadowMatrix, SquashesPointsOntoThePlaneAlongTheLight) {
    struct Row {
        TPoint3D planePoint, normal;
        TVector4f light;
        TPoint3D point, shadow;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 10, 1}, {1, 0, 5}, {2, 0, 0}},   // halfway up: twice as far out
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 10, 1}, {3, -4, 0}, {3, -4, 0}}, // on the plane: stays
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 1, 0}, {3, 4, 5}, {3, 4, 0}},    // light at infinity above
        {{0, 0, 2}, {0, 0, 1}, {0, 0, 10, 1}, {1, 1, 6}, {2, 2, 2}},   // plane raised to z = 2
        {{5, 0, 0}, {1, 0, 0}, {10, 0, 0, 1}, {7.5, 1, 2}, {5, 2, 4}}, // a wall x = 5
        {{0, 0, 0}, {0, 0, -1}, {0, 0, 10, 1}, {1, 0, 5}, {2, 0, 0}},  // the normal's sign is free
    };
    for (const Row& r : rows) {
        const TMatrix4x4 m = MakeShadowMatrix(r.planePoint, r.normal, r.light);
        const double p[4] = {r.point.x, r.point.y, r.point.z, 1};
        double q[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) q[c] += p[k] * m.m[k][c];
        ASSERT_NE(q[3], 0);
        ExpectPoint({q[0] / q[3], q[1] / q[3], q[2] / q[3]}, r.shadow, 1e-9);
    }
}

TEST_F(ShadowPlaneTest, DefaultsAndScreenRectangle) {
    TShadowPlane_* p = Add(20, 10);
    EXPECT_EQ(p->ShadowOptions, 3);
    EXPECT_EQ(p->ShadowColor, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 0.3f}));
    EXPECT_EQ(p->ShadowLight, nullptr);
    EXPECT_EQ(p->ShadowCasters, nullptr);
    EXPECT_EQ(p->Style, 3);
    // Orthogonal camera, 200 x 100 pixels: the longer side spans 100 units, 2 pixels a unit.
    EXPECT_EQ(p->GetScreenRect(Rci), (TScreenRect{80, 40, 120, 60}));
    TRenderContextInfo bare(&GL);
    EXPECT_EQ(p->GetScreenRect(bare), TScreenRect{});
}

TEST_F(ShadowPlaneTest, SeenFromBehindDrawsNothing) {
    TShadowPlane_* p = Add(20, 10);
    p->ShadowLight = Light({0, 0, 50}, 1);
    Casters()->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 5}, {1, 0, 5});
    Camera.Position = {0, 0, -100, 1};
    Draw(p);
    EXPECT_EQ(GL.Names(), "PushMatrix PopMatrix");
    Camera.Position = {0, 0, 100, 1};
    Draw(p);
    EXPECT_GE(Index("Begin", {GL_QUADS}), 0);
}

TEST_F(ShadowPlaneTest, WithoutLightThePlaneWritesTheStencilOnly) {
    TShadowPlane_* p = Add(20, 10);
    Casters()->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 5}, {1, 0, 5});
    Draw(p);
    const int32_t scissor = Index("Scissor", {79, 39, 42, 22}); // grown by a pixel
    ASSERT_GE(scissor, 0);
    EXPECT_LT(scissor, Index("Enable", {GL_SCISSOR_TEST}));
    EXPECT_LT(Index("Clear", {GL_STENCIL_BUFFER_BIT}), Index("Begin", {GL_QUADS}));
    EXPECT_GE(Index("StencilFunc", {GL_ALWAYS, 1, 1}), 0);
    EXPECT_EQ(Index("StencilFunc", {GL_EQUAL, 1, 1}), -1);
    EXPECT_EQ(Index("Vertex3d", {1, 0, 5}), -1); // no casters drawn
    EXPECT_EQ(GL.Count("PushAttrib"), GL.Count("PopAttrib"));
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
    // On a frame buffer of two device pixels to a logical one, the box covers the same part of it.
    Rci.DevicePixelRatio = 2;
    Draw(p);
    EXPECT_GE(Index("Scissor", {158, 78, 84, 44}), 0);
    Rci.DevicePixelRatio = 1;
    // Options 0: neither scissor nor stencil.
    p->ShadowOptions = 0;
    Draw(p);
    EXPECT_EQ(GL.Count("Scissor"), 0);
    EXPECT_EQ(GL.Count("StencilFunc"), 0);
}

TEST_F(ShadowPlaneTest, CastersAreSquashedOntoThePlaneOnceInTheShadowColour) {
    TShadowPlane_* p = Add(20, 10, Casters()); // among its own casters
    p->ShadowLight = Light({0, 0, 10}, 1);
    Casters()->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 0, 5}, {2, 0, 5});
    int before = 0, after = 0;
    p->OnBeforeShadows = [&](TPersistent* s) { before += s == p; };
    p->OnAfterShadows = [&](TPersistent* s) { after += s == p; };
    const auto cameraView = Buffer.ModelViewMatrix();
    Draw(p);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(GL.Count("Begin"), GL.Count("End"));
    EXPECT_EQ(GL.Count("TessPolygon"), 0);
    // The plane once (its own nested draw as a caster does nothing), the caster once.
    int quads = 0;
    for (const TGLRecord& r : GL.All("Begin")) quads += r.Args[0] == GL_QUADS;
    EXPECT_EQ(quads, 1);
    const int32_t color = Index("Color4f");
    ASSERT_GE(color, 0);
    EXPECT_NEAR(GL.Records[color].Args[3], 0.3, 1e-7);
    const int32_t blend = Index("BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    const int32_t equal = Index("StencilFunc", {GL_EQUAL, 1, 1});
    const int32_t zero = Index("StencilOp", {GL_KEEP, GL_KEEP, GL_ZERO});
    const int32_t caster = Index("Vertex3d", {1, 0, 5});
    ASSERT_GE(caster, 0);
    EXPECT_LT(Index("Enable", {GL_BLEND}), caster);
    EXPECT_LT(blend, caster);
    EXPECT_LT(equal, caster);
    EXPECT_LT(zero, caster);
    EXPECT_LT(Index("PolygonOffset", {-1, -1}), caster);
    EXPECT_LT(Index("Disable", {GL_LIGHTING}), caster);
    // No material or colour of the caster's own between the shadow colour and the caster, and
    // blending stays on.
    EXPECT_EQ(Index("Materialfv", {}, color), -1);
    EXPECT_EQ(Index("Disable", {GL_BLEND}, color), -1);
    // The matrix under which the caster is drawn ends with the shadow matrix: (1, 0, 5) from a
    // light at (0, 0, 10) lands on (2, 0, 0).
    int32_t last = -1;
    for (int32_t i = 0; i < caster; ++i)
        if (GL.Records[static_cast<size_t>(i)].Name == "MultMatrixf") last = i;
    ASSERT_GE(last, 0);
    const auto& a = GL.Records[static_cast<size_t>(last)].Args;
    double q[4] = {0, 0, 0, 0};
    const double pt[4] = {1, 0, 5, 1};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) q[c] += pt[k] * a[static_cast<size_t>(k * 4 + c)];
    ExpectPoint({q[0] / q[3], q[1] / q[3], q[2] / q[3]}, {2, 0, 0}, 1e-5);
    EXPECT_EQ(GL.Count("GetModelViewMatrix"), 1);
    EXPECT_EQ(Buffer.ModelViewMatrix(), cameraView); // the pushed squash is popped again
    EXPECT_FALSE(Rci.IgnoreMaterials);
    EXPECT_FALSE(Rci.ProxySubObject);
    EXPECT_EQ(p->Rendering, 0u);
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
    EXPECT_EQ(GL.Count("PushMatrix"), GL.Count("PopMatrix"));
}

TEST_F(ShadowPlaneTest, ParallelLightAndCopies) {
    TShadowPlane_* p = Add(20, 10);
    TLight_* sun = Light({0, 0, 1}, 2);
    p->ShadowLight = sun;
    const TVector4f far = p->LightPoint();
    EXPECT_FLOAT_EQ(far.Z, 1e10f);
    EXPECT_FLOAT_EQ(far.W, 1.0f);
    p->ShadowColor = {0, 0, 0, 0.5f};
    p->ShadowOptions = soStencil | soIgnoreDepth;
    auto* c = static_cast<TShadowPlane_*>(List.CreateEntity(ekShadowPlane));
    c->AssignEntity(p);
    EXPECT_EQ(c->ShadowLight, sun);
    EXPECT_EQ(c->ShadowColor, p->ShadowColor);
    EXPECT_EQ(c->ShadowOptions, p->ShadowOptions);
    EXPECT_EQ(c->Width, 20);
}

} // namespace
