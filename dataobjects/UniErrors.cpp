/*
 * Holds the store's global switches and format settings, and turns values and failures into texts.
 * UniNow gives the local time as a day count plus a day fraction, unless UniNowFunction replaces
 * it. Failures reach the UniOnError handler through UniReportError, or are thrown, as the
 * *AsMessages switches choose. Numbers are formatted under the C locale by UniFormat and only then
 * get the user's decimal separator. Dates and times are decoded to civil fields and expanded
 * through the patterns in UniFormatSettings.
 */
#include "dataobjects/UniErrors.h"

#include "dataobjects/UniCalendar.h"
#include "platform/win/FailureLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <locale.h>
#include <vector>

bool UniErrorsAsMessages = true;
bool UniIndexErrorsAsMessages = true;
bool UniRangeErrorsAsMessages = true;
uint8_t UniPackMode = 1;
uint8_t UniUserLevel = 8;
bool UniSkipObsoleteKinds = false;
TUniOnError UniOnError;
TUniFormatSettings UniFormatSettings;
std::function<double()> UniNowFunction;

double UniNow() {
    // A set UniNowFunction replaces the clock completely, so the time can be fixed from outside.
    if (UniNowFunction) return UniNowFunction();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    // The local civil date's day count, then the time of day.
    const double days = UniCalendarToDayCount({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0});
    const double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
    // The time of day becomes a fraction of a day: 18:00:00 gives 64800 seconds, so 0.75 is added
    // to the day count.
    return days + secs / 86400.0;
}

int32_t UniReportError(const std::string& text, TUniMsgDlgType type, TUniMsgDlgButtons buttons,
                       int32_t helpContext) {
    // With no handler installed nothing is shown and the answer is 0, the same as a report that
    // failed.
    if (!UniOnError) return 0;
    try {
        return UniOnError(text, type, buttons, helpContext);
    } catch (...) {
        // The report could not be shown: it is kept in the failure log, with the reason.
        Win::LogFailure("Error report not shown (" + Win::HandledExceptionText() + "): " + text);
        return 0;
    }
}

namespace {
// Switches the calling thread to the C locale while it lives. The program's texts never take
// the decimal comma of the process locale (the window toolkit sets that from the environment
// at start); the user's separator is put in afterwards, by UniWithDecimalSeparator.
class TCLocaleScope {
public:
    TCLocaleScope() {
        // The C locale object is created once per process and shared by every thread. If newlocale
        // fails, previous_ stays null, so neither the constructor nor the destructor switches
        // anything.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (c != static_cast<locale_t>(nullptr)) previous_ = uselocale(c);
    }
    ~TCLocaleScope() {
        if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
    }
    TCLocaleScope(const TCLocaleScope&) = delete;
    TCLocaleScope& operator=(const TCLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};
} // namespace

std::string UniFormat(const char* format, ...) {
    const TCLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The length is measured on a copy, because a va_list can be read only once. A format error
    // (negative n) gives an empty string.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The buffer size is out.size() + 1 so that the terminator vsnprintf writes fits after the
    // text.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

bool UniIndexOutOfRange(int64_t index, int64_t maximum) {
    const std::string text = UniFormat(UniText::Index, static_cast<int>(index), static_cast<int>(maximum));
    // With messages on, the report is shown and the answer is false; otherwise the caller gets an
    // EUniListIndexError.
    if (UniIndexErrorsAsMessages) {
        UniReportError(text, umtError, UniButtonOK, 0);
        return false;
    }
    throw EUniListIndexError(text);
}

bool UniCheckSaveVersion(int32_t& version) {
    // Version 0 stands for 16 and is written back to the caller. Only 15 and 16 pass; any other
    // value goes to UniFail.
    if (version == 0) version = 16;
    if (version == 15 || version == 16) return true;
    return UniFail<EUniListWriteError>(UniErrorsAsMessages, UniFormat(UniText::SaveVersion, version));
}

namespace {
std::string FormatByDisplayKind(uint8_t displayKind, double value) {
    // Kind 1 is a date, 2 a time, 3 a date and time; any other kind shows the number with 3
    // decimals.
    switch (displayKind) {
    case 1:
        return UniFormatDate(value);
    case 2:
        return UniFormatTime(value);
    case 3:
        return UniFormatDateTime(value);
    default:
        return UniFormatFixed(value, 3);
    }
}
} // namespace

bool UniCheckMinimum(uint8_t displayKind, double newValue, double minimum) {
    // A value out of range always answers false. The switch only decides whether a warning is
    // shown, and nothing is thrown.
    if (newValue >= minimum) return true;
    if (UniRangeErrorsAsMessages)
        UniReportError(UniFormat(UniText::BelowMinimum, FormatByDisplayKind(displayKind, newValue).c_str(),
                                 FormatByDisplayKind(displayKind, minimum).c_str()),
                       umtWarning, UniButtonOK, 0);
    return false;
}

bool UniCheckMaximum(uint8_t displayKind, double newValue, double maximum) {
    if (newValue <= maximum) return true;
    if (UniRangeErrorsAsMessages)
        UniReportError(UniFormat(UniText::AboveMaximum, FormatByDisplayKind(displayKind, newValue).c_str(),
                                 FormatByDisplayKind(displayKind, maximum).c_str()),
                       umtWarning, UniButtonOK, 0);
    return false;
}

bool UniHasRight(uint8_t bit, int32_t rights) {
    if (bit > 31) return false;
    // Bit 7 ignores the user level; any other bit also needs bit <= UniUserLevel. With level 8 and
    // rights 0x200 (bit 9), the answer is false. The bit > 31 guard keeps the shift in range.
    return (bit == 7 || bit <= UniUserLevel) && ((static_cast<uint32_t>(rights) >> bit) & 1u);
}

std::string UniWithDecimalSeparator(std::string text) {
    // Every '.' is replaced, including dots that are literal text rather than a decimal point.
    for (auto& c : text)
        if (c == '.') c = UniFormatSettings.DecimalSeparator;
    return text;
}

std::string UniFormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    return UniWithDecimalSeparator(UniFormat("%.*f", decimals, value));
}

std::string UniFormatGeneral(double value, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    // Round to `digits` significant digits and find the decimal exponent of the result.
    std::string sci = UniFormat("%.*e", digits - 1, value); // d.ddddE±xx
    const size_t ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string mantissa = sci.substr(0, ePos);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string allDigits;
    for (char c : mantissa)
        if (c != '.') allDigits += c;
    while (allDigits.size() > 1 && allDigits.back() == '0') allDigits.pop_back();
    std::string out;
    if (exponent >= -4 && exponent < digits) {
        if (exponent < 0) {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + allDigits;
        } else if (static_cast<int>(allDigits.size()) <= exponent + 1) {
            out = allDigits +
                  std::string(static_cast<size_t>(exponent + 1 - static_cast<int>(allDigits.size())), '0');
        } else {
            out = allDigits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                  allDigits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        out = allDigits.substr(0, 1);
        if (allDigits.size() > 1) out += "." + allDigits.substr(1);
        out += "E" + std::to_string(exponent);
    }
    out = UniWithDecimalSeparator(out);
    return negative ? "-" + out : out;
}

namespace {
struct TCivil {
    int Year, Month, Day, Hour, Minute, Second;
};

// A value outside the calendar (or not a number at all, as a damaged file may hold) decodes
// to the zero date and time instead of a date computed from an overflowing day number.
TCivil Decode(double dateTime) {
    TUniCalendarTime date;
    if (!UniDayCountToCalendar(dateTime, date)) return TCivil{};
    TCivil civil{};
    civil.Day = date.Day;
    civil.Month = date.Month;
    civil.Year = date.Year;
    // Milliseconds round to the nearest second. The clamp keeps 23:59:59.6 from turning into hour
    // 24.
    int64_t secs = (date.MsOfDay + 500) / 1000;
    if (secs >= 86400) secs = 86399;
    civil.Hour = static_cast<int>(secs / 3600);
    civil.Minute = static_cast<int>(secs / 60 % 60);
    civil.Second = static_cast<int>(secs % 60);
    return civil;
}

// Expands d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, '/' and ':' of a format pattern.
std::string Expand(const std::string& pattern, const TCivil& c) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        // Letters compare without case, and a run of the same letter is handled as one field.
        const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t run = 1;
        while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) == ch)
            ++run;
        auto two = [&](int v, bool pad) { out += pad ? UniFormat("%02d", v) : std::to_string(v); };
        switch (ch) {
        case 'd':
            two(c.Day, run >= 2);
            break;
        case 'm':
            two(c.Month, run >= 2);
            break;
        case 'y':
            // "yy" and "yyy" give the last two digits of the year; four or more y's give the year
            // with four digits.
            out += run >= 4 ? UniFormat("%04d", c.Year) : UniFormat("%02d", c.Year % 100);
            break;
        case 'h':
            two(c.Hour, run >= 2);
            break;
        case 'n':
            two(c.Minute, run >= 2);
            break;
        case 's':
            two(c.Second, run >= 2);
            break;
        case '/':
            out += std::string(run, UniFormatSettings.DateSeparator);
            break;
        case ':':
            out += std::string(run, UniFormatSettings.TimeSeparator);
            break;
        default:
            // Any other character run is copied unchanged. Runs longer than two of d, m, h, n or s
            // still print as a two-digit field.
            out += pattern.substr(i, run);
            break;
        }
        i += run;
    }
    return out;
}
} // namespace

std::string UniFormatDate(double dateTime) {
    return Expand(UniFormatSettings.ShortDateFormat, Decode(dateTime));
}
std::string UniFormatTime(double dateTime) {
    return Expand(UniFormatSettings.LongTimeFormat, Decode(dateTime));
}
std::string UniFormatDateTime(double dateTime) {
    const TCivil c = Decode(dateTime);
    std::string out = Expand(UniFormatSettings.ShortDateFormat, c);
    // At exactly midnight only the date is shown.
    if (c.Hour != 0 || c.Minute != 0 || c.Second != 0)
        out += " " + Expand(UniFormatSettings.LongTimeFormat, c);
    return out;
}
