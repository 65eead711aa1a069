/*
 * Implements the report's number and date formats, the check of whether results may be printed,
 * and the template helpers that the fillers call. Each number format turns a value that is not
 * finite into "-". ReportFixed rounds half up on the seven decimal digits of its %.6e text, and
 * ReportTextWithNumber reuses it to rewrite a number inside a language text. The template helpers
 * address report objects by name and do nothing when the context has no report.
 */
#include "report/ReportFill.h"

#include <QString>

#include <cmath>
#include <cstdlib>

#include "dataobjects/UniErrors.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"

// ---- formats ------------------------------------------------------------------------------------

std::u16string ReportAscii(const std::string& text) {
    // Each byte is widened to one UTF-16 unit, so the input is expected to be ASCII, as the
    // formatted numbers here are.
    return std::u16string(text.begin(), text.end());
}

std::u16string ReportInteger(int64_t value) {
    return ReportAscii(std::to_string(value));
}

std::u16string ReportGeneral(double value) {
    if (!std::isfinite(value)) return NotANumberText;
    return ReportAscii(UniFormatGeneral(value, 15));
}

std::u16string ReportFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NotANumberText;
    // Seven significant digits d.dddddd and the decimal exponent.
    const std::string sci = UniFormat("%.6e", std::fabs(value));
    // Takes the first digit and the six after the point; fabs keeps the sign out of the text. For
    // 999.995, "9.999950e+02" gives digits 9999950 and exponent 2.
    std::string digits = sci.substr(0, 1) + sci.substr(2, 6);
    const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    // Magnitudes of ten million or more have more integer digits than the seven kept, so they use
    // the general form.
    if (exponent >= 7) return ReportAscii(UniFormatGeneral(value, 7));
    // Round the digit string half up to the decimals asked for (as decimal digits, so that 1.2345
    // prints 1.235), then place the decimal separator.
    const int kept = exponent + 1 + decimals; // digits before the cut
    std::string whole;                        // the value times 10^decimals, as digits
    // A cut at or before the first digit leaves nothing to keep. Only a cut right before it can
    // round up to 1: 0.005 with 2 decimals gives kept 0 and whole "1", printed 0.01, while 0.004
    // prints 0.00.
    if (kept <= 0) {
        whole = kept == 0 && digits[0] >= '5' ? "1" : "0";
    } else if (kept >= static_cast<int>(digits.size())) {
        // When more digits are wanted than the seven held, zeros are appended: 1234567 with 2
        // decimals gives 123456700.
        whole = digits + std::string(static_cast<size_t>(kept) - digits.size(), '0');
    } else {
        whole = digits.substr(0, static_cast<size_t>(kept));
        // Rounds half up on the first dropped digit, carrying through nines. For 999.995 with 2
        // decimals, whole 99999 becomes 100000 and prints 1000.00.
        if (digits[static_cast<size_t>(kept)] >= '5') {
            int i = kept - 1;
            for (; i >= 0 && whole[static_cast<size_t>(i)] == '9'; --i) whole[static_cast<size_t>(i)] = '0';
            if (i >= 0)
                ++whole[static_cast<size_t>(i)];
            else
                whole.insert(whole.begin(), '1');
        }
    }
    // Pads on the left so that at least one digit stays before the separator: "1" with 2 decimals
    // becomes "001", printed 0.01.
    if (static_cast<int>(whole.size()) <= decimals)
        whole.insert(0, static_cast<size_t>(decimals + 1) - whole.size(), '0');
    std::string text = whole.substr(0, whole.size() - static_cast<size_t>(decimals));
    if (decimals > 0) text += "." + whole.substr(whole.size() - decimals);
    // A sign is added only on a nonzero result, so -0.001 with 2 decimals prints 0.00.
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    return ReportAscii(UniWithDecimalSeparator(value < 0 && !zero ? "-" + text : text));
}

std::u16string ReportTextWithNumber(const std::u16string& text, double value, int decimals) {
    // The number is prepared as the language text may write it, with a point and with a comma; the
    // point form is searched first.
    const std::string point = UniFormat("%.*f", decimals, value);
    std::string comma = point;
    for (char& c : comma)
        if (c == '.') c = ',';
    auto digitOrSeparator = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u','; };
    for (const std::string& written : {point, comma}) {
        const std::u16string w = ReportAscii(written);
        for (size_t at = text.find(w); at != std::u16string::npos; at = text.find(w, at + 1)) {
            const size_t end = at + w.size();
            // A match that touches a digit or separator belongs to a longer number. For 0.3 with 1
            // decimal, "10.3" or "0.35" is skipped and the search goes on.
            if ((at > 0 && digitOrSeparator(text[at - 1])) ||
                (end < text.size() && digitOrSeparator(text[end])))
                continue; // part of another number
            // Only the first standalone match is replaced.
            return text.substr(0, at) + ReportFixed(value, decimals) + text.substr(end);
        }
    }
    return text;
}

std::u16string ReportDate(double dateTime) {
    if (!std::isfinite(dateTime)) return NotANumberText;
    return ReportAscii(UniFormatDate(dateTime));
}

int32_t ReportCeil(double value) {
    if (!std::isfinite(value)) return 0;
    const double c = std::ceil(value);
    // The value is saturated before the cast, since converting a double outside the int32 range is
    // undefined. For example, 2.1 gives 3 and -2.9 gives -2.
    if (c >= 2147483647.0) return 2147483647;
    // Writing -2147483647 - 1 keeps the lowest int32 as an int expression, because the literal
    // 2147483648 alone does not fit an int.
    if (c <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(c);
}

std::u16string FormatTextWithIntegers(const std::u16string& format, const std::vector<int64_t>& values) {
    std::vector<TFormatArg> args;
    for (int64_t v : values) args.push_back(TFormatArg::Of(v));
    std::u16string result;
    // When the placeholders and the values do not match, the format text is returned untouched.
    if (!WideFormat(format, args, result)) return format;
    return result;
}

bool UtilisationPasses(double percent) {
    return quelvo::app::IsAcceptable(percent);
}

// ---- what may be printed ------------------------------------------------------------------------

bool ReportResultsPrintable(const TReportContext& ctx) {
    // All three are required: a project, a record, and the project's SelectedCaseOk flag.
    return ctx.Project != nullptr && ctx.Record != nullptr && ctx.Project->SelectedCaseOk;
}

// ---- template operations ------------------------------------------------------------------------

void SetReportMemo(TReportContext& ctx, const char* name, const std::u16string& text) {
    // Object names are Latin-1 C strings. Without a report, this call and the two helpers below do
    // nothing.
    if (ctx.Report) SetMemoText(*ctx.Report, QString::fromLatin1(name), text);
}

void SetReportMemoColor(TReportContext& ctx, const char* name, const QColor& color) {
    if (ctx.Report) SetMemoFontColor(*ctx.Report, QString::fromLatin1(name), color);
}

void SetReportVisible(TReportContext& ctx, const char* name, bool visible) {
    if (ctx.Report) SetObjectVisible(*ctx.Report, QString::fromLatin1(name), visible);
}

void ResetTableColumns(TReportTable& table, int columns) {
    // ColCount is set after ResetTable, so the given count is what remains.
    ResetTable(table);
    table.ColCount = columns;
}
