// The object tree.
#include "cad/core/CADObjectTree.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"

#include <QString>

// Rights and Tag take the document's defaults only when the parent list has a document; otherwise
// they keep their member defaults (maximum rights, tag 0).
TUniversalCADObject::TUniversalCADObject(int32_t Id, TUniversalCADList* ParentList, const std::string& Name,
                                         int32_t ParentId, uint8_t Kind)
    : Name(Name), Id(Id), ParentId(ParentId), Kind(Kind), ParentList(ParentList) {
    if (TCAD_Document* d = GetDocument()) {
        Rights = d->DefaultRights;
        Tag = d->DefaultTag;
    }
}

// The entity list is cleared and released first, then the child list, whose destructor clears its
// own nodes in turn.
TUniversalCADObject::~TUniversalCADObject() {
    if (Entities) Entities->Clear();
    Entities.reset();
    Children.reset();
}

// Only object nodes get an entity list; every other kind gets a child list. Each is built only
// when absent, so calling this again changes nothing.
void TUniversalCADObject::CreateContent() {
    if (Kind == nkObject) {
        if (!Entities) {
            Entities = std::make_unique<TCAD_EntityList>(GetDocument(), lkNormal);
            Entities->SetOwnerNode(this);
        }
    } else if (!Children) {
        Children = std::make_unique<TUniversalCADList>(GetDocument(), this);
    }
}

void TUniversalCADObject::SetVisible(bool Value) {
    if (Visible == Value) return;
    Visible = Value;
    MarkChanged();
}

void TUniversalCADObject::MarkChanged() {
    // Sets the changed bit on this node and on each ancestor, climbing through each parent list's
    // owner. A top-level list has no owner, which ends the walk.
    for (TUniversalCADObject* n = this; n; n = n->ParentList ? n->ParentList->Owner : nullptr)
        n->State |= 1 << nsChanged;
}

void TUniversalCADObject::SetDefault(bool Value) {
    if (Value)
        State |= 1 << nsDefault;
    else
        State &= static_cast<uint8_t>(~(1 << nsDefault));
    // Setting or clearing the default bit also marks this node and its ancestors as changed.
    MarkChanged();
}

// Uses value 8 of Flags; Flags starts at 8, so a new node counts as having changed entities.
void TUniversalCADObject::SetEntitiesChanged(bool Value) {
    if (Value)
        Flags |= 8;
    else
        Flags &= ~8;
}

bool TUniversalCADObject::HasChildren() const {
    return Children && Children->Count() > 0;
}

bool TUniversalCADObject::HasEntities(bool OwnOnly) const {
    if (Entities && Entities->Count() > 0) return true;
    // Unless OwnOnly is set, the search recurses through all descendants and stops at the first
    // non-empty entity list. For example, a drawing whose only entities sit in an object two
    // levels down answers true.
    if (OwnOnly || !Children) return false;
    for (const auto& c : Children->Items)
        if (c->HasEntities(false)) return true;
    return false;
}

TCAD_Document* TUniversalCADObject::GetDocument() const {
    return ParentList ? ParentList->Document : nullptr;
}

void TUniversalCADObject::RefreshEntities() {
    // The entity list is notified with itself as the source; children are refreshed depth-first
    // whatever their visibility.
    if (Entities) Entities->NotifyEntitiesChanged(Entities.get());
    if (Children)
        for (auto& c : Children->Items) c->RefreshEntities();
}

void TUniversalCADObject::GetBounds(TPoint3D& Min, TPoint3D& Max, bool VisibleOnly) const {
    // Hidden nodes are skipped only when VisibleOnly is set; excluded nodes are always skipped,
    // together with their whole subtree.
    if ((!Visible && VisibleOnly) || IsExcluded()) return;
    // The entity list takes Max before Min. The same pair is handed down the subtree, so one
    // Min/Max pair gathers the whole branch.
    if (Entities) Entities->GetBounds(Max, Min);
    if (Children) Children->GetBounds(Min, Max, VisibleOnly);
}

TUniversalCADList::TUniversalCADList(TCAD_Document* Document, TUniversalCADObject* Owner)
    : Document(Document), Owner(Owner) {}

TUniversalCADList::~TUniversalCADList() {
    Clear();
}

TUniversalCADObject* TUniversalCADList::NewNode(const std::string& Name, uint8_t Kind) {
    try {
        // Without a document, ids are negative: -100 minus the current count, so the third node
        // added to such a list gets -102. ParentId is the owning node's id, or 0 at top level.
        const int32_t id = Document ? Document->NewObjectId() : -100 - Count();
        Items.push_back(std::make_unique<TUniversalCADObject>(id, this, Name, OwnerId(), Kind));
        TUniversalCADObject* n = Items.back().get();
        n->CreateContent();
        n->MarkChanged();
        return n;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TUniversalCADObject* TUniversalCADList::AddObject(const std::string& Name) {
    TUniversalCADObject* n = NewNode(Name, nkObject);
    if (!n) return nullptr;
    // The first node added to a list becomes its default.
    if (Count() == 1) n->SetDefault(true);
    if (Document) Document->SetCurrentObject(n);
    return n;
}

TUniversalCADObject* TUniversalCADList::AddGroup(const std::string& Name) {
    TUniversalCADObject* n = NewNode(Name, nkGroup);
    if (!n) return nullptr;
    if (Count() == 1) n->SetDefault(true);
    // Every new group gets one default object named Standard. AddObject makes that object current
    // before the group itself is made current.
    if (TUniversalCADObject* o = n->Children->AddObject("Standard")) o->SetDefault(true);
    if (Document) Document->SetCurrentGroup(n);
    return n;
}

TUniversalCADObject* TUniversalCADList::AddDrawing(const std::string& Name) {
    TUniversalCADObject* n = NewNode(Name, nkDrawing);
    if (!n) return nullptr;
    // The drawing is made current before its default group and that group's object are created,
    // and each of those is then made current in turn.
    if (Document) Document->SetCurrentDrawing(n);
    if (TUniversalCADObject* g = n->Children->AddGroup("Standard")) g->SetDefault(true);
    return n;
}

TUniversalCADObject* TUniversalCADList::AddDefaults(uint8_t Kind) {
    TUniversalCADObject* n = nullptr;
    // A kind other than the three node kinds adds nothing and returns nullptr.
    if (Kind == nkDrawing)
        n = AddDrawing("Standard");
    else if (Kind == nkGroup)
        n = AddGroup("Standard");
    else if (Kind == nkObject)
        n = AddObject("Standard");
    if (n) n->SetDefault(true);
    return n;
}

TUniversalCADObject* TUniversalCADList::FindById(int32_t Id, bool TopLevelOnly) const {
    for (const auto& n : Items) {
        // Each node is checked before its children, so the first match in depth-first order wins.
        if (n->Id == Id) return n.get();
        if (!TopLevelOnly && n->Children)
            if (TUniversalCADObject* f = n->Children->FindById(Id, false)) return f;
    }
    return nullptr;
}

TUniversalCADObject* TUniversalCADList::FindByName(const std::string& Name, bool TopLevelOnly,
                                                   bool IgnoreCase) const {
    // Names are read as Latin-1. With IgnoreCase, both sides are lower-cased and the locale-aware
    // compare alone decides; without it, exact equality is also required.
    const QString want = QString::fromLatin1(Name.c_str());
    for (const auto& n : Items) {
        const QString have = QString::fromLatin1(n->Name.c_str());
        if (QString::localeAwareCompare(IgnoreCase ? have.toLower() : have,
                                        IgnoreCase ? want.toLower() : want) == 0 &&
            (IgnoreCase || have == want))
            return n.get();
        if (!TopLevelOnly && n->Children)
            if (TUniversalCADObject* f = n->Children->FindByName(Name, false, IgnoreCase)) return f;
    }
    return nullptr;
}

TUniversalCADObject* TUniversalCADList::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return Items[Index].get();
}

int32_t TUniversalCADList::OwnerId() const {
    return Owner ? Owner->Id : 0;
}

void TUniversalCADList::Clear() {
    while (!Items.empty()) Items.pop_back();
}

TCAD_Entity* TUniversalCADList::FindEntityByHandle(const std::u16string& Handle, bool TopLevelOnly) const {
    // The UTF-16 handle is converted to Latin-1 once. Each node's own entities are searched before
    // its children.
    const std::string h = QString::fromStdU16String(Handle).toLatin1().toStdString();
    for (const auto& n : Items) {
        if (n->Entities)
            if (TCAD_Entity* e = n->Entities->FindByHandle(h)) return e;
        if (!TopLevelOnly && n->Children)
            if (TCAD_Entity* e = n->Children->FindEntityByHandle(Handle, false)) return e;
    }
    return nullptr;
}

void TUniversalCADList::GetBounds(TPoint3D& Min, TPoint3D& Max, bool VisibleOnly) const {
    for (const auto& n : Items) n->GetBounds(Min, Max, VisibleOnly);
}

void TUniversalCADList::DrawNode(TUniversalCADObject* n, TRenderContextInfo& rci, uint16_t Flags,
                                 uint8_t Option) {
    // Only the low byte of Flags reaches the entity list as its draw state; the child list gets
    // the full Flags.
    if (n->Entities) n->Entities->Render(rci, static_cast<uint8_t>(Flags & 0xFF), Option);
    if (n->Children) n->Children->Draw(rci, Flags, Option);
}

void TUniversalCADList::Draw(TRenderContextInfo& rci, uint16_t Flags, uint8_t Option) {
    const uint8_t D = Flags & 0xFF;
    for (size_t i = 0; i < Items.size(); ++i) {
        TUniversalCADObject* n = Items[i].get();
        bool draw;
        // With 0x200 or 0x400 set, selection is ignored, and 0x200 also requires Pickable; e.g.
        // Flags 0x0202 draws only visible, pickable nodes.
        if (Flags & 0x600) {
            draw = n->Visible && !n->IsExcluded() && (!(Flags & 0x200) || n->Pickable);
        } else {
            // Otherwise, draw state 2 skips nodes whose id is in Document->Fang->Selected; e.g.
            // Flags 0x0002 draws visible nodes that are not selected. A skipped node's subtree is
            // skipped as well.
            const bool selected = Document && Document->Fang->Selected.IndexOf(n->Id) >= 0;
            draw = n->Visible && !n->IsExcluded() && !(D == 2 && selected);
        }
        if (draw) DrawNode(n, rci, Flags, Option);
    }
}

void TUniversalCADList::Snap(const TPoint& ScreenPoint, const TCAD_Projection& Ctx, bool StopAtFirst,
                             TCAD_SnapState& Result) {
    for (const auto& n : Items) {
        if (!n->Visible || n->IsExcluded()) continue;
        if (n->Entities) n->Entities->SnapAll(ScreenPoint, Ctx, Result);
        // Result is shared across the whole walk. With StopAtFirst the walk ends once
        // Result.Entity is set, checked after each node's own entities and again after its
        // subtree.
        if (StopAtFirst && Result.Entity) return;
        if (n->Children) n->Children->Snap(ScreenPoint, Ctx, StopAtFirst, Result);
        if (StopAtFirst && Result.Entity) return;
    }
}

void TUniversalCADList::Pick(const TPoint& Point, const TCAD_Projection& Ctx, TIntegerList& IdList,
                             const TPoint& Corner1, const TPoint& Corner2) {
    for (const auto& n : Items) {
        if (!n->Visible || !n->Pickable || n->IsExcluded()) continue;
        if (n->Entities) {
            for (const auto& e : n->Entities->Items) {
                if (!e->IsOnVisibleLayer()) continue;
                // The first entity on a visible layer that crosses the rectangle or contains the
                // point ends this node's scan, so a node adds its id at most once, and only object
                // nodes add ids.
                if (e->CrossesRect(Ctx, Corner2, Corner1) || e->ContainsPoint(Point, Ctx)) {
                    if (n->Kind == nkObject) IdList.Add(n->Id);
                    break;
                }
            }
        }
        // Children are searched even when their parent had a hit.
        if (n->Children) n->Children->Pick(Point, Ctx, IdList, Corner1, Corner2);
    }
}

void TUniversalCADList::FreeLineTypeCaches() {
    for (const auto& n : Items) {
        if (n->Entities) n->Entities->FreeLineTypeCaches();
        if (n->Children) n->Children->FreeLineTypeCaches();
    }
}
