/*
 * Models the object tree of a document. A TUniversalCADList owns its nodes, and CreateContent
 * gives each TUniversalCADObject either an entity list (objects) or a child list (drawings and
 * groups). A node reaches its document and its parent through ParentList, which is how change
 * marks climb to the top. Drawing, bounds, snapping, picking and handle search all walk the tree
 * depth-first; each walk skips hidden or excluded nodes where it checks them.
 */
#pragma once
// The object tree of a CAD document: drawings (100) hold groups (101), groups hold objects
// (102), and only objects own entities. The tree is the unit of visibility, picking and
// redraw.

#include "cad/core/CADEntities.h"

#include <memory>
#include <string>
#include <vector>

class TCAD_Document;
class TCAD_EntityList;
class TUniversalCADList;
class TIntegerList;
struct TCAD_ChooseItem;

enum : uint8_t { nkDrawing = 100, nkGroup = 101, nkObject = 102 };
// Node state bits.
enum : uint8_t { nsChanged = 3, nsExcluded = 4, nsDefault = 7 };

class TUniversalCADObject {
public:
    TUniversalCADObject(int32_t Id, TUniversalCADList* ParentList, const std::string& Name, int32_t ParentId,
                        uint8_t Kind);
    ~TUniversalCADObject();

    std::string Name;
    int32_t Id;
    int32_t ParentId;
    uint8_t Kind;
    // Holds the bits of the nsChanged, nsExcluded and nsDefault positions.
    uint8_t State = 0;
    int32_t Rights = 2147483647;
    int32_t Tag = 0;
    std::unique_ptr<TCAD_EntityList> Entities;
    bool Visible = true;
    // The list holding this node; a null list means the node has no document.
    TUniversalCADList* ParentList;
    std::unique_ptr<TUniversalCADList> Children;
    bool Pickable = true;
    bool Movable = true;
    // Value 8 is the entities-changed mark and is set from construction.
    int32_t Flags = 8;

    void CreateContent();
    void SetVisible(bool Value);
    void MarkChanged();
    void SetDefault(bool Value);
    void SetEntitiesChanged(bool Value);
    bool IsExcluded() const { return (State >> nsExcluded) & 1; }
    bool IsDefault() const { return (State >> nsDefault) & 1; }
    bool IsChanged() const { return (State >> nsChanged) & 1; }
    bool HasChildren() const;
    bool HasEntities(bool OwnOnly) const;
    TCAD_Document* GetDocument() const;
    void RefreshEntities();
    void GetBounds(TPoint3D& Min, TPoint3D& Max, bool VisibleOnly) const;
};

class TUniversalCADList {
public:
    TUniversalCADList(TCAD_Document* Document, TUniversalCADObject* Owner);
    ~TUniversalCADList();

    TCAD_Document* Document;
    std::vector<std::unique_ptr<TUniversalCADObject>> Items;
    // Null for a top-level list; change marks stop climbing there, and OwnerId answers 0.
    TUniversalCADObject* Owner;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TUniversalCADObject* AddDrawing(const std::string& Name);
    TUniversalCADObject* AddGroup(const std::string& Name);
    TUniversalCADObject* AddObject(const std::string& Name);
    TUniversalCADObject* AddDefaults(uint8_t Kind);
    TUniversalCADObject* FindById(int32_t Id, bool TopLevelOnly) const;
    TUniversalCADObject* FindByName(const std::string& Name, bool TopLevelOnly, bool IgnoreCase) const;
    TUniversalCADObject* GetItem(int32_t Index) const;
    int32_t OwnerId() const;
    void Clear();
    TCAD_Entity* FindEntityByHandle(const std::u16string& Handle, bool TopLevelOnly) const;
    void GetBounds(TPoint3D& Min, TPoint3D& Max, bool VisibleOnly) const;
    // Flags: low byte the draw state, 0x200 / 0x400 highlighted-only drawing.
    void Draw(TRenderContextInfo& rci, uint16_t Flags, uint8_t Option);
    void Snap(const TPoint& ScreenPoint, const TCAD_Projection& Ctx, bool StopAtFirst,
              TCAD_SnapState& Result);
    void Pick(const TPoint& Point, const TCAD_Projection& Ctx, TIntegerList& IdList, const TPoint& Corner1,
              const TPoint& Corner2);
    void FreeLineTypeCaches();

private:
    TUniversalCADObject* NewNode(const std::string& Name, uint8_t Kind);
    void DrawNode(TUniversalCADObject* Node, TRenderContextInfo& rci, uint16_t Flags, uint8_t Option);
};
