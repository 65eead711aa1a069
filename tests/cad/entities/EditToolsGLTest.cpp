// The editing tools on real OpenGL (xcb under xvfb-run): a window chosen and moved by mouse
// clicks on the view, and the snap marker drawn in not-xor.
#include "cad/core/CADDocument.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CAD_View.h"
#include "cad/core/Main.h"
#include "cad/entities/CADBasicEntities.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class EditToolsGL : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetupDelayMs = 0;
        Form.resize(800, 600);
        Form.SetupDocument(false, 0);
        Doc = Form.Document.get();
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form)) << "no display: run under xvfb-run";
        Node = Doc->Objects->AddObject("lines");
        ASSERT_TRUE(Node && Node->Entities);
        // Two horizontal lines; the frame lines keep the extents two-dimensional.
        Lower =
            static_cast<TLine_*>(Node->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {40, 0, 0}));
        Upper =
            static_cast<TLine_*>(Node->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 10, 0}, {40, 10, 0}));
        Node->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {-20, -30, 0}, {-20, 30, 0});
        Node->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {60, -30, 0}, {60, 30, 0});
        Doc->Zoom->ZoomExtents();
        Doc->View->Invalidate();
        QApplication::processEvents();
        Viewer = Doc->View->Viewer;
    }
    QImage Grab() {
        QApplication::processEvents();
        return Viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    QPoint Pixel(double x, double y) {
        const TPoint p = Doc->View->WorldToScreenPt({x, y, 0});
        return {p.X, p.Y};
    }
    void ClickAt(const QPoint& p) {
        QTest::mouseClick(Viewer, Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // Drawn (non-background) pixels in the column at x from y0 to y1.
    static int DrawnInColumn(const QImage& img, int x, int y0, int y1) {
        const QRgb bg = img.pixel(2, 2);
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += img.pixel(x, y) != bg;
        return n;
    }
    // The ink in that column: the darkness summed over the pixels (a wider line has more).
    static int InkInColumn(const QImage& img, int x, int y0, int y1) {
        int ink = 0;
        for (int y = y0; y <= y1; ++y) ink += 255 - qGray(img.pixel(x, y));
        return ink;
    }
    TCADMainForm Form;
    TCAD_Document* Doc = nullptr;
    TUniversalCADObject* Node = nullptr;
    TLine_ *Lower = nullptr, *Upper = nullptr;
    TGLSceneViewer* Viewer = nullptr;
};

TEST_F(EditToolsGL, ClicksChooseByACrossingWindowAndMoveOnScreen) {
    const QPoint at = Pixel(10, 0);
    const QImage before = Grab();
    ASSERT_GE(DrawnInColumn(before, at.x(), at.y() - 4, at.y() + 4), 1);
    const int inkBefore = InkInColumn(before, at.x(), at.y() - 4, at.y() + 4);
    Doc->Edit->StartMove();
    // Right to left across the lower line only (its ends lie outside the window).
    ClickAt(Pixel(30, -3));
    EXPECT_EQ(Doc->Choose->Mode, 2);
    ClickAt(Pixel(20, 3));
    ASSERT_EQ(Doc->Choose->Chosen.Items, (std::vector<TCAD_Entity*>{Lower}));
    EXPECT_TRUE(Lower->IsHighlighted());
    EXPECT_FALSE(Upper->IsHighlighted());
    const QImage chosen = Grab();
    if (const char* shot = std::getenv("QUELVO_EDIT_SHOT")) chosen.save(shot);
    // The highlighted line is drawn one pixel wider; the other line is unchanged.
    EXPECT_GT(InkInColumn(chosen, at.x(), at.y() - 4, at.y() + 4), inkBefore * 3 / 2);
    const QPoint up = Pixel(10, 10);
    EXPECT_EQ(InkInColumn(chosen, up.x(), up.y() - 4, up.y() + 4),
              InkInColumn(before, up.x(), up.y() - 4, up.y() + 4));
    // Base point and target 30 pixels lower: the line leaves its place and shows there.
    ClickAt(at);
    ClickAt(at + QPoint(0, 30));
    EXPECT_EQ(Doc->Edit->Mode, 0);
    EXPECT_FALSE(Lower->IsHighlighted());
    EXPECT_LT(Lower->StartPoint.y, -1);
    const QImage moved = Grab();
    if (const char* shot = std::getenv("QUELVO_MOVED_SHOT")) moved.save(shot);
    EXPECT_EQ(DrawnInColumn(moved, at.x(), at.y() - 4, at.y() + 4), 0);
    EXPECT_GE(DrawnInColumn(moved, at.x(), at.y() + 26, at.y() + 34), 1);
    EXPECT_EQ(Doc->ToolStack->Count(), 0);
}

TEST_F(EditToolsGL, AMarkerDrawnTwiceLeavesThePixelsAsBefore) {
    const QPoint p = Pixel(10, 0); // on the lower line: the marker crosses drawn pixels too
    const QImage before = Grab();
    Doc->Snap->SnapMode = 1;
    Doc->Snap->MarkerPixel = {p.x(), p.y()};
    Doc->Snap->DrawMarker();
    const QImage shown = Grab();
    if (const char* shot = std::getenv("QUELVO_MARKER_SHOT"))
        shown.copy(p.x() - 40, p.y() - 40, 80, 80).save(shot);
    EXPECT_NE(shown, before);
    // Blue on the white background at the square's left side.
    EXPECT_EQ(QColor(shown.pixel(p.x() - 5, p.y() - 3)), QColor(0, 0, 255));
    Doc->Snap->DrawMarker();
    EXPECT_EQ(Grab(), before);
    // The same figure drawn twice in one frame by not-xor gives the pixels back too.
    TCAD_View* v = Doc->View;
    const TRootRenderEvent keep = v->OnAfterRender;
    v->OnAfterRender = [&](QObject* s, TRenderContextInfo& rci, bool a, bool b) {
        if (keep) keep(s, rci, a, b);
        for (int i = 0; i < 2; ++i)
            DrawSnapMarker(rci, 8, p.x(), p.y(), rci.ViewportWidth, rci.ViewportHeight);
    };
    EXPECT_EQ(Grab(), before);
    v->OnAfterRender = keep;
}

} // namespace
