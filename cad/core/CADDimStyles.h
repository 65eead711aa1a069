#pragma once
// The document's dimension-style table. The record keeps its name, handle and id and the
// variables the drawing reads; the table numbers its styles like the other tables.

#include <memory>
#include <string>
#include <vector>

class TCAD_Document;
class TCAD_DimStyleList;

class TCAD_DimStyle {
public:
    // Id = the table's smallest free id (-1 without a table); with a table the style takes the
    // document's next handle.
    TCAD_DimStyle(const std::string& Name, TCAD_DimStyleList* Table);
    std::string Name;
    std::u16string Handle;
    int32_t Id = -1;
    double DIMASZ = 2.5;
    double DIMGAP = 0.625;
    double DIMTXT = 2.5;
    double DIMSCALE = 1.0;
    TCAD_DimStyleList* Table = nullptr;

    void Reset();
    void SetName(const std::string& v);
    void SetHandle(const std::u16string& v);
    void SetDIMASZ(double v);
    void SetDIMGAP(double v);

private:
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

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear(bool CreateDefault);
    int32_t Add(const std::string& Name);
    int32_t IndexOfName(const std::string& Name) const;
    int32_t IndexOfHandle(const std::u16string& Handle) const;
    TCAD_DimStyle* FindByHandle(const std::u16string& Handle) const;
    TCAD_DimStyle* GetItem(int32_t Index) const;
    int32_t NextFreeId() const;
    void MarkChanged();
};
