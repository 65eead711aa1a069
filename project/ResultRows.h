#pragma once
// What the short result, the results overview and the status line show of calculated cases:
// number texts, the acceptability rule, the overview rows with their sort comparison, and the
// short-result rows. Plain data; the windows only display them.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "project/CalcOutcome.h"

class TExNav;
class TParameters;
class TUniversalObject;

namespace quelvo::app {

// Image indices of the main icon list: the pass and the fail mark.
enum : int32_t { ImagePass = 10, ImageFail = 12 };

// ---- numbers (the store's decimal separator, no group separators) ----
// General format with the given significant digits: fixed notation while the decimal exponent
// lies in -5 .. precision - 1, else "d.dddEx"; trailing zeros dropped; "NAN", "INF", "-INF".
std::u16string FormatGeneral(double value, int precision);
// Fixed notation with the given decimals (general format from 1e7 on, as the system's fixed
// format with precision 7 does).
std::u16string FormatFixed(double value, int decimals);
// A whole text as a finite number (decimal separator of the store, exponent allowed).
std::optional<double> ParseNumber(const std::u16string& text);

// ---- acceptability ----
// The utilisation rounded half to even is at most 100; never for a non-finite value.
bool IsAcceptable(double utilisation);
// Acceptable and not negative: the pass mark and the green verdict.
bool IsVerdictPass(double utilisation);
int32_t VerdictImage(double utilisation);

// ---- results overview ----
constexpr int OverviewColumns = 7;
struct TOverviewRow {
    std::array<std::u16string, OverviewColumns> Texts;
    bool Acceptable = false;              // the row object's check bit
    bool HasResult = false;               // the row carries a calculated utilisation
    TUniversalObject* Result = nullptr;   // the result object shown (not owned)
    std::vector<std::u16string> Messages; // child rows (column 6), one per pre-check message
    // The whole reason of a row that was not calculated, with its cause (the library's own words
    // on its answer, the run's fault of that library), for the row's tooltip; empty otherwise.
    std::u16string Hint;
    // The numbers the number columns show (3 drill hole, 5 utilisation), NaN where the column
    // shows none: the overview sorts by these, never by their texts.
    double DrillHole = std::numeric_limits<double>::quiet_NaN();
    double Utilisation = std::numeric_limits<double>::quiet_NaN();
};

struct TRowTextSource {
    std::function<std::u16string(int32_t)> Text;                      // language text
    std::function<std::u16string(const TUniversalObject*)> SteelText; // steel text of a record
    std::u16string Get(int32_t id) const { return Text ? Text(id) : std::u16string(); }
};

// The rows of the results overview, one per result object of the project's result list, in
// list order. Copies each calculated case over the project (the project then holds the case
// of the last calculated row). outcome (may be null) marks the objects that were not
// calculated: they get a row from their catalogue record, with "-" and the reason.
std::vector<TOverviewRow> BuildOverviewRows(TParameters& doc, const TExNav& nav,
                                            const TCalcRunOutcome* outcome, const TRowTextSource& texts);
// Columns 0 to 4 of a record.
void FillRecordColumns(TOverviewRow& row, const TUniversalObject* rec, const TRowTextSource& texts);

// Columns 3 and 5 show numbers and sort by them; the others sort by their texts.
bool IsOverviewNumberColumn(int column);
// The numbers of a row's number columns, kept on the row object the overview shows (no
// property for a column without a number), and read back: NaN when the column has none.
void SetOverviewNumbers(TUniversalObject& rowObject, const TOverviewRow& row);
double OverviewNumber(const TUniversalObject& rowObject, int column);
// The row's hint (TOverviewRow::Hint) on the row object, and read back (empty without).
void SetOverviewHint(TUniversalObject& rowObject, const TOverviewRow& row);
std::u16string OverviewHint(const TUniversalObject& rowObject);
// Three-way comparison of two numbers of a number column; NaN (no number) counts as +infinity
// while the sort is ascending and as -infinity while it is descending, so such rows stay last.
int CompareOverviewNumbers(double a, double b, bool descending);

// ---- short result ----
struct TShortResultRow {
    std::u16string Label;
    std::u16string Value;
    int32_t Image = -1;
    std::vector<TShortResultRow> Children;
};
// The rows of the selected anchor's short result from the project's views.
std::vector<TShortResultRow> BuildShortResultRows(const TParameters& doc, const TRowTextSource& texts);

// The article of the selected record that fits the fixture thickness (plate thickness rounded
// up plus the intermediate layer); nullptr when none fits or nothing is selected.
TUniversalObject* SelectedArticle(const TParameters& doc);
// False only when a connection profile is chosen and the plate, rounded up, is thinner than the
// required thickness (1200) rounded up.
bool PlateThicknessSufficient(const TParameters& doc);
// The status line after a successful calculation: designation, " - ", text 20043, ": ", the
// utilisation with two decimals and "%" (no number for a non-finite utilisation).
std::u16string StatusAnchorText(const std::u16string& designation, double utilisation,
                                const TRowTextSource& texts);

// Message of a case the libraries marked: text 1102 with 1101 filled in, a blank, text 200035.
std::u16string CaseErrorMessage(const TExNav& nav, int32_t textId, const std::u16string& argument,
                                const TRowTextSource& texts);

} // namespace quelvo::app
