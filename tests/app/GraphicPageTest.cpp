// The graphic page of the real main window with a temporary copy of the sample installation:
// turning to the page changes nothing in the project, and the quick value editor on the drawing
// (Enter and Escape store the value through the input rules and mark the project, an unchanged
// value marks nothing, the load editor shows magnitudes and takes only digits and the decimal
// separator, the wheel does not zoom while the editor is open).

#include "tests/app/AppTestSupport.h"
#include "tests/support/ProcessLocale.h"

#include "app/widgets/InfoFenster.h"

#include "cad/core/Arcball.h"
#include "cad/core/CADCamera.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/core/CADObjectTree.h"
#include "cad/core/CADTools.h"
#include "cad/core/CAD_View.h"
#include "drawing/DrawingRules.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "report/FillReport.h"
#include "report/PrintPreview.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

class GraphicPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor is left when the focus moves, which needs the window active on a display.
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Active, true));
        doc = form->Parameters();
        editor = form->findChild<TValidateEdit*>(QStringLiteral("QuickEditor"));
        ASSERT_NE(editor, nullptr);
        // Every raised change is counted, after the window's own handling.
        TParameters::TNotify previous = doc->OnChange;
        doc->OnChange = [this, previous](void* sender) {
            ++changes;
            if (previous) previous(sender);
        };
    }
    void TearDown() override { form.reset(); }

    void ToGraphicPage() {
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setCurrentWidget(FindChild<QWidget>(form, "tsGraphicInput"));
        // The view's first frame is drawn in steps, a turn of the event loop each.
        ASSERT_TRUE(WaitFor([this] {
            const TGLSceneViewer* viewer = form->Grafik()->Document->View->Viewer;
            return viewer->isVisible() && viewer->FrameCount > 0;
        }));
        QApplication::processEvents();
    }
    int32_t Tag() const { return editor->property("tag").toInt(); }
    QString Text(int32_t id) const { return QString::fromStdU16String(LanguageLoader->GetText(id)); }
    // Types into the open editor: its text was selected when it opened, so typing replaces it.
    void Type(const QString& text) { QTest::keyClicks(editor, text); }
    // Clicks the viewer at a world point (press and release of the left button).
    void ClickAt(const TPoint3D& world) {
        TCAD_View* view = form->Grafik()->Document->View;
        const TPoint s = view->WorldToScreenPt(world);
        QWidget* viewer = view->Viewer;
        const QPointF p(s.X, s.Y);
        QCursor::setPos(viewer->mapToGlobal(p.toPoint())); // the pointer is where the user clicks
        QApplication::processEvents();
        SendMouseEvent(viewer, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouseEvent(viewer, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // Clicks the viewer at a point of its own.
    void ClickAtScreen(const QPoint& p) {
        QWidget* viewer = form->Grafik()->Document->View->Viewer;
        QCursor::setPos(viewer->mapToGlobal(p));
        QApplication::processEvents();
        SendMouseEvent(viewer, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouseEvent(viewer, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // A point of the viewer where a click picks the label of a load (set 0 design, 1 permanent,
    // 2 variable; component 0 N), or its arrow, searched around the point it is placed at.
    std::optional<QPoint> LoadAt(int32_t set, int32_t component, bool arrow = false) {
        TCAD_Document* document = form->Grafik()->Document;
        const TDrawingInputs in = ReadDrawingInputs(*doc);
        const TPoint3D base = LoadBasePoint(in, LoadComponentName[set][component]);
        const TPoint3D offset =
            arrow ? TPoint3D{} : LoadTextOffset(set, component, LoadSign(in, set, component)).Position;
        const TPoint placed =
            document->View->WorldToScreenPt({base.x + offset.x, base.y + offset.y, base.z + offset.z});
        const int32_t tag = arrow ? LoadArrowId(set, component) : LoadTextId(set, component);
        auto picks = [&](int x, int y) {
            TIntegerList ids;
            if (!document->Fang->IdsAt(x, y, ids)) return false;
            const std::vector<int32_t>& values = ids.Values();
            return std::any_of(values.begin(), values.end(), [&](int32_t id) {
                const TUniversalCADObject* o = document->FindObject(id);
                return o != nullptr && o->Tag == tag;
            });
        };
        // Rings of growing distance around the placed point.
        for (int r = 0; r <= 80; r += 4)
            for (int dy = -r; dy <= r; dy += 4)
                for (int dx = -r; dx <= r; dx += 4)
                    if ((std::abs(dx) == r || std::abs(dy) == r) && picks(placed.X + dx, placed.Y + dy))
                        return QPoint(placed.X + dx, placed.Y + dy);
        return std::nullopt;
    }
    // Drags on the viewer with the left button held, in five steps.
    void Drag(const QPoint& from, const QPoint& to) {
        QWidget* viewer = form->Grafik()->Document->View->Viewer;
        SendMouseEvent(viewer, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            SendMouseEvent(viewer, QEvent::MouseMove, from + (to - from) * step / 5, Qt::NoButton,
                           Qt::LeftButton);
        SendMouseEvent(viewer, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The viewer's picture as it is drawn now.
    QImage Picture() { return form->Grafik()->Document->View->Viewer->grabFramebuffer(); }
    // The angle in degrees between two rotations.
    static double Angle(const TMat4f& a, const TMat4f& b) {
        double trace = 0;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) trace += double(a[k][i]) * double(b[k][i]);
        return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
    }
    void Screenshot(const char* name) { ::Screenshot(form.get(), name); }
    QByteArray Saved(const char* name) {
        const std::string file = (installation.Path() / name).string();
        EXPECT_TRUE(doc->SaveProject(file));
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    TTestInstallation installation;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    TParameters* doc = nullptr;
    TValidateEdit* editor = nullptr;
    int changes = 0;
};

} // namespace

// The check boxes take the project's values and nothing in the project moves: not the flag,
// not the loads (switching the input to characteristic values would fold the variable loads
// into the permanent ones), not a byte of the saved project.
TEST_F(GraphicPage, TurningToThePageChangesNothing) {
    for (const TPageSwitches& r : kPageSwitchRows) {
        SCOPED_TRACE(r.name);
        FindChild<QTabWidget>(form, "pageControlMain")
            ->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
        doc->Loads->SetDesignValuesEntered(r.design);
        doc->Loads->SetDesignN(12500);
        doc->Loads->SetPermanentN(5000);
        doc->Loads->SetVariableN(3000);
        doc->Loads->SetPermanentVy(2000);
        doc->Loads->SetVariableMz(1500000);
        doc->ProjectData->SetSymmetricLayout(r.symmetric);
        doc->ProjectData->SetShowLoads(r.loads);
        doc->ProjectData->SetShowDimensions(r.dimensions);
        doc->LastChangedParameter = 10001;
        form->Grafik()->RedrawAll();                   // the switches were set behind the window's back
        const QByteArray before = Saved("before.hqd"); // saving leaves the project unmodified
        ASSERT_FALSE(doc->Modified());
        changes = 0;

        ToGraphicPage();
        ExpectPageSwitchBoxes(form.get(), r);
        EXPECT_FALSE(doc->Modified());
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(doc->LastChangedParameter, 10001);
        EXPECT_EQ(doc->Loads->GetDesignValuesEntered(), r.design);
        EXPECT_DOUBLE_EQ(doc->Loads->GetDesignN(), 12500);
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 5000);
        EXPECT_DOUBLE_EQ(doc->Loads->GetVariableN(), 3000);
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentVy(), 2000);
        EXPECT_DOUBLE_EQ(doc->Loads->GetVariableMz(), 1500000);
        EXPECT_EQ(Saved("after.hqd"), before);
        // The drawing on the page follows the project's switches.
        EXPECT_EQ(form->Grafik()->FindNode("Massketten")->Visible, r.dimensions);
        EXPECT_TRUE(form->Grafik()->Interactive);
    }
}

// A click on the plate-width dimension opens the editor with the width, its hint, whole
// millimetres between 0 and the maximum; Enter stores the typed value through the input rule,
// marks the project once and redraws the plate.
TEST_F(GraphicPage, ClickedDimensionEnterStoresTheValue) {
    ToGraphicPage();
    const int32_t width = doc->Geometry->GetPlateWidthY();
    ASSERT_GT(width, 0);
    ASSERT_FALSE(doc->Modified());
    const TChainRow row = ChainTable(ReadDrawingInputs(*doc)).front();
    ASSERT_EQ(row.Id, 10024);
    const TPoint3D clicked = DimensionTextPlacement(row.Start, row.End, false).Position;
    ClickAt(clicked);

    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(Tag(), 10024);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), QString::number(width));
    EXPECT_EQ(editor->toolTip(), Text(90001));
    EXPECT_EQ(editor->DisplayFormat(), TValidateDisplayFormat::Integer);
    EXPECT_DOUBLE_EQ(editor->MinValue(), 0);
    EXPECT_DOUBLE_EQ(editor->MaxValue(), 2000); // the stored value's domain, as in the input tree
    EXPECT_TRUE(editor->CheckMinValue() && editor->CheckMaxValue());
    EXPECT_EQ(editor->size(), QSize(41, 21));
    // Centred on the pointer: left = x - 41 div 2, top = y - 21 div 2.
    TCAD_View* view = form->Grafik()->Document->View;
    const TPoint s = view->WorldToScreenPt(clicked);
    const QPoint pointer = form->mapFromGlobal(view->Viewer->mapToGlobal(QPoint(s.X, s.Y)));
    EXPECT_EQ(editor->pos(), QPoint(pointer.x() - 20, pointer.y() - 10));

    Screenshot("graphic_page_quick_editor");

    const int32_t newWidth = width + 60;
    Type(QString::number(newWidth));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Tag(), -1);
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), newWidth);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(doc->LastChangedParameter, 10024);
    EXPECT_EQ(changes, 1);
    // The margins take the added width, so the chain still adds up to it.
    const TGeometrie& g = *doc->Geometry;
    EXPECT_EQ(g.GetPlateMarginY1() + g.GetAnchorSpacingY1() + g.GetPlateMarginY2(), newWidth);
    // The redraw: the plate outline reaches half the new width.
    const TPoint3DList& outline = *form->Grafik()->PlateOutline;
    ASSERT_EQ(outline.Count, 4);
    EXPECT_DOUBLE_EQ(outline.Items[2].x, newWidth / 2.0);
}

// Escape leaves the editor like Enter: the value is stored, not thrown away.
TEST_F(GraphicPage, EscapeStoresLikeEnter) {
    ToGraphicPage();
    form->Grafik()->RequestEdit(10045);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QString::number(doc->Geometry->GetMemberThickness()));
    EXPECT_EQ(editor->toolTip(), Text(30008));
    EXPECT_DOUBLE_EQ(editor->MaxValue(), 2000); // the stored value's domain, as in the input tree
    Type(QStringLiteral("420"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Tag(), -1);
    EXPECT_EQ(doc->Geometry->GetMemberThickness(), 420);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(doc->LastChangedParameter, 10045);
    EXPECT_EQ(changes, 1);
}

// A value above the maximum is cut to it when the editor is left.
TEST_F(GraphicPage, ValueAboveTheMaximumIsCut) {
    ToGraphicPage();
    form->Grafik()->RequestEdit(10045);
    Type(QStringLiteral("5000"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(doc->Geometry->GetMemberThickness(), 2000); // the stored value's domain
}

// An unchanged value goes through the input rule like any other: a dimension rule refuses it
// and the editor stays with its value; the edge and load rules take it and the editor closes.
// Either way nothing is marked.
TEST_F(GraphicPage, UnchangedValueRunsTheRuleAndMarksNothing) {
    doc->Loads->SetDesignValuesEntered(true);
    doc->Loads->SetDesignN(12000);
    ToGraphicPage();
    const struct Row {
        const char* name;
        int32_t id;
        bool stays;
    } rows[] = {
        {"spacing sy1", 10046, true},
        {"plate width", 10024, true},
        {"edge distance left", 10007, false},
        {"tension load", 10034, false},
    };
    const int32_t last = doc->LastChangedParameter;
    for (const Row& r : rows) {
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(r.name) + (key == Qt::Key_Return ? ", Enter" : ", Escape"));
            form->Grafik()->RequestEdit(r.id);
            ASSERT_TRUE(editor->isVisible());
            const QString shown = editor->text();
            QTest::keyClick(editor, static_cast<Qt::Key>(key));
            EXPECT_EQ(editor->isVisible(), r.stays);
            EXPECT_EQ(Tag(), r.stays ? r.id : -1);
            if (r.stays) {
                EXPECT_EQ(editor->text(), shown);
            }
            EXPECT_FALSE(doc->Modified());
            EXPECT_EQ(doc->LastChangedParameter, last);
            EXPECT_EQ(changes, 0);
            form->Grafik()->RequestEdit(10013); // an input without editor hides a refused one
        }
    }
}

// Rotate mode turns the model with drags that start where the button goes down: 100 px turn
// the picture, a 3 px drag turns it by a small angle only; switched off, the first click on a
// dimension opens the quick editor.
TEST_F(GraphicPage, RotateModeTurnsTheModelAndEndsCleanly) {
    ToGraphicPage();
    TCAD_View* view = form->Grafik()->Document->View;
    const TArcball& ball = *view->Camera->Arcball;
    const QPoint centre = view->Viewer->rect().center();
    const QImage before = Picture();
    const TMat4f start = ball.MNow;

    form->findChild<QAction*>(QStringLiteral("actZoomRotate"))->trigger();
    ASSERT_TRUE(form->findChild<QAction*>(QStringLiteral("actZoomRotate"))->isChecked());
    EXPECT_TRUE(view->RotateSBtn->isChecked());
    Drag(centre, centre + QPoint(100, 0));
    EXPECT_GT(Angle(start, ball.MNow), 10.0);
    EXPECT_NE(Picture(), before);
    EXPECT_TRUE(view->RotateSBtn->isChecked()) << "armed for the next drag";
    Screenshot("graphic_page_rotated");

    // Somewhere else, 3 px: a small turn, no jump from where the last drag ended.
    const TMat4f previous = ball.MNow;
    Drag(centre + QPoint(-150, 80), centre + QPoint(-147, 80));
    EXPECT_GT(Angle(previous, ball.MNow), 0.0);
    EXPECT_LT(Angle(previous, ball.MNow), 2.0);

    form->findChild<QAction*>(QStringLiteral("actZoomRotate"))->trigger();
    ASSERT_FALSE(form->findChild<QAction*>(QStringLiteral("actZoomRotate"))->isChecked());
    EXPECT_FALSE(view->RotateSBtn->isChecked());
    EXPECT_EQ(form->Grafik()->Document->Zoom->Mode, 0) << "no rotate tool left armed";
    form->findChild<QAction*>(QStringLiteral("actZoomOriginal"))
        ->trigger(); // the plan again, where the dimension is clicked
    const TChainRow row = ChainTable(ReadDrawingInputs(*doc)).front();
    ClickAt(DimensionTextPlacement(row.Start, row.End, false).Position);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Tag(), row.Id);
    // A drag with rotate mode off turns nothing.
    QTest::keyClick(editor, Qt::Key_Return);
    const TMat4f plan = ball.MNow;
    Drag(centre + QPoint(0, 120), centre + QPoint(40, 120));
    EXPECT_LT(Angle(plan, ball.MNow), 1e-3);
}

// The load editor shows the magnitude in kNm with the unit as hint, takes only digits and the
// decimal separator, holds an edit with a refused character, and stores the typed magnitude
// with the load's sign.
TEST_F(GraphicPage, LoadEditorShowsTheMagnitudeAndKeepsTheSign) {
    doc->Loads->SetDesignValuesEntered(false);
    doc->Loads->SetPermanentMy(-2500000);
    doc->LoadSigns.Set(11, -1);
    ToGraphicPage();
    form->Grafik()->RequestEdit(10069);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(Tag(), 10069);
    const QChar separator = QLocale().decimalPoint().at(0);
    EXPECT_EQ(editor->text(), QStringLiteral("2") + separator + QStringLiteral("5"));
    EXPECT_EQ(editor->toolTip(), QStringLiteral("[kNm]"));
    EXPECT_FALSE(editor->CheckMinValue() || editor->CheckMaxValue());
    // Letters, a minus sign and a second separator are refused: the editor keeps them as typed.
    const QString typed =
        QStringLiteral("-4a") + separator + QStringLiteral("2x") + separator + QStringLiteral("5");
    Type(typed);
    EXPECT_EQ(editor->text(), typed);
    // It is not a number: Enter keeps the editor with its sign and the focus, nothing stored, and
    // the status line says the input is invalid.
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->Refused());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_FALSE(editor->SignText().isEmpty());
    EXPECT_EQ(FindChild<QLabel>(form, "lblStatusbarHint")->text(), Text(60004));
    EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentMy(), -2500000);
    EXPECT_FALSE(doc->Modified());
    // A new text is taken.
    editor->selectAll();
    Type(QStringLiteral("4") + separator + QStringLiteral("25"));
    EXPECT_FALSE(editor->Refused());
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentMy(), -4250000);
    EXPECT_EQ(doc->LastChangedParameter, 10069);
    EXPECT_TRUE(doc->Modified());
}

// The load editor under system locales: it shows the separator the program writes (the point
// where the locale's is U+066B), takes its text back unchanged, refuses the other separator
// before exactly three digits, and names a value its places turn into 0.
TEST_F(GraphicPage, TheLoadEditorReadsWhatItShowsUnderEveryLocale) {
    struct Entry {
        QString typed; // empty: Enter on the unchanged editor
        bool refused;
        double stored;   // Nmm
        QString example; // the refusal's readings, or the status line's note after the name
    };
    struct Row {
        const char* locale;  // the window toolkit's
        const char* process; // the C library's (scripts/deps.sh generates it)
        QString shown;       // 2.5 kNm as the editor shows it
        std::vector<Entry> entries;
    };
    const QString tick = QStringLiteral("\u2713 ");
    const QString precision = Text(80012);
    const Row rows[] = {
        {"ar_EG",
         "ar_EG.UTF-8",
         "2.5",
         {{"", false, -2500000, ""},
          {"1,000", true, -2500000, tick + "1000 kNm  " + tick + "1.000 kNm"},
          {"1.000", false, -1000000, ""}}},
        {"de_DE",
         "de_DE.UTF-8",
         "2,5",
         {{"", false, -2500000, ""},
          {"1.000", true, -2500000, tick + "1000 kNm  " + tick + "1,000 kNm"},
          {"0,0004", false, 0, "0,0004 \u2192 0 kNm  (" + precision + " 0,001 kNm)"}}},
    };
    const QLocale saved;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.locale);
        form.reset();
        const TProcessLocale process(r.process);
        ASSERT_TRUE(process.Installed()) << r.process << " is not installed (scripts/deps.sh generates it)";
        QLocale::setDefault(QLocale(QString::fromLatin1(r.locale)));
        SetUp();
        auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
        ToGraphicPage();
        for (const Entry& e : r.entries) {
            SCOPED_TRACE(e.typed.toStdString());
            doc->Loads->SetDesignValuesEntered(false);
            doc->Loads->SetPermanentMy(-2500000);
            doc->LoadSigns.Set(11, -1);
            form->Grafik()->RequestEdit(10069);
            ASSERT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->text(), r.shown);
            EXPECT_FALSE(editor->Refused());
            if (!e.typed.isEmpty()) Type(e.typed);
            EXPECT_EQ(editor->Refused(), e.refused);
            if (e.refused) {
                EXPECT_EQ(editor->SignText(), Text(60004) + "\n" + e.example + ", " + Text(80011));
            }
            QTest::keyClick(editor, Qt::Key_Enter);
            EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentMy(), e.stored);
            if (e.refused) {
                EXPECT_EQ(status->text(), Text(60004));
                QTest::keyClick(editor, Qt::Key_Escape);
            } else {
                EXPECT_FALSE(editor->isVisible());
                EXPECT_TRUE(e.example.isEmpty() ? status->text().isEmpty()
                                                : status->text().endsWith(e.example))
                    << status->text().toStdString();
            }
        }
        QLocale::setDefault(saved);
    }
}

// A refused entry in the quick editor holds Calc: the editor keeps the entry, its sign and the
// focus, and the status line says the input is invalid. Escape cancels the entry: the editor
// closes and the project keeps its value.
TEST_F(GraphicPage, ARefusedEntryHoldsCalcAndEscapeCancelsIt) {
    // A shear load makes the project plausible, so Calc is enabled.
    doc->Loads->SetVariableVy(5000);
    doc->LastChangedParameter = 10073;
    doc->SetModified(true);
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    ASSERT_TRUE(calc->isEnabled());
    ToGraphicPage();
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
    const int32_t width = doc->Geometry->GetPlateWidthY();
    const TChainRow row = ChainTable(ReadDrawingInputs(*doc)).front();
    ASSERT_EQ(row.Id, 10024);
    ClickAt(DimensionTextPlacement(row.Start, row.End, false).Position);
    ASSERT_TRUE(editor->isVisible());
    Type(QStringLiteral("12.5"));
    calc->trigger();
    QApplication::processEvents();
    EXPECT_EQ(pages->currentWidget(), FindChild<QWidget>(form, "tsGraphicInput")); // not calculated
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(editor->Refused());
    EXPECT_TRUE(editor->SignText().startsWith(Text(60004)));
    EXPECT_EQ(status->text(), Text(60004));
    Screenshot("graphic_page_refused_entry");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(Tag(), -1);
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), width);
    EXPECT_TRUE(status->text().isEmpty());
    // A value cut to the maximum: the status line names the limit.
    ClickAt(DimensionTextPlacement(row.Start, row.End, false).Position);
    ASSERT_TRUE(editor->isVisible());
    const int32_t maxWidth = 2000; // the stored value's domain
    const QString max = QString::number(maxWidth);
    Type(QStringLiteral("99999"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(doc->Geometry->GetPlateWidthY(), maxWidth);
    EXPECT_EQ(status->text(), QStringLiteral("99999 \u2192 ") + max + QStringLiteral(" mm  (0 \u2013 ") +
                                  max + QStringLiteral(" mm)"));
}

// A refused entry in the quick editor holds as a refused tree entry does: a click on another
// load's label or arrow, on a dimension or on empty drawing, another value the drawing asks for,
// Tab and Shift+Tab leave the editor where it is, with the entry, its sign and the focus, and the
// status line says the input is invalid. The note goes with the editor.
TEST_F(GraphicPage, ARefusedQuickEntryHoldsAgainstTheDrawing) {
    enum class TBy { LoadArrow, OtherLoadLabel, Dimension, EmptyDrawing, OtherValueAsked, Tab, Backtab };
    doc->Loads->SetDesignValuesEntered(false);
    doc->ProjectData->SetShowLoads(true);
    doc->Loads->SetPermanentN(5000);
    doc->Loads->SetVariableN(3000);
    doc->SetModified(false);
    ToGraphicPage();
    auto* status = FindChild<QLabel>(form, "lblStatusbarHint");
    // "1,000" where the editor shows "12.5", "1.000" where it shows "12,5": a grouped thousand.
    const QChar other = QLocale().decimalPoint() == QStringLiteral(",") ? QLatin1Char('.') : QLatin1Char(',');
    const QString typed = QStringLiteral("1") + other + QStringLiteral("000");
    const std::optional<QPoint> permanentN = LoadAt(1, 0);
    const std::optional<QPoint> variableN = LoadAt(2, 0);
    const std::optional<QPoint> variableArrow = LoadAt(2, 0, true);
    ASSERT_TRUE(permanentN && variableN && variableArrow);
    const TChainRow row = ChainTable(ReadDrawingInputs(*doc)).front();
    for (const TBy by : {TBy::LoadArrow, TBy::OtherLoadLabel, TBy::Dimension, TBy::EmptyDrawing,
                         TBy::OtherValueAsked, TBy::Tab, TBy::Backtab}) {
        SCOPED_TRACE(static_cast<int>(by));
        ClickAtScreen(*permanentN);
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(Tag(), LoadTextId(1, 0));
        const QPoint place = editor->pos();
        Type(typed);
        ASSERT_TRUE(editor->Refused());
        switch (by) {
        case TBy::LoadArrow: // would turn the load's sign
            ClickAtScreen(*variableArrow);
            break;
        case TBy::OtherLoadLabel:
            ClickAtScreen(*variableN);
            break;
        case TBy::Dimension:
            ClickAt(DimensionTextPlacement(row.Start, row.End, false).Position);
            break;
        case TBy::EmptyDrawing:
            ClickAtScreen(QPoint(3, 3));
            break;
        case TBy::OtherValueAsked:
            form->Grafik()->RequestEdit(10024);
            break;
        case TBy::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case TBy::Backtab:
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        }
        QApplication::processEvents();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(Tag(), LoadTextId(1, 0));
        EXPECT_EQ(editor->pos(), place);
        EXPECT_EQ(editor->text(), typed);
        EXPECT_TRUE(editor->Refused());
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(status->text(), Text(60004));
        EXPECT_DOUBLE_EQ(doc->Loads->GetPermanentN(), 5000);
        EXPECT_DOUBLE_EQ(doc->Loads->GetVariableN(), 3000);
        EXPECT_FALSE(doc->Modified());
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(status->text().isEmpty());
    }
    // Hidden with its entry refused, the editor takes the note with it.
    ClickAtScreen(*permanentN);
    ASSERT_TRUE(editor->isVisible());
    Type(typed);
    ASSERT_EQ(status->text(), Text(60004));
    editor->hide();
    QApplication::processEvents();
    EXPECT_TRUE(status->text().isEmpty());
}

// An input without a quick editor hides an open one and changes nothing.
TEST_F(GraphicPage, InputWithoutEditorHidesIt) {
    ToGraphicPage();
    form->Grafik()->RequestEdit(10024);
    ASSERT_TRUE(editor->isVisible());
    form->Grafik()->RequestEdit(10013);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(changes, 0);
}

// While the editor is open the wheel does not zoom; after Enter it does.
TEST_F(GraphicPage, WheelDoesNotZoomWhileTheEditorIsOpen) {
    ToGraphicPage();
    TCADCamera* camera = form->Grafik()->Document->View->Camera.get();
    // One step of the wheel over the drawing's centre.
    const auto wheel = [this] {
        QFrame* drawing = FindChild<QFrame>(form, "panelGrafikMain");
        const QPointF centre = drawing->rect().center();
        QWheelEvent step(centre, drawing->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(drawing, &step);
    };
    form->Grafik()->RequestEdit(10045);
    ASSERT_TRUE(editor->isVisible());
    const float scale = camera->SceneScale;
    wheel();
    EXPECT_FLOAT_EQ(camera->SceneScale, scale);
    EXPECT_TRUE(editor->isVisible());
    Type(QString::number(doc->Geometry->GetMemberThickness() + 10));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_FALSE(editor->isVisible());
    wheel();
    EXPECT_GT(camera->SceneScale, scale);
}

// The info window shows a mode's instructions while the mode is on; when it goes off, the
// page's own text comes back. Rotate switched on over pan shows the rotate instructions.
TEST_F(GraphicPage, TheInfoWindowFollowsPanAndRotate) {
    QAction* info = FindChild<QAction>(form, "actViewInfoFenster");
    if (!info->isChecked()) info->trigger();
    ASSERT_TRUE(InfoEnabled());
    ToGraphicPage();
    auto* shown = FindChild<QTextEdit>(form, "TntRichEditInfoFenster");
    const struct Row {
        const char* name;
        const char* command;
        int32_t text;
    } rows[] = {
        {"rotate on", "actZoomRotate", TextId::ToRotateMoveTheMouse},
        {"rotate off", "actZoomRotate", TextId::ZoomWithMouseWheelMove},
        {"pan on", "actZoomPan", TextId::HoldTheLeftMouseButton},
        {"pan off", "actZoomPan", TextId::ZoomWithMouseWheelMove},
        {"pan on again", "actZoomPan", TextId::HoldTheLeftMouseButton},
        {"rotate on over pan", "actZoomRotate", TextId::ToRotateMoveTheMouse},
        {"rotate off again", "actZoomRotate", TextId::ZoomWithMouseWheelMove},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FindChild<QAction>(form, r.command)->trigger();
        EXPECT_EQ(shown->toPlainText(), Text(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    EXPECT_FALSE(FindChild<QAction>(form, "actZoomPan")->isChecked());
    EXPECT_FALSE(FindChild<QAction>(form, "actZoomRotate")->isChecked());
}

// A language switch on the graphic page shows the page's info text, or the instructions of the
// mode that is on, in the new language at once.
TEST_F(GraphicPage, TheInfoWindowKeepsItsTextThroughALanguageSwitch) {
    QAction* info = FindChild<QAction>(form, "actViewInfoFenster");
    if (!info->isChecked()) info->trigger();
    ToGraphicPage();
    auto* shown = FindChild<QTextEdit>(form, "TntRichEditInfoFenster");
    const struct Row {
        const char* language;
        const char* mode; // the command switched on before, none for the page's own text
        int32_t text;
    } rows[] = {
        {"actSpracheDeutsch", nullptr, TextId::ZoomWithMouseWheelMove},
        {"actSprachePolnisch", "actZoomPan", TextId::HoldTheLeftMouseButton},
        {"actSpracheFinnisch", "actZoomRotate", TextId::ToRotateMoveTheMouse},
        {"actSpracheEnglisch", nullptr, TextId::ZoomWithMouseWheelMove},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        for (const char* mode : {"actZoomPan", "actZoomRotate"}) {
            auto* command = FindChild<QAction>(form, mode);
            if (command->isChecked() != (r.mode != nullptr && std::string(r.mode) == mode))
                command->trigger();
        }
        FindChild<QAction>(form, r.language)->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(shown->toPlainText().isEmpty());
        EXPECT_EQ(shown->toPlainText(), Text(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

// The drawing's zoom buttons show pictures only: their hint, status line text and the name that
// assistive tools read come from the chosen language, also after a switch.
TEST_F(GraphicPage, TheZoomButtonsAreNamedInTheChosenLanguage) {
    const struct Button {
        const char* name;
        int32_t text;
    } buttons[] = {
        {"ZoomAllesSBtn", TextId::ZoomAll},      {"ZoomVorherSBtn", TextId::ZoomPrevious},
        {"ZoomFensterSBtn", TextId::ZoomWindow}, {"ZoomGroesserSBtn", TextId::ZoomIn},
        {"ZoomKleinerSBtn", TextId::ZoomOut},    {"PanSBtn", TextId::Pan},
        {"RotateSBtn", TextId::Rotation},        {"OriginSBtn", TextId::ZoomOriginal},
        {"SpecialBtn", TextId::ZoomAnchorPlate},
    };
    ToGraphicPage();
    for (const char* language : {"actSpracheEnglisch", "actSpracheFinnisch", "actSpracheDeutsch"}) {
        SCOPED_TRACE(language);
        FindChild<QAction>(form, language)->trigger();
        QApplication::processEvents();
        Screenshot((std::string("graphic_page_") + language).c_str());
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.name);
            auto* button = FindChild<QToolButton>(form, b.name);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), Text(b.text));
            EXPECT_EQ(button->toolTip(), Text(b.text));
            EXPECT_EQ(button->statusTip(), Text(b.text));
        }
    }
}

// While the window goes, its children signal as they lose the focus or go themselves: the quick
// editor's end of an edit no longer reaches the window's handler by then.
TEST_F(GraphicPage, TheQuickEditorReachesNoHandlerWhileTheWindowGoes) {
    ToGraphicPage();
    form->findChild<QAction*>(QStringLiteral("actZoomOriginal"))->trigger();
    const TChainRow row = ChainTable(ReadDrawingInputs(*doc)).front();
    ClickAt(DimensionTextPlacement(row.Start, row.End, false).Position);
    ASSERT_TRUE(editor->isVisible());
    Type(QStringLiteral("12"));
    const QObject* window = form.get();
    QLineEdit* edit = editor;
    std::optional<bool> connected;
    QObject::connect(editor, &QObject::destroyed, [&connected, edit, window] {
        connected = QObject::disconnect(edit, &QLineEdit::editingFinished, window, nullptr);
    });
    form.reset();
    ASSERT_TRUE(connected.has_value()) << "the editor went with the window";
    EXPECT_FALSE(*connected);
}

// After a change of the window's size the small drawing beside the input pages is fitted to its
// new size: it shows what the plate zoom of an input page shows at that size. The view keeps its
// height at every size, its width follows the left pane.
TEST_F(GraphicPage, TheSmallDrawingIsFittedAgainAfterAResize) {
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    const auto resize = [&](QSize size) {
        form->resize(size);
        return WaitFor([&] { return form->size() == size; });
    };
    // An input page entered from the graphic page: the small drawing zoomed to the plate.
    const auto enterInputPage = [&] {
        ToGraphicPage();
        pages->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
        QApplication::processEvents();
    };
    TCAD_View* view = form->Grafik()->Document->View;
    // The box of the plate's dimensions on the screen.
    const auto plateOnScreen = [&] {
        TPoint3D max{-1e300, -1e300, -1e300}, min{1e300, 1e300, 1e300};
        for (const char* dimension : {"katAnkerplatteBreite", "katAnkerplatteLaenge"}) {
            const TUniversalCADObject* node = form->Grafik()->FindNode(dimension);
            EXPECT_NE(node, nullptr) << dimension;
            if (node != nullptr) node->GetBounds(min, max, true);
        }
        QRect box;
        for (double x : {min.x, max.x})
            for (double y : {min.y, max.y})
                for (double z : {min.z, max.z}) {
                    const TPoint p = view->WorldToScreenPt({x, y, z});
                    box |= QRect(p.X, p.Y, 1, 1);
                }
        return box;
    };
    const auto near = [](const QRect& a, const QRect& b) {
        return std::abs(a.left() - b.left()) <= 2 && std::abs(a.top() - b.top()) <= 2 &&
               std::abs(a.right() - b.right()) <= 2 && std::abs(a.bottom() - b.bottom()) <= 2;
    };
    const auto text = [](const QRect& r) {
        return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " +
               std::to_string(r.x()) + ", " + std::to_string(r.y());
    };
    // A long plate: the plate zoom is bounded by the view's height, which stays when the width changes.
    doc->Geometry->SetPlateWidthZ(700);
    doc->LastChangedParameter = ParamId::PlateWidthZ;
    doc->SetModified(true);
    ASSERT_TRUE(resize(QSize(800, 600)));
    enterInputPage();
    ASSERT_TRUE(FindChild<QFrame>(form, "panelGrafikSmall")->isAncestorOf(view->Viewer));
    for (const QSize size : {QSize(1280, 960), QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const QSize before = view->Viewer->size();
        ASSERT_TRUE(resize(size));
        ASSERT_TRUE(WaitFor([&] { return view->Viewer->size() != before; }))
            << "the left pane changed its width";
        // What the resize left posted (layouts, the view's own handling) is done first.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QRect resized = plateOnScreen();
        enterInputPage();
        Screenshot(
            ("small_drawing_" + std::to_string(size.width()) + "x" + std::to_string(size.height())).c_str());
        EXPECT_TRUE(near(resized, plateOnScreen()))
            << "after the resize " << text(resized) << ", fitted " << text(plateOnScreen());
    }
}

// At every window size the small drawing shows whole beside the input pages: no other part of
// the left pane lies over it (a low window scrolls the pane instead), and the plate with its
// dimensions lies inside the drawing.
TEST_F(GraphicPage, NothingCoversTheSmallDrawingAtAnySize) {
    QAction* info = FindChild<QAction>(form, "actViewInfoFenster");
    if (!info->isChecked()) info->trigger();
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
    auto* small = FindChild<QFrame>(form, "panelGrafikSmall");
    TCAD_View* view = form->Grafik()->Document->View;
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 960)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        form->resize(size);
        ASSERT_TRUE(WaitFor([&] { return form->size() == size; }));
        ToGraphicPage();
        pages->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        ASSERT_TRUE(small->isAncestorOf(view->Viewer));
        Screenshot(("small_drawing_whole_" + std::to_string(size.width())).c_str());
        for (QWidget* part : small->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part == small || !part->isVisible()) continue;
            EXPECT_FALSE(part->geometry().intersects(small->geometry())) << part->objectName().toStdString();
        }
        const QRect viewer = view->Viewer->rect();
        for (const char* dimension : {"katAnkerplatteBreite", "katAnkerplatteLaenge"}) {
            TPoint3D max{-1e300, -1e300, -1e300}, min{1e300, 1e300, 1e300};
            const TUniversalCADObject* node = form->Grafik()->FindNode(dimension);
            ASSERT_NE(node, nullptr) << dimension;
            node->GetBounds(min, max, true);
            for (double x : {min.x, max.x})
                for (double y : {min.y, max.y}) {
                    const TPoint p = view->WorldToScreenPt({x, y, min.z});
                    EXPECT_TRUE(viewer.contains(p.X, p.Y)) << dimension << " at " << p.X << ", " << p.Y;
                }
        }
    }
}

namespace {
// The report's two drawing pictures as one preview drew them.
struct TReportPictures {
    QImage System, Loads;
};

// The pixels in which two pictures differ (all of them when the sizes differ).
qint64 DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return qint64(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) n += p[col] != q[col];
    }
    return n;
}
} // namespace

// Every preview of an unchanged project draws the same pictures: the drawing rebuilt, zoomed to
// its extents, turned as the view is turned. A rotation shows from the first preview on; a zoom
// and a pan do not show (the pictures are zoomed to the extents), and the view keeps all three.
TEST_F(GraphicPage, EveryPreviewOfAnUnchangedProjectDrawsTheSamePictures) {
    // A design tension of 10 kN, so that there is a report.
    doc->Loads->SetDesignValuesEntered(true);
    doc->Loads->SetDesignN(10000);
    doc->LastChangedParameter = ParamId::DesignN;
    doc->SetModified(true);
    ASSERT_TRUE(FindChild<QAction>(form, "actPrintPreview")->isEnabled());
    ToGraphicPage();
    TCAD_View* view = form->Grafik()->Document->View;
    const TArcball& ball = *view->Camera->Arcball;
    const QPoint centre = view->Viewer->rect().center();
    TDialogAnswers answers;
    int previews = 0;
    // The print preview: its two pictures are read, then it is closed.
    const auto preview = [&] {
        TReportPictures shown;
        answers.Add([&](QWidget* modal) {
            auto* window = qobject_cast<TFormPrintPreview*>(modal);
            if (window == nullptr) return false;
            shown.System = window->Report()->Find<TfrxPictureView>(QStringLiteral("imgSystemBild"))->Picture;
            shown.Loads =
                window->Report()->Find<TfrxPictureView>(QStringLiteral("imgBelastungBild"))->Picture;
            QMetaObject::invokeMethod(FindChild<QAction>(modal, "actClosePreview"), &QAction::trigger,
                                      Qt::QueuedConnection);
            return true;
        });
        FindChild<QAction>(form, "actPrintPreview")->trigger();
        EXPECT_TRUE(answers.Done()) << "no print preview was shown";
        const std::string n = std::to_string(++previews);
        ::Screenshot(shown.System, ("report_system_picture_" + n).c_str());
        ::Screenshot(shown.Loads, ("report_load_picture_" + n).c_str());
        return shown;
    };
    const auto expectSame = [](const TReportPictures& a, const TReportPictures& b) {
        EXPECT_EQ(DifferentPixels(a.System, b.System), 0) << "system picture";
        EXPECT_EQ(DifferentPixels(a.Loads, b.Loads), 0) << "load picture";
    };

    // The rotate tool, one drag, Escape.
    FindChild<QAction>(form, "actZoomRotate")->trigger();
    Drag(centre, centre + QPoint(100, 30));
    QTest::keyClick(view->Viewer, Qt::Key_Escape);
    ASSERT_FALSE(FindChild<QAction>(form, "actZoomRotate")->isChecked());
    const TMat4f rotation = ball.MNow;
    ASSERT_GT(Angle(IdentityMat4f(), rotation), 10.0);
    // A zoom step, then the pan tool, one drag, Escape.
    FindChild<QAction>(form, "actZoomIn")->trigger();
    FindChild<QAction>(form, "actZoomPan")->trigger();
    const TVector4f before = view->Camera->Position;
    Drag(centre, centre + QPoint(-80, 40));
    QTest::keyClick(view->Viewer, Qt::Key_Escape);
    ASSERT_FALSE(FindChild<QAction>(form, "actZoomPan")->isChecked());
    ASSERT_NE(view->Camera->Position.X, before.X) << "the pan moved nothing";
    const TVector4f position = view->Camera->Position;
    const float scale = view->Camera->SceneScale;
    Screenshot("graphic_page_before_the_report");

    const TReportPictures first = preview();
    const TReportPictures second = preview();
    ASSERT_EQ(first.System.size(), 3 * DrawingPictureRequest());
    ASSERT_EQ(first.Loads.size(), 3 * DrawingPictureRequest());
    expectSame(first, second);
    // The view is as the engineer left it.
    EXPECT_LT(Angle(rotation, ball.MNow), 1e-3);
    EXPECT_EQ(view->Camera->SceneScale, scale);
    EXPECT_EQ(view->Camera->Position.X, position.X);
    EXPECT_EQ(view->Camera->Position.Y, position.Y);

    // The same rotation reached without the zoom and the pan: the same pictures.
    FindChild<QAction>(form, "actZoomAlles")->trigger();
    ASSERT_LT(Angle(rotation, ball.MNow), 1e-3);
    expectSame(preview(), first);
    // Turned back to the original view, the pictures are others: the rotation was in them.
    FindChild<QAction>(form, "actZoomOriginal")->trigger();
    const TReportPictures plain = preview();
    EXPECT_GT(DifferentPixels(plain.System, first.System), first.System.width() * first.System.height() / 10);
    EXPECT_GT(DifferentPixels(plain.Loads, first.Loads), first.Loads.width() * first.Loads.height() / 10);
}
