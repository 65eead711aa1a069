#pragma once
// The data-object store: named data objects with typed properties, owned in object lists,
// saved to and loaded from files and memory streams.
//
// Ownership: a TUniversalList owns its objects, a TUniversalObject owns its child list and
// its property lists. Raw pointers handed out by the store never own; an object belongs to
// at most one list at any time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniProperties.h"

class TUniversalList;

// Day count of 1 January 2000, the default date of objects, lists and properties.
constexpr double UniDefaultDate = 36526.0;

// State bits of TUniversalObject::State().
enum : int32_t {
    UniStateChanged = 3,
    UniStateMarked = 4,
    UniStateBit5 = 5,
    UniStateHasResult = 6,
    UniStateChecked = 7,
    UniStateBit8 = 8,
    UniStateBit9 = 9,
};

class TUniversalObject {
public:
    // A new object (state: changed; no lists). ownerList is recorded, not appended to:
    // use TUniversalList::Add to create an object inside a list.
    TUniversalObject(int32_t id, uint8_t idLevel, int32_t key, int32_t parentId, uint8_t parentIdLevel,
                     const std::string& name, TUniversalList* ownerList);
    // Frees the long, extra, child and short lists. Never delete an object that a list
    // holds: use Release(), TUniversalList::Delete or TUniversalList::Remove.
    ~TUniversalObject();
    TUniversalObject(const TUniversalObject&) = delete;
    TUniversalObject& operator=(const TUniversalObject&) = delete;

    // ---- fields kept, copied and stored ----
    std::string Name; // informative name (raw 8-bit text)
    int32_t Id = 0;
    uint8_t IdLevel = 0;
    int32_t ParentId = 0;
    uint8_t ParentIdLevel = 0;
    int32_t Key = 0;
    int32_t StoredInt1 = 0;
    uint8_t StoredByte = 0;
    int16_t StoredWord1 = 0;
    int16_t StoredWord2 = 0;
    double Date = UniDefaultDate;
    int16_t StoredWord3 = 0;
    int32_t StoredInt2 = 0;
    int32_t StoredInt3 = 0;
    void* AttachedObject = nullptr; // copied by Assign; never stored or freed by the store

    int32_t State() const { return FState; }
    void SetState(int32_t state) { FState = state; }
    int32_t Rights() const { return FRights; }
    void SetRights(int32_t rights); // also marks the object changed
    TUniversalList* OwnerList() const { return FOwnerList; }
    int32_t ListIndex() const { return FListIndex; }

    // Removes the object from its list (if any) and frees it. `this` is gone afterwards.
    void Release();

    // Copies source into this object (see TUniversalList::Assign for depth).
    // A null source is a no-op here: the object is left as it is and stays usable.
    // (To remove and free an object, call Release() explicitly.)
    void Assign(const TUniversalObject* source, bool copyProperties, bool copyChildren, uint16_t depth);

    // ---- lists ----
    TUniversalList* Children();                                   // created on demand
    TUniversalList* ChildList() const { return FChildren.get(); } // nullptr when absent
    TPropertyList* LongProps();                                   // created on demand
    TPropertyList* LongPropList() const { return FLongProps.get(); }
    TPropertyList_Short* ShortProps(); // created on demand
    TPropertyList_Short* ShortPropList() const { return FShortProps.get(); }
    TPropertyList_Short* ExtraProps() const { return FExtraProps.get(); }
    TPropertyList_Short* CreateExtraProps(); // the reader's and Assign's way to make one
    void DropExtraProps();
    bool HasLongProps() const;
    bool HasShortProps() const;
    bool HasExtraProps() const;
    // Selector 8: the child list exists and is not empty; any other n: some direct child's
    // Rights grants rights bit n (UniHasRight).
    bool HasChildren(uint8_t selector = 8) const;

    // ---- state bits ----
    void SetChanged(bool on);
    void SetMarked(bool on); // setting also sets changed
    void SetStateBit5(bool on);
    void SetHasResult(bool on);
    void SetChecked(bool on);
    void SetStateBit8(bool on);
    void SetStateBit9(bool on);
    bool IsChanged() const;
    bool HasResult() const;
    bool IsChecked() const;
    void ClearChanges(bool withProperties);
    // True when list lies inside this object's subtree (its child lists, theirs, ...).
    bool Contains(const TUniversalList* list) const;

    // ---- property lookup ----
    TCustomPropertyObject* FindShortProp(int32_t id) const;
    TCustomPropertyObject* FindLongProp(int32_t id) const;
    // Finds the property with the id or creates one of the kind; answers it only when it
    // has exactly that kind (an existing property of another kind is left untouched).
    TCustomPropertyObject* GetOrAddShortProp(uint8_t kind, int32_t id);
    TCustomPropertyObject* GetOrAddLongProp(uint8_t kind, int32_t id);

    // ---- typed short accessors: setters answer the property or nullptr (another kind
    // holds the id; nothing stored). Getters answer the property or nullptr and set value
    // to the default (0, false, empty; the current date and time for date-time). ----
    TPr_Text_Short* SetText(const std::string& value, int32_t id);
    TPr_Text_Short* GetText(int32_t id, std::string& value) const;
    TPr_WideString_Short* SetWideString(const std::u16string& value, int32_t id);
    TPr_WideString_Short* GetWideString(int32_t id, std::u16string& value) const;
    TPr_Byte_Short* SetByte(uint8_t value, int32_t id);
    TPr_Byte_Short* GetByte(int32_t id, uint8_t& value) const;
    TPr_LongInt_Short* SetLongInt(int32_t value, int32_t id);
    TPr_LongInt_Short* GetLongInt(int32_t id, int32_t& value) const;
    TPr_Single_Short* SetSingle(float value, int32_t id);
    TPr_Single_Short* GetSingle(int32_t id, float& value) const;
    TPr_Double_Short* SetDouble(double value, int32_t id);
    TPr_Double_Short* GetDouble(int32_t id, double& value) const;
    TPr_Boolean_Short* SetBoolean(bool value, int32_t id);
    TPr_Boolean_Short* GetBoolean(int32_t id, bool& value) const;
    // Stores a copy of the whole stream (nullptr stores no stream).
    TPr_Stream_Short* SetStream(const TMemoryStream* value, int32_t id);
    // value is the property's own stream (not a copy) or nullptr.
    TPr_Stream_Short* GetStream(int32_t id, TMemoryStream*& value) const;
    TPr_DateTime_Short* SetDateTime(double value, int32_t id);
    TPr_DateTime_Short* GetDateTime(int32_t id, double& value) const;

    // ---- long-form accessors (settings objects of the drawing framework) ----
    TPr_Text* AddLongText(const std::string& name, const std::string& value, int32_t id);
    TPr_SmallInt* AddLongSmallInt(const std::string& name, int16_t value, int32_t id);
    TPr_Double* AddLongDouble(const std::string& name, int32_t id, double value);
    TPr_Boolean* AddLongBoolean(const std::string& name, bool value, int32_t id);
    TPr_Text* SetLongText(const std::string& value, int32_t id);
    TPr_SmallInt* SetLongSmallInt(int16_t value, int32_t id);
    TPr_Double* SetLongDouble(double value, int32_t id);
    TPr_Text* GetLongText(int32_t id, std::string& value) const;
    TPr_SmallInt* GetLongSmallInt(int32_t id, int16_t& value) const;
    TPr_Double* GetLongDouble(int32_t id, double& value) const;

    // ---- stream blocks (format of the store's files) ----
    int32_t StreamSize() const;
    void WriteToStream(TMemoryStream& stream, int32_t version) const;
    // Reads the object block after its marker 3.
    void ReadFromStream(TMemoryStream& stream, int32_t version);

private:
    friend class TUniversalList;
    int32_t FState = 1 << UniStateChanged;
    int32_t FRights = 0;
    TUniversalList* FOwnerList = nullptr;
    mutable int32_t FListIndex = -1;
    std::unique_ptr<TUniversalList> FChildren;
    std::unique_ptr<TPropertyList> FLongProps;
    std::unique_ptr<TPropertyList_Short> FShortProps;
    std::unique_ptr<TPropertyList_Short> FExtraProps;
    void SetStateBit(int bit, bool on);
};

class TUniversalList {
public:
    // An empty list; owner is the object whose Children this list is (nullptr: root list).
    explicit TUniversalList(TUniversalObject* owner = nullptr);
    ~TUniversalList();
    TUniversalList(const TUniversalList&) = delete;
    TUniversalList& operator=(const TUniversalList&) = delete;

    // ---- header fields stored in the list block ----
    double Date = UniDefaultDate;
    int16_t StoredWord = 0;
    uint8_t StoredByte = 0;
    std::string FileName; // remembered only when a save or load is asked to
    // Called by the file saves just before the file is written.
    std::function<void(TUniversalList*)> OnBeforeSave;

    int32_t HeaderInt() const { return FHeaderInt; }
    void SetHeaderInt(int32_t value) { FHeaderInt = value; }
    uint8_t BusyState() const { return FBusyState; } // 0 idle, 1 writing, 2 reading, 4 destroyed
    TUniversalObject* Owner() const { return FOwner; }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The object at a validated index; nullptr (after the index error) when invalid.
    TUniversalObject* Items(int32_t index) const {
        return UniCheckIndex(index, Count() - 1) ? FItems[size_t(index)].get() : nullptr;
    }
    TUniversalObject* operator[](int32_t index) const { return Items(index); }

    void Clear(); // frees every object, then ResetHeader
    // Resets the header fields (Date 36526, StoredWord, HeaderInt, StoredByte 0) and empties
    // the list; entries still held are freed (take them out first with Extract to keep them).
    void ResetHeader();

    // Creates and appends an object; nullptr after a reported allocation error.
    TUniversalObject* Add(int32_t id, uint8_t idLevel, int32_t key, const std::string& name);
    // Add with the next free id of the tree (nullptr tree = RootList()). Refused (list error,
    // nullptr) when no id or id level is left that would not wrap onto existing ones.
    TUniversalObject* AddWithNewId(TUniversalList* tree, int32_t key, const std::string& name);
    // Moves the object into this list: it is taken out of the list that held it (without
    // being freed) and this list becomes its owner. A free-standing object (no OwnerList)
    // must come from new; its ownership passes to this list. takeOwnership is accepted for
    // compatibility; an object always has exactly one owning list. Refused (nullptr) when
    // this list lies inside the object's own subtree.
    TUniversalObject* AddObject(TUniversalObject* object, bool takeOwnership = true);
    TUniversalObject* AddObject(std::unique_ptr<TUniversalObject> object);
    // Appends a copy of source (nullptr: nothing, answers nullptr).
    TUniversalObject* AddClone(const TUniversalObject* source, bool copyProperties, bool copyChildren,
                               uint16_t depth);
    // Unless append, Clear first; then AddClone of every source object. depth 0 copies the
    // whole tree, 1 only this level, n that many levels; flat copies no children.
    void Assign(const TUniversalList* source, bool flat, bool copyProperties, uint16_t depth, bool append);

    int32_t IndexOf(const TUniversalObject* object) const;
    int32_t IndexOfObject(const TUniversalObject* object) const;
    // Removes the entry at a validated index. With free the object is freed; without, the
    // object leaves the list (OwnerList nullptr) and the caller becomes its owner.
    bool Delete(int32_t index, bool free = true);
    int32_t Remove(TUniversalObject* object, bool free = true);
    // Takes the object at a validated index out of the list and hands it over.
    std::unique_ptr<TUniversalObject> Extract(int32_t index);
    bool Reserve(int32_t n);

    TUniversalObject* FindById(int32_t id, uint8_t idLevel, bool noRecursion = false) const;
    TUniversalObject* FindByKey(int32_t key, bool noRecursion = false) const;
    TUniversalList* RootList();
    int32_t OwnerId() const;
    uint8_t OwnerIdLevel() const;
    // The new-id rule over this list's tree; false when it would wrap onto existing ids.
    bool NextFreeId(int32_t& id, uint8_t& idLevel) const;

    // ---- files and streams ----
    bool SaveToFile(const std::string& fileName, bool compress, const std::string& password,
                    bool rememberName, int32_t version);
    bool SaveToFileW(const std::u16string& fileName, bool compress, const std::string& password,
                     bool rememberName, int32_t version);
    bool LoadFromFile(const std::string& fileName, const std::string& password, bool rememberName);
    bool LoadFromFileW(const std::u16string& fileName, const std::string& password, bool rememberName);
    bool SaveToStream(TMemoryStream& stream, bool compress, const std::string& password, int32_t version);
    bool LoadFromStream(TMemoryStream& stream, const std::string& password, bool inPlace);

    // ---- internal steps ----
    void WriteHeader(TMemoryStream& stream, const std::string& password, int32_t version) const;
    void WriteToStream(TMemoryStream& stream, int32_t version); // the list block
    bool CheckHeader(TMemoryStream& stream, const std::string& password);
    bool ReadBody(TMemoryStream& stream, int32_t& version);
    // Reads the list block after its marker 1.
    void ReadFromStream(TMemoryStream& stream, int32_t version);
    int32_t StreamSize() const;

private:
    friend class TUniversalObject;
    TUniversalObject* FOwner = nullptr;
    std::vector<std::unique_ptr<TUniversalObject>> FItems;
    int32_t FHeaderInt = 0;
    uint8_t FBusyState = 0;
    TUniversalObject* Append(std::unique_ptr<TUniversalObject> object);
    void Renumber(int32_t from);
};

// Password check value of the file header.
int32_t UniPasswordCheckValue(const std::string& password);
