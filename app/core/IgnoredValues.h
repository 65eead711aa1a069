#pragma once
// The note after opening a project whose file holds values as another kind than the program
// reads them, or values no editor stores (a damaged or foreign file): each such value reads as
// its default or is marked, which the user is told once instead of finding out from the
// results or the marks. The note names what the user can see
// and set, by the label under which it is shown; a value nobody sets (a stored result, a value
// the calculation recomputes) is dropped without a word, the next Calc writes it anew.

#include "app/core/InputNodes.h"
#include "app/core/StoredValueRules.h"
#include "project/TextIds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TParameters;

// Text id of the note's heading ("Invalid property value").
inline constexpr int32_t TextIgnoredValue = TextId::InvalidPropertyValue;

// The input that shows a project property (by property id): its node in an input tree, the
// drawing's input of a plate margin, or for a value of an input dialog the tree node that
// opens the dialog; 0 for a property no input shows.
int32_t InputNodeOfProperty(int32_t propertyId);

// The label of a property (by property id) that a page of the window shows outside the input
// trees and dialogs (the project data), as the page shows it; empty for none.
using TPageLabels = std::function<std::u16string(int32_t propertyId)>;

// The label of a property as the user finds it: the input tree's label, the drawing input's
// hint, the dialog's caption and field label, else the page's label; empty for a property the
// user cannot see and set.
std::u16string IgnoredValueLabel(const TParameters& project, int32_t propertyId, const TInputTexts& texts,
                                 const TPageLabels& pageLabels = {});

// The note for the project's ignored values (TParameters::IgnoredValueIds) and the stored
// values the input rules mark (StoredValueFaults: missing, held twice, outside the domain): the
// heading, then one line per label, the ignored values first (a label shared by several values
// is named once; a marked value without a label of its own by its input's). Empty when no
// value with a label was ignored or marked.
std::u16string IgnoredValuesMessage(const TParameters& project, const TInputTexts& texts,
                                    const TPageLabels& pageLabels = {},
                                    const std::vector<TStoredFault>& marked = {});
