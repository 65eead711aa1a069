#include "platform/win/NumberInput.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

TNumberInput ParseNumberInput(const TNumberField& field, std::u16string_view text) {
    TNumberInput result;
    std::string ascii; // the number with '.' as separator, for the conversion
    ascii.reserve(text.size());
    char16_t separator = 0; // the one typed
    bool digits = false;
    bool nonZeroDigit = false;
    bool nonZeroInFront = false; // a digit other than 0 in front of the separator
    size_t decimals = 0;         // digits behind the separator
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            nonZeroDigit = nonZeroDigit || c != u'0';
            if (separator)
                ++decimals;
            else
                nonZeroInFront = nonZeroInFront || c != u'0';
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
    // "1.000" where the field shows "1,5": one thousand or one, depending on who typed it. A
    // group never follows a lone 0 ("0.500" is a half to everyone).
    if (separator && separator != field.Separator && decimals == 3 && nonZeroInFront)
        return {TNumberRefusal::Grouping};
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
    for (const char16_t c : text) {
        const bool separator = c == u'.' || c == u',';
        if (!separator) readings.Grouped.push_back(c);
        readings.Decimal.push_back(separator ? field.Separator : c);
    }
    readings.Grouped = WithUnit(std::move(readings.Grouped), unit);
    readings.Decimal = WithUnit(std::move(readings.Decimal), unit);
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
