/*
 * Converts between calendar dates and day counts by delegating both ways to the store's calendar
 * functions.
 */
#include "project/ProjectDate.h"

double ProjectDateDays(const TProjectCalendarDate& date) {
    return UniCalendarToDayCount(date);
}

TProjectCalendarDate ProjectCalendarDate(double days) {
    TProjectCalendarDate date;
    UniDayCountToCalendar(days, date);
    return date;
}
