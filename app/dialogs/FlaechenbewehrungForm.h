/*
 * Declares the dialog that edits the material's close-meshed surface reinforcement flag. The
 * constructor takes the project whose material it reads, and OK writes back to that material; the
 * project may be null.
 */
#pragma once
// The close-meshed surface reinforcement dialog: reads and writes the material itself.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTextEdit;
class TParameters;

class TFormFlaechenbewehrung : public QDialog {
    Q_OBJECT
public:
    TFormFlaechenbewehrung(QWidget* Owner, TParameters* Project);

    QGroupBox* gbFlaechenbewehrung = nullptr;
    QTextEdit* memoHinweistext = nullptr;
    QCheckBox* cbFlaechenbewehrung = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TParameters* FProject;
};
