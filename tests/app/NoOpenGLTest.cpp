// The main window where OpenGL makes no context (a display without OpenGL integration, or the
// offscreen platform): no drawing view enters the window, the drawing's place holds the note, and
// everything else works: Calc, the overview, the short result, Save as and the report, which has
// the note in place of the drawing's pictures. The graphic page's check boxes show the project's
// switches as they do with the drawing, and nothing of the project moves for the drawing's absence.
#include "tests/app/AppTestSupport.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "report/PrintPreview.h"
#include "report/ReportObjectNames.h"

#include "platform/report/ReportObjects.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// No drawing view (the widget that makes the drawing's OpenGL context) in the window, found neither
// by its type nor by its name: the note stands in its place in the drawing's view.
void ExpectNoDrawingView(const TformQuelvoDuebelMain& form) {
    EXPECT_TRUE(form.findChildren<TGLSceneViewer*>().isEmpty());
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("Viewer")), nullptr);
    ASSERT_NE(form.Grafik(), nullptr);
    const TCAD_View* view = form.Grafik()->Document->View;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Viewer, nullptr);
    const auto* placeholder = form.findChild<QLabel*>(QStringLiteral("ViewerPlaceholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(view->ViewerPlaceholder, placeholder);
    EXPECT_EQ(placeholder->parentWidget(), view);
}

class NoOpenGL : public ::testing::Test {
protected:
    void TearDown() override {
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    QAction* Action(const char* name) const { return FindChild<QAction>(form, name); }
    QWidget* Page(const char* name) const { return FindChild<QWidget>(form, name); }
    TVirtualStringTree* Tree(const char* name) const { return FindChild<TVirtualStringTree>(form, name); }
    // Shows a page and lets the window paint it.
    void Show(QTabWidget* pages, const char* page) {
        pages->setCurrentWidget(Page(page));
        form->repaint();
        QApplication::processEvents();
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TDialogAnswers answers;
    std::vector<QString> notices;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

} // namespace

TEST_F(NoOpenGL, TheWindowCalculatesSavesAndReportsWithoutOpenGLViews) {
    ASSERT_FALSE(SceneOpenGLAvailable())
        << "this suite runs where OpenGL makes no context (QT_XCB_GL_INTEGRATION=none, or offscreen)";
    TMainFormServices services;
    services.CalcNotice = [this](const QString& m) { notices.push_back(m); };
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true, std::move(services)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* pages = FindChild<QTabWidget>(form, "pageControlMain");

    // No drawing view: its place holds the note, on the table page and on the graphic page, where
    // a click on it and the view commands do nothing.
    ExpectNoDrawingView(*form);
    auto* placeholder = FindChild<QLabel>(form, "ViewerPlaceholder");
    const QString note = QString::fromStdU16String(LanguageLoader->GetText(TextId::DrawingNeedsOpenGL));
    EXPECT_EQ(placeholder->text(), note);
    for (const char* page : {"tsTableInput", "tsGraphicInput"}) {
        SCOPED_TRACE(page);
        Show(pages, page);
        EXPECT_TRUE(placeholder->isVisible());
        // The note fills the drawing's place: all of its view but the panels at its right and
        // bottom edge (scroll bars and buttons, where shown).
        const QWidget* view = placeholder->parentWidget();
        int right = 0, bottom = 0;
        for (const QWidget* panel : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (panel != placeholder && panel->isVisible()) {
                if (panel->objectName() == "RightPanel") right = panel->width();
                if (panel->objectName() == "BottomPanel") bottom = panel->height();
            }
        EXPECT_GT(view->width(), 200);
        EXPECT_GT(view->height(), 100);
        EXPECT_EQ(placeholder->geometry(), QRect(0, 0, view->width() - right, view->height() - bottom));
    }
    Screenshot(form.get(), "no_opengl_graphic_page");
    QTest::mouseClick(placeholder, Qt::LeftButton, {}, placeholder->rect().center());
    for (const char* command :
         {"actZoomAlles", "actZoomAnkerplatte", "actZoomFenster", "actZoomIn", "actZoomOut",
          "actZoomOriginal", "actZoomPan", "actZoomPan", "actZoomRotate", "actZoomRotate"})
        Action(command)->trigger();
    QTest::mouseClick(placeholder, Qt::LeftButton, {}, placeholder->rect().center());
    Show(pages, "tsTableInput");

    // Loads make the new project plausible; Calc lists the anchors and fills the short result.
    TParameters& doc = *form->Parameters();
    doc.Loads->SetPermanentN(10000);
    doc.Loads->SetVariableVy(5000);
    doc.Loads->SetVariableMy(1000000);
    doc.LastChangedParameter = ParamId::VariableMy;
    doc.SetModified(true);
    ASSERT_TRUE(Action("actCalcProject")->isEnabled());
    Action("actCalcProject")->trigger();
    ASSERT_TRUE(WaitFor([&] { return pages->isTabVisible(pages->indexOf(Page("tsResultOverview"))); }));
    Show(pages, "tsResultOverview");
    EXPECT_GT(Tree("vstResultOverview")->Children(nullptr).size(), 1u);
    ASSERT_NE(doc.SelectedAnchor, nullptr);
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(Page("tsShortResult"))));
    Show(pages, "tsShortResult");
    Screenshot(form.get(), "no_opengl_short_result");
    EXPECT_GT(Tree("vstShortResult")->Children(nullptr).size(), 1u);
    EXPECT_TRUE(notices.empty());

    // Save as writes the project.
    const std::filesystem::path file = installation.Path() / "without_opengl.rzq";
    answers.ChooseFile(QString::fromStdString(file.string()));
    Action("actSaveProjectAs")->trigger();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_FALSE(doc.Modified());

    // The report: its pages without the drawing's pictures, whose frames hold the note as text,
    // which a search of the exported PDF's text finds.
    int previewPages = 0;
    bool framesWithoutPictures = false;
    QString pdfText;
    answers.Add([&](QWidget* modal) {
        auto* preview = qobject_cast<TFormPrintPreview*>(modal);
        if (preview == nullptr) return false;
        WaitFor([&] { return preview->Preview()->PageCount() > 0; });
        previewPages = preview->Preview()->PageCount();
        framesWithoutPictures = true;
        for (const char* name : {ReportObject::imgSystemBild, ReportObject::imgBelastungBild}) {
            const auto* view = preview->Report()->Find<TfrxPictureView>(QString::fromLatin1(name));
            framesWithoutPictures = framesWithoutPictures && view != nullptr && view->Picture.isNull();
        }
        const QString pdf = QString::fromStdString((installation.Path() / "without_opengl.pdf").string());
        QString error;
        if (ExportPreparedReportPdf(preview->Report()->PreparedPages(), pdf, {}, &error)) {
            QProcess tool;
            tool.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            if (tool.waitForFinished(kWaitLimitMs)) pdfText = QString::fromUtf8(tool.readAllStandardOutput());
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        preview->resize(1000, 900);
        for (int page = 1; page <= previewPages; ++page) {
            preview->Preview()->SetPageNo(page);
            Screenshot(preview, QStringLiteral("no_opengl_report_%1").arg(page).toUtf8().constData());
        }
        preview->reject();
        return true;
    });
    ASSERT_TRUE(Action("actPrintPreview")->isEnabled());
    Action("actPrintPreview")->trigger();
    EXPECT_TRUE(answers.Done());
    EXPECT_GE(previewPages, 1);
    EXPECT_TRUE(framesWithoutPictures);
    // Once in each picture's frame (the text wrapped into lines there).
    EXPECT_EQ(pdfText.simplified().count(note.simplified()), 2) << pdfText.toStdString();
    ExpectNoDrawingView(*form);
    form->repaint();
    QApplication::processEvents();
}

// A project saved with its switches, started with on the command line: the graphic page's check
// boxes show the switches; Calc, the report (without pictures) and a turn away and back leave them
// and the project's switches as they were.
TEST_F(NoOpenGL, TheGraphicPageShowsTheProjectsSwitches) {
    ASSERT_FALSE(SceneOpenGLAvailable());
    const std::filesystem::path file = installation.Path() / "switches.rzq";
    for (const TPageSwitches& r : kPageSwitchRows) {
        SCOPED_TRACE(r.name);
        {
            // The project as the engineer saved it.
            ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true));
            TParameters& doc = *form->Parameters();
            // Loads that make the project plausible, so that Calc gives the report a result.
            doc.Loads->SetDesignValuesEntered(r.design);
            doc.Loads->SetDesignN(12500);
            doc.Loads->SetPermanentN(10000);
            doc.Loads->SetVariableVy(5000);
            doc.Loads->SetVariableMy(1000000);
            doc.ProjectData->SetSymmetricLayout(r.symmetric);
            doc.ProjectData->SetShowLoads(r.loads);
            doc.ProjectData->SetShowDimensions(r.dimensions);
            ASSERT_TRUE(doc.SaveProject(file.string()));
            form.reset();
        }
        TMainFormServices services;
        services.CommandLineArguments = {QString::fromStdString(file.string())};
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, false, std::move(services)));
        ASSERT_FALSE(form->NoProjectState());
        auto* pages = FindChild<QTabWidget>(form, "pageControlMain");
        const auto expectBoxes = [&](const char* when) {
            SCOPED_TRACE(when);
            ExpectPageSwitchBoxes(form.get(), r);
        };
        Show(pages, "tsGraphicInput");
        expectBoxes("turned to the page");
        Screenshot(form.get(), "no_opengl_graphic_page_switches");

        Action("actCalcProject")->trigger();
        ASSERT_TRUE(WaitFor([&] { return Action("actPrintPreview")->isEnabled(); }));
        answers.Add([](QWidget* modal) {
            auto* preview = qobject_cast<TFormPrintPreview*>(modal);
            if (preview == nullptr) return false;
            WaitFor([&] { return preview->Preview()->PageCount() > 0; });
            preview->reject();
            return true;
        });
        Action("actPrintPreview")->trigger();
        EXPECT_TRUE(answers.Done());
        Show(pages, "tsTableInput");
        Show(pages, "tsGraphicInput");
        expectBoxes("after the report and a turn away and back");

        TParameters& doc = *form->Parameters();
        EXPECT_EQ(doc.Loads->GetDesignValuesEntered(), r.design);
        EXPECT_EQ(doc.ProjectData->GetSymmetricLayout(), r.symmetric);
        EXPECT_EQ(doc.ProjectData->GetShowLoads(), r.loads);
        EXPECT_EQ(doc.ProjectData->GetShowDimensions(), r.dimensions);
        form.reset();
    }
}

// The drawing's place says why OpenGL is off, in the words of this start's one answer: switched
// off by the engineer, ended by the driver at an earlier start, or not to be had here.
TEST_F(NoOpenGL, TheDrawingsPlaceSaysWhyOpenGLIsOff) {
    struct TRow {
        TSceneOpenGL Answer;
        int32_t Text;
    };
    for (const TRow r : {TRow{TSceneOpenGL::SwitchedOff, TextId::DrawingSwitchedOff},
                         TRow{TSceneOpenGL::DriverEnded, TextId::DrawingDriverEndedStart},
                         TRow{TSceneOpenGL::NoContext, TextId::DrawingNeedsOpenGL}}) {
        SCOPED_TRACE(r.Text);
        SetSceneOpenGL(r.Answer);
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true));
        ExpectNoDrawingView(*form);
        EXPECT_EQ(DrawingWithoutOpenGLText(), r.Text);
        EXPECT_EQ(FindChild<QLabel>(form, "ViewerPlaceholder")->text(),
                  QString::fromStdU16String(LanguageLoader->GetText(r.Text)));
        Screenshot(form.get(), ("opengl_off_" + std::to_string(r.Text)).c_str());
        form.reset();
    }
    SetSceneOpenGL(std::nullopt);
}
