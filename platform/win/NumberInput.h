#pragma once
// What a numeric input field makes of a typed text. A decimal field takes "." and "," alike as
// its decimal separator, whatever the locale; a whole-number field takes digits only. A minus
// is taken only as the first character of a field with a sign. Anything else is refused with a
// reason, never dropped: the text as typed either is (the start of) one number or is refused.
// A number is refused as not finite also when the form it is stored in (the value times the
// field's scale, e.g. kNm typed and Nmm stored) is not finite.
// Since both separators are taken, the one the field does not show, followed by exactly three
// digits behind a number that is not 0 ("1.000" or "12.500" where the field shows "12,5"), is a
// grouped thousand to some engineers and a decimal to others: it is refused, so that neither is
// stored for the other. Longer grouped numbers ("1.000.000", "1.000,5") are refused alike.

#include <string>
#include <string_view>

struct TNumberField {
    bool Decimal = false;      // decimals allowed (else whole numbers)
    bool Signed = false;       // a leading minus allowed
    double StoredScale = 1;    // the factor from the typed unit to the stored one
    char16_t Separator = u'.'; // the decimal separator the field shows (ShownDecimalSeparator)
};

enum class TNumberRefusal {
    None,
    Separator,       // a decimal separator in a whole-number field
    SecondSeparator, // a second decimal separator
    Sign,            // a minus in a field without sign, or not in front
    Character,       // a letter, an exponent, a blank or any other character
    NotFinite,       // the digits make no finite number (overflow), underflow to 0, or the
                     // stored (scaled) value is not finite
    Grouping,        // the separator the field does not show between groups of three digits:
                     // a grouped number, or a decimal, depending on who typed it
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

// The decimal separator the program writes, shows and reads back under a locale whose decimal
// separator is the given text (Qt's or the C library's): the locale's own when it is "." or ",",
// else the point. The program's numbers go where only these two are sure to be written and read
// back alike: the fields' parser, the report's and the drawing's 8-bit texts and fonts. A locale
// whose separator is another character (U+066B in ar_EG and fa_IR) gets the point.
char16_t ShownDecimalSeparator(std::u16string_view localeSeparator);

// What a text refused as grouped may mean, each written as the field takes it: the whole number
// without its group separators, and, for a single group without decimals, the number with the
// field's own separator ("1000" and "1,000" for "1.000" where the field shows "12,5"; "1000000"
// alone for "1.000.000", "1000,5" alone for "1.000,5"); each with the unit. Both are empty for a
// text that is no grouped number, also for one refused as grouped that holds more than three
// digits in front of its first group ("1234.567" where the field shows "12,5").
struct TNumberReadings {
    std::u16string Grouped;
    std::u16string Decimal; // empty where the text has no decimal reading
};
TNumberReadings NumberGroupingReadings(const TNumberField& field, std::u16string_view text,
                                       std::u16string_view unit);

// A field's switched-on limits.
struct TNumberLimits {
    bool CheckMin = false;
    double Min = 0;
    bool CheckMax = false;
    double Max = 0;
};

// A number as a hint writes it: its shortest exact form, with the given decimal separator
// ("4", "2000", "-12,5").
std::u16string NumberHintText(double value, char16_t separator);

// What a refused field's hint says after the language's "Input invalid": an example of a number
// the field takes, written as the field takes it, and the field's limits, each with the unit.
// A decimal field shows the example with the separator ("12,5 kN", "-12,5 kN" where a sign is
// taken); a whole-number field with limits shows the limits alone ("4 – 500 mm"); both
// together read "-12,5 mm  (-1000 – 1000 mm)". An example outside the limits is left out.
// Language-neutral: numbers, separators and the unit only.
std::u16string NumberFieldExample(const TNumberField& field, const TNumberLimits& limits, char16_t separator,
                                  std::u16string_view unit);

// The note of a value cut to a limit: the typed and the kept value as the field shows them, the
// unit and the limits ("0 → 4 mm  (4 – 500 mm)").
std::u16string NumberCutNote(std::u16string_view typed, std::u16string_view kept, const TNumberLimits& limits,
                             char16_t separator, std::u16string_view unit);

// The note of a value the field's resolution turned into another number, in the form of a cut
// one: the typed and the kept value as the field shows them, the unit and the step the field
// keeps, after the language's word for it ("0,0004 → 0,000 kN  (precision 0,001 kN)").
std::u16string NumberResolutionNote(std::u16string_view typed, std::u16string_view kept, double step,
                                    char16_t separator, std::u16string_view unit,
                                    std::u16string_view stepWord);
