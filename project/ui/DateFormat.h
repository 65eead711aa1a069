#pragma once
// The program's date pickers: their display format (the short date format the report prints a
// date in, from the store's format settings, written as a Qt date format) and the project dates
// they show.

#include <QDateTime>
#include <QString>

#include <string>

// A short date pattern of the store's format settings (d, dd, m, mm, yy, yyyy and '/' for the date
// separator, any other character but a quote literal) as a Qt date format.
QString QtDateFormat(const std::string& pattern, char dateSeparator);
// The store's current short date format (UniFormatSettings) as a Qt date format.
QString ShortDateDisplayFormat();

// A project date (day count since 30 December 1899) as a picker shows it, counted in calendar
// days (a non-finite or far count reads as day 0), and back.
QDateTime DateTimeFromDays(double days);
double DaysFromDateTime(const QDateTime& value);
