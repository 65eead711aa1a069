/*
 * Formats the values of the detailed check rows, starts a check table and fills the verdict memos
 * through the shared report helpers.
 */
#include "report/ReportCheckRows.h"

#include <cmath>

std::u16string CheckValue(double value, const std::u16string& unit) {
    if (!std::isfinite(value)) return NotANumberText;
    // Uses fixed format with two decimals, rounded half up on decimal digits: 12.345 with " kN"
    // gives "= 12.35 kN" with a point as separator.
    return u"= " + ReportFixed(value, 2) + unit;
}

std::u16string CheckPercent(double percent) {
    return CheckValue(percent, u" %");
}

bool StartCheck(TReportContext& ctx, TReportTable& table, const char* headline, int32_t text) {
    // Sets three columns for symbol, value and remark. The table is emptied even when no value may
    // be printed.
    ResetTableColumns(table, 3);
    SetReportMemo(ctx, headline, ctx.Text(text));
    return ReportResultsPrintable(ctx);
}

std::u16string EquationRemark(const TReportContext& ctx, const char16_t* suffix) {
    return ctx.Text(RemarkEquation) + suffix;
}

void SetVerdict(TReportContext& ctx, const char* memo) {
    // Without results of the selected case there is nothing to judge: no verdict either way.
    if (!ReportResultsPrintable(ctx)) {
        SetReportMemo(ctx, memo, std::u16string());
        return;
    }
    // The memo is green only when the maximum utilisation passes the rounding rule. The empty-memo
    // path above leaves the colour as it was.
    const bool suitable = UtilisationPasses(ctx.Project->Results->GetMaxUtilisation());
    SetReportMemo(ctx, memo, ctx.Text(suitable ? TextSuitable : TextNotSuitable));
    SetReportMemoColor(ctx, memo, suitable ? ReportGreen : ReportRed);
}
