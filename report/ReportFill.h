#pragma once
// What the report's content fillers share: the number formats of the report, the verdict rule,
// whether the results may be printed at all, and the template operations on the context's
// report (skipped when the context has none).
//
// The fillers never touch a widget: they write rows into the context's tables and set memo
// texts, font colours and visibility of the template by name, so a test reads the tables and
// the template objects directly.

#include <QColor>

#include <cstdint>
#include <string>
#include <vector>

#include "project/ProjectDocument.h"
#include "report/FillReport.h"

// Text printed for a number that is not finite.
inline constexpr char16_t NotANumberText[] = u"-";

// Font colours of the verdicts and the plate-thickness text.
inline const QColor ReportRed{255, 0, 0};
inline const QColor ReportGreen{0, 128, 0};
inline const QColor ReportBlack{0, 0, 0};

// ---- formats ---------------------------------------------------------------------------------
std::u16string ReportAscii(const std::string& text);
// Decimal integer.
std::u16string ReportInteger(int64_t value);
// Shortest general form with up to 15 significant digits and the locale's decimal separator;
// "-" when not finite.
std::u16string ReportGeneral(double value);
// Fixed-point with n decimals after rounding to 7 significant digits, the locale's decimal
// separator; more than 7 integer digits print in the general form of 7 digits; "-" when not
// finite; a value that rounds to zero prints without a sign.
std::u16string ReportFixed(double value, int decimals);
// A language text that writes a number itself (as "0,3" or "0.3"), with that number printed as
// the report prints its numbers (ReportFixed with the decimals given); a text without the number
// stays as it is.
std::u16string ReportTextWithNumber(const std::u16string& text, double value, int decimals);
// The locale's short date.
std::u16string ReportDate(double dateTime);
// Ceiling of a length as a whole number (not finite: 0; saturated at the 32-bit range).
int32_t ReportCeil(double value);
// A language format text filled with whole numbers through the typed wide format; a text
// whose placeholders do not match prints as it stands.
std::u16string FormatTextWithIntegers(const std::u16string& format, const std::vector<int64_t>& values);

// Verdict of a utilisation in percent, the program's acceptability rule: round(u) <= 100, halves
// to even (100.5 passes, 101.5 fails); a value that is not finite never passes.
bool UtilisationPasses(double percent);

// ---- what may be printed ---------------------------------------------------------------------
// Whether the context has a project and tables to fill; a filler does nothing without them.
inline bool ReportCanFill(const TReportContext& ctx) {
    return ctx.Project != nullptr && ctx.Tables != nullptr;
}

// Whether utilisations, resistances, anchor forces and the required thickness may be printed:
// an anchor is selected and its single calculation is current (the project's run-time outcome).
bool ReportResultsPrintable(const TReportContext& ctx);

// ---- template operations (nothing without a report) --------------------------------------------
void SetReportMemo(TReportContext& ctx, const char* name, const std::u16string& text);
void SetReportMemoColor(TReportContext& ctx, const char* name, const QColor& color);
void SetReportVisible(TReportContext& ctx, const char* name, bool visible);

// Resets a table to no rows and the given column count.
void ResetTableColumns(TReportTable& table, int columns);
