#pragma once
// The input rules applied to the values of an opened project. A project file carries no
// checksum, so a damaged or edited file can hold values no editor would have stored: an
// infinite thickness, a spacing of 2^31 - 1, a concrete class the calculation does not know, a
// partial factor below 1. Each such value is listed with the input node that shows it (for a
// value of a dialog, the node that opens the dialog), to be marked by the plausibility
// mechanism as a typed value would be; nothing is changed.

#include "app/core/PlausibilityRules.h"
#include "project/TextIds.h"

#include <vector>

class TExNav;
class TParameters;

// Text id of the message of a value no input rule accepts ("Input invalid").
inline constexpr int32_t TextInputInvalid = TextId::InputInvalid;

// The nodes whose stored value no input rule accepts, in this order: the concrete class (one
// the calculation's class table knows), the edge reinforcement code (1 to 3), the plate steel
// grade (one of the list); the numeric editors' ranges (values finite) and the layout code
// (also marked for a spacing the layout does not have that is not 0); the partial factors
// (finite, at least 1); the loads of the chosen input (finite); the connection profile (a
// family, and while one is chosen the extents the calculation reads finite and above 0, the
// thickness finite and not negative); the restraint factor (1.0 to 2.0); with a catalogue that
// has anchors, the region (a key some record has; marked on the anchor group). Values the
// calculation recomputes and values nothing reads are not looked at. Empty for every project
// the editors can make.
std::vector<TInputError> CheckStoredValues(const TParameters& project, const TExNav* catalogue = nullptr);
