// Dimension styles.
#include "cad/core/CADDimStyles.h"

#include "cad/core/CADDocument.h"

#include <QString>

namespace {

using enum TDimVarType;

// Entries are sorted by name, as DimVarDefs promises, and the position of an entry is also the
// position of its value in every style's Values. Number is the default of Int16 and Double
// entries, Text that of the string entries; entries with HasSetter false, such as DIMFIT, refuse
// every setter.
const std::vector<TDimVarDef> kDimVars = {
    {"DIMADEC", Int16, 0, "", true},
    {"DIMALT", Int16, 0, "", true},
    {"DIMALTD", Int16, 4, "", true},
    {"DIMALTF", Double, 0.0394, "", true},
    {"DIMALTRND", Double, 0, "", true},
    {"DIMALTTD", Int16, 4, "", true},
    {"DIMALTTZ", Int16, 0, "", true},
    {"DIMALTU", Int16, 8, "", true},
    {"DIMALTZ", Int16, 0, "", true},
    {"DIMAPOST", AnsiString, 0, "", true},
    {"DIMASZ", Double, 2.5, "", true},
    {"DIMATFIT", Int16, 3, "", true},
    {"DIMAUNIT", Int16, 0, "", true},
    {"DIMAZIN", Int16, 0, "", true},
    {"DIMBLK", WideString, 0, "00", true},
    {"DIMBLK1", WideString, 0, "00", true},
    {"DIMBLK2", WideString, 0, "00", true},
    {"DIMCEN", Double, 2.5, "", true},
    {"DIMCLRD", Int16, 0, "", true},
    {"DIMCLRE", Int16, 0, "", true},
    {"DIMCLRT", Int16, 0, "", true},
    {"DIMDEC", Int16, 4, "", true},
    {"DIMDLE", Double, 0, "", true},
    {"DIMDLI", Double, 3.75, "", true},
    {"DIMDSEP", Int16, 0, "", true},
    {"DIMEXE", Double, 1.25, "", true},
    {"DIMEXO", Double, 0.625, "", true},
    {"DIMFIT", Int16, 0, "", false},
    {"DIMFRAC", Int16, 0, "", true},
    {"DIMGAP", Double, 0.625, "", true},
    {"DIMJUST", Int16, 0, "", true},
    {"DIMLDRBLK", WideString, 0, "00", true},
    {"DIMLFAC", Double, 1.0, "", true},
    {"DIMLIM", Int16, 0, "", true},
    {"DIMLUNIT", Int16, 0, "", false},
    {"DIMLWD", Int16, -2, "", true},
    {"DIMLWE", Int16, -2, "", true},
    {"DIMPOST", AnsiString, 0, "", true},
    {"DIMRND", Double, 0, "", true},
    {"DIMSAH", Int16, 0, "", true},
    {"DIMSCALE", Double, 1.0, "", true},
    {"DIMSD1", Int16, 0, "", true},
    {"DIMSD2", Int16, 0, "", true},
    {"DIMSE1", Int16, 0, "", true},
    {"DIMSE2", Int16, 0, "", true},
    {"DIMSOXD", Int16, 0, "", true},
    {"DIMTAD", Int16, 1, "", true},
    {"DIMTDEC", Int16, 4, "", true},
    {"DIMTFAC", Double, 1.0, "", true},
    {"DIMTIH", Int16, 0, "", true},
    {"DIMTIX", Int16, 0, "", true},
    {"DIMTM", Double, 0, "", true},
    {"DIMTMOVE", Int16, 0, "", true},
    {"DIMTOFL", Int16, 1, "", true},
    {"DIMTOH", Int16, 0, "", true},
    {"DIMTOL", Int16, 0, "", true},
    {"DIMTOLJ", Int16, 1, "", true},
    {"DIMTP", Double, 0, "", true},
    {"DIMTSZ", Double, 0, "", true},
    {"DIMTVP", Double, 0, "", true},
    {"DIMTXSTY", WideString, 0, "STANDARD", true},
    {"DIMTXT", Double, 2.5, "", true},
    {"DIMTZIN", Int16, 0, "", true},
    {"DIMUNIT", Int16, 0, "", false},
    {"DIMUPT", Int16, 0, "", true},
    {"DIMZIN", Int16, 8, "", true},
};

// Builds the variant alternative that matches the entry's type, so Set and the getters find the
// type they expect: DIMLWD's -2 becomes the int16 -2, and WideString defaults are widened from
// Latin-1.
TDimValue DefaultValue(const TDimVarDef& d) {
    switch (d.Type) {
    case Int16:
        return static_cast<int16_t>(d.Number);
    case Double:
        return d.Number;
    case AnsiString:
        return std::string(d.Text);
    default:
        return QString::fromLatin1(d.Text).toStdU16String();
    }
}

} // namespace

const std::vector<TDimVarDef>& DimVarDefs() {
    return kDimVars;
}

// Linear search with an exact, case-sensitive comparison, so "dimasz" gives -1.
int32_t DimVarIndex(std::string_view Name) {
    for (size_t i = 0; i < kDimVars.size(); ++i)
        if (Name == kDimVars[i].Name) return static_cast<int32_t>(i);
    return -1;
}

// The id is taken before the style joins the table's Items, so only the styles already there
// decide it. Construction marks nothing changed; Add does that.
TCAD_DimStyle::TCAD_DimStyle(const std::string& Name, TCAD_DimStyleList* Table) : Name(Name), Table(Table) {
    Id = Table ? Table->NextFreeId() : -1;
    Reset();
    if (Table && Table->Document)
        Handle = QString::fromLatin1(Table->Document->NextHandle().c_str()).toStdU16String();
}

// Rebuilds Values from the definitions, one per entry, without marking the table changed.
void TCAD_DimStyle::Reset() {
    Values.clear();
    Values.reserve(kDimVars.size());
    for (const TDimVarDef& d : kDimVars) Values.push_back(DefaultValue(d));
}

// A style without a table, such as the one the globals create, records no change.
void TCAD_DimStyle::Changed() {
    if (Table) Table->MarkChanged();
}

void TCAD_DimStyle::SetName(const std::string& v) {
    if (Name == v) return;
    Name = v;
    Changed();
}

void TCAD_DimStyle::SetHandle(const std::u16string& v) {
    if (Handle == v) return;
    Handle = v;
    Changed();
}

// Refuses an unknown name, a type other than the entry's, or an entry without a setter before
// touching Values, so std::get finds its alternative as long as Values was built by Reset.
// Example: SetDouble("DIMASZ", 2.5) on a fresh style returns true and marks nothing,
// SetDouble("DIMASZ", 3) stores and marks, and SetInt("DIMASZ", 3) returns false.
template <typename T> bool TCAD_DimStyle::Set(std::string_view Var, TDimVarType Type, const T& v) {
    const int32_t i = DimVarIndex(Var);
    if (i < 0 || kDimVars[i].Type != Type || !kDimVars[i].HasSetter) return false;
    T& slot = std::get<T>(Values[static_cast<size_t>(i)]);
    if (slot == v) return true;
    slot = v;
    Changed();
    return true;
}

bool TCAD_DimStyle::SetInt(std::string_view Var, int16_t v) {
    return Set(Var, Int16, v);
}
bool TCAD_DimStyle::SetDouble(std::string_view Var, double v) {
    return Set(Var, Double, v);
}
bool TCAD_DimStyle::SetText(std::string_view Var, const std::string& v) {
    return Set(Var, AnsiString, v);
}
bool TCAD_DimStyle::SetWide(std::string_view Var, const std::u16string& v) {
    return Set(Var, WideString, v);
}

// A variable of another type reads as 0: GetInt("DIMASZ") is 0 because DIMASZ holds a double.
int16_t TCAD_DimStyle::GetInt(std::string_view Var) const {
    const int32_t i = DimVarIndex(Var);
    if (i < 0) return 0;
    const auto* v = std::get_if<int16_t>(&Values[static_cast<size_t>(i)]);
    return v ? *v : 0;
}
double TCAD_DimStyle::GetDouble(std::string_view Var) const {
    const int32_t i = DimVarIndex(Var);
    if (i < 0) return 0;
    const auto* v = std::get_if<double>(&Values[static_cast<size_t>(i)]);
    return v ? *v : 0;
}
std::string TCAD_DimStyle::GetText(std::string_view Var) const {
    const int32_t i = DimVarIndex(Var);
    if (i < 0) return {};
    const auto* v = std::get_if<std::string>(&Values[static_cast<size_t>(i)]);
    return v ? *v : std::string();
}
std::u16string TCAD_DimStyle::GetWide(std::string_view Var) const {
    const int32_t i = DimVarIndex(Var);
    if (i < 0) return {};
    const auto* v = std::get_if<std::u16string>(&Values[static_cast<size_t>(i)]);
    return v ? *v : std::u16string();
}

// Sets the value 8 in both change fields; bits already set stay.
void TCAD_DimStyleList::MarkChanged() {
    ChangeFlags |= 8;
    ChangeFlags32 |= 8;
}

// The current style pointed into Items, so it is cleared along with them. On a list just emptied,
// Add of "Standard" finds no name clash, and the new style becomes the document's current one.
void TCAD_DimStyleList::Clear(bool CreateDefault) {
    Items.clear();
    if (Document) Document->CurrentDimStyle = nullptr;
    if (CreateDefault) {
        const int32_t i = Add("Standard");
        if (Document && i >= 0) Document->CurrentDimStyle = Items[i].get();
    }
    MarkChanged();
}

// Names are unique without regard to case: with "Standard" present, Add("STANDARD") returns -1 and
// changes nothing.
int32_t TCAD_DimStyleList::Add(const std::string& Name) {
    if (IndexOfName(Name) >= 0) return -1;
    Items.push_back(std::make_unique<TCAD_DimStyle>(Name, this));
    MarkChanged();
    return Count() - 1;
}

// Both names are uppercased through Latin-1 before comparing; the first match wins.
int32_t TCAD_DimStyleList::IndexOfName(const std::string& Name) const {
    const QString u = QString::fromLatin1(Name.c_str()).toUpper();
    for (int32_t i = 0; i < Count(); ++i)
        if (QString::fromLatin1(Items[i]->Name.c_str()).toUpper() == u) return i;
    return -1;
}

int32_t TCAD_DimStyleList::IndexOfHandle(const std::u16string& Handle) const {
    const QString u = QString::fromStdU16String(Handle).toUpper();
    for (int32_t i = 0; i < Count(); ++i)
        if (QString::fromStdU16String(Items[i]->Handle).toUpper() == u) return i;
    return -1;
}

TCAD_DimStyle* TCAD_DimStyleList::FindByHandle(const std::u16string& Handle) const {
    const int32_t i = IndexOfHandle(Handle);
    return i >= 0 ? Items[i].get() : nullptr;
}

// Gives the style for 0 <= Index < Count. For any other index the handler, when set, receives kind
// 4 with the index and the table name.
TCAD_DimStyle* TCAD_DimStyleList::GetItem(int32_t Index) const {
    if (Index >= 0 && Index < Count()) return Items[Index].get();
    if (OnIndexError) OnIndexError(4, Tdqxerrorarray{Index, u"DimStylelist"});
    return nullptr;
}

// Rescans Items after each clash until one pass finds none, giving the smallest id no style holds.
// Example: ids {0, 1, 3} move id to 1 and then 2 in the first pass, and the second pass confirms
// 2.
int32_t TCAD_DimStyleList::NextFreeId() const {
    int32_t id = 0;
    bool again = true;
    while (again) {
        again = false;
        for (const auto& i : Items)
            if (i->Id == id) {
                ++id;
                again = true;
            }
    }
    return id;
}
