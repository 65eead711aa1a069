/*
 * Builds the edge-reinforcement dialog: a detail picture above two check boxes, one for straight
 * edge reinforcement of at least 12 mm diameter and one for closely spaced stirrups of at most 100
 * mm spacing, plus OK and Cancel. The dialog only accepts or rejects; it neither reads nor writes
 * project data. Two toggled connections keep the two boxes consistent.
 */
#include "app/dialogs/Randbewehrung.h"

#include "app/dialogs/InputDialogs.h"
#include "project/TextIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRandbewehrungForm::TRandbewehrungForm(QWidget* Owner) : QDialog(Owner) {
    // No project is passed, so the dialog keeps the default colours.
    PrepareInputDialog(*this, "RandbewehrungForm", 594, 444, QStringLiteral("Tahoma"), 11, nullptr);
    setWindowTitle(InputText(TextId::EdgeReinforcement));
    auto* layout = new QVBoxLayout(this);
    TntGroupBox_Randbewehrung = new QGroupBox(InputText(TextId::Explanation), this);
    TntGroupBox_Randbewehrung->setObjectName("TntGroupBox_Randbewehrung");
    auto* groupLayout = new QVBoxLayout(TntGroupBox_Randbewehrung);
    auto* picture = new QLabel(TntGroupBox_Randbewehrung);
    picture->setObjectName("imgRandbewehrung");
    picture->setPixmap(InputPicture(QStringLiteral("randbewehrung_detail")));
    picture->setAlignment(Qt::AlignCenter);
    groupLayout->addWidget(picture, 1);
    TntCheckBox_Randbew =
        new QCheckBox(InputText(TextId::StraightEdgeReinforcement) + QStringLiteral(" ø ≥ 12 mm"),
                      TntGroupBox_Randbewehrung);
    TntCheckBox_Randbew->setObjectName("TntCheckBox_Randbew");
    TntCheckBox_Engbew = new QCheckBox(
        InputText(TextId::CloselySpacedStirrups) + QStringLiteral(" a ≤ 100 mm"), TntGroupBox_Randbewehrung);
    TntCheckBox_Engbew->setObjectName("TntCheckBox_Engbew");
    groupLayout->addWidget(TntCheckBox_Randbew);
    groupLayout->addWidget(TntCheckBox_Engbew);
    layout->addWidget(TntGroupBox_Randbewehrung, 1);
    // Stirrups need the edge reinforcement: checking them checks it, clearing it clears them.
    connect(TntCheckBox_Engbew, &QCheckBox::toggled, this, [this](bool on) {
        if (on) TntCheckBox_Randbew->setChecked(true);
    });
    connect(TntCheckBox_Randbew, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) TntCheckBox_Engbew->setChecked(false);
    });
    // OK and Cancel only end the dialog; the opener reads the boxes afterwards.
    AddDialogButtons(*this, *layout, TextId::CancelButton, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
