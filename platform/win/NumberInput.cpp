#include "platform/win/NumberInput.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

TNumberInput ParseNumberInput(const TNumberField& field, std::u16string_view text) {
    TNumberInput result;
    std::string ascii; // the number with '.' as separator, for the conversion
    ascii.reserve(text.size());
    bool separator = false;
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
            separator = true;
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

std::u16string NumberFieldTakes(const TNumberField& field) {
    std::u16string takes = field.Signed ? u"-0 1 2 \u2026 9" : u"0 1 2 \u2026 9";
    if (field.Decimal) takes += field.Signed ? u"  -12.5 = -12,5" : u"  12.5 = 12,5";
    return takes;
}
