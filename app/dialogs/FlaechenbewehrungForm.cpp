/*
 * Shows the close-meshed surface reinforcement question: an explanation beside a detail picture,
 * and one check box that mirrors the dense-reinforcement flag of the project's material. The box
 * is loaded from the material when the dialog is built. Only OK writes the box back before
 * accepting; Cancel rejects and leaves the material unchanged. A null project is allowed: the box
 * then starts cleared and OK stores nothing.
 */
#include "app/dialogs/FlaechenbewehrungForm.h"

#include "app/dialogs/InputDialogs.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TFormFlaechenbewehrung::TFormFlaechenbewehrung(QWidget* Owner, TParameters* Project)
    : QDialog(Owner), FProject(Project) {
    setWindowTitle(InputText(TextId::CloseMeshedSurfaceReinforcement));
    auto* layout = new QVBoxLayout(this);
    gbFlaechenbewehrung = new QGroupBox(InputText(TextId::Explanation), this);
    gbFlaechenbewehrung->setObjectName("gbFlaechenbewehrung");
    auto* groupLayout = new QHBoxLayout(gbFlaechenbewehrung);
    memoHinweistext = new QTextEdit(gbFlaechenbewehrung);
    memoHinweistext->setObjectName("memoHinweistext");
    memoHinweistext->setReadOnly(true);
    // The plain spelling "Psire,N" in the language text is replaced with the Greek psi form before
    // it is displayed.
    memoHinweistext->setPlainText(
        InputText(TextId::AsPerETAGAnnexC).replace(QStringLiteral("Psire,N"), QStringLiteral("ψre,N")));
    groupLayout->addWidget(memoHinweistext, 1);
    auto* picture = new QLabel(gbFlaechenbewehrung);
    picture->setObjectName("imgFlaechenbewehrung");
    picture->setPixmap(InputPicture(QStringLiteral("flaechenbewehrung_detail")));
    groupLayout->addWidget(picture);
    layout->addWidget(gbFlaechenbewehrung, 1);
    cbFlaechenbewehrung = new QCheckBox(InputText(TextId::CloseMeshedSurfaceReinforcementIs), this);
    cbFlaechenbewehrung->setObjectName("cbFlaechenbewehrung");
    cbFlaechenbewehrung->setChecked(FProject && FProject->Material->GetDenseReinforcement());
    layout->addWidget(cbFlaechenbewehrung);
    AddDialogButtons(*this, *layout, TextId::Cancel, btnOK, btnCancel);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The material is written before accept(), so it already holds the new flag by the time
        // exec() returns.
        if (FProject) FProject->Material->SetDenseReinforcement(cbFlaechenbewehrung->isChecked());
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after every widget exists, so with a project the colour scheme it applies also
    // reaches the memo, the picture and the check box.
    PrepareInputDialog(*this, "FormFlaechenbewehrung", 594, 444, QStringLiteral("Arial"), 11, Project);
    // The white base is set after the colour scheme has been applied, so this setting is the last
    // one made to the memo's palette.
    QPalette white = memoHinweistext->palette();
    white.setColor(QPalette::Base, Qt::white);
    memoHinweistext->setPalette(white);
}

void TFormFlaechenbewehrung::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Switching off text interaction when the dialog is shown also rules out selecting text in the
    // memo; the focus then goes to the check box.
    memoHinweistext->setTextInteractionFlags(Qt::NoTextInteraction); // no caret
    cbFlaechenbewehrung->setFocus();
}
