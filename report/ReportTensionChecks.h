#pragma once
// The report's design-check section: the choice between the compact summary and the detailed
// checks, the compact summary with its verdict, the common form of the detailed check rows and
// the four tension checks (steel failure, pull-out, concrete cone, splitting).
//
// A detailed check row is (symbol, value, remark). Values are "= " + fixed 2 + unit; a number
// that is not finite prints "-". Results that are not current print no value at all: the check
// tables stay empty and both verdicts read "not suitable" in red.

#include <cstdint>
#include <string>

#include "project/TextIds.h"
#include "report/ReportFill.h"

// Text identifiers of the check rows and verdicts.
enum : int32_t {
    RemarkActing = TextId::DesignLoadValues,
    RemarkApproval = TextId::EuropeanTechnicalApproval,
    RemarkEquation = TextId::ETAGAnnexC,
    RemarkTension = TextId::TotalCapacityDueToTension,
    RemarkShear = TextId::TotalCapacityDueToShear,
    TextNotSuitable = TextId::TheSelectedAnchorIsNot,
    TextSuitable = TextId::TheSelectedAnchorIsSuitable,
};

// "= " + fixed 2 of the value + unit; "-" for a value that is not finite.
std::u16string CheckValue(double value, const std::u16string& unit = {});
// The utilisation row's value: "= " + fixed 2 + " %".
std::u16string CheckPercent(double percent);
// Remark of an equation: TextId::ETAGAnnexC followed by the suffix (two blanks and the reference).
std::u16string EquationRemark(const TReportContext& ctx, const char16_t* suffix);
// Empties a check table and sets its headline; false when no value may be printed.
bool StartCheck(TReportContext& ctx, TReportTable& table, const char* headline, int32_t text);
// Text and colour of a verdict memo for the overall utilisation 1053 (results not current:
// not suitable).
void SetVerdict(TReportContext& ctx, const char* memo);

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
