#pragma once
// The note after opening a project whose file holds values as another kind than the program
// reads them (a damaged or foreign file): each such value reads as its default, which the user
// is told once instead of finding out from the results.

#include "app/core/InputNodes.h"
#include "project/TextIds.h"

#include <cstdint>
#include <string>
#include <vector>

// Text id of the note's heading ("Invalid property value").
inline constexpr int32_t TextIgnoredValue = TextId::InvalidPropertyValue;

// The input node that shows a project property (by property id); 0 for a property no input
// shows.
int32_t InputNodeOfProperty(int32_t propertyId);

// The note: the heading, then one line per value, the label of its input, else its property id;
// a label shared by several values is named once. Empty for no ids.
std::u16string IgnoredValuesMessage(const std::vector<int32_t>& propertyIds, const TInputTexts& texts);
