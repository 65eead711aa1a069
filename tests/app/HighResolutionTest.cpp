// The drawing of the real main window on a screen of more device pixels than logical ones (the
// suite's program sets the scale): the small drawing and the graphic page's drawing fill their
// place, a click on a load's label where the engineer sees it opens its quick editor and the
// pointer over it shows its hint, the report's picture fills its own, and the window stays a
// plain widget window that shows the drawing in its own image.

#include "tests/app/AppTestSupport.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CAD_View.h"
#include "drawing/DrawingRules.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ProjectDocument.h"

#include <QImage>
#include <QRect>
#include <QSurface>
#include <QTabWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The box of the pixels of a picture that differ from its background (the colour of its top left
// corner), in the picture's pixels.
QRect DrawnBox(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb background = img.pixel(0, 0);
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] != background) box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The box of the pixels in which two pictures of one size differ.
QRect DifferenceBox(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            if (p[column] != q[column]) box |= QRect(column, row, 1, 1);
    }
    return box;
}

// A drawing zoomed to fit its place reaches beyond each half of it (a frame drawn into a quarter
// of the frame buffer stays in the lower left one).
void ExpectFillsItsPlace(const QImage& picture, const char* what) {
    ASSERT_FALSE(picture.isNull()) << what;
    const QRect box = DrawnBox(picture);
    ASSERT_FALSE(box.isEmpty()) << what << ": nothing drawn";
    const double w = picture.width(), h = picture.height();
    EXPECT_LT(box.left(), 0.4 * w) << what;
    EXPECT_GT(box.right(), 0.6 * w) << what;
    EXPECT_LT(box.top(), 0.4 * h) << what;
    EXPECT_GT(box.bottom(), 0.6 * h) << what;
}

TUniversalCADObject* NodeOfTag(TUniversalCADList* list, int32_t tag) {
    if (!list) return nullptr;
    for (const auto& node : list->Items) {
        if (node->Tag == tag) return node.get();
        if (TUniversalCADObject* found = NodeOfTag(node->Children.get(), tag)) return found;
    }
    return nullptr;
}

class HighResolution : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor is left when the focus moves, which needs the window active on a display.
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Active, true));
        doc = form->Parameters();
        editor = form->findChild<TValidateEdit*>(QStringLiteral("QuickEditor"));
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override { form.reset(); }

    TCAD_View* View() const { return form->Grafik()->Document->View; }
    void ToPage(const char* page) {
        FindChild<QTabWidget>(form, "pageControlMain")->setCurrentWidget(FindChild<QWidget>(form, page));
        // The view's first frame is drawn in steps, a turn of the event loop each.
        ASSERT_TRUE(
            WaitFor([this] { return View()->Viewer->isVisible() && View()->Viewer->FrameCount > 0; }));
        QApplication::processEvents();
    }
    QImage Picture() const { return View()->Viewer->grabFramebuffer(); }
    double Ratio() const { return View()->Viewer->devicePixelRatioF(); }

    TTestInstallation installation;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TParameters* doc = nullptr;
    TValidateEdit* editor = nullptr;
};

} // namespace

TEST_F(HighResolution, TheSmallAndTheGraphicPagesDrawingFillTheirPlace) {
    ToPage("tsTableInput");
    ASSERT_GT(Ratio(), 1) << "the suite runs with a device pixel ratio above 1";
    const QImage small = Picture();
    EXPECT_EQ(small.width(), qRound(View()->Viewer->width() * Ratio()));
    ExpectFillsItsPlace(small, "small drawing");
    Screenshot(form.get(), "high_resolution_input_page");
    ToPage("tsGraphicInput");
    ExpectFillsItsPlace(Picture(), "graphic page");
    Screenshot(form.get(), "high_resolution_graphic_page");
}

// The label of the permanent normal force, found where it is drawn (the pixels that go when it
// is hidden): the pointer over it shows its hint, a click on it opens its quick editor.
TEST_F(HighResolution, AClickWhereALoadsLabelIsSeenOpensItsEditor) {
    doc->Loads->SetDesignValuesEntered(false);
    doc->Loads->SetPermanentN(12000);
    doc->ProjectData->SetShowLoads(true);
    form->Grafik()->RedrawAll();
    ToPage("tsGraphicInput");
    const int32_t tag = LoadTextId(1, 0);
    TUniversalCADObject* label = NodeOfTag(form->Grafik()->Document->Objects.get(), tag);
    ASSERT_NE(label, nullptr);
    const QImage shown = Picture();
    label->SetVisible(false);
    View()->Invalidate();
    const QImage hidden = Picture();
    label->SetVisible(true);
    View()->Invalidate();
    ASSERT_EQ(Picture(), shown);
    const QRect box = DifferenceBox(shown, hidden);
    ASSERT_FALSE(box.isEmpty()) << "the label is not drawn";
    // Its middle in the viewer's own (logical) pixels.
    const QPointF at(box.center().x() / Ratio(), box.center().y() / Ratio());

    QCursor::setPos(View()->Viewer->mapToGlobal(at.toPoint()));
    SendMouseEvent(View()->Viewer, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(form->Grafik()->CurrentHint.isEmpty()) << "no hint over the label";

    SendMouseEvent(View()->Viewer, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouseEvent(View()->Viewer, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible()) << "no quick editor";
    EXPECT_EQ(editor->property("tag").toInt(), tag);
    Screenshot(form.get(), "high_resolution_label_editor");
}

// The report's picture is drawn off screen after the viewer has drawn on the screen of the
// higher ratio: its pixels are its own, and the drawing fills it.
TEST_F(HighResolution, TheReportsPictureFillsItsPixels) {
    ToPage("tsGraphicInput");
    ASSERT_GT(Ratio(), 1);
    ASSERT_GE(View()->Viewer->FrameCount, 1);
    const QImage picture = form->Grafik()->RenderPicture(300, 200);
    ASSERT_EQ(picture.size(), QSize(900, 600));
    ExpectFillsItsPlace(picture, "report picture");
}

// The drawing is painted into the window as an image: the window is never switched to composing
// itself through OpenGL (which copies its whole image at each repaint), and its own image holds
// the drawing at the device pixels of the view's place.
TEST_F(HighResolution, TheWindowStaysAPlainWidgetWindowAndShowsTheDrawing) {
    ToPage("tsGraphicInput");
    ASSERT_EQ(form->devicePixelRatioF(), 2.0) << "the suite's scale";
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->surfaceType(), QSurface::RasterSurface);
    TGLSceneViewer* viewer = View()->Viewer;
    const QImage place = form->grab(QRect(viewer->mapTo(form.get(), QPoint(0, 0)), viewer->size())).toImage();
    EXPECT_EQ(place.size(), viewer->size() * 2);
    ExpectFillsItsPlace(place, "the window's image of the drawing");
}
