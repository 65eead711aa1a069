// The change protocol's calls of the plate drawing, pinned by a recording drawing in its place:
// for each changed input the load tests come before the group redraw, which comes last with the
// changed id, after the layout was regenerated and the stale overview hidden; only an edge
// distance re-initialises the geometry tree, and before the drawing is asked.

#include "tests/app/AppTestSupport.h"

#include "app/mainwindow/PlateDrawingCalls.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ProjectDocument.h"

#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Once armed, records every call as a line of text and answers the load tests as told; until
// then the window calls its own plate drawing.
class TRecordingDrawing : public IPlateDrawingCalls {
public:
    IPlateDrawingCalls* Choose(IPlateDrawingCalls* plateDrawing) { return Armed ? this : plateDrawing; }
    void ParameterChanged(int32_t ParamId) override {
        Log.push_back("ParameterChanged " + std::to_string(ParamId));
        if (OnRedraw) OnRedraw();
    }
    bool AcceptsShearY() const override {
        Log.push_back("AcceptsShearY");
        return ShearY;
    }
    bool AcceptsShearZ() const override {
        Log.push_back("AcceptsShearZ");
        return ShearZ;
    }
    bool AcceptsTorsion() const override {
        Log.push_back("AcceptsTorsion");
        return Torsion;
    }
    mutable std::vector<std::string> Log;
    bool ShearY = true, ShearZ = true, Torsion = true;
    std::function<void()> OnRedraw;
    bool Armed = false;
};

class DrawingCalls : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        TMainFormServices services;
        services.PlateDrawingCalls = [this](IPlateDrawingCalls* plate) { return drawing.Choose(plate); };
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true, std::move(services)));
        doc = form->Parameters();
        // A plausible input: a design tension of 10 kN.
        doc->Loads->SetDesignValuesEntered(true);
        doc->Loads->SetDesignN(10000);
        Change(10034);
        drawing.Armed = true;
        // The geometry tree's re-initialisation shows in the same log.
        TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
        auto init = tree->OnInitNode;
        tree->OnInitNode = [this, init](PVirtualNode parent, PVirtualNode node) {
            if (drawing.Log.empty() || drawing.Log.back() != "ReinitGeometryTree")
                drawing.Log.push_back("ReinitGeometryTree");
            if (init) init(parent, node);
        };
    }
    void TearDown() override {
        drawing.Armed = false;
        form.reset();
    }
    void Change(int32_t id) {
        doc->LastChangedParameter = id;
        doc->SetModified(true);
    }
    bool OverviewVisible() const {
        return FindChild<QTabWidget>(form, "pageControlMain")
            ->isTabVisible(FindChild<QTabWidget>(form, "pageControlMain")
                               ->indexOf(FindChild<QWidget>(form, "tsResultOverview")));
    }
    bool Visible(int32_t id) const {
        PVirtualNode node =
            form->TreeHandler()->FindInputNode(FindChild<TVirtualStringTree>(form, "vstDataBelastung"), id);
        return node != nullptr && FindChild<TVirtualStringTree>(form, "vstDataBelastung")->IsVisible(node);
    }

    TTestInstallation installation;
    TRecordingDrawing drawing;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TParameters* doc = nullptr;
};

} // namespace

TEST_F(DrawingCalls, OrderOfTheChangeProtocolsDrawingCalls) {
    const std::vector<std::string> loadTests = {"AcceptsShearY", "AcceptsShearZ", "AcceptsTorsion"};
    const struct {
        int32_t Changed;
        bool ReinitGeometry;
    } rows[] = {
        {10007, true},  {10008, true},  {10009, true},  {10010, true}, // the four edge distances
        {10006, false}, {10011, false}, {10024, false}, {10034, false}, {10045, false},
        {10080, false}, {10102, false}, {10103, false}, {-1, false},
    };
    bool four = false;
    for (const auto& r : rows) {
        // The layout code changes without the layout: the change handler regenerates it.
        four = !four;
        doc->Geometry->SetPlateType(four ? 6 : 2);
        const int expectedAnchors = four ? 4 : 2;
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setTabVisible(FindChild<QTabWidget>(form, "pageControlMain")
                                ->indexOf(FindChild<QWidget>(form, "tsResultOverview")),
                            true);
        int anchorsAtRedraw = -1;
        bool overviewAtRedraw = true;
        drawing.OnRedraw = [&] {
            anchorsAtRedraw = doc->AnchorList->GetAnchorCount();
            overviewAtRedraw = OverviewVisible();
        };
        drawing.Log.clear();
        Change(r.Changed);

        std::vector<std::string> expected;
        if (r.ReinitGeometry) expected.push_back("ReinitGeometryTree");
        expected.insert(expected.end(), loadTests.begin(), loadTests.end());
        expected.push_back("ParameterChanged " + std::to_string(r.Changed));
        EXPECT_EQ(drawing.Log, expected) << r.Changed;
        EXPECT_EQ(anchorsAtRedraw, expectedAnchors) << r.Changed;
        EXPECT_FALSE(overviewAtRedraw) << r.Changed;
    }
}

TEST_F(DrawingCalls, ASingleAnchorIsNotAskedForTorsion) {
    doc->Geometry->SetPlateType(1);
    drawing.Log.clear();
    Change(10040);
    EXPECT_EQ(drawing.Log,
              (std::vector<std::string>{"AcceptsShearY", "AcceptsShearZ", "ParameterChanged 10040"}));
    EXPECT_FALSE(Visible(10037));
}

TEST_F(DrawingCalls, LoadsTheLayoutCannotTakeAreHiddenAndZeroedInAllThreeSets) {
    TBelastung& l = *doc->Loads;
    l.SetPermanentVy(1000), l.SetVariableVy(2000), l.SetDesignVy(3000);
    l.SetPermanentVz(4000), l.SetVariableVz(5000), l.SetDesignVz(6000);
    l.SetPermanentMx(7000), l.SetVariableMx(8000), l.SetDesignMx(9000);
    doc->Geometry->SetPlateType(6);
    drawing.ShearY = false;
    drawing.ShearZ = false;
    Change(10040);
    const struct {
        const char* Load;
        double Permanent, Variable, Design;
        std::vector<int32_t> Nodes;
        bool Shown;
    } rows[] = {
        {"V_y", l.GetPermanentVy(), l.GetVariableVy(), l.GetDesignVy(), {10035, 10066, 10073}, false},
        {"V_z", l.GetPermanentVz(), l.GetVariableVz(), l.GetDesignVz(), {10036, 10067, 10074}, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.Permanent, 0) << r.Load;
        EXPECT_EQ(r.Variable, 0) << r.Load;
        EXPECT_EQ(r.Design, 0) << r.Load;
        for (int32_t id : r.Nodes) EXPECT_EQ(Visible(id), r.Shown) << r.Load << " " << id;
    }
    // Torsion is taken: kept and shown; N, M_y and M_z stay shown.
    EXPECT_EQ(l.GetPermanentMx(), 7000);
    EXPECT_EQ(l.GetVariableMx(), 8000);
    EXPECT_EQ(l.GetDesignMx(), 9000);
    for (int32_t id : {10037, 10068, 10075, 10034, 10038, 10039, 10065, 10069, 10070, 10072, 10076, 10077})
        EXPECT_TRUE(Visible(id)) << id;

    // The layout takes shear again: the inputs come back (their values stay 0).
    drawing.ShearY = drawing.ShearZ = true;
    Change(10040);
    for (int32_t id : {10035, 10066, 10073, 10036, 10067, 10074}) EXPECT_TRUE(Visible(id)) << id;
    EXPECT_EQ(l.GetDesignVy(), 0);
}

TEST_F(DrawingCalls, APlateShapeCommandRedrawsThePlateThenRunsTheChangeProtocol) {
    doc->Geometry->SetPlateType(6);
    Change(10024);
    drawing.Log.clear();
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    EXPECT_EQ(drawing.Log,
              (std::vector<std::string>{"ParameterChanged 10023", "AcceptsShearY", "AcceptsShearZ",
                                        "AcceptsTorsion", "ParameterChanged 10023"}));
    // The same shape again calls nothing.
    drawing.Log.clear();
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    EXPECT_TRUE(drawing.Log.empty());
}

TEST_F(DrawingCalls, APlateShapeCommandRepaintsTheViewAgain300MsLater) {
    TCAD_View* view = form->Grafik()->Document->View;
    doc->Geometry->SetPlateType(6);
    Change(10024);
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    QApplication::processEvents();
    // The repaint waits on a 300 ms timer; the test lets it run out at once.
    auto* repaint = form->Grafik()->findChild<QTimer*>(QStringLiteral("plateShapeRepaintTimer"));
    ASSERT_NE(repaint, nullptr);
    EXPECT_TRUE(repaint->isActive());
    EXPECT_TRUE(repaint->isSingleShot());
    EXPECT_EQ(repaint->interval(), 300);
    const int before = view->InvalidateCount;
    repaint->setInterval(0);
    for (int pass = 0; pass < 100 && repaint->isActive(); ++pass) QApplication::processEvents();
    EXPECT_FALSE(repaint->isActive());
    EXPECT_EQ(view->InvalidateCount, before + 1);
}
