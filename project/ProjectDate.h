#pragma once
// Project dates: day counts since 30 December 1899 with the time of the day as the fraction, read
// as calendar dates.

#include <cstdint>

// A project date as the picker shows it: a calendar day and the time of that day.
struct TProjectCalendarDate {
    int32_t Year = 1899, Month = 12, Day = 30;
    int64_t MsOfDay = 0; // milliseconds since the day's midnight
    bool operator==(const TProjectCalendarDate&) const = default;
};
// The day count of a calendar date: whole calendar days since 30 December 1899 plus the
// fraction of the day. Counted in days, not in elapsed time, so a daylight-saving change
// between two dates moves neither.
double ProjectDateDays(const TProjectCalendarDate& date);
// The calendar date of a day count (a non-finite or far count reads as day 0).
TProjectCalendarDate ProjectCalendarDate(double days);
