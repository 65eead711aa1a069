#pragma once
// The common form of the detailed check rows and of the verdicts, shared by the tension checks
// and the shear checks.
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

// Units of the check values, each with its leading blank.
inline const std::u16string CheckUnitKn = u" kN";
inline const std::u16string CheckUnitCm2 = u" cm²";

// "= " + fixed 2 of the value + unit; "-" for a value that is not finite.
std::u16string CheckValue(double value, const std::u16string& unit = {});
// The utilisation row's value: "= " + fixed 2 + " %".
std::u16string CheckPercent(double percent);
// Remark of an equation: TextId::ETAGAnnexC followed by the suffix (two blanks and the reference).
std::u16string EquationRemark(const TReportContext& ctx, const char16_t* suffix);
// Empties a check table and sets its headline; false when no value may be printed.
bool StartCheck(TReportContext& ctx, TReportTable& table, const char* headline, int32_t text);
// Text and colour of a verdict memo for the overall utilisation 1053; an empty memo while the
// selected case has no results to print (no anchor, or a case the libraries left without them).
void SetVerdict(TReportContext& ctx, const char* memo);
