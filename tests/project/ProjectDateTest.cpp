// Project dates as calendar dates.

#include "project/ProjectDate.h"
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
        {{1899, 12, 29, 18 * 3600000}, -0.25},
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

} // namespace
