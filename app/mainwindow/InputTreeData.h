#pragma once
// The node record of both input trees.

#include <cstdint>
#include <string>

struct TInputNodeData {
    uint16_t Flags = 0;   // InputFlag... of InputNodes.h
    bool Checked = false; // the check state given to the fill
    int32_t ParameterId = 0;
    bool CheckEditable = false; // column 0 can be operated (check box or radio button)
    bool ValueEditable = false; // column 1 can be edited (edge distances: while checked)
    bool Valid = true;          // false while the plausibility rules find the input implausible
    std::u16string Unit;        // column 2
    std::u16string Info;        // info text shown when the node is focused
    bool GeometryFlag = false;  // the node belongs to the plate geometry
    bool LoadFlag = false;      // the node belongs to the loads
    std::u16string Message;     // the plausibility rules' message while Valid is false
};
