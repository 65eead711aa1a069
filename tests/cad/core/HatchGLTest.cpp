// Advanced entities on real OpenGL (xcb under xvfb-run): pixels read back from a host form.
#include "cad/entities/CADHatch.h"
#include "tests/cad/core/CadGLFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using AdvancedGL = CadGLFixture;

// Adds one boundary path with the given flags to the hatch, then four line edges; the index (i +
// 1) % 4 closes the outline from the last corner back to the first.
void Rect(THatch_* h, int32_t flags, double x0, double y0, double x1, double y1) {
    TCAD_EntityList* p = h->AddPath(flags);
    const TPoint3D c[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) p->AddLine(1, false, 1.0, ZAxis3D, 0, c[i], c[(i + 1) % 4]);
}

TEST_F(AdvancedGL, SolidHatchLeavesItsHoleInTheBackground) {
    TUniversalCADObject* node = Doc->CurrentGroup->Children->AddObject("Hatch");
    auto* h = new THatch_(1, 1.0, true, 1, Origin3D, 0, "SOLID", ZAxis3D, 1, 0, 0, node->Entities.get(),
                          ekHatch, "");
    node->Entities->Add(h);
    // The outer square carries hpExternal; the inner one from 40 to 60 has no flags and becomes
    // the hole.
    Rect(h, hpExternal, 0, 0, 100, 100);
    Rect(h, 0, 40, 40, 60, 60);
    // NotifyChange must come after both paths are added so the boundary is built from them.
    h->NotifyChange(h);
    Doc->Zoom->ZoomExtents();
    const QImage img = Frame();
    ASSERT_FALSE(img.isNull());
    // Setting the environment variable saves the frame to that file for inspection.
    if (const char* shot = std::getenv("QUELVO_HATCH_SHOT")) img.save(shot);
    // The corner pixel at (2, 2) stands for the background colour.
    const QColor background = img.pixelColor(2, 2);
    const QColor filled = At(img, {20, 20, 0});
    const QColor hole = At(img, {50, 50, 0});
    EXPECT_NE(filled, background) << filled.name().toStdString();
    EXPECT_GT(filled.red(), filled.blue() + 60) << filled.name().toStdString(); // ACI 1, red
    EXPECT_EQ(hole, background) << hole.name().toStdString() << " " << background.name().toStdString();
    // The point (80, 50) lies in the band between the hole and the outer edge, so it must match
    // the filled colour.
    EXPECT_EQ(At(img, {80, 50, 0}), filled);
}

} // namespace
