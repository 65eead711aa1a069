#include "platform/win/NumberInput.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A number written with the separator the field does not show between groups of three digits
// ("1,000", "1,000,000", "1,000.5" where the field shows "12.5"), split into its parts; false
// for any other text. The group in front holds a digit other than 0 ("0,500" is a half to
// everyone); behind the groups may follow the field's own separator and decimals.
struct TGroupedNumber {
    bool Minus = false;
    std::u16string Front;                    // the digits in front of the first group separator
    std::vector<std::u16string_view> Groups; // the groups of three digits
    bool Separator = false;                  // the field's own separator behind the groups
    std::u16string_view Decimals;            // the digits behind it
};

bool SplitGroupedNumber(const TNumberField& field, std::u16string_view text, TGroupedNumber& number) {
    if (!field.Decimal) return false;
    const char16_t group = field.Separator == u',' ? u'.' : u',';
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    if (i < text.size() && text[i] == u'-') {
        if (!field.Signed) return false;
        number.Minus = true;
        ++i;
    }
    bool nonZero = false;
    while (i < text.size() && isDigit(text[i])) {
        nonZero = nonZero || text[i] != u'0';
        number.Front.push_back(text[i++]);
    }
    if (!nonZero) return false;
    while (i < text.size() && text[i] == group) {
        const size_t start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i - start != 3) return false;
        number.Groups.push_back(text.substr(start, 3));
    }
    if (number.Groups.empty()) return false;
    if (i < text.size() && text[i] == field.Separator) {
        number.Separator = true;
        const size_t start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        number.Decimals = text.substr(start, i - start);
    }
    return i == text.size();
}

} // namespace

TNumberInput ParseNumberInput(const TNumberField& field, std::u16string_view text) {
    // "1,000" or "1,000,000.5" where the field shows "12.5": a grouped number to some engineers,
    // and where it has one group only a decimal to others.
    if (TGroupedNumber grouped; SplitGroupedNumber(field, text, grouped)) return {TNumberRefusal::Grouping};
    TNumberInput result;
    std::string ascii; // the number with '.' as separator, for the conversion
    ascii.reserve(text.size());
    char16_t separator = 0; // the one typed
    bool digits = false;
    bool nonZeroDigit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            nonZeroDigit = nonZeroDigit || c != u'0';
            ascii.push_back(static_cast<char>(c));
        } else if (c == u'.' || c == u',') {
            if (!field.Decimal) return {TNumberRefusal::Separator};
            if (separator) return {TNumberRefusal::SecondSeparator};
            separator = c;
            ascii.push_back('.');
        } else if (c == u'-') {
            if (!field.Signed || i != 0) return {TNumberRefusal::Sign};
            ascii.push_back('-');
        } else {
            return {TNumberRefusal::Character};
        }
    }
    if (!digits) return result; // "", "-", "." or "-.": the start of a number
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    if (*first == '-') ++first; // from_chars takes the minus, but not "-.5"; the sign is put back
    double value = 0;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != last) return {TNumberRefusal::NotFinite};
    // A number whose digits are not all zero that reads as 0 underflowed.
    if (value == 0 && nonZeroDigit) return {TNumberRefusal::NotFinite};
    if (!std::isfinite(value * field.StoredScale)) return {TNumberRefusal::NotFinite};
    result.Complete = true;
    result.Value = ascii.front() == '-' ? -value : value;
    return result;
}

char16_t ShownDecimalSeparator(std::u16string_view localeSeparator) {
    return localeSeparator == u"," ? u',' : u'.';
}

std::u16string NumberHintText(double value, char16_t separator) {
    if (value == 0) value = 0; // no "-0"
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::u16string text;
    if (r.ec != std::errc()) return text;
    for (const char* c = buffer; c != r.ptr; ++c)
        text.push_back(*c == '.' ? separator : static_cast<char16_t>(*c));
    return text;
}

namespace {

std::u16string WithUnit(std::u16string text, std::u16string_view unit) {
    if (!text.empty() && !unit.empty()) {
        text += u' ';
        text += unit;
    }
    return text;
}

// "4 – 500", "≥ 0" or "≤ 2000"; empty without limits.
std::u16string RangeText(const TNumberLimits& limits, char16_t separator) {
    if (limits.CheckMin && limits.CheckMax)
        return NumberHintText(limits.Min, separator) + u" – " + NumberHintText(limits.Max, separator);
    if (limits.CheckMin) return u"≥ " + NumberHintText(limits.Min, separator);
    if (limits.CheckMax) return u"≤ " + NumberHintText(limits.Max, separator);
    return {};
}

bool Inside(const TNumberLimits& limits, double value) {
    return !(limits.CheckMin && value < limits.Min) && !(limits.CheckMax && value > limits.Max);
}

} // namespace

std::u16string NumberFieldExample(const TNumberField& field, const TNumberLimits& limits, char16_t separator,
                                  std::u16string_view unit) {
    const std::u16string range = WithUnit(RangeText(limits, separator), unit);
    std::u16string example;
    if (field.Decimal || range.empty()) {
        const double value = (field.Decimal ? 12.5 : 12) * (field.Signed ? -1 : 1);
        if (Inside(limits, value)) example = WithUnit(NumberHintText(value, separator), unit);
    }
    if (range.empty()) return example;
    if (example.empty()) return range;
    return example + u"  (" + range + u")";
}

std::u16string NumberCutNote(std::u16string_view typed, std::u16string_view kept, const TNumberLimits& limits,
                             char16_t separator, std::u16string_view unit) {
    std::u16string note(typed);
    note += u" → ";
    note += WithUnit(std::u16string(kept), unit);
    const std::u16string range = WithUnit(RangeText(limits, separator), unit);
    if (!range.empty()) note += u"  (" + range + u")";
    return note;
}

TNumberReadings NumberGroupingReadings(const TNumberField& field, std::u16string_view text,
                                       std::u16string_view unit) {
    TNumberReadings readings;
    TGroupedNumber number;
    if (!SplitGroupedNumber(field, text, number)) return readings;
    // A grouped number holds one to three digits in front of its first group: "1234,567" is
    // refused for its separator, but it is no grouped number and has no reading.
    if (number.Front.size() > 3) return readings;
    std::u16string grouped = number.Minus ? u"-" : u"";
    grouped += number.Front;
    for (const std::u16string_view group : number.Groups) grouped += group;
    if (!number.Decimals.empty()) {
        grouped += field.Separator;
        grouped += number.Decimals;
    }
    readings.Grouped = WithUnit(std::move(grouped), unit);
    // Only a single group without decimals is also a decimal number ("1,000" is 1.000 to some).
    if (number.Groups.size() == 1 && !number.Separator) {
        std::u16string decimal = number.Minus ? u"-" : u"";
        decimal += number.Front;
        decimal += field.Separator;
        decimal += number.Groups.front();
        readings.Decimal = WithUnit(std::move(decimal), unit);
    }
    return readings;
}

std::u16string NumberResolutionNote(std::u16string_view typed, std::u16string_view kept, double step,
                                    char16_t separator, std::u16string_view unit,
                                    std::u16string_view stepWord) {
    std::u16string note(typed);
    note += u" → ";
    note += WithUnit(std::u16string(kept), unit);
    std::u16string reason(stepWord);
    if (!reason.empty()) reason += u' ';
    reason += WithUnit(NumberHintText(step, separator), unit);
    note += u"  (" + reason + u")";
    return note;
}
