#pragma once
// What a numeric input field makes of a typed text. A decimal field takes "." and "," alike as
// its decimal separator, whatever the locale; a whole-number field takes digits only. A minus
// is taken only as the first character of a field with a sign. Anything else is refused with a
// reason, never dropped: the text as typed either is (the start of) one number or is refused.
// A number is refused as not finite also when the form it is stored in (the value times the
// field's scale, e.g. kNm typed and Nmm stored) is not finite.

#include <string>
#include <string_view>

struct TNumberField {
    bool Decimal = false;   // decimals allowed (else whole numbers)
    bool Signed = false;    // a leading minus allowed
    double StoredScale = 1; // the factor from the typed unit to the stored one
};

enum class TNumberRefusal {
    None,
    Separator,       // a decimal separator in a whole-number field
    SecondSeparator, // a second decimal separator
    Sign,            // a minus in a field without sign, or not in front
    Character,       // a letter, an exponent, a blank or any other character
    NotFinite,       // the digits make no finite number (overflow), underflow to 0, or the
                     // stored (scaled) value is not finite
};

struct TNumberInput {
    TNumberRefusal Refusal = TNumberRefusal::None;
    // A number as it stands: false for "", "-", "." and "-," (acceptable while typing; the
    // value is then 0).
    bool Complete = false;
    double Value = 0;

    bool Accepted() const { return Refusal == TNumberRefusal::None; }
};

TNumberInput ParseNumberInput(const TNumberField& field, std::u16string_view text);

// The characters a field takes, for its hint: "0 1 2 … 9" for a whole-number field, with
// "12.5 = 12,5" added for a decimal one and a leading "-" for a signed one. Language-neutral,
// so the caller puts it after a language text.
std::u16string NumberFieldTakes(const TNumberField& field);
