#pragma once
// The connection-profile dialog: a profile family, a row of the profile catalogue or a custom
// profile with typed dimensions, the rotation and the two eccentricities. OK writes them into
// the project's connection profile and geometry.

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TImageList;
class TParameters;
class TUniversalList;
class TUniversalObject;
class TValidateEdit;
class TVirtualStringTree;
class TWideImgComboBox;

// A row of the profile tree.
struct TProfileRowData {
    TUniversalObject* Row = nullptr; // the catalogue row (not owned)
    QString Texts[4];                // name and dimensions 1, 2, 3
};

class TAnschlussprofilForm : public QDialog {
    Q_OBJECT
public:
    TAnschlussprofilForm(QWidget* Owner, TParameters* Parameters, const TUniversalList* Profiles);
    ~TAnschlussprofilForm() override;

    TWideImgComboBox* cbProfile = nullptr;
    QGroupBox* gbProfile = nullptr;
    TVirtualStringTree* vstProfile = nullptr;
    QGroupBox* gbEigenesProfil = nullptr;
    QCheckBox* cbEigenesProfil = nullptr;
    QLabel* lblLaenge = nullptr;
    TValidateEdit* edLaenge = nullptr;
    QLabel* lblLaengeEinheit = nullptr;
    QLabel* lblBreite = nullptr;
    TValidateEdit* edBreite = nullptr;
    QLabel* lblBreiteEinheit = nullptr;
    QLabel* lblDicke = nullptr;
    TValidateEdit* edDicke = nullptr;
    QLabel* lblDickeEinheit = nullptr;
    QGroupBox* gbGeometrie = nullptr;
    QCheckBox* cbProfilGedreht = nullptr;
    QLabel* lblExzentrizitaet = nullptr;
    QLabel* lblEy = nullptr;
    TValidateEdit* edEy = nullptr;
    QLabel* lblEz = nullptr;
    TValidateEdit* edEz = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The family index (1 to 13, 0 for no profile) of the combo box's text.
    int FamilyIndex() const;
    // The catalogue row that OK would take; null for none.
    TUniversalObject* CurrentRow() const { return FCurrentRow; }

    void cbProfileChange();
    void cbEigenesProfilClick();
    void btnOkClick();

private:
    void FillTree(int Family);
    QString FamilyText(int Position) const;

    TParameters* FParameters;
    const TUniversalList* FProfiles;
    TUniversalObject* FCurrentRow = nullptr;
    std::unique_ptr<TImageList> FImages;
};
