// Line types.
#include "cad/core/CADLineTypes.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADMessages.h"

#include <QString>

// A null source leaves this style untouched. Otherwise the existing elements are dropped and each
// source element is copied into a new object, so the two styles never share elements.
void TLinestyle::Assign(const TLinestyle* Source) {
    if (!Source) return;
    Elements.clear();
    for (const auto& e : Source->Elements) Elements.push_back(std::make_unique<TComplexLineType>(*e));
    Count = Source->Count;
    PatternLength = Source->PatternLength;
    Dashes.Assign(&Source->Dashes);
}

// The line type owns an empty linestyle from the moment it is built, so Linestyle is not null
// after construction. FindOrAdd passes a null owner here and lets Add set it.
TCAD_LType::TCAD_LType(const std::string& Name, TCAD_LTypeList* Owner)
    : Name(Name), Linestyle(std::make_unique<TLinestyle>()) {
    this->Owner = Owner;
}

// Any change made through a setter marks the whole owning table as changed.
void TCAD_LType::Changed() {
    if (Owner) Owner->MarkChanged();
}

// Each generated setter compares first, so assigning the current value raises no change mark.
#define QUELVO_LT_SETTER(Fn, Field, Type)                                                                    \
    void TCAD_LType::Fn(Type v) {                                                                            \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        Changed();                                                                                           \
    }
QUELVO_LT_SETTER(SetName, Name, const std::string&)
QUELVO_LT_SETTER(SetId, Id, int32_t)
QUELVO_LT_SETTER(SetFlags, Flags, uint8_t)
QUELVO_LT_SETTER(SetDescription, Description, const std::string&)
QUELVO_LT_SETTER(SetHandle, Handle, const std::u16string&)
#undef QUELVO_LT_SETTER

TCAD_LTypeList::TCAD_LTypeList(TCAD_Document* Document) : Document(Document) {
    // Builds an empty table with no defaults. With a document, this also clears the document's
    // current line type.
    Clear(false);
}

TCAD_LTypeList::~TCAD_LTypeList() {
    Document = nullptr;
    Items.clear();
}

void TCAD_LTypeList::MarkChanged() {
    // Sets value 8 in both change words; nothing in this table clears them again.
    ChangeFlags |= 8;
    ChangeFlags32 |= 8;
}

// The items and the document's current-line-type pointer are dropped before anything else, so the
// document never points at a freed type.
void TCAD_LTypeList::Clear(bool CreateDefaults) {
    Items.clear();
    if (Document) Document->CurrentLineType = nullptr;
    if (!CreateDefaults) return;
    struct TDefault {
        const char* Name;
        const char* Description;
        double Length;
        std::vector<double> Dashes;
    };
    // Each Length equals the sum of the absolute dash values, e.g. {5, -5, 0, -5} gives 5 + 5 + 0
    // + 5 = 15; Solid has no dashes and length 0.
    const TDefault defaults[] = {
        {"Solid", "Solid __________", 0, {}},
        {"Strichlierte Linie", "Strichliert - - - - - ", 10, {5, -5}},
        {"Punktierte Linie", "Punktiert . . . . . . .", 5, {-5, 0}},
        {"Strichpunktlinie", "Strichpunkt - . - . - . - ", 15, {5, -5, 0, -5}},
        {"Strichpunktpunktlinie", "Strichpunktpunkt - . . - . .", 20, {5, -5, 0, -5, 0, -5}},
    };
    for (const auto& d : defaults) {
        // The table was just emptied, so FindOrAdd always adds here; the five defaults get ids 0
        // to 4 in this order, and each gets a handle from Add.
        TCAD_LType* lt = FindOrAdd(d.Name);
        lt->Flags = 0;
        lt->Description = d.Description;
        TLinestyle& s = *lt->Linestyle;
        s.PatternLength = d.Length;
        // One default complex element is pushed per dash, so Elements, Dashes and Count stay the
        // same length. Solid gets none, so HasPattern is false for it.
        s.Count = static_cast<uint8_t>(d.Dashes.size());
        for (double x : d.Dashes) {
            s.Dashes.Add(x);
            s.Elements.push_back(std::make_unique<TComplexLineType>());
        }
        // The pattern set-up takes a second handle, stored over the first.
        if (Document) lt->Handle = QString::fromLatin1(Document->NextHandle().c_str()).toStdU16String();
    }
    // After the loop the front item is always Solid, and it becomes the current line type.
    if (Document) Document->CurrentLineType = Items.front().get();
    MarkChanged();
}

// A type that already has a handle keeps it. Any incoming Id is overwritten with the smallest free
// id.
TCAD_LType* TCAD_LTypeList::Add(std::unique_ptr<TCAD_LType> LType) {
    if (LType->Handle.empty() && Document)
        LType->Handle = QString::fromLatin1(Document->NextHandle().c_str()).toStdU16String();
    LType->Id = NextFreeId();
    LType->Owner = this;
    Items.push_back(std::move(LType));
    MarkChanged();
    return Items.back().get();
}

TCAD_LType* TCAD_LTypeList::FindOrAdd(const std::string& Name) {
    if (TCAD_LType* lt = FindByName(Name)) return lt;
    return Add(std::make_unique<TCAD_LType>(Name, nullptr));
}

int32_t TCAD_LTypeList::IndexOfName(const std::string& Name) const {
    // Only ASCII a–z are folded, so other letters must match exactly; the first match wins.
    const std::string u = UpperCaseText(Name);
    for (int32_t i = 0; i < Count(); ++i)
        if (UpperCaseText(Items[i]->Name) == u) return i;
    return -1;
}

int32_t TCAD_LTypeList::IndexOfId(int32_t Id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[i]->Id == Id) return i;
    return -1;
}

TCAD_LType* TCAD_LTypeList::FindByName(const std::string& Name) const {
    const int32_t i = IndexOfName(Name);
    return i >= 0 ? Items[i].get() : nullptr;
}

TCAD_LType* TCAD_LTypeList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) {
        // The message goes through ShowCADMessage, so a hook set there receives it instead of a
        // box.
        ShowCADMessage("Ungültiger Index in Modul > LTypeList <\r\nIndex: " + std::to_string(Index),
                       TCADMessageType::Error);
        return nullptr;
    }
    return Items[Index].get();
}

// The whole table is rescanned after each bump until a full pass finds no clash. For ids {0, 1,
// 3}, pass one moves 0 to 2, and pass two finds no 2, so the result is 2.
int32_t TCAD_LTypeList::NextFreeId() const {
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
