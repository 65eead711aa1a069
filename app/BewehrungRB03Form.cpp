/*
 * Builds the crack-width limitation dialog: a bold group box holding a read-only explanation, a
 * label and a read-only approval extract, then a check box and the OK and Cancel buttons below it.
 * Every visible text comes from an InputText id.
 */
#include "app/BewehrungRB03Form.h"

#include "app/InputDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TRissbreitenbegrenzungForm::TRissbreitenbegrenzungForm(QWidget* Owner, TParameters* Project)
    : QDialog(Owner) {
    setWindowTitle(InputText(190027));
    auto* layout = new QVBoxLayout(this);
    gbErklaerung = new QGroupBox(InputText(60013), this);
    gbErklaerung->setObjectName("gbErklaerung");
    // The group box's bold font passes on to its children; the two memos get the dialog's regular
    // font back below, while the label keeps the bold one.
    QFont bold = gbErklaerung->font();
    bold.setBold(true);
    gbErklaerung->setFont(bold);
    auto* groupLayout = new QVBoxLayout(gbErklaerung);
    QFont regular = font();
    memoErklaerung = new QTextEdit(gbErklaerung);
    memoErklaerung->setObjectName("memoErklaerung");
    memoErklaerung->setReadOnly(true);
    memoErklaerung->setFont(regular);
    memoErklaerung->setPlainText(InputText(190016));
    groupLayout->addWidget(memoErklaerung);
    TntLabelAuszug = new QLabel(InputText(190026), gbErklaerung);
    TntLabelAuszug->setObjectName("TntLabelAuszug");
    groupLayout->addWidget(TntLabelAuszug);
    memoAuszugZulassung = new QTextEdit(gbErklaerung);
    memoAuszugZulassung->setObjectName("memoAuszugZulassung");
    memoAuszugZulassung->setReadOnly(true);
    memoAuszugZulassung->setFont(regular);
    QStringList lines;
    // The extract is the nine texts with ids 190017 to 190025 inclusive, one per line.
    for (int id = 190017; id <= 190025; ++id) lines << InputText(id);
    memoAuszugZulassung->setPlainText(lines.join(QLatin1Char('\n')));
    groupLayout->addWidget(memoAuszugZulassung);
    // Stretch 1 gives the group box all the height that the check box and the buttons leave.
    layout->addWidget(gbErklaerung, 1);
    TntCheckBox = new QCheckBox(InputText(150003), this);
    TntCheckBox->setObjectName("TntCheckBox");
    layout->addWidget(TntCheckBox);
    AddDialogButtons(*this, *layout, 20002, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareInputDialog(*this, "RissbreitenbegrenzungForm", 594, 444, QStringLiteral("Arial"), 11, Project);
}
