/*
 * Holds the document's line-type table. TCAD_LTypeList owns TCAD_LType entries, and each entry
 * owns a TLinestyle whose Dashes hold the pattern and whose Elements hold one TComplexLineType per
 * dash. Every setter that changes a value and every Add ends in MarkChanged, which sets value 8 in
 * the table's change words. Lookups go by name (ignoring ASCII case), by id or by index. Add
 * always gives an entry the smallest id not yet taken.
 */
#pragma once
// The document's line-type table: named line types with their dash patterns.

#include "dataobjects/UniNumberLists.h"

#include <memory>
#include <string>
#include <vector>

class TCAD_Document;
class TCAD_LTypeList;

class TComplexLineType {
public:
    uint8_t Flags = 0;
    double Scale = 0, OffsetY = 0, OffsetX = 0, Rotation = 0;
    std::string StyleName, Text;
    // Resets every field to its default by assigning a freshly built object.
    void Clear() { *this = TComplexLineType(); }
};

class TLinestyle {
public:
    std::vector<std::unique_ptr<TComplexLineType>> Elements;
    // Count is kept equal to the number of dashes, as Clear(true) fills it; HasPattern needs both
    // to be non-zero.
    uint8_t Count = 0;
    double PatternLength = 0;
    TDoubleList Dashes;
    void SetCount(uint8_t v) { Count = v; }
    void SetPatternLength(double v) { PatternLength = v; }
    void Assign(const TLinestyle* Source);
};

class TCAD_LType {
public:
    TCAD_LType(const std::string& Name, TCAD_LTypeList* Owner);
    // Owner stays null until TCAD_LTypeList::Add sets it; with no owner, changes raise no change
    // mark.
    TCAD_LTypeList* Owner = nullptr;
    std::string Name;
    int32_t Id = 0;
    uint8_t Flags = 0;
    std::string Description;
    std::unique_ptr<TLinestyle> Linestyle;
    // The handle is UTF-16; the list converts the document's Latin-1 handle text when it assigns
    // one.
    std::u16string Handle;

    void SetName(const std::string& v);
    void SetId(int32_t v);
    void SetFlags(uint8_t v);
    void SetDescription(const std::string& v);
    void SetHandle(const std::u16string& v);
    // The line type is drawn through its pattern.
    bool HasPattern() const { return Linestyle && Linestyle->Count > 0 && Linestyle->Dashes.Count() > 0; }

private:
    void Changed();
};

class TCAD_LTypeList {
public:
    explicit TCAD_LTypeList(TCAD_Document* Document);
    ~TCAD_LTypeList();
    std::vector<std::unique_ptr<TCAD_LType>> Items;
    TCAD_Document* Document;
    // The table starts with Id -3 and full Rights.
    int32_t Id = -3;
    int32_t Rights = 2147483647;
    uint8_t ChangeFlags = 0;
    // Starts at 8, so a new table already counts as changed.
    int32_t ChangeFlags32 = 8;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear(bool CreateDefaults);
    TCAD_LType* Add(std::unique_ptr<TCAD_LType> LType);
    TCAD_LType* FindOrAdd(const std::string& Name);
    int32_t IndexOfName(const std::string& Name) const;
    int32_t IndexOfId(int32_t Id) const;
    TCAD_LType* FindByName(const std::string& Name) const;
    // An index outside the table shows the error box and answers nil.
    TCAD_LType* GetItem(int32_t Index) const;
    int32_t NextFreeId() const;
    void MarkChanged();
};
