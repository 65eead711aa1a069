#pragma once
// Steps of bringing the window in line with a newly created or opened project that decide on
// the project alone: the load-direction signs taken from the load values, and the designation
// of a missing connection profile.

#include <string>

class TParameters;

// For each of the 18 load values (design, permanent and variable N, V_y, V_z, M_x, M_y, M_z)
// the project document's load-direction sign: +1 for a value >= 0, else -1.
void StoreLoadSigns(TParameters& Project);

// When the connection profile's type is 0 (no profile), its designation becomes NoProfileText.
// True when the designation was set.
bool NameMissingProfile(TParameters& Project, const std::u16string& NoProfileText);
