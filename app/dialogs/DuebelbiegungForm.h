#pragma once
// The anchor-bending dialog: whether the requirements for neglecting anchor bending are met,
// and otherwise the thickness of the non-load-bearing layer, the clamping and the degree of
// restraint. The dialog reads and writes the geometry itself.

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTextEdit;
class TParameters;
class TValidateEdit;

class TFormDuebelbiegung : public QDialog {
    Q_OBJECT
public:
    TFormDuebelbiegung(QWidget* Owner, TParameters* Project);

    QGroupBox* gbBedingungenBiegung = nullptr;
    QTextEdit* memoBedingungenBiegung = nullptr;
    QCheckBox* cbBedingungenEingehalten = nullptr;
    QGroupBox* gbEinstellungenBiegung = nullptr;
    QLabel* imgAbstandsmontage = nullptr;
    QLabel* lblDickeNichttragendeSchichtHinweis = nullptr;
    QLabel* lblDicke = nullptr;
    TValidateEdit* edDicke = nullptr;
    QLabel* lblDickeEinheit = nullptr;
    QFrame* panelBilder = nullptr;
    QLabel* imgKlemmung = nullptr;
    QLabel* imgEinspanngrad = nullptr;
    QCheckBox* cbKlemmung = nullptr;
    QLabel* imgAlphaM = nullptr;
    QSlider* trackbarEinspanngrad = nullptr;
    QLabel* lblHinweisEinspanngrad = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The restraint factor of the track bar (position / 10 + 1).
    double RestraintFactor() const;
    // The name of the picture each label shows now (empty: none).
    QString ClampingPicture() const { return FClampingPicture; }
    QString RestraintPicture() const { return FRestraintPicture; }

    void UpdateEnabling();
    void UpdateSettings();

private:
    void Store();

    TParameters* FProject;
    QString FClampingPicture;
    QString FRestraintPicture;
};
