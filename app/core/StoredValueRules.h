#pragma once
// The input rules applied to the values of an opened project. A project file carries no
// checksum, so a damaged or edited file can hold values no editor would have stored: an
// infinite thickness, a spacing of 2^31 - 1, a concrete class the calculation does not know, a
// partial factor other than the one the project was made with. Each such value is listed with the input node
// that shows it (for a value of a dialog, the node that opens the dialog), to be marked by the plausibility
// mechanism as a typed value would be; nothing is changed.

#include "app/core/PlausibilityRules.h"
#include "project/TextIds.h"

#include <vector>

class TExNav;
class TParameters;

// Text id of the message of a value no input rule accepts ("Input invalid").
inline constexpr int32_t TextInputInvalid = TextId::InputInvalid;

// The nodes of the stored inputs (StoredInputTable) that the calculation or the layout pre-check
// reads and whose value its editor could not have stored, each node once, in the table's order:
// a value missing (unless a file may lack it), held twice, of another kind, or outside its
// editor's domain (a Boolean other than 0 and 1, a derived value other than its rule derives);
// every value of a project object the file lacked or holds twice. A value only the drawing
// shows is marked on the anchor plate. Then, with a catalogue that has anchors, the region (a
// key some record has; marked on the anchor group). Values the calculation recomputes and
// values nothing reads are not looked at. Empty for every project the editors can make.
std::vector<TInputError> CheckStoredValues(const TParameters& project, const TExNav* catalogue = nullptr);

// A stored value CheckStoredValues marks: its property (the region's for the region) and the
// input that shows it.
struct TStoredFault {
    int32_t Property;
    int32_t Node;
    bool operator==(const TStoredFault&) const = default;
};

// The values CheckStoredValues marks, one per stored input, in the table's order (a node may
// show several).
std::vector<TStoredFault> StoredValueFaults(const TParameters& project, const TExNav* catalogue = nullptr);
