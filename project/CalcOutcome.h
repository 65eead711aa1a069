#pragma once
// What became of a calculation run over a result list, object by object: the calculation
// driver fills it, the result rows read it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/TextIds.h"

namespace quelvo::app {

// The calculation libraries' file names.
inline constexpr char kAnchorForceLibrary[] = "Quelvo_SK.so";
inline constexpr char kDesignLibrary[] = "Quelvo_EURO.so";

// Result code of a run that could not load, find or call a library (the text of the message
// "Error while initialising the calculation-dll"). A library that refuses a case for its data
// answers CalcInputInvalid (calc/QuelvoCalc.h, the text "Input invalid") instead, like any other
// text identifier it returns.
constexpr int32_t CalcInitError = TextId::ErrorWhileInitialisingTheCalculation;

// What became of one object of the list.
struct TCalcObjectOutcome {
    bool ForcesRun = false; // the anchor-force library's calc returned and the tree was read back
    int32_t ForcesResult = 0;
    bool DesignRun = false; // the same for the design library
    int32_t DesignResult = 0;

    // Both libraries ran over the object and returned 0.
    bool Calculated() const { return ForcesRun && DesignRun && ForcesResult == 0 && DesignResult == 0; }
    // The text identifier that says why the object was not calculated: the first non-zero
    // positive value a library returned for it, else the initialisation error.
    int32_t FailureTextId() const;
};

struct TCalcRunOutcome {
    // The driver's result code: 0, CalcInitError, or the value of the last calc call.
    int32_t Result = 0;
    // Why the driver ended the run with CalcInitError (the library, the object and what failed),
    // for the developer; empty otherwise.
    std::string FailureCause;
    // One entry per object of the list, in list order.
    std::vector<TCalcObjectOutcome> Objects;
    // Why a library could not be run or failed (English, naming the file and the cause): missing,
    // refused by the installation record, another library than its name says, not loadable,
    // without calc, or failed on an object; empty when both ran through.
    std::string Fault;
    std::string FaultLibrary; // the file name of that library ("Quelvo_EURO.so")
    bool AllCalculated() const;
};

// The text identifier of the message shown for a calculation's result or an object's failure
// text (a non-zero code): the code itself when it is positive and hasText knows it, else
// CalcInitError. A positive code without a text is written to the failure log, so that what the
// library answered is not lost behind the initialisation error's message.
int32_t CalcMessageTextId(int32_t code, const std::function<bool(int32_t)>& hasText);

} // namespace quelvo::app
