// One project from start to reopening on the real main window with a copy of the sample
// installation: New; plate width and an edge distance typed into the trees; a circle from the
// plate-shape menu and a formation from the slotted-hole dialog; steel and diameter filters; a
// client text; Calc; Save as; Close; reopen from the recent-files menu. Everything comes back
// and the window is in the project state with Calc enabled.

#include "tests/app/AppTestSupport.h"

#include "app/dialogs/InputDialogs.h"
#include "app/dialogs/LangloecherForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/WidePicCombo.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

class Workflow : public ::testing::Test {
protected:
    void SetUp() override {
        TMainFormServices services;
        services.CalcNotice = [this](const QString& m) { notices.push_back(m); };
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Active, false, std::move(services)));
    }
    void TearDown() override {
        InputDialogExec = nullptr;
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    // Types a value into the node's editor and ends the edit (Enter, then the next row's editor
    // is closed by moving the focus to the status bar).
    void Type(TVirtualStringTree* tree, int32_t id, const char* value) {
        TQuelvoTreeHandler* handler = form->TreeHandler();
        handler->FocusInputNode(tree, handler->FindInputNode(tree, id), 1);
        QApplication::processEvents();
        TValidateEdit* editor = nullptr;
        for (auto* e : tree->viewport()->findChildren<TValidateEdit*>(QStringLiteral("QuelvoValueEditor")))
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr) << id;
        editor->selectAll();
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        FindChild<QStatusBar>(form, "panelStatusBar")->setFocus();
        QApplication::processEvents();
    }
    std::map<std::string, int64_t> Geometry() const {
        const TGeometrie& g = *form->Parameters()->Geometry;
        return {{"code", g.GetPlateType()},
                {"b_y", g.GetPlateWidthY()},
                {"b_z", g.GetPlateWidthZ()},
                {"sy1", g.GetAnchorSpacingY1()},
                {"sz1", g.GetAnchorSpacingZ1()},
                {"sy2", g.GetAnchorSpacingY2()},
                {"sz2", g.GetAnchorSpacingZ2()},
                {"syr1", g.GetPlateMarginY1()},
                {"syr2", g.GetPlateMarginY2()},
                {"szr1", g.GetPlateMarginZ1()},
                {"szr2", g.GetPlateMarginZ2()},
                {"mask", g.GetSlottedHoleMask()},
                {"edge left", g.GetEdgeDistanceLeft()},
                {"edges", g.GetEdgeFlags()}};
    }

    TTestApplicationFirst application;
    TTestInstallation installation;
    TDialogAnswers answers;
    std::vector<QString> notices;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};

} // namespace

TEST_F(Workflow, EveryValueFilterAndTextComesBackAfterSaveCloseAndReopen) {
    FindChild<QAction>(form, "actNewProject")->trigger();
    ASSERT_FALSE(form->NoProjectState());
    QTabWidget* pages = FindChild<QTabWidget>(form, "pageControlMain");
    pages->setCurrentWidget(FindChild<QWidget>(form, "tsTableInput"));
    QApplication::processEvents();
    TParameters& doc = *form->Parameters();

    // Plate width y and the left edge distance through the trees.
    Type(FindChild<TVirtualStringTree>(form, "vstDataBelastung"), 10024, "300");
    Type(FindChild<TVirtualStringTree>(form, "vstDataGeometrie"), 10007, "250");
    EXPECT_EQ(doc.Geometry->GetPlateWidthY(), 300);
    EXPECT_EQ(doc.Geometry->GetEdgeDistanceLeft(), 250);

    // A circle from the plate-shape menu, then two anchors side by side from the dialog.
    auto* shapes = form->findChild<QMenu*>(QStringLiteral("TntPopupMenuAPForm"));
    ASSERT_NE(shapes, nullptr);
    const QList<QAction*> commands = {FindChild<QAction>(form, "TntActionAPRechteck"),
                                      FindChild<QAction>(form, "TntActionAPKreis"),
                                      FindChild<QAction>(form, "TntActionAPEllipse"),
                                      FindChild<QAction>(form, "TntActionAPRhombus"),
                                      FindChild<QAction>(form, "TntActionAPAchteck"),
                                      FindChild<QAction>(form, "TntActionAPSechseckHoch"),
                                      FindChild<QAction>(form, "TntActionAPSechseckBreit")};
    EXPECT_EQ(shapes->actions(), commands);
    shapes->popup(form->mapToGlobal(QPoint(300, 300)));
    shapes->hide();
    FindChild<QAction>(form, "TntActionAPKreis")->trigger();
    EXPECT_EQ(doc.Geometry->GetPlateWidthZ(), 300); // a circle: b_z follows b_y
    InputDialogExec = [](QDialog& dialog) {
        dynamic_cast<TLanglochForm&>(dialog).Button(2, 1)->click(); // pattern 2, first variant
        return dialog.result();
    };
    TVirtualStringTree* geometry = FindChild<TVirtualStringTree>(form, "vstDataGeometrie");
    FocusValueCell(geometry, form->TreeHandler()->FindInputNode(geometry, ParamId::AnchorArrangement));
    EXPECT_EQ(doc.Geometry->GetPlateType(), 21);

    // A load, so that the project is plausible.
    doc.Loads->SetPermanentN(20000);
    doc.Loads->SetPermanentVy(-5000); // an arrow against the axis
    doc.Profile->SetProfileType(0);   // no connection profile, under another name
    doc.Profile->SetProfileDesignation(u"none");
    doc.LastChangedParameter = 10065;
    doc.SetModified(true);
    QAction* calc = FindChild<QAction>(form, "actCalcProject");
    ASSERT_TRUE(calc->isEnabled());

    // Filters: stainless steel off, the 10 mm diameter out of the filter.
    FindChild<QAction>(form, "actShowEdelstahlDuebel")->trigger();
    const bool stainless = doc.ProjectData->GetShowStainlessAnchors();
    TWideImgComboBox* diameters = FindChild<TWideImgComboBox>(form, "cbDuebelDurchmesser");
    int ten = -1;
    for (int i = 0; i < diameters->count(); ++i)
        if (diameters->itemData(i).toDouble() == 10.0) ten = i;
    ASSERT_GE(ten, 0);
    diameters->setCurrentIndex(ten);
    emit diameters->activated(ten);
    EXPECT_FALSE(doc.HasDiameterFilter(10));
    const std::u16string filterText = doc.GetDiameterFilterText();

    // A client on the project-data page.
    auto* client = form->findChild<QLineEdit*>(QStringLiteral("edAuftraggeberFirma"));
    ASSERT_NE(client, nullptr);
    client->setText(QStringLiteral("Helm & Quad"));
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(client, &leave); // leaving the field stores its text

    calc->trigger();
    EXPECT_TRUE(WaitFor(
        [&] { return pages->isTabVisible(pages->indexOf(FindChild<QWidget>(form, "tsResultOverview"))); }));
    const std::map<std::string, int64_t> before = Geometry();

    const QString file = QString::fromStdString((installation.Path() / "workflow.rzq").string());
    answers.ChooseFile(file);
    FindChild<QAction>(form, "actSaveProjectAs")->trigger();
    EXPECT_FALSE(doc.Modified());
    FindChild<QAction>(form, "actCloseProject")->trigger();
    EXPECT_TRUE(form->NoProjectState());

    QAction* recentFile = FindChild<QAction>(form, "menuItemLastOpenFile0");
    ASSERT_TRUE(recentFile->isVisible());
    EXPECT_EQ(recentFile->text(), file);
    recentFile->trigger();

    EXPECT_FALSE(form->NoProjectState());
    EXPECT_EQ(Geometry(), before);
    EXPECT_EQ(before.at("code"), 21);
    EXPECT_EQ(before.at("b_y"), 300);
    EXPECT_EQ(before.at("b_z"), 300);
    EXPECT_EQ(before.at("edge left"), 250);
    EXPECT_EQ(doc.Loads->GetPermanentN(), 20000);
    // The load-direction signs follow the values read: permanent N (position 7) and V_y (8).
    EXPECT_EQ(doc.LoadSigns.Get(7), 1);
    EXPECT_EQ(doc.LoadSigns.Get(8), -1);
    EXPECT_EQ(doc.ProjectData->GetShowStainlessAnchors(), stainless);
    EXPECT_EQ(FindChild<QAction>(form, "actShowEdelstahlDuebel")->isChecked(), stainless);
    EXPECT_FALSE(doc.HasDiameterFilter(10));
    EXPECT_TRUE(doc.HasDiameterFilter(8));
    EXPECT_EQ(doc.GetDiameterFilterText(), filterText);
    EXPECT_EQ(diameters->currentText(), QString::fromStdU16String(filterText));
    EXPECT_EQ(client->text(), QStringLiteral("Helm & Quad"));
    EXPECT_EQ(doc.Profile->GetProfileDesignation(), LanguageLoader->GetText(120026)); // no profile
    EXPECT_TRUE(calc->isEnabled());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(pages->currentWidget(), FindChild<QWidget>(form, "tsTableInput"));
    EXPECT_TRUE(answers.Done());
}
