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
