#pragma once
// The document's dimension-style table. The record keeps its name, handle and id and the
// dimension variables, one table of data (name, type, default) from which the defaults, the
// reset and the setters come; the table numbers its styles like the other tables.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TCAD_Document;
class TCAD_DimStyleList;

// Types of the dimension variables.
enum class TDimVarType : uint8_t { Int16, Double, AnsiString, WideString };

// One dimension variable: its DXF name, type and the default of a new style. Slots without a
// setter stay at their default.
struct TDimVarDef {
    const char* Name;
    TDimVarType Type;
    double Number;    // default of Int16 and Double variables
    const char* Text; // default of the string variables
    bool HasSetter;
};

// The dimension variables in the alphabetical order of their names.
const std::vector<TDimVarDef>& DimVarDefs();
// The index of a variable in DimVarDefs (exact name), -1 when unknown.
int32_t DimVarIndex(std::string_view Name);

using TDimValue = std::variant<int16_t, double, std::string, std::u16string>;

// The record that an index outside the table reports to the document's owner.
struct Tdqxerrorarray {
    int32_t Index = 0;
    std::u16string TableName;
};

class TCAD_DimStyle {
public:
    // Id = the table's smallest free id (-1 without a table); with a table the style takes the
    // document's next handle.
    TCAD_DimStyle(const std::string& Name, TCAD_DimStyleList* Table);
    std::string Name;
    std::u16string Handle;
    int32_t Id = -1;
    // One value per entry of DimVarDefs.
    std::vector<TDimValue> Values;
    TCAD_DimStyleList* Table = nullptr;

    // Every variable back to its default (strings included).
    void Reset();
    void SetName(const std::string& v);
    void SetHandle(const std::u16string& v);

    // Typed access by name; a getter of an unknown name or of another type gives 0 or empty, a
    // setter of one changes nothing and returns false. A setter stores a different value and
    // marks the table changed; an equal value (doubles compared exactly) changes nothing.
    int16_t GetInt(std::string_view Var) const;
    double GetDouble(std::string_view Var) const;
    std::string GetText(std::string_view Var) const;
    std::u16string GetWide(std::string_view Var) const;
    bool SetInt(std::string_view Var, int16_t v);
    bool SetDouble(std::string_view Var, double v);
    bool SetText(std::string_view Var, const std::string& v);
    bool SetWide(std::string_view Var, const std::u16string& v);

    // The variables the drawing reads.
    double DIMASZ() const { return GetDouble("DIMASZ"); }
    double DIMGAP() const { return GetDouble("DIMGAP"); }
    double DIMTXT() const { return GetDouble("DIMTXT"); }
    double DIMSCALE() const { return GetDouble("DIMSCALE"); }
    void SetDIMASZ(double v) { SetDouble("DIMASZ", v); }
    void SetDIMGAP(double v) { SetDouble("DIMGAP", v); }

private:
    template <typename T> bool Set(std::string_view Var, TDimVarType Type, const T& v);
    void Changed();
};

class TCAD_DimStyleList {
public:
    explicit TCAD_DimStyleList(TCAD_Document* Document) : Document(Document) {}
    std::vector<std::unique_ptr<TCAD_DimStyle>> Items;
    TCAD_Document* Document;
    int32_t Id = -10;
    int32_t Rights = 2147483647;
    uint8_t ChangeFlags = 0;
    int32_t ChangeFlags32 = 8;
    // Set by the document's owner: receives the record of an index outside the table (kind 4,
    // table "DimStylelist"). Nothing in this program handles it.
    std::function<void(int32_t Kind, const Tdqxerrorarray& Record)> OnIndexError;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear(bool CreateDefault);
    // The new style's index, -1 when a style of that name (any case) exists. What creating the
    // style throws (no memory) is passed on: a failure is never read as "name exists".
    int32_t Add(const std::string& Name);
    int32_t IndexOfName(const std::string& Name) const;
    int32_t IndexOfHandle(const std::u16string& Handle) const;
    TCAD_DimStyle* FindByHandle(const std::u16string& Handle) const;
    // Nil for an index outside the table, which is reported through OnIndexError.
    TCAD_DimStyle* GetItem(int32_t Index) const;
    int32_t NextFreeId() const;
    void MarkChanged();
};
