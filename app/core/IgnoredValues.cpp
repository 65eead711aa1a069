#include "app/core/IgnoredValues.h"
#include "project/ParamIds.h"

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
    {100, ParamId::EccentricityY},
    {101, ParamId::EccentricityZ},
    {102, ParamId::AnchorArrangement},
    {103, ParamId::PlateWidthY},
    {104, ParamId::PlateWidthZ},
    {105, ParamId::SpacingSy1},
    {106, ParamId::SpacingSz1},
    {111, ParamId::SpacingSy2},
    {112, ParamId::SpacingSz2},
    {113, ParamId::PlateThickness},
    {114, ParamId::EdgeDistanceLeft},
    {115, ParamId::EdgeDistanceRight},
    {116, ParamId::EdgeDistanceBottom},
    {117, ParamId::EdgeDistanceTop},
    {118, ParamId::MemberThickness},
    {120, ParamId::EdgeDistances},
    {175, ParamId::ClearanceHolesMet},
    {181, ParamId::AnchorBending},
    // loads: permanent and variable values, partial factors, design values, the input mode
    {1, ParamId::PermanentN},
    {2, ParamId::VariableN},
    {3, ParamId::PermanentVy},
    {4, ParamId::VariableVy},
    {5, ParamId::PermanentVz},
    {6, ParamId::VariableVz},
    {7, ParamId::PermanentMx},
    {8, ParamId::VariableMx},
    {9, ParamId::PermanentMy},
    {10, ParamId::VariableMy},
    {11, ParamId::PermanentMz},
    {12, ParamId::VariableMz},
    {20, ParamId::ExternalLoads},
    {21, ParamId::ExternalLoads},
    {22, ParamId::DesignN},
    {23, ParamId::DesignVy},
    {24, ParamId::DesignVz},
    {25, ParamId::DesignMx},
    {26, ParamId::DesignMy},
    {27, ParamId::DesignMz},
    {28, ParamId::DesignValuesEntered},
    // material
    {204, ParamId::ConcreteCondition},
    {205, ParamId::SurfaceReinforcement},
    {206, ParamId::ConcreteClass},
    {208, ParamId::PlateSteel},
    {209, ParamId::EdgeReinforcement},
    {212, ParamId::CrackWidthLimitation},
    // connection profile
    {306, ParamId::ProfileType},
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
