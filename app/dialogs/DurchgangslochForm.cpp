/*
 * Builds the clearance-hole question dialog: a read-only explanation, a fixed two-row table that
 * pairs each anchor size with its drilled-hole diameter, and the Yes, No and Cancel buttons. Each
 * button ends the modal run through done() with its own result constant from the header, so the
 * opener tells the three answers apart by the value that exec() returns. The dialog stores nothing
 * itself, and when it is shown the keyboard focus starts on Cancel.
 */
#include "app/dialogs/DurchgangslochForm.h"

#include "app/dialogs/HelpContexts.h"
#include "app/dialogs/InputDialogs.h"
#include "project/TextIds.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

TDurchgangslochOkForm::TDurchgangslochOkForm(QWidget* Owner) : QDialog(Owner) {
    // No project is passed, so the dialog gets only its object name, its fixed 494×268 size and an
    // 11-pixel Arial font, and it keeps the default colours.
    PrepareInputDialog(*this, "DurchgangslochOkForm", 494, 268, QStringLiteral("Arial"), 11, nullptr);
    setWindowTitle(InputText(TextId::ClearanceHoleDiameterMetQuestion));
    auto* layout = new QVBoxLayout(this);
    gbDurchgangsloch = new QGroupBox(InputText(TextId::Explanation), this);
    gbDurchgangsloch->setObjectName("gbDurchgangsloch");
    auto* groupLayout = new QVBoxLayout(gbDurchgangsloch);
    memoDurchgangsloch = new QTextEdit(gbDurchgangsloch);
    memoDurchgangsloch->setObjectName("memoDurchgangsloch");
    memoDurchgangsloch->setReadOnly(true);
    memoDurchgangsloch->setPlainText(InputText(TextId::TheClearanceHoleDiametersAccording));
    // The memo's base colour is set to white explicitly, independent of the dialog's palette.
    QPalette white = memoDurchgangsloch->palette();
    white.setColor(QPalette::Base, Qt::white);
    memoDurchgangsloch->setPalette(white);
    groupLayout->addWidget(memoDurchgangsloch);
    // Two rows by 13 columns: column 0 holds the row captions, and columns 1 to 12 hold the twelve
    // value pairs from row0 and row1.
    stringGridDurchangsloch = new QTableWidget(2, 13, gbDurchgangsloch);
    stringGridDurchangsloch->setObjectName("stringGridDurchangsloch");
    stringGridDurchangsloch->horizontalHeader()->hide();
    stringGridDurchangsloch->verticalHeader()->hide();
    // With no edit triggers the table only displays the values.
    stringGridDurchangsloch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are 20 pixels at 96 dpi, scaled by the screen's logical dpi and rounded up: 96 dpi
    // gives 20, 120 dpi gives 25 and 144 dpi gives 30. Before the dialog has a screen, 96 dpi is
    // assumed.
    const int dpi = screen() ? static_cast<int>(screen()->logicalDotsPerInchY()) : 96;
    const int rowHeight = static_cast<int>(std::ceil(dpi * 20.0 / 96.0));
    const int row0[] = {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 27, 30};
    const int row1[] = {7, 9, 12, 14, 16, 18, 20, 22, 24, 26, 30, 33};
    stringGridDurchangsloch->setItem(0, 0, new QTableWidgetItem(InputText(TextId::AnchorMm)));
    stringGridDurchangsloch->setItem(1, 0, new QTableWidgetItem(InputText(TextId::OfDrilledHoleMm)));
    stringGridDurchangsloch->setColumnWidth(0, 130);
    // The columns start at 1 while the arrays start at 0, hence the index c - 1. For example,
    // column 1 shows 6 above 7.
    for (int c = 1; c <= 12; ++c) {
        stringGridDurchangsloch->setColumnWidth(c, 25);
        stringGridDurchangsloch->setItem(0, c, new QTableWidgetItem(QString::number(row0[c - 1])));
        stringGridDurchangsloch->setItem(1, c, new QTableWidgetItem(QString::number(row1[c - 1])));
    }
    for (int r = 0; r < 2; ++r) stringGridDurchangsloch->setRowHeight(r, rowHeight);
    // Both headers are hidden, so the height is the two rows plus 4 pixels, for example 2 × 20 + 4
    // = 44 at 96 dpi.
    stringGridDurchangsloch->setFixedHeight(2 * rowHeight + 4);
    groupLayout->addWidget(stringGridDurchangsloch);
    layout->addWidget(gbDurchgangsloch);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btnYes = new QPushButton(InputText(TextId::Yes), this);
    btnYes->setObjectName("btnYes");
    btnNo = new QPushButton(InputText(TextId::No), this);
    btnNo->setObjectName("btnNo");
    btnCancel = new QPushButton(InputText(TextId::Cancel), this);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* b : {btnYes, btnNo, btnCancel}) {
        // With auto-default off, none of the three buttons becomes the default button when it
        // takes the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // done() ends the modal loop and makes exec() return the code given to it.
    connect(btnYes, &QPushButton::clicked, this, [this] { done(ResultYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    setWhatsThis(QString());
    // The help topic is kept as the dynamic property "helpContext" on the dialog.
    setProperty("helpContext", HelpContext::ClearanceHole);
}

void TDurchgangslochOkForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is set after the base class has shown the dialog, so it starts on Cancel, the
    // answer that commits nothing.
    btnCancel->setFocus();
}
