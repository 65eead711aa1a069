#pragma once
// The two calculations of the main window without their windows: the result objects of every
// candidate for the Calc command, the throw-away tree of the selected anchor, and the layout
// pre-check of one anchor-list row.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/Berechne_mit_dlls.h"

class TExNav;
class TParameters;
class TUniversalObject;

namespace quelvo::app {

// Zeroes the project's results, clears the result list, and adds one result object per
// catalogue record that is a candidate (IsCalcCandidate), in catalogue order: with its case
// when the layout pre-check passes (after the record's lever arm and concrete values were
// written into the project), else with the pre-check's messages. Answers the number of result
// objects.
int32_t BuildCandidateResults(TParameters& doc, const TExNav& nav);

struct TSelectedCalcResult {
    int32_t Result = CalcInitError; // the driver's result code
    bool CaseReturned = false;      // the returned tree held the case, which replaced the project
    bool Calculated = false;        // both libraries completed the case with 0
    // The case is good to show: calculated, code 0, no error mark 1102 in the results, and every
    // result a verdict is judged by written by this run (CaseHoldsVerdictResults).
    bool Ok = false;
    TCause Fault;              // why a library could not be run or gave no results (TCalcRunOutcome::Fault)
    std::string FaultLibrary;  // and its file name
    std::string ResultLibrary; // the library whose calc gave Result (TCalcRunOutcome::ResultLibrary)
    std::string ResultWords;   // its own words on Result (TCalcRunOutcome::ResultWords)
};
// Builds the tree of the selected anchor, runs the driver on it without progress and copies
// the returned case over the project (the project stays as it was when the tree lacks it).
TSelectedCalcResult CalculateSelectedAnchorCase(TParameters& doc,
                                                const std::optional<std::string>& libraryFolder);

struct TLayoutCheckResult {
    bool Passed = false;
    std::u16string Message; // the first pre-check message, empty when passed
};
// The layout pre-check of one record against the project (its own plate outline).
TLayoutCheckResult CheckAnchorLayout(const TParameters& doc, const TExNav& nav, const TUniversalObject* rec);

} // namespace quelvo::app
