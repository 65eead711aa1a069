/*
 * Each table keeps its items in a vector of unique_ptr and holds a back pointer to its document.
 * The layer, style and block lists give indexed access through Count and GetItem, plus lookups by
 * name; the layout list holds bare names instead of objects. Layers and styles keep a non-owning
 * List pointer to the table that owns them, so moving an item between tables also means
 * re-pointing that field. The paper-space, layout and model-space lists, and each model space,
 * report changes through an OnChange callback that starts out empty.
 */
#pragma once
// The document's layer, text-style, block, layout, paper-space and model-space tables.

#include "cad/core/CADEntityList.h"

#include <memory>
#include <string>
#include <vector>

class TCAD_Document;
class TCAD_LayerList;

// Upper-case copy of 8-bit text (ASCII letters).
std::string UpperCaseText(const std::string& s);

// Only Name and the list pointer come from the constructor. Id, visibility, colour and line type
// keep the defaults below until they are set.
class TCAD_Layer {
public:
    TCAD_Layer(const std::string& Name, TCAD_LayerList* List) : Name(Name), List(List) {}
    std::string Name;
    int32_t Id = 0;
    bool On = true;
    uint8_t Color = 7;
    int32_t LineType = 0;
    // A non-owning pointer to the list whose Items own this layer. It is whatever the constructor
    // or SetList was given, nullptr included.
    TCAD_LayerList* List;

    void SetName(const std::string& v);
    void SetId(int32_t v);
    void SetOn(bool v);
    void SetColor(uint8_t v);
    void SetLineType(int32_t v);
    // Changes only the pointer; the layer stays in the Items vector that owns it.
    void SetList(TCAD_LayerList* v) { List = v; }
};

class TCAD_LayerList {
public:
    explicit TCAD_LayerList(TCAD_Document* Document);
    // Count and GetItem index this vector, so valid indexes run from 0 to Count()-1.
    std::vector<std::unique_ptr<TCAD_Layer>> Items;
    TCAD_Document* Document;
    // A fixed table id. The style, block, paper-space, layout and model-space lists use -5, -4,
    // -6, -7 and -8, so each of the six tables has its own id.
    int32_t Id = -2;
    int32_t Rights = 2147483647;
    int32_t Flags = 8;
    uint8_t ChangeFlags = 8;

    // Narrows size_t to int32_t to match the int32_t indexes that Add, IndexOfName and IndexOfId
    // use.
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear(bool WithDefaults);
    int32_t Add(const std::string& Name);
    int32_t IndexOfName(const std::string& Name) const;
    int32_t IndexOfId(int32_t Id) const;
    bool IsLayerOn(int32_t Id) const;
    int32_t NextFreeId() const;
    TCAD_Layer* GetItem(int32_t Index) const;
    void MarkChanged();
};

class TCAD_StyleList;
class TCAD_Style {
public:
    std::string Name;
    // Stored apart from Name, so setting one leaves the other as it was.
    std::u16string WideName;
    int32_t Id = 0;
    // Stays null for a style made outside a list.
    TCAD_StyleList* List = nullptr;
};

class TCAD_StyleList {
public:
    explicit TCAD_StyleList(TCAD_Document* Document) : Document(Document) {}
    std::vector<std::unique_ptr<TCAD_Style>> Items;
    TCAD_Document* Document;
    int32_t Id = -5;
    int32_t Rights = 2147483647;
    int32_t Flags = 8;
    uint8_t ChangeFlags = 8;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear(bool WithDefaults);
    int32_t Add(const std::string& Name);
    int32_t IndexOfName(const std::string& Name) const;
    int32_t NextFreeId() const;
    TCAD_Style* FindByWideName(const std::u16string& Name) const;
    TCAD_Style* GetItem(int32_t Index) const;
};

class TCAD_Block {
public:
    TCAD_Block(TCAD_Document* Document, const std::string& Name);
    std::string Name;
    std::string SecondName;
    // GetEntities hands out the raw pointer without ownership. That pointer is only valid while
    // this block lives, and it is null if Entities was never set.
    std::unique_ptr<TCAD_EntityList> Entities;
    // Starts as identity; GetMatrix returns a copy, so changing the copy leaves the block
    // unchanged.
    TMatrix4x4 Matrix = IdentityMatrix4x4;

    TCAD_EntityList* GetEntities() const { return Entities.get(); }
    TMatrix4x4 GetMatrix() const { return Matrix; }
    void Render(TRenderContextInfo& rci, uint8_t Option);
};

class TCAD_BlockList {
public:
    explicit TCAD_BlockList(TCAD_Document* Document) : Document(Document) {}
    std::vector<std::unique_ptr<TCAD_Block>> Items;
    TCAD_Document* Document;
    int32_t Id = -4;
    // Unlike the layer and style lists, this list has no Rights and no ChangeFlags.
    int32_t Flags = 8;

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TCAD_Block* GetItem(int32_t Index) const;
    TCAD_Block* FindByName(const std::string& Name) const;
    TCAD_Block* FindBySecondName(const std::string& Name) const;
};

// Layouts and paper spaces: kept empty by this program, but asked on every pick and render.
class TCAD_PaperSpace {
public:
    explicit TCAD_PaperSpace(TCAD_Document* Document);
    std::string Name;
    std::unique_ptr<TCAD_EntityList> Entities;
    TMatrix4x4 Matrix = IdentityMatrix4x4;
    bool GetBounds(TPoint3D& Min, TPoint3D& Max) const;
};

class TCAD_PaperSpaceList {
public:
    explicit TCAD_PaperSpaceList(TCAD_Document* Document) : Document(Document) {}
    std::vector<std::unique_ptr<TCAD_PaperSpace>> Items;
    TCAD_Document* Document;
    int32_t Id = -6;
    int32_t Rights = 2147483647;
    // Empty by default. Calling an empty std::function throws std::bad_function_call, so test it
    // before calling.
    std::function<void(TCAD_PaperSpaceList*)> OnChange;
    void Clear();
    TCAD_Entity* FindEntityByHandle(const std::u16string& Handle) const;
};

class TCAD_LayoutList {
public:
    explicit TCAD_LayoutList(TCAD_Document* Document) : Document(Document) {}
    // Layouts are kept as plain names, with no entity list or matrix.
    std::vector<std::string> Items;
    TCAD_Document* Document;
    int32_t Id = -7;
    int32_t Rights = 2147483647;
    std::function<void(TCAD_LayoutList*)> OnChange;
    void Clear();
};

class TCAD_ModelSpace {
public:
    std::string Name;
    std::u16string DisplayName;
    // Takes no arguments, unlike the list-level OnChange callbacks that pass their list.
    std::function<void()> OnChange;
    void SetName(const std::string& v);
};

class TCAD_ModelSpaceList {
public:
    explicit TCAD_ModelSpaceList(TCAD_Document* Document);
    // Each model space is owned here; Add and AddDefault return raw pointers into this vector.
    std::vector<std::unique_ptr<TCAD_ModelSpace>> Items;
    TCAD_Document* Document;
    int32_t Id = -8;
    int32_t Rights = 2147483647;
    std::function<void(TCAD_ModelSpaceList*)> OnChange;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TCAD_ModelSpace* Add(const std::string& Name);
    TCAD_ModelSpace* AddDefault();
    void Clear();
    TCAD_ModelSpace* GetItem(int32_t Index) const;
};
