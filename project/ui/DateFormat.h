#pragma once
// The display format of the program's date pickers: the short date format the report prints a
// date in (the store's format settings), written as a Qt date format.

#include <QString>

#include <string>

// A short date pattern of the store's format settings (d, dd, m, mm, yy, yyyy and '/' for the date
// separator, any other character but a quote literal) as a Qt date format.
QString QtDateFormat(const std::string& pattern, char dateSeparator);
// The store's current short date format (UniFormatSettings) as a Qt date format.
QString ShortDateDisplayFormat();
