#include "project/ProjectDate.h"

#include <cmath>

namespace {

// Days from 1 March of year 0 of the proleptic Gregorian calendar, and back. The calendar repeats
// every 400 years; its eras, centuries and four-year cycles are counted in days.
constexpr int64_t kDaysPerEra = 400 * 365 + 97;
constexpr int64_t kDaysPerCentury = 100 * 365 + 24;
constexpr int64_t kDaysPerFourYears = 4 * 365 + 1;

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * kDaysPerEra + doe;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
    const int64_t era = (z >= 0 ? z : z - (kDaysPerEra - 1)) / kDaysPerEra;
    const int64_t doe = z - era * kDaysPerEra;
    const int64_t yoe =
        (doe - doe / (kDaysPerFourYears - 1) + doe / kDaysPerCentury - doe / (kDaysPerEra - 1)) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

const int64_t kDayZero = DaysFromCivil(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

double ProjectDateDays(const TProjectCalendarDate& date) {
    const int64_t days = DaysFromCivil(date.Year, date.Month, date.Day) - kDayZero;
    return static_cast<double>(days) + static_cast<double>(date.MsOfDay) / kMsPerDay;
}

TProjectCalendarDate ProjectCalendarDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) days = 0;
    double whole = std::floor(days);
    int64_t ms = std::llround((days - whole) * kMsPerDay);
    if (ms >= static_cast<int64_t>(kMsPerDay)) { // rounded up into the next day
        whole += 1;
        ms = 0;
    }
    TProjectCalendarDate date;
    CivilFromDays(static_cast<int64_t>(whole) + kDayZero, date.Year, date.Month, date.Day);
    date.MsOfDay = ms;
    return date;
}
