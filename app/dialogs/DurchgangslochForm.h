#pragma once
// The clearance-hole question: whether the fixture's clearance holes meet the table of hole
// diameters. Yes, No or Cancel; the opener stores the answer.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTableWidget;
class QTextEdit;

class TDurchgangslochOkForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultYes = 6;
    static constexpr int ResultNo = 7;
    static constexpr int ResultCancel = 2;

    explicit TDurchgangslochOkForm(QWidget* Owner);

    QGroupBox* gbDurchgangsloch = nullptr;
    QTextEdit* memoDurchgangsloch = nullptr;
    QTableWidget* stringGridDurchangsloch = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
