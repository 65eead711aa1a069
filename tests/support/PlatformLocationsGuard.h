#pragma once
// The one guard of the platform folders for tests: sets the platform locations when made and
// puts the platform's own back when it goes, also when the test fails half-way.

#include "platform/win/SpecialFolders.h"

class TPlatformLocationsGuard {
public:
    explicit TPlatformLocationsGuard(const Win::TPlatformLocations& locations) {
        Win::SetPlatformLocations(locations);
    }
    ~TPlatformLocationsGuard() { Win::ResetPlatformLocations(); }
    TPlatformLocationsGuard(const TPlatformLocationsGuard&) = delete;
    TPlatformLocationsGuard& operator=(const TPlatformLocationsGuard&) = delete;
};
