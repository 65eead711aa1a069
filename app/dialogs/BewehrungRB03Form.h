#pragma once
// The crack-width limitation dialog: an explanation, the excerpt of the approval and the check
// box that the opener sets from and stores into the material.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class TParameters;

class TRissbreitenbegrenzungForm : public QDialog {
    Q_OBJECT
public:
    TRissbreitenbegrenzungForm(QWidget* Owner, TParameters* Project);

    QGroupBox* gbErklaerung = nullptr;
    QTextEdit* memoErklaerung = nullptr;
    QLabel* TntLabelAuszug = nullptr;
    QTextEdit* memoAuszugZulassung = nullptr;
    QCheckBox* TntCheckBox = nullptr;
    QLabel* TntCheckBoxText = nullptr; // the box's text, word-wrapped beside it
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
