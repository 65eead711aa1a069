#pragma once
// What the in-place editors of the input trees do with a node: the editor each parameter id
// gets, with its range, and how a finished edit is stored.

#include <cstdint>
#include <functional>
#include <string>

class IEditValue;
class TEditExitProcs;
class TParameters;

enum class TInputEditorKind { None, Integer, Float, List };

struct TInputEditorSpec {
    TInputEditorKind Kind = TInputEditorKind::None;
    int32_t DecimalPlaces = 0;
    bool CheckMin = false;
    bool CheckMax = false;
    double Min = 0;
    double Max = 0;
    double StoredScale = 1; // loads: kN shown, N stored (1000); kNm shown, Nmm stored (1000000)
};
// The editor of a node by its flags, with the range of its parameter id.
TInputEditorSpec InputEditorSpec(int32_t id);

// Stores the numeric editor's value of a finished edit; true when the value changed, and then
// the last changed input is the id and the project is marked modified (the change protocol).
// The edge distances, plate widths and the chain dimensions run their input rule and count as
// changed whatever the rule did; the plate thickness, eccentricities and member thickness store
// only a changed value; a load is stored as typed and its sign follows it. A load whose stored
// form is not finite is not stored (false).
bool StoreNumericEdit(TParameters& project, TEditExitProcs& rules, int32_t id, IEditValue* edit);

// The drop-down lists' items: the concrete classes from TextId::C2025 on (ParamId::ConcreteClass), the plate
// steel grades (ParamId::PlateSteel).
std::u16string InputListItem(int32_t id, int32_t index, const std::function<std::u16string(int32_t)>& texts);
int32_t InputListCount(int32_t id);
// The item of the project's value. When none matches: -1 for the concrete class (its editor
// shows the stored class as it is until another is chosen), 0 (the first grade) for the plate
// steel.
int32_t InputListSelected(const TParameters& project, int32_t id,
                          const std::function<std::u16string(int32_t)>& texts);
// Stores a chosen list text; true when it differs from the stored value.
bool StoreListEdit(TParameters& project, int32_t id, const std::u16string& text,
                   const std::function<std::u16string(int32_t)>& texts);
