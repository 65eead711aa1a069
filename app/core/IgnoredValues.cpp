#include "IgnoredValues.h"

#include <algorithm>
#include <string>

namespace {

struct TPropertyNode {
    int32_t Property;
    int32_t Node;
};

// The project properties the input trees show, with the node of each.
constexpr TPropertyNode kPropertyNodes[] = {
    // geometry
    {100, 10030},
    {101, 10031},
    {102, 10040},
    {103, 10024},
    {104, 10025},
    {105, 10046},
    {106, 10050},
    {111, 10049},
    {112, 10053},
    {113, 10026},
    {114, 10007},
    {115, 10008},
    {116, 10009},
    {117, 10010},
    {118, 10045},
    {120, 10006},
    {175, 10013},
    {181, 10104},
    // loads: permanent and variable values, partial factors, design values, the input mode
    {1, 10065},
    {2, 10072},
    {3, 10066},
    {4, 10073},
    {5, 10067},
    {6, 10074},
    {7, 10068},
    {8, 10075},
    {9, 10069},
    {10, 10076},
    {11, 10070},
    {12, 10077},
    {20, 10079},
    {21, 10079},
    {22, 10034},
    {23, 10035},
    {24, 10036},
    {25, 10037},
    {26, 10038},
    {27, 10039},
    {28, 10078},
    // material
    {204, 10003},
    {205, 10021},
    {206, 10002},
    {208, 10105},
    {209, 10020},
    {212, 10022},
    // connection profile
    {306, 10029},
};

std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

int32_t InputNodeOfProperty(int32_t propertyId) {
    for (const TPropertyNode& row : kPropertyNodes)
        if (row.Property == propertyId) return row.Node;
    return 0;
}

std::u16string IgnoredValuesMessage(const std::vector<int32_t>& propertyIds, const TInputTexts& texts) {
    if (propertyIds.empty()) return {};
    std::vector<std::u16string> lines;
    for (int32_t id : propertyIds) {
        const int32_t node = InputNodeOfProperty(id);
        std::u16string line = node != 0 ? InputLabelText(node, texts) : std::u16string();
        if (line.empty()) line = Decimal(id);
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    std::u16string message = texts ? texts(TextIgnoredValue) : std::u16string();
    message += u':';
    for (const std::u16string& line : lines) message += u"\n" + line;
    return message;
}
