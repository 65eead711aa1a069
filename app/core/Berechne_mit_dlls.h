#pragma once
// The calculation driver: the only place where the program reaches the calculation
// libraries. Each object of a result list has its child list written to a fresh memory
// stream, handed to calc of the anchor-force library and then of the design library, and
// read back from what the library left in the stream.

#include "../../calc/QuelvoCalc.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TUniversalList;

namespace quelvo::app {

// Result code of a run that could not load, find or call a library (the text of the message
// "Error while initialising the calculation-dll"). A library that refuses a case for its data
// answers CalcInputInvalid (QuelvoCalc.h, the text "Input invalid") instead, like any other text
// identifier it returns.
constexpr int32_t CalcInitError = 60015;

inline constexpr char kAnchorForceLibrary[] = "Quelvo_SK.so";
inline constexpr char kDesignLibrary[] = "Quelvo_EURO.so";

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
    // One entry per object of the list, in list order.
    std::vector<TCalcObjectOutcome> Objects;
    bool AllCalculated() const;
};

// Called after each object of each library's run; may be empty.
using TCalcProgress = std::function<void()>;

// The library folder of the installation: "Quelvo Shared/DLL/" under the common-files folder
// (UTF-8, ending in '/'); none when the installation names no common-files folder.
std::optional<std::string> CalcLibraryFolder();

// Runs the anchor-force library (when trySK and its file exists) and then the design library
// over every object of resultList, in place. libraryFolder ends in '/'; none means no library
// can be found. The libraries are loaded once per call and always freed.
TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress,
                             const std::optional<std::string>& libraryFolder);
// The same on the installation's library folder (CalcLibraryFolder).
TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress = {});

} // namespace quelvo::app
