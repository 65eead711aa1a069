#include "app/dialogs/BewehrungRB03Form.h"

#include "app/dialogs/InputDialogs.h"
#include "project/TextIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TRissbreitenbegrenzungForm::TRissbreitenbegrenzungForm(QWidget* Owner, TParameters* Project)
    : QDialog(Owner) {
    setWindowTitle(InputText(TextId::CrackWidthLimitation));
    auto* layout = new QVBoxLayout(this);
    gbErklaerung = new QGroupBox(InputText(TextId::Explanation), this);
    gbErklaerung->setObjectName("gbErklaerung");
    QFont bold = gbErklaerung->font();
    bold.setBold(true);
    gbErklaerung->setFont(bold);
    auto* groupLayout = new QVBoxLayout(gbErklaerung);
    QFont regular = font();
    memoErklaerung = new QTextEdit(gbErklaerung);
    memoErklaerung->setObjectName("memoErklaerung");
    memoErklaerung->setReadOnly(true);
    memoErklaerung->setFont(regular);
    memoErklaerung->setPlainText(InputText(TextId::HereYouCanEnterWhether));
    groupLayout->addWidget(memoErklaerung);
    TntLabelAuszug = new QLabel(InputText(TextId::ExcerptFromTheDesignMethod), gbErklaerung);
    TntLabelAuszug->setObjectName("TntLabelAuszug");
    groupLayout->addWidget(TntLabelAuszug);
    memoAuszugZulassung = new QTextEdit(gbErklaerung);
    memoAuszugZulassung->setObjectName("memoAuszugZulassung");
    memoAuszugZulassung->setReadOnly(true);
    memoAuszugZulassung->setFont(regular);
    QStringList lines;
    for (int id = TextId::ResistanceToSplittingForces; id <= TextId::HalfNskBondedAnchors; ++id)
        lines << InputText(id);
    memoAuszugZulassung->setPlainText(lines.join(QLatin1Char('\n')));
    groupLayout->addWidget(memoAuszugZulassung);
    layout->addWidget(gbErklaerung, 1);
    TntCheckBox = new QCheckBox(InputText(TextId::AReinforcementIsPresentThat), this);
    TntCheckBox->setObjectName("TntCheckBox");
    layout->addWidget(TntCheckBox);
    AddDialogButtons(*this, *layout, TextId::Cancel, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareInputDialog(*this, "RissbreitenbegrenzungForm", 594, 444, QStringLiteral("Arial"), 11, Project);
}
