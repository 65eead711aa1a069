#pragma once
// The input rules applied to the values of an opened project. A project file carries no
// checksum, so a damaged or edited file can hold values no editor would have stored: an
// infinite thickness, a spacing of 2^31 - 1, a concrete class no list offers, a partial factor
// below 1. Each such value is listed with the input node that shows it, to be marked by the
// plausibility mechanism as a typed value would be; nothing is changed.

#include "app/core/PlausibilityRules.h"
#include "project/TextIds.h"

#include <vector>

class TParameters;

// Text id of the message of a value no input rule accepts ("Input invalid").
inline constexpr int32_t TextInputInvalid = TextId::InputInvalid;

// The nodes whose stored value no input rule accepts, in the order of the input trees' rules:
// the numeric editors' ranges (values finite), the concrete class, plate steel grade and edge
// reinforcement lists, the layout code (also marked for a spacing the layout does not have
// that is not 0), and the partial factors (finite, at least 1). Empty for every project the
// editors can make.
std::vector<TInputError> CheckStoredValues(const TParameters& project);
