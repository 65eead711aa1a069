// Viewports, shadow planes and lens flares on real OpenGL (xcb under xvfb-run): pixels read
// back from a host form.
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLensFlare.h"
#include "cad/entities/CADPlane.h"
#include "cad/entities/CADViewport.h"
#include "platform/scene/GLMaterials.h"
#include "tests/cad/core/CadGLFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SceneEffectsGL : public CadGLFixture {
protected:
    TCAD_EntityList* Node(const std::string& name) {
        return Doc->CurrentGroup->Children->AddObject(name)->Entities.get();
    }
    // A filled face in the plane z of the rectangle (x0, y0)-(x1, y1).
    T3DFace_* Face(TCAD_EntityList* l, double x0, double y0, double x1, double y1, double z, int16_t color) {
        auto* f = new T3DFace_(1, 1.0, true, ZAxis3D, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, 0,
                               color, 0, 0, l, ek3DFace, "");
        l->Add(f);
        f->SetDrawFlags(3); // both faces filled
        return f;
    }
    static int Brightness(const QColor& c) { return c.red() + c.green() + c.blue(); }
    // A viewport on the paper, a window of 60 x 40 at scale 1 showing the model around (250, 0);
    // boundary: the handle of the entity that clips it (none: its rectangle).
    TViewport_* Viewport(TCAD_EntityList* paper, const std::string& boundary = {}) {
        auto* v = new TViewport_(1, 1.0, true, ZAxis3D, 3, 0, 0, paper, ekViewport, "", "Layout1");
        paper->Add(v);
        v->Width = 60;
        v->Height = 40;
        v->ViewHeight = 40;
        v->ViewCenter = {250, 0};
        v->BoundaryHandle = boundary;
        v->NotifyChange(v);
        return v;
    }
};

// The model: a red square of 200 at (250, 0); the viewport shows it at (0, 0) in a window of
// 60 x 40 at scale 1.
TEST_F(SceneEffectsGL, RectangularViewportShowsTheModelOnlyInsideItsFrame) {
    Face(Node("Model"), 150, -100, 350, 100, 0, 1);
    Viewport(Node("Paper"));
    Doc->Zoom->ZoomExtents();
    const QImage img = Frame("QUELVO_VIEWPORT_SHOT");
    ASSERT_FALSE(img.isNull());
    const QColor background = img.pixelColor(2, 2);
    const QColor red = At(img, {250, 50, 0}); // the model drawn directly
    EXPECT_GT(red.red(), red.blue() + 60) << red.name().toStdString();
    EXPECT_EQ(At(img, {0, 0, 0}), red);
    EXPECT_EQ(At(img, {-25, 15, 0}), red);
    for (const TPoint3D& outside :
         {TPoint3D{0, 30, 0}, TPoint3D{-40, 0, 0}, TPoint3D{0, -35, 0}, TPoint3D{60, 0, 0}})
        EXPECT_EQ(At(img, outside), background) << outside.x << " " << outside.y;
    // The frame is drawn over it, in the viewport's colour (green).
    const TPoint edge = View->WorldToScreenPt({30, 0, 0});
    bool green = false;
    for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = img.pixelColor(edge.X + dx, edge.Y);
        green = green || (c.green() > c.red() + 60);
    }
    EXPECT_TRUE(green);
}

TEST_F(SceneEffectsGL, CircularViewportShowsTheModelOnlyInsideTheCircle) {
    Face(Node("Model"), 150, -100, 350, 100, 0, 1);
    // The boundary lives on the paper, not in the drawn tree.
    auto space = std::make_unique<TCAD_PaperSpace>(Doc);
    TCAD_Entity* circle = space->Entities->AddCircle(1, false, 1.0, ZAxis3D, 0, 0, {0, 0, 0}, 15);
    Doc->PaperSpaces->Items.push_back(std::move(space));
    TViewport_* v = Viewport(Node("Paper"), circle->Handle);
    ASSERT_EQ(v->FindBoundary(), circle);
    Doc->Zoom->ZoomExtents();
    const QImage img = Frame("QUELVO_CIRCLE_VIEWPORT_SHOT");
    const QColor background = img.pixelColor(2, 2);
    const QColor red = At(img, {250, 50, 0});
    EXPECT_EQ(At(img, {0, 0, 0}), red);
    EXPECT_EQ(At(img, {10, 0, 0}), red);
    EXPECT_EQ(At(img, {0, -10, 0}), red);
    // Inside the rectangle but outside the circle: nothing, and no frame of its own.
    EXPECT_EQ(At(img, {0, 18, 0}), background);
    EXPECT_EQ(At(img, {25, 15, 0}), background);
    EXPECT_EQ(At(img, {30, 0, 0}), background);
}

// A blue plane from x = -100 to 70 receives the shadows of two squares raised to z = 20 from a
// light at (-200, 0, 100): a point (x, y, 20) falls on (1.25 x + 50, 1.25 y). The first square
// (x -10..10) falls on 37.5..62.5, the second (x 0..20) on 50..75, which leaves the plane at 70.
TEST_F(SceneEffectsGL, ShadowPlaneDarkensItsPixelsOnceAndNothingElse) {
    View->SetClientAreaColor(Qt::white);
    TCAD_EntityList* floor = Node("Floor");
    auto* p = new TShadowPlane_(1, 1.0, true, ZAxis3D, 0, 0, {-15, 0, 0}, 5, 0, 0, floor, ekShadowPlane, "");
    floor->Add(p);
    p->Width = 170;
    p->Height = 100;
    p->ShadowColor = {0, 0, 0, 0.5f};
    p->NotifyChange(p);
    TUniversalCADObject* casters = Doc->CurrentGroup->Children->AddObject("Casters");
    Face(casters->Entities.get(), -10, -10, 10, 10, 20, 2);
    Face(casters->Entities.get(), 0, -10, 20, 10, 20, 2);
    p->ShadowCasters = casters;
    p->ShadowLight =
        floor->AddLight(1, true, 1.0, {-200, 0, 100}, false, 0, 0, 180, 0, 1, 0, 0xFFFFFF, 0, 1, {0, 0, -1});
    Doc->Zoom->ZoomExtents();
    const QImage img = Frame("QUELVO_SHADOW_SHOT");
    const QColor background = img.pixelColor(2, 2);
    const QColor plane = At(img, {-60, 30, 0});
    const QColor one = At(img, {42, 0, 0});  // the first square's shadow only
    const QColor both = At(img, {56, 0, 0}); // both shadows
    const QColor two = At(img, {66, 0, 0});  // the second square's only
    EXPECT_NE(plane, background);
    EXPECT_LT(Brightness(one), Brightness(plane) - 40)
        << one.name().toStdString() << plane.name().toStdString();
    EXPECT_EQ(both, one) << both.name().toStdString();
    EXPECT_EQ(two, one);
    // Beyond the plane the shadow does not fall; nor on the plane away from the squares.
    EXPECT_EQ(At(img, {73, 0, 0}), background);
    EXPECT_EQ(At(img, {42, 30, 0}), plane);
    // Seen from behind (the plane turned over) neither plane nor shadow is drawn.
    p->SetExtrusion({0, 0, -1});
    const QImage behind = Frame();
    EXPECT_EQ(At(behind, {-60, 30, 0}), behind.pixelColor(2, 2));
    EXPECT_EQ(At(behind, {42, 0, 0}), behind.pixelColor(2, 2));
}

TEST_F(SceneEffectsGL, FlareGlowsAtItsPointUntilAFaceHidesIt) {
    View->SetClientAreaColor(Qt::black);
    T3DFace_* cover = Face(Node("Cover"), -100, -100, 100, 100, 10, 5); // drawn before the flare
    cover->SetVisible(false);
    TCAD_EntityList* l = Node("Flare");
    auto* f = static_cast<TLensFlare_*>(CreateEntityByClassName("TLensFlare_", l));
    ASSERT_NE(f, nullptr);
    l->Add(f);
    double now = 0;
    f->Clock = [&now]() { return now += 1; }; // a second a frame: full size after one step
    f->SetElements(feGlow);
    l->AddPoint(false, ZAxis3D, 1.0, 0, 0, {-150, -150, 0});
    l->AddPoint(false, ZAxis3D, 1.0, 0, 0, {150, 150, 0});
    Doc->Zoom->ZoomExtents();
    QImage img;
    for (int i = 0; i < 3; ++i) img = Frame();
    if (const char* shot = std::getenv("QUELVO_FLARE_SHOT")) img.save(shot);
    const QColor glow = At(img, {0, 0, 0});
    EXPECT_GT(Brightness(glow), 150) << glow.name().toStdString();
    EXPECT_EQ(Brightness(At(img, {140, -140, 0})), 0);
    cover->SetVisible(true);
    for (int i = 0; i < 3; ++i) img = Frame();
    EXPECT_FALSE(f->FlareIsNotOccluded);
    EXPECT_EQ(f->CurrSize, 0);
    EXPECT_EQ(At(img, {0, 0, 0}), At(img, {90, 90, 0})); // the face only
}

TEST_F(SceneEffectsGL, PreRenderedRaysShowAroundTheFlare) {
    View->SetClientAreaColor(Qt::black);
    TCAD_EntityList* l = Node("Flare");
    auto* f = static_cast<TLensFlare_*>(CreateEntityByClassName("TLensFlare_", l));
    l->Add(f);
    f->Dynamic = false;
    f->SetElements(feRays);
    TGLRenderPoint point;
    f->SetPreRenderPoint(&point);
    View->Viewer->Buffer.OnBeforeRender = [&point](TRenderContextInfo& rci) { point.Render(rci); };
    l->AddPoint(false, ZAxis3D, 1.0, 0, 0, {-150, -150, 0});
    l->AddPoint(false, ZAxis3D, 1.0, 0, 0, {150, 150, 0});
    Doc->Zoom->ZoomExtents();
    QImage img;
    for (int i = 0; i < 2; ++i) img = Frame();
    if (const char* shot = std::getenv("QUELVO_RAYS_SHOT")) img.save(shot);
    ASSERT_NE(f->RaysTexture, 0u);
    // The texture, not a plain quad: bright where the rays crowd at the centre, dark at the
    // quad's corners (50 pixels off the centre each way), where few reach.
    const TPoint c = View->WorldToScreenPt(Origin3D);
    EXPECT_GT(Brightness(img.pixelColor(c.X, c.Y)), 150);
    EXPECT_LT(Brightness(img.pixelColor(c.X + 48, c.Y + 48)), 60);
    EXPECT_LT(Brightness(img.pixelColor(c.X - 48, c.Y - 48)), 60);
    EXPECT_EQ(Brightness(img.pixelColor(5, 5)), 0); // the texture's black square is not left behind
    View->Viewer->Buffer.OnBeforeRender = nullptr;
}

// A material name found only among the program's own resources binds a texture material of
// the view's library; a name found nowhere binds nothing.
TEST_F(SceneEffectsGL, MaterialFromTheProgramsOwnResources) {
    T3DFace_* f = Face(Node("Textured"), 0, 0, 10, 10, 0, 7);
    f->SetMaterialName("Slate");
    ASSERT_NE(f->Material, nullptr);
    EXPECT_EQ(f->MaterialLibrary, Doc->GetMaterialLibrary());
    EXPECT_EQ(f->Material->Texture.size(), QSize(3, 1));
    EXPECT_EQ(Doc->GetMaterialLibrary()->LibMaterialByName("Slate"), f->Material);
    f->SetMaterialName("slate");
    EXPECT_EQ(f->Material, nullptr);
    EXPECT_EQ(f->MaterialName, "slate");
}

} // namespace
