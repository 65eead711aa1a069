#pragma once
// The nodes of the two input trees as data: parameter id, parent, label, flags, unit, info text
// and view flags, in the order the trees are filled. The texts, the initial state and the
// effect of a check-box click of a node are plain functions of the project, so the trees only
// show what these give.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TParameters;

// Flags of an input node.
enum : uint16_t {
    InputFlagGroup = 1,
    InputFlagList = 2,     // drop-down list editor
    InputFlagInteger = 4,  // whole-number editor
    InputFlagFloat = 8,    // decimal editor
    InputFlagRadio = 32,   // radio button
    InputFlagCheck = 64,   // check box
    InputFlagDialog = 512, // a click in the value column opens a dialog or menu
};
constexpr uint16_t InputEditorFlags = InputFlagList | InputFlagInteger | InputFlagFloat;

enum class TInputTree { Geometry, Loads };

struct TInputNodeDef {
    int32_t Id;
    int32_t Parent; // 0 for a top-level node
    TInputTree Tree;
    int32_t Label;          // text identifier of column 0
    const char16_t* Suffix; // appended to the label (" sy1" ...)
    uint16_t Flags;
    const char16_t* Unit; // column 2
    int32_t Info;         // info text identifier, 0 for none
    bool GeometryFlag;
    bool LoadFlag;

    bool CheckEditable() const { return (Flags & (InputFlagRadio | InputFlagCheck)) != 0; }
    bool ValueEditable() const { return (Flags & InputEditorFlags) != 0; }
    // Whether the node shows anything in the value and unit columns: a value, its editor, or the
    // picture a click opens a dialog or menu from. A node without them (a group, a radio button,
    // a check box alone) gives its label the whole row.
    bool HasValueColumns() const { return (Flags & (InputEditorFlags | InputFlagDialog)) != 0; }
};

// The nodes of both trees in fill order (a node follows its parent).
const std::vector<TInputNodeDef>& InputNodeTable();
// The definition of an id; nullptr for an id without node.
const TInputNodeDef* FindInputNodeDef(int32_t id);

using TInputTexts = std::function<std::u16string(int32_t id)>;

// Column 0: the label text (with its suffix).
std::u16string InputLabelText(int32_t id, const TInputTexts& texts);
// Column 1: the value as shown. Checked is the node's check state (the edge distances show
// their value only while checked). Numbers use Separator as decimal separator.
std::u16string InputValueText(const TParameters& project, int32_t id, bool checked, char16_t separator,
                              const TInputTexts& texts);
// Column 2: the unit; the edge distances show a single blank while unchecked.
std::u16string InputUnitText(int32_t id, bool checked);

// A number in fixed notation with three decimals (precision 7: a value with more than seven
// digits before the point is shown in exponent form).
std::u16string FormatLoadValue(double value, char16_t separator);

// The state InputInitNode gives a node.
struct TInputNodeState {
    bool Visible = true;
    bool Checked = false;
    bool ValueEditable = false;
    int32_t Height = 0; // 0: unchanged
};
// Starts from State's visibility and editability and an unchecked state, then sets them by the
// id and the project.
void InputInitState(const TParameters& project, int32_t id, TInputNodeState& state);

// What a node needs after its check state was changed by the user.
enum class TInputCheckDialog {
    None,
    ClearanceHoles,
    SurfaceReinforcement,
    CrackWidthLimitation,
    EdgeReinforcement,
    AnchorBending,
};
struct TInputCheckOutcome {
    TInputCheckDialog Dialog = TInputCheckDialog::None;
    bool RestoreCheck = false;    // put the check state back to what it was (ParamId::ClearanceHolesMet)
    bool FocusAnchorList = false; // move the keyboard focus to the anchor list first
    bool ValueEditable = false;   // new value editability (edge distances)
    bool SetsValueEditable = false;
    bool ShowDesignLoads =
        false; // ParamId::DesignValuesEntered: the design group shown, the characteristic hidden
    bool SwitchesLoadGroups = false;
};
// Steps 1 and 2 of a user's check: the last changed input and what the check stores; returns
// the dialog and tree work that follows. The caller then reports the focus and sets the
// project modified.
TInputCheckOutcome ApplyInputCheck(TParameters& project, int32_t id, bool checked);

// Whether the value column of a node can be edited: column 1, an editor flag and, for a node
// with a check box, only while checked.
bool InputEditingAllowed(int32_t id, int32_t column, bool checked);
