/*
 * Lets the user pick the connected profile. A combo box of section families drives a tree of the
 * catalogue rows of that family, a custom-profile group offers length, width and thickness fields,
 * and a geometry group holds the rotated flag and two eccentricities. The constructor fills
 * everything from the project, or selects the no-profile entry when there is no project, and only
 * then connects the widgets' signals. Nothing is written back until OK. FCurrentRow points at the
 * catalogue row that OK would store; it is kept by the tree's focus handler, by cbProfileChange
 * and by the constructor's search for the stored designation. cbEigenesProfilClick keeps the
 * custom fields and the tree mutually exclusive.
 */
#include "app/dialogs/AnschlussprofileForm.h"

#include "app/core/InputDomains.h"

#include "app/dialogs/HelpContexts.h"
#include "app/dialogs/InputDialogs.h"
#include "app/widgets/WidePicCombo.h"
#include "dataobjects/UniErrors.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/TextConvert.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/TreeColors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// The families in the order of the combo box: family index, entry (a text id when 0 < id),
// picture resource.
struct TFamily {
    // The value stored as the profile type when this family is chosen, and the value FillTree
    // matches against each catalogue row's Key.
    int Index;
    // The literal combo text, used only when TextId is 0.
    const char* Entry;
    int TextId;
    // The picture resource. It is empty only for the no-profile entry, which therefore adds no
    // image.
    const char* Picture;
};
// The constructor selects combo position type - 1 for a stored type, so it relies on each entry's
// position being its Index less one. For example, IPE has Index 5 at position 4.
constexpr TFamily kFamilies[] = {
    {1, "I", 0, "I"},
    {2, "HEA", 0, "HEA"},
    {3, "HEB", 0, "HEB"},
    {4, "HEM", 0, "HEM"},
    {5, "IPE", 0, "IPE"},
    {6, "IPEo", 0, "IPEO"},
    {7, "IPEv", 0, "IPEV"},
    {8, "HD", 0, "HD"},
    {TAnschlussprofil::FlatBar, "", TextId::Fl, "FL"},
    {TAnschlussprofil::SquareBar, "", TextId::Square, "VK"},
    {TAnschlussprofil::PipeProfile, "", TextId::Pipe, "R"},
    {TAnschlussprofil::HollowRectangle, "", TextId::HollowRectangle, "RH"},
    {TAnschlussprofil::HollowSquare, "", TextId::HollowSquare, "QH"},
    {TAnschlussprofil::NoProfile, "", TextId::NoProfile, ""},
};
// Must equal the number of entries in kFamilies, since the loops index the array by it. The last
// position, kFamilyCount - 1, is always the no-profile entry.
constexpr int kFamilyCount = 14;

// Used for the tree's grid lines and for its selection when the tree lacks focus.
const QColor kGridColor(225, 114, 0); // colour value 29409

// Every numeric field of the dialog is 70 pixels wide, in millimetres, with the same refusal and
// whole-unit texts.
TValidateEdit* NumberEdit(QWidget* parent, const char* name) {
    auto* edit = new TValidateEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(70);
    edit->SetRefusalText(InputText(TextId::InputInvalid));
    edit->SetWholeUnitsText(InputText(TextId::WholeMillimetres));
    edit->SetUnit(QStringLiteral("mm"));
    return edit;
}

// The limits of the stored value the field edits (whole millimetres).
void SetStoredLimits(TValidateEdit* edit, int32_t propertyId) {
    const TEditorLimits limits = EditorLimitsOf(propertyId, true);
    edit->SetMinValue(limits.Min);
    edit->SetMaxValue(limits.Max);
    edit->SetCheckMinValue(limits.CheckMin);
    edit->SetCheckMaxValue(limits.CheckMax);
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

int Whole(double value) {
    return std::isfinite(value) ? static_cast<int>(std::nearbyint(value)) : 0;
}

} // namespace

TAnschlussprofilForm::TAnschlussprofilForm(QWidget* Owner, TParameters* Parameters,
                                           const TUniversalList* Profiles)
    : QDialog(Owner), FParameters(Parameters), FProfiles(Profiles),
      FImages(std::make_unique<TImageList>(24, 20)) {
    setWindowTitle(InputText(TextId::ConnectedProfile) + QLatin1Char(' ') + InputText(TextId::Select));
    setProperty("helpContext", HelpContext::ConnectionProfile);
    auto* layout = new QGridLayout(this);

    cbProfile = new TWideImgComboBox(this);
    cbProfile->setObjectName("cbProfile");
    cbProfile->SetFlat(false);
    cbProfile->setMaxVisibleItems(20);
    cbProfile->setToolTip(InputText(TextId::SelectTypeOfConnectedProfile));
    layout->addWidget(cbProfile, 0, 0);

    gbProfile = new QGroupBox(InputText(TextId::SectionDatabase), this);
    gbProfile->setObjectName("gbProfile");
    auto* profileLayout = new QVBoxLayout(gbProfile);
    vstProfile = new TVirtualStringTree(gbProfile);
    vstProfile->setObjectName("vstProfile");
    vstProfile->SetFullRowSelect(true);
    vstProfile->SetGridLines(true);
    vstProfile->setRootIsDecorated(false);
    vstProfile->AddColumn(InputText(TextId::SectionName), 208);
    vstProfile->AddColumn(InputText(TextId::Length), 55);
    vstProfile->AddColumn(InputText(TextId::Width), 55);
    vstProfile->AddColumn(InputText(TextId::Thickness), 55);
    // Columns 0 to 3 are the section name, length, width and thickness texts that FillTree
    // prepared. Any other column is left as it is.
    vstProfile->OnGetText = [this](PVirtualNode node, int column, QString& text) {
        if (const TProfileRowData* data = vstProfile->GetNodeData<TProfileRowData>(node))
            if (column >= 0 && column < 4) text = data->Texts[column];
    };
    // Focusing a row makes its catalogue row current. A node without data leaves FCurrentRow
    // unchanged.
    vstProfile->OnFocusChanged = [this](PVirtualNode node, int) {
        if (const TProfileRowData* data = vstProfile->GetNodeData<TProfileRowData>(node))
            FCurrentRow = data->Row;
    };
    profileLayout->addWidget(vstProfile);
    layout->addWidget(gbProfile, 1, 0, 3, 1);

    gbEigenesProfil = new QGroupBox(InputText(TextId::CustomProfile), this);
    gbEigenesProfil->setObjectName("gbEigenesProfil");
    auto* custom = new QGridLayout(gbEigenesProfil);
    cbEigenesProfil = new QCheckBox(InputText(TextId::Active), gbEigenesProfil);
    cbEigenesProfil->setObjectName("cbEigenesProfil");
    custom->addWidget(cbEigenesProfil, 0, 0, 1, 3);
    lblLaenge = Label(gbEigenesProfil, "lblLaenge", InputText(TextId::Length));
    edLaenge = NumberEdit(gbEigenesProfil, "edLaenge");
    edLaenge->setToolTip(InputText(TextId::LengthOfUserDefinedProfile));
    lblLaengeEinheit = Label(gbEigenesProfil, "lblLaengeEinheit", QStringLiteral("mm"));
    lblBreite = Label(gbEigenesProfil, "lblBreite", InputText(TextId::Width));
    edBreite = NumberEdit(gbEigenesProfil, "edBreite");
    edBreite->setToolTip(InputText(TextId::WidthOfUserDefinedProfile));
    lblBreiteEinheit = Label(gbEigenesProfil, "lblBreiteEinheit", QStringLiteral("mm"));
    lblDicke = Label(gbEigenesProfil, "lblDicke", InputText(TextId::Thickness));
    edDicke = NumberEdit(gbEigenesProfil, "edDicke");
    edDicke->setToolTip(InputText(TextId::FlangeRespWallThicknessOf));
    lblDickeEinheit = Label(gbEigenesProfil, "lblDickeEinheit", QStringLiteral("mm"));
    // The fields' limits are those of the stored values.
    SetStoredLimits(edLaenge, TAnschlussprofil::IdLength);
    SetStoredLimits(edBreite, TAnschlussprofil::IdWidth);
    SetStoredLimits(edDicke, TAnschlussprofil::IdThickness);
    // The three label, field and unit rows go into grid rows 1 to 3, under the check box in row 0.
    QWidget* rows[3][3] = {{lblLaenge, edLaenge, lblLaengeEinheit},
                           {lblBreite, edBreite, lblBreiteEinheit},
                           {lblDicke, edDicke, lblDickeEinheit}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) custom->addWidget(rows[r][c], r + 1, c);
    layout->addWidget(gbEigenesProfil, 1, 1);

    gbGeometrie = new QGroupBox(InputText(TextId::Geometry), this);
    gbGeometrie->setObjectName("gbGeometrie");
    auto* geometry = new QGridLayout(gbGeometrie);
    cbProfilGedreht = new QCheckBox(InputText(TextId::SectionRotated), gbGeometrie);
    cbProfilGedreht->setObjectName("cbProfilGedreht");
    cbProfilGedreht->setToolTip(InputText(TextId::SectionRotatedBy90));
    geometry->addWidget(cbProfilGedreht, 0, 0, 1, 3);
    lblExzentrizitaet =
        Label(gbGeometrie, "lblExzentrizitaet", InputText(TextId::Eccentricity) + QLatin1Char(':'));
    geometry->addWidget(lblExzentrizitaet, 1, 0, 1, 3);
    lblEy = Label(gbGeometrie, "lblEy", InputText(TextId::Ey));
    edEy = NumberEdit(gbGeometrie, "edEy"); // takes a sign
    SetStoredLimits(edEy, TGeometrie::IdProfileEccentricityY);
    lblEz = Label(gbGeometrie, "lblEz", InputText(TextId::Ez));
    edEz = NumberEdit(gbGeometrie, "edEz");
    SetStoredLimits(edEz, TGeometrie::IdProfileEccentricityZ);
    geometry->addWidget(lblEy, 2, 0);
    geometry->addWidget(edEy, 2, 1);
    geometry->addWidget(Label(gbGeometrie, "lblEyEinheit", QStringLiteral("mm")), 2, 2);
    geometry->addWidget(lblEz, 3, 0);
    geometry->addWidget(edEz, 3, 1);
    geometry->addWidget(Label(gbGeometrie, "lblEzEinheit", QStringLiteral("mm")), 3, 2);
    layout->addWidget(gbGeometrie, 2, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btnOk = new QPushButton(InputText(TextId::OK), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(InputText(TextId::Cancel), this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 3, 1);
    layout->setColumnStretch(0, 1);

    PrepareInputDialog(*this, "AnschlussprofilForm", 594, 368, QStringLiteral("Arial"), 11, Parameters);
    TVTColors colors = vstProfile->Colors();
    colors.GridLineColor = kGridColor;
    colors.UnfocusedSelectionColor = kGridColor;
    vstProfile->SetColors(colors);

    // The pictures of the families, white as transparent.
    for (const TFamily& family : kFamilies) {
        // Images are appended in kFamilies order, and only the last entry has no picture. So combo
        // positions 0 to 12 get images 0 to 12, and position 13 gets index -1 from the image count
        // of 13.
        if (!*family.Picture) continue;
        const QPixmap picture = InputPicture(QString::fromLatin1(family.Picture));
        // A missing resource still adds an image, all white, which the white mask makes fully
        // transparent; this keeps the image indices in step with the combo positions.
        QImage image = picture.isNull() ? QImage(24, 20, QImage::Format_ARGB32) : picture.toImage();
        if (picture.isNull()) image.fill(Qt::white);
        FImages->AddMasked(image, Qt::white);
    }
    cbProfile->SetImages(FImages.get());

    // Filling from the project.
    for (int i = 0; i < kFamilyCount; ++i)
        cbProfile->AddItem(FamilyText(i), kFamilies[i].Index, i < FImages->Count() ? i : -1);
    if (FParameters) {
        const TAnschlussprofil& profile = *FParameters->Profile;
        // The project stores a not-rotated flag while the box shows rotated, so the value is
        // inverted here and again in btnOkClick.
        cbProfilGedreht->setChecked(!profile.GetNotRotated());
        edEy->SetValue(FParameters->Geometry->GetProfileEccentricityY());
        edEz->SetValue(FParameters->Geometry->GetProfileEccentricityZ());
        // A profile also counts as custom when its designation equals the custom-profile text of
        // the current language.
        cbEigenesProfil->setChecked(profile.GetCustomProfile() ||
                                    QString::fromStdU16String(profile.GetProfileDesignation()) ==
                                        InputText(TextId::CustomProfile));
        const int type = profile.GetProfileType();
        cbEigenesProfil->setEnabled(type != TAnschlussprofil::NoProfile);
        // A type outside the families (a damaged file) selects the no-profile entry.
        cbProfile->setCurrentIndex(type != TAnschlussprofil::NoProfile &&
                                           type <= TAnschlussprofil::LastProfileFamily
                                       ? type - 1
                                       : kFamilyCount - 1);
        // Called directly because the combo's signal is connected only at the end of the
        // constructor. It fills the tree and makes the first row current. The loop below then
        // moves focus to the row whose name equals the stored designation; if none matches, the
        // first row stays current.
        cbProfileChange();
        const QString designation = QString::fromStdU16String(profile.GetProfileDesignation());
        for (PVirtualNode node : vstProfile->Children(nullptr)) {
            const TProfileRowData* data = vstProfile->GetNodeData<TProfileRowData>(node);
            if (!data || data->Texts[0] != designation) continue;
            vstProfile->SetFocusedNode(node);
            vstProfile->SetSelected(node, true);
            vstProfile->ScrollIntoView(node, false);
            // Set here as well, so OK stores this row even without any focus-change callback.
            FCurrentRow = data->Row;
            break;
        }
    } else {
        cbProfile->setCurrentIndex(kFamilyCount - 1);
        cbProfileChange();
    }
    // Applies the enabled states for the initial check state, since toggled is not yet connected
    // either.
    cbEigenesProfilClick();

    // These connections come only after the filling, so the values set during construction trigger
    // no handler.
    connect(cbProfile, &QComboBox::currentIndexChanged, this, [this] { cbProfileChange(); });
    connect(cbEigenesProfil, &QCheckBox::toggled, this, [this] { cbEigenesProfilClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FImages is destroyed after this body runs but before QDialog deletes its child cbProfile.
// Detaching the list first keeps the combo box from holding a pointer to a freed image list.
TAnschlussprofilForm::~TAnschlussprofilForm() {
    cbProfile->SetImages(nullptr);
    FParameters = nullptr;
    FProfiles = nullptr;
}

// A nonzero text id wins over the literal entry, so localised families show in the program's
// language.
QString TAnschlussprofilForm::FamilyText(int Position) const {
    const TFamily& family = kFamilies[Position];
    return family.TextId ? InputText(family.TextId) : QString::fromLatin1(family.Entry);
}

// Maps the combo's current text back to a family by comparing texts, not by position. It returns 0
// when no entry's text matches, as with no selection.
int TAnschlussprofilForm::FamilyIndex() const {
    const QString text = cbProfile->currentText();
    for (int i = 0; i < kFamilyCount; ++i)
        if (FamilyText(i) == text) return kFamilies[i].Index;
    return 0;
}

// Lists only the catalogue rows whose Key equals Family. Each row's name is converted from ANSI,
// and its values 1 to 3 fill the length, width and thickness columns. A value GetDouble cannot
// read shows as 0. Clearing drops every earlier node, which is why cbProfileChange resets
// FCurrentRow right after.
void TAnschlussprofilForm::FillTree(int Family) {
    vstProfile->BeginUpdate();
    vstProfile->Clear();
    if (FProfiles) {
        for (int32_t i = 0; i < FProfiles->Count(); ++i) {
            TUniversalObject* row = FProfiles->Items(i);
            if (!row || row->Key != Family) continue;
            TProfileRowData data;
            data.Row = row;
            data.Texts[0] = QString::fromStdU16String(ProjectText::AnsiToWide(row->Name));
            for (int d = 1; d <= 3; ++d) {
                double value = 0;
                row->GetDouble(d, value);
                data.Texts[d] = QString::fromStdString(UniFormatGeneral(value));
            }
            vstProfile->SetNodeData(vstProfile->AddChild(nullptr), std::move(data));
        }
    }
    vstProfile->EndUpdate();
}

// Each family change resets the custom fields to the project's stored dimensions (rounded by
// Whole), not to the first catalogue row. It then makes the first row current. A family with no
// catalogue rows leaves FCurrentRow null, which btnOkClick stores as no profile unless the custom
// profile is on.
void TAnschlussprofilForm::cbProfileChange() {
    const int family = FamilyIndex();
    FillTree(family);
    if (FParameters) {
        const TAnschlussprofil& profile = *FParameters->Profile;
        edLaenge->SetValue(Whole(profile.GetLength()));
        edBreite->SetValue(Whole(profile.GetWidth()));
        edDicke->SetValue(Whole(profile.GetThickness()));
    }
    FCurrentRow = nullptr;
    if (PVirtualNode first = vstProfile->GetFirstChild(nullptr)) {
        vstProfile->SetFocusedNode(first, false);
        vstProfile->SetSelected(first, true);
        if (const TProfileRowData* data = vstProfile->GetNodeData<TProfileRowData>(first))
            FCurrentRow = data->Row;
    }
    // A pipe and a hollow square look the same turned.
    cbProfilGedreht->setEnabled(family != TAnschlussprofil::NoProfile &&
                                family != TAnschlussprofil::PipeProfile &&
                                family != TAnschlussprofil::HollowSquare);
    // The custom profile is offered for every family except the no-profile entry.
    cbEigenesProfil->setEnabled(family != TAnschlussprofil::NoProfile);
}

// The custom dimension fields and the catalogue tree are never enabled together. Turning the
// custom profile on disables the tree without clearing FCurrentRow.
void TAnschlussprofilForm::cbEigenesProfilClick() {
    const bool custom = cbEigenesProfil->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblLaenge, edLaenge, lblLaengeEinheit, lblBreite, edBreite,
                                         lblBreiteEinheit, lblDicke, edDicke, lblDickeEinheit})
        w->setEnabled(custom);
    vstProfile->setEnabled(!custom);
}

void TAnschlussprofilForm::btnOkClick() {
    // A field with a refused character holds the dialog open until its text is corrected.
    std::vector<TValidateEdit*> used{edEy, edEz};
    // The dimension fields are checked only when the custom profile is on, because only then are
    // their values stored. The first refused field gets focus and nothing is written.
    if (cbEigenesProfil->isChecked()) used.insert(used.end(), {edLaenge, edBreite, edDicke});
    for (TValidateEdit* edit : used)
        if (edit->Refused()) {
            edit->setFocus();
            return;
        }
    if (FParameters) {
        TAnschlussprofil& profile = *FParameters->Profile;
        // All writes happen only when there is a project; without one, OK only closes the dialog.
        profile.SetNotRotated(!cbProfilGedreht->isChecked());
        FParameters->Geometry->SetProfileEccentricityY(edEy->AsInteger());
        FParameters->Geometry->SetProfileEccentricityZ(edEz->AsInteger());
        // A family without a chosen section (one without catalogue rows) and without the
        // custom profile has no dimensions: no profile is stored, not a profile of size 0.
        const bool sized = cbEigenesProfil->isChecked() || FCurrentRow != nullptr;
        // For example, HEA with a current catalogue row stores type 2. A family whose tree is
        // empty, with the custom profile off, stores the no-profile type.
        profile.SetProfileType(static_cast<uint8_t>(sized ? FamilyIndex() : TAnschlussprofil::NoProfile));
        profile.SetCustomProfile(cbEigenesProfil->isChecked());
        if (cbEigenesProfil->isChecked()) {
            profile.SetProfileDesignation(InputText(TextId::CustomProfile).toStdU16String());
            profile.SetLength(edLaenge->Value());
            profile.SetWidth(edBreite->Value());
            profile.SetThickness(edDicke->Value());
        } else if (FCurrentRow) {
            profile.SetProfileDesignation(ProjectText::AnsiToWide(FCurrentRow->Name));
            double d[3] = {0, 0, 0};
            // Reads the same values 1 to 3 that the tree shows as length, width and thickness. A
            // value that cannot be read stays 0.
            for (int i = 0; i < 3; ++i) FCurrentRow->GetDouble(i + 1, d[i]);
            profile.SetLength(d[0]);
            profile.SetWidth(d[1]);
            profile.SetThickness(d[2]);
        } else {
            // With no section and no custom profile, the designation becomes the no-profile text
            // and all three dimensions become 0, consistent with the stored no-profile type.
            profile.SetProfileDesignation(InputText(TextId::NoProfile).toStdU16String());
            profile.SetLength(0);
            profile.SetWidth(0);
            profile.SetThickness(0);
        }
    }
    accept();
}
