// A dashed line on real OpenGL (xcb under xvfb-run): dash and gap pixels where the pattern puts
// them.
#include "cad/core/CADDocument.h"
#include "cad/core/CADLineTypes.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CAD_View.h"
#include "cad/core/Main.h"
#include "cad/entities/CADBasicEntities.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LinePatternGL, DashedLineHasDashAndGapPixels) {
    TCADMainForm form;
    form.SetupDelayMs = 0;
    form.resize(800, 600);
    form.SetupDocument(false, 0);
    TCAD_Document* doc = form.Document.get();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << "no display: run under xvfb-run";
    TUniversalCADObject* n = doc->Objects->AddObject("dashed");
    ASSERT_TRUE(n && n->Entities);
    // "Strichlierte Linie": dashes of 5 and gaps of 5 along 98 units; a frame line keeps the
    // extents two-dimensional.
    TCAD_Entity* l = n->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {98, 0, 0});
    l->SetLineTypeId(doc->LineTypes->FindByName("Strichlierte Linie")->Id);
    n->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, -30, 0}, {98, -30, 0});
    n->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 30, 0}, {98, 30, 0});
    doc->Zoom->ZoomExtents();
    doc->View->Invalidate();
    QApplication::processEvents();
    const QImage img = doc->View->Viewer->grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    if (const char* shot = std::getenv("QUELVO_DASH_SHOT")) img.save(shot);
    const auto at = [&](double x, double y) {
        const TPoint s = doc->View->WorldToScreenPt({x, y, 0});
        return img.pixelColor(s.X, s.Y);
    };
    const QColor background = at(50, 15);
    int dashes = 0, gaps = 0;
    for (int i = 0; i < 9; ++i) {
        dashes += at(10.0 * i + 2.5, 0) != background;
        gaps += at(10.0 * i + 7.5, 0) == background;
    }
    EXPECT_EQ(dashes, 9);
    EXPECT_EQ(gaps, 9);
}

} // namespace
