#pragma once
// The build's own program folder (QUELVO_BIN_DIR) as the program folder, while alive: the
// installation record there vouches for the libraries and catalogues of the build's sample
// installation, which the program trusts only through that record.

#include "tests/support/PlatformLocationsGuard.h"

#include <filesystem>

inline Win::TPlatformLocations BuiltProgramLocations() {
    Win::TPlatformLocations locations;
    locations.ProgramFile = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    return locations;
}

class TBuiltProgram : private TPlatformLocationsGuard {
public:
    TBuiltProgram() : TPlatformLocationsGuard(BuiltProgramLocations()) {}
};
