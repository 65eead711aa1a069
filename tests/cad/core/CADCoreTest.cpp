// Headless tests of the CAD framework core: the document and its view are made but never shown
// (offscreen platform), and every drawing goes to the recording GL interface. Each recorded
// sequence is also checked for values that are not finite.
#include "cad/core/CADMessages.h"
#include "cad/core/Main.h"
#include "cad/entities/CADBasicEntities.h"
#include "dataobjects/UniObject.h"
#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/GLRecorder.h"
#include "platform/scene/SwallowedFailures.h"
#include "platform/widgets/PlainText.h"
#include "tests/support/WarningCapture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

// A document with its view, the viewer exactly 400 x 400 pixels (no bars, no buttons).
class CADDoc : public ::testing::Test {
protected:
    // Installs the message hook before the document is made, so any message raised while the
    // document or its defaults are built lands in Messages. It creates the view with Host in both
    // places, runs Clear(true) to build the default tables and objects, and then hides the zoom
    // buttons and the scroll bars. Only after that does it size the view and call Relayout, so the
    // viewer takes the whole 400 x 400. List is read last because Clear replaces the current
    // object and its entity list.
    void SetUp() override {
        Messages.clear();
        // Each message text is appended in order, and tests compare the whole vector, so a test
        // that expects no box also proves that no message was raised.
        CADMessageHook = [this](const std::string& t, TCADMessageType) { Messages.push_back(t); };
        Doc = std::make_unique<TCAD_Document>();
        Host.resize(400, 400);
        Doc->CreateView(&Host, &Host);
        Doc->Clear(true);
        View = Doc->View;
        View->SetVisibleZoomButtons(0);
        View->SetScrollsVisible(false);
        View->resize(400, 400);
        View->Relayout();
        List = Doc->CurrentObject->Entities.get();
    }
    // The document is freed while the hook still points at this fixture's vector. The hook is then
    // emptied: CADMessageBox, which runs outside this fixture, asserts that no hook is left.
    void TearDown() override {
        Doc.reset();
        CADMessageHook = nullptr;
    }
    // Adds through the list's own AddLine, so the line gets the document's current colour, a
    // handle and palette use. The cast assumes AddLine returned a line.
    TLine_* Line(const TPoint3D& a, const TPoint3D& b, uint8_t weight = 1) {
        return static_cast<TLine_*>(List->AddLine(weight, false, 1, ZAxis3D, 0, a, b));
    }
    // Renders the viewer's buffer into Rec. Records pile up across frames until a test calls
    // Rec.Clear(), which is why the failure tests count Begin over two frames.
    void RenderFrame() { View->Viewer->Buffer.Render(Rec); }
    // Host parents the view. TearDown frees Doc before Host is destroyed, so the view never
    // outlives its document here.
    QWidget Host;
    std::unique_ptr<TCAD_Document> Doc;
    TCAD_View* View = nullptr;
    TCAD_EntityList* List = nullptr;
    TGLRecorder Rec;
    std::vector<std::string> Messages;
};

// ------------------------------------------------------------------------------ palette

TEST(CADPalette, IndexTableRuleRoundingAndExceptions) {
    // Each row pairs a colour index with the red, green and blue that ACIColor must give. Indexes
    // 0, 255 and 256 all expect white, and neighbours such as 10/11 and 12/13 differ only in the
    // lighter or darker components.
    struct Row {
        int Index, R, G, B;
    } rows[] = {
        {0, 255, 255, 255}, {1, 255, 0, 0},       {5, 0, 0, 255},       {7, 0, 0, 0},
        {8, 128, 128, 128}, {9, 192, 192, 192},   {10, 255, 0, 0},      {11, 255, 128, 128},
        {12, 166, 0, 0},    {13, 166, 83, 83},    {16, 76, 0, 0},       {17, 76, 38, 38},
        {20, 255, 64, 0},   {21, 255, 159, 128},  {24, 153, 51, 0},     {82, 30, 166, 0},
        {94, 0, 144, 0},    {90, 0, 255, 0},      {170, 0, 0, 255},     {242, 159, 0, 41},
        {250, 84, 84, 84},  {254, 221, 221, 221}, {255, 255, 255, 255}, {256, 255, 255, 255},
    };
    // The three components are checked separately, and the index is streamed with each check so
    // that a failure names its row.
    for (const auto& r : rows) {
        const TColor c = ACIColor(r.Index);
        EXPECT_EQ(ColorRed(c), r.R) << r.Index;
        EXPECT_EQ(ColorGreen(c), r.G) << r.Index;
        EXPECT_EQ(ColorBlue(c), r.B) << r.Index;
    }
}

// LoadACIPalette fills entries 0..256. An index outside the palette returns the shared Default
// entry and adds one use to it. Releasing a loaded entry only lowers its count and keeps the
// entry. An entry made by Add(..., true) is removed once its count falls back to zero.
TEST(CADPalette, AcquireOutsideGivesDefaultAndReleaseFreesOnDemandEntries) {
    TNuvCADColors p;
    LoadACIPalette(p);
    ASSERT_EQ(p.Count(), 257);
    // Three lookups outside the range: -1, 257 (before anything has been added there) and -5. Each
    // one adds a use to Default, which gives the count of 3.
    for (int i : {-1, 257, -5}) EXPECT_EQ(p.Acquire(i), p.Default.get());
    EXPECT_EQ(p.Default->UseCount, 3);
    EXPECT_EQ(p.Default->FrontFace->Emission->Color, (std::array<float, 4>{0, 0, 0, 1}));
    TNuvCADColor* seven = p.Items[7].get();
    // Entry 7 drops to zero uses but stays in the palette. The later count of 258 after one Add
    // proves that nothing was removed here.
    p.Release(seven);
    EXPECT_EQ(seven->UseCount, 0);
    // The new entry lands at index 257, so Acquire(257) now finds it rather than Default. Add
    // itself adds no use: two acquires and two releases bring the count back to zero.
    TNuvCADColor* once = p.Add(RGBColor(1, 2, 3), true);
    EXPECT_EQ(p.Acquire(257), once);
    EXPECT_EQ(p.Acquire(257), once);
    p.Release(once);
    EXPECT_EQ(p.Count(), 258);
    p.Release(once); // the count reaches 0: the entry made on demand goes
    EXPECT_EQ(p.Count(), 257);
}

// Assign from a bare colour leaves the face untouched, so its diffuse red stays 0.8 even though
// the colour is pure red. Only a component that really changes notifies: 1.0 into red, which is
// already 1, gives no call, and 0.5 into green gives one.
TEST(CADFaceProperties, AssignFromColourChangesNothingAndEqualComponentDoesNotNotify) {
    TGLNuvFaceProperties f(nullptr);
    TGLNuvColor c(nullptr);
    c.SetColorVector({1, 0, 0, 1});
    f.Assign(&c);
    EXPECT_FLOAT_EQ(f.Diffuse->Color[0], 0.8f);
    int notes = 0;
    c.OnNotifyChange = [&](TPersistent*) { ++notes; };
    c.SetComponent(0, 1.0f);
    EXPECT_EQ(notes, 0);
    c.SetComponent(1, 0.5f);
    EXPECT_EQ(notes, 1);
}

// ---------------------------------------------------------------------- scene-object base

class TCountingItem : public TGLNuvSceneObject {
public:
    // Builds counts BuildList calls, which shows when a display list is compiled again. Notes
    // counts NotifyChange calls.
    int Builds = 0, Notes = 0;
    // Draws a single point, so the recorder shows one Begin/Vertex3d/End inside whatever list is
    // being compiled.
    void BuildList(TRenderContextInfo& rci, uint8_t) override {
        ++Builds;
        rci.GL->Begin(GL_POINTS);
        rci.GL->Vertex3d(1, 2, 3);
        rci.GL->End();
    }
    void NotifyChange(TPersistent*) override { ++Notes; }
};

// ObjectStyle 0 makes the item draw through a display list. Two renders compile once and call the
// list twice. Two StructureChanged calls notify only once, because the second comes while the list
// is already out of date. The next render recompiles into the same list name, so GenLists is still
// counted once.
TEST(CADSceneObject, ListCompiledOnceAndAgainAfterStructureChanged) {
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    TCountingItem item;
    item.ObjectStyle = 0;
    item.DoRender(rci, true, true, 0);
    item.DoRender(rci, true, true, 0);
    EXPECT_EQ(item.Builds, 1);
    EXPECT_EQ(rec.Count("NewList"), 1);
    EXPECT_EQ(rec.Count("CallList"), 2);
    item.StructureChanged();
    item.StructureChanged();
    EXPECT_EQ(item.Notes, 1);
    item.DoRender(rci, true, true, 0);
    EXPECT_EQ(item.Builds, 2);
    EXPECT_EQ(rec.Count("GenLists"), 1); // the name is kept
    // A render with the second flag false still calls the list, raising CallList to 3.
    item.DoRender(rci, false, true, 0);
    EXPECT_EQ(rec.Count("CallList"), 3);
    // EndUpdate with no matching BeginUpdate leaves UpdateCount at -1; the count is not held at
    // zero.
    item.EndUpdate();
    EXPECT_EQ(item.UpdateCount, -1);
    EXPECT_EQ(rec.NonFinite, 0);
}

// A pass against a deadline leaves out the objects not begun once it has passed, but a display list
// is compiled whole: what it draws of other objects is never cut.
TEST(CADSceneObject, APassCutByItsDeadlineCompilesAListWhole) {
    // BuildList draws each part through RenderSceneObject, so the parts' drawing is recorded
    // inside the group's own list and falls under the pass's deadline rule.
    class TGroup : public TGLNuvSceneObject {
    public:
        std::vector<TCountingItem*> Parts;
        void BuildList(TRenderContextInfo& rci, uint8_t Mode) override {
            for (TCountingItem* part : Parts) RenderSceneObject(part, rci, Mode);
        }
    };
    TGLRecorder rec; // before the objects: their lists are freed on it
    TRenderContextInfo rci(&rec);
    TCountingItem first, second, after;
    // osDirect makes the three items draw without lists of their own, so the only NewList/EndList
    // pair in the record belongs to the group.
    for (TCountingItem* item : {&first, &second, &after}) item->ObjectStyle = osDirect;
    TGroup group;
    group.ObjectStyle = 0;
    group.Parts = {&first, &second};
    TRenderPass pass;
    // The deadline is set one second in the past. The group is the first object begun, so it is
    // drawn and the pass is cut after it. Both parts inside the group's list are still built,
    // while `after`, begun once the deadline has passed, is skipped.
    pass.Next(std::chrono::steady_clock::now() - std::chrono::seconds(1)); // one object, then cut
    rci.Pass = &pass;
    RenderSceneObject(&group, rci, 0);
    RenderSceneObject(&after, rci, 0);
    EXPECT_EQ(first.Builds, 1);
    EXPECT_EQ(second.Builds, 1);
    EXPECT_EQ(after.Builds, 0) << "begun after the deadline";
    EXPECT_TRUE(pass.Cut);
    // A single NewList/EndList pair, the group's, shows that the list was closed even though the
    // pass was cut.
    EXPECT_EQ(rec.Count("NewList"), 1);
    EXPECT_EQ(rec.Count("EndList"), 1);
    EXPECT_EQ(rec.Count("PushMatrix"), rec.Count("PopMatrix"));
}

// Assigning from another scene object sets ChangeFlags to 8 and deletes the list compiled by the
// first render. Assigning from a colour, which is not a scene object, throws EConvertError.
TEST(CADSceneObject, AssignFromSceneObjectOutdatesListAndFromColourRaises) {
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    TCountingItem a, b;
    a.ObjectStyle = 0;
    a.DoRender(rci, true, true, 0);
    a.Assign(&b);
    EXPECT_EQ(a.ChangeFlags, 8);
    EXPECT_EQ(rec.Count("DeleteLists"), 1);
    TGLNuvColor c(nullptr);
    EXPECT_THROW(a.Assign(&c), EConvertError);
}

TEST(CADSceneObject, RenderWithStyleSixSwitchesDepthTestAroundAndResetsStates) {
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    // Depth test is switched on in the state cache first, and the recorder is then cleared so that
    // this Enable is not counted in the sequence below.
    rci.Cache.Enable(GL_DEPTH_TEST);
    rec.Clear();
    TCountingItem item;
    item.ObjectStyle = 6; // through its list, without depth test, states reset afterwards
    RenderSceneObject(&item, rci, 0);
    // Indexes in the record: 0 PushMatrix, 1 Disable, 2..7 compiling the list, 8 CallList, 9
    // Enable. The checks on Records[1] and Records[9] tie the Disable and the Enable to
    // GL_DEPTH_TEST, and the cache ends with depth test on again.
    EXPECT_EQ(rec.Names(), "PushMatrix Disable GenLists NewList Begin Vertex3d End EndList CallList Enable "
                           "Materialfv Materialfv Materialfv Materialfv Materialf "
                           "Materialfv Materialfv Materialfv Materialfv Materialf PopMatrix");
    EXPECT_EQ(rec.Records[1].Args[0], GL_DEPTH_TEST);
    EXPECT_EQ(rec.Records[9].Args[0], GL_DEPTH_TEST);
    EXPECT_EQ(rci.Cache.State(GL_DEPTH_TEST), 1);
    EXPECT_EQ(rec.NonFinite, 0);
}

// Each node added through the node list marks its owner's list out of date and notifies the owner
// once. With the Z axis and the flag true, RenderTessellated sends one normal, (0, 0, -1), and one
// tessellated polygon whose first vertex is taken from the last node added, (4, 5, 3).
TEST(CADSceneObject, PolyLineNodesMarkTheirOwnerOutOfDate) {
    TCountingItem item;
    item.ChangeFlags = 0;
    TGLPolyLineNodes nodes(&item);
    nodes.Add({1, 2, 3});
    EXPECT_TRUE(item.ListOutOfDate());
    EXPECT_EQ(item.Notes, 1);
    TGLRecorder rec;
    TRenderContextInfo rci(&rec);
    nodes.Add({4, 2, 3});
    nodes.Add({4, 5, 3});
    nodes.RenderTessellated(rci, ZAxis3D, true);
    EXPECT_EQ(rec.Names(), "Normal3d TessPolygon");
    EXPECT_EQ(rec.Records[0].Args, (std::vector<double>{0, 0, -1}));
    EXPECT_EQ(rec.Records[1].Args[6], 4); // the first vertex is the last node
}

// -------------------------------------------------------------------- colour resolution

TEST_F(CADDoc, ColourResolutionBySelectionModeDrawStateAndColour) {
    // Layer 0 gets colour 3, so every row whose entity colour is 256 and that resolves through the
    // layer expects index 3. The first row, H 0, D 0, colour 256, is one of these.
    Doc->Layers->GetItem(0)->SetColor(3);
    // H is the selection draw mode, D the list's draw state, Color the entity's own colour and
    // Block whether the list is a block. Expected is the index whose emission must be applied, and
    // Unlit marks rows whose ambient must be 0 rather than 0.2.
    struct Row {
        int H, D;
        int16_t Color;
        bool Block;
        int Expected; // colour index whose emission is applied
        bool Unlit;
    } rows[] = {
        {0, 0, 256, false, 3, false}, {0, 1, 0, false, 0, false},     {0, 0, 0, true, 5, false},
        {0, 0, 1, false, 1, false},   {1, 0, 0, false, 7, false},     {1, 0, 256, false, 3, false},
        {1, 0, 0, true, 5, false},    {1, 1, 3, false, 1, true},      {1, 2, 3, false, 9, true},
        {1, 3, 256, false, 9, true},  {3, 0, 256, false, 3, false},   {3, 2, 0, false, 0, false},
        {3, 1, 3, false, 1, true},    {3, 3, 256, false, 256, false}, {2, 1, 256, false, 256, false},
    };
    for (const auto& r : rows) {
        // A fresh list is made for each row. Its block colour is always 5, but only rows with
        // Block set expect 5, for example H 0, D 0, colour 0.
        TCAD_EntityList block(Doc.get(), r.Block ? lkBlock : lkNormal);
        block.SetBlockColor(5);
        // The line is built with the row's own colour and handed to the list, which then owns it.
        // It does not pass through AddLine, so the document's current colour does not apply.
        auto* e = new TLine_(1, 1, true, ZAxis3D, 0, {0, 0, 0}, {1, 0, 0}, r.Color, 0, 0, &block, ekLine, "");
        block.Add(e);
        Doc->Fang->SetSelectionDrawMode(static_cast<uint8_t>(r.H));
        block.DrawState = static_cast<uint8_t>(r.D);
        TGLRecorder rec;
        TRenderContextInfo rci(&rec);
        // Only ApplyColor runs and nothing is drawn, so the recorded Materialfv calls come from
        // the colour choice alone.
        e->ApplyColor(rci);
        const TColor want = ACIColor(r.Expected);
        const auto em = rec.All("Materialfv");
        ASSERT_GE(em.size(), 2u) << r.H << "/" << r.D << "/" << r.Color;
        // First record: front emission; second: front ambient.
        EXPECT_EQ(em[0].Args[0], GL_FRONT);
        EXPECT_EQ(em[0].Args[1], GL_EMISSION);
        EXPECT_NEAR(em[0].Args[2], ColorRed(want) / 255.0, 1e-6) << r.H << "/" << r.D << "/" << r.Color;
        EXPECT_NEAR(em[0].Args[3], ColorGreen(want) / 255.0, 1e-6) << r.H << "/" << r.D << "/" << r.Color;
        EXPECT_NEAR(em[0].Args[4], ColorBlue(want) / 255.0, 1e-6) << r.H << "/" << r.D << "/" << r.Color;
        EXPECT_EQ(em[1].Args[1], GL_AMBIENT);
        // Rows that are lit expect an ambient red of 0.2, unlit rows 0. For example, H 1, D 1,
        // colour 3 expects the emission of index 1 with no ambient.
        EXPECT_NEAR(em[1].Args[2], r.Unlit ? 0.0 : 0.2, 1e-6) << r.H << "/" << r.D << "/" << r.Color;
        EXPECT_EQ(rec.NonFinite, 0);
    }
}

// The line starts at colour 256, since setting 256 changes no count. Moving it to 3 takes one use
// off entry 256 and puts one on entry 3. A copy shares entry 3 and adds its own use, so entry 3
// ends two above where it began.
TEST_F(CADDoc, SetColorComparesAndMovesPaletteUse) {
    TLine_* l = Line({0, 0, 0}, {1, 0, 0});
    TNuvCADColors& p = *View->Palette;
    const int before3 = p.Items[3]->UseCount;
    const int before256 = p.Items[256]->UseCount;
    l->SetColor(256);
    EXPECT_EQ(p.Items[256]->UseCount, before256);
    l->SetColor(3);
    EXPECT_EQ(p.Items[256]->UseCount, before256 - 1);
    EXPECT_EQ(p.Items[3]->UseCount, before3 + 1);
    TCAD_Entity* copy = List->AddCopy(l);
    EXPECT_EQ(copy->ColorEntry, p.Items[3].get());
    EXPECT_EQ(p.Items[3]->UseCount, before3 + 2);
}

// ------------------------------------------------------------------- factory and handles

TEST_F(CADDoc, FactoryMakesKnownKindsOnlyAndNeverALight) {
    // CreateEntity returns nullptr for each of these kinds, and the list stays empty after every
    // attempt.
    for (uint8_t k : {uint8_t(0), uint8_t(10), uint8_t(26), uint8_t(36), uint8_t(200)}) {
        EXPECT_EQ(List->CreateEntity(k), nullptr) << int(k);
        EXPECT_EQ(List->Count(), 0);
    }
    // Each known kind is created at once in the list with colour 0, so three kinds leave three
    // entities.
    for (uint8_t k : {ekPoint, ekLine, ekRay}) {
        TCAD_Entity* e = List->CreateEntity(k);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Kind, k);
        EXPECT_EQ(e->LineTypeScale, 1.0); // 0 for points becomes 1
        EXPECT_EQ(e->Color, 0);
    }
    EXPECT_EQ(List->Count(), 3);
}

// Clear(true) leaves the seed at D, so the first new line takes D. Handles count in hexadecimal:
// seed F gives F and leaves 10. A seed with a leading zero is used as written once ("01"), and the
// handles after it are "2" and "3". A handle given to the constructor is kept, and lookup by
// handle is case-sensitive.
TEST_F(CADDoc, HandlesFromTheSeedAndKeptWhenGiven) {
    // After Clear(true) the defaults have taken 01 (dimension style), 2-B (line types), C.
    EXPECT_EQ(Doc->Globals->GetDimStyle()->Handle, u"01");
    EXPECT_EQ(Doc->LineTypes->GetItem(0)->Handle, u"3");
    EXPECT_EQ(Doc->LineTypes->GetItem(4)->Handle, u"B");
    EXPECT_EQ(Doc->DimStyles->GetItem(0)->Handle, u"C");
    EXPECT_EQ(Line({0, 0, 0}, {1, 0, 0})->Handle, "D");
    Doc->Globals->SetHandSeed("01");
    EXPECT_EQ(Line({0, 0, 0}, {1, 0, 0})->Handle, "01");
    EXPECT_EQ(Line({0, 0, 0}, {1, 0, 0})->Handle, "2");
    EXPECT_EQ(Line({0, 0, 0}, {1, 0, 0})->Handle, "3");
    Doc->Globals->SetHandSeed("F");
    EXPECT_EQ(Line({0, 0, 0}, {1, 0, 0})->Handle, "F");
    EXPECT_EQ(Doc->Globals->GetHandSeed(), "10");
    auto* own = new TLine_(1, 1, true, ZAxis3D, 0, {}, {}, 0, 0, 0, List, ekLine, "ABC");
    List->Add(own);
    EXPECT_EQ(own->Handle, "ABC");
    EXPECT_EQ(List->FindByHandle("ABC"), own);
    EXPECT_EQ(List->FindByHandle("abc"), nullptr);
    // A seed that is not a hexadecimal number is handed out unchanged and never advanced.
    Doc->Globals->SetHandSeed("XYZ"); // not a number: stays
    EXPECT_EQ(Doc->Globals->NextHandle(), "XYZ");
    EXPECT_EQ(Doc->Globals->GetHandSeed(), "XYZ");
}

// CurrentColor 4 is taken by the line through AddLine. The copy keeps both points and colour 4 but
// draws a fresh handle from the seed. AddCopy refuses a light: it returns nullptr and the count
// does not change.
TEST_F(CADDoc, AddCopyOfLineHasItsPointsColourLayerAndANewHandle) {
    Doc->CurrentColor = 4;
    TLine_* l = Line({1, 2, 3}, {4, 5, 6});
    l->SetLayerId(0);
    auto* c = static_cast<TLine_*>(List->AddCopy(l));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->StartPoint, (TPoint3D{1, 2, 3}));
    EXPECT_EQ(c->EndPoint, (TPoint3D{4, 5, 6}));
    EXPECT_EQ(c->Color, 4);
    EXPECT_NE(c->Handle, l->Handle);
    TLight_* light = List->AddLight(1, false, 1, {0, 0, 0}, true, 0, 0, 60, 0, 1, 0, 0, 0, 0, {0, 0, -1});
    const int n = List->Count();
    EXPECT_EQ(List->AddCopy(light), nullptr);
    EXPECT_EQ(List->Count(), n);
}

TEST_F(CADDoc, LineWidthsBySelectionHighlightAndListKind) {
    // Each row gives the list kind, the render mode, the entity's highlight, the list's draw
    // state, the selection draw mode and the width LineWidthFor must return.
    struct Row {
        uint8_t ListKind, Mode;
        bool Highlighted;
        uint8_t DrawState, H;
        int Width;
    } rows[] = {
        {lkNormal, 0, false, 0, 0, 1}, {lkNormal, 0, false, 1, 0, 2},     {lkNormal, 0, true, 1, 0, 3},
        {lkNormal, 0, false, 1, 1, 1}, {lkNormal, 0, false, 1, 3, 2},     {lkNormal, 1, false, 0, 1, 1},
        {lkBlock, 1, false, 0, 1, 2},  {lkLinePattern, 1, true, 0, 1, 2}, {lkLinePattern, 0, true, 0, 1, 2},
    };
    for (const auto& r : rows) {
        TCAD_EntityList l(Doc.get(), r.ListKind);
        auto* e = new TLine_(1, 1, true, ZAxis3D, 0, {}, {1, 0, 0}, 1, 0, 0, &l, ekLine, "");
        l.Add(e);
        e->SetHighlighted(r.Highlighted);
        l.DrawState = r.DrawState;
        Doc->Fang->SetSelectionDrawMode(r.H);
        EXPECT_EQ(l.LineWidthFor(e, r.Mode), r.Width)
            << int(r.ListKind) << " " << int(r.Mode) << " " << r.Highlighted;
    }
}

// A line weight and a point's dot are in logical pixels: on a screen of a higher device pixel
// ratio the frame sets them as many device pixels wide, so that they keep their size on the
// screen.
TEST_F(CADDoc, LineWeightsAndDotsKeepTheirSizeAtEachDevicePixelRatio) {
    // Weights 1 and 3 plus one dot are expected to come out, in recorded order, as widths {1, 3}
    // followed by 1 for the point, each multiplied by the ratio.
    Line({0, 0, 0}, {10, 0, 0}, 1);
    Line({0, 5, 0}, {10, 5, 0}, 3);
    Doc->Globals->SetPointMode(0); // a dot
    List->AddPoint(false, ZAxis3D, 0, 0, 0, {5, 2, 0});
    Doc->Zoom->ZoomExtents();
    struct Row {
        double Ratio;
        std::vector<double> Widths;
        double Dot;
    } rows[] = {{1, {1, 3, 1}, 1}, {1.5, {1.5, 4.5, 1.5}, 1.5}, {2, {2, 6, 2}, 2}};
    for (const Row& r : rows) {
        Rec.Clear();
        // Each ratio is rendered into a cleared recorder at 96 dots per inch. At 1.5 the widths
        // are 1.5, 4.5 and 1.5, and the dot is 1.5.
        View->Viewer->Buffer.Render(Rec, 96, r.Ratio);
        std::vector<double> widths;
        for (const TGLRecord& w : Rec.All("LineWidth")) widths.push_back(w.Args.at(0));
        EXPECT_EQ(widths, r.Widths) << r.Ratio;
        ASSERT_EQ(Rec.Count("PointSize"), 1) << r.Ratio;
        EXPECT_EQ(Rec.All("PointSize")[0].Args.at(0), r.Dot) << r.Ratio;
    }
}

// Render with mode 3 keeps the draw state the list had (1). Mode 0 resets it to 0.
TEST_F(CADDoc, RenderWithDrawStateThreeKeepsStateAndZeroResets) {
    Line({0, 0, 0}, {1, 0, 0});
    TRenderContextInfo rci(&Rec);
    List->DrawState = 1;
    List->Render(rci, 3, 0);
    EXPECT_EQ(List->DrawState, 1);
    List->Render(rci, 0, 0);
    EXPECT_EQ(List->DrawState, 0);
}

// ---------------------------------------------------------------------- line and point

TEST_F(CADDoc, LineWithThicknessDrawsItsBandAndBounds) {
    // A thickness of 10 extrudes the line along Z, and the band is drawn as one closed line strip:
    // both ends at z 0, both at z 10, then back to the start, five vertices in all.
    TLine_* l = Line({0, 0, 0}, {100, 0, 0});
    l->SetThickness(10);
    TRenderContextInfo rci(&Rec);
    RenderSceneObject(l, rci, 0);
    GLenum mode = 0;
    const auto v = Rec.Primitive(0, &mode);
    EXPECT_EQ(mode, GLenum(GL_LINE_STRIP));
    const std::vector<std::vector<double>> want = {
        {0, 0, 0}, {100, 0, 0}, {100, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    EXPECT_EQ(v, want);
    // This GetBounds takes the maximum first and the minimum second. Both start inverted so that
    // the first point sets them. The result covers the extruded top: (0, 0, 0) to (100, 0, 10).
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    ASSERT_TRUE(l->GetBounds(mx, mn));
    EXPECT_EQ(mn, (TPoint3D{0, 0, 0}));
    EXPECT_EQ(mx, (TPoint3D{100, 0, 10}));
    EXPECT_EQ(Rec.NonFinite, 0);
}

// A line given the extrusion (1, 0, 0) keeps it, but its matrix stays the identity.
TEST_F(CADDoc, LineKeepsExtrusionWithIdentityMatrixAndOcsRule) {
    auto* l = static_cast<TLine_*>(List->AddLine(1, false, 1, {1, 0, 0}, 0, {0, 0, 0}, {1, 0, 0}));
    EXPECT_EQ(*l->GetMatrix(), IdentityMatrix4x4);
    EXPECT_EQ(l->Extrusion, (TPoint3D{1, 0, 0}));
    auto* p = static_cast<TPoint_*>(List->CreateEntity(ekPoint));
    // The point's kind is switched to circle only so that SetOCS follows the base's rule for kinds
    // with an object coordinate system.
    p->Kind = ekCircle; // the base's rule for a kind with an object coordinate system
    // N = (1, 0, 0): Nx is not below 1/64, so Ax comes from the world Z axis crossed with N,
    // giving (0, 1, 0), and Ay = N x Ax gives (0, 0, 1). These are the rows checked below.
    p->SetOCS({1, 0, 0});
    const TMatrix4x4& m = *p->OCS;
    EXPECT_NEAR(m.m[0][1], 1, 1e-12); // Ax = (0, 1, 0)
    EXPECT_NEAR(m.m[1][2], 1, 1e-12); // Ay = (0, 0, 1)
    EXPECT_NEAR(m.m[2][0], 1, 1e-12); // N
    p->SetOCS({0.01, 0, 0.99995});    // both below 1/64: Ax from (0, 1, 0) x N
    // (0.99995, 0, -0.01) normalised (its length is sqrt(1.0000000025)).
    EXPECT_NEAR(p->OCS->m[0][0], 0.9999499988, 1e-10);
    EXPECT_NEAR(p->OCS->m[0][2], -0.0099999999875, 1e-12);
    p->Kind = ekPoint;
}

// With start equal to end there is no edge direction, so nothing at all is recorded, not even a
// Begin, and no zero-length normal is normalised. A real edge along +x with Z extrusion draws two
// primitives, and the first normal is (0, -1, 0).
TEST_F(CADDoc, ZeroLengthWallIsSkippedWithoutNonFiniteValues) {
    TLine_* l = Line({0, 0, 0}, {1, 0, 0});
    l->SetThickness(5);
    TRenderContextInfo rci(&Rec);
    l->DrawExtrudedEdge(rci, {1, 1, 0}, {1, 1, 0}, true);
    EXPECT_EQ(Rec.Records.size(), 0u);
    l->DrawExtrudedEdge(rci, {0, 0, 0}, {2, 0, 0}, true);
    EXPECT_EQ(Rec.Count("Begin"), 2);
    EXPECT_EQ(Rec.All("Normal3d")[0].Args, (std::vector<double>{0, -1, 0}));
    EXPECT_EQ(Rec.NonFinite, 0);
}

TEST_F(CADDoc, PointModesAndSizes) {
    // With SceneScale 1, a unit is 4 pixels and the view shows 100 units across.
    View->Camera->SceneScale = 1; // 400 pixels show 100 units
    struct Row {
        int16_t Mode;
        double Size;
        double Figure;
        const char* Prims; // modes of the primitives drawn
    } rows[] = {
        {35, 0, 5, "LINES LINE_STRIP"},
        {98, -10, 10, "LINES LINE_STRIP LINE_STRIP"},
        {1, 2.5, 2.5, ""},
        {0, 2.5, 2.5, "POINTS"},
    };
    for (const auto& r : rows) {
        List->Clear();
        Doc->Globals->SetPointMode(r.Mode);
        Doc->Globals->SetPointSize(r.Size);
        auto* p = static_cast<TPoint_*>(List->AddPoint(false, ZAxis3D, 0, 0, 0, {10, 0, 0}));
        Rec.Clear();
        TRenderContextInfo rci(&Rec);
        RenderSceneObject(p, rci, 0);
        const auto mf = Rec.All("MultMatrixf");
        ASSERT_EQ(mf.size(), 2u);
        EXPECT_NEAR(mf[1].Args[0], r.Figure, 1e-4) << r.Mode;
        std::string prims;
        for (const auto& b : Rec.All("Begin")) {
            if (!prims.empty()) prims += ' ';
            prims += b.Args[0] == GL_LINES ? "LINES" : b.Args[0] == GL_LINE_STRIP ? "LINE_STRIP" : "POINTS";
        }
        EXPECT_EQ(prims, r.Prims) << r.Mode;
        EXPECT_EQ(Rec.NonFinite, 0);
    }
    // A point's bounds are its position alone, whatever size its figure is drawn at.
    TPoint3D mx{-1e300, -1e300, -1e300}, mn{1e300, 1e300, 1e300};
    auto* p = static_cast<TPoint_*>(List->GetItem(0));
    ASSERT_TRUE(p->GetBounds(mx, mn));
    EXPECT_EQ(mx, (TPoint3D{10, 0, 0}));
    EXPECT_EQ(mn, (TPoint3D{10, 0, 0}));
}

// --------------------------------------------------------------------------- object tree

TEST_F(CADDoc, DefaultIdsAndClearTwice) {
    // Both passes must see the same defaults: ids -100, -101, -102 for drawing, group and object,
    // next id -103, one layer "0" and seed D. The line added in the first pass is gone after
    // Clear(true), and List is read again because Clear replaced the object.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Doc->CurrentDrawing->Id, -100);
        EXPECT_EQ(Doc->CurrentGroup->Id, -101);
        EXPECT_EQ(Doc->CurrentObject->Id, -102);
        EXPECT_EQ(Doc->NewObjectId(), -103);
        EXPECT_TRUE(Doc->CurrentObject->IsDefault());
        EXPECT_EQ(Doc->Layers->Count(), 1);
        EXPECT_EQ(Doc->CurrentLayer->Name, "0");
        EXPECT_EQ(Doc->Globals->GetHandSeed(), "D");
        Line({0, 0, 0}, {1, 0, 0});
        Doc->Clear(true);
        List = Doc->CurrentObject->Entities.get();
    }
    // Clear(false) removes everything without making defaults, so there is no current object and
    // no current line type.
    Doc->Clear(false);
    EXPECT_EQ(Doc->CurrentObject, nullptr);
    EXPECT_EQ(Doc->Objects->Count(), 0);
    EXPECT_EQ(Doc->CurrentLineType, nullptr);
}

// With no entities, the extents are a default box from -200 to 200. A single zero-length line at
// the origin shrinks them to the point (0, 0, 0), and the call leaves ExtentsDirty false.
TEST_F(CADDoc, GetExtentsEmptyAndSinglePoint) {
    TCAD_ViewDimensions e;
    Doc->GetExtents(false, &e);
    EXPECT_EQ(e.X.Min, -200);
    EXPECT_EQ(e.Z.Max, 200);
    Line({0, 0, 0}, {0, 0, 0});
    Doc->GetExtents(false, &e);
    EXPECT_EQ(e.X.Min, 0);
    EXPECT_EQ(e.Y.Max, 0);
    EXPECT_FALSE(Doc->ExtentsDirty);
}

// With its flag false, FindById finds a, which sits two levels below the current drawing. With
// true, a is not found but the top-level drawing "later" still is. FindByName matches
// case-insensitively only when its third argument is true.
TEST_F(CADDoc, TreeOrderHiddenGroupAndNonPickableNode) {
    TUniversalCADList& root = *Doc->Objects;
    TUniversalCADObject* g = Doc->CurrentDrawing->Children->AddGroup("Massketten");
    TUniversalCADObject* a = g->Children->AddObject("A");
    TUniversalCADObject* later = root.AddDrawing("Zweite");
    EXPECT_EQ(root.FindById(a->Id, false), a);
    EXPECT_EQ(root.FindById(a->Id, true), nullptr);
    EXPECT_EQ(root.FindById(later->Id, true), later);
    EXPECT_EQ(root.FindByName("massketten", false, true), g);
    EXPECT_EQ(root.FindByName("massketten", false, false), nullptr);
    EXPECT_EQ(Doc->CurrentGroup->Name, "Standard"); // the new drawing's group became current

    // Two lines crossing at the origin, one in A and one in B. A 10-pixel square around the
    // origin's screen point picks both, in tree order.
    View->Camera->SceneScale = 1;
    Doc->CurrentColor = 1;
    a->Entities->AddLine(1, false, 1, ZAxis3D, 0, {-10, 0, 0}, {10, 0, 0});
    TUniversalCADObject* b = g->Children->AddObject("B");
    b->Entities->AddLine(1, false, 1, ZAxis3D, 0, {0, -10, 0}, {0, 10, 0});
    TIntegerList ids;
    const TPoint c = View->WorldToScreenPt({0, 0, 0});
    root.Pick(c, Doc->Projection(), ids, {c.X - 5, c.Y - 5}, {c.X + 5, c.Y + 5});
    EXPECT_EQ(ids.Values(), (std::vector<int32_t>{a->Id, b->Id}));

    // A non-pickable object is left out of Pick and out of Draw with flag 0x200, yet it is drawn
    // with flag 0.
    b->Pickable = false;
    ids.Clear();
    root.Pick(c, Doc->Projection(), ids, {c.X - 5, c.Y - 5}, {c.X + 5, c.Y + 5});
    EXPECT_EQ(ids.Values(), (std::vector<int32_t>{a->Id}));
    TRenderContextInfo rci(&Rec);
    root.Draw(rci, 0x200, 0);
    EXPECT_EQ(Rec.Count("Begin"), 1); // the non-pickable object is skipped
    Rec.Clear();
    root.Draw(rci, 0, 0);
    EXPECT_EQ(Rec.Count("Begin"), 2); // but drawn normally

    // Hiding the group hides everything in it. Nothing is drawn, nothing is picked even after b is
    // made pickable again, and GetBounds leaves its inputs untouched.
    g->SetVisible(false);
    Rec.Clear();
    root.Draw(rci, 0, 0);
    EXPECT_EQ(Rec.Count("Begin"), 0);
    ids.Clear();
    b->Pickable = true;
    root.Pick(c, Doc->Projection(), ids, {c.X - 5, c.Y - 5}, {c.X + 5, c.Y + 5});
    EXPECT_EQ(ids.Count(), 0);
    TPoint3D mn{1e9, 1e9, 1e9}, mx{-1e9, -1e9, -1e9};
    // This tree GetBounds takes the minimum first, the opposite order to an entity's GetBounds.
    root.GetBounds(mn, mx, true);
    EXPECT_EQ(mn.x, 1e9);
    EXPECT_EQ(Rec.NonFinite, 0);
}

// ----------------------------------------------------------------- tables and line types

TEST_F(CADDoc, LayersAndTheirMessages) {
    // Layer 0 has id 0, is on and has colour 7. Add returns the new index. A name differing only
    // in case is refused with -1 and no message, while an empty name is refused with -1 and one
    // message.
    TCAD_LayerList& l = *Doc->Layers;
    const TCAD_Layer* zero = l.GetItem(0);
    EXPECT_EQ(zero->Id, 0);
    EXPECT_TRUE(zero->On);
    EXPECT_EQ(zero->Color, 7);
    EXPECT_EQ(l.Add("Kante"), 1);
    EXPECT_EQ(l.Add("KANTE"), -1);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(l.Add(""), -1);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Invalid layer name"}));
    // Layer 1's id is moved to 3, so "Drei" takes the lowest free id, 1, and the next free id
    // becomes 2.
    l.GetItem(1)->SetId(3);
    l.Add("Drei");
    EXPECT_EQ(l.GetItem(2)->Id, 1);
    EXPECT_EQ(l.NextFreeId(), 2);
    // An id that is not in the table counts as off. An entity on that layer reports no bounds and
    // leaves mx as it was.
    EXPECT_FALSE(l.IsLayerOn(77));
    // An entity on a layer that no table entry has is not drawn and has no bounds.
    TLine_* e = Line({0, 0, 0}, {1, 0, 0});
    e->SetLayerId(77);
    TPoint3D mx{-5, -5, -5}, mn{5, 5, 5};
    EXPECT_FALSE(e->GetBounds(mx, mn));
    EXPECT_EQ(mx.x, -5);
}

// There are five default line types with ids 0..4. The pattern length of type 3 is the sum of its
// dash lengths without sign: 5 + 5 + 0 + 5 = 15. FindOrAdd matches names case-insensitively and
// adds nothing for "SOLID".
TEST_F(CADDoc, LineTypeDefaultsLookupAndErrorBox) {
    TCAD_LTypeList& t = *Doc->LineTypes;
    ASSERT_EQ(t.Count(), 5);
    const char* names[] = {"Solid", "Strichlierte Linie", "Punktierte Linie", "Strichpunktlinie",
                           "Strichpunktpunktlinie"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.GetItem(i)->Name, names[i]);
        EXPECT_EQ(t.GetItem(i)->Id, i);
    }
    EXPECT_EQ(t.GetItem(3)->Linestyle->PatternLength, 15);
    EXPECT_EQ(t.GetItem(3)->Linestyle->Dashes.Values(), (std::vector<double>{5, -5, 0, -5}));
    EXPECT_EQ(Doc->CurrentLineType, t.GetItem(0));
    EXPECT_EQ(t.FindOrAdd("SOLID"), t.GetItem(0));
    EXPECT_EQ(t.Count(), 5);
    // An index past the end returns nullptr and raises one message that names the list and the
    // index.
    EXPECT_EQ(t.GetItem(5), nullptr);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Ungültiger Index in Modul > LTypeList <\r\nIndex: 5");
    // A new name takes id 5. After item 1 is erased, the next new name takes the freed id 1, the
    // lowest one free.
    EXPECT_EQ(t.FindOrAdd("Neu")->Id, 5);
    t.Items.erase(t.Items.begin() + 1);
    EXPECT_EQ(t.FindOrAdd("Zweite")->Id, 1);
}

// ByLayer resolves to the line type of layer 0, which is set to 2. ByBlock, in a list that is not
// a block, resolves to item 0.
TEST_F(CADDoc, ResolveLineTypeByLayerByBlockAndUnknownId) {
    TCAD_LTypeList& t = *Doc->LineTypes;
    TCAD_LType* bylayer = t.FindOrAdd("ByLayer");
    TCAD_LType* byblock = t.FindOrAdd("ByBlock");
    Doc->Layers->GetItem(0)->SetLineType(2);
    TLine_* e = Line({0, 0, 0}, {1, 0, 0});
    e->SetLineTypeId(bylayer->Id);
    EXPECT_EQ(List->ResolveLineType(e), t.GetItem(2));
    e->SetLineTypeId(byblock->Id);
    EXPECT_EQ(List->ResolveLineType(e), t.GetItem(0));
    // An unknown id falls back to item 0 silently. Three lookups and a full render raise no
    // message.
    e->SetLineTypeId(999);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(List->ResolveLineType(e), t.GetItem(0));
    TRenderContextInfo rci(&Rec);
    RenderSceneObject(e, rci, 0);
    EXPECT_TRUE(Messages.empty()); // no error box from an unknown id, frame after frame
}

// Standalone globals with no document, filled by Defaults. The OSMODE variable holds small
// integers 0 and 16384 under codes 1000 and 1001.
TEST(CADGlobals, DefaultsAttributesAndLineTypeScale) {
    TCAD_Globals g(nullptr);
    g.Defaults();
    EXPECT_EQ(g.GetHandSeed(), "2");
    EXPECT_EQ(g.GetDimStyle()->Handle, u"01");
    EXPECT_EQ(g.GetDimStyle()->Name, "Standard");
    EXPECT_EQ(g.GetFillMode(), 1);
    EXPECT_EQ(g.GetSnapModes(), 0);
    EXPECT_EQ(g.GetTextSize(), 3.5);
    EXPECT_EQ(g.GetPointMode(), 0); // made by no default
    EXPECT_EQ(g.GetPointSize(), 0);
    TUniversalObject* os = g.Variable(hvSnapModes, false);
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->Name, "OSMODE");
    int16_t lo = -1, hi = -1;
    ASSERT_TRUE(os->GetLongSmallInt(1000, lo));
    ASSERT_TRUE(os->GetLongSmallInt(1001, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 16384);
    EXPECT_EQ(os->Rights(), 2147483647);
    // A line type scale of 0 is stored as 1. After ClearVariables the scale reads as 1.0 and the
    // seed as empty.
    g.SetLineTypeScale(0);
    EXPECT_EQ(g.GetLineTypeScale(), 1.0);
    g.ClearVariables();
    EXPECT_EQ(g.GetLineTypeScale(), 1.0); // unreadable: 1.0
    EXPECT_EQ(g.GetHandSeed(), "");
}

TEST_F(CADDoc, LineTypeScaleFreesPatternCachesOnlyOnAChange) {
    TLine_* l = Line({0, 0, 0}, {1, 0, 0});
    l->LineTypeCache = std::make_unique<TCAD_EntityList>(Doc.get(), lkLinePattern);
    Doc->Globals->SetLineTypeScale(1.0);
    EXPECT_NE(l->LineTypeCache, nullptr);
    Doc->Globals->SetLineTypeScale(2.0);
    EXPECT_EQ(l->LineTypeCache, nullptr);
    EXPECT_EQ(Doc->Globals->GetLineTypeScale(), 2.0);
}

// "standard" clashes case-insensitively with the default "Standard" and is refused with -1. "ISO"
// takes index and id 1. Handle lookup here is case-insensitive, so "c" finds the default style's
// handle C.
TEST_F(CADDoc, DimensionStyleTable) {
    TCAD_DimStyleList& d = *Doc->DimStyles;
    EXPECT_EQ(d.Add("standard"), -1);
    EXPECT_EQ(d.Add("ISO"), 1);
    EXPECT_EQ(d.GetItem(1)->Id, 1);
    EXPECT_EQ(d.FindByHandle(u"c"), d.GetItem(0));
    EXPECT_EQ(Doc->Globals->GetDimStyle()->Id, -1);
    // The saved flags are not used again. The flags are cleared by hand so that only the DIMASZ
    // calls below can set them.
    const int32_t flags = d.ChangeFlags32;
    d.ChangeFlags32 = 0;
    // 2.5 leaves the flags at 0, because it does not change DIMASZ. 3 changes it and sets the
    // flags to 8.
    d.GetItem(0)->SetDIMASZ(2.5);
    EXPECT_EQ(d.ChangeFlags32, 0);
    d.GetItem(0)->SetDIMASZ(3);
    EXPECT_EQ(d.ChangeFlags32, 8);
    (void)flags;
}

// ------------------------------------------------------------------------------ arcball

TEST(CADArcball, LiftDragBackAccumulationAndStateRoundTrip) {
    // A mouse point outside the unit circle is pulled onto its rim: (1, 1) becomes x = 1/sqrt(2)
    // with z 0. A point inside is lifted onto the sphere: x 0.6 gives z = sqrt(1 - 0.36) = 0.8.
    const TVec4 rim = TArcball::MouseOnSphere({1, 1, 0, 0});
    EXPECT_NEAR(rim.x, 0.70710678f, 1e-6);
    EXPECT_EQ(rim.z, 0.0f);
    EXPECT_NEAR(TArcball::MouseOnSphere({0.6f, 0, 0, 0}).z, 0.8f, 1e-6);

    // With half sizes of 200, the mouse point (200, 200) is the ball's centre.
    TArcball a;
    a.SetHalfWidth(200);
    a.SetHalfHeight(200);
    a.SetMouse(200, 200);
    a.BeginDrag();
    a.SetMouse(300, 180);
    // Coming back to the start gives the identity quaternion (w 1), so MNow equals MBase again.
    a.SetMouse(200, 200); // back to the start
    EXPECT_FLOAT_EQ(a.QDrag.w, 1.0f);
    EXPECT_EQ(a.MNow, a.MBase);

    a.SetMouse(300, 200); // to the right
    // Against the drag: the point in front of the ball moves to the left.
    EXPECT_LT(a.MNow[2][0], -0.5f);
    // EndDrag folds the drag into MBase. The next BeginDrag and Update start from that base, so
    // MNow equals it until the mouse moves.
    a.EndDrag();
    const TMat4f base = a.MBase;
    EXPECT_NE(base, IdentityMat4f());
    a.BeginDrag(); // a new drag starts from the accumulated rotation
    a.Update();
    EXPECT_EQ(a.MNow, base);
    a.SetMouse(200, 100);
    EXPECT_NE(a.MNow, base);

    // SaveState writes each element of MBase as a single under code 1024 + 4 * column + row, so
    // m[0][2] is found at 1024 + 8 = 1032.
    TUniversalObject state(0, 0, 0, 0, 0, "", nullptr);
    a.SaveState(&state);
    float v = 0;
    ASSERT_TRUE(state.GetSingle(1024 + 4 * 2 + 0, v)); // m[0][2]
    EXPECT_EQ(v, a.MBase[0][2]);
    TArcball b;
    // LoadState restores MBase and QDrag and leaves the ball not dragging.
    b.LoadState(&state);
    EXPECT_EQ(b.MBase, a.MBase);
    EXPECT_FALSE(b.Dragging);
    EXPECT_FLOAT_EQ(b.QDrag.x, a.QDrag.x);
    a.SaveState(nullptr); // nothing happens
}

// ------------------------------------------------------------------- camera and history

TEST(CADViewMemory, HundredStatesOneNeverRestoredAndStyleRestored) {
    // 101 pushes keep only the newest 100 states, dropping the oldest one (scale 0), so the front
    // now holds scale 1.
    TCADCamera cam;
    cam.SetDefaultView();
    for (int i = 0; i < 101; ++i) {
        cam.SceneScale = static_cast<float>(i);
        cam.PushState();
    }
    EXPECT_EQ(cam.ViewMemory->Count(), 100);
    EXPECT_EQ(cam.ViewMemory->Items.front()->SceneScale, 1.0f);
    cam.ViewMemory->Clear();
    // With just one state stored, PopState returns false and restores nothing. With two stored, it
    // restores the camera style saved by the last push.
    cam.PushState();
    EXPECT_FALSE(cam.PopState());
    cam.CameraStyle = TGLCameraStyle::Perspective;
    cam.PushState();
    cam.CameraStyle = TGLCameraStyle::Orthogonal;
    EXPECT_TRUE(cam.PopState());
    EXPECT_EQ(cam.CameraStyle, TGLCameraStyle::Perspective);
    TCAD_ViewDimensions e;
    e.SetExtents(10, 10, 5, 0, 0, 5);
    // Fitting depth to these extents gives a depth of view of 1100 and puts the camera at z 1005.
    cam.FitDepthToExtents(e);
    EXPECT_EQ(cam.DepthOfView, 1100.0f);
    EXPECT_EQ(cam.Position.Z, 1005.0f);
}

// A camera assigned from another copies its root's lights in their order, each with its settings, so
// that each copy takes its source's light number when drawn; other children are not copied.
TEST(CADCamera, AssignCopiesTheRootsLightsInTheirOrder) {
    // Three lights with distinct cut-offs and attenuations, and a plain object added after the
    // first one. The copy must hold exactly three new lights in the same order, with no plain
    // object.
    TCADCamera source;
    TGLLightSource lights[3];
    TGLBaseSceneObject other;
    const float cutOffs[3] = {60, 35, 180};
    for (int i = 0; i < 3; ++i) {
        lights[i].SpotCutOff = cutOffs[i];
        lights[i].QuadraticAttenuation = static_cast<float>(i);
        source.RootObject->AddChild(&lights[i]);
        if (i == 0) source.RootObject->AddChild(&other);
    }
    TCADCamera copy;
    copy.Assign(source);
    std::vector<std::pair<float, float>> copied;
    for (TGLBaseSceneObject* child : copy.RootObject->Children()) {
        const auto* light = dynamic_cast<TGLLightSource*>(child);
        ASSERT_NE(light, nullptr) << "only lights are copied";
        EXPECT_NE(light, &lights[0]);
        copied.emplace_back(light->SpotCutOff, light->QuadraticAttenuation);
    }
    EXPECT_EQ(copied, (std::vector<std::pair<float, float>>{{60.f, 0.f}, {35.f, 1.f}, {180.f, 2.f}}));
    // The lights and the plain object live on the stack and are destroyed before source. They are
    // taken off its root first, so the root keeps no pointer to them when it is destroyed.
    for (TGLLightSource& light : lights) source.RootObject->RemoveChild(&light);
    source.RootObject->RemoveChild(&other);
}

// ------------------------------------------------------------------------- view navigation

TEST_F(CADDoc, WorldToScreenCentreAndYDown) {
    // At scale 1 the world origin maps to the centre (200, 200), and screen Y runs downward: (25,
    // 25) is 100 pixels right and 100 up, at (300, 100). A NaN input leaves the output point as it
    // was.
    View->Camera->SceneScale = 1;
    EXPECT_EQ(View->WorldToScreenPt({0, 0, 0}), (TPoint{200, 200}));
    EXPECT_EQ(View->WorldToScreenPt({25, 25, 0}), (TPoint{300, 100}));
    TPoint keep{7, 8};
    View->WorldToScreen({std::nan(""), 0, 0}, nullptr, keep);
    EXPECT_EQ(keep, (TPoint{7, 8}));
    EXPECT_EQ(View->GetClientAreaColor(), QColor(Qt::white));
}

// ZoomIn and ZoomOut cancel each other but push a state each. ZoomPrevious restores the scale
// after ZoomIn, s0 * 1.25, and the one state left is never restored.
TEST_F(CADDoc, ZoomInOutAndPrevious) {
    const float s0 = View->Camera->SceneScale;
    View->ZoomIn();
    View->ZoomOut();
    EXPECT_FLOAT_EQ(View->Camera->SceneScale, s0);
    EXPECT_EQ(View->Camera->ViewMemory->Count(), 2);
    EXPECT_TRUE(View->ZoomPrevious());
    EXPECT_FLOAT_EQ(View->Camera->SceneScale, s0 * 1.25f);
    EXPECT_FALSE(View->ZoomPrevious());
}

// A 100 x 50 pixel window in a 400 x 400 view can grow by min(400/100, 400/50) = 4. Pick mode is
// switched off while the tool runs and comes back afterwards.
TEST_F(CADDoc, ZoomWindowHundredByFiftyInFourHundredMultipliesByFour) {
    View->Camera->SceneScale = 1;
    Doc->Fang->SetPickMode(1);
    Doc->Zoom->StartWindow();
    EXPECT_EQ(Doc->Fang->PickMode, 0);
    Doc->Zoom->WindowClick({100, 100, 0});
    Doc->Zoom->WindowClick({200, 150, 0});
    EXPECT_FLOAT_EQ(View->Camera->SceneScale, 4.0f);
    EXPECT_EQ(Doc->Fang->PickMode, 1);
    // The rectangle's centre (150, 125) is now the middle of the view: world (-12.5, 18.75).
    EXPECT_EQ(View->WorldToScreenPt({-12.5, 18.75, 0}), (TPoint{200, 200}));
}

// ZoomExtents also centres both scroll bars at 500, overriding the value of 100 set before.
TEST_F(CADDoc, ZoomExtentsFitsAndCentresScrollBars) {
    Line({0, 0, 0}, {100, 50, 0});
    View->HorzScrollBar->setValue(100);
    Doc->Zoom->ZoomExtents();
    EXPECT_EQ(View->HorzScrollBar->value(), 500);
    EXPECT_EQ(View->VertScrollBar->value(), 500);
    // 95 % of 400 pixels for the 100 units of the wider side.
    EXPECT_EQ(View->WorldToScreenPt({0, 25, 0}), (TPoint{10, 200}));
    EXPECT_EQ(View->WorldToScreenPt({100, 25, 0}), (TPoint{390, 200}));
}

// A box 100 x 50 x 20, seen in perspective after a 35-degree rotation. All six corners tested must
// land inside the 400 x 400 view and span more than 200 pixels across.
TEST_F(CADDoc, PerspectiveZoomExtentsKeepsTheDrawingInside) {
    Line({0, 0, 0}, {100, 50, 0});
    Line({0, 0, 20}, {100, 50, 20});
    View->Camera->CameraStyle = TGLCameraStyle::Perspective;
    View->SetRotation(0, 35);
    Doc->Zoom->ZoomExtents();
    EXPECT_EQ(View->Camera->FocalLength, 100.0f);
    int32_t minX = 400, maxX = 0;
    for (const TPoint3D& c :
         {TPoint3D{0, 0, 0}, {100, 50, 0}, {0, 0, 20}, {100, 50, 20}, {100, 0, 0}, {0, 50, 20}}) {
        const TPoint p = View->WorldToScreenPt(c);
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, 400);
        EXPECT_GE(p.Y, 0);
        EXPECT_LE(p.Y, 400);
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
    }
    EXPECT_GT(maxX - minX, 200); // and fills a good part of the view
    RenderFrame();
    EXPECT_EQ(Rec.NonFinite, 0);
}

// Each visible zoom button moves the horizontal bar 19 pixels to the right: 19 with none, 57 with
// two (mask 5) and 190 with all nine (mask 511). With no buttons the bottom panel is hidden.
TEST_F(CADDoc, ScrollBarsButtonsAndScrolling) {
    View->SetVisibleZoomButtons(511);
    EXPECT_EQ(View->HorzScrollBar->x(), 190);
    EXPECT_EQ(View->ZoomButton(8)->x(), 120);
    View->SetVisibleZoomButtons(0);
    EXPECT_EQ(View->HorzScrollBar->x(), 19);
    EXPECT_TRUE(View->BottomPanel->isHidden());
    View->SetVisibleZoomButtons(5);
    EXPECT_FALSE(View->BottomPanel->isHidden());
    EXPECT_EQ(View->ZoomButton(2)->x(), 15);
    EXPECT_EQ(View->HorzScrollBar->x(), 57);

    View->SetScrollsVisible(true);
    Line({0, 0, 0}, {100, 50, 0});
    Doc->Zoom->ZoomExtents();
    // At half the fitted scale the drawing lies inside the middle 80 %, so UpdateScrollBars hides
    // both bars. At four times they show again, centred at 500.
    View->Zoom(0.5); // the drawing now lies inside the middle 80 %
    View->UpdateScrollBars();
    EXPECT_TRUE(View->HorzScrollBar->isHidden());
    EXPECT_TRUE(View->VertScrollBar->isHidden());
    View->Zoom(4);
    View->UpdateScrollBars();
    EXPECT_FALSE(View->HorzScrollBar->isHidden());
    EXPECT_EQ(View->HorzScrollBar->value(), 500);
    TCAD_ViewDimensions e;
    Doc->GetExtents(true, &e);
    const float x0 = View->Camera->Position.X;
    int32_t np = 600;
    // Tracking from 500 to 600 scrolls a tenth of the bar's range, which moves the camera by a
    // tenth of the extents' width.
    View->HorzScrollBar->setProperty("lastValue", 500);
    View->ScrollHandler(View->HorzScrollBar, TScrollCode::scTrack, np);
    EXPECT_NEAR(View->Camera->Position.X - x0, static_cast<double>(e.X.Max - e.X.Min) / 10, 1e-3);
}

// Rotations add up: a rotation of 0 leaves the up vector as the -7 and 35 degree turns set it.
// ResetToOrigin brings back up (0, 1, 0) and direction (0, 0, 1).
TEST_F(CADDoc, IncrementalRotationsRemainAndOriginResets) {
    View->SetRotation(1, -7);
    View->SetRotation(0, 35);
    View->SetRotation(0, 0);
    const TGLNuvBaseRootClass& r = *View->Camera->RootObject;
    const double s = std::sin(7 * M_PI / 180), c = std::cos(7 * M_PI / 180);
    const double s35 = std::sin(35 * M_PI / 180), c35 = std::cos(35 * M_PI / 180);
    EXPECT_NEAR(r.Up.X, -s * s35, 1e-6);
    EXPECT_NEAR(r.Up.Y, c35, 1e-6);
    EXPECT_NEAR(r.Up.Z, -c * s35, 1e-6);
    View->ResetToOrigin();
    EXPECT_EQ(r.Up, (TVector4f{0, 1, 0, 0}));
    EXPECT_EQ(r.Direction, (TVector4f{0, 0, 1, 0}));
}

// Nested updates count up and down. Only the EndUpdate that brings the lock to zero invalidates,
// and it does so once.
TEST_F(CADDoc, PaintLockInvalidatesOnceAtTheOutermostEnd) {
    const int before = View->InvalidateCount;
    View->BeginUpdate();
    View->BeginUpdate();
    View->EndUpdate();
    EXPECT_TRUE(View->PaintLock());
    EXPECT_EQ(View->InvalidateCount, before);
    View->EndUpdate();
    EXPECT_FALSE(View->PaintLock());
    EXPECT_EQ(View->InvalidateCount, before + 1);
}

// The light's Lightfv is recorded before the first Begin, so the light is set before the entities
// are drawn, and the matrix pushes and pops balance over the frame.
TEST_F(CADDoc, FrameDrawsEntitiesLightsAndArcballWithoutNonFiniteValues) {
    Line({0, 0, 0}, {100, 0, 0});
    List->AddLight(1, false, 1, {200, -400, 600}, true, 0, 0, 60, 0, 1, RGBColor(192, 192, 192),
                   RGBColor(192, 192, 192), 0, 0, {-0.2, 0.4, -1});
    Doc->Zoom->ZoomExtents();
    RenderFrame();
    EXPECT_GE(Rec.Find("Lightfv"), 0);
    EXPECT_LT(Rec.Find("Lightfv"), Rec.Find("Begin"));
    EXPECT_EQ(Rec.Count("PushMatrix"), Rec.Count("PopMatrix"));
    EXPECT_EQ(Rec.NonFinite, 0);
}

// AddLight puts a spot light source on the camera's root, at w 1 with cut-off 60. Deleting the
// entity takes the source off the root, and the next frame sets no light.
TEST_F(CADDoc, FreeingALightTakesItsSourceOffTheRoot) {
    TLight_* l = List->AddLight(1, false, 1, {1, 2, 3}, true, 0, 0, 60, 0, 1, 0, 0, 0, 0, {0, 0, -1});
    EXPECT_EQ(l->LightSource->SpotCutOff, 60.0f);
    EXPECT_EQ(l->LightSource->Position, (TVector4f{1, 2, 3, 1}));
    EXPECT_EQ(l->LightSource->LightStyle, TLightStyle::Spot);
    EXPECT_EQ(View->Camera->RootObject->Children().size(), 1u);
    List->Delete(l, true);
    EXPECT_TRUE(View->Camera->RootObject->Children().empty());
    RenderFrame();
    EXPECT_EQ(Rec.Count("Lightfv"), 0);
}

// ---------------------------------------------------------------- mouse dispatch and pick

class CADPick : public CADDoc {
protected:
    void SetUp() override {
        CADDoc::SetUp();
        View->Camera->SceneScale = 1;
        Group = Doc->CurrentGroup;
        A = Group->Children->AddObject("A");
        A->Entities->AddLine(1, false, 1, ZAxis3D, 0, {-10, 0, 0}, {10, 0, 0});
        B = Group->Children->AddObject("B");
        B->Entities->AddLine(1, false, 1, ZAxis3D, 0, {-10, 1, 0}, {10, 1, 0});
        Doc->Fang->SetPickMode(1);
        Doc->Fang->NotifyMode = 0;
        Doc->Fang->OnSelect = [this](TCAD_Fang* f) {
            ++Selects;
            Got = f->Selected.Values();
        };
        Doc->OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++HostDowns; };
    }
    // Moves the mouse, presses and releases at the same screen pixel of the world point, so
    // nothing counts as a drag.
    void Click(const TPoint3D& w, TShiftState shift = 0, TMouseButton b = TMouseButton::mbLeft) {
        const TPoint p = View->WorldToScreenPt(w);
        Doc->MouseMove(nullptr, 0, p.X, p.Y);
        Doc->MouseDown(nullptr, b, shift, p.X, p.Y);
        Doc->MouseUp(nullptr, b, shift, p.X, p.Y);
    }
    TUniversalCADObject *Group = nullptr, *A = nullptr, *B = nullptr;
    int Selects = 0, HostDowns = 0;
    std::vector<int32_t> Got;
};

// A right click is passed to the host's handler and selects nothing.
TEST_F(CADPick, RightButtonOnlyReachesTheHost) {
    Click({0, 0, 0}, 0, TMouseButton::mbRight);
    EXPECT_EQ(HostDowns, 1);
    EXPECT_EQ(Selects, 0);
}

// A click 30 units (120 pixels) away hits nothing. It still notifies, with an empty selection.
TEST_F(CADPick, SquareTouchingTwoObjectsSelectsBothInTreeOrderAndEmptySpaceClears) {
    Click({0, 0, 0}); // 1 unit = 4 pixels apart: both lines within 5 pixels
    EXPECT_EQ(Got, (std::vector<int32_t>{A->Id, B->Id}));
    Click({0, 30, 0});
    EXPECT_EQ(Selects, 2);
    EXPECT_TRUE(Got.empty());
}

// Ctrl adds the hit objects to the selection or removes them, and leaves the rest selected. Got
// stays in tree order: A, B, C.
TEST_F(CADPick, CtrlClickTogglesTheHitObjectsAndKeepsTheOthers) {
    TUniversalCADObject* C = Group->Children->AddObject("C");
    C->Entities->AddLine(1, false, 1, ZAxis3D, 0, {-10, 20, 0}, {10, 20, 0});
    Click({0, 20, 0});
    EXPECT_EQ(Got, (std::vector<int32_t>{C->Id}));
    Click({0, 0, 0}, ssCtrl);
    EXPECT_EQ(Got, (std::vector<int32_t>{A->Id, B->Id, C->Id}));
    Click({0, 20, 0}, ssCtrl);
    EXPECT_EQ(Got, (std::vector<int32_t>{A->Id, B->Id}));
}

// A group filter that matches no group neither blocks the notification nor narrows the selection.
TEST_F(CADPick, GroupFilterThatMatchesNoGroupStillNotifies) {
    Doc->Fang->GroupFilter.Add(0);
    Click({0, 0, 0});
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Got, (std::vector<int32_t>{A->Id, B->Id}));
}

// While the zoom window tool runs, a click does not pick. A release at the press point keeps the
// first corner (mode 2), and EndTool gives picking back.
TEST_F(CADPick, ZoomWindowClicksDoNotPickAndDragZoomsLikeTwoClicks) {
    Doc->Zoom->StartWindow();
    Click({0, 0, 0});
    EXPECT_EQ(Selects, 0);
    EXPECT_EQ(Doc->Zoom->Mode, 2); // release at the press point keeps the first corner
    Doc->Zoom->EndTool();
    EXPECT_EQ(Doc->Fang->PickMode, 1);
    Doc->Zoom->StartWindow();
    // A drag from (100, 100) to (200, 150) shows the rubber band. The release zooms by 4 like two
    // clicks, ends the tool and leaves no tool state on the stack.
    Doc->MouseDown(nullptr, TMouseButton::mbLeft, 0, 100, 100);
    Doc->MouseMove(nullptr, ssLeft, 200, 150);
    EXPECT_TRUE(Doc->Zoom->Band->Visible);
    Doc->MouseUp(nullptr, TMouseButton::mbLeft, 0, 200, 150);
    EXPECT_FLOAT_EQ(View->Camera->SceneScale, 4.0f);
    EXPECT_EQ(Doc->Zoom->Mode, 0);
    EXPECT_EQ(Doc->Fang->PickMode, 1);
    EXPECT_EQ(Doc->ToolStack->Count(), 0);
}

// StartPan switches the cursor, and the press enters pan mode 4 with tool mode 1. HandPanMove by
// 40 pixels, 10 units at this scale, shifts the camera 10 units left. EndTool gives back the
// cursor that was set before.
TEST_F(CADPick, PanDragMovesTheCameraAndEndToolGivesBackTheCursor) {
    View->Viewer->setCursor(Qt::CrossCursor);
    Doc->Zoom->StartPan();
    EXPECT_EQ(View->Viewer->cursor().shape(), Qt::PointingHandCursor);
    Doc->MouseDown(nullptr, TMouseButton::mbLeft, 0, 200, 200);
    EXPECT_EQ(Doc->Zoom->Mode, 4);
    EXPECT_EQ(View->ToolMode, 1);
    const float x0 = View->Camera->Position.X;
    View->HandPanMove(200, 200);
    View->HandPanMove(240, 200); // 40 pixels = 10 units to the right: the camera goes left
    EXPECT_NEAR(View->Camera->Position.X, x0 - 10, 1e-4);
    Doc->Zoom->EndTool();
    EXPECT_EQ(Doc->Zoom->Mode, 0);
    EXPECT_EQ(View->ToolMode, 0);
    EXPECT_EQ(Doc->Fang->PickMode, 1);
    EXPECT_EQ(View->Viewer->cursor().shape(), Qt::CrossCursor);
}

// ToggleRotate pushes one tool state, and a second one is pushed by hand. The press starts
// dragging (mode 6), and the release ends the tool, pops only the rotation's state, folds MNow
// into MBase and selects nothing.
TEST_F(CADPick, RotateDragEndsOnReleaseAndPopsOneState) {
    View->RotateSBtn->setChecked(true);
    Doc->Zoom->ToggleRotate();
    EXPECT_EQ(Doc->Zoom->Mode, 5);
    EXPECT_EQ(Doc->ToolStack->Count(), 1);
    Doc->PushToolState(); // a state that is not the rotation's
    Doc->MouseDown(nullptr, TMouseButton::mbLeft, 0, 200, 200);
    EXPECT_EQ(Doc->Zoom->Mode, 6);
    Doc->MouseMove(nullptr, ssLeft, 260, 200);
    EXPECT_NE(View->Camera->Arcball->MNow, IdentityMat4f());
    Doc->MouseUp(nullptr, TMouseButton::mbLeft, 0, 260, 200);
    EXPECT_EQ(Doc->Zoom->Mode, 0);
    EXPECT_EQ(Doc->ToolStack->Count(), 1); // only the rotation's state was popped
    EXPECT_EQ(View->Camera->Arcball->MBase, View->Camera->Arcball->MNow);
    EXPECT_EQ(Selects, 0);
}

// With margin 0, zooming to both objects must still give a finite scale, larger than the starting
// 1.
TEST_F(CADPick, ZoomToSelectionWithMarginZeroAddsNoMargin) {
    Doc->Zoom->AutoZoom = 1;
    Doc->Zoom->SetMargin(0);
    TIntegerList ids;
    ids.Add(A->Id);
    ids.Add(B->Id);
    Doc->Zoom->ZoomToSelection(ids);
    const float s = View->Camera->SceneScale;
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_GT(s, 1.0f);
}

// ------------------------------------------------------------------------------- snap

TEST_F(CADDoc, LineAndPointSnapPointsAndRays) {
    // Snap modes 1, 2, 8 and 128 are on. Near the line's end (20, 0, 0) the end point is found in
    // mode 1 with one candidate.
    View->Camera->SceneScale = 1;
    Doc->Globals->SetSnapModes(1 | 2 | 8 | 128);
    TLine_* l = Line({0, 0, 0}, {20, 0, 0});
    const TCAD_Projection proj = Doc->Projection();
    TCAD_SnapState st;
    l->Snap(View->WorldToScreenPt({19, 0, 0}), proj, st);
    EXPECT_EQ(st.Entity, l);
    EXPECT_EQ(st.Mode, 1);
    EXPECT_EQ(st.Point, (TPoint3D{20, 0, 0}));
    EXPECT_EQ(st.Candidates.size(), 1u);
    // Perpendicular foot from a reference point: between the ends it is offered, beyond not.
    TPoint3D ref{10, 30, 0};
    TCAD_Projection withRef = proj;
    withRef.ReferencePoint = &ref;
    TCAD_SnapState mid;
    l->Snap(View->WorldToScreenPt({10, 0, 0}), withRef, mid);
    EXPECT_EQ(mid.Point, (TPoint3D{10, 0, 0}));
    EXPECT_EQ(mid.Mode, 2); // the mid point came first at the same distance
    // From (30, 30), the foot (30, 0) lies beyond the end at 20, so it is not offered as a snap of
    // mode 128.
    TPoint3D beyond{30, 30, 0};
    withRef.ReferencePoint = &beyond;
    TCAD_SnapState far;
    l->Snap(View->WorldToScreenPt({21, 0, 0}), withRef, far);
    EXPECT_NE(far.Mode, 128);
    // A point entity snaps to its own position in mode 8, from a click one unit away.
    auto* pt = static_cast<TPoint_*>(List->AddPoint(false, ZAxis3D, 0, 0, 0, {10, 0, 0}));
    TCAD_SnapState node;
    pt->Snap(View->WorldToScreenPt({10, 1, 0}), proj, node);
    EXPECT_EQ(node.Mode, 8);
    EXPECT_EQ(node.Point, (TPoint3D{10, 0, 0}));
    // A ray gives no snap here, and CrossesRect is false even for the whole view.
    auto* ray = static_cast<TRay_*>(List->CreateEntity(ekRay));
    ray->SetStartPoint({0, 0, 0});
    ray->SetEndPoint({1, 0, 0});
    TCAD_SnapState none;
    ray->Snap(View->WorldToScreenPt({0, 0, 0}), proj, none);
    EXPECT_EQ(none.Entity, nullptr);
    EXPECT_FALSE(ray->CrossesRect(proj, {0, 0}, {400, 400}));
    // Translate moves the ray's start by (5, 5, 0) and leaves its end point (1, 0, 0) unchanged.
    ray->Translate({5, 5, 0});
    EXPECT_EQ(ray->StartPoint, (TPoint3D{5, 5, 0}));
    EXPECT_EQ(ray->EndPoint, (TPoint3D{1, 0, 0}));
}

// A line whose drawing fails.
class TFailingLine : public TLine_ {
public:
    using TLine_::TLine_;
    // Pushes a matrix through TGLPush and then throws, so the frame has to cope with an exception
    // raised while a push is open.
    void BuildList(TRenderContextInfo& rci, uint8_t) override {
        const TGLPush matrix(*rci.GL);
        throw std::runtime_error("broken");
    }
};

// The failing line comes first. The frame must still balance matrix and attribute stacks and draw
// the line after it, which gives one Begin.
TEST_F(CADDoc, AFailingEntityIsSkippedForTheFrameWithStacksRestored) {
    List->Add(new TFailingLine(1, 1, true, ZAxis3D, 0, {}, {1, 0, 0}, 1, 0, 0, List, ekLine, ""));
    Line({0, 0, 0}, {5, 0, 0});
    RenderFrame();
    EXPECT_EQ(Rec.Count("PushMatrix"), Rec.Count("PopMatrix"));
    EXPECT_EQ(Rec.Count("PushAttrib"), Rec.Count("PopAttrib"));
    EXPECT_EQ(Rec.Count("Begin"), 1); // the next entity is still drawn
}

// A point whose drawing fails.
class TFailingPoint : public TPoint_ {
public:
    using TPoint_::TPoint_;
    // Throws before issuing any GL call.
    void BuildList(TRenderContextInfo&, uint8_t) override { throw std::runtime_error("broken point"); }
};

// ForgetSwallowedFailures clears what has already been logged, so that this test sees its own
// warnings. Two failing lines and one failing point over two frames give exactly one warning for
// each kind, in drawing order.
TEST_F(CADDoc, FailingEntitiesAreLoggedOncePerKind) {
    ForgetSwallowedFailures();
    TWarningCapture capture;
    List->Add(new TFailingLine(1, 1, true, ZAxis3D, 0, {}, {1, 0, 0}, 1, 0, 0, List, ekLine, ""));
    List->Add(new TFailingLine(1, 1, true, ZAxis3D, 0, {}, {2, 0, 0}, 1, 0, 0, List, ekLine, ""));
    List->Add(new TFailingPoint(1, 1, true, ZAxis3D, 0, 0, {3, 0, 0}, 1, 0, 0, List, ekPoint, ""));
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(capture.Warnings,
              (std::vector<std::string>{"CAD entity of kind " + std::to_string(ekLine) + " not drawn: broken",
                                        "CAD entity of kind " + std::to_string(ekPoint) +
                                            " not drawn: broken point"}));
}

TEST_F(CADDoc, FailingDrawingAndOverlayHandlersAreLoggedOnceEach) {
    ForgetSwallowedFailures();
    TWarningCapture capture;
    Line({0, 0, 0}, {5, 0, 0});
    // The original render handler is kept and called first, so the line is drawn before the
    // wrapper pushes a matrix and throws.
    const auto render = View->OnRender;
    View->OnRender = [render](QObject* s, TRenderContextInfo& rci, bool self, bool children) {
        render(s, rci, self, children);
        const TGLPush matrix(*rci.GL);
        throw std::runtime_error("drawing failed");
    };
    // Throwing an int, not a standard exception, gives the "exception of unknown type" warning.
    View->OnAfterRender = [](QObject*, TRenderContextInfo&, bool, bool) { throw 7; };
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(capture.Warnings,
              (std::vector<std::string>{"CAD drawing not rendered: drawing failed",
                                        "CAD overlay not rendered: exception of unknown type"}));
    EXPECT_EQ(Rec.Count("PushMatrix"), Rec.Count("PopMatrix"));
    EXPECT_EQ(Rec.Count("PushAttrib"), Rec.Count("PopAttrib"));
    EXPECT_EQ(Rec.Count("Begin"), 2); // the line, on both frames
}

// Framework message names map to ids: distinct names give distinct ids and an unknown name gives
// 0. Sending the stop-drawing event to the view sets the signal, and a second send leaves it set.
TEST_F(CADDoc, StopDrawingMessageSetsTheSignalForGood) {
    ASSERT_NE(StopDrawingMessageId(), 0);
    EXPECT_NE(FrameworkMessageId("DQX_STEP"), FrameworkMessageId("DQX_Help"));
    EXPECT_EQ(FrameworkMessageId("no such message"), 0);
    QEvent e(static_cast<QEvent::Type>(StopDrawingMessageId()));
    QCoreApplication::sendEvent(View, &e);
    EXPECT_TRUE(StopDrawingSignalled());
    QCoreApplication::sendEvent(View, &e);
    EXPECT_TRUE(StopDrawingSignalled());
}

// ---------------------------------------------------------------------- zero-size viewer

TEST_F(CADDoc, ZeroSizeViewerStaysFinite) {
    // Point mode 3 with size 0, and a viewer reduced to zero size. An arcball drag must leave
    // MBase the identity, and zooms by 0, infinity or NaN, or by a window, must leave the scale
    // unchanged.
    Doc->Globals->SetPointMode(3);
    Doc->Globals->SetPointSize(0);
    auto* p = static_cast<TPoint_*>(List->AddPoint(false, ZAxis3D, 0, 0, 0, {0, 0, 0}));
    Line({0, 0, 0}, {10, 0, 0});
    View->resize(0, 0);
    View->Relayout();
    ASSERT_EQ(View->ViewerWidth(), 0);
    TArcball& a = *View->Camera->Arcball;
    a.SetMouse(10, 10);
    a.BeginDrag();
    a.SetMouse(30, 40);
    a.EndDrag();
    EXPECT_EQ(a.MBase, IdentityMat4f());
    const float s = View->Camera->SceneScale;
    View->Zoom(0);
    View->Zoom(std::numeric_limits<double>::infinity());
    View->Zoom(std::nan(""));
    EXPECT_EQ(View->Camera->SceneScale, s);
    Doc->Zoom->StartWindow();
    Doc->Zoom->WindowClick({0, 0, 0});
    Doc->Zoom->WindowClick({10, 10, 0});
    EXPECT_EQ(View->Camera->SceneScale, s);
    // ZoomExtents must still give a finite scale above zero, and a point of size 0 with no view to
    // scale by is drawn at 1.
    Doc->Zoom->ZoomExtents();
    EXPECT_TRUE(std::isfinite(View->Camera->SceneScale));
    EXPECT_GT(View->Camera->SceneScale, 0);
    TRenderContextInfo rci(&Rec);
    RenderSceneObject(p, rci, 0);
    EXPECT_EQ(Rec.All("MultMatrixf")[1].Args[0], 1.0); // size 0 without a view scale draws at 1
    Doc->Render(rci);
    EXPECT_EQ(Rec.NonFinite, 0);
}

// Two states are stored, then the camera is switched to perspective. A point in the eye plane
// cannot be projected. Inside a render, nothing steps back. Outside, the output point is left as
// it was, one state is popped and the camera style saved with it, orthogonal, is restored.
TEST_F(CADDoc, ProjectionErrorStepsBackOnceAndNotInsideARender) {
    View->Camera->PushState();
    View->Camera->SceneScale = 3;
    View->Camera->PushState();
    View->Camera->CameraStyle = TGLCameraStyle::Perspective;
    View->Camera->FocalLength = 100;
    // A point in the camera's eye plane cannot be projected.
    const TPoint3D eye{0, 0, View->Camera->Position.Z};
    TPoint px{1, 2};
    View->InRender = true;
    View->WorldToScreen(eye, &IdentityMatrix4x4, px);
    EXPECT_EQ(View->Camera->ViewMemory->Count(), 2);
    View->InRender = false;
    View->WorldToScreen(eye, &IdentityMatrix4x4, px);
    EXPECT_EQ(px, (TPoint{1, 2}));
    EXPECT_EQ(View->Camera->ViewMemory->Count(), 1);
    EXPECT_EQ(View->Camera->CameraStyle, TGLCameraStyle::Orthogonal);
}

// Freeing the host first frees the view and its palette. The document forgets both, and
// Clear(true) then removes the line without releasing its colour into the freed palette.
TEST(CADDocument, ViewFreedByItsHostFirstIsForgotten) {
    auto host = std::make_unique<QWidget>();
    TCAD_Document doc;
    doc.CreateView(host.get(), host.get());
    doc.Clear(true);
    doc.CurrentColor = 3;
    doc.CurrentObject->Entities->AddLine(1, false, 1, ZAxis3D, 0, {}, {1, 0, 0});
    host.reset(); // frees the view with its palette
    EXPECT_EQ(doc.View, nullptr);
    EXPECT_EQ(doc.GetPalette(), nullptr);
    doc.Clear(true); // the line goes without touching the freed palette
    EXPECT_EQ(doc.CurrentObject->Entities->Count(), 0);
}

// A second SetupDocument keeps the same document object but clears it, so the line added between
// the calls is gone. A form that was never set up has no document to free.
TEST_F(CADDoc, HostFormSetupTwiceKeepsTheDocument) {
    TCADMainForm form;
    form.SetupDelayMs = 0;
    form.SetupDocument(false, 0);
    TCAD_Document* d = form.Document.get();
    d->CurrentObject->Entities->AddLine(1, false, 1, ZAxis3D, 0, {}, {1, 0, 0});
    form.SetupDocument(false, 0);
    EXPECT_EQ(form.Document.get(), d);
    EXPECT_EQ(d->CurrentObject->Entities->Count(), 0);
    EXPECT_EQ(form.findChild<QWidget*>("CADViewPanel")->objectName(), "CADViewPanel");
    TCADMainForm bare; // never set up: frees nothing
    EXPECT_EQ(bare.Document, nullptr);
}

} // namespace

// Without a hook the message opens a box of its own; the UTF-8 text reaches it whole.
TEST(CADMessageBox, ShowsTheUtf8TextAndItsKind) {
    // No hook is set (CADDoc's TearDown empties it), so ShowCADMessage opens a modal box and
    // blocks until it closes.
    ASSERT_FALSE(CADMessageHook);
    struct Row {
        TCADMessageType Type;
        QMessageBox::Icon Icon;
    };
    for (const Row& row : {Row{TCADMessageType::Warning, QMessageBox::Warning},
                           Row{TCADMessageType::Error, QMessageBox::Critical}}) {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The zero-delay timer fires inside the modal box's event loop. It reads the box's text
        // and icon, then closes the box so that ShowCADMessage returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            icon = box->icon();
            box->close();
        });
        ShowCADMessage("Ungültiger Index", row.Type);
        EXPECT_EQ(text, QStringLiteral(u"Ungültiger Index"));
        EXPECT_EQ(icon, row.Icon);
    }
}

// The viewer's stand-in label keeps a command-line switch ("--no-opengl") of its text whole: at
// every width from one that holds the switch, no line of the text wrapped between words breaks
// it at a hyphen, and only line breaks were added to the text.
TEST(ViewerPlaceholder, ASwitchIsNeverBrokenAtItsHyphens) {
    // The text holds the switch "--no-opengl". Every third width from 100 to 800 is tested.
    const QString text = QStringLiteral(
        "The drawing and the report's pictures are not shown: OpenGL was switched off for this start "
        "with --no-opengl. Everything else works as usual.");
    const QFont font = QApplication::font();
    int movedWidths = 0;
    for (int width = 100; width <= 800; width += 3) {
        SCOPED_TRACE(width);
        const QString shown = SwitchesKeptWhole(text, font, width);
        // movedWidths counts widths at which line breaks were inserted. The check after the loop
        // requires at least one.
        if (shown != text) ++movedWidths;
        // Removing the added newlines must give back the original text: only line breaks may be
        // inserted.
        EXPECT_EQ(QString(shown).remove(QLatin1Char('\n')), text);
        bool whole = false;
        // Each paragraph is laid out with word wrap at the width under test. whole is set once
        // some laid-out line holds the full switch.
        for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                whole = whole || paragraph.mid(line.textStart(), line.textLength())
                                     .contains(QStringLiteral("--no-opengl"));
            }
            layout.endLayout();
        }
        EXPECT_TRUE(whole);
    }
    // Qt's own wrapping breaks the switch at some of these widths.
    EXPECT_GT(movedWidths, 0);
}
