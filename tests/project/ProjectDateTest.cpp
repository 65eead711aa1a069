// Project dates as calendar dates.

#include "project/ProjectDate.h"

#include "dataobjects/UniErrors.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Calendar days, whatever the time zone: across a daylight-saving change a day stays a day.
TEST(ProjectDate, ProjectDatesCountCalendarDays) {
    const TScopedTimeZone berlin("Europe/Berlin");
    struct Row {
        TProjectCalendarDate date;
        double days;
    };
    const Row rows[] = {
        {{1899, 12, 30, 0}, 0},
        {{1900, 1, 1, 0}, 2},
        {{2025, 1, 13, 30 * 60000}, 45670 + 30.0 / 1440},
        {{2025, 7, 15, 30 * 60000}, 45853 + 30.0 / 1440},                // summer time
        {{2025, 3, 30, 2 * 3600000 + 30 * 60000}, 45746 + 150.0 / 1440}, // the hour that is skipped
        {{2025, 10, 26, 0}, 45956},
        {{2024, 2, 29, 12 * 3600000}, 45351.5},
        // Before 30 December 1899 the whole days count back, the time of day forward.
        {{1899, 12, 29, 18 * 3600000}, -1.75},
        {{1899, 12, 29, 6 * 3600000}, -1.25},
        {{1800, 1, 1, 12 * 3600000}, -36522.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.date.Year) + "-" + std::to_string(r.date.Month) + "-" +
                     std::to_string(r.date.Day));
        EXPECT_DOUBLE_EQ(ProjectDateDays(r.date), r.days);
        EXPECT_EQ(ProjectCalendarDate(r.days), r.date);
    }
    // A day count that is no date reads as day 0.
    EXPECT_EQ(ProjectCalendarDate(std::nan("")), (TProjectCalendarDate{}));
}

// The date the picker shows is the date the report prints, on either side of 30 December 1899.
TEST(ProjectDate, TheReportPrintsThePickersDate) {
    const TUniFormatSettings kept = UniFormatSettings;
    UniFormatSettings = TUniFormatSettings{};
    struct Row {
        TProjectCalendarDate date;
        const char* printed;
    } rows[] = {
        {{1899, 12, 29, 6 * 3600000}, "29.12.1899 06:00:00"},
        {{1899, 12, 28, 18 * 3600000}, "28.12.1899 18:00:00"},
        {{1899, 12, 29, 23 * 3600000 + 59 * 60000 + 59000}, "29.12.1899 23:59:59"},
        {{1899, 12, 30, 6 * 3600000}, "30.12.1899 06:00:00"},
        {{1899, 12, 31, 12 * 3600000}, "31.12.1899 12:00:00"},
        {{1753, 1, 1, 60000}, "01.01.1753 00:01:00"},
        {{2025, 1, 13, 30 * 60000}, "13.01.2025 00:30:00"},
    };
    for (const Row& r : rows) {
        const double days = ProjectDateDays(r.date);
        EXPECT_EQ(UniFormatDateTime(days), r.printed) << days;
        EXPECT_EQ(ProjectCalendarDate(days), r.date) << days;
    }
    // A count between -1 and 0 is a time of 30 December 1899, as the same count above 0.
    EXPECT_EQ(ProjectCalendarDate(-0.25), (TProjectCalendarDate{1899, 12, 30, 6 * 3600000}));
    EXPECT_EQ(UniFormatDateTime(-0.25), "30.12.1899 06:00:00");
    UniFormatSettings = kept;
}

} // namespace
