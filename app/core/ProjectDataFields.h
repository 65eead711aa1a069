#pragma once
// The project-data page's fields: which control shows which project parameter, and storing an
// edited value only when it differs from the stored one.

#include <array>
#include <cstdint>
#include <string>

#include "project/Datenformat.h"

struct TProjectTextField {
    const char* Control; // the edit's or memo's object name
    int32_t Id;          // the project parameter
    std::u16string (TProjektParameter::*Get)() const;
    bool (TProjektParameter::*Set)(const std::u16string&);
};

// The seventeen text fields in the page's order.
extern const std::array<TProjectTextField, 17> kProjectTextFields;
// The date picker and its parameter (3025).
inline constexpr const char* kProjectDateControl = "dtpAufstellerDatum";

// The field of a control name; nullptr for none.
const TProjectTextField* FindProjectTextField(const std::string& control);

// Stores the text when it differs from the stored one; true when the stored value changed.
bool StoreProjectText(TProjektParameter& project, const TProjectTextField& field, const std::u16string& text);
// The same for the project date (day count since 30 December 1899).
bool StoreProjectDate(TProjektParameter& project, double date);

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
