/*
 * Builds the anchor-bending dialog and moves its values between the widgets and the project's
 * geometry. The constructor fills the widgets from FProject->Geometry before it connects any
 * signal, so filling triggers no handler. UpdateEnabling and UpdateSettings then derive the
 * enabled states, formula image, pictures and hint from the current widgets. Each slider position
 * stands for one step of the restraint factor's stored domain and is converted by RestraintFactor.
 * OK writes everything back through Store and accepts.
 */
#include "app/dialogs/DuebelbiegungForm.h"

#include "app/core/InputDomains.h"
#include "app/dialogs/InputDialogs.h"
#include "dataobjects/UniErrors.h"
#include "platform/widgets/ValidateEdit.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/metaexpr.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The restraint factor's domain: the track bar's positions are its steps.
const TStoredDomain& RestraintDomain() {
    // The domain is looked up through the restraint-factor id on each call. The slider's range,
    // its initial position and RestraintFactor all read it from here.
    return FindStoredInput(TGeometrie::IdRestraintFactor)->Domain;
}

} // namespace

TFormDuebelbiegung::TFormDuebelbiegung(QWidget* Owner, TParameters* Project)
    : QDialog(Owner), FProject(Project) {
    setWindowTitle(InputText(TextId::ConsiderAnchorBending));
    auto* layout = new QVBoxLayout(this);

    gbBedingungenBiegung = new QGroupBox(InputText(TextId::Requirements), this);
    gbBedingungenBiegung->setObjectName("gbBedingungenBiegung");
    auto* conditions = new QVBoxLayout(gbBedingungenBiegung);
    memoBedingungenBiegung = new QTextEdit(gbBedingungenBiegung);
    memoBedingungenBiegung->setObjectName("memoBedingungenBiegung");
    memoBedingungenBiegung->setReadOnly(true);
    memoBedingungenBiegung->setPlainText(InputText(TextId::IfTheFollowingRequirementsAre));
    memoBedingungenBiegung->setFixedHeight(70);
    conditions->addWidget(memoBedingungenBiegung);
    cbBedingungenEingehalten = new QCheckBox(InputText(TextId::RequirementsMet), gbBedingungenBiegung);
    cbBedingungenEingehalten->setObjectName("cbBedingungenEingehalten");
    conditions->addWidget(cbBedingungenEingehalten);
    layout->addWidget(gbBedingungenBiegung);

    gbEinstellungenBiegung = new QGroupBox(InputText(TextId::BendingParameters), this);
    gbEinstellungenBiegung->setObjectName("gbEinstellungenBiegung");
    auto* settings = new QGridLayout(gbEinstellungenBiegung);
    imgAbstandsmontage = new QLabel(gbEinstellungenBiegung);
    imgAbstandsmontage->setObjectName("imgAbstandsmontage");
    imgAbstandsmontage->setPixmap(InputPicture(QStringLiteral("eingabe_zwischenschicht")));
    // The spacing picture spans the first three rows of column 0, and the texts and fields sit in
    // columns 1 to 3.
    settings->addWidget(imgAbstandsmontage, 0, 0, 3, 1);
    lblDickeNichttragendeSchichtHinweis =
        new QLabel(InputText(TextId::ThicknessOfANonLoad), gbEinstellungenBiegung);
    lblDickeNichttragendeSchichtHinweis->setObjectName("lblDickeNichttragendeSchichtHinweis");
    lblDickeNichttragendeSchichtHinweis->setWordWrap(true);
    settings->addWidget(lblDickeNichttragendeSchichtHinweis, 0, 1, 1, 3);
    lblDicke = new QLabel(InputText(TextId::Thickness) + QLatin1Char(' ') +
                              InputText(TextId::IntermediateLayer) + QStringLiteral(" d ="),
                          gbEinstellungenBiegung);
    lblDicke->setObjectName("lblDicke");
    settings->addWidget(lblDicke, 1, 1);
    edDicke = new TValidateEdit(gbEinstellungenBiegung);
    edDicke->setObjectName("edDicke");
    edDicke->SetRefusalText(InputText(TextId::InputInvalid));
    edDicke->SetWholeUnitsText(InputText(TextId::WholeMillimetres));
    edDicke->SetUnit(QStringLiteral("mm"));
    edDicke->setText(QStringLiteral("0"));
    // The field's limits are the stored input's.
    const TEditorLimits layer = EditorLimitsOf(TGeometrie::IdLayerThickness, true);
    edDicke->SetMinValue(layer.Min);
    edDicke->SetMaxValue(layer.Max);
    edDicke->SetCheckMinValue(layer.CheckMin);
    edDicke->SetCheckMaxValue(layer.CheckMax);
    edDicke->setFixedWidth(60);
    settings->addWidget(edDicke, 1, 2);
    lblDickeEinheit = new QLabel(QStringLiteral("mm"), gbEinstellungenBiegung);
    lblDickeEinheit->setObjectName("lblDickeEinheit");
    settings->addWidget(lblDickeEinheit, 1, 3);
    panelBilder = new QFrame(gbEinstellungenBiegung);
    panelBilder->setObjectName("panelBilder");
    panelBilder->setAutoFillBackground(true);
    auto* pictures = new QGridLayout(panelBilder);
    imgKlemmung = new QLabel(panelBilder);
    imgKlemmung->setObjectName("imgKlemmung");
    imgEinspanngrad = new QLabel(panelBilder);
    imgEinspanngrad->setObjectName("imgEinspanngrad");
    cbKlemmung = new QCheckBox(InputText(TextId::Clamping), panelBilder);
    cbKlemmung->setObjectName("cbKlemmung");
    imgAlphaM = new QLabel(panelBilder);
    imgAlphaM->setObjectName("imgAlphaM");
    imgAlphaM->setFixedSize(120, 24);
    trackbarEinspanngrad = new QSlider(Qt::Horizontal, panelBilder);
    trackbarEinspanngrad->setObjectName("trackbarEinspanngrad");
    // One position per step of the restraint factor's domain, from its minimum.
    trackbarEinspanngrad->setRange(0, TrackBarPositions(RestraintDomain()));
    trackbarEinspanngrad->setTickPosition(QSlider::TicksBothSides);
    // A tick on every position and a page step of one make each key press or groove click move by
    // a single domain step.
    trackbarEinspanngrad->setTickInterval(1);
    trackbarEinspanngrad->setPageStep(1);
    pictures->addWidget(imgKlemmung, 0, 0);
    pictures->addWidget(imgEinspanngrad, 0, 1);
    pictures->addWidget(cbKlemmung, 1, 0);
    pictures->addWidget(imgAlphaM, 1, 1);
    pictures->addWidget(trackbarEinspanngrad, 2, 1);
    settings->addWidget(panelBilder, 2, 1, 1, 3);
    lblHinweisEinspanngrad = new QLabel(gbEinstellungenBiegung);
    lblHinweisEinspanngrad->setObjectName("lblHinweisEinspanngrad");
    lblHinweisEinspanngrad->setWordWrap(true);
    settings->addWidget(lblHinweisEinspanngrad, 3, 0, 1, 4);
    layout->addWidget(gbEinstellungenBiegung, 1);

    AddDialogButtons(*this, *layout, TextId::Cancel, btnOK, btnCancel);

    // Filling from the project.
    if (FProject) {
        const TGeometrie& g = *FProject->Geometry;
        // The check box states the opposite of the stored flag: checked means the requirements are
        // met and bending is not considered.
        cbBedingungenEingehalten->setChecked(!g.GetConsiderAnchorBending());
        edDicke->SetValue(g.GetLayerThickness());
        cbKlemmung->setChecked(g.GetClamped());
        const TStoredDomain& restraint = RestraintDomain();
        // The factor becomes a position counted in steps from the domain's minimum, rounded to the
        // nearest. With Min 1 and Step 0.25, a factor of 1.5 gives position 2.
        trackbarEinspanngrad->setValue(
            static_cast<int>(std::nearbyint((g.GetRestraintFactor() - restraint.Min) / restraint.Step)));
    }
    PrepareInputDialog(*this, "FormDuebelbiegung", 590, 505, QStringLiteral("Arial"), 11, Project);
    // The panel fills its own background, so a white window colour paints it white.
    QPalette white = panelBilder->palette();
    white.setColor(QPalette::Window, Qt::white);
    panelBilder->setPalette(white);

    // Called by hand because the signals are connected only after filling, so the loaded states
    // would otherwise leave enabling, pictures and hint unset.
    UpdateEnabling();
    connect(cbBedingungenEingehalten, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(cbKlemmung, &QCheckBox::toggled, this, [this] { UpdateSettings(); });
    connect(trackbarEinspanngrad, &QSlider::valueChanged, this, [this] { UpdateSettings(); });
    connect(edDicke, &QLineEdit::editingFinished, this, [this] { UpdateSettings(); });
    connect(edDicke, &QLineEdit::returnPressed, this, [this] {
        // Selecting the text after Enter lets the next input replace the value.
        edDicke->selectAll();
        UpdateSettings();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // A refused character in the thickness holds the dialog open until it is corrected.
        if (edDicke->isEnabled() && edDicke->Refused()) {
            edDicke->setFocus();
            return;
        }
        // Store runs before accept, so the project already holds the new values when the dialog
        // closes.
        Store();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Maps the position linearly from Min at 0 to Max at the slider's maximum. With Min 1, Max 2 and a
// maximum of 4, position 2 gives 1.5. When the maximum equals (Max − Min)/Step, this reverses the
// rounding in the constructor.
double TFormDuebelbiegung::RestraintFactor() const {
    const TStoredDomain& restraint = RestraintDomain();
    return restraint.Min +
           trackbarEinspanngrad->value() * (restraint.Max - restraint.Min) / trackbarEinspanngrad->maximum();
}

void TFormDuebelbiegung::UpdateEnabling() {
    // A checked box (requirements met) disables every bending setting, including the group box
    // itself.
    const bool met = cbBedingungenEingehalten->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             gbEinstellungenBiegung, lblDickeNichttragendeSchichtHinweis, lblDicke, edDicke, lblDickeEinheit,
             cbKlemmung, trackbarEinspanngrad, lblHinweisEinspanngrad})
        w->setEnabled(!met);
    // The group's title colour is taken explicitly from the application palette: the disabled
    // colour while the requirements are met, the normal colour otherwise.
    QPalette palette = gbEinstellungenBiegung->palette();
    palette.setColor(QPalette::WindowText,
                     met ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)
                         : QApplication::palette().color(QPalette::WindowText));
    gbEinstellungenBiegung->setPalette(palette);
    // UpdateSettings follows, so the formula colour, clamping box and pictures match the new
    // state.
    UpdateSettings();
}

void TFormDuebelbiegung::UpdateSettings() {
    const bool active = !cbBedingungenEingehalten->isChecked();
    // Clamping can be chosen only while bending is considered and the layer thickness is above
    // zero. At thickness 0 the box is disabled but keeps its check mark, which Store still writes.
    const bool clampingAllowed = active && edDicke->Value() > 0;
    QFont font = gbEinstellungenBiegung->font();
    font.setPointSize(10);
    font.setBold(false);
    const QColor color = active ? QApplication::palette().color(QPalette::WindowText)
                                : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    // The formula image shows the factor with one decimal, drawn in the normal or the disabled
    // text colour.
    const QString factor = QString::fromStdString(UniFormatFixed(RestraintFactor(), 1));
    RenderFormulaToImage(QStringLiteral("\\#a\\\\{| m} = ") + factor, imgAlphaM, font, color);
    cbKlemmung->setEnabled(clampingAllowed);
    trackbarEinspanngrad->setEnabled(active);
    lblHinweisEinspanngrad->setEnabled(active);
    if (active) {
        panelBilder->show();
        FClampingPicture = cbKlemmung->isChecked() ? QStringLiteral("duebel_mit_klemmung")
                                                   : QStringLiteral("duebel_ohne_klemmung");
        // The clamping picture follows the check box, and the restraint picture and hint follow
        // the slider. Position 0 takes anbauteil_alpha_gleich_1 with
        // TheOverturningMomentIsCarried, and the last position takes anbauteil_alpha_gleich_2 with
        // TheOverturningMomentIsCarriedByThe. Any position between keeps
        // anbauteil_alpha_groesser_1 with TheOverturningMomentIsPartly.
        const int position = trackbarEinspanngrad->value();
        int hint = TextId::TheOverturningMomentIsPartly;
        FRestraintPicture = QStringLiteral("anbauteil_alpha_groesser_1");
        if (position == 0) {
            FRestraintPicture = QStringLiteral("anbauteil_alpha_gleich_1");
            hint = TextId::TheOverturningMomentIsCarried;
        } else if (position == trackbarEinspanngrad->maximum()) {
            FRestraintPicture = QStringLiteral("anbauteil_alpha_gleich_2");
            hint = TextId::TheOverturningMomentIsCarriedByThe;
        }
        imgKlemmung->setPixmap(InputPicture(FClampingPicture));
        imgEinspanngrad->setPixmap(InputPicture(FRestraintPicture));
        lblHinweisEinspanngrad->setText(InputText(hint));
    } else {
        // While bending is not considered, only the hint is cleared, and the pictures keep their
        // last images.
        lblHinweisEinspanngrad->clear();
    }
}

void TFormDuebelbiegung::Store() {
    // Without a project nothing is written, though OK still accepts.
    if (!FProject) return;
    TGeometrie& g = *FProject->Geometry;
    g.SetConsiderAnchorBending(!cbBedingungenEingehalten->isChecked());
    if (!edDicke->Refused()) { // else it keeps its value
        // The entry takes the place of a layer the file held as another kind.
        g.DropOtherKind<TViewProp_LongInt>(TGeometrie::IdLayerThickness);
        g.SetLayerThickness(edDicke->AsInteger());
    }
    // Clamping and the restraint factor are written from the widgets even while those widgets are
    // disabled.
    g.SetClamped(cbKlemmung->isChecked());
    g.SetRestraintFactor(RestraintFactor());
}
