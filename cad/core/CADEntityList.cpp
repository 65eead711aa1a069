// The entity list and the factory's kind table.
#include "cad/core/CADEntityList.h"

#include "cad/core/CADDocument.h"
#include "platform/scene/SwallowedFailures.h"

#include <array>
#include <string>

namespace {

// The factory's table, indexed by kind code; empty until the entity kinds enter their makers.
std::array<TEntityMaker, 256>& EntityMakers() {
    // A function-local static is built on first use. Its 256 slots cover every uint8_t kind code,
    // so no index can fall outside it.
    static std::array<TEntityMaker, 256> makers{};
    return makers;
}

} // namespace

void RegisterEntityKinds(std::span<const TEntityKindEntry> Kinds) {
    // Registering a kind again replaces its earlier maker.
    for (const TEntityKindEntry& k : Kinds) EntityMakers()[k.Kind] = k.Make;
}

TEntityMaker FindEntityMaker(uint8_t Kind) {
    // Kinds never registered return a null maker.
    return EntityMakers()[Kind];
}

TCAD_EntityList::TCAD_EntityList(TCAD_Document* Document, uint8_t ListKind)
    : Document(Document), ListKind(ListKind) {}

TCAD_EntityList::~TCAD_EntityList() {
    // The callbacks are cleared first, so the notifications Clear sends reach nobody during
    // destruction.
    OnChange = nullptr;
    OnListChanged = nullptr;
    Clear();
}

void TCAD_EntityList::Clear() {
    BeginUpdate();
    // Entities are freed last first; each is taken out of the list before it goes.
    while (!Items.empty()) {
        std::unique_ptr<TCAD_Entity> e = std::move(Items.back());
        Items.pop_back();
        // The hook is cleared before e goes out of scope and frees the entity at the end of the
        // iteration.
        e->OnChange = nullptr;
    }
    EndUpdate();
    // These notifications fire even when the list was already empty.
    Changed(this);
    ListChanged(this);
}

TCAD_Entity* TCAD_EntityList::GetItem(int32_t Index) const {
    if (Index < 0 || Index > Count() - 1) return nullptr;
    return Items[Index].get();
}

int32_t TCAD_EntityList::IndexOf(const TCAD_Entity* Entity) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[i].get() == Entity) return i;
    return -1;
}

int32_t TCAD_EntityList::Add(TCAD_Entity* Entity) {
    // Returns 1 after taking ownership, or 0 for null. Entity->Owner is not changed here.
    if (!Entity) return 0;
    BeginUpdate();
    // The hook is wired before SetHandle, so giving a handle-less entity a new document handle
    // already reports through EntityChanged.
    Entity->OnChange = [this](TPersistent* s) { EntityChanged(s); };
    Items.emplace_back(Entity);
    if (Entity->Handle.empty() && Document) Entity->SetHandle(Document->NextHandle());
    if (Document) Entity->StructureChanged();
    EndUpdate();
    Changed(this);
    ListChanged(this);
    return 1;
}

int32_t TCAD_EntityList::Delete(TCAD_Entity* Entity, bool FreeIt) {
    const int32_t i = IndexOf(Entity);
    if (i >= 0) {
        std::unique_ptr<TCAD_Entity> e = std::move(Items[i]);
        Items.erase(Items.begin() + i);
        e->OnChange = nullptr;
        // With FreeIt false, ownership goes back to the caller. An entity not in the list still
        // triggers both notifications and returns 1.
        if (!FreeIt) (void)e.release(); // the caller keeps it
    }
    Changed(this);
    ListChanged(this);
    return 1;
}

TCAD_Entity* TCAD_EntityList::CreateEntity(uint8_t Kind) {
    const TEntityMaker make = FindEntityMaker(Kind);
    if (!make) return nullptr;
    // The maker receives this list, and the new entity is added to it.
    TCAD_Entity* e = make(this);
    if (e) Add(e);
    Changed(this);
    return e;
}

TCAD_Entity* TCAD_EntityList::AddCopy(const TCAD_Entity* Source) {
    if (!Source) return nullptr;
    TCAD_Entity* e = CreateEntity(Source->Kind);
    if (!e) return nullptr;
    e->AssignEntity(Source);
    // The copy reports to this list, not to the source's.
    e->OnChange = [this](TPersistent* s) { EntityChanged(s); };
    Changed(this);
    return e;
}

void TCAD_EntityList::AddCopies(const TCAD_EntityList* Source) {
    if (!Source) return;
    // The source's document is adopted and copies are appended without clearing the current items.
    Document = Source->Document;
    for (const auto& e : Source->Items) AddCopy(e.get());
}

void TCAD_EntityList::Assign(const TPersistent* Source) {
    auto* s = dynamic_cast<const TCAD_EntityList*>(Source);
    // The item list is emptied; the entities themselves are released to their new owner
    // nowhere, so they are freed rather than lost.
    for (auto& e : Items) e->OnChange = nullptr;
    Items.clear();
    // A source that is not an entity list leaves this list empty.
    if (s) {
        Items.reserve(s->Items.size());
        Document = s->Document;
        DrawState = s->DrawState;
        BlockColor = s->BlockColor;
        for (const auto& e : s->Items) AddCopy(e.get());
    }
    ListChanged(this);
    Changed(this);
}

void TCAD_EntityList::Render(TRenderContextInfo& rci, uint8_t D, uint8_t M) {
    // Draw state 3 keeps the current state. Once an entity whose owner node is selected is met,
    // state 1 stays set for the rest of the loop.
    if (D != 3) SetDrawState(D);
    for (size_t i = 0; i < Items.size(); ++i) {
        TCAD_Entity* e = Items[i].get();
        if (!e->IsOnVisibleLayer() || !e->Visible) continue;
        if (e->Owner && e->Owner->OwnerNode && Document &&
            Document->Fang->Selected.IndexOf(e->Owner->OwnerNode->Id) >= 0)
            SetDrawState(1);
        try {
            RenderSceneObject(e, rci, M);
        } catch (...) {
            // The entity is skipped for this frame; its pushes were popped on the way out.
            LogSwallowedFailure("CAD entity of kind " + std::to_string(e->Kind) + " not drawn");
        }
    }
}

bool TCAD_EntityList::GetBounds(TPoint3D& Max, TPoint3D& Min) {
    bool any = false;
    // Returns true when any entity contributed; Max and Min accumulate across all entities.
    for (auto& e : Items)
        if (e->GetBounds(Max, Min)) any = true;
    return any;
}

void TCAD_EntityList::SnapAll(const TPoint& Cursor, const TCAD_Projection& Projection,
                              TCAD_SnapState& State) {
    for (auto& e : Items) e->Snap(Cursor, Projection, State);
}

void TCAD_EntityList::TranslateAll(const TPoint3D& Offset) {
    for (auto& e : Items) e->Translate(Offset);
}

TCAD_Entity* TCAD_EntityList::FindByHandle(const std::string& Handle) const {
    for (const auto& e : Items)
        if (e->Handle == Handle) return e.get();
    return nullptr;
}

uint8_t TCAD_EntityList::LineWidthFor(const TCAD_Entity* Entity, uint8_t Mode) const {
    uint8_t w = Entity->LineWeight;
    // Block and line-pattern lists add one for any nonzero Mode; otherwise a highlighted entity
    // adds one. Example: weight 1 in a block with Mode 2 and DrawState 1 under SelectionDrawMode 0
    // gives 3. Without a document H is 1, so no selection bonus applies.
    if ((ListKind == lkBlock || ListKind == lkLinePattern) && Mode != 0)
        ++w;
    else if (Entity->IsHighlighted())
        ++w;
    const uint8_t H = Document ? Document->Fang->SelectionDrawMode : 1;
    if (DrawState == 1 && (H == 0 || H == 3)) ++w;
    return w;
}

TCAD_LType* TCAD_EntityList::ResolveLineType(const TCAD_Entity* Entity) const {
    if (!Document) return nullptr;
    TCAD_LTypeList* t = Document->LineTypes.get();
    if (t->Count() == 0) return nullptr;
    int32_t i = t->IndexOfId(Entity->LineTypeId);
    // Names are compared case-insensitively. A layer's LineType is used as an index into the list,
    // not as an id. A BYLAYER result that is itself BYBLOCK is resolved by the next step.
    if (i < 0 || i >= t->Count()) i = 0; // an unknown id gives the first line type
    TCAD_LType* lt = t->GetItem(i);
    if (lt && UpperCaseText(lt->Name) == "BYLAYER") {
        const int32_t li = Document->Layers->IndexOfId(Entity->LayerId);
        const TCAD_Layer* layer = Document->Layers->GetItem(li);
        if (layer && layer->LineType >= 0 && layer->LineType < t->Count()) lt = t->GetItem(layer->LineType);
    }
    if (lt && UpperCaseText(lt->Name) == "BYBLOCK")
        lt = ListKind == lkBlock ? Document->CurrentLineType : t->GetItem(0);
    return lt;
}

void TCAD_EntityList::EntityChanged(TPersistent* Sender) {
    // Only entities in a list with a document get StructureChanged; every sender is still passed
    // on to OnChange.
    if (auto* e = dynamic_cast<TCAD_Entity*>(Sender); e && Document) e->StructureChanged();
    Changed(Sender);
}

void TCAD_EntityList::Changed(TPersistent* Sender) {
    if (OnChange) OnChange(Sender);
}

void TCAD_EntityList::ListChanged(TPersistent* Sender) {
    if (OwnerNode) {
        // The owning node is marked changed before the external listener is called.
        OwnerNode->MarkChanged();
        OwnerNode->SetEntitiesChanged(true);
    }
    if (OnListChanged) OnListChanged(Sender);
}

void TCAD_EntityList::NotifyEntitiesChanged(const TCAD_EntityList* Source) {
    if (!Source) return;
    // Entities of another list are reported as if they changed in this one.
    for (const auto& e : Source->Items) EntityChanged(e.get());
}

void TCAD_EntityList::FreeLineTypeCaches() {
    for (auto& e : Items) e->LineTypeCache.reset();
}

void TCAD_EntityList::GetCurrentDefaults(int16_t& Color, int32_t& LayerId, int32_t& LineTypeId,
                                         std::string& Handle) {
    // Without a document the defaults are colour 256 (by layer in ApplyColor), layer 0, line type
    // 0 and an empty handle.
    Color = 256;
    LayerId = 0;
    LineTypeId = 0;
    Handle.clear();
    if (!Document) return;
    Color = Document->CurrentColor;
    // The document's current layer and line type are set to the first entries when unset, so a
    // later call finds them set.
    if (!Document->CurrentLayer && Document->Layers->Count() > 0)
        Document->CurrentLayer = Document->Layers->GetItem(0);
    if (Document->CurrentLayer) LayerId = Document->CurrentLayer->Id;
    if (!Document->CurrentLineType && Document->LineTypes->Count() > 0)
        Document->CurrentLineType = Document->LineTypes->GetItem(0);
    if (Document->CurrentLineType) LineTypeId = Document->CurrentLineType->Id;
}
