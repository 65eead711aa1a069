// Dimension styles.
#include "CADDimStyles.h"

#include "CADDocument.h"

#include <QString>

TCAD_DimStyle::TCAD_DimStyle(const std::string& Name, TCAD_DimStyleList* Table) : Name(Name), Table(Table) {
    Id = Table ? Table->NextFreeId() : -1;
    Reset();
    if (Table && Table->Document)
        Handle = QString::fromLatin1(Table->Document->NextHandle().c_str()).toStdU16String();
}

void TCAD_DimStyle::Reset() {
    DIMASZ = 2.5;
    DIMGAP = 0.625;
    DIMTXT = 2.5;
    DIMSCALE = 1.0;
}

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
void TCAD_DimStyle::SetDIMASZ(double v) {
    if (DIMASZ == v) return;
    DIMASZ = v;
    Changed();
}
void TCAD_DimStyle::SetDIMGAP(double v) {
    if (DIMGAP == v) return;
    DIMGAP = v;
    Changed();
}

void TCAD_DimStyleList::MarkChanged() {
    ChangeFlags |= 8;
    ChangeFlags32 |= 8;
}

void TCAD_DimStyleList::Clear(bool CreateDefault) {
    Items.clear();
    if (Document) Document->CurrentDimStyle = nullptr;
    if (CreateDefault) {
        const int32_t i = Add("Standard");
        if (Document && i >= 0) Document->CurrentDimStyle = Items[i].get();
    }
    MarkChanged();
}

int32_t TCAD_DimStyleList::Add(const std::string& Name) {
    if (IndexOfName(Name) >= 0) return -1;
    try {
        Items.push_back(std::make_unique<TCAD_DimStyle>(Name, this));
    } catch (...) {
        return -1;
    }
    MarkChanged();
    return Count() - 1;
}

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

TCAD_DimStyle* TCAD_DimStyleList::GetItem(int32_t Index) const {
    return (Index < 0 || Index >= Count()) ? nullptr : Items[Index].get();
}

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
