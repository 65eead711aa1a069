/*
 * Builds the formation picker: an 8×7 grid of hidden tool buttons, where only the cells listed by
 * FormationButtons() get a picture and become visible. Clicking one of them stores that entry's
 * pattern and mask and accepts the dialog. Cancel rejects it and leaves both values at their
 * default of 0.
 */
#include "app/dialogs/LangloecherForm.h"

#include "app/core/LayoutGroups.h"
#include "app/dialogs/InputDialogs.h"
#include "platform/widgets/ImageList.h"
#include "project/TextIds.h"

#include <QPushButton>
#include <QToolButton>

TLanglochForm::TLanglochForm(QWidget* Owner, TParameters* Project) : QDialog(Owner) {
    setWindowTitle(InputText(TextId::Formation));
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 7; ++r) {
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("sb%1%2").arg(c).arg(r));
            // Each cell is 40 pixels wide on a 44-pixel pitch from an 8-pixel margin, so column 3,
            // row 2 sits at x = 96, y = 52.
            button->setGeometry(8 + (c - 1) * 44, 8 + (r - 1) * 44, 40, 40);
            button->setIconSize(QSize(32, 32));
            button->setVisible(false);
            FButtons[c - 1][r - 1] = button;
        }
    }
    for (const TFormationButton& b : FormationButtons()) {
        // The entries' columns and rows are 1-based like the grid, hence the - 1.
        QToolButton* button = FButtons[b.Column - 1][b.Row - 1];
        // The pictures are drawn on fuchsia, which the buttons show as transparent.
        const QPixmap picture = InputPicture(QStringLiteral("L%1_%2").arg(b.Column).arg(b.Row));
        // Without a picture the button gets no icon, but it is still made visible and still
        // answers clicks.
        if (!picture.isNull())
            button->setIcon(QIcon(QPixmap::fromImage(MaskedImage(picture.toImage(), QColor(255, 0, 255)))));
        button->setVisible(true);
        const int pattern = b.Pattern;
        const int mask = b.Mask;
        // The pattern and mask are captured by value, so each button reports its own entry.
        connect(button, &QToolButton::clicked, this, [this, pattern, mask] {
            FPattern = pattern;
            FMask = mask;
            accept();
        });
    }
    btnCancel = new QPushButton(InputText(TextId::CancelButton), this);
    btnCancel->setObjectName("btnCancel");
    // Cancel sits 8 pixels in from the bottom-right corner of the 372×376 client area, at x = 274,
    // y = 340.
    btnCancel->setGeometry(372 - 8 - 90, 376 - 8 - 28, 90, 28);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareInputDialog(*this, "LanglochForm", 372, 376, QStringLiteral("Arial"), 11, Project);
}

QToolButton* TLanglochForm::Button(int Column, int Row) const {
    // Any column outside 1..8 or row outside 1..7 gives nullptr.
    if (Column < 1 || Column > 8 || Row < 1 || Row > 7) return nullptr;
    return FButtons[Column - 1][Row - 1];
}
