// The editing tools behind the document's mouse dispatch: window selection, move and copy by
// clicks, the snap point taking the cursor's place, the snap marker after a render, and the
// fang's window pick. The view is made but never shown (offscreen platform); renders go to the
// recording GL interface.
#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/entities/CADBasicEntities.h"
#include "platform/scene/GLRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A document with its view, the viewer exactly 400 x 400 pixels, scene scale 1: one world unit
// is 4 pixels, the origin in the middle.
class EditDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<TCAD_Document>();
        Host.resize(400, 400);
        Doc->CreateView(&Host, &Host);
        Doc->Clear(true);
        View = Doc->View;
        View->SetVisibleZoomButtons(0);
        View->SetScrollsVisible(false);
        View->resize(400, 400);
        View->Relayout();
        View->Camera->SceneScale = 1;
        Group = Doc->CurrentGroup;
        A = Group->Children->AddObject("A");
        B = Group->Children->AddObject("B");
        Doc->Fang->SetPickMode(1);
    }
    void TearDown() override {
        Doc.reset();
        EXPECT_EQ(Rec.NonFinite, 0);
    }
    TLine_* Line(TUniversalCADObject* n, const TPoint3D& a, const TPoint3D& b) {
        return static_cast<TLine_*>(n->Entities->AddLine(1, false, 1, ZAxis3D, 0, a, b));
    }
    TPoint Pixel(const TPoint3D& w) { return View->WorldToScreenPt(w); }
    void Down(const TPoint3D& w, TShiftState shift = 0) {
        const TPoint p = Pixel(w);
        Doc->MouseMove(nullptr, shift, p.X, p.Y);
        Doc->MouseDown(nullptr, TMouseButton::mbLeft, shift, p.X, p.Y);
    }
    void Up(const TPoint3D& w, TShiftState shift = 0) {
        const TPoint p = Pixel(w);
        Doc->MouseUp(nullptr, TMouseButton::mbLeft, shift, p.X, p.Y);
    }
    void Click(const TPoint3D& w, TShiftState shift = 0) {
        Down(w, shift);
        Up(w, shift);
    }
    void RenderFrame() {
        Rec.Clear();
        View->Viewer->Buffer.Render(Rec);
    }
    QWidget Host;
    std::unique_ptr<TCAD_Document> Doc;
    TCAD_View* View = nullptr;
    TUniversalCADObject *Group = nullptr, *A = nullptr, *B = nullptr;
    TGLRecorder Rec;
};

void ExpectAt(const TPoint3D& got, const TPoint3D& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

TEST_F(EditDispatch, FourPixelsAUnit) {
    const TPoint o = Pixel({0, 0, 0}), p = Pixel({5, 5, 0});
    EXPECT_EQ(p.X - o.X, 20);
    EXPECT_EQ(p.Y - o.Y, -20);
}

TEST_F(EditDispatch, MoveArmsTheWindowWhoseCrossingChoiceTwoClicksMove) {
    TLine_* inside = Line(A, {1, 1, 0}, {2, 2, 0});
    TLine_* crossing = Line(B, {1, 1, 0}, {20, 1, 0});
    TLine_* away = Line(B, {30, 30, 0}, {31, 31, 0});
    Doc->Edit->StartMove();
    EXPECT_EQ(Doc->Edit->Mode, 2);
    EXPECT_EQ(Doc->Choose->Mode, 1); // nothing chosen: the window is armed
    EXPECT_EQ(Doc->Fang->PickMode, 0);
    // Right to left: the first corner, the band follows the mouse, the second corner chooses.
    Down({3, 0, 0});
    Up({3, 0, 0});
    EXPECT_EQ(Doc->Choose->Mode, 2);
    const TPoint m = Pixel({1.5, 2, 0});
    Doc->MouseMove(nullptr, 0, m.X, m.Y);
    EXPECT_TRUE(Doc->Choose->Band->Visible);
    EXPECT_EQ(Doc->Choose->Band->EndX, m.X);
    Click({0, 3, 0});
    EXPECT_EQ(Doc->Choose->Mode, 0);
    EXPECT_FALSE(Doc->Choose->Band->Visible);
    EXPECT_EQ(Doc->Choose->Chosen.Items, (std::vector<TCAD_Entity*>{inside, crossing}));
    EXPECT_TRUE(inside->IsHighlighted());
    EXPECT_TRUE(crossing->IsHighlighted());
    EXPECT_FALSE(away->IsHighlighted());
    // The move started again and waits for its base point; one tool state is held.
    EXPECT_EQ(Doc->Edit->Mode, 2);
    EXPECT_EQ(Doc->Edit->Points.Count, 0);
    EXPECT_EQ(Doc->ToolStack->Count(), 1);
    Click({0, 0, 0});
    EXPECT_EQ(Doc->Edit->Points.Count, 1);
    Click({5, 5, 0});
    ExpectAt(inside->StartPoint, {6, 6, 0});
    ExpectAt(crossing->EndPoint, {25, 6, 0});
    ExpectAt(away->StartPoint, {30, 30, 0});
    EXPECT_EQ(Doc->Edit->Mode, 0);
    EXPECT_EQ(Doc->Choose->Chosen.Count(), 0);
    EXPECT_FALSE(inside->IsHighlighted());
    EXPECT_EQ(Doc->ToolStack->Count(), 0);
    EXPECT_EQ(Doc->Fang->PickMode, 1); // the pick mode in force before comes back
}

TEST_F(EditDispatch, LeftToRightChoosesOnlyInsideAndCopyKeepsTheSource) {
    TLine_* inside = Line(A, {1, 1, 0}, {2, 2, 0});
    Line(B, {1, 1, 0}, {20, 1, 0});
    Doc->Edit->StartCopy();
    Click({0, 3, 0});
    Click({3, 0, 0});
    ASSERT_EQ(Doc->Choose->Chosen.Items, (std::vector<TCAD_Entity*>{inside}));
    EXPECT_EQ(Doc->Edit->Mode, 4);
    Click({0, 0, 0});
    Click({0, -10, 0});
    ASSERT_EQ(A->Entities->Count(), 2);
    auto* copy = static_cast<TLine_*>(A->Entities->Items[1].get());
    EXPECT_NE(copy->Handle, inside->Handle);
    ExpectAt(copy->StartPoint, {1, -9, 0});
    ExpectAt(inside->StartPoint, {1, 1, 0});
    EXPECT_EQ(Doc->Edit->Mode, 0);
    EXPECT_EQ(Doc->ToolStack->Count(), 0);
}

TEST_F(EditDispatch, AWindowWithEqualCornersChoosesNothingAndTheMoveWaitsAgain) {
    Line(A, {1, 1, 0}, {2, 2, 0});
    Doc->Edit->StartMove();
    Click({3, 0, 0});
    Click({3, 3, 0}); // same x: no window
    EXPECT_EQ(Doc->Choose->Chosen.Count(), 0);
    EXPECT_EQ(Doc->Edit->Mode, 2);
    EXPECT_EQ(Doc->Choose->Mode, 1); // armed again for the next window
    EXPECT_EQ(Doc->ToolStack->Count(), 1);
    Doc->Edit->EndEdit();
    EXPECT_EQ(Doc->ToolStack->Count(), 0);
    EXPECT_EQ(Doc->Fang->PickMode, 1);
}

TEST_F(EditDispatch, SnapPointTakesTheCursorsPlaceAndItsMarkerIsDrawnNotXor) {
    TLine_* l = Line(A, {0, 0, 0}, {10, 0, 0});
    Doc->Choose->Chosen.Add(l);
    // OSMODE 0: a mouse move starts no timer.
    Doc->MouseMove(nullptr, 0, 10, 10);
    EXPECT_FALSE(Doc->Snap->Timer.isActive());
    Doc->Globals->SetSnapModes(1);
    Doc->Edit->StartMove();
    const TPoint near = Pixel({9.5, 0.5, 0}); // 2 pixels left of and above the end point
    Doc->MouseMove(nullptr, 0, near.X, near.Y);
    EXPECT_TRUE(Doc->Snap->Timer.isActive());
    Doc->Snap->OnTimer();
    ASSERT_TRUE(Doc->Snap->SnapValid);
    EXPECT_TRUE(Doc->Snap->MarkerShown);
    ExpectAt(Doc->Snap->SnapPoint, {10, 0, 0});
    // The marker after the render: a square of 10 pixels about the end point, blue, not-xor.
    RenderFrame();
    const int32_t op = Rec.Find("LogicOp");
    ASSERT_GE(op, 0);
    EXPECT_EQ(Rec.Records[size_t(op)].Args[0], double(GL_EQUIV));
    bool logicOpOn = false;
    for (const TGLRecord& r : Rec.All("Enable")) logicOpOn |= r.Args[0] == double(GL_COLOR_LOGIC_OP);
    EXPECT_TRUE(logicOpOn);
    const auto colors = Rec.All("Color4f");
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back().Args, (std::vector<double>{0, 0, 1, 1}));
    const TPoint e = Pixel({10, 0, 0});
    GLenum mode = 0;
    const auto loop = Rec.Primitive(Rec.Count("Begin") - 1, &mode);
    EXPECT_EQ(mode, GLenum(GL_LINE_LOOP));
    ASSERT_EQ(loop.size(), 4u);
    // Pixel centres in device coordinates: x' = 2 (x + 0.5) / 400 - 1, y' = 1 - 2 (y + 0.5) / 400.
    EXPECT_NEAR(loop[0][0], 2 * (e.X - 5 + 0.5) / 400 - 1, 1e-12);
    EXPECT_NEAR(loop[0][1], 1 - 2 * (e.Y - 5 + 0.5) / 400, 1e-12);
    EXPECT_NEAR(loop[2][0], 2 * (e.X + 5 + 0.5) / 400 - 1, 1e-12);
    // Zoomed in twice as far: the repaint draws the marker about the end point's new pixel.
    View->Camera->SceneScale = 2;
    RenderFrame();
    const TPoint e2 = Pixel({10, 0, 0});
    EXPECT_EQ(e2.X - Pixel({0, 0, 0}).X, 80); // 8 pixels a unit now
    const auto loop2 = Rec.Primitive(Rec.Count("Begin") - 1);
    ASSERT_EQ(loop2.size(), 4u);
    EXPECT_NEAR(loop2[0][0], 2 * (e2.X - 5 + 0.5) / 400 - 1, 1e-12);
    View->Camera->SceneScale = 1;
    RenderFrame();
    // The mouse-down takes the snap point, not the pixel under the cursor.
    Doc->MouseDown(nullptr, TMouseButton::mbLeft, 0, near.X, near.Y);
    ASSERT_EQ(Doc->Edit->Points.Count, 1);
    ExpectAt(Doc->Edit->Points.Items[0], {10, 0, 0});
    EXPECT_FALSE(Doc->Snap->MarkerShown); // the base point hides the marker
    EXPECT_FALSE(Doc->Fang->SnapPointValid);
    RenderFrame();
    EXPECT_EQ(Rec.Find("LogicOp"), -1);
    Doc->Edit->EndEdit();
    // With the edit idle the timer fires without a search.
    const int32_t searches = Doc->Snap->Searches;
    Doc->MouseMove(nullptr, 0, near.X, near.Y);
    Doc->Snap->OnTimer();
    EXPECT_EQ(Doc->Snap->Searches, searches);
}

TEST_F(EditDispatch, DrawingTheMarkerAgainHidesItAndARepaintKeepsAShownOne) {
    Doc->Snap->SnapMode = 32;
    Doc->Snap->MarkerPixel = {100, 100};
    Doc->Snap->DrawMarker();
    RenderFrame();
    EXPECT_EQ(Rec.Count("LogicOp"), 1);
    RenderFrame(); // a repaint draws a shown marker again
    EXPECT_EQ(Rec.Count("LogicOp"), 1);
    Doc->Snap->DrawMarker();
    RenderFrame();
    EXPECT_EQ(Rec.Count("LogicOp"), 0);
}

TEST_F(EditDispatch, FangWindowPickSelectsWhatCrossesAndCtrlAddsToTheSelection) {
    Line(A, {0, 0, 0}, {10, 0, 0});
    Line(B, {0, 20, 0}, {10, 20, 0});
    int selects = 0;
    Doc->Fang->OnSelect = [&](TCAD_Fang*) { ++selects; };
    Doc->Fang->ArmWindowPick();
    Down({5, -2, 0});
    EXPECT_EQ(Doc->Fang->WindowPickState, 2);
    Up({5, -2, 0}); // a release at the press point keeps the first corner
    EXPECT_EQ(Doc->Fang->WindowPickState, 2);
    const TPoint m = Pixel({6, 1, 0});
    Doc->MouseMove(nullptr, ssLeft, m.X, m.Y);
    EXPECT_TRUE(Doc->Fang->WindowPickBand->Visible);
    RenderFrame();
    EXPECT_GE(Rec.Find("LineWidth"), 0);
    Up({6, 2, 0}); // released elsewhere: the pick completes
    EXPECT_EQ(Doc->Fang->WindowPickState, 0);
    EXPECT_FALSE(Doc->Fang->WindowPickBand->Visible);
    EXPECT_EQ(Doc->Fang->Selected.Values(), (std::vector<int32_t>{A->Id}));
    EXPECT_EQ(selects, 1);
    // With Ctrl the second window adds B and keeps A.
    Doc->Fang->ArmWindowPick();
    Click({5, 18, 0}, ssCtrl);
    Click({6, 22, 0}, ssCtrl);
    EXPECT_EQ(Doc->Fang->Selected.Values(), (std::vector<int32_t>{A->Id, B->Id}));
    EXPECT_EQ(selects, 2);
    // Without Ctrl a window over empty space empties the selection.
    Doc->Fang->ArmWindowPick();
    Click({50, 50, 0});
    Click({52, 52, 0});
    EXPECT_TRUE(Doc->Fang->Selected.Values().empty());
    EXPECT_EQ(selects, 3);
}

} // namespace
