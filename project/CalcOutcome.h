#pragma once
// What became of a calculation run over a result list, object by object: the calculation
// driver fills it, the result rows read it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/Cause.h"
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
    // The library's own words (calc_cause) after an answer other than 0; empty without.
    std::string ForcesWords = {};
    std::string DesignWords = {};

    // Both libraries ran over the object and returned 0.
    bool Calculated() const { return ForcesRun && DesignRun && ForcesResult == 0 && DesignResult == 0; }
    // Why the object was not calculated: the first answer other than 0 a library gave for it
    // (the anchor-force library's before the design library's), that library's file name and its
    // own words on the answer; without such an answer the initialisation error and no library.
    struct TFailure {
        int32_t Code = CalcInitError;
        std::string Library;
        std::string Words;
    };
    TFailure Failure() const;
};

struct TCalcRunOutcome {
    // The driver's result code: 0, CalcInitError, or the value of the last calc call.
    int32_t Result = 0;
    // Why the driver ended the run with CalcInitError (the library, the object and what failed),
    // for the developer; empty otherwise.
    std::string FailureCause;
    // One entry per object of the list, in list order.
    std::vector<TCalcObjectOutcome> Objects;
    // Why a library could not be run or failed (naming the file and the cause): missing, refused
    // by the installation record, another library than its name says, not loadable, without
    // calc, or failed on an object (with the cause the library gave); empty when both ran through.
    TCause Fault;
    std::string FaultLibrary;  // the file name of that library ("Quelvo_EURO.so")
    std::string ResultLibrary; // the file name of the library whose calc gave Result
    std::string ResultWords;   // that library's own words on Result (calc_cause), empty after 0
    // What the engineer is told of the run's fault and of a Result without a text of its own
    // (CalcFailureCause); empty when there is nothing to tell.
    TCause ResultCause(const std::function<bool(int32_t)>& hasText) const;
    bool AllCalculated() const;
    // What the run's notice tells: the text of its code and its cause. The code is Result with
    // its library's words; where the last call answered 0 after a library refused an earlier
    // object, the first such refusal, so that the notice names the library and its words.
    struct TNotice {
        int32_t TextId = 0;
        TCause Cause;
    };
    TNotice Notice(const std::function<bool(int32_t)>& hasText) const;
};

// The text identifier of the message shown for a calculation's result or an object's failure
// text (a non-zero code): the code itself when it is positive and hasText knows it, else
// CalcInitError. A positive code without a text is written to the failure log, so that what the
// library answered is not lost behind the initialisation error's message.
int32_t CalcMessageTextId(int32_t code, const std::function<bool(int32_t)>& hasText);

// What is told with the message of a code (CalcMessageTextId): the fault when there is one;
// else for a code other than 0 without a text of its own (positive or negative) the library that
// answered it and the code, and the library's own words on its answer (words, calc_cause) where
// it gave any; else nothing (a code with a text of its own and without words says itself).
TCause CalcFailureCause(int32_t code, const std::string& library, const TCause& fault,
                        const std::function<bool(int32_t)>& hasText, const std::string& words = {});

// The line of a case that was not calculated, as the status line and the results overview show
// it: the code's own text (with the library's words on it in parentheses) and the request to
// change the fastening; or the initialisation error with its cause in parentheses
// (CalcFailureCause), or with the library's name when nothing more is known.
std::u16string CalcFailureLine(int32_t code, const std::string& library, const TCause& fault,
                               const TCauseTexts& texts, const std::string& words = {});

} // namespace quelvo::app
