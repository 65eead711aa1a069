#include "dataobjects/UniCalendar.h"

#include <cmath>
#include <cstdlib>

namespace {

// Days from 1 March of year 0 of the proleptic Gregorian calendar, and back. The calendar repeats
// every 400 years; its eras, centuries and four-year cycles are counted in days.
constexpr int64_t kDaysPerEra = 400 * 365 + 97;
constexpr int64_t kDaysPerCentury = 100 * 365 + 24;
constexpr int64_t kDaysPerFourYears = 4 * 365 + 1;

constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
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

constexpr int64_t kDayZero = DaysFromCivil(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

} // namespace

bool UniDayCountToCalendar(double days, TUniCalendarTime& date) {
    if (!std::isfinite(days) || days < UniFirstDay || days >= UniLastDay + 1) return false;
    // Whole days towards zero; the time of day is the fraction's size, whatever the sign.
    const int64_t ms = std::llround(days * static_cast<double>(kMsPerDay));
    CivilFromDays(ms / kMsPerDay + kDayZero, date.Year, date.Month, date.Day);
    date.MsOfDay = std::llabs(ms % kMsPerDay);
    return true;
}

double UniCalendarToDayCount(const TUniCalendarTime& date) {
    const int64_t days = DaysFromCivil(date.Year, date.Month, date.Day) - kDayZero;
    const double time = static_cast<double>(date.MsOfDay) / static_cast<double>(kMsPerDay);
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}
