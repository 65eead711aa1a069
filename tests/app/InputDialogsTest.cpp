// The input dialogs, operated through their real buttons: formation, anchor bending, edge and
// surface reinforcement, crack width, clearance hole and the connection profile.

#include "tests/app/InputTestSupport.h"

#include "app/core/InputDomains.h"
#include "app/core/StoredValueRules.h"
#include "app/dialogs/AnschlussprofileForm.h"
#include "app/dialogs/BewehrungRB03Form.h"
#include "app/dialogs/DuebelbiegungForm.h"
#include "app/dialogs/DurchgangslochForm.h"
#include "app/dialogs/FlaechenbewehrungForm.h"
#include "app/dialogs/InputDialogs.h"
#include "app/dialogs/LangloecherForm.h"
#include "app/dialogs/Randbewehrung.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/WidePicCombo.h"
#include "dataobjects/UniObject.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/TextConvert.h"
#include "project/ProjectDocument.h"

#include <QCheckBox>
#include <QLabel>
#include <QPicture>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Each test starts in English with a new project. The handler's openers run their dialog through
// InputDialogExec, which Answer fills and TearDown clears.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // T() and the expected texts below are the English ones, so the language is set before
        // anything reads a text.
        ASSERT_TRUE(UseLanguage(3)); // English
        doc.NewProject();
    }
    // Clearing the answer keeps a lambda that captured one test's state from operating a dialog
    // that a later test opens.
    void TearDown() override { InputDialogExec = nullptr; }
    // Runs the handler's opener with an answer that operates the open dialog.
    template <class Dialog> void Answer(const std::function<void(Dialog&)>& operate) {
        // The dialog is shown first so that QTest clicks and visibility checks reach its widgets.
        // A dialog of another type fails the check and is left unoperated. Its result() becomes
        // the opener's answer, so the opener sees Accepted only when the operation accepted it; a
        // dialog closed any other way reports what reject or its initial result left.
        InputDialogExec = [operate](QDialog& dialog) {
            dialog.show();
            auto* d = dynamic_cast<Dialog*>(&dialog);
            EXPECT_NE(d, nullptr);
            if (d) operate(*d);
            return dialog.result();
        };
    }
    // The loaded texts are UTF-16 and may break lines with CR LF. Joining with LF alone lets them
    // be compared with the texts that widgets hold.
    static QString T(int id) {
        return QString::fromStdU16String(LanguageLoader->GetText(id)).replace(QStringLiteral("\r\n"), "\n");
    }

    TInputTestInstallation installation;
    // The document reads its texts from whatever language is loaded, and gets an empty string
    // while no loader exists.
    TParameters doc{
        [](int32_t id) { return LanguageLoader ? LanguageLoader->GetText(id) : std::u16string(); }};
    // The handler works on this fixture's document. Its Edit… openers are what the tests call
    // through Answer.
    TQuelvoTreeHandler handler{&doc, nullptr, nullptr};
};

// ---- formation ---------------------------------------------------------------------------

struct FormationCase {
    // The object name of a formation button, and the pattern and mask that clicking it must leave.
    const char* button;
    int pattern;
    int mask;
};

// 56 tool buttons exist but only 42 are shown. Each shown one is listed here with what its click
// leaves, and one click accepts the dialog at once.
TEST_F(Dialogs, EveryFormationButtonGivesItsPatternAndMask) {
    const FormationCase cases[] = {
        {"sb11", 1, 0},     {"sb21", 2, 0},     {"sb31", 3, 0},     {"sb41", 4, 0},     {"sb51", 5, 0},
        {"sb61", 6, 0},     {"sb71", 7, 0},     {"sb81", 8, 0},     {"sb22", 2, 0x2},   {"sb23", 2, 0x1},
        {"sb24", 2, 0x42},  {"sb25", 2, 0x81},  {"sb32", 3, 0x80},  {"sb33", 3, 0x40},  {"sb34", 3, 0x81},
        {"sb35", 3, 0x42},  {"sb42", 4, 0x4},   {"sb43", 4, 0x1},   {"sb44", 4, 0x6},   {"sb45", 4, 0x3},
        {"sb52", 5, 0x100}, {"sb53", 5, 0x40},  {"sb54", 5, 0x180}, {"sb55", 5, 0xC0},  {"sb62", 6, 0xA},
        {"sb63", 6, 0x5},   {"sb64", 6, 0xC0},  {"sb65", 6, 0x300}, {"sb66", 6, 0x303}, {"sb67", 6, 0xCC},
        {"sb72", 7, 0xC00}, {"sb73", 7, 0xC0},  {"sb74", 7, 0xF00}, {"sb75", 7, 0x3C0}, {"sb76", 7, 0x2A},
        {"sb77", 7, 0x15},  {"sb82", 8, 0x24},  {"sb83", 8, 0x9},   {"sb84", 8, 0x36},  {"sb85", 8, 0x1B},
        {"sb86", 8, 0x1C0}, {"sb87", 8, 0xE00},
    };
    // The shown buttons are counted in a first dialog of its own scope, which is destroyed before
    // the per-case dialogs are built.
    int visible = 0;
    {
        TLanglochForm form(nullptr, &doc);
        form.show();
        Screenshot(&form, "dialog_formation");
        // isVisible only holds after show(), so the count is taken on the shown form.
        for (QToolButton* b : form.findChildren<QToolButton*>()) visible += b->isVisible() ? 1 : 0;
        EXPECT_EQ(form.findChildren<QToolButton*>().size(), 56);
        // Button(1, 2) is one of the 14 hidden buttons.
        EXPECT_FALSE(form.Button(1, 2)->isVisible());
        EXPECT_EQ(form.size(), QSize(372, 376));
    }
    // The count of shown buttons must equal the 42 listed cases.
    EXPECT_EQ(visible, static_cast<int>(std::size(cases)));
    // Each case builds a fresh form because the click accepts and closes the dialog.
    for (const FormationCase& c : cases) {
        TLanglochForm form(nullptr, &doc);
        form.show();
        auto* button = form.findChild<QToolButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_FALSE(button->icon().isNull()) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        // Accepted after one click, with no OK, shows that the button itself ends the dialog.
        // Pattern and Mask are read after it has closed.
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.button;
        EXPECT_EQ(form.Pattern(), c.pattern) << c.button;
        EXPECT_EQ(form.Mask(), c.mask) << c.button;
    }
    TLanglochForm form(nullptr, &doc);
    form.show();
    // The cancel text comes from the loaded language, so it is compared through T() and not as a
    // literal.
    EXPECT_EQ(form.btnCancel->text(), T(40005));
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// ---- anchor bending ----------------------------------------------------------------------

TEST_F(Dialogs, AnchorBendingWithTheRequirementsMetDisablesEverySettingButOkStillWritesThem) {
    // The box cbBedingungenEingehalten is checked when ConsiderAnchorBending is false. With it
    // checked, every other setting is disabled, yet OK must leave them as stored.
    TGeometrie& g = *doc.Geometry;
    g.SetConsiderAnchorBending(false);
    g.SetLayerThickness(7);
    g.SetClamped(true);
    g.SetRestraintFactor(1.5);
    TFormDuebelbiegung form(nullptr, &doc);
    form.show();
    Screenshot(&form, "dialog_anchor_bending_met");
    EXPECT_TRUE(form.cbBedingungenEingehalten->isChecked());
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.edDicke, form.cbKlemmung, form.trackbarEinspanngrad,
                                         form.lblHinweisEinspanngrad, form.lblDicke})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The restraint hint is blank while its label is disabled.
    EXPECT_TRUE(form.lblHinweisEinspanngrad->text().isEmpty());
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(g.GetConsiderAnchorBending());
    EXPECT_EQ(g.GetLayerThickness(), 7);
    EXPECT_TRUE(g.GetClamped());
    EXPECT_DOUBLE_EQ(g.GetRestraintFactor(), 1.5);
}

// With layer thickness 0 clamping cannot be chosen. Entering a thickness and leaving the edit
// enables it, and Cancel still stores nothing.
TEST_F(Dialogs, AnchorBendingClampingNeedsALayer) {
    TGeometrie& g = *doc.Geometry;
    g.SetConsiderAnchorBending(true);
    g.SetLayerThickness(0);
    TFormDuebelbiegung form(nullptr, &doc);
    form.show();
    // The edit only takes its value when the focus leaves it, and focus moves need an active
    // window, so the test waits for activation.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.edDicke->isEnabled());
    EXPECT_FALSE(form.cbKlemmung->isEnabled());
    form.edDicke->setFocus();
    form.edDicke->selectAll();
    QTest::keyClicks(form.edDicke, "5");
    // Moving the focus is what makes the dialog reread the thickness. processEvents delivers the
    // focus events before the check.
    form.btnCancel->setFocus(); // leaving the edit
    QApplication::processEvents();
    EXPECT_TRUE(form.cbKlemmung->isEnabled());
    form.cbKlemmung->setChecked(true);
    EXPECT_EQ(form.ClampingPicture(), "duebel_mit_klemmung");
    Screenshot(&form, "dialog_anchor_bending_active");
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(g.GetLayerThickness(), 0); // Cancel writes nothing
    EXPECT_FALSE(g.GetClamped());
}

// A layer an opened file held as another kind is kept (read as none, marked): the thickness the
// dialog stores with OK takes its place.
TEST_F(Dialogs, AnchorBendingOkStoresTheLayerInPlaceOfOneOfAnotherKind) {
    TGeometrie& g = *doc.Geometry;
    g.SetConsiderAnchorBending(true);
    g.Object()->ShortProps()->DeleteById(TGeometrie::IdLayerThickness);
    g.Object()->SetDouble(30, TGeometrie::IdLayerThickness);
    TFormDuebelbiegung form(nullptr, &doc);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.edDicke->setFocus();
    form.edDicke->selectAll();
    QTest::keyClicks(form.edDicke, "12");
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    int32_t layer = 0;
    // GetLongInt gives non-null when a whole-number entry exists and writes its value into layer.
    // OK has replaced the double with 12.
    EXPECT_NE(g.Object()->GetLongInt(TGeometrie::IdLayerThickness, layer), nullptr);
    EXPECT_EQ(layer, 12);
    // Exactly one short property of that id is deleted, so the stored layer is there once.
    EXPECT_EQ(g.Object()->ShortProps()->DeleteById(TGeometrie::IdLayerThickness), 1);
}

// The track bar shows the restraint factor as 1 + 0.1 × position. For example, 1.5 sets position
// 5, position 10 reads 2.0, and position 3 stores 1.3.
TEST_F(Dialogs, AnchorBendingRestraintFactorAndHints) {
    TGeometrie& g = *doc.Geometry;
    g.SetConsiderAnchorBending(true);
    g.SetRestraintFactor(1.5);
    TFormDuebelbiegung form(nullptr, &doc);
    form.show();
    EXPECT_EQ(form.trackbarEinspanngrad->value(), 5);
    // Positions 0, 5 and 10 each show their own hint text (90020, 90022 and 90021).
    EXPECT_EQ(form.lblHinweisEinspanngrad->text(), T(90022));
    EXPECT_EQ(form.RestraintPicture(), "anbauteil_alpha_groesser_1");
    EXPECT_FALSE(form.imgAlphaM->picture().isNull());
    form.trackbarEinspanngrad->setValue(10);
    EXPECT_DOUBLE_EQ(form.RestraintFactor(), 2.0);
    EXPECT_EQ(form.lblHinweisEinspanngrad->text(), T(90021));
    EXPECT_EQ(form.RestraintPicture(), "anbauteil_alpha_gleich_2");
    form.trackbarEinspanngrad->setValue(0);
    EXPECT_EQ(form.lblHinweisEinspanngrad->text(), T(90020));
    form.trackbarEinspanngrad->setValue(3);
    // Unchecking "conditions met" turns consideration on. OK then stores true together with the
    // factor 1.3 of position 3.
    form.cbBedingungenEingehalten->setChecked(false);
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_TRUE(g.GetConsiderAnchorBending());
    EXPECT_DOUBLE_EQ(g.GetRestraintFactor(), 1.3);
}

// The opener's return value is the switch stored after OK. It was false, the box is unchecked, so
// it returns true.
TEST_F(Dialogs, AnchorBendingOpenerReturnsTheStoredSwitch) {
    doc.Geometry->SetConsiderAnchorBending(false);
    Answer<TFormDuebelbiegung>([](TFormDuebelbiegung& d) {
        d.cbBedingungenEingehalten->setChecked(false);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(handler.EditAnchorBending());
}

// ---- edge and surface reinforcement, crack width, clearance hole ---------------------------

TEST_F(Dialogs, EdgeReinforcementStirrupsAloneGiveThree) {
    // Value 1 shows both boxes clear, 2 the edge box alone, and 3 both. Checking the stirrup box
    // also checks the edge box, which gives 3.
    doc.Material->SetEdgeReinforcement(1);
    Answer<TRandbewehrungForm>([](TRandbewehrungForm& d) {
        Screenshot(&d, "dialog_edge_reinforcement");
        EXPECT_FALSE(d.TntCheckBox_Randbew->isChecked());
        d.TntCheckBox_Engbew->click();
        EXPECT_TRUE(d.TntCheckBox_Randbew->isChecked());
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    handler.EditEdgeReinforcement();
    EXPECT_EQ(doc.Material->GetEdgeReinforcement(), 3);

    Answer<TRandbewehrungForm>([](TRandbewehrungForm& d) {
        EXPECT_TRUE(d.TntCheckBox_Engbew->isChecked());
        // Clearing the edge box also clears the stirrup box, so OK stores 1.
        d.TntCheckBox_Randbew->click(); // clears both
        EXPECT_FALSE(d.TntCheckBox_Engbew->isChecked());
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    handler.EditEdgeReinforcement();
    EXPECT_EQ(doc.Material->GetEdgeReinforcement(), 1);

    // Starting from 2, a change followed by Cancel leaves 2 stored.
    doc.Material->SetEdgeReinforcement(2);
    Answer<TRandbewehrungForm>([](TRandbewehrungForm& d) {
        EXPECT_TRUE(d.TntCheckBox_Randbew->isChecked());
        EXPECT_FALSE(d.TntCheckBox_Engbew->isChecked());
        d.TntCheckBox_Engbew->click();
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    handler.EditEdgeReinforcement();
    EXPECT_EQ(doc.Material->GetEdgeReinforcement(), 2);
}

// In every language each text of the dialogs with check boxes is whole at their fixed size: a
// label or check box is as wide as its one line, a word-wrapped one as high as its lines, and
// every one lies within the dialog.
TEST_F(Dialogs, EveryCheckBoxAndLabelTextIsWholeInEveryLanguage) {
    // Each row builds a dialog and names the text id of a check box that must be found among its
    // shown texts.
    const struct Row {
        std::function<std::unique_ptr<QDialog>(TParameters*)> make;
        int boxText; // the text of a check box, shown whole
    } dialogs[] = {
        {[](TParameters* p) { return std::make_unique<TRissbreitenbegrenzungForm>(nullptr, p); }, 150003},
        {[](TParameters* p) { return std::make_unique<TFormFlaechenbewehrung>(nullptr, p); }, 30049},
        {[](TParameters*) { return std::make_unique<TRandbewehrungForm>(nullptr); }, 80004},
        {[](TParameters* p) { return std::make_unique<TFormDuebelbiegung>(nullptr, p); }, 30012},
    };
    // Language numbers for UseLanguage, with a code used only to name the trace.
    const struct Language {
        int number;
        const char* code;
    } languages[] = {{3, "eng"}, {2, "deu"}, {5, "fin"}, {7, "pol"}, {8, "fra"}};
    for (const Language& language : languages) {
        ASSERT_TRUE(UseLanguage(language.number)) << language.code;
        for (const Row& row : dialogs) {
            // Each dialog is built after its language is set and is destroyed at the end of the
            // row.
            std::unique_ptr<QDialog> dialog = row.make(&doc);
            dialog->show();
            // processEvents lets the layout settle before sizes are read.
            QApplication::processEvents();
            const std::string name = dialog->objectName().toStdString() + "_" + language.code;
            SCOPED_TRACE(name);
            if (qobject_cast<TRissbreitenbegrenzungForm*>(dialog.get()) && language.number == 2)
                Screenshot(dialog.get(), "dialog_crack_width_deu");
            int texts = 0;
            bool boxTextShown = false;
            for (QWidget* w : dialog->findChildren<QWidget*>()) {
                // Widgets hidden within the dialog are skipped, since their sizes do not matter to
                // what is seen.
                if (!w->isVisibleTo(dialog.get())) continue;
                QString text;
                bool wrapped = false;
                if (auto* box = qobject_cast<QCheckBox*>(w))
                    text = box->text();
                else if (auto* label = qobject_cast<QLabel*>(w)) {
                    text = label->text();
                    wrapped = label->wordWrap();
                }
                if (text.isEmpty()) continue;
                ++texts;
                // A shown text counts for the check box when it begins with that box's text.
                boxTextShown = boxTextShown || text.startsWith(T(row.boxText));
                SCOPED_TRACE(w->objectName().toStdString() + ": " + text.toStdString());
                // A wrapped label must be as high as its lines need at its width. An unwrapped
                // label or box must be as wide as its one line.
                if (wrapped)
                    EXPECT_GE(w->height(), w->heightForWidth(w->width()));
                else
                    EXPECT_GE(w->width(), w->sizeHint().width());
                // The widget's rectangle in dialog coordinates must lie wholly inside the dialog.
                const QRect within(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
                EXPECT_TRUE(dialog->rect().contains(within));
            }
            EXPECT_GT(texts, 0);
            EXPECT_TRUE(boxTextShown);
        }
    }
    // The loader is left on English, as SetUp sets it.
    ASSERT_TRUE(UseLanguage(3));
}

// Limited crack width checks the box. Unchecking it and pressing OK stores false, while checking
// it and pressing Cancel stores nothing.
TEST_F(Dialogs, CrackWidthAndSurfaceReinforcement) {
    doc.Material->SetCrackWidthLimited(true);
    Answer<TRissbreitenbegrenzungForm>([](TRissbreitenbegrenzungForm& d) {
        Screenshot(&d, "dialog_crack_width");
        EXPECT_TRUE(d.TntCheckBox->isChecked());
        // The approval excerpt holds each of these three texts.
        for (int id : {190017, 190021, 190025})
            EXPECT_TRUE(d.memoAuszugZulassung->toPlainText().contains(T(id)));
        // A click on the box's text toggles it, as one on the box does.
        QTest::mouseClick(d.TntCheckBoxText, Qt::LeftButton);
        EXPECT_FALSE(d.TntCheckBox->isChecked());
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    handler.EditCrackWidthLimitation();
    EXPECT_FALSE(doc.Material->GetCrackWidthLimited());
    Answer<TRissbreitenbegrenzungForm>([](TRissbreitenbegrenzungForm& d) {
        d.TntCheckBox->setChecked(true);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    handler.EditCrackWidthLimitation();
    EXPECT_FALSE(doc.Material->GetCrackWidthLimited());

    // Dense surface reinforcement works the same way. The hint text lacks "Psire,N" while the box
    // is off.
    doc.Material->SetDenseReinforcement(false);
    Answer<TFormFlaechenbewehrung>([](TFormFlaechenbewehrung& d) {
        Screenshot(&d, "dialog_surface_reinforcement");
        EXPECT_FALSE(d.cbFlaechenbewehrung->isChecked());
        EXPECT_FALSE(d.memoHinweistext->toPlainText().contains("Psire,N"));
        d.cbFlaechenbewehrung->setChecked(true);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    handler.EditSurfaceReinforcement();
    EXPECT_TRUE(doc.Material->GetDenseReinforcement());
    Answer<TFormFlaechenbewehrung>([](TFormFlaechenbewehrung& d) {
        EXPECT_TRUE(d.cbFlaechenbewehrung->isChecked());
        d.cbFlaechenbewehrung->setChecked(false);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    handler.EditSurfaceReinforcement();
    EXPECT_TRUE(doc.Material->GetDenseReinforcement());
}

// Yes stores true and No stores false. Cancel and Escape keep whichever value was stored, and the
// cases try both starting values.
TEST_F(Dialogs, ClearanceHoleYesNoCancelAndEscape) {
    struct Case {
        const char* action;
        bool before;
        bool after;
    };
    const Case cases[] = {{"btnYes", false, true},     {"btnNo", true, false}, {"btnCancel", true, true},
                          {"btnCancel", false, false}, {"escape", true, true}, {"escape", false, false}};
    for (const Case& c : cases) {
        doc.Geometry->SetClearanceHoleOk(c.before);
        const std::string action = c.action;
        Answer<TDurchgangslochOkForm>([action](TDurchgangslochOkForm& d) {
            // The grid has 13 columns, and its cell at row 1, column 12 reads 33.
            EXPECT_EQ(d.stringGridDurchangsloch->columnCount(), 13);
            EXPECT_EQ(d.stringGridDurchangsloch->item(1, 12)->text(), "33");
            // QDialog rejects on Escape, so this path ends like Cancel.
            if (action == "escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.findChild<QPushButton*>(QString::fromStdString(action)), Qt::LeftButton);
        });
        handler.EditClearanceHoles();
        EXPECT_EQ(doc.Geometry->GetClearanceHoleOk(), c.after) << c.action << " " << c.before;
    }
    TDurchgangslochOkForm form(nullptr);
    form.show();
    QApplication::processEvents();
    Screenshot(&form, "dialog_clearance_hole");
    EXPECT_EQ(form.btnYes->text(), T(110001));
}

// ---- connection profile ------------------------------------------------------------------

class ProfileDialog : public Dialogs {
protected:
    // Five profile rows are added, with height, width and thickness as doubles 1, 2 and 3. Family
    // 3 holds two rows, HEB 100 and HEB 200.
    void SetUp() override {
        Dialogs::SetUp();
        auto add = [this](int32_t id, int32_t family, const char* name, double h, double b, double t) {
            TUniversalObject* row = profiles.Add(id, 0, family, name);
            row->SetDouble(h, 1);
            row->SetDouble(b, 2);
            row->SetDouble(t, 3);
        };
        add(1, 2, "HEA 100", 96, 100, 5);
        add(2, 3, "HEB 100", 100, 100, 6);
        add(3, 3, "HEB 200", 200, 200, 9);
        add(4, 11, "RO 60.3x4", 60.3, 60.3, 4);
        add(5, 13, "QRO 100x5", 100, 100, 5);
    }
    // Finds a top-level node by its first column's text, or gives nullptr when no row has that
    // name.
    PVirtualNode Row(TAnschlussprofilForm& form, const QString& name) {
        for (PVirtualNode n : form.vstProfile->Children(nullptr))
            if (form.vstProfile->Text(n, 0) == name) return n;
        return nullptr;
    }
    TUniversalList profiles;
};

TEST_F(ProfileDialog, HebRowWithOkWritesItsNameDimensionsAndType) {
    doc.Geometry->SetProfileEccentricityY(-40);
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    form.show();
    // Position 2 of the family box is HEB, which lists the two rows of family 3.
    form.cbProfile->setCurrentIndex(2);
    EXPECT_EQ(form.cbProfile->currentText(), "HEB");
    EXPECT_EQ(form.vstProfile->RootNodeCount(), 2);
    Screenshot(&form, "dialog_profile");
    PVirtualNode row = Row(form, "HEB 200");
    ASSERT_NE(row, nullptr);
    // A click at the middle of the row's display rectangle, in viewport coordinates, selects that
    // row.
    QTest::mouseClick(form.vstProfile->viewport(), Qt::LeftButton, {},
                      form.vstProfile->GetDisplayRect(row, 0).center());
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TAnschlussprofil& p = *doc.Profile;
    EXPECT_EQ(p.GetProfileDesignation(), u"HEB 200");
    EXPECT_EQ(p.GetProfileType(), 3);
    // Length, width and thickness come from the row's doubles 1, 2 and 3: 200, 200 and 9.
    EXPECT_DOUBLE_EQ(p.GetLength(), 200);
    EXPECT_DOUBLE_EQ(p.GetWidth(), 200);
    EXPECT_DOUBLE_EQ(p.GetThickness(), 9);
    EXPECT_FALSE(p.GetCustomProfile());
    EXPECT_EQ(doc.Geometry->GetProfileEccentricityY(), -40); // the sign survives OK
}

// The eccentricity fields accept a minus sign. The length field shows a minus but refuses it, and
// the refusal holds the dialog open.
TEST_F(ProfileDialog, TheEccentricitiesTakeASign) {
    doc.Profile->SetProfileType(3);
    doc.Profile->SetCustomProfile(true);
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    form.show();
    ASSERT_TRUE(form.edLaenge->isEnabled());
    form.edEz->clear();
    QTest::keyClicks(form.edEz, "-25");
    EXPECT_EQ(form.edEz->text(), "-25");
    form.edLaenge->clear();
    QTest::keyClicks(form.edLaenge, "-5");
    EXPECT_EQ(form.edLaenge->text(), "-5"); // dimensions take no sign: kept as typed, refused
    // The refused minus holds the dialog: OK stores nothing and leads back to the length.
    const int32_t before = doc.Geometry->GetProfileEccentricityZ();
    // OK with a refused field stores nothing and keeps the dialog shown. Refused() marks the
    // length field.
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.Geometry->GetProfileEccentricityZ(), before);
    EXPECT_TRUE(form.edLaenge->Refused());
    // Selecting all before typing replaces "-5" with "5", so the next OK stores both -25 and 5.
    form.edLaenge->selectAll();
    QTest::keyClicks(form.edLaenge, "5");
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(doc.Geometry->GetProfileEccentricityZ(), -25);
    EXPECT_DOUBLE_EQ(doc.Profile->GetLength(), 5);
}

// Position 13 means no profile. The rotated and custom choices are disabled and the tree is empty,
// so OK stores type 0, the no-profile text and length 0.
TEST_F(ProfileDialog, NoProfileDisablesRotatedAndCustomAndWritesZeros) {
    doc.Profile->SetProfileType(3);
    doc.Profile->SetCustomProfile(false);
    doc.Profile->SetLength(100);
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    form.show();
    form.cbProfile->setCurrentIndex(13);
    EXPECT_FALSE(form.cbProfilGedreht->isEnabled());
    EXPECT_FALSE(form.cbEigenesProfil->isEnabled());
    EXPECT_EQ(form.vstProfile->RootNodeCount(), 0);
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_EQ(doc.Profile->GetProfileType(), 0);
    EXPECT_EQ(QString::fromStdU16String(doc.Profile->GetProfileDesignation()), T(120026));
    EXPECT_DOUBLE_EQ(doc.Profile->GetLength(), 0);
}

// Positions 10 and 12 turn rotation off, and position 13 also disables the custom profile. The
// listed other positions allow both.
TEST_F(ProfileDialog, RotatedIsOffForPipeAndHollowSquare) {
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    form.show();
    const struct {
        int position;
        bool rotated;
    } cases[] = {{0, true}, {2, true}, {8, true}, {10, false}, {11, true}, {12, false}, {13, false}};
    for (const auto& c : cases) {
        form.cbProfile->setCurrentIndex(c.position);
        EXPECT_EQ(form.cbProfilGedreht->isEnabled(), c.rotated) << c.position;
        EXPECT_EQ(form.cbEigenesProfil->isEnabled(), c.position != 13) << c.position;
    }
}

// The custom profile is recognised only by the text of the loaded language. The German text under
// English leaves it off with the tree enabled, while the English one turns it on.
TEST_F(ProfileDialog, TheCustomTextOfAnotherLanguageLeavesTheCustomProfileOff) {
    ASSERT_TRUE(UseLanguage(2)); // German
    const std::u16string german = LanguageLoader->GetText(60003);
    ASSERT_TRUE(UseLanguage(3)); // English
    ASSERT_NE(german, LanguageLoader->GetText(60003));
    doc.Profile->SetProfileType(3);
    doc.Profile->SetCustomProfile(false);
    doc.Profile->SetProfileDesignation(german);
    {
        TAnschlussprofilForm form(nullptr, &doc, &profiles);
        EXPECT_FALSE(form.cbEigenesProfil->isChecked());
        EXPECT_TRUE(form.vstProfile->isEnabled());
    }
    doc.Profile->SetProfileDesignation(LanguageLoader->GetText(60003));
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    EXPECT_TRUE(form.cbEigenesProfil->isChecked());
    EXPECT_FALSE(form.vstProfile->isEnabled());
    EXPECT_TRUE(form.edLaenge->isEnabled());
}

// Stored type 2 with "HEA 100" selects family position 1 and that row, the first one added.
// Changes followed by Cancel leave the document unmodified.
TEST_F(ProfileDialog, CancelChangesNothing) {
    doc.Profile->SetProfileType(2);
    doc.Profile->SetProfileDesignation(u"HEA 100");
    doc.SetModified(false);
    TUniversalList before;
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    form.show();
    EXPECT_EQ(form.cbProfile->currentIndex(), 1);
    EXPECT_EQ(form.CurrentRow(), profiles.Items(0));
    form.cbProfile->setCurrentIndex(2);
    form.cbProfilGedreht->setChecked(true);
    form.edEy->setText("99");
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(doc.Profile->GetProfileType(), 2);
    EXPECT_EQ(doc.Profile->GetProfileDesignation(), u"HEA 100");
    EXPECT_EQ(doc.Geometry->GetProfileEccentricityY(), 0);
    EXPECT_FALSE(doc.Modified());
}

// What OK stores passes the stored-value rules: the fields keep the limits of the values they
// edit, and a family without a chosen section (and without the custom profile) stores no
// profile rather than one of size 0.
TEST_F(ProfileDialog, WhatOkStoresPassesTheStoredValueRules) {
    struct Row {
        const char* what;
        int family; // position in the family box
        bool custom;
        const char* length;
        const char* eccentricityY;
        int type;
        double storedLength;
        int32_t storedEccentricity;
    };
    // Typed values outside a field's limits are stored at the nearest limit. Length 0 becomes 1
    // and 2500 becomes 2000, while eccentricities of ±1500 become ±1000.
    const Row rows[] = {
        {"custom length 0, eccentricity 1500", 2, true, "0", "1500", 3, 1, 1000},
        {"custom length 2500, eccentricity -1500", 2, true, "2500", "-1500", 3, 2000, -1000},
        {"custom length 120, eccentricity 40", 2, true, "120", "40", 3, 120, 40},
        {"a family without sections", 0, false, "120", "0", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from a new project whose values already pass the rules, so a failure
        // after OK comes from what the dialog stored.
        doc.NewProject();
        ASSERT_TRUE(CheckStoredValues(doc).empty());
        TAnschlussprofilForm form(nullptr, &doc, &profiles);
        form.show();
        form.cbProfile->setCurrentIndex(row.family);
        form.cbEigenesProfil->setChecked(row.custom);
        // Length, width and thickness are first given valid values, then the length is overwritten
        // with the row's text.
        for (auto [edit, text] :
             {std::pair{form.edLaenge, "100"}, {form.edBreite, "100"}, {form.edDicke, "5"}}) {
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        form.edLaenge->clear();
        QTest::keyClicks(form.edLaenge, row.length);
        form.edEy->clear();
        QTest::keyClicks(form.edEy, row.eccentricityY);
        QTest::mouseClick(form.btnOk, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(doc.Profile->GetProfileType(), row.type);
        EXPECT_DOUBLE_EQ(doc.Profile->GetLength(), row.storedLength);
        EXPECT_EQ(doc.Geometry->GetProfileEccentricityY(), row.storedEccentricity);
        EXPECT_TRUE(CheckStoredValues(doc).empty());
    }
}

// Each numeric field of a dialog keeps the limits of the stored value it edits (a whole-number
// field keeps above an exclusive minimum with the next whole number), and the restraint track
// bar has one position per step of its value's domain: nothing a dialog accepts is marked.
TEST_F(ProfileDialog, EveryDialogFieldKeepsTheLimitsOfItsStoredValue) {
    TAnschlussprofilForm profile(nullptr, &doc, &profiles);
    TFormDuebelbiegung bending(nullptr, &doc);
    struct Row {
        TValidateEdit* edit;
        int32_t property;
    };
    // Each dialog field is paired with the id of the stored value it edits. FindStoredInput gives
    // that value's domain.
    const Row rows[] = {
        {profile.edLaenge, TAnschlussprofil::IdLength},
        {profile.edBreite, TAnschlussprofil::IdWidth},
        {profile.edDicke, TAnschlussprofil::IdThickness},
        {profile.edEy, TGeometrie::IdProfileEccentricityY},
        {profile.edEz, TGeometrie::IdProfileEccentricityZ},
        {bending.edDicke, TGeometrie::IdLayerThickness},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit->objectName().toStdString() + " " + std::to_string(row.property));
        const TStoredInput* input = FindStoredInput(row.property);
        ASSERT_NE(input, nullptr);
        const TStoredDomain& d = input->Domain;
        EXPECT_TRUE(row.edit->CheckMinValue());
        EXPECT_TRUE(row.edit->CheckMaxValue());
        // A whole-number field with an exclusive minimum starts at the next whole number. For
        // example, an exclusive 0 gives 1 and an exclusive 2.5 gives 3; an inclusive minimum is
        // kept as it is.
        EXPECT_EQ(row.edit->MinValue(), d.MinExclusive ? std::floor(d.Min) + 1 : d.Min);
        EXPECT_EQ(row.edit->MaxValue(), d.Max);
    }
    const TStoredDomain& restraint = FindStoredInput(TGeometrie::IdRestraintFactor)->Domain;
    QSlider* bar = bending.trackbarEinspanngrad;
    EXPECT_EQ(bar->minimum(), 0);
    // nearbyint keeps a quotient such as 9.9999 from dropping to 9. A domain from 1 to 2 in steps
    // of 0.1 would give positions 0 to 10.
    EXPECT_EQ(bar->maximum(),
              static_cast<int>(std::nearbyint((restraint.Max - restraint.Min) / restraint.Step)));
    for (int position = bar->minimum(); position <= bar->maximum(); ++position) {
        bar->setValue(position);
        // Each position must land on Min plus whole steps. The small tolerance absorbs
        // floating-point sums.
        EXPECT_NEAR(bending.RestraintFactor(), restraint.Min + position * restraint.Step, 1e-12) << position;
    }
}

// Type 200 belongs to no family, so the box shows position 13 (no profile) and FamilyIndex() is 0.
TEST_F(ProfileDialog, AStoredTypeOutsideTheFamiliesSelectsNoProfile) {
    doc.Profile->SetProfileType(200);
    TAnschlussprofilForm form(nullptr, &doc, &profiles);
    EXPECT_EQ(form.cbProfile->currentIndex(), 13);
    EXPECT_EQ(form.FamilyIndex(), 0);
}

} // namespace
