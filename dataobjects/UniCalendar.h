#pragma once
// The store's calendar: day counts (days since 30 December 1899, the time of day as the fraction)
// as calendar dates of the proleptic Gregorian calendar, and back. For a negative count the whole
// days count back from 30 December 1899 while the fraction still counts forward from that day's
// midnight, as the files keep them: -1.25 is 29 December 1899, 06:00, and -0.25 is 30 December
// 1899, 06:00 like 0.25. Every conversion between day counts and dates goes through here.

#include <cstdint>

struct TUniCalendarTime {
    int32_t Year = 1899, Month = 12, Day = 30;
    int64_t MsOfDay = 0; // milliseconds since the day's midnight
    bool operator==(const TUniCalendarTime&) const = default;
};

// Day counts of 1 January 0001 and 31 December 9999, the calendar's range.
inline constexpr double UniFirstDay = -693593.0;
inline constexpr double UniLastDay = 2958465.0;

// The date and time of a day count, rounded to the millisecond (a time that rounds to midnight
// is the next day's). False, with date untouched, for a count that is not a number or lies
// outside the calendar's range.
bool UniDayCountToCalendar(double days, TUniCalendarTime& date);
// The day count of a date and time of day.
double UniCalendarToDayCount(const TUniCalendarTime& date);
