#pragma once
// The print options dialog of the report window: print the project data, compact print-out,
// the report's start page and the date printed in the author block.

#include <QDialog>

#include <cstdint>
#include <string>

#include "project/DatenformatBase.h"

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TParameters;

class TFormPrintPreviewOptions : public QDialog {
    Q_OBJECT
public:
    // The start page box's bounds.
    static constexpr int MinStartPage = 1;
    static constexpr int MaxStartPage = 9999;

    // texts: the language's texts (unset: empty).
    TFormPrintPreviewOptions(QWidget* owner, TParameters* project, TViewTextSource texts = {});
    ~TFormPrintPreviewOptions() override;

    // Enables the date picker exactly while rbDateSpecific is checked.
    void rbDateSpecificClick();
    // Stores the four options and the date; the dialog closes with OK.
    void btnOkClick();

    QGroupBox* gbAllgemein = nullptr;
    QCheckBox* TNTcbShowProjectData = nullptr;
    QCheckBox* TntcbShortPrintOut = nullptr;
    QLabel* lblStartPage = nullptr;
    QSpinBox* edStartPage = nullptr; // with its up-down buttons
    QGroupBox* gbDate = nullptr;
    QRadioButton* rbDateNone = nullptr;
    QRadioButton* rbDateNow = nullptr;
    QRadioButton* rbDateSpecific = nullptr;
    QDateTimeEdit* dtpSpecificDate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void LoadOptions();
    std::u16string Text(int32_t id) const { return texts_ ? texts_(id) : std::u16string(); }
    TParameters* project_; // not owned
    TViewTextSource texts_;
};
