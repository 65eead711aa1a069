#pragma once
// The edge-reinforcement dialog: straight edge reinforcement and closely spaced stirrups. The
// opener sets the boxes from the material's code and stores the answer.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

class TRandbewehrungForm : public QDialog {
    Q_OBJECT
public:
    explicit TRandbewehrungForm(QWidget* Owner);

    QGroupBox* TntGroupBox_Randbewehrung = nullptr;
    QCheckBox* TntCheckBox_Randbew = nullptr;
    QCheckBox* TntCheckBox_Engbew = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
