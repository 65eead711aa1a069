#pragma once
// The formation dialog: a grid of picture buttons, one per anchor pattern (column) and its
// slotted-hole variants (rows). A click closes the dialog with the pattern and the mask.

#include <QDialog>

class QPushButton;
class QToolButton;
class TParameters;

class TLanglochForm : public QDialog {
    Q_OBJECT
public:
    TLanglochForm(QWidget* Owner, TParameters* Project);

    // The button of column c, row r (sb11 ... sb87); every cell has one, unused ones invisible.
    QToolButton* Button(int Column, int Row) const;
    QPushButton* btnCancel = nullptr;

    int Pattern() const { return FPattern; }
    int Mask() const { return FMask; }

private:
    QToolButton* FButtons[8][7] = {};
    int FPattern = 0;
    int FMask = 0;
};
