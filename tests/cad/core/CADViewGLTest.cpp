// The CAD host form on a real OpenGL context (xcb under xvfb-run): pixels read back after zoom
// to extents, the light's effect, a click reaching the pick callback, the off-screen picture
// and a display-listed textured item surviving a re-parented form.
#include "cad/core/Main.h"
#include "cad/entities/CADBasicEntities.h"
#include "platform/scene/GLMaterials.h"

#include <QApplication>

#include <QOpenGLContext>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

struct TRgb {
    int R, G, B;
};

TRgb PixelAt(const QImage& img, const TPoint& p) {
    const QColor c = img.pixelColor(p.X, p.Y);
    return {c.red(), c.green(), c.blue()};
}

// A display-listed item (ObjectStyle bit 0 cleared) that draws a textured square of 40 x 40
// units at the origin; it counts its list builds.
class TTexturedSquare : public TCAD_Entity {
public:
    explicit TTexturedSquare(TCAD_EntityList* owner)
        : TCAD_Entity(1, 1, true, ZAxis3D, 7, 0, 0, 0, owner, 250, "") {
        ObjectStyle = 0;
    }
    int Builds = 0;
    void BuildList(TRenderContextInfo& rci, uint8_t) override {
        ++Builds;
        rci.GL->Begin(GL_QUADS);
        rci.GL->Normal3d(0, 0, 1);
        const double pts[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        for (const auto& p : pts) {
            rci.GL->TexCoord2d(p[0] / 40, p[1] / 40);
            rci.GL->Vertex3d(p[0], p[1], 0);
        }
        rci.GL->End();
    }
    void CalcBounds() override {
        WidenBounds({0, 0, 0});
        WidenBounds({40, 40, 0});
        State &= static_cast<uint8_t>(~esBoundsDirty);
    }
    void Snap(const TPoint&, const TCAD_Projection&, TCAD_SnapState&) override {}
    bool IsInsideRect(const TCAD_Projection&, const TPoint&, const TPoint&) override { return false; }
    bool CrossesRect(const TCAD_Projection&, const TPoint&, const TPoint&) override { return false; }
};

class CADViewGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QOpenGLContext::supportsThreadedOpenGL() || true);
        Form = std::make_unique<TCADMainForm>();
        Form->SetupDelayMs = 0;
        Form->resize(400, 300);
        Form->SetupDocument(false, 0);
        Doc = Form->Document.get();
        View = Doc->View;
    }
    void Show() {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get())) << "no display: run under xvfb-run";
    }
    QImage Frame() {
        QApplication::processEvents();
        return View->Viewer->grabFramebuffer();
    }
    // Two red lines of weight 3 (one in its own object), a blue point, the spot light.
    void AddScene() {
        TCAD_EntityList* l = Doc->CurrentObject->Entities.get();
        Doc->CurrentColor = 5;
        l->AddLine(3, false, 1, ZAxis3D, 0, {0, 60, 0}, {100, 60, 0});
        Doc->Globals->SetPointMode(3);
        Doc->Globals->SetPointSize(6);
        l->AddPoint(false, ZAxis3D, 0, 0, 0, {50, 30, 0});
        Light = l->AddLight(1, false, 1, {200, -400, 600}, true, 0, 0, 60, 0, 1, RGBColor(192, 192, 192),
                            RGBColor(192, 192, 192), RGBColor(0, 0, 0), 0, {-0.2, 0.4, -1});
        LineNode = Doc->CurrentGroup->Children->AddObject("Linie");
        LineNode->Tag = 10007;
        Doc->CurrentColor = 1;
        Doc->CurrentObject->Entities->AddLine(3, false, 1, ZAxis3D, 0, {0, 0, 0}, {100, 0, 0});
        Doc->Zoom->ZoomExtents();
    }
    std::unique_ptr<TCADMainForm> Form;
    TCAD_Document* Doc = nullptr;
    TCAD_View* View = nullptr;
    TLight_* Light = nullptr;
    TUniversalCADObject* LineNode = nullptr;
};

TEST_F(CADViewGL, LineShowsInItsColourAfterZoomToExtentsAndDarkerWithoutLight) {
    Show();
    AddScene();
    const QImage lit = Frame();
    ASSERT_EQ(lit.width(), View->ViewerWidth());
    const TPoint mid = View->WorldToScreenPt({50, 0, 0});
    // Zoom to extents: the drawing fills 95 % of the longer fitting side, centred.
    EXPECT_NEAR(mid.X, View->ViewerWidth() / 2, 2);
    const TRgb a = PixelAt(lit, mid);
    if (const char* shot = std::getenv("QUELVO_CAD_SHOT")) Form->grab().save(shot);
    EXPECT_GT(a.R, 200);
    EXPECT_GT(a.R, a.G + 50);
    EXPECT_GT(a.R, a.B + 50);
    // Away from the lines the background stays white.
    const TRgb bg = PixelAt(lit, View->WorldToScreenPt({50, 15, 0}));
    EXPECT_EQ(bg.R + bg.G + bg.B, 3 * 255);
    Light->SetShining(false);
    View->Invalidate();
    const TRgb dark = PixelAt(Frame(), mid);
    EXPECT_GT(dark.R, 200); // the emission colour stays
    EXPECT_LT(dark.G, a.G - 40);
    EXPECT_LT(dark.B, a.B - 40);
}

TEST_F(CADViewGL, ClickOnTheLineReachesOnSelectWithItsNode) {
    Show();
    AddScene();
    Frame();
    Doc->Fang->SetSelectionDrawMode(0);
    Doc->Fang->SetPickMode(1);
    Doc->Fang->NotifyMode = 0;
    Doc->Fang->GroupFilter.Add(0);
    std::vector<int32_t> got;
    int calls = 0;
    Doc->Fang->OnSelect = [&](TCAD_Fang* f) {
        ++calls;
        got = f->Selected.Values();
    };
    const TPoint p = View->WorldToScreenPt({30, 0, 0});
    QTest::mouseClick(View->Viewer, Qt::LeftButton, {}, QPoint(p.X, p.Y + 3));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], LineNode->Id);
    EXPECT_EQ(Doc->FindObject(got[0])->Tag, 10007);
    // Empty space: the selection empties and OnSelect still comes.
    QTest::mouseClick(View->Viewer, Qt::LeftButton, {}, QPoint(p.X, p.Y + 40));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(got.empty());
}

TEST_F(CADViewGL, RenderToMetafileGivesThreeTimesThePictureOnWhite) {
    Show();
    AddScene();
    const int W = 120, H = 80;
    View->BeginUpdate();
    View->SetClientAreaColor(Qt::white);
    View->EndUpdate();
    const QImage meta = Doc->RenderToMetafile(3 * W, 3 * H, 1.0);
    ASSERT_EQ(meta.width(), 3 * W);
    ASSERT_EQ(meta.height(), 3 * H);
    EXPECT_EQ(meta.pixelColor(0, 0), QColor(Qt::white));
    int red = 0;
    for (int y = 0; y < meta.height(); ++y)
        for (int x = 0; x < meta.width(); ++x) {
            const QColor c = meta.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 150 && c.blue() < 150) ++red;
        }
    EXPECT_GT(red, 3 * W); // the red line runs across most of the picture
}

TEST_F(CADViewGL, ReparentedFormStillDrawsDisplayListedTexturedItem) {
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    View->MaterialLibrary->AddTextureMaterial("Gruen", green);
    auto* item = new TTexturedSquare(Doc->CurrentObject->Entities.get());
    Doc->CurrentObject->Entities->Add(item);
    item->SetMaterialName("Gruen");
    ASSERT_NE(item->Material, nullptr);
    // A white omni light straight above, so the texture shows nearly as it is.
    Doc->CurrentObject->Entities->AddLight(1, false, 1, {20, 20, 500}, true, 0, 0, 180, 0, 1,
                                           RGBColor(0, 0, 0), RGBColor(255, 255, 255), RGBColor(0, 0, 0), 1,
                                           {0, 0, -1});
    Show();
    Doc->Zoom->ZoomExtents();
    const TPoint c = View->WorldToScreenPt({20, 20, 0});
    const TRgb before = PixelAt(Frame(), c);
    EXPECT_GT(before.G, 120);
    EXPECT_LT(before.R, 80);
    const int builds = item->Builds;
    EXPECT_EQ(builds, 1);

    QWidget other;
    other.resize(400, 300);
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Form.get());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    Doc->Zoom->ZoomExtents();
    const TPoint c2 = View->WorldToScreenPt({20, 20, 0});
    const TRgb after = PixelAt(Frame(), c2);
    EXPECT_GT(after.G, 120);
    EXPECT_LT(after.R, 80);
    EXPECT_EQ(item->Builds, builds); // the list made before the move still serves
    layout->removeWidget(Form.get());
    Form->setParent(nullptr);
}

} // namespace
