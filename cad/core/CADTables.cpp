// Layers, text styles, blocks, layouts and spaces.
#include "cad/core/CADTables.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADMessages.h"

#include <QString>

// Only ASCII a–z are upper-cased; every other byte passes unchanged, including the bytes of UTF-8
// letters.
std::string UpperCaseText(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

namespace {
// Rescans after each clash until a clean pass. For ids {1, 0}, three passes are needed (0 to 1,
// then 1 to 2), giving 2.
template <class T> int32_t SmallestFreeId(const std::vector<std::unique_ptr<T>>& items) {
    int32_t id = 0;
    bool again = true;
    while (again) {
        again = false;
        for (const auto& i : items)
            if (i->Id == id) {
                ++id;
                again = true;
            }
    }
    return id;
}
} // namespace

// Each generated setter ignores an unchanged value and marks the owning list only when there is
// one.
#define QUELVO_LAYER_SETTER(Name, Field, Type)                                                               \
    void TCAD_Layer::Name(Type v) {                                                                          \
        if (Field == v) return;                                                                              \
        Field = v;                                                                                           \
        if (List) List->MarkChanged();                                                                       \
    }
QUELVO_LAYER_SETTER(SetName, Name, const std::string&)
QUELVO_LAYER_SETTER(SetId, Id, int32_t)
QUELVO_LAYER_SETTER(SetOn, On, bool)
QUELVO_LAYER_SETTER(SetColor, Color, uint8_t)
QUELVO_LAYER_SETTER(SetLineType, LineType, int32_t)
#undef QUELVO_LAYER_SETTER

TCAD_LayerList::TCAD_LayerList(TCAD_Document* Document) : Document(Document) {}

void TCAD_LayerList::MarkChanged() {
    Flags |= 8;
    ChangeFlags |= 8;
}

void TCAD_LayerList::Clear(bool WithDefaults) {
    // The current layer pointer is dropped before the items it may point at. The change mark is
    // set even when no default is added.
    if (Document) Document->CurrentLayer = nullptr;
    Items.clear();
    if (WithDefaults) {
        // The default layer 0 gets id 0 and becomes current.
        const int32_t i = Add("0");
        if (Document && i >= 0) Document->CurrentLayer = Items[i].get();
    }
    MarkChanged();
}

int32_t TCAD_LayerList::Add(const std::string& Name) {
    // An empty name warns and returns -1. A duplicate name (ignoring ASCII case) returns -1 with
    // no message. On success the result is the new last index.
    if (Name.empty()) {
        ShowCADMessage("Invalid layer name", TCADMessageType::Warning);
        return -1;
    }
    if (IndexOfName(Name) >= 0) return -1;
    try {
        auto l = std::make_unique<TCAD_Layer>(Name, this);
        l->Id = NextFreeId();
        Items.push_back(std::move(l));
    } catch (const std::bad_alloc&) {
        ShowCADMessage("Not enought memory", TCADMessageType::Error);
        return -1;
    }
    MarkChanged();
    return Count() - 1;
}

int32_t TCAD_LayerList::IndexOfName(const std::string& Name) const {
    const std::string u = UpperCaseText(Name);
    for (int32_t i = 0; i < Count(); ++i)
        if (UpperCaseText(Items[i]->Name) == u) return i;
    return -1;
}

int32_t TCAD_LayerList::IndexOfId(int32_t Id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[i]->Id == Id) return i;
    return -1;
}

// An unknown id counts as switched off.
bool TCAD_LayerList::IsLayerOn(int32_t Id) const {
    const int32_t i = IndexOfId(Id);
    return i >= 0 && Items[i]->On;
}

int32_t TCAD_LayerList::NextFreeId() const {
    return SmallestFreeId(Items);
}

TCAD_Layer* TCAD_LayerList::GetItem(int32_t Index) const {
    return (Index < 0 || Index >= Count()) ? nullptr : Items[Index].get();
}

void TCAD_StyleList::Clear(bool WithDefaults) {
    if (Document) Document->CurrentStyle = nullptr;
    Items.clear();
    if (WithDefaults) {
        // Mirrors the layer list: the single default style, Standard, becomes the document's
        // current style.
        const int32_t i = Add("Standard");
        if (Document && i >= 0) Document->CurrentStyle = Items[i].get();
    }
    Flags |= 8;
    ChangeFlags |= 8;
}

int32_t TCAD_StyleList::Add(const std::string& Name) {
    // Unlike layers, an empty name is accepted the first time; a duplicate returns -1 with no
    // message.
    if (IndexOfName(Name) >= 0) return -1;
    try {
        auto s = std::make_unique<TCAD_Style>();
        s->Name = Name;
        s->Id = NextFreeId();
        s->List = this;
        Items.push_back(std::move(s));
    } catch (const std::bad_alloc&) {
        ShowCADMessage("Not enought memory", TCADMessageType::Error);
        return -1;
    }
    Flags |= 8;
    ChangeFlags |= 8;
    return Count() - 1;
}

int32_t TCAD_StyleList::IndexOfName(const std::string& Name) const {
    const std::string u = UpperCaseText(Name);
    for (int32_t i = 0; i < Count(); ++i)
        if (UpperCaseText(Items[i]->Name) == u) return i;
    return -1;
}

int32_t TCAD_StyleList::NextFreeId() const {
    return SmallestFreeId(Items);
}

TCAD_Style* TCAD_StyleList::FindByWideName(const std::u16string& Name) const {
    // Matches WideName, not Name, with Qt's Unicode upper-casing, so non-ASCII letters are folded
    // here, unlike in UpperCaseText.
    const QString want = QString::fromStdU16String(Name).toUpper();
    for (const auto& s : Items)
        if (QString::fromStdU16String(s->WideName).toUpper() == want) return s.get();
    return nullptr;
}

TCAD_Style* TCAD_StyleList::GetItem(int32_t Index) const {
    return (Index < 0 || Index >= Count()) ? nullptr : Items[Index].get();
}

// Each block owns its own entity list of the block kind.
TCAD_Block::TCAD_Block(TCAD_Document* Document, const std::string& Name)
    : Name(Name), Entities(std::make_unique<TCAD_EntityList>(Document, lkBlock)) {}

void TCAD_Block::Render(TRenderContextInfo& rci, uint8_t Option) {
    // Attribute definitions, hidden entities and entities on switched-off layers are left out of
    // the block's drawing.
    for (const auto& e : Entities->Items)
        if (e->Kind != ekAttdef && e->Visible && e->IsOnVisibleLayer())
            RenderSceneObject(e.get(), rci, Option);
}

void TCAD_BlockList::Clear() {
    Items.clear();
    Flags |= 8;
}

TCAD_Block* TCAD_BlockList::GetItem(int32_t Index) const {
    return (Index < 0 || Index >= Count()) ? nullptr : Items[Index].get();
}

TCAD_Block* TCAD_BlockList::FindByName(const std::string& Name) const {
    const std::string u = UpperCaseText(Name);
    for (const auto& b : Items)
        if (UpperCaseText(b->Name) == u) return b.get();
    return nullptr;
}

TCAD_Block* TCAD_BlockList::FindBySecondName(const std::string& Name) const {
    // SecondName must match exactly, case included.
    for (const auto& b : Items)
        if (b->SecondName == Name) return b.get();
    return nullptr;
}

TCAD_PaperSpace::TCAD_PaperSpace(TCAD_Document* Document)
    : Entities(std::make_unique<TCAD_EntityList>(Document, lkNormal)) {}

bool TCAD_PaperSpace::GetBounds(TPoint3D& Min, TPoint3D& Max) const {
    // The entity list takes Max before Min; its result is passed straight back.
    return Entities->GetBounds(Max, Min);
}

void TCAD_PaperSpaceList::Clear() {
    Items.clear();
    // Listeners are told only after the items are gone.
    if (OnChange) OnChange(this);
}

TCAD_Entity* TCAD_PaperSpaceList::FindEntityByHandle(const std::u16string& Handle) const {
    const std::string h = QString::fromStdU16String(Handle).toLatin1().toStdString();
    for (const auto& p : Items)
        if (TCAD_Entity* e = p->Entities->FindByHandle(h)) return e;
    return nullptr;
}

void TCAD_LayoutList::Clear() {
    Items.clear();
    if (OnChange) OnChange(this);
}

void TCAD_ModelSpace::SetName(const std::string& v) {
    if (Name == v) return;
    Name = v;
    // OnChange fires only on an actual change.
    if (OnChange) OnChange();
}

TCAD_ModelSpaceList::TCAD_ModelSpaceList(TCAD_Document* Document) : Document(Document) {
    // The model-space list always starts with one default entry.
    AddDefault();
}

TCAD_ModelSpace* TCAD_ModelSpaceList::Add(const std::string& Name) {
    // The list holds at most one model space: once one exists it is returned and Name is ignored.
    if (!Items.empty()) return Items.back().get();
    auto m = std::make_unique<TCAD_ModelSpace>();
    m->Name = Name;
    // A rename of the model space is reported as a change of the whole list, with the list as
    // sender.
    m->OnChange = [this] {
        if (OnChange) OnChange(this);
    };
    Items.push_back(std::move(m));
    return Items.back().get();
}

TCAD_ModelSpace* TCAD_ModelSpaceList::AddDefault() {
    TCAD_ModelSpace* m = Add("Modellbereich");
    if (m) m->DisplayName = u"Modellbereich";
    return m;
}

void TCAD_ModelSpaceList::Clear() {
    Items.clear();
    // The default is added again before listeners are told, so they always see exactly one model
    // space.
    AddDefault();
    if (OnChange) OnChange(this);
}

TCAD_ModelSpace* TCAD_ModelSpaceList::GetItem(int32_t Index) const {
    return (Index < 0 || Index >= Count()) ? nullptr : Items[Index].get();
}
