// The print options dialog: the four options and the date loaded and stored on OK, nothing
// stored on Cancel, the date picker enabled only for the project date, the start-page bounds.

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "report/PrintPreviewOptions.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

class PrintPreviewOptionsTest : public TReportFixture {
protected:
    // The text source captures the loader by raw pointer, so a dialog must not outlive the
    // fixture's loader.
    TViewTextSource Texts() const {
        TGetResources* loader = LanguageLoader.get();
        return [loader](int32_t id) { return loader->GetText(id); };
    }
    // Writes all five values into the project before a dialog is built, since the dialog reads
    // them when it is constructed.
    void Store(bool printData, bool compact, int32_t start, int32_t mode, double date) {
        project_->ProjectData->SetPrintProjectData(printData);
        project_->Settings->SetCompactPrintout(compact);
        project_->ProjectData->SetReportStartPage(start);
        project_->ProjectData->SetReportDateMode(mode);
        project_->ProjectData->SetProjectDate(date);
    }
};

// Controls are found by object name, so renaming a widget breaks these lookups; each text comes
// from the id beside it.
TEST_F(PrintPreviewOptionsTest, TextsAndControls) {
    TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
    EXPECT_EQ(d.windowTitle(), Q(Text(50028)));
    const std::pair<const char*, int32_t> texts[] = {{"TNTcbShowProjectData", 170023},
                                                     {"TntcbShortPrintOut", 120027},
                                                     {"rbDateNone", 160002},
                                                     {"rbDateNow", 20017},
                                                     {"rbDateSpecific", 230016},
                                                     {"btnOk", 160004},
                                                     {"btnCancel", 20002}};
    for (const auto& [name, id] : texts) {
        auto* b = d.findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), Q(Text(id))) << name;
    }
    EXPECT_EQ(d.findChild<QGroupBox*>("gbAllgemein")->title(), Q(Text(20020)));
    EXPECT_EQ(d.findChild<QGroupBox*>("gbDate")->title(), Q(Text(50010)));
    // The start-page label gets a colon appended to its text.
    EXPECT_EQ(d.findChild<QLabel*>("lblStartPage")->text(), Q(Text(200030)) + ":");
    EXPECT_NE(d.findChild<QSpinBox*>("edStartPage"), nullptr);
    EXPECT_NE(d.findChild<QDateTimeEdit*>("dtpSpecificDate"), nullptr);
    // Bold group captions, plain controls.
    EXPECT_TRUE(d.gbAllgemein->font().bold());
    EXPECT_TRUE(d.gbDate->font().bold());
    for (QWidget* w :
         std::initializer_list<QWidget*>{d.TNTcbShowProjectData, d.TntcbShortPrintOut, d.lblStartPage,
                                         d.rbDateNone, d.rbDateSpecific, d.dtpSpecificDate})
        EXPECT_FALSE(w->font().bold()) << w->objectName().toStdString();
}

// As the rows show, mode 2001 checks the none button, 2002 the now button and 2003 the
// project-date button, while 0 checks none of the three; the picker is enabled only for 2003.
TEST_F(PrintPreviewOptionsTest, LoadsTheOptionsAndEnablesThePickerOnlyForTheProjectDate) {
    struct TRow {
        bool PrintData, Compact;
        int32_t Start, Mode;
        bool None, Now, Specific;
    };
    const TRow rows[] = {{true, false, 5, 2001, true, false, false},
                         {false, true, 1, 2002, false, true, false},
                         {true, true, 12, 2003, false, false, true},
                         {false, false, 3, 0, false, false, false}};
    for (const TRow& row : rows) {
        // Every row stores the same date, and the picker must show it even while disabled.
        Store(row.PrintData, row.Compact, row.Start, row.Mode, 45000.25);
        TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
        EXPECT_EQ(d.TNTcbShowProjectData->isChecked(), row.PrintData);
        EXPECT_EQ(d.TntcbShortPrintOut->isChecked(), row.Compact);
        EXPECT_EQ(d.edStartPage->value(), row.Start);
        EXPECT_EQ(d.rbDateNone->isChecked(), row.None);
        EXPECT_EQ(d.rbDateNow->isChecked(), row.Now);
        EXPECT_EQ(d.rbDateSpecific->isChecked(), row.Specific);
        EXPECT_EQ(d.dtpSpecificDate->isEnabled(), row.Specific) << row.Mode;
        // 45000.25 days after 30 December 1899: 15 March 2023, 06:00.
        EXPECT_EQ(d.dtpSpecificDate->dateTime(), QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
        // Clicking the radio buttons switches the picker.
        d.rbDateSpecific->click();
        EXPECT_TRUE(d.dtpSpecificDate->isEnabled());
        d.rbDateNow->click();
        EXPECT_FALSE(d.dtpSpecificDate->isEnabled());
    }
}

// OK writes all four options and the mode: picking the project-date button gives 2003, and the
// picked day is stored as a day count, with midnight adding no fraction.
TEST_F(PrintPreviewOptionsTest, OkStoresTheOptionsAndTheDate) {
    Store(false, false, 1, 2001, 45000);
    TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
    d.TNTcbShowProjectData->setChecked(true);
    d.TntcbShortPrintOut->setChecked(true);
    d.edStartPage->setValue(7);
    d.rbDateSpecific->click();
    d.dtpSpecificDate->setDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    d.btnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(project_->ProjectData->GetPrintProjectData());
    EXPECT_TRUE(project_->Settings->GetCompactPrintout());
    EXPECT_EQ(project_->ProjectData->GetReportStartPage(), 7);
    EXPECT_EQ(project_->ProjectData->GetReportDateMode(), 2003);
    EXPECT_DOUBLE_EQ(project_->ProjectData->GetProjectDate(), 45293); // 2 January 2024
}

// The picker shows the project date as the project page does, a calendar day and its time, on
// the days of a daylight-saving change too, and stores a picked one so.
TEST_F(PrintPreviewOptionsTest, ThePickerCountsCalendarDaysAcrossADaylightSavingChange) {
    // Fixes the local zone to one with daylight saving, so the two change days really are 23 and
    // 25 hours long.
    const TScopedTimeZone berlin("Europe/Berlin");
    struct Row {
        double stored;
        QDateTime shown;
    };
    // Stored values are a day count plus the fraction of a 24-hour day: 0.5 is noon even on the
    // 23- and 25-hour days, and 30/1440 is 30 minutes past midnight.
    const Row rows[] = {
        {45746 + 0.5, QDateTime(QDate(2025, 3, 30), QTime(12, 0))},  // a day of 23 hours
        {45956 + 0.5, QDateTime(QDate(2025, 10, 26), QTime(12, 0))}, // a day of 25 hours
        {45853 + 30.0 / 1440, QDateTime(QDate(2025, 7, 15), QTime(0, 30))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown.toString(Qt::ISODate).toStdString());
        // Stores 0 first, so the value read back can only come from the picker.
        Store(false, false, 1, 2003, 0);
        TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
        d.dtpSpecificDate->setDateTime(r.shown);
        d.btnOk->click();
        EXPECT_DOUBLE_EQ(project_->ProjectData->GetProjectDate(), r.stored);
        // A second dialog loading the stored value must show the same wall-clock time, which
        // checks the round trip.
        TFormPrintPreviewOptions again(nullptr, project_.get(), Texts());
        EXPECT_EQ(again.dtpSpecificDate->dateTime(), r.shown);
    }
}

// OK on untouched controls writes the loaded values back; with mode 0 no button is checked, and
// the mode stays 0 rather than turning into one of the three.
TEST_F(PrintPreviewOptionsTest, OkWithoutChangesKeepsEverythingAndNoModeKeepsTheMode) {
    for (int32_t mode : {2002, 0}) {
        Store(true, false, 4, mode, 45000.5);
        TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
        d.btnOk->click();
        EXPECT_TRUE(project_->ProjectData->GetPrintProjectData());
        EXPECT_FALSE(project_->Settings->GetCompactPrintout());
        EXPECT_EQ(project_->ProjectData->GetReportStartPage(), 4);
        EXPECT_EQ(project_->ProjectData->GetReportDateMode(), mode);
        EXPECT_DOUBLE_EQ(project_->ProjectData->GetProjectDate(), 45000.5);
    }
}

// Cancel rejects the dialog and leaves every stored value as it was, although every control was
// changed.
TEST_F(PrintPreviewOptionsTest, CancelStoresNothing) {
    Store(false, false, 2, 2002, 45000);
    TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
    d.TNTcbShowProjectData->setChecked(true);
    d.TntcbShortPrintOut->setChecked(true);
    d.edStartPage->setValue(9);
    d.rbDateNone->click();
    d.dtpSpecificDate->setDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    d.btnCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(project_->ProjectData->GetPrintProjectData());
    EXPECT_FALSE(project_->Settings->GetCompactPrintout());
    EXPECT_EQ(project_->ProjectData->GetReportStartPage(), 2);
    EXPECT_EQ(project_->ProjectData->GetReportDateMode(), 2002);
    EXPECT_DOUBLE_EQ(project_->ProjectData->GetProjectDate(), 45000);
}

// The spin box range is 1 to 9999: stored values outside it are shown clamped, stored clamped
// after OK, and values set later are clamped the same way.
TEST_F(PrintPreviewOptionsTest, StartPageStaysWithinOneToNineThousandNineHundredNinetyNine) {
    struct TRow {
        int32_t Stored, Shown;
    };
    for (const TRow& row : {TRow{0, 1}, TRow{-5, 1}, TRow{1, 1}, TRow{9999, 9999}, TRow{12000, 9999}}) {
        Store(false, false, row.Stored, 2001, 45000);
        TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
        EXPECT_EQ(d.edStartPage->value(), row.Shown) << row.Stored;
        d.btnOk->click();
        EXPECT_EQ(project_->ProjectData->GetReportStartPage(), row.Shown) << row.Stored;
    }
    // Built after the loop, so it loads the last stored value, 9999.
    TFormPrintPreviewOptions d(nullptr, project_.get(), Texts());
    d.edStartPage->setValue(0);
    EXPECT_EQ(d.edStartPage->value(), 1);
    d.edStartPage->setValue(100000);
    EXPECT_EQ(d.edStartPage->value(), 9999);
}

} // namespace
