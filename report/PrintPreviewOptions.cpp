/*
 * Builds the print options dialog in code, loads the project's print settings into it and writes
 * them back on OK. The constructor lays out the controls, connects the buttons and radio buttons,
 * sets the language texts and the project's background colour, then calls LoadOptions and
 * rbDateSpecificClick in that order. That order makes the date picker's enabled state follow the
 * loaded date mode. btnOkClick writes the settings to the project's ProjectData and Settings
 * before accept, while Cancel rejects without touching the project. Without a project the dialog
 * shows its defaults and OK only closes it.
 */
#include "report/PrintPreviewOptions.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/DateFormat.h"

namespace {

// Converts the UTF-16 strings that Text returns into Qt strings for the captions.
QString QText(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

} // namespace

TFormPrintPreviewOptions::TFormPrintPreviewOptions(QWidget* owner, TParameters* project,
                                                   TViewTextSource texts)
    : QDialog(owner), project_(project), texts_(std::move(texts)) {
    setObjectName("FormPrintPreviewOptions");
    // Only the system menu and the close button are shown, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(398, 313);
    // The dialog's 8-point Arial passes down to every child widget that is not given a font of its
    // own.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    gbAllgemein = new QGroupBox(this);
    gbAllgemein->setObjectName("gbAllgemein");
    QFont bold = font();
    bold.setBold(true);
    // The group boxes' captions are bold, their controls not.
    QFont plain = font();
    plain.setBold(false);
    // Qt hands a parent's font to its children, so the bold font set on a group box would also
    // reach its controls. Each control below is therefore given the plain font explicitly.
    gbAllgemein->setFont(bold);
    auto* general = new QVBoxLayout(gbAllgemein);
    TNTcbShowProjectData = new QCheckBox(gbAllgemein);
    TNTcbShowProjectData->setObjectName("TNTcbShowProjectData");
    TntcbShortPrintOut = new QCheckBox(gbAllgemein);
    TntcbShortPrintOut->setObjectName("TntcbShortPrintOut");
    auto* startRow = new QHBoxLayout;
    lblStartPage = new QLabel(gbAllgemein);
    lblStartPage->setObjectName("lblStartPage");
    edStartPage = new QSpinBox(gbAllgemein);
    edStartPage->setObjectName("edStartPage");
    edStartPage->setRange(MinStartPage, MaxStartPage);
    // This is the starting value when there is no project; LoadOptions replaces it otherwise. The
    // range is set first, so 5 is within it.
    edStartPage->setValue(5);
    startRow->addWidget(lblStartPage);
    startRow->addWidget(edStartPage);
    startRow->addStretch();
    for (QWidget* w :
         {static_cast<QWidget*>(TNTcbShowProjectData), static_cast<QWidget*>(TntcbShortPrintOut)}) {
        w->setFont(plain);
        general->addWidget(w);
    }
    lblStartPage->setFont(plain);
    edStartPage->setFont(plain);
    general->addLayout(startRow);

    gbDate = new QGroupBox(gbAllgemein);
    gbDate->setObjectName("gbDate");
    gbDate->setFont(bold);
    gbDate->setFixedHeight(107);
    auto* dates = new QGridLayout(gbDate);
    rbDateNone = new QRadioButton(gbDate);
    rbDateNone->setObjectName("rbDateNone");
    rbDateNow = new QRadioButton(gbDate);
    rbDateNow->setObjectName("rbDateNow");
    rbDateSpecific = new QRadioButton(gbDate);
    rbDateSpecific->setObjectName("rbDateSpecific");
    dtpSpecificDate = new QDateTimeEdit(gbDate);
    dtpSpecificDate->setObjectName("dtpSpecificDate");
    dtpSpecificDate->setCalendarPopup(true);
    dtpSpecificDate->setDisplayFormat(ShortDateDisplayFormat()); // as the report prints it
    for (QWidget* w : {static_cast<QWidget*>(rbDateNone), static_cast<QWidget*>(rbDateNow),
                       static_cast<QWidget*>(rbDateSpecific), static_cast<QWidget*>(dtpSpecificDate)})
        w->setFont(plain);
    dates->addWidget(rbDateNone, 0, 0);
    dates->addWidget(rbDateNow, 1, 0);
    dates->addWidget(rbDateSpecific, 2, 0);
    // The picker sits on the third row, right of rbDateSpecific, the only choice it belongs to.
    dates->addWidget(dtpSpecificDate, 2, 1);
    general->addWidget(gbDate);
    layout->addWidget(gbAllgemein);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // OK goes through btnOkClick so that the values are stored before accept. Cancel rejects
    // directly and leaves the project unchanged.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every toggle of any of the three, on or off, re-evaluates the picker. Sharing one parent,
    // the three buttons are auto-exclusive.
    for (QRadioButton* rb : {rbDateNone, rbDateNow, rbDateSpecific})
        connect(rb, &QRadioButton::toggled, this, [this] { rbDateSpecificClick(); });

    setWindowTitle(QText(Text(TextId::PrintOptions)));
    gbAllgemein->setTitle(QText(Text(TextId::General)));
    TNTcbShowProjectData->setText(QText(Text(TextId::PrintProjectData)));
    TntcbShortPrintOut->setText(QText(Text(TextId::CompactPrintout)));
    // A colon is appended to the label text.
    lblStartPage->setText(QText(Text(TextId::StartPrintWithPageNumber) + u":"));
    gbDate->setTitle(QText(Text(TextId::Date)));
    rbDateNone->setText(QText(Text(TextId::Without)));
    rbDateNow->setText(QText(Text(TextId::CurrentDate)));
    rbDateSpecific->setText(QText(Text(TextId::Use)));
    btnOk->setText(QText(Text(TextId::OK)));
    btnCancel->setText(QText(Text(TextId::Cancel)));
    // The window colour comes from the project's colour table. Only a value whose top byte is zero
    // is applied, read with red in the lowest byte, then green, then blue. For example, 0x00336699
    // gives red 0x99, green 0x66 and blue 0x33. Any other value leaves the palette as it is.
    if (project_ && project_->Colors) {
        QPalette p = palette();
        const int32_t c = project_->Colors->GetColor(ColorBackground);
        if ((static_cast<uint32_t>(c) & 0xFF000000u) == 0) {
            const uint32_t v = static_cast<uint32_t>(c);
            p.setColor(QPalette::Window, QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
            setPalette(p);
        }
    }
    LoadOptions();
    // A radio button that stays unchecked emits no toggle. So when the loaded mode is none of the
    // three, the picker's state is only set by this call.
    rbDateSpecificClick();
}

TFormPrintPreviewOptions::~TFormPrintPreviewOptions() {
    project_ = nullptr;
}

void TFormPrintPreviewOptions::LoadOptions() {
    if (!project_) return;
    TNTcbShowProjectData->setChecked(project_->ProjectData->GetPrintProjectData());
    TntcbShortPrintOut->setChecked(project_->Settings->GetCompactPrintout());
    // QSpinBox clamps a stored value outside 1 to 9999 to the nearer bound; for example, 0 shows
    // as 1.
    edStartPage->setValue(project_->ProjectData->GetReportStartPage()); // kept within the bounds
    // Exactly one radio button ends up checked when the mode is one of the three known values. Any
    // other value leaves all three unchecked.
    const int32_t mode = project_->ProjectData->GetReportDateMode();
    rbDateNone->setChecked(mode == ReportDateNone);
    rbDateNow->setChecked(mode == ReportDateToday);
    rbDateSpecific->setChecked(mode == ReportDateProject);
    // The project date is a day count, turned into a date-time for the picker; DaysFromDateTime
    // turns it back on OK.
    dtpSpecificDate->setDateTime(DateTimeFromDays(project_->ProjectData->GetProjectDate()));
}

void TFormPrintPreviewOptions::rbDateSpecificClick() {
    dtpSpecificDate->setEnabled(rbDateSpecific->isChecked());
}

void TFormPrintPreviewOptions::btnOkClick() {
    if (project_) {
        TProjektParameter& data = *project_->ProjectData;
        data.SetPrintProjectData(TNTcbShowProjectData->isChecked());
        project_->Settings->SetCompactPrintout(TntcbShortPrintOut->isChecked());
        data.SetReportStartPage(edStartPage->value());
        // With no radio button checked, the stored date mode is left as it was.
        if (rbDateNone->isChecked())
            data.SetReportDateMode(ReportDateNone);
        else if (rbDateNow->isChecked())
            data.SetReportDateMode(ReportDateToday);
        else if (rbDateSpecific->isChecked())
            data.SetReportDateMode(ReportDateProject);
        // The picker's date is written in every mode, so the project date becomes whatever the
        // picker shows, even while the picker is disabled.
        data.SetProjectDate(DaysFromDateTime(dtpSpecificDate->dateTime()));
    }
    // accept runs also without a project, so OK closes the dialog in every case.
    accept();
}
