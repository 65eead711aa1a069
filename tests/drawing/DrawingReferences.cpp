/*
 * Sets up a handful of named plate scenes and renders each one to an image, compares two images
 * pixel by pixel within a tolerance, and gives the fixture path of each reference picture. Each
 * scene is a setup function applied to a project, plus a flag that picks a report picture over a
 * view grab. One TReferenceRenderer owns the project, the materials, the host panel and the
 * drawing widget, and can render many scenes in turn. Render always resets the project before
 * running a scene's setup, so no scene inherits the settings of the one before it.
 */
#include "tests/drawing/DrawingReferences.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "drawing/PlateMaterials.h"
#include "platform/scene/GLMaterials.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"

#include <QApplication>
#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace {

// A square plate 250 x 250 of code 6 with four anchors 150 apart and an HEB-like profile.
void SquarePlate(TParameters& p) {
    // The anchors are laid out last, from the values set above: margin 50 + spacing 150 + margin
    // 50 gives the plate width of 250 in both directions.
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
    p.Profile->SetProfileType(3);
    p.Profile->SetWidth(100);
    p.Profile->SetLength(100);
    p.Profile->SetThickness(10);
    GenerateAnchorLayout(g, *p.AnchorList);
}

// Shared by the square, slotted and report scenes. It sets N, Vy and Mz and marks the design
// values as entered.
void DesignLoads(TParameters& p) {
    p.Loads->SetDesignValuesEntered(true);
    p.Loads->SetDesignN(12500);
    p.Loads->SetDesignVy(5000);
    p.Loads->SetDesignMz(1000000);
}

} // namespace

// The vector is built once, on the first call, and the same one is returned from then on. Each
// name is also a fixture file stem. AMissingGroupIsSeen takes front(), so the first entry must
// stay a scene that shows dimensions.
const std::vector<TReferenceScene>& ReferenceScenes() {
    static const std::vector<TReferenceScene> scenes = {
        // The sample fastening: plate, anchors, profile, concrete, chains, design loads, axes.
        {"square_design_loads",
         [](TParameters& p) {
             SquarePlate(p);
             DesignLoads(p);
             p.ProjectData->SetShowLoads(true);
             p.ProjectData->SetShowDimensions(true);
         },
         false},
        // A round plate with a pipe off centre, characteristic loads, one concrete edge.
        {"circle_pipe_characteristic",
         [](TParameters& p) {
             // Starts from the square plate and overrides its type and size. The anchor layout
             // that SquarePlate made is therefore stale and is generated again below.
             SquarePlate(p);
             TGeometrie& g = *p.Geometry;
             g.SetPlateType(23);
             g.SetPlateWidthY(300);
             g.SetPlateWidthZ(300);
             g.SetHasEdgeLeft(true);
             g.SetEdgeDistanceLeft(150);
             g.SetHasEdgeRight(false);
             g.SetHasEdgeTop(false);
             g.SetHasEdgeBottom(false);
             p.Profile->SetProfileType(11);
             p.Profile->SetWidth(100);
             p.Profile->SetThickness(8);
             g.SetProfileEccentricityY(20);
             GenerateAnchorLayout(g, *p.AnchorList);
             // SquarePlate never calls DesignLoads, so this scene keeps the design flag off and
             // enters permanent and variable values instead.
             p.Loads->SetDesignValuesEntered(false);
             p.Loads->SetPermanentN(5000);
             p.Loads->SetVariableVy(3000);
             p.ProjectData->SetShowLoads(true);
             p.ProjectData->SetShowDimensions(true);
         },
         false},
        // Slotted holes in both directions, no edges, the loads switched off.
        {"slots_no_edges_no_loads",
         [](TParameters& p) {
             SquarePlate(p);
             TGeometrie& g = *p.Geometry;
             // The mask is 1 | 128 = 129, which sets bits 0 and 7.
             g.SetSlottedHoleMask(1 | (1 << 7));
             g.SetHasEdgeLeft(false);
             g.SetHasEdgeRight(false);
             g.SetHasEdgeTop(false);
             g.SetHasEdgeBottom(false);
             DesignLoads(p);
             p.ProjectData->SetShowLoads(false);
             p.ProjectData->SetShowDimensions(true);
         },
         false},
        // The report's two pictures: the system without loads, the loads without dimensions.
        {"report_system",
         [](TParameters& p) {
             // The third field, true, sets ReportPicture, so Render uses RenderPicture instead of
             // grabbing the view.
             SquarePlate(p);
             DesignLoads(p);
             p.ProjectData->SetShowLoads(false);
             p.ProjectData->SetShowDimensions(true);
         },
         true},
        {"report_loads",
         [](TParameters& p) {
             SquarePlate(p);
             DesignLoads(p);
             p.ProjectData->SetShowLoads(true);
             p.ProjectData->SetShowDimensions(false);
         },
         true},
    };
    return scenes;
}

TReferenceRenderer::TReferenceRenderer()
    : Project(std::make_unique<TParameters>()), Materials(std::make_unique<TGLMaterialLibrary>()) {
    TGrafikanzeige::SetupDelayMs = 0;
    FillPlateMaterials(*Materials);
    // The project must exist before TGrafikanzeige is built, because the widget receives the
    // project's pointer.
    Project->NewProject();
    Panel.resize(ReferenceViewWidth, ReferenceViewHeight);
    Panel.show();
    Drawing = std::make_unique<TGrafikanzeige>(Project.get(), Materials.get(), &Panel);
    QApplication::processEvents();
    // The host form keeps room for its own bars: grow the panel by that room, so that the view
    // itself has the reference size.
    QWidget* viewer = Drawing->Document->View->Viewer;
    if (viewer) {
        // Each pass grows the panel by the viewer's shortfall. Say the viewer is 20 pixels
        // narrower than ReferenceViewWidth: dw is 20, the panel widens by 20, and the next pass
        // checks again. After three passes the size check in the test catches any remaining gap.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int dw = ReferenceViewWidth - viewer->width(), dh = ReferenceViewHeight - viewer->height();
            if (dw == 0 && dh == 0) break;
            Panel.resize(Panel.width() + dw, Panel.height() + dh);
            QApplication::processEvents();
            Drawing->FitViewerToParent();
            QApplication::processEvents();
        }
    }
    Drawing->SetBackgroundColor(QColor(236, 236, 236));
}

TReferenceRenderer::~TReferenceRenderer() {
    // The drawing holds pointers to Project, Materials and Panel, so it is destroyed explicitly
    // before any of them.
    Drawing.reset();
}

QImage TReferenceRenderer::Render(const TReferenceScene& scene) {
    // Resetting first makes each scene start from a new project rather than from the previous
    // scene.
    Project->NewProject();
    scene.Setup(*Project);
    if (scene.ReportPicture) {
        Drawing->RedrawAll();
        return Drawing->RenderPicture(ReferenceReportWidth, ReferenceReportHeight);
    }
    // As the graphic page shows it: rebuilt, zoomed to the extents and one step in.
    Drawing->SetInteractive(false);
    Drawing->RedrawAll();
    Drawing->SetInteractive(true);
    TCAD_View* view = Drawing->Document->View;
    // The view is invalidated and events are processed so that it repaints before the framebuffer
    // is grabbed. The grab is converted to RGB32 to match the comparison.
    view->Invalidate();
    QApplication::processEvents();
    return view->Viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

TImageComparison CompareImages(const QImage& actual, const QImage& reference, int channelTolerance,
                               double maxShare) {
    TImageComparison c;
    // A null image or a size mismatch returns at once, with the counts and the difference image
    // left as constructed. The test requires Passed to be false here.
    c.SameSize = !actual.isNull() && actual.size() == reference.size();
    if (!c.SameSize) return c;
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage r = reference.convertToFormat(QImage::Format_RGB32);
    c.Difference = QImage(a.size(), QImage::Format_RGB32);
    c.Difference.fill(Qt::black);
    c.Total = static_cast<long long>(a.width()) * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pr = reinterpret_cast<const QRgb*>(r.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // d is the largest channel gap. For example, (100,117,100) against (100,100,100) gives
            // 17, which exceeds 16, so the pixel counts as differing and is painted red on the
            // black map.
            const int d =
                std::max({std::abs(qRed(pa[x]) - qRed(pr[x])), std::abs(qGreen(pa[x]) - qGreen(pr[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pr[x]))});
            if (d > channelTolerance) {
                ++c.Differing;
                c.Difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // With 10000 pixels and the 1 % share the test uses, the limit is 100. 100 differing pixels
    // pass and 101 fail.
    c.Passed = static_cast<double>(c.Differing) <= maxShare * static_cast<double>(c.Total);
    return c;
}

QString ReferenceFile(const std::string& name) {
    // QUELVO_FIXTURES is joined to the literals, so it must expand to a string literal.
    return QStringLiteral(QUELVO_FIXTURES "/drawing/") + QString::fromStdString(name) +
           QStringLiteral(".png");
}
