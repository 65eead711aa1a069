#pragma once
// Property objects (typed values addressed by integer ids) and the property lists that
// own them. Long properties are definitions with a name and limits; short properties are
// plain values that may follow a long definition.
//
// Definitions: a short property refers to its long definition without owning it
// (std::weak_ptr); when the definition's list frees it, the short property simply has no
// definition any more, so the reference can never dangle.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniNumberLists.h"

class TUniversalObject;
class TCustomPropertyObject;
class TUniversalList;
class TPropertyObject;
class TPr_Table_Short;

// Property kind codes.
enum TUniPropertyKind : uint8_t {
    pkText = 0,
    pkChar5 = 1,
    pkChar10 = 2,
    pkChar20 = 3,
    pkChar35 = 4,
    pkChar50 = 5,
    pkChar75 = 6,
    pkChar100 = 7,
    pkDate = 8,
    pkTime = 9,
    pkByte = 10,
    pkSmallInt = 11,
    pkLongInt = 12,
    pkSingle = 13,
    pkDouble = 14,
    pkMoney = 15,
    pkBoolean = 16,
    pkLink = 17,
    pkImage = 18,
    pkTable = 19,
    pkChoose = 20,
    pkStream = 21,
    pkError = 22,
    pkGraphicLink = 23,
    pkVexaUser = 24,
    pkMultiBit = 25,
    pkLegacy26 = 26,
    pkDateTime = 27,
    pkCondition = 28,
    pkCardinal = 29,
    pkMultiList = 30,
    pkWideString = 31,
};

// Change flag bits (ChangeFlags of properties and table rows).
enum : uint8_t { UniFlagChanged = 1, UniFlagMarked = 2, UniFlagNew = 8 };

// ---- shared routines ------------------------------------------------------------------------
std::string UniPropertyKindName(uint8_t kind); // bit 7 ignored; empty for 26 and unknown codes
int32_t UniCharNLength(uint8_t kind);          // 5 .. 100 for kinds 1..7, else 0
std::string UniBooleanText(bool value);        // "Ja" / "Nein"
int32_t UniCompareDouble(double a, double b);  // 0 when |b-a| < 1e-15, 1 when b > a, else -1
bool UniIsByte(int32_t v);
bool UniIsSmallInt(int32_t v);
bool UniIsSingle(double v);
bool UniIsCurrency(double v);
double UniTimeWithoutMs(double dateTime);     // the time of day, milliseconds dropped
double UniDateTimeWithoutMs(double dateTime); // date plus time of day, milliseconds dropped
bool UniTestBit8(uint8_t set, int bit);
uint8_t UniSetBit8(uint8_t set, int bit, bool on);
bool UniTestBit32(int32_t set, int bit);
int32_t UniSetBit32(int32_t set, int bit, bool on);

// ---- base class ------------------------------------------------------------------------------
class TCustomPropertyObject {
public:
    // Inline: every property read from a stream is made through here.
    TCustomPropertyObject(uint8_t kind, TUniversalObject* owner) : FOwner(owner), FKind(kind) {}
    virtual ~TCustomPropertyObject() = default;
    TCustomPropertyObject(const TCustomPropertyObject&) = delete;
    TCustomPropertyObject& operator=(const TCustomPropertyObject&) = delete;

    TUniversalObject* Owner() const { return FOwner; }
    int32_t Id() const { return FId; }
    void SetId(int32_t id); // marks changed
    uint8_t Kind() const { return FKind; }
    uint8_t ChangeFlags() const { return FChangeFlags; }
    void SetChangeFlags(uint8_t flags) { FChangeFlags = flags; }
    // The long definition this property follows (short properties only), or nullptr.
    TPropertyObject* Definition() const { return FRare ? RareDefinition() : nullptr; }
    // Whether the property has no definition, attribute table or display-text hook (nearly none has).
    bool IsBare() const { return FRare == nullptr; }

    // RightsBit, Timestamp, StoredWord and AttributeFlags: see the fields below.
    // The hook that may change the display text (see DoGetDisplayText); set it through this.
    using TDisplayTextHook = std::function<void(TCustomPropertyObject*, std::string&)>;
    TDisplayTextHook& OnGetDisplayText() { return Rare().DisplayHook; }

    TIntegerList2D* AttributeTable() const { return FRare ? FRare->AttributeTable.get() : nullptr; }

    void SetChanged(bool on);
    bool IsChanged() const { return FChangeFlags & UniFlagChanged; }
    void SetMarked(bool on); // setting also sets changed
    bool IsMarked() const { return FChangeFlags & UniFlagMarked; }
    void SetNew(bool on);
    bool IsNew() const { return FChangeFlags & UniFlagNew; }
    // Clears changed, marked and new; a short table also clears its rows unless told to
    // keep them; a multi-list also its nested objects when asked.
    virtual void ClearChanges(bool keepTableRows = false, bool includeMultiListContents = false);
    bool HasAttributeFlag(int bit) const { return UniTestBit32(AttributeFlags, bit); }
    // Sets column `column` of the attribute row with the key (see the store's rules).
    void SetAttribute(int32_t key, int32_t column, int32_t columnCount, int32_t value);
    // Copies Id, RightsBit, StoredWord, Timestamp, AttributeFlags, ChangeFlags and the table.
    void AssignBase(const TCustomPropertyObject* other) {
        if (!other || other == this) return;
        FId = other->FId;
        RightsBit = other->RightsBit;
        StoredWord = other->StoredWord;
        Timestamp = other->Timestamp;
        AttributeFlags = other->AttributeFlags;
        FChangeFlags = other->FChangeFlags;
        if (other->FRare || FRare) AssignAttributeTable(other);
    }
    virtual bool HasRight(int32_t rights) const;
    virtual bool MatchesChangeFilter(uint8_t code) const;
    void DoGetDisplayText(std::string& text) const;

    // ---- virtual slots ----
    virtual int32_t StreamSize() const;
    // The whole property record (marker, kind, base fields, the kind's value fields).
    virtual void WriteToStream(TMemoryStream& stream, int32_t version) const = 0;
    // The record after the kind byte (from Id on).
    virtual void ReadFromStream(TMemoryStream& stream, int32_t version) = 0;
    virtual int32_t Compare(const TCustomPropertyObject* other) const;
    virtual bool AssignValue(const TCustomPropertyObject* other);
    virtual std::string GetDisplayText() const = 0;
    // Takes over the source completely (value, limits and base fields). The source must be
    // of this property's class, else std::invalid_argument.
    virtual void Assign(const TCustomPropertyObject* source) = 0;

protected:
    // The record's marker, the kind and the common fields.
    void WriteCommon(TMemoryStream& stream, uint8_t marker) const;
    void ReadCommon(TMemoryStream& stream, int32_t version, bool longForm);
    // The common fields of the current format, in stream order: id, change flags, rights bit,
    // timestamp, stored word, attribute flags, attribute-table flag (the table itself follows
    // the flag). A record starts with its marker and kind before them.
    static constexpr int64_t CommonBlockBytes = 4 + 1 + 1 + 8 + 2 + 4 + 1;
    static constexpr int64_t RecordHeadBytes = 2 + CommonBlockBytes;
    // Fills the RecordHeadBytes of the record's head.
    [[gnu::always_inline]] void PutRecordHead(uint8_t* at, uint8_t marker) const {
        UniPutField(at, marker);
        UniPutField(at, FKind);
        UniPutField(at, FId);
        UniPutField(at, FChangeFlags);
        UniPutField(at, RightsBit);
        UniPutField(at, Timestamp);
        UniPutField(at, StoredWord);
        UniPutField(at, AttributeFlags);
        UniPutField(at, uint8_t(AttributeTable() ? 1 : 0));
    }
    // Takes the common fields from CommonBlockBytes and drops the attribute table; answers whether
    // the stream holds a table after them.
    [[gnu::always_inline]] bool TakeCommonBlock(const uint8_t* at) {
        UniTakeField(at, FId);
        UniTakeField(at, FChangeFlags);
        UniTakeField(at, RightsBit);
        UniTakeField(at, Timestamp);
        UniTakeField(at, StoredWord);
        UniTakeField(at, AttributeFlags);
        DropAttributeTable();
        uint8_t tableFlag;
        UniTakeField(at, tableFlag);
        return tableFlag == 1;
    }
    // The attribute table after its flag: marker and rows.
    void ReadAttributeTable(TMemoryStream& stream, bool longForm);
    void SetKind(uint8_t kind) { FKind = kind; }
    TPropertyObject* RareDefinition() const;
    // Copies other's attribute table, or drops this one's when other has none.
    void AssignAttributeTable(const TCustomPropertyObject* other);
    void DropAttributeTable() {
        if (FRare) FRare->AttributeTable.reset();
    }
    // What nearly no property has, made when first needed: the definition it follows (short
    // properties), the attribute table and the display-text hook.
    struct TRare {
        std::weak_ptr<TPropertyObject> Definition;
        std::unique_ptr<TIntegerList2D> AttributeTable;
        TDisplayTextHook DisplayHook;
    };
    TRare& Rare() {
        if (!FRare) FRare = std::make_unique<TRare>();
        return *FRare;
    }
    const TRare* RareIfAny() const { return FRare.get(); }
    void MarkChanged() { FChangeFlags |= UniFlagChanged; }
    // The text as the display hook leaves it.
    std::string DisplayedText(std::string text) const {
        DoGetDisplayText(text);
        return text;
    }

    // The fields, largest first so that a property packs tightly (a tree holds many thousands:
    // a double property takes 56 bytes).
private:
    TUniversalObject* FOwner;

public:
    double Timestamp = 36526.0;

private:
    std::unique_ptr<TRare> FRare;

private:
    int32_t FId = 0;

public:
    int32_t AttributeFlags = 0;
    int16_t StoredWord = 0;
    uint8_t RightsBit = 0;

private:
    uint8_t FKind;
    uint8_t FChangeFlags = UniFlagNew | UniFlagChanged;
};

// The property as a T (T may be const), nullptr when it is none. A property of exactly the class T,
// the usual case, is recognised by its type alone; any other goes through dynamic_cast.
template <class T, class P> T* UniPropertyCast(P* p) {
    if (p == nullptr) return nullptr;
    if (typeid(*p) == typeid(T)) return static_cast<T*>(p);
    return dynamic_cast<T*>(p);
}

// Raises std::invalid_argument unless source is a T; answers it. self is the T taking the copy: a
// source of self's own class is a T without further question.
template <class T> const T& UniAssignSource(const TCustomPropertyObject* source, const T* self) {
    if (source != nullptr && typeid(*source) == typeid(*self)) return *static_cast<const T*>(source);
    const T* typed = dynamic_cast<const T*>(source);
    if (!typed) throw std::invalid_argument("Invalid class typecast");
    return *typed;
}

// Hands p to read as its long form L or as its short form S; false when p is neither.
template <class L, class S, class F> bool UniReadLongOrShort(const TCustomPropertyObject* p, F&& read) {
    if (const auto* l = UniPropertyCast<const L>(p)) {
        read(*l);
        return true;
    }
    if (const auto* s = UniPropertyCast<const S>(p)) {
        read(*s);
        return true;
    }
    return false;
}

// Long form: a named definition.
class TPropertyObject : public TCustomPropertyObject, public std::enable_shared_from_this<TPropertyObject> {
public:
    TPropertyObject(int32_t id, uint8_t kind, TUniversalObject* owner, const std::string& name);
    std::string Name;
    int32_t DefInt1 = 0;
    int32_t DefInt2 = 0;
    int16_t DefWord = 0;
    int32_t DefInt3 = 0;
    int32_t DefInt4 = 0;
    void SetDefInt3(int32_t value); // marks changed
    void SetAttribute1(int32_t key, int32_t value) { SetAttribute(key, 1, 5, value); }
    void SetAttribute2(int32_t key, uint8_t value) { SetAttribute(key, 2, 5, value); }
    void SetAttribute3(int32_t key, uint8_t value) { SetAttribute(key, 3, 5, value); }
    void SetAttribute4(int32_t key, int32_t value) { SetAttribute(key, 4, 5, value); }

    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

protected:
    // The record up to and including marker 8 / from Id up to and including marker 8.
    void WriteHead(TMemoryStream& stream, int32_t version) const;
    void ReadHead(TMemoryStream& stream, int32_t version);
    // Copies the base and long-form fields of another long property.
    void AssignLong(const TPropertyObject& source);
};

// Short form: a value.
class TPropertyObject_Short : public TCustomPropertyObject {
public:
    // Without a definition the reference is empty from the start.
    TPropertyObject_Short(TPropertyObject* definition, uint8_t kind, TUniversalObject* owner)
        : TCustomPropertyObject(kind, owner) {
        if (definition != nullptr) FollowDefinition(definition);
    }
    void SetAttribute(int32_t key, int32_t value) { TCustomPropertyObject::SetAttribute(key, 1, 2, value); }

    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    // Takes the definition's default value; nothing without a definition.
    virtual void LoadDefault() {}
    // Links (or unlinks, with nullptr) a definition; only a definition owned by a
    // property list can be linked.
    void SetDefinition(TPropertyObject* definition);

protected:
    void WriteHead(TMemoryStream& stream) const;
    // Links the definition and takes its id (construction with a definition).
    void FollowDefinition(TPropertyObject* definition);
    void ReadHead(TMemoryStream& stream, int32_t version);
    // The head followed by a value of fixed size: one block for a property without an attribute
    // table (nearly every one).
    template <class V> void WriteHeadWith(TMemoryStream& stream, V value) const {
        static_assert(std::is_trivially_copyable_v<V>);
        if (AttributeTable()) {
            WriteHead(stream);
            stream.Write(&value, sizeof(V));
            return;
        }
        uint8_t* at = stream.Claim(RecordHeadBytes + int64_t(sizeof(V)));
        PutRecordHead(at, 11);
        std::memcpy(at + RecordHeadBytes, &value, sizeof(V));
    }
    // Reads the head and a value of fixed size after it. A current record without an attribute
    // table is taken in one step where it lies in the stream.
    template <class V> V ReadHeadWith(TMemoryStream& stream, int32_t version) {
        static_assert(std::is_trivially_copyable_v<V>);
        constexpr int64_t bytes = CommonBlockBytes + int64_t(sizeof(V));
        V value;
        if (version >= 15 && stream.Remaining() >= bytes) {
            const uint8_t* at = stream.Memory() + stream.Position();
            if (at[CommonBlockBytes - 1] != 1) {
                TakeCommonBlock(at);
                std::memcpy(&value, at + CommonBlockBytes, sizeof(V));
                stream.SetPosition(stream.Position() + bytes);
                return value;
            }
        }
        ReadHead(stream, version);
        stream.ReadBuffer(&value, sizeof(V));
        return value;
    }
    // The definition when it is a T, else nullptr.
    template <class T> const T* DefinitionAs() const { return UniPropertyCast<const T>(Definition()); }
};

// ---- property lists ---------------------------------------------------------------------------
class TPropertyList {
public:
    explicit TPropertyList(TUniversalObject* owner) : FOwner(owner) {}
    ~TPropertyList();
    TPropertyList(const TPropertyList&) = delete;
    TPropertyList& operator=(const TPropertyList&) = delete;

    TUniversalObject* Owner() const { return FOwner; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TPropertyObject* Items(int32_t index) const; // validated; nullptr when invalid
    void Clear();
    // Creates and appends a long property; nullptr when the kind has no class or creation failed.
    TPropertyObject* AddNew(int32_t id, const std::string& name, uint8_t kind);
    TPropertyObject* AddCopy(const TPropertyObject* source);
    bool Reserve(int32_t n);
    int32_t IndexOfId(int32_t id) const;
    TPropertyObject* FindById(int32_t id) const;
    void Assign(const TPropertyList* source);
    bool HasRight(int32_t rights) const;
    void ClearChanges();
    bool MatchesChangeFilter(uint8_t code) const;

    int32_t StreamSize() const;
    void WriteToStream(TMemoryStream& stream, int32_t version) const;
    void ReadFromStream(TMemoryStream& stream, int32_t version); // after marker 5

private:
    TUniversalObject* FOwner;
    std::vector<std::shared_ptr<TPropertyObject>> FItems;
    std::shared_ptr<TPropertyObject> CreateItem(int32_t id, const std::string& name, uint8_t kind);
};

class TPropertyList_Short {
public:
    explicit TPropertyList_Short(TUniversalObject* owner) : FOwner(owner) {}
    virtual ~TPropertyList_Short();
    TPropertyList_Short(const TPropertyList_Short&) = delete;
    TPropertyList_Short& operator=(const TPropertyList_Short&) = delete;

    TUniversalObject* Owner() const { return FOwner; }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TPropertyObject_Short* Items(int32_t index) const {
        return UniCheckIndex(index, Count() - 1) ? FItems[size_t(index)].get() : nullptr;
    }
    void Clear();
    TPropertyObject_Short* AddNew(TPropertyObject* definition, uint8_t kind);
    TPropertyObject_Short* AddCopy(const TPropertyObject_Short* source);
    void AssignItem(int32_t slot, const TPropertyObject_Short* source, bool clearFlags);
    bool Reserve(int32_t n);
    int32_t IndexOfId(int32_t id) const;
    TPropertyObject_Short* FindById(int32_t id) const;
    // Frees every property of the id; the answer is how many there were.
    int32_t DeleteById(int32_t id);

    // ---- virtual slots ----
    virtual int32_t StreamSize() const;
    virtual void WriteToStream(TMemoryStream& stream, int32_t version) const;
    virtual void ReadFromStream(TMemoryStream& stream, int32_t version); // after marker 9
    virtual void Assign(const TPropertyList_Short* source, bool clearFlags);
    virtual void ClearChanges();
    virtual bool MatchesChangeFilter(uint8_t code) const;
    virtual bool HasRight(int32_t rights) const;

protected:
    TUniversalObject* FOwner;
    std::vector<std::unique_ptr<TPropertyObject_Short>> FItems;
    std::unique_ptr<TPropertyObject_Short> CreateItem(TPropertyObject* definition, uint8_t kind);
    // A property of the kinds most trees consist of, made in place in room the list already has, as
    // a copy of a bare source (IsBare) of the same class. Any other case answers nullptr, for AddNew
    // to serve.
    TPropertyObject_Short* AddPlain(uint8_t kind, const TPropertyObject_Short* source);
    template <class T> TPropertyObject_Short* AddPlainAs(const TPropertyObject_Short* source);
    // The same for a list being read: the property is made and reads its record; false (nothing
    // made) for any other kind or when the list has no room, for AddNew to serve.
    bool ReadPlain(uint8_t kind, TMemoryStream& stream, int32_t version);
    template <class T> bool ReadPlainAs(TMemoryStream& stream, int32_t version);
    // An empty plain property appended in room the list has; nullptr when there is no memory.
    template <class T> T* NewPlain();
    int32_t ListStreamSize() const;
    void WriteList(TMemoryStream& stream, int32_t version) const;
    void ReadList(TMemoryStream& stream, int32_t version);
};

// One row of a short table property.
class TRowPropertyList_Short : public TPropertyList_Short {
public:
    TRowPropertyList_Short(TUniversalObject* owner, TPr_Table_Short* table);
    int32_t RowKey = 0;
    int32_t RowIndex = -1;
    int16_t RowNumber = 0;
    uint8_t RightsBit = 0;
    uint8_t ChangeFlags = UniFlagNew | UniFlagChanged;
    double Timestamp = 36526.0;
    int16_t StoredWord = 0;
    TPr_Table_Short* Table() const { return FTable; }

    void SetRowKey(int32_t key);
    void SetChanged(bool on);
    bool IsChanged() const { return ChangeFlags & UniFlagChanged; }
    void SetMarked(bool on);
    bool IsMarked() const { return ChangeFlags & UniFlagMarked; }
    void SetNew(bool on);
    bool IsNew() const { return ChangeFlags & UniFlagNew; }
    bool HasRowRight(int32_t rights) const;
    bool MatchesRowFilter(uint8_t code) const;

    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    void Assign(const TPropertyList_Short* source, bool clearFlags) override;
    void ClearChanges() override;
    bool MatchesChangeFilter(uint8_t code) const override;
    bool HasRight(int32_t rights) const override;

private:
    TPr_Table_Short* FTable;
};

#include "dataobjects/UniKinds.h"
