#pragma once
// Project dates: day counts since 30 December 1899 with the time of the day as the fraction, read
// as calendar dates by the store's calendar (dataobjects/UniCalendar.h), as the report prints them.

#include "dataobjects/UniCalendar.h"

// A project date as the picker shows it: a calendar day and the time of that day.
using TProjectCalendarDate = TUniCalendarTime;
// The day count of a calendar date: whole calendar days since 30 December 1899 plus the time of
// the day (before that day the whole days count back: 29 December 1899, 06:00 is -1.25). Counted
// in days, not in elapsed time, so a daylight-saving change between two dates moves neither.
double ProjectDateDays(const TProjectCalendarDate& date);
// The calendar date of a day count (a non-finite count or one outside the years 1 to 9999 reads
// as day 0).
TProjectCalendarDate ProjectCalendarDate(double days);
