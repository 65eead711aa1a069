#pragma once
// The calculation driver: the only place where the program reaches the calculation
// libraries. Each object of a result list has its child list written to a fresh memory
// stream, handed to calc of the anchor-force library and then of the design library, and
// read back from what the library left in the stream.

#include "project/CalcOutcome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TUniversalList;

namespace quelvo::app {

// Called after each object of each library's run; may be empty.
using TCalcProgress = std::function<void()>;

// The library folder of the installation: "Quelvo Shared/DLL/" under the common-files folder
// (UTF-8, ending in '/'); none when the installation names no common-files folder.
std::optional<std::string> CalcLibraryFolder();

// Runs the anchor-force library (when trySK and its file exists) and then the design library
// over every object of resultList, in place. libraryFolder ends in '/'; none means no library
// can be found. The libraries are loaded once per call and always freed. A library runs only
// when its file matches its line of the installation record beside the program
// (InstallationRecord.h) and its version record says it is the library of that name, and from a
// sealed copy of the checked bytes; otherwise the run ends with CalcInitError. Whenever a library
// is missing or fails, the outcome's Fault names the file and the cause.
TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress,
                             const std::optional<std::string>& libraryFolder);
// The same on the installation's library folder (CalcLibraryFolder).
TCalcRunOutcome CalcWithDlls(bool trySK, TUniversalList& resultList, const TCalcProgress& progress = {});

} // namespace quelvo::app
