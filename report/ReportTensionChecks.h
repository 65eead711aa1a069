#pragma once
// The report's design-check section: the choice between the compact summary and the detailed
// checks, the compact summary with its verdict, and the four tension checks (steel failure,
// pull-out, concrete cone, splitting). The rows take the common form of report/ReportCheckRows.h.

#include "report/ReportCheckRows.h"
#include "report/ReportFill.h"

// Chooses the form (program setting 2010) and fills it: the compact summary, or the detailed
// tension checks followed by the shear checks, edge blocks and verdict box.
void FillChecks(TReportContext& ctx);

// The compact summary: label memos, value memos with the utilisations, the verdict.
void FillCompactSummary(TReportContext& ctx);

// The four detailed tension checks.
void FillSteelTensionCheck(TReportContext& ctx, TReportTable& table);
void FillPulloutCheck(TReportContext& ctx, TReportTable& table);
void FillConeCheck(TReportContext& ctx, TReportTable& table);
void FillSplittingCheck(TReportContext& ctx, TReportTable& table);
