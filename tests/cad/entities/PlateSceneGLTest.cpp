// The plate-like scene on real OpenGL (xcb under xvfb-run): pixels read back where the plate, a
// hole and the label are, and clicks picking the plate's wall, the label and a hole.
#include "tests/cad/entities/PlateSceneSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class PlateSceneGL : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TCADMainForm>();
        Form->SetupDelayMs = 0;
        Form->resize(800, 600);
        Form->SetupDocument(false, 0);
        Doc = Form->Document.get();
        View = Doc->View;
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get())) << "no display: run under xvfb-run";
        Scene = BuildPlateScene(Doc);
        // The plate drawing's view: turned -7 degrees, then pitched 35 degrees; zoomed to extents.
        View->SetRotation(1, -7);
        View->SetRotation(0, 35);
        Doc->Zoom->ZoomExtents();
    }
    QImage Frame() {
        View->Invalidate();
        QApplication::processEvents();
        return View->Viewer->grabFramebuffer();
    }
    QColor At(const QImage& img, const TPoint3D& p) {
        const TPoint s = View->WorldToScreenPt(p);
        return img.pixelColor(s.X, s.Y);
    }
    std::vector<int32_t> PickAt(const TPoint& p) {
        TIntegerList ids;
        Doc->Fang->IdsAt(p.X, p.Y, ids);
        return ids.Values();
    }
    std::unique_ptr<TCADMainForm> Form;
    TCAD_Document* Doc = nullptr;
    TCAD_View* View = nullptr;
    TPlateScene Scene;
};

bool IsDark(const QColor& c) {
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

TEST_F(PlateSceneGL, PlateHolesAndLabelShowWhereTheyAre) {
    const QImage img = Frame();
    ASSERT_FALSE(img.isNull());
    if (const char* shot = std::getenv("QUELVO_PLATE_SHOT")) img.save(shot);
    // The plate's top between the holes in its colour (ACI 5, blue), lit.
    const QColor plate = At(img, {-60, 0, TPlateScene::Thickness});
    EXPECT_GT(plate.blue(), plate.red() + 60) << plate.name().toStdString();
    EXPECT_GT(plate.blue(), plate.green() + 60) << plate.name().toStdString();
    // A hole shows the hole's colour (ACI 30, orange), not the plate's.
    const TPoint3D& h = Scene.HoleCentres[2];
    const QColor hole = At(img, {h.x, h.y, TPlateScene::Thickness});
    EXPECT_GT(hole.red(), hole.blue() + 60) << hole.name().toStdString();
    // The label: dark pixels inside its computed box, none in a band around it.
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(Scene.Text->GetBounds(mx, mn));
    ASSERT_EQ(Scene.Text->Corners.size(), 4u);
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    for (const TPoint3D& c : Scene.Text->Corners) {
        const TPoint s = View->WorldToScreenPt(c);
        x0 = std::min(x0, s.X);
        y0 = std::min(y0, s.Y);
        x1 = std::max(x1, s.X);
        y1 = std::max(y1, s.Y);
    }
    ASSERT_GT(x1 - x0, 20);
    ASSERT_GT(y1 - y0, 5);
    ASSERT_TRUE(x0 > 12 && y0 > 12 && x1 < img.width() - 12 && y1 < img.height() - 12);
    int inside = 0, outside = 0;
    for (int y = y0 - 12; y <= y1 + 12; ++y)
        for (int x = x0 - 12; x <= x1 + 12; ++x) {
            const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const bool band = x < x0 - 3 || x > x1 + 3 || y < y0 - 3 || y > y1 + 3;
            if (!IsDark(img.pixelColor(x, y))) continue;
            if (in)
                ++inside;
            else if (band)
                ++outside;
        }
    EXPECT_GT(inside, (x1 - x0) * (y1 - y0) / 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(PlateSceneGL, ClicksPickWallLabelAndHole) {
    Frame();
    // The plate's front wall (y = -80) half way up: outside both caps' projections.
    const TPoint wall = View->WorldToScreenPt({-30, -80, TPlateScene::Thickness / 2});
    EXPECT_EQ(PickAt(wall), (std::vector<int32_t>{Scene.Plate->Id}));
    // The label's middle.
    const TPoint3D& a = Scene.Text->Corners[0];
    const TPoint3D& b = Scene.Text->Corners[2];
    const TPoint label = View->WorldToScreenPt({(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
    EXPECT_EQ(PickAt(label), (std::vector<int32_t>{Scene.Label->Id}));
    // In a hole: the plate (its outline holds the hole) and the hole.
    const TPoint3D& h = Scene.HoleCentres[0];
    const std::vector<int32_t> inHole = PickAt(View->WorldToScreenPt({h.x, h.y, TPlateScene::Thickness}));
    EXPECT_NE(std::find(inHole.begin(), inHole.end(), Scene.Hole->Id), inHole.end());
    EXPECT_EQ(Doc->FindObject(Scene.Hole->Id)->Tag, 10011);
    // Empty space beside the member picks nothing.
    EXPECT_TRUE(PickAt(View->WorldToScreenPt({0, 400, 0})).empty());

    // A real click reaches the pick callback with the plate's node.
    Doc->Fang->SetPickMode(1);
    Doc->Fang->NotifyMode = 0;
    std::vector<int32_t> got;
    Doc->Fang->OnSelect = [&](TCAD_Fang* f) { got = f->Selected.Values(); };
    QTest::mouseClick(View->Viewer, Qt::LeftButton, {}, QPoint(wall.X, wall.Y));
    EXPECT_EQ(got, (std::vector<int32_t>{Scene.Plate->Id}));
}

TEST_F(PlateSceneGL, OffScreenPictureShowsPlateAndLabel) {
    Frame();
    const QImage meta = Doc->RenderToMetafile(3 * 300, 3 * 200, 1.0);
    ASSERT_EQ(meta.size(), QSize(3 * 300, 3 * 200));
    if (const char* shot = std::getenv("QUELVO_PLATE_META")) meta.save(shot);
    int blue = 0, dark = 0;
    for (int y = 0; y < meta.height(); ++y)
        for (int x = 0; x < meta.width(); ++x) {
            const QColor c = meta.pixelColor(x, y);
            if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) ++blue;
            if (IsDark(c) && x > meta.width() * 2 / 3) ++dark; // the label lies right of the member
        }
    EXPECT_GT(blue, 1000);
    EXPECT_GT(dark, 200);
}

} // namespace
