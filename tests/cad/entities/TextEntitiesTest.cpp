/*
 * Tests single-line and multi-line text entities made through the fixture's entity list. Each
 * entity is drawn on the GL recorder, and its Scaled, Translated, CallLists and NewList records
 * are compared with glyph metrics given in design units over kEm. The first draw in a test builds
 * the font's 256 display lists, which add their own records. Tests that count translations
 * therefore either subtract those records or draw once beforehand. TEXT checks cover scaling,
 * justification, alignment-point handling, hit tests and change events. MTEXT checks cover
 * attachment boxes, baselines, line spacing, parsing, height, copying and clicks.
 */
#include "cad/entities/CADText.h"
#include "tests/cad/entities/ShapesTestSupport.h"

namespace {

// Liberation Sans design units (2048 per em): the stand-in for "Arial".
constexpr double kEm = 2048.0;

class TextTest : public ShapesFixture {
protected:
    // Only the string, height, the two justification codes and the two points vary; every other
    // AddText argument is fixed, so results depend on these alone.
    TText_* Text(const std::string& s, double height, uint8_t horz = 0, uint8_t vert = 0,
                 const TPoint3D& position = Origin3D, const TPoint3D& alignment = Origin3D) {
        return static_cast<TText_*>(List.AddText(1, false, 1.0, ZAxis3D, 0, 0, position, s, "", alignment,
                                                 height, 0, 0, horz, 0, vert));
    }
    // The attachment and spacing factor are the values the MTEXT tests vary: attachment picks the
    // box corner or edge at the insertion point, and spacing scales the step between lines.
    TMText_* MText(const std::string& s, double height, uint8_t attachment, double spacing = 1.0,
                   const TPoint3D& position = Origin3D) {
        return static_cast<TMText_*>(List.AddMText(1, false, 1.0, ZAxis3D, 0, position, s, 1000, 1, spacing,
                                                   Origin3D, height, attachment, 2));
    }
    // The accumulators start at ±1e300 so GetBounds, which widens them, reports only this entity's
    // box; a failing ASSERT here leaves only this helper, not the calling test.
    static void Bounds(TCAD_Entity* e, TPoint3D& mx, TPoint3D& mn) {
        mx = {-1e300, -1e300, -1e300};
        mn = {1e300, 1e300, 1e300};
        ASSERT_TRUE(e->GetBounds(mx, mn));
    }
};

// Both factories refuse an empty string by returning nullptr and add nothing to the list.
TEST_F(TextTest, EmptyTextCreatesNothing) {
    EXPECT_EQ(List.AddText(1, false, 1.0, ZAxis3D, 0, 0, Origin3D, "", "", Origin3D, 1, 0, 0, 0, 0, 0),
              nullptr);
    EXPECT_EQ(List.AddMText(1, false, 1.0, ZAxis3D, 0, Origin3D, "", 1000, 1, 1, Origin3D, 1, 1, 2), nullptr);
    EXPECT_EQ(List.Count(), 0);
}

// Height 0 draws at font size with no Scaled record; CallLists carries the byte count first and
// then one list index per byte.
TEST_F(TextTest, UnscaledTextIsDrawnAtTheInsertionPoint) {
    TText_* t = Text("Ab", 0);
    Draw(t);
    EXPECT_EQ(GL.Count("Scaled"), 0);
    EXPECT_EQ(GL.Count("Translated") - 256, 0); // only the glyph lists' own advances
    const auto calls = All("CallLists");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args, (std::vector<double>{2, 'A', 'b'}));
    EXPECT_EQ(GL.Count("NewList"), 256); // the font's lists, made on this first draw
    // The second draw reuses the lists the first one built.
    Draw(t);
    EXPECT_EQ(GL.Count("NewList"), 0);
}

// The scale is height * kEm / ascent of the tallest glyph in this text: for "xa" 10 * 2048 / 1102
// ≈ 18.58, for "Xa" 10 * 2048 / 1409 ≈ 14.54, so the text's own ink reaches the given height.
TEST_F(TextTest, HeightScalesByTheTextsOwnAscent) {
    // "xa": the tallest glyph is 'a' (1102 units above the baseline); "Xa": 'X' (1409).
    struct Row {
        const char* Text;
        double Ascent;
    };
    for (const Row& r : {Row{"xa", 1102}, Row{"Xa", 1409}}) {
        Draw(Text(r.Text, 10));
        const auto s = All("Scaled");
        ASSERT_EQ(s.size(), 1u) << r.Text;
        EXPECT_NEAR(s[0].Args[0], 10 * kEm / r.Ascent, 1e-9) << r.Text;
        EXPECT_NEAR(s[0].Args[1], 10 * kEm / r.Ascent, 1e-9) << r.Text;
    }
    // Only spaces: no ascent, drawn unscaled.
    Draw(Text("  ", 10));
    EXPECT_EQ(GL.Count("Scaled"), 0);
}

TEST_F(TextTest, Justification) {
    // "H" at height 0: width 1479, ascent 1409, no descent (em units / 2048).
    const double w = 1479 / kEm, a = 1409 / kEm;
    struct Row {
        uint8_t Horz, Vert;
        double Dx, Dy;
    };
    Draw(Text("H", 0)); // makes the font's display lists, so the draws below issue only their own moves
    // Each row traces one justification: horz 1 shifts by -w/2 ≈ -0.361, horz 2 by -w ≈ -0.722,
    // vert 3 by -a ≈ -0.688, vert 2 by -a/2; horz 4 with vert 0 gives no move.
    for (const Row& r : {Row{1, 0, -w / 2, 0}, Row{2, 3, -w, -a}, Row{0, 2, 0, -a / 2}, Row{4, 0, 0, 0}}) {
        Draw(Text("H", 0, r.Horz, r.Vert));
        const auto t = All("Translated");
        // With the font lists already made, an unshifted draw records no Translated at all.
        if (r.Dx == 0 && r.Dy == 0) {
            EXPECT_TRUE(t.empty());
            continue;
        }
        // The justification move is the last translation recorded before the glyphs.
        ASSERT_GE(t.size(), 1u);
        EXPECT_NEAR(t.back().Args[0], r.Dx, 1e-12) << int(r.Horz) << int(r.Vert);
        EXPECT_NEAR(t.back().Args[1], r.Dy, 1e-12) << int(r.Horz) << int(r.Vert);
    }
}

// An alignment point of length 5e-11 counts as unset and becomes the insertion point; one of 1e-9
// is kept exactly, so the cutoff lies between these.
TEST_F(TextTest, AlignmentPointNearTheOriginIsTheInsertionPoint) {
    TText_* t = Text("A", 1, 0, 0, {3, 4, 0}, {0, 0, 5e-11});
    ExpectPoint(t->AlignmentPoint, {3, 4, 0});
    TText_* u = Text("A", 1, 0, 0, {3, 4, 0}, {0, 0, 1e-9});
    ExpectPoint(u->AlignmentPoint, {0, 0, 1e-9}, 0);
}

// A TEXT's box collapses to its insertion point (2,3,0). A click on that exact pixel misses, and a
// rectangle over the whole view is not counted as crossing it. It is inside a rectangle only when
// strictly within: x 220 on the left edge fails.
TEST_F(TextTest, HitTestsOfATextUseItsInsertionPointOnly) {
    TText_* t = Text("Label", 5, 0, 0, {2, 3, 0});
    TPoint3D mx, mn;
    Bounds(t, mx, mn);
    ExpectPoint(mx, {2, 3, 0});
    ExpectPoint(mn, {2, 3, 0});
    const TPoint p = TopPixel(2, 3); // (220, 170)
    EXPECT_FALSE(t->ContainsPoint(p, Top()));
    EXPECT_FALSE(t->CrossesRect(Top(), TPoint{0, 0}, TPoint{400, 400}));
    EXPECT_TRUE(t->IsInsideRect(Top(), TPoint{219, 169}, TPoint{221, 171}));
    EXPECT_FALSE(t->IsInsideRect(Top(), TPoint{220, 169}, TPoint{221, 171})); // on the edge
    Doc.Globals->SetSnapModes(64);
    TCAD_SnapState s;
    t->Snap(p, Top(), s);
    EXPECT_TRUE(s.Candidates.empty()); // a TEXT has no corners
}

// Setters that receive the current value fire no OnChange; only the real change to "B" counts.
TEST_F(TextTest, SettersCompareFirst) {
    TText_* t = Text("A", 1);
    int changes = 0;
    t->OnChange = [&](TPersistent*) { ++changes; };
    t->SetText("A");
    t->SetHeight(1);
    t->SetAlignmentPoint(t->AlignmentPoint);
    EXPECT_EQ(changes, 0);
    t->SetText("B");
    EXPECT_EQ(changes, 1);
    // The alignment point equals the position here (it was created as the origin), and Translate
    // moves both.
    t->Translate({1, 1, 0});
    ExpectPoint(t->Position, {1, 1, 0});
    ExpectPoint(t->AlignmentPoint, {1, 1, 0});
}

// ---- MTEXT --------------------------------------------------------------------------------

TEST_F(TextTest, MTextAttachments) {
    // "H" at height 10: W = 1479 / 2048 * 10, H = 1409 / 2048 * 10 (no descent).
    const double W = 1479 / kEm * 10, H = 1409 / kEm * 10;
    struct Row {
        uint8_t Attachment;
        double MinX, MaxX, MinY, MaxY;
    };
    // Attachments 1–3 hang the box below the insertion point, 4–6 center it, and 7–9 stand it on
    // it, with left, center and right columns; 0 acts like 1. For example, attachment 5 at
    // (100,50) spans x 100 ± 3.611 and y 50 ± 3.440.
    for (const Row& r :
         {Row{1, 0, W, -H, 0}, Row{2, -W / 2, W / 2, -H, 0}, Row{3, -W, 0, -H, 0},
          Row{4, 0, W, -H / 2, H / 2}, Row{5, -W / 2, W / 2, -H / 2, H / 2}, Row{6, -W, 0, -H / 2, H / 2},
          Row{7, 0, W, 0, H}, Row{8, -W / 2, W / 2, 0, H}, Row{9, -W, 0, 0, H}, Row{0, 0, W, -H, 0}}) {
        TMText_* m = MText("H", 10, r.Attachment, 1.0, {100, 50, 0});
        TPoint3D mx, mn;
        Bounds(m, mx, mn);
        EXPECT_NEAR(mn.x, 100 + r.MinX, 1e-4) << int(r.Attachment);
        EXPECT_NEAR(mx.x, 100 + r.MaxX, 1e-4) << int(r.Attachment);
        EXPECT_NEAR(mn.y, 50 + r.MinY, 1e-4) << int(r.Attachment);
        EXPECT_NEAR(mx.y, 50 + r.MaxY, 1e-4) << int(r.Attachment);
        ASSERT_EQ(m->Corners.size(), 4u);
        // The layout agrees with the measured box.
        Draw(m);
        // Drawing lays out the text; its BoxSize must match the box GetBounds measured.
        EXPECT_NEAR(m->BoxSize.x, W, 1e-9);
        EXPECT_NEAR(m->BoxSize.y, H, 1e-9);
    }
}

// Here the descent is 425 / 2048 * 10 ≈ 2.075 and the box height is 1834 / 2048 * 10 ≈ 8.955.
TEST_F(TextTest, MTextBottomLeftBaseline) {
    // "Hg" at height 10, attachment 7: the box bottom at the insertion point, the baseline one
    // first-line ascent below the box top, so |descent| above the insertion point.
    TMText_* m = MText("Hg", 10, 7);
    Draw(m);
    const double descent = (1524 - 1099) / kEm * 10;
    const auto t = All("Translated");
    // The first translation after the rotation is the move from the insertion point to the first
    // baseline.
    const int32_t rot = GL.Find("Rotated");
    ASSERT_GE(rot, 0);
    const int32_t first = GL.Find("Translated", rot);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(GL.Records[size_t(first)].Args[0], 0, 1e-12);
    EXPECT_NEAR(GL.Records[size_t(first)].Args[1], descent, 1e-9);
    EXPECT_NEAR(m->BoxSize.y, (1409 + 1524 - 1099) / kEm * 10, 1e-9);
}

// With a0 ≈ 6.880, factor 1 steps 11.467 and factor 2 steps 22.933, yet both boxes have equal
// height, so the box ignores the spacing factor.
TEST_F(TextTest, MTextLineSpacingMovesBaselinesOnly) {
    // Two lines "A" / "B": the pen moves down by A0 * 5/3 * factor after each line.
    const double a0 = 1409 / kEm * 10;
    double steps[2] = {0, 0}, heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        TMText_* m = MText("A\\PB", 10, 1, i == 0 ? 1.0 : 2.0);
        Draw(m);
        // The last Translated with only a y part is the step after the last line.
        double step = 0;
        // Glyph advances have a positive x, so they never match this filter.
        for (const TGLRecord& r : GL.All("Translated"))
            if (r.Args[0] == 0 && r.Args[1] < 0) step = r.Args[1];
        steps[i] = -step;
        heights[i] = m->BoxSize.y;
        TPoint3D mx, mn;
        Bounds(m, mx, mn);
        EXPECT_NEAR(mx.y - mn.y, heights[i], 1e-4);
    }
    EXPECT_NEAR(steps[0], a0 * 5 / 3, 1e-9);
    EXPECT_NEAR(steps[1], 2 * a0 * 5 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(heights[0], heights[1]);
}

// The format codes up to ';' are consumed by the parser; the bytes of the four CallLists, joined
// in order, give exactly the visible text.
TEST_F(TextTest, MTextRunsAreDrawnInOrder) {
    TMText_* m = MText("\\fArial|b0|i0|c0|p34;Nd = 12 kN", 10, 1);
    Draw(m);
    std::string drawn;
    for (const TGLRecord& r : GL.All("CallLists"))
        for (size_t i = 1; i < r.Args.size(); ++i) drawn.push_back(static_cast<char>(r.Args[i]));
    EXPECT_EQ(drawn, "Nd = 12 kN");
    EXPECT_EQ(GL.Count("CallLists"), 4);
}

// Setting the same string keeps the very same run object, so nothing is re-parsed. A new string
// rebuilds the lines and sets bit 1 of LayoutFlags.
TEST_F(TextTest, MTextSetTextParsesOnlyChanges) {
    TMText_* m = MText("A\\PB", 10, 1);
    TGLTextItem* run = m->Lines->GetLine(0)->GetItem(0);
    m->SetText("A\\PB");
    EXPECT_EQ(m->Lines->GetLine(0)->GetItem(0), run);
    TPoint3D mx, mn;
    Bounds(m, mx, mn);
    m->SetText("C");
    ASSERT_EQ(m->Lines->Count(), 1);
    EXPECT_EQ(m->Lines->GetLine(0)->GetItem(0)->Text(), "C");
    EXPECT_TRUE(m->LayoutFlags & 1);
    // The bounds follow the new text: one line "C" (1479 units wide at height 10).
    Bounds(m, mx, mn);
    // 'C' at height 10 is 1479 / 2048 * 10 ≈ 7.222 wide.
    EXPECT_NEAR(mx.x - mn.x, 1479 / kEm * 10, 1e-4);
}

// The braced run doubles its height, so SetHeight(20) gives runs of 20 and 40. The line is 1479 /
// 2048 * 60 ≈ 43.33 wide, and its height is the taller run's ascent, 1409 / 2048 * 40 ≈ 27.52.
TEST_F(TextTest, MTextHeightReachesRunsAndBounds) {
    TMText_* m = MText("H{\\H2x;H}", 10, 7);
    m->SetHeight(20);
    const TGLTextItemList& line = *m->Lines->GetLine(0);
    ASSERT_EQ(line.Count(), 2);
    EXPECT_DOUBLE_EQ(line.GetItem(0)->TextDescription().TextHeight, 20);
    EXPECT_DOUBLE_EQ(line.GetItem(1)->TextDescription().TextHeight, 40);
    TPoint3D mx, mn;
    Bounds(m, mx, mn);
    EXPECT_NEAR(mx.x - mn.x, 1479 / kEm * 60, 1e-3);
    EXPECT_NEAR(mx.y - mn.y, 1409 / kEm * 40, 1e-3);
}

// AddCopy gives a new handle but the same text; the copy draws the same four runs and has the
// original's bounds.
TEST_F(TextTest, MTextCopyDrawsTheCopiedText) {
    TMText_* m = MText("Nd = 12 kN", 10, 5);
    auto* copy = dynamic_cast<TMText_*>(List.AddCopy(m));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Handle, m->Handle);
    EXPECT_EQ(copy->Text, "Nd = 12 kN");
    Draw(copy);
    EXPECT_EQ(GL.Count("CallLists"), 4);
    TPoint3D a, b, c, d;
    Bounds(m, a, b);
    Bounds(copy, c, d);
    ExpectPoint(a, c, 1e-6);
    ExpectPoint(b, d, 1e-6);
}

// After the move, attachment 7 puts the box at x 3..10.22 and y 4..10.88. (5,6) lies inside and
// (5,12) lies above it. The crossing rectangle straddles the left edge x = 3. The enclosing
// rectangle is given with pixel y 170 before 80 and is still accepted.
TEST_F(TextTest, MTextTranslateAndClick) {
    TMText_* m = MText("H", 10, 7, 1.0, {1, 1, 0});
    m->Translate({2, 3, 0});
    ExpectPoint(m->Position, {3, 4, 0});
    TPoint3D mx, mn;
    Bounds(m, mx, mn);
    EXPECT_NEAR(mn.x, 3, 1e-6);
    EXPECT_NEAR(mn.y, 4, 1e-6);
    // A click inside the box hits the text, one outside misses it.
    EXPECT_TRUE(m->ContainsPoint(TopPixel(5, 6), Top()));
    EXPECT_FALSE(m->ContainsPoint(TopPixel(5, 12), Top()));
    EXPECT_TRUE(m->CrossesRect(Top(), TopPixel(2.5, 6), TopPixel(3.5, 7)));
    EXPECT_TRUE(m->IsInsideRect(Top(), TopPixel(2, 3), TopPixel(12, 12)));
}

} // namespace
