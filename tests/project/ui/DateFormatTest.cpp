// The date pickers' display format follows the short date format the report prints dates in.

#include "project/ui/DateFormat.h"

#include "dataobjects/UniErrors.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the store's format settings after a test that changes them.
class DateFormat : public ::testing::Test {
protected:
    void TearDown() override { UniFormatSettings = saved_; }

private:
    TUniFormatSettings saved_ = UniFormatSettings;
};

} // namespace

// A picker with the converted format writes a date exactly as the store's date formatting does.
TEST_F(DateFormat, APickerWritesTheDateAsTheReportPrintsIt) {
    const struct Row {
        const char* pattern;
        char separator;
        QDate date;
    } rows[] = {
        {"dd/mm/yyyy", '.', {2025, 1, 14}}, {"d/m/yy", '-', {2009, 3, 5}},
        {"yyyy/mm/dd", '/', {2025, 11, 2}}, {"mm/dd/yyyy", '/', {1999, 12, 31}},
        {"dd.mm.yyyy", '.', {2024, 2, 29}}, {"d/m/yyyy (x)", '.', {2030, 7, 4}},
        {"dd/mm/y", ' ', {2001, 10, 9}},    {"dddd/mmm/yyyy", '.', {2025, 6, 7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern);
        UniFormatSettings.ShortDateFormat = r.pattern;
        UniFormatSettings.DateSeparator = r.separator;
        const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(r.date));
        EXPECT_EQ(r.date.toString(ShortDateDisplayFormat()).toStdString(), UniFormatDate(days));
    }
}

TEST_F(DateFormat, TheProgramsOwnSettingsGiveDayMonthYearWithDots) {
    EXPECT_EQ(QDate(2025, 1, 14).toString(ShortDateDisplayFormat()), QStringLiteral("14.01.2025"));
}
