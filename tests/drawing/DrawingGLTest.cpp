// The plate drawing on real OpenGL: the nodes and entities of a table of projects, the partial
// rebuilds, clicks at the screen points of drawn items, and the report's pictures.

#include "cad/core/ACADColors.h"
#include "cad/core/Arcball.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/core/Main.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADText.h"
#include "drawing/Grafikanzeige.h"
#include "drawing/PlateMaterials.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/GLRecorder.h"
#include "platform/scene/GLRenderContext.h"
#include "platform/scene/GLSceneViewer.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/PlateOutline.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// A square plate 250 x 250 of code 6, anchors 150 apart, edges 200, member 300, t = 20.
void SquareProject(TParameters& p) {
    // Rebuild calls this before every row's change, so the values set here are restored each time.
    // The numbers fit together: margin 50 + spacing 150 + margin 50 = 250, the plate's width in
    // both directions.
    p.NewProject();
    TGeometrie& g = *p.Geometry;
    g.SetPlateType(6);
    g.SetPlateWidthY(250);
    g.SetPlateWidthZ(250);
    g.SetPlateThickness(20);
    g.SetAnchorSpacingY1(150);
    g.SetAnchorSpacingZ1(150);
    g.SetPlateMarginY1(50);
    g.SetPlateMarginY2(50);
    g.SetPlateMarginZ1(50);
    g.SetPlateMarginZ2(50);
    p.ProjectData->SetShowLoads(true);
    p.ProjectData->SetShowDimensions(true);
    // The layout comes last because it is generated from the plate type and spacings set above.
    // For code 6 the full-build test expects anchors 1 to 4 and no fifth.
    GenerateAnchorLayout(g, *p.AnchorList);
}

// Each test gets its own panel, material library, project and drawing. SetUp fills all of them
// before the drawing is made from their addresses.
class DrawingGL : public ::testing::Test {
protected:
    void SetUp() override {
        // A static, so it is set before the drawing below is constructed.
        TGrafikanzeige::SetupDelayMs = 0;
        // The materials must be filled before the drawing takes a pointer to them; the entities
        // later name "Stahl", "Beton" and "Kante".
        FillPlateMaterials(Materials);
        Panel.resize(800, 600);
        // The panel is sized and shown first, so the viewer placed in it can be painted and its
        // frame buffer grabbed by the tests.
        Panel.show();
        SquareProject(Project);
        Drawing = std::make_unique<TGrafikanzeige>(&Project, &Materials, &Panel);
        // Lets the queued show, resize and paint events run before the test body starts.
        QApplication::processEvents();
    }
    // The drawing holds pointers to the panel, project and materials, so it is destroyed before
    // them. Declaration order would give the same order.
    void TearDown() override { Drawing.reset(); }
    // Restores the square plate, applies the optional change (an empty function is skipped) and
    // rebuilds the drawing from the result.
    void Rebuild(const std::function<void(TParameters&)>& change) {
        SquareProject(Project);
        if (change) change(Project);
        Drawing->RebuildDrawing();
    }
    // Null when no node has that name; several tests assert exactly that.
    TUniversalCADObject* Node(const std::string& name) { return Drawing->FindNode(name); }
    // Gives the i-th entity of the named node, or null when the node is missing. The index is
    // passed on unchecked.
    TCAD_Entity* Entity(const std::string& node, int i) {
        TUniversalCADObject* n = Node(node);
        return n ? n->Entities->GetItem(i) : nullptr;
    }
    // Gives the name of the node that owns the list holding this node. The result is empty when
    // the node is missing or sits in a list without an owner.
    std::string GroupOf(const std::string& node) {
        TUniversalCADObject* n = Node(node);
        return n && n->ParentList && n->ParentList->Owner ? n->ParentList->Owner->Name : std::string();
    }

    QWidget Panel;
    TGLMaterialLibrary Materials;
    TParameters Project;
    std::unique_ptr<TGrafikanzeige> Drawing;
};

// One expected node of the full build: its group, its tag (a ParamId, or 0), and its pickable and
// visible flags.
struct NodeRow {
    const char* name;
    const char* group;
    int32_t tag;
    bool pickable;
    bool visible;
};

} // namespace

// Checks the whole square plate after a full redraw: the node tree, then the entities of the
// plate, an anchor, the concrete, the axes, the loads and a dimension.
TEST_F(DrawingGL, FullBuildOfTheSquarePlate) {
    Drawing->RedrawAll();
    // In this table every row with tag 0 is also not pickable: the light, the axes, the "_"
    // dimension node and the concrete top.
    const NodeRow nodes[] = {
        {"Licht1", "Licht", 0, false, true},
        {"katDuebel 1", "Duebel", ParamId::Anchors, true, true},
        {"katDuebel 4", "Duebel", ParamId::Anchors, true, true},
        {"katAnschlussprofil", "Anschluss", ParamId::ConnectedProfile, true, true},
        {"katStaendigeLastenNg", "Lasteng", ParamId::PermanentN, true, true},
        {"katStaendigeLastenNg_Pfeil", "Lasteng", ParamId::ArrowPermanentN, true, true},
        {"katVeraenderlicheLastenMzq_Pfeil", "Lastenq", ParamId::ArrowVariableMz, true, true},
        {"katBemessungslastenNd", "Lastend", ParamId::DesignN, true, false}, // characteristic values entered
        {"katAnkerplatteBreite", "Massketten", ParamId::PlateWidthY, true, true},
        {"katAnkerplatteBreite_", "Massketten", 0, false, true},
        {"kat_d1", "Massketten", ParamId::SpacingSz1, true, true},
        {"katRandabstandC1_links", "Massketten", ParamId::EdgeDimensionC1, true, true},
        {"katBauteildicke", "Massketten", ParamId::MemberThickness, true, true},
        {"x", "Koordinatensystem", 0, false, true},
        {"y", "Koordinatensystem", 0, false, true},
        {"katRandabstandC1", "Beton", ParamId::EdgeDistanceLeft, true, true},
        {"katRandabstandC4", "Beton", ParamId::EdgeDistanceTop, true, true},
        {"Beton_decke", "Beton", 0, false, true},
        {"AP", "Ankerplatte", ParamId::AnchorPlate, true, true},
    };
    // Each row is checked for existence first; the other fields stream the node name on failure so
    // a failing row can be told apart.
    for (const NodeRow& r : nodes) {
        TUniversalCADObject* n = Node(r.name);
        ASSERT_NE(n, nullptr) << r.name;
        EXPECT_EQ(GroupOf(r.name), r.group) << r.name;
        EXPECT_EQ(n->Tag, r.tag) << r.name;
        EXPECT_EQ(n->Pickable, r.pickable) << r.name;
        EXPECT_EQ(n->Visible, r.visible) << r.name;
    }
    // Code 6 with 150 spacing gives four anchors, so a fifth node must not exist.
    EXPECT_EQ(Node("katDuebel 5"), nullptr);
    EXPECT_EQ(Node("kat_b4"), nullptr);

    // The plate: a closed steel prism through the outline of the project model.
    auto* plate = dynamic_cast<TLWPolyline_*>(Entity("AP", 0));
    // The plate is a closed polyline of the four corners. It is extruded by the thickness 20 set
    // in SquareProject, in colour 7, with the steel material.
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Color, 7);
    EXPECT_EQ(plate->DrawFlags & 0xFF, 7u);
    EXPECT_TRUE(plate->IsClosed());
    EXPECT_DOUBLE_EQ(plate->Thickness, 20);
    EXPECT_EQ(plate->MaterialName, "Stahl");
    ASSERT_EQ(plate->Vertices.size(), 4u);
    // The corners lie at half the width, 250 / 2 = 125, on each side of the origin: Items[0] is
    // the upper left corner and Items[2] the lower right.
    ASSERT_EQ(Drawing->PlateOutline->Count, 4);
    EXPECT_EQ(Drawing->PlateOutline->Items[0], (TPoint3D{-125, 125, 0}));
    EXPECT_EQ(Drawing->PlateOutline->Items[2], (TPoint3D{125, -125, 0}));
    // The plate's top between an anchor and the edge shows lit steel, not black.
    {
        // Invalidating and processing events repaints the view before its frame buffer is grabbed.
        TCAD_View* view = Drawing->Document->View;
        view->Invalidate();
        QApplication::processEvents();
        const QImage img = view->Viewer->grabFramebuffer();
        // An environment variable may name a file the picture is saved to.
        if (const char* shot = std::getenv("QUELVO_DRAWING_SHOT")) img.save(shot);
        // The sampled point, x = -100, lies between the anchor at -75 (150 / 2) and the edge at
        // -125. Its z = 20 is the plate's top. The sum over 150 rules out black, and blue over red
        // checks the steel tint.
        const TPoint s = view->WorldToScreenPt({-100, 0, 20});
        const QColor top = img.pixelColor(s.X, s.Y);
        EXPECT_GT(top.red() + top.green() + top.blue(), 150) << top.name().toStdString();
        EXPECT_GT(top.blue(), top.red()) << top.name().toStdString();
    }

    // An anchor: hole, nut and number.
    TPoint2D a0;
    Project.AnchorList->GetAnchor(0)->GetPosition(a0);
    // The hole is a circle of radius 5 drawn 30 high, 10 more than the plate. The nut is a
    // six-sided polyline drawn 25 high. The anchor's number is not lit.
    auto* hole = dynamic_cast<TCircle_*>(Entity("katDuebel 1", 0));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->Color, 25);
    EXPECT_EQ(hole->DrawFlags & 0xFF, 1u);
    EXPECT_DOUBLE_EQ(hole->Thickness, 30);
    EXPECT_DOUBLE_EQ(hole->Radius, 5);
    auto* nut = dynamic_cast<TLWPolyline_*>(Entity("katDuebel 1", 1));
    ASSERT_NE(nut, nullptr);
    EXPECT_EQ(nut->Color, 251);
    EXPECT_DOUBLE_EQ(nut->Thickness, 25);
    EXPECT_EQ(nut->Vertices.size(), 6u);
    auto* number = dynamic_cast<TMText_*>(Entity("katDuebel 1", 2));
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(number->IsLighted());

    // The concrete: existing edges show the concrete face and both edge lines.
    auto* face = Entity("katRandabstandC1", 0);
    auto* cut = Entity("katRandabstandC1", 1);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(face->Color, 254);
    EXPECT_EQ(face->MaterialName, "Beton");
    EXPECT_EQ(cut->MaterialName, "Kante");
    EXPECT_TRUE(face->Visible);
    EXPECT_FALSE(cut->Visible);
    EXPECT_TRUE(Entity("katRandabstandC1", 2)->Visible);
    // The concrete top holds six entities; the project table uses index 4 as the bottom solid and
    // index 5 as the top solid.
    EXPECT_EQ(Node("Beton_decke")->Entities->Count(), 6);
    EXPECT_EQ(Entity("Beton_decke", 4)->Color, 9);

    // The axes: the x arrow along the plate normal at (-375, -375).
    auto* ax = dynamic_cast<TArrow_*>(Entity("x", 0));
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->Color, 1);
    EXPECT_DOUBLE_EQ(ax->ShaftLength, 150);
    EXPECT_EQ(ax->Extrusion, (TPoint3D{0, 0, 1}));
    EXPECT_EQ(Entity("y", 0)->Color, 90);
    EXPECT_EQ(Entity("z", 0)->Color, 170);

    // Loads: a force arrow and a round arrow of the moment.
    auto* ng = dynamic_cast<TArrow_*>(Entity("katStaendigeLastenNg_Pfeil", 0));
    ASSERT_NE(ng, nullptr);
    EXPECT_EQ(ng->Color, 154);
    EXPECT_DOUBLE_EQ(ng->ShaftLength, 80);
    EXPECT_NE(dynamic_cast<TRoundArrow_*>(Entity("katVeraenderlicheLastenMzq_Pfeil", 0)), nullptr);
    EXPECT_EQ(Entity("katVeraenderlicheLastenMzq_Pfeil", 0)->Color, 7);
    // Dimension lines are unlit, colour 20.
    TCAD_Entity* dimLine = Entity("katAnkerplatteBreite_", 0);
    ASSERT_NE(dimLine, nullptr);
    EXPECT_EQ(dimLine->Color, 20);
    EXPECT_FALSE(dimLine->IsLighted());
}

// Each row changes a fresh square project, rebuilds, and runs its check. The checks capture the
// fixture by reference, so they read the drawing as the rebuild left it.
TEST_F(DrawingGL, ProjectTable) {
    struct Row {
        const char* name;
        std::function<void(TParameters&)> change;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"circle", [](TParameters& p) { p.Geometry->SetPlateType(23); },
         [&] {
             // Code 23 is a round plate: 33 outline points (a 32-gon with its first point
             // repeated), and no plate length dimension.
             EXPECT_EQ(Drawing->PlateOutline->Count, 33);
             EXPECT_EQ(Node("katAnkerplatteLaenge"), nullptr);
             auto* plate = dynamic_cast<TLWPolyline_*>(Entity("AP", 0));
             EXPECT_TRUE(plate->IsClosed());
         }},
        {"octagon", [](TParameters& p) { p.Geometry->SetPlateType(53); },
         [&] { EXPECT_EQ(Node("katAnkerplatteLaenge"), nullptr); }},
        {"upright hexagon", [](TParameters& p) { p.Geometry->SetPlateType(63); },
         [&] { EXPECT_GT(Drawing->PlateOutline->Count, 6); }},
        {"wide hexagon", [](TParameters& p) { p.Geometry->SetPlateType(73); },
         [&] { EXPECT_GT(Drawing->PlateOutline->Count, 6); }},
        {"single anchor",
         [](TParameters& p) {
             // The layout is generated again because SquareProject made it for code 6. Without
             // this, the four anchors of the square plate would remain.
             p.Geometry->SetPlateType(1);
             GenerateAnchorLayout(*p.Geometry, *p.AnchorList);
         },
         [&] {
             EXPECT_NE(Node("katDuebel 1"), nullptr);
             EXPECT_EQ(Node("katDuebel 2"), nullptr);
             EXPECT_EQ(Node("kat_b1"), nullptr);
             EXPECT_FALSE(Node("katStaendigeLastenMxg")->Visible); // a single anchor never shows Mx
         }},
        {"slot along x", [](TParameters& p) { p.Geometry->SetSlottedHoleMask(1); },
         [&] {
             // Mask bit 0 turns anchor 1's hole into a slot 30 long in x, drawn at 20.1, just
             // above the plate. Anchor 2 keeps its three entities.
             auto* slot = dynamic_cast<TLWPolyline_*>(Entity("katDuebel 1", 0));
             ASSERT_NE(slot, nullptr);
             EXPECT_EQ(slot->Color, 25);
             EXPECT_DOUBLE_EQ(slot->Thickness, 20.1);
             EXPECT_DOUBLE_EQ(slot->Vertices[1].x - slot->Vertices[0].x, 30);
             EXPECT_EQ(Node("katDuebel 2")->Entities->Count(), 3); // hole, nut, number
         }},
        {"slot along y", [](TParameters& p) { p.Geometry->SetSlottedHoleMask(1 << 6); },
         [&] {
             // Bit 6 gives anchor 1 a slot 30 long in y instead.
             auto* slot = dynamic_cast<TLWPolyline_*>(Entity("katDuebel 1", 0));
             ASSERT_NE(slot, nullptr);
             EXPECT_DOUBLE_EQ(slot->Vertices[1].y - slot->Vertices[0].y, 30);
         }},
        {"both slot bits", [](TParameters& p) { p.Geometry->SetSlottedHoleMask(1 | (1 << 6)); },
         [&] {
             // With both bits set, the slot runs in x and anchor 1's node holds four entities
             // instead of three.
             auto* slot = dynamic_cast<TLWPolyline_*>(Entity("katDuebel 1", 0));
             ASSERT_NE(slot, nullptr);
             EXPECT_DOUBLE_EQ(slot->Vertices[1].x - slot->Vertices[0].x, 30);
             EXPECT_EQ(Node("katDuebel 1")->Entities->Count(), 4);
         }},
        {"plate of 120 drawn 100", [](TParameters& p) { p.Geometry->SetPlateThickness(120); },
         [&] {
             // A 120 thick plate is drawn 100 thick. The hole is still drawn 10 higher than the
             // drawn plate: 100 + 10 = 110, as 20 + 10 = 30 in the full build.
             EXPECT_DOUBLE_EQ(Entity("AP", 0)->Thickness, 100);
             EXPECT_DOUBLE_EQ(Entity("katDuebel 1", 0)->Thickness, 110);
             EXPECT_DOUBLE_EQ(Entity("katAnschlussprofil", 0)->Thickness, 200);
         }},
        {"no edges",
         [](TParameters& p) {
             // Calls each of the four edge setters through a member function pointer, turning
             // every edge off.
             for (auto set : {&TGeometrie::SetHasEdgeLeft, &TGeometrie::SetHasEdgeRight,
                              &TGeometrie::SetHasEdgeTop, &TGeometrie::SetHasEdgeBottom})
                 (p.Geometry.get()->*set)(false);
         },
         [&] {
             EXPECT_FALSE(Entity("katRandabstandC2", 0)->Visible);
             EXPECT_TRUE(Entity("katRandabstandC2", 1)->Visible);
             EXPECT_FALSE(Entity("katRandabstandC2", 2)->Visible);
             for (int k = 0; k < 4; ++k) EXPECT_FALSE(Entity("Beton_decke", k)->Visible);
             EXPECT_EQ(Node("katRandabstandC1_links"), nullptr);
             auto* top = dynamic_cast<TSolid_*>(Entity("Beton_decke", 5));
             ASSERT_NE(top, nullptr);
             EXPECT_DOUBLE_EQ(top->GetCorner(0).x, -425); // F3 = (x_l, y_b)
         }},
        {"c = 1999 and 1998",
         [](TParameters& p) {
             // Left at 1999 and top and right at 1998 probe the border between the two cases the
             // comments below name.
             p.Geometry->SetEdgeDistanceLeft(1999);
             p.Geometry->SetEdgeDistanceTop(1998);
             p.Geometry->SetEdgeDistanceRight(1998);
         },
         [&] {
             EXPECT_TRUE(Entity("katRandabstandC1", 0)->Visible);
             EXPECT_FALSE(Entity("Beton_decke", 0)->Visible); // c1 = 1999: no corner edge
             EXPECT_TRUE(Entity("Beton_decke", 1)->Visible);  // c4 and c2 at 1998
         }},
        {"member thickness 0", [](TParameters& p) { p.Geometry->SetMemberThickness(0); },
         [&] {
             // The member-thickness text turns to colour 1 at thickness 0 and is colour 7 at 30.
             // The bottom solid stays at z = -50 in both cases.
             auto* text = Entity("katBauteildicke", 0);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->Color, 1);
             auto* bottom = dynamic_cast<TSolid_*>(Entity("Beton_decke", 4));
             EXPECT_DOUBLE_EQ(bottom->GetCorner(0).z, -50);
         }},
        {"member thickness 30", [](TParameters& p) { p.Geometry->SetMemberThickness(30); },
         [&] {
             EXPECT_EQ(Entity("katBauteildicke", 0)->Color, 7);
             EXPECT_DOUBLE_EQ(dynamic_cast<TSolid_*>(Entity("Beton_decke", 4))->GetCorner(0).z, -50);
         }},
        {"no profile", [](TParameters& p) { p.Profile->SetProfileType(0); },
         [&] {
             // Profile type 0 still makes the polyline, only with no vertices, so the node and its
             // entity exist.
             EXPECT_EQ(dynamic_cast<TLWPolyline_*>(Entity("katAnschlussprofil", 0))->Vertices.size(), 0u);
         }},
        {"HEB not rotated",
         [](TParameters& p) {
             // With width 100 and length 200, the first vertex lies at half of each: (-50, 100).
             // The outline has 16 points.
             p.Profile->SetProfileType(3);
             p.Profile->SetWidth(100);
             p.Profile->SetLength(200);
             p.Profile->SetThickness(10);
             p.Profile->SetNotRotated(true);
         },
         [&] {
             auto* pl = dynamic_cast<TLWPolyline_*>(Entity("katAnschlussprofil", 0));
             ASSERT_NE(pl, nullptr);
             EXPECT_EQ(pl->Color, 178);
             EXPECT_EQ(pl->Vertices.size(), 16u);
             EXPECT_DOUBLE_EQ(pl->Vertices[0].x, -50);
             EXPECT_DOUBLE_EQ(pl->Vertices[0].y, 100);
             EXPECT_DOUBLE_EQ(pl->Thickness, 120);
         }},
        {"pipe with eccentricities",
         [](TParameters& p) {
             // The pipe's circle has radius 50 (width 100 / 2) and inner radius 42 (50 - 8). It is
             // placed at the eccentricities (20, -10).
             p.Profile->SetProfileType(11);
             p.Profile->SetWidth(100);
             p.Profile->SetThickness(8);
             p.Geometry->SetProfileEccentricityY(20);
             p.Geometry->SetProfileEccentricityZ(-10);
         },
         [&] {
             auto* c = dynamic_cast<TCircle_*>(Entity("katAnschlussprofil", 0));
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->Color, 178);
             EXPECT_EQ(c->DrawFlags & 0xFF, 3u);
             EXPECT_DOUBLE_EQ(c->Radius, 50);
             EXPECT_DOUBLE_EQ(c->InnerRadius(), 42);
             EXPECT_DOUBLE_EQ(c->Position.x, 20);
             EXPECT_DOUBLE_EQ(c->Position.y, -10);
         }},
        {"rectangular hollow section",
         [](TParameters& p) {
             // The rectangular hollow section is drawn with 10 vertices.
             p.Profile->SetProfileType(12);
             p.Profile->SetWidth(100);
             p.Profile->SetLength(200);
             p.Profile->SetThickness(5);
         },
         [&] {
             EXPECT_EQ(dynamic_cast<TLWPolyline_*>(Entity("katAnschlussprofil", 0))->Vertices.size(), 10u);
         }},
        {"design loads with negative signs",
         [](TParameters& p) {
             // Design values of -12500 with sign entry 1 set to -1 show the label "Nd = 12.5 kN"
             // with no minus sign and an arrow pointing along -z. The characteristic group is
             // hidden.
             p.Loads->SetDesignValuesEntered(true);
             p.Loads->SetDesignN(-12500);
             p.LoadSigns.Set(1, -1);
         },
         [&] {
             EXPECT_TRUE(Node("katBemessungslastenNd")->Visible);
             EXPECT_FALSE(Node("katStaendigeLastenNg")->Visible);
             auto* t = dynamic_cast<TMText_*>(Entity("katBemessungslastenNd", 0));
             ASSERT_NE(t, nullptr);
             EXPECT_NE(t->Text.find("Nd = 12.5 kN"), std::string::npos) << t->Text;
             auto* arrow = dynamic_cast<TArrow_*>(Entity("katBemessungslastenNd_Pfeil", 0));
             EXPECT_EQ(arrow->Extrusion, (TPoint3D{0, 0, -1}));
         }},
        {"characteristic loads", [](TParameters& p) { p.Loads->SetPermanentN(5000); },
         [&] {
             EXPECT_FALSE(Node("katBemessungslastenNd")->Visible);
             EXPECT_TRUE(Node("katStaendigeLastenNg")->Visible);
             auto* t = dynamic_cast<TMText_*>(Entity("katStaendigeLastenNg", 0));
             EXPECT_NE(t->Text.find("Ng = 5 kN"), std::string::npos) << t->Text;
         }},
        {"loads and dimensions off",
         [](TParameters& p) {
             // Switching loads and dimensions off hides the four groups but still builds their
             // nodes.
             p.ProjectData->SetShowLoads(false);
             p.ProjectData->SetShowDimensions(false);
         },
         [&] {
             for (const char* g : {"Lastend", "Lasteng", "Lastenq", "Massketten"}) {
                 ASSERT_NE(Node(g), nullptr) << g;
                 EXPECT_FALSE(Node(g)->Visible) << g;
             }
             EXPECT_NE(Node("kat_b1"), nullptr); // the nodes exist, hidden with their group
         }},
        {"empty anchor list", [](TParameters& p) { p.AnchorList->Reset(); },
         [&] {
             ASSERT_NE(Node("Duebel"), nullptr);
             EXPECT_EQ(Node("Duebel")->Children->Count(), 0);
             EXPECT_NE(Node("kat_b1"), nullptr); // chains with anchor coordinates 0
             EXPECT_NE(Node("katRandabstandC1"), nullptr);
         }},
    };
    // Rows run in sequence on one drawing; since Rebuild restores the square plate first, each row
    // depends only on its own change.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rebuild(r.change);
        r.check();
    }
}

// The drawn plate is the pre-check's outline: for a code of every plate-shape band, the
// drawing's outline list holds exactly the points of the project model's outline (which the
// layout pre-check tests the holes against), and the plate polyline runs through them.
TEST_F(DrawingGL, DrawnOutlineIsThePreCheckOutlineInEveryBand) {
    // Plate codes from each shape band, with the outline's point count at 300 x 200 and whether
    // its last point repeats the first.
    struct Row {
        uint8_t code;
        int32_t points; // as the outline of the shape has them for b_y 300, b_z 200
        bool repeatsFirst;
    };
    const Row rows[] = {
        {1, 4, false},  {6, 4, false},  {19, 4, false}, // rectangle: four corners
        {20, 33, true}, {23, 33, true}, {29, 33, true}, // circle: 32-gon, first point repeated
        {30, 32, true}, {33, 32, true},                 // ellipse
        {43, 5, true},                                  // rhombus
        {53, 9, true},                                  // octagon
        {63, 7, true},                                  // upright hexagon
        {73, 7, true},                                  // wide hexagon
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.code));
        // Width and height are set to 300 x 200 and the layout is regenerated for the new shape
        // before the rebuild.
        Rebuild([&r](TParameters& p) {
            p.Geometry->SetPlateType(r.code);
            p.Geometry->SetPlateWidthY(300);
            p.Geometry->SetPlateWidthZ(200);
            GenerateAnchorLayout(*p.Geometry, *p.AnchorList);
        });
        // The expected outline is computed on its own from the project's geometry. The drawing's
        // list must match it point for point.
        TPoint3DList model;
        ProjectPlateOutline(*Project.Geometry, model);
        ASSERT_EQ(model.Count, r.points);
        ASSERT_EQ(Drawing->PlateOutline->Count, model.Count);
        for (int32_t i = 0; i < model.Count; ++i)
            EXPECT_EQ(Drawing->PlateOutline->Items[i], model.Items[i]) << "point " << i;
        const TPoint3D& first = model.Items[0];
        const TPoint3D& last = model.Items[model.Count - 1];
        // The first and last points count as the same when x and y differ by less than 1e-9; z is
        // not compared.
        const bool repeats = std::fabs(first.x - last.x) < 1e-9 && std::fabs(first.y - last.y) < 1e-9;
        EXPECT_EQ(repeats, r.repeatsFirst);

        // The plate polyline must run through exactly those points at elevation 0, closed, one
        // vertex per point.
        auto* plate = dynamic_cast<TLWPolyline_*>(Entity("AP", 0));
        ASSERT_NE(plate, nullptr);
        EXPECT_TRUE(plate->IsClosed());
        EXPECT_DOUBLE_EQ(plate->Elevation, 0);
        ASSERT_EQ(plate->Vertices.size(), static_cast<size_t>(model.Count));
        for (int32_t i = 0; i < model.Count; ++i) {
            EXPECT_DOUBLE_EQ(plate->Vertices[i].x, model.Items[i].x) << "vertex " << i;
            EXPECT_DOUBLE_EQ(plate->Vertices[i].y, model.Items[i].y) << "vertex " << i;
        }
    }
    // The rectangle's corners as the hand gives them for 300 x 200.
    Rebuild([](TParameters& p) {
        p.Geometry->SetPlateWidthY(300);
        p.Geometry->SetPlateWidthZ(200);
    });
    ASSERT_EQ(Drawing->PlateOutline->Count, 4);
    EXPECT_EQ(Drawing->PlateOutline->Items[0], (TPoint3D{-150, 100, 0}));
    EXPECT_EQ(Drawing->PlateOutline->Items[1], (TPoint3D{-150, -100, 0}));
    EXPECT_EQ(Drawing->PlateOutline->Items[2], (TPoint3D{150, -100, 0}));
    EXPECT_EQ(Drawing->PlateOutline->Items[3], (TPoint3D{150, 100, 0}));
}

// Records one concrete entity's handle and the y axis position, then checks which builders each
// parameter change runs.
TEST_F(DrawingGL, PartialRebuilds) {
    Drawing->RedrawAll();
    const std::string faceHandle = Entity("katRandabstandC2", 0)->Handle;
    const TPoint3D axisBase = dynamic_cast<TArrow_*>(Entity("y", 0))->Position;
    using B = TBuilder;
    // This parameter runs no builder, and the paint lock is released afterwards.
    Drawing->ParameterChanged(ParamId::ClearanceHolesMet);
    EXPECT_TRUE(Drawing->LastBuilders.empty());
    EXPECT_FALSE(Drawing->Document->View->PaintLock()); // the bracket is closed
    // After the width changes to 400, the plate parameter runs six builders in this order. The
    // concrete keeps its entity handles rather than being made anew.
    Project.Geometry->SetPlateWidthY(400);
    Drawing->ParameterChanged(ParamId::AnchorPlate);
    EXPECT_EQ(Drawing->LastBuilders,
              (std::vector<TBuilder>{B::Anchors, B::Chains, B::Concrete, B::Plate, B::Profile, B::Loads}));
    EXPECT_EQ(Entity("katRandabstandC2", 0)->Handle, faceHandle);          // the concrete keeps its entities
    EXPECT_EQ(dynamic_cast<TArrow_*>(Entity("y", 0))->Position, axisBase); // the axes do not move
    // A profile change runs only the profile and load builders.
    Drawing->ParameterChanged(ParamId::ConnectedProfile);
    EXPECT_EQ(Drawing->LastBuilders, (std::vector<TBuilder>{B::Profile, B::Loads}));
    // -1 asks for a full rebuild. With the width still at 400, the axes are placed elsewhere than
    // for 250.
    Drawing->ParameterChanged(-1);
    EXPECT_NE(dynamic_cast<TArrow_*>(Entity("y", 0))->Position, axisBase); // a full rebuild moves them
}

namespace {
// Clicks the viewer at a pixel (press and release of the left button).
void ClickAt(QWidget* viewer, const QPoint& p, Qt::MouseButton button = Qt::LeftButton) {
    // The press and release are sent directly with local and global positions. The final
    // processEvents lets anything they queue run before the caller checks.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), viewer->mapToGlobal(QPointF(p)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(viewer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), viewer->mapToGlobal(QPointF(p)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &release);
    QApplication::processEvents();
}
} // namespace

// Clicks at projected world points, and selections passed straight to ObjectClicked. The callbacks
// record each parameter edit and each request for the graphic page.
TEST_F(DrawingGL, ClicksEditFlipAndIgnore) {
    std::vector<int32_t> edits;
    int showPage = 0;
    Drawing->OnEditParameter = [&](int32_t id) { edits.push_back(id); };
    Drawing->OnShowGraphicPage = [&] { ++showPage; };
    Drawing->RedrawAll();
    QApplication::processEvents();
    TCAD_View* view = Drawing->Document->View;
    QWidget* viewer = view->Viewer;
    // Converts a world point to the viewer pixel the click is sent to.
    auto at = [&](const TPoint3D& w) {
        const TPoint p = view->WorldToScreenPt(w);
        return QPoint(p.X, p.Y);
    };
    // In the small preview a click edits nothing and opens the graphic page.
    ClickAt(viewer, at({0, 0, 20}));
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(showPage, 1);

    // From here clicks act on the drawing; events run so the switch takes effect before the next
    // click.
    Drawing->SetInteractive(true);
    QApplication::processEvents();
    // Where the plate-width dimension's text lies over the concrete, the dimension is edited.
    const TChainRow width = ChainTable(ReadDrawingInputs(Project)).front();
    ClickAt(viewer, at(DimensionTextPlacement(width.Start, width.End, false).Position));
    // Every interactive click first reports -1. The pan-mode and ignored-node cases below receive
    // only that.
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.front(), -1);
    EXPECT_EQ(edits.back(), ParamId::PlateWidthY);
    EXPECT_EQ(Drawing->Document->Fang->Selected.Count(), 1); // the dimension stays highlighted

    // An arrow flips its load: sign and value, with the change protocol.
    Project.Loads->SetPermanentN(5000);
    Drawing->ParameterChanged(ParamId::Loads);
    int changes = 0;
    Project.OnChange = [&](void*) { ++changes; };
    const TPoint3D ng = LoadBasePoint(ReadDrawingInputs(Project), "Ng");
    // Clicks 40 above the load's base point along z, where the arrow is. The flip stores -1 in
    // sign entry 7, negates 5000 to -5000 and fires one change.
    ClickAt(viewer, at({ng.x, ng.y, ng.z + 40}));
    EXPECT_EQ(Project.LoadSigns.Get(7), -1);
    EXPECT_DOUBLE_EQ(Project.Loads->GetPermanentN(), -5000);
    EXPECT_EQ(Project.LastChangedParameter, ParamId::ArrowPermanentN);
    EXPECT_EQ(changes, 1);

    // A load text opens the editor and highlights its arrow.
    Drawing->ParameterChanged(ParamId::Loads);
    edits.clear();
    TUniversalCADObject* text = Node("katStaendigeLastenNg");
    Drawing->Document->Fang->Selected.Clear();
    Drawing->Document->Fang->Selected.Add(text->Id);
    Drawing->ObjectClicked(Drawing->Document->Fang.get());
    EXPECT_EQ(edits.back(), ParamId::PermanentN);
    EXPECT_GE(Drawing->Document->Fang->Selected.IndexOf(Node("katStaendigeLastenNg_Pfeil")->Id), 0);
    EXPECT_GE(Drawing->Document->Fang->Selected.IndexOf(text->Id), 0);

    // Pan mode edits nothing; a "_" node, a light or an axis does nothing.
    edits.clear();
    // In pan mode the selected dimension is not edited; only the leading -1 arrives.
    Drawing->PanMode = true;
    Drawing->Document->Fang->Selected.Clear();
    Drawing->Document->Fang->Selected.Add(Node("kat_d1")->Id);
    Drawing->ObjectClicked(Drawing->Document->Fang.get());
    EXPECT_EQ(edits, (std::vector<int32_t>{-1}));
    Drawing->PanMode = false;
    // A "_" node, a light and an axis each give only -1 and leave the project's modified flag as
    // it was.
    for (const char* name : {"kat_d1_", "Licht1", "x"}) {
        edits.clear();
        const bool modified = Project.Modified();
        Drawing->Document->Fang->Selected.Clear();
        Drawing->Document->Fang->Selected.Add(Node(name)->Id);
        Drawing->ObjectClicked(Drawing->Document->Fang.get());
        EXPECT_EQ(edits, (std::vector<int32_t>{-1})) << name;
        EXPECT_EQ(Project.Modified(), modified) << name;
    }
}

TEST_F(DrawingGL, HoverShowsTheHint) {
    // Only id 30046 has a text. The hint adds " [mm]" to it.
    Drawing->Texts = [](int32_t id) {
        return id == 30046 ? std::u16string(u"Width of anchor plate y") : std::u16string();
    };
    Drawing->RedrawAll();
    Drawing->SetInteractive(true);
    QApplication::processEvents();
    TCAD_View* view = Drawing->Document->View;
    const TChainRow width = ChainTable(ReadDrawingInputs(Project)).front();
    const TPoint p = view->WorldToScreenPt(DimensionTextPlacement(width.Start, width.End, false).Position);
    Drawing->DrawingMouseMove(0, p.X, p.Y);
    EXPECT_EQ(Drawing->CurrentHint, QStringLiteral("Width of anchor plate y [mm]"));
    // Moving to pixel (1, 1), off every item, clears the hint.
    Drawing->DrawingMouseMove(0, 1, 1);
    EXPECT_TRUE(Drawing->CurrentHint.isEmpty());
}

// A load's hint writes its partial factor as the load's label writes its value: with the
// drawing's decimal separator.
TEST_F(DrawingGL, ALoadsHintWritesItsFactorAsItsLabel) {
    // 12345 is written as 12.3 kN with one decimal. The factor keeps two, 1.35, each with the
    // row's separator.
    const struct {
        char Separator;
        const char* Label;
        const char* Hint;
    } rows[] = {{'.', "Ng = 12.3 kN", "Ng, gamma = 1.35"}, {',', "Ng = 12,3 kN", "Ng, gamma = 1,35"}};
    Project.Loads->SetPermanentN(12345);
    Drawing->SetInteractive(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Separator);
        // The separator is set before RedrawAll so the label is rebuilt with it.
        Drawing->DecimalSeparator = row.Separator;
        Drawing->RedrawAll();
        QApplication::processEvents();
        auto* label = dynamic_cast<TMText_*>(Entity("katStaendigeLastenNg", 0));
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->Text.find(row.Label), std::string::npos) << label->Text;
        const TPoint3D ng = LoadBasePoint(ReadDrawingInputs(Project), "Ng");
        const TPoint p = Drawing->Document->View->WorldToScreenPt({ng.x, ng.y, ng.z + 40});
        Drawing->DrawingMouseMove(0, p.X, p.Y);
        EXPECT_EQ(Drawing->CurrentHint, QString::fromUtf8(row.Hint));
        // Moves off the arrow so the next row's hint starts from empty.
        Drawing->DrawingMouseMove(0, 1, 1);
    }
}

// Repeating SetInteractive, and SetPerspective(false), leave the camera's scale unchanged. So does
// the plate zoom once the document is cleared.
TEST_F(DrawingGL, SetInteractiveAndPerspectiveTwiceDoNothing) {
    Drawing->RedrawAll();
    Drawing->SetInteractive(true);
    const float scale = Drawing->Document->View->Camera->SceneScale;
    Drawing->SetInteractive(true);
    EXPECT_FLOAT_EQ(Drawing->Document->View->Camera->SceneScale, scale);
    Drawing->SetPerspective(false);
    EXPECT_FLOAT_EQ(Drawing->Document->View->Camera->SceneScale, scale);
    // The plate zoom without any node leaves the camera as it is.
    Drawing->Document->Clear(true);
    Drawing->ZoomToPlate();
    EXPECT_FLOAT_EQ(Drawing->Document->View->Camera->SceneScale, scale);
}

// The plate zoom shows the plate with its profile and dimensions whole, whatever the camera
// looked at before: a square plate, a tall and a wide one, each after the zoom to everything.
TEST_F(DrawingGL, ThePlateZoomShowsThePlateAndItsDimensionsWhole) {
    // A square, a tall and a wide plate, each redrawn and zoomed to the plate.
    const struct {
        const char* name;
        int32_t width, height;
    } plates[] = {{"square", 250, 250}, {"tall", 250, 900}, {"wide", 1200, 300}};
    TCAD_View* view = Drawing->Document->View;
    for (const auto& plate : plates) {
        SCOPED_TRACE(plate.name);
        Project.Geometry->SetPlateWidthY(plate.width);
        Project.Geometry->SetPlateWidthZ(plate.height);
        Drawing->RedrawAll();
        Drawing->ZoomToPlate();
        // The box fits exactly: its edge may round to the pixel just past the view's edge.
        const QRect viewer = QRect(0, 0, view->ViewerWidth(), view->ViewerHeight()).adjusted(-1, -1, 1, 1);
        for (const char* name : {"katAnkerplatteBreite", "katAnkerplatteLaenge", "katAnschlussprofil"}) {
            TPoint3D max{-1e300, -1e300, -1e300}, min{1e300, 1e300, 1e300};
            ASSERT_NE(Node(name), nullptr) << name;
            Node(name)->GetBounds(min, max, true);
            // All eight corners of each node's bounding box are projected; each must land inside
            // the widened viewer rectangle.
            for (double x : {min.x, max.x})
                for (double y : {min.y, max.y})
                    for (double z : {min.z, max.z}) {
                        const TPoint p = view->WorldToScreenPt({x, y, z});
                        EXPECT_TRUE(viewer.contains(p.X, p.Y)) << name << " at " << p.X << ", " << p.Y;
                    }
        }
    }
}

namespace {
// Reads the colour with red in the low byte, green in the next and blue in the third. Every
// channel must be within the tolerance: for 0x00FF0000 and tolerance 8, blue must be 247 or more
// and red and green 8 or less.
bool NearColor(QRgb p, TColor c, int tolerance) {
    return std::abs(qRed(p) - int(c & 0xFF)) <= tolerance &&
           std::abs(qGreen(p) - int((c >> 8) & 0xFF)) <= tolerance &&
           std::abs(qBlue(p) - int((c >> 16) & 0xFF)) <= tolerance;
}
// Tests every pixel: 600 x 450 = 270000 per picture here.
int CountNear(const QImage& img, TColor c, int tolerance) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (NearColor(img.pixel(x, y), c, tolerance)) ++n;
    return n;
}
} // namespace

// Nothing is made for the pictures ahead: the first picture makes its frame buffer in the view's
// context, and the report's second picture of that size is drawn into the same one.
TEST_F(DrawingGL, TheFirstPictureMakesTheBufferTheNextOnesAreDrawnIn) {
    TGLSceneViewer* viewer = Drawing->Document->View->Viewer;
    ASSERT_NE(viewer, nullptr);
    Project.Loads->SetPermanentN(12500);
    Drawing->RedrawAll();
    // Without an OpenGL context nothing below can be measured, so the test stops here with a hint.
    ASSERT_FALSE(viewer->grabFramebuffer().isNull()) << "no OpenGL context: run under xvfb-run";
    // Buffer counts before any picture: the viewer's own and the live total.
    const size_t made = viewer->PictureBufferCount();
    const int live = PictureBufferCounts().Live;
    Project.ProjectData->SetShowLoads(false);
    const QImage system = Drawing->RenderPicture(200, 150);
    // The first 200 x 150 picture adds one buffer to the viewer and one to the live total.
    EXPECT_EQ(viewer->PictureBufferCount(), made + 1);
    EXPECT_EQ(PictureBufferCounts().Live, live + 1);
    Project.ProjectData->SetShowLoads(true);
    const QImage loads = Drawing->RenderPicture(200, 150);
    // A second picture of the same size adds none.
    EXPECT_EQ(viewer->PictureBufferCount(), made + 1);
    EXPECT_EQ(PictureBufferCounts().Live, live + 1);
    // A request of 200 x 150 yields an image three times larger, 600 x 450.
    ASSERT_EQ(system.size(), QSize(600, 450));
    ASSERT_EQ(loads.size(), QSize(600, 450));
    // The system picture has loads off and dimensions on, so it shows many pixels of the dimension
    // colour 20.
    EXPECT_GT(CountNear(system, ACIColor(20), 8), 200); // the dimensions
}

TEST_F(DrawingGL, ReportPicturesAndTheCameraAfterwards) {
    // The camera is kept before the two pictures and restored after them. One picture shows
    // dimensions without loads, the other loads without dimensions.
    Project.Loads->SetPermanentN(12500);
    Drawing->RedrawAll();
    Drawing->SetInteractive(true);
    const float scale = Drawing->Document->View->Camera->SceneScale;
    Drawing->KeepCamera();
    Project.ProjectData->SetShowLoads(false);
    Project.ProjectData->SetShowDimensions(true);
    const QImage system = Drawing->RenderPicture(200, 150);
    Project.ProjectData->SetShowLoads(true);
    Project.ProjectData->SetShowDimensions(false);
    const QImage loads = Drawing->RenderPicture(200, 150);
    ASSERT_EQ(system.size(), QSize(600, 450));
    const TColor dim = ACIColor(20), load = ACIColor(154);
    // The system picture shows over 200 dimension-coloured pixels, the load picture under 20. The
    // load picture has over 20 pixels of load colour 154.
    EXPECT_GT(CountNear(system, dim, 8), 200);
    EXPECT_LT(CountNear(loads, dim, 8), 20);
    EXPECT_GT(CountNear(loads, load, 8), 20);
    // The lit steel plate is close to the load colour, so the loads are seen as the load-coloured
    // pixels that the system picture does not have at the same place.
    int added = 0;
    for (int y = 0; y < loads.height(); ++y)
        for (int x = 0; x < loads.width(); ++x)
            if (NearColor(loads.pixel(x, y), load, 8) && !NearColor(system.pixel(x, y), load, 8)) ++added;
    EXPECT_GT(added, 20);
    // Afterwards the drawing follows the project and the camera is as before.
    Project.ProjectData->SetShowLoads(true);
    Project.ProjectData->SetShowDimensions(true);
    // After both flags are turned back on, a full rebuild shows both groups again, and the
    // camera's scale returns to its kept value.
    Drawing->ParameterChanged(-1);
    Drawing->RestoreCamera();
    EXPECT_TRUE(Node("Massketten")->Visible);
    EXPECT_TRUE(Node("Lasteng")->Visible);
    EXPECT_FLOAT_EQ(Drawing->Document->View->Camera->SceneScale, scale);
}

// A full rebuild (every report picture makes one) leaves the drawing where its panel's layout
// put it, inside a frame and margins too: a change of the viewer's size would turn the view back
// to no rotation, and the picture drawn next would lose the rotation the engineer gave it.
TEST_F(DrawingGL, AFullRebuildKeepsTheViewersPlaceAndTheRotation) {
    // The drawing is placed in a plain panel, a framed panel, and a framed panel whose layout has
    // margins of 6.
    const struct Row {
        const char* panel;
        QFrame::Shape frame;
        int margin; // of a layout the panel has before the drawing comes; -1: none
    } rows[] = {
        {"plain", QFrame::NoFrame, -1},
        {"framed", QFrame::StyledPanel, -1},
        {"framed, layout with margins", QFrame::Box, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        // Each row has its own panel and drawing. The layout, created with the panel as parent,
        // exists before the drawing is added.
        QFrame panel;
        panel.setFrameShape(r.frame);
        if (r.margin >= 0)
            (new QVBoxLayout(&panel))->setContentsMargins(r.margin, r.margin, r.margin, r.margin);
        panel.resize(640, 480);
        panel.show();
        TGrafikanzeige drawing(&Project, &Materials, &panel);
        drawing.RedrawAll();
        // Growing the panel after the first build makes the layout place the drawing anew; events
        // run so that happens.
        panel.resize(700, 520); // the window grows: the layout places the drawing anew
        QApplication::processEvents();
        QWidget* viewer = drawing.Document->View->Viewer;
        ASSERT_NE(viewer, nullptr);
        // Where the drawing is expected: inside the frame and, when a layout exists, inside its
        // margins as well.
        QRect place = panel.contentsRect();
        if (r.margin >= 0) place.adjust(r.margin, r.margin, -r.margin, -r.margin);
        ASSERT_EQ(drawing.Form->geometry(), place);
        const QSize size = viewer->size();
        ASSERT_EQ(size, place.size());
        // One drag of the arcball across the view.
        TArcball& ball = *drawing.Document->View->Camera->Arcball;
        ball.SetMouse(size.width() / 2, size.height() / 2);
        ball.BeginDrag();
        ball.SetMouse(size.width() / 2 + 120, size.height() / 2 + 40);
        ball.EndDrag();
        const TMat4f turned = ball.MBase;
        ASSERT_NE(turned, IdentityMat4f());

        // The rebuild must leave the drawing's place, the viewer's size and the arcball's rotation
        // as they were.
        drawing.RebuildDrawing();
        QApplication::processEvents();
        EXPECT_EQ(drawing.Form->geometry(), place);
        EXPECT_EQ(viewer->size(), size);
        EXPECT_EQ(ball.MBase, turned);
    }
}

namespace {
// Draws every entity of the drawing's object tree onto the recorder, as the view draws them.
void RecordEntities(const TUniversalCADList& list, TRenderContextInfo& rci) {
    // Draws each node's own entities first, then recurses into its children, so every entity of
    // the tree is drawn.
    for (const auto& node : list.Items) {
        if (node->Entities)
            for (int32_t i = 0; i < node->Entities->Count(); ++i)
                node->Entities->GetItem(i)->DoRender(rci, true, true, 0);
        if (node->Children) RecordEntities(*node->Children, rci);
    }
}
} // namespace

// A damaged project may hold infinite or undefined dimensions (the plausibility check marks
// them); the drawing is built and painted all the same, and nothing non-finite reaches GL or
// the tessellator from any of its entities.
TEST_F(DrawingGL, NonFiniteInputsNeverReachGL) {
    // Each row feeds infinite or NaN values into the profile, the plate, an anchor or the loads.
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        std::function<void(TParameters&)> change;
    };
    const Row rows[] = {
        {"profile dimensions all +inf",
         [](TParameters& p) {
             p.Profile->SetProfileType(3);
             p.Profile->SetLength(inf);
             p.Profile->SetWidth(inf);
             p.Profile->SetThickness(inf);
         }},
        {"profile dimensions all -inf",
         [](TParameters& p) {
             p.Profile->SetProfileType(3);
             p.Profile->SetLength(-inf);
             p.Profile->SetWidth(-inf);
             p.Profile->SetThickness(-inf);
         }},
        {"round tube of NaN size",
         [](TParameters& p) {
             p.Profile->SetProfileType(11);
             p.Profile->SetWidth(nan);
             p.Profile->SetThickness(nan);
         }},
        {"plate thickness +inf", [](TParameters& p) { p.Geometry->SetPlateThickness(inf); }},
        {"an anchor at infinity",
         [](TParameters& p) {
             // Anchor 0 is moved to +infinity in x and -infinity in y.
             p.AnchorList->GetAnchor(0)->SetPosition({inf, -inf});
         }},
        {"loads infinite",
         [](TParameters& p) {
             p.Loads->SetPermanentN(inf);
             p.Loads->SetVariableMz(-inf);
             p.Loads->SetPermanentSafetyFactor(nan);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rebuild(row.change);
        // A fresh recorder for each row. At least one record shows the entities drew something,
        // and no call may carry a non-finite value; the recorded names are printed on failure.
        TGLRecorder gl;
        TRenderContextInfo rci(&gl);
        RecordEntities(*Drawing->Document->Objects, rci);
        EXPECT_GT(gl.Records.size(), 0u);
        EXPECT_EQ(gl.NonFinite, 0) << gl.Names();
        // And the real view paints it.
        Drawing->Document->View->Invalidate();
        QApplication::processEvents();
        EXPECT_FALSE(Drawing->Document->View->Viewer->grabFramebuffer().isNull());
    }
}
