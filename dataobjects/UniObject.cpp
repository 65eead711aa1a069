/*
 * Keeps a tree of records and saves it to, and loads it from, a binary stream or file. Each
 * TUniversalObject holds fixed fields, optional long, short and extra property lists, and an
 * optional child list, all created lazily. Each TUniversalList owns its objects through unique_ptr
 * and stamps each one with its owner list and a cached index. A save writes a 12-byte header, then
 * the list block with nested object records, then may wrap the bytes in a compressed or enciphered
 * envelope. A load undoes the envelope, runs CheckHeader, then ReadBody, which checks the version
 * and calls ReadFromStream. FBusyState is 1 while writing and 2 while reading, and saves and loads
 * refuse to start while a conflicting one runs.
 */
#include "dataobjects/UniObject.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <type_traits>

#include "dataobjects/UniCompress.h"
#include "dataobjects/UniFileSave.h"
#include "dataobjects/UniStreamIO.h"
#include "platform/win/WideText.h"

namespace {
// Written right after the leading marker byte of every header; DecodeEnvelope also compares bytes
// 1 to 4 against it to tell a bare list stream from an enciphered one.
constexpr uint32_t UniMagic = 0x4EF4AD45;

// Sets a list's busy state for the lifetime of the guard and returns it to 0 afterwards.
class TBusy {
public:
    // The destructor writes 0, not the value found on entry, so an inner guard on the same list
    // leaves the state at 0 once it ends, even while an outer guard is still alive.
    TBusy(uint8_t& state, uint8_t value) : FState(state) { FState = value; }
    ~TBusy() { FState = 0; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    // Refers to the list's own state byte, so the guard must not outlive that list.
    uint8_t& FState;
};

// Any kind of file: one that is there but is no regular file is refused by the read, with the
// load failure (it cannot be read) rather than "not found".
bool NameExists(const std::string& name) {
    struct stat st {};
    // Counts as existing whenever stat succeeds, whatever kind of entry the name refers to.
    return ::stat(name.c_str(), &st) == 0;
}

// Read-only in the sense of the file attribute: nobody may write it.
bool IsReadOnlyFile(const std::string& name) {
    struct stat st {};
    // A missing or unreadable name is reported as not read-only, so the save goes on and fails
    // later, at the write.
    if (::stat(name.c_str(), &st) != 0) return false;
    // The file counts as writable as soon as any one of the owner, group or other write bits is
    // set.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Removes the envelope. A stream that is not enciphered (it starts with a list header or a
// coder id) is not deciphered even when a password is given, so that the header check can
// tell the caller that the password does not fit.
// The coder works on plain byte vectors: a stream's bytes are copied over only when there is
// an envelope to remove.
TUniCodeStatus DecodeEnvelope(TStreamBytes& bytes, const std::string& password) {
    bool plain = UniStartsWithCoderId(bytes);
    // At least five bytes are needed for the marker byte plus the 4-byte magic at offset 1; memcpy
    // reads the possibly unaligned value.
    if (bytes.size() >= 5) {
        uint32_t magic;
        std::memcpy(&magic, bytes.data() + 1, 4);
        plain = plain || magic == UniMagic;
    }
    // A plain stream is decoded with an empty key, which ignores any password the caller gave.
    const std::string key = plain ? std::string() : password;
    // No key and no coder id means a bare list stream: the bytes are left untouched and a
    // default-constructed status is returned.
    if (key.empty() && !UniStartsWithCoderId(bytes)) return {};
    std::vector<uint8_t> work(bytes.begin(), bytes.end());
    TUniCodeStatus status = UniDecodeStream(work, key);
    // The caller's bytes are replaced only on success, so a failed decode leaves them as they
    // were.
    if (status.Ok()) bytes = StreamBytesOf(work);
    return status;
}
// Builds the envelope (see UniEncodeStream); without compression and password the bytes stay
// as they are and are not copied.
TUniCodeStatus EncodeEnvelope(TStreamBytes& bytes, bool compress, const std::string& password) {
    // Returns a default-constructed status and leaves the bytes unchanged when neither compression
    // nor a password is asked for.
    if (!compress && password.empty()) return {};
    std::vector<uint8_t> work(bytes.begin(), bytes.end());
    // UniPackMode is always passed as the packing mode, so the caller cannot choose it here.
    TUniCodeStatus status = UniEncodeStream(work, compress, password, UniPackMode);
    if (status.Ok()) bytes = StreamBytesOf(work);
    return status;
}
} // namespace

// Weighted byte sum: each byte is multiplied by its 1-based position and added up in unsigned
// 32-bit arithmetic, which wraps. For example, "ab" gives 1*97 + 2*98 = 293, and an empty password
// gives 0.
int32_t UniPasswordCheckValue(const std::string& password) {
    uint32_t sum = 0;
    for (size_t i = 0; i < password.size(); ++i) sum += uint32_t(i + 1) * uint8_t(password[i]);
    return int32_t(sum);
}

// ============================== TUniversalObject ====================================================
TUniversalObject::TUniversalObject(int32_t id, uint8_t idLevel, int32_t key, int32_t parentId,
                                   uint8_t parentIdLevel, const std::string& name, TUniversalList* ownerList)
    : Name(name), Id(id), IdLevel(idLevel), ParentId(parentId), ParentIdLevel(parentIdLevel), Key(key),
      FOwnerList(ownerList) {}

TUniversalObject::~TUniversalObject() {
    // The four owned lists are freed explicitly, in this order, before the remaining members are
    // destroyed.
    FLongProps.reset();
    FExtraProps.reset();
    FChildren.reset();
    FShortProps.reset();
}

void TUniversalObject::SetRights(int32_t rights) {
    FRights = rights;
    // Changing the rights also raises the changed bit.
    SetStateBit(UniStateChanged, true);
}

// An object that its list still holds is freed through Delete, which also renumbers the later
// items. Any other object is deleted directly, so it must have been made with new. Nothing may
// touch the object after this call.
void TUniversalObject::Release() {
    if (FOwnerList) {
        const int32_t index = FOwnerList->IndexOfObject(this);
        if (index >= 0) {
            FOwnerList->Delete(index, true); // frees this object
            return;
        }
    }
    delete this;
}

// Walks upward from the given list through each owner and that owner's list. It returns true when
// this object owns the list or one of the list's ancestors, so an add that would make the tree
// contain itself can be refused. The walk stops at the first list that has no owner.
bool TUniversalObject::Contains(const TUniversalList* list) const {
    for (const TUniversalList* l = list; l;) {
        const TUniversalObject* owner = l->Owner();
        if (!owner) return false;
        if (owner == this) return true;
        l = owner->OwnerList();
    }
    return false;
}

// The owner list and cached list index are not copied, so the target keeps its place; the state
// bits, ParentId and ParentIdLevel are copied from the source.
void TUniversalObject::Assign(const TUniversalObject* source, bool copyProperties, bool copyChildren,
                              uint16_t depth) {
    if (!source || source == this) return;
    Name = source->Name;
    Id = source->Id;
    IdLevel = source->IdLevel;
    ParentId = source->ParentId;
    ParentIdLevel = source->ParentIdLevel;
    Key = source->Key;
    StoredInt1 = source->StoredInt1;
    FRights = source->FRights;
    Date = source->Date;
    StoredWord3 = source->StoredWord3;
    AttachedObject = source->AttachedObject;
    FState = source->FState;
    StoredByte = source->StoredByte;
    StoredInt2 = source->StoredInt2;
    StoredInt3 = source->StoredInt3;
    StoredWord2 = source->StoredWord2;
    StoredWord1 = source->StoredWord1;
    if (copyProperties) {
        // Existing lists are cleared but kept allocated, so when the source has no properties the
        // target ends with empty lists rather than none.
        if (FLongProps) FLongProps->Clear();
        if (source->HasLongProps()) LongProps()->Assign(source->FLongProps.get());
        if (FShortProps) FShortProps->Clear();
        if (source->HasShortProps()) ShortProps()->Assign(source->FShortProps.get(), false);
    }
    // The extra properties are replaced even when copyProperties is false.
    DropExtraProps();
    if (source->HasExtraProps()) CreateExtraProps()->Assign(source->FExtraProps.get(), false);
    if (copyChildren) {
        // Built aside first: the source may lie inside this object's own children.
        std::unique_ptr<TUniversalList> fresh;
        if (source->FChildren) {
            fresh = std::make_unique<TUniversalList>(this);
            // The depth is passed on unchanged; the list's Assign lowers it for the level below.
            fresh->Assign(source->FChildren.get(), false, copyProperties, depth, false);
        }
        // When the source has no children, the target's existing child list is emptied but kept.
        if (fresh)
            FChildren = std::move(fresh);
        else if (FChildren)
            FChildren->Clear();
    }
}

TUniversalList* TUniversalObject::Children() {
    // The child list is created with this object as its owner, so objects added to it take this
    // object's id and level as their parent id.
    if (!FChildren) FChildren = std::make_unique<TUniversalList>(this);
    return FChildren.get();
}

TPropertyList* TUniversalObject::LongProps() {
    if (!FLongProps) FLongProps = std::make_unique<TPropertyList>(this);
    return FLongProps.get();
}

TPropertyList_Short* TUniversalObject::ShortProps() {
    if (!FShortProps) FShortProps = std::make_unique<TPropertyList_Short>(this);
    return FShortProps.get();
}

TPropertyList_Short* TUniversalObject::CreateExtraProps() {
    // Replaces any existing extra list with a new, empty one.
    FExtraProps = std::make_unique<TPropertyList_Short>(this);
    return FExtraProps.get();
}

void TUniversalObject::DropExtraProps() {
    FExtraProps.reset();
}
bool TUniversalObject::HasLongProps() const {
    return FLongProps && FLongProps->Count() > 0;
}
bool TUniversalObject::HasShortProps() const {
    return FShortProps && FShortProps->Count() > 0;
}
bool TUniversalObject::HasExtraProps() const {
    return FExtraProps && FExtraProps->Count() > 0;
}

bool TUniversalObject::HasChildren(uint8_t selector) const {
    // Selector 8 asks for any child at all; any other value is tested against each child's rights
    // with UniHasRight.
    if (selector == 8) return FChildren && FChildren->Count() > 0;
    if (!FChildren) return false;
    for (const auto& child : FChildren->FItems)
        if (UniHasRight(selector, child->FRights)) return true;
    return false;
}

void TUniversalObject::SetStateBit(int bit, bool on) {
    FState = UniSetBit32(FState, bit, on);
}
void TUniversalObject::SetChanged(bool on) {
    SetStateBit(UniStateChanged, on);
}
void TUniversalObject::SetMarked(bool on) {
    SetStateBit(UniStateMarked, on);
    // Marking also sets the changed bit; unmarking leaves the changed bit as it is.
    if (on) SetStateBit(UniStateChanged, true);
}
void TUniversalObject::SetStateBit5(bool on) {
    SetStateBit(UniStateBit5, on);
}
void TUniversalObject::SetHasResult(bool on) {
    SetStateBit(UniStateHasResult, on);
}
void TUniversalObject::SetChecked(bool on) {
    SetStateBit(UniStateChecked, on);
}
void TUniversalObject::SetStateBit8(bool on) {
    SetStateBit(UniStateBit8, on);
}
void TUniversalObject::SetStateBit9(bool on) {
    SetStateBit(UniStateBit9, on);
}
bool TUniversalObject::IsChanged() const {
    return UniTestBit32(FState, UniStateChanged);
}
bool TUniversalObject::HasResult() const {
    return UniTestBit32(FState, UniStateHasResult);
}
bool TUniversalObject::IsChecked() const {
    return UniTestBit32(FState, UniStateChecked);
}

void TUniversalObject::ClearChanges(bool withProperties) {
    // Clears these five bits only; the has-result and checked bits stay set.
    for (int bit : {UniStateChanged, UniStateMarked, UniStateBit5, UniStateBit8, UniStateBit9})
        SetStateBit(bit, false);
    if (!withProperties) return;
    if (FLongProps) FLongProps->ClearChanges();
    if (FShortProps) FShortProps->ClearChanges();
    if (FExtraProps) FExtraProps->ClearChanges();
}

TCustomPropertyObject* TUniversalObject::FindShortProp(int32_t id) const {
    return FShortProps ? FShortProps->FindById(id) : nullptr;
}

TCustomPropertyObject* TUniversalObject::FindLongProp(int32_t id) const {
    return FLongProps ? FLongProps->FindById(id) : nullptr;
}

// Finds the short property by id, or adds one of the given kind and gives it that id. If the id
// already belongs to a property of another kind, nullptr is returned and that property is left
// untouched.
TCustomPropertyObject* TUniversalObject::GetOrAddShortProp(uint8_t kind, int32_t id) {
    TCustomPropertyObject* p = ShortProps()->FindById(id);
    if (!p) {
        p = FShortProps->AddNew(nullptr, kind);
        if (!p) return nullptr;
        p->SetId(id);
    }
    // Also covers the case where AddNew made a property of some other kind than the one asked for.
    return p->Kind() == kind ? p : nullptr;
}

TCustomPropertyObject* TUniversalObject::GetOrAddLongProp(uint8_t kind, int32_t id) {
    TCustomPropertyObject* p = LongProps()->FindById(id);
    if (!p) {
        // AddNew takes the id and an empty name directly, so no SetId call is needed here.
        p = FLongProps->AddNew(id, "", kind);
        if (!p) return nullptr;
    }
    return p->Kind() == kind ? p : nullptr;
}

namespace {
// The property as a T, given the value; nullptr when there is none or it is no T.
template <class T, class V> T* SetValueOf(TCustomPropertyObject* p, const V& value) {
    auto* typed = UniPropertyCast<T>(p);
    if (typed) typed->SetValue(value);
    return typed;
}
// The property as a T, its value taken into value; nullptr and value none when there is
// none or it is no T.
template <class T, class V> T* GetValueOf(TCustomPropertyObject* p, V& value, std::type_identity_t<V> none) {
    auto* typed = UniPropertyCast<T>(p);
    value = typed ? typed->GetValue() : none;
    return typed;
}
} // namespace

// Each Set method below creates the short property when it is missing and sets its value. It
// returns nullptr, and changes nothing, when the id is held by a property of another kind.
TPr_Text_Short* TUniversalObject::SetText(const std::string& value, int32_t id) {
    return SetValueOf<TPr_Text_Short>(GetOrAddShortProp(pkText, id), value);
}
TPr_Text_Short* TUniversalObject::GetText(int32_t id, std::string& value) const {
    return GetValueOf<TPr_Text_Short>(FindShortProp(id), value, std::string());
}
TPr_WideString_Short* TUniversalObject::SetWideString(const std::u16string& value, int32_t id) {
    return SetValueOf<TPr_WideString_Short>(GetOrAddShortProp(pkWideString, id), value);
}
TPr_WideString_Short* TUniversalObject::GetWideString(int32_t id, std::u16string& value) const {
    return GetValueOf<TPr_WideString_Short>(FindShortProp(id), value, std::u16string());
}
TPr_Byte_Short* TUniversalObject::SetByte(uint8_t value, int32_t id) {
    return SetValueOf<TPr_Byte_Short>(GetOrAddShortProp(pkByte, id), value);
}
TPr_Byte_Short* TUniversalObject::GetByte(int32_t id, uint8_t& value) const {
    return GetValueOf<TPr_Byte_Short>(FindShortProp(id), value, 0);
}
TPr_LongInt_Short* TUniversalObject::SetLongInt(int32_t value, int32_t id) {
    return SetValueOf<TPr_LongInt_Short>(GetOrAddShortProp(pkLongInt, id), value);
}
TPr_LongInt_Short* TUniversalObject::GetLongInt(int32_t id, int32_t& value) const {
    return GetValueOf<TPr_LongInt_Short>(FindShortProp(id), value, 0);
}
TPr_Single_Short* TUniversalObject::SetSingle(float value, int32_t id) {
    return SetValueOf<TPr_Single_Short>(GetOrAddShortProp(pkSingle, id), value);
}
TPr_Single_Short* TUniversalObject::GetSingle(int32_t id, float& value) const {
    return GetValueOf<TPr_Single_Short>(FindShortProp(id), value, 0.0f);
}
TPr_Double_Short* TUniversalObject::SetDouble(double value, int32_t id) {
    return SetValueOf<TPr_Double_Short>(GetOrAddShortProp(pkDouble, id), value);
}
TPr_Double_Short* TUniversalObject::GetDouble(int32_t id, double& value) const {
    return GetValueOf<TPr_Double_Short>(FindShortProp(id), value, 0.0);
}
TPr_Boolean_Short* TUniversalObject::SetBoolean(bool value, int32_t id) {
    return SetValueOf<TPr_Boolean_Short>(GetOrAddShortProp(pkBoolean, id), value);
}
TPr_Boolean_Short* TUniversalObject::GetBoolean(int32_t id, bool& value) const {
    return GetValueOf<TPr_Boolean_Short>(FindShortProp(id), value, false);
}
TPr_Stream_Short* TUniversalObject::SetStream(const TMemoryStream* value, int32_t id) {
    auto* p = UniPropertyCast<TPr_Stream_Short>(GetOrAddShortProp(pkStream, id));
    // The stream pointer is handed to SetStream; whether it is copied or kept is up to the
    // property class.
    if (p) p->SetStream(value);
    return p;
}
TPr_Stream_Short* TUniversalObject::GetStream(int32_t id, TMemoryStream*& value) const {
    auto* p = UniPropertyCast<TPr_Stream_Short>(FindShortProp(id));
    value = p ? p->GetStream() : nullptr;
    return p;
}
TPr_DateTime_Short* TUniversalObject::SetDateTime(double value, int32_t id) {
    return SetValueOf<TPr_DateTime_Short>(GetOrAddShortProp(pkDateTime, id), value);
}
TPr_DateTime_Short* TUniversalObject::GetDateTime(int32_t id, double& value) const {
    auto* p = UniPropertyCast<TPr_DateTime_Short>(FindShortProp(id));
    // Unlike the other getters, a missing or mistyped date property yields the current time from
    // UniNow rather than zero.
    value = p ? p->GetValue() : UniNow();
    return p;
}

// The AddLong methods call AddNew without first looking the id up, so whether an existing id gets
// a second entry depends on AddNew. The SetLong methods below reuse an entry of the right kind
// instead.
TPr_Text* TUniversalObject::AddLongText(const std::string& name, const std::string& value, int32_t id) {
    return SetValueOf<TPr_Text>(LongProps()->AddNew(id, name, pkText), value);
}
TPr_SmallInt* TUniversalObject::AddLongSmallInt(const std::string& name, int16_t value, int32_t id) {
    return SetValueOf<TPr_SmallInt>(LongProps()->AddNew(id, name, pkSmallInt), value);
}
// The id comes before the value here, unlike the other AddLong methods.
TPr_Double* TUniversalObject::AddLongDouble(const std::string& name, int32_t id, double value) {
    return SetValueOf<TPr_Double>(LongProps()->AddNew(id, name, pkDouble), value);
}
TPr_Boolean* TUniversalObject::AddLongBoolean(const std::string& name, bool value, int32_t id) {
    return SetValueOf<TPr_Boolean>(LongProps()->AddNew(id, name, pkBoolean), value);
}
TPr_Text* TUniversalObject::SetLongText(const std::string& value, int32_t id) {
    return SetValueOf<TPr_Text>(GetOrAddLongProp(pkText, id), value);
}
TPr_SmallInt* TUniversalObject::SetLongSmallInt(int16_t value, int32_t id) {
    return SetValueOf<TPr_SmallInt>(GetOrAddLongProp(pkSmallInt, id), value);
}
TPr_Double* TUniversalObject::SetLongDouble(double value, int32_t id) {
    return SetValueOf<TPr_Double>(GetOrAddLongProp(pkDouble, id), value);
}
TPr_Text* TUniversalObject::GetLongText(int32_t id, std::string& value) const {
    return GetValueOf<TPr_Text>(FindLongProp(id), value, std::string());
}
TPr_SmallInt* TUniversalObject::GetLongSmallInt(int32_t id, int16_t& value) const {
    return GetValueOf<TPr_SmallInt>(FindLongProp(id), value, int16_t(0));
}
TPr_Double* TUniversalObject::GetLongDouble(int32_t id, double& value) const {
    return GetValueOf<TPr_Double>(FindLongProp(id), value, 0.0);
}

// Size estimate used to reserve the save buffer. The 49-byte field block and the start and end
// markers account for 51 of the 55 constant bytes, and the extra list adds 1 for its marker 18.
int32_t TUniversalObject::StreamSize() const {
    int32_t size = int32_t(Name.size()) + 55;
    if (FExtraProps) size += FExtraProps->StreamSize() + 1;
    if (FChildren) size += FChildren->StreamSize();
    if (FLongProps) size += FLongProps->StreamSize();
    if (FShortProps) size += FShortProps->StreamSize();
    return size;
}

namespace {
// The fixed fields of an object record in the current format, in stream order: id, id level,
// key, stored int 2 and 3, stored words 1 and 2, date, stored word 3, rights, stored int 1,
// state, parent id, parent id level, stored byte (49 bytes). Every save writes them, and every
// load of a current stream reads them, as one block.
constexpr size_t ObjectBlockSize = 4 + 1 + 4 + 4 + 4 + 2 + 2 + 8 + 2 + 4 + 4 + 4 + 4 + 1 + 1;
} // namespace

// Record layout, each part optional after the block: marker 3, name, field block, marker 18 with
// the extra list, children, long properties, short properties, end marker 4. ReadFromStream
// expects these parts in exactly this order.
void TUniversalObject::WriteToStream(TMemoryStream& stream, int32_t version) const {
    UniWriteByte(stream, 3);
    UniWriteAnsiString(stream, Name);
    // Ties the block size to the field types, so changing the type of a field breaks the build
    // instead of silently changing the format.
    static_assert(sizeof(Id) + sizeof(IdLevel) + sizeof(Key) + sizeof(StoredInt2) + sizeof(StoredInt3) +
                      sizeof(StoredWord1) + sizeof(StoredWord2) + sizeof(Date) + sizeof(StoredWord3) +
                      sizeof(FRights) + sizeof(StoredInt1) + sizeof(FState) + sizeof(ParentId) +
                      sizeof(ParentIdLevel) + sizeof(StoredByte) ==
                  ObjectBlockSize);
    // The fields are written into the claimed block in this order; ReadFromStream takes them back
    // in the same order.
    uint8_t* at = stream.Claim(ObjectBlockSize);
    UniPutField(at, Id);
    UniPutField(at, IdLevel);
    UniPutField(at, Key);
    UniPutField(at, StoredInt2);
    UniPutField(at, StoredInt3);
    UniPutField(at, StoredWord1);
    UniPutField(at, StoredWord2);
    UniPutField(at, Date);
    UniPutField(at, StoredWord3);
    UniPutField(at, FRights);
    UniPutField(at, StoredInt1);
    UniPutField(at, FState);
    UniPutField(at, ParentId);
    UniPutField(at, ParentIdLevel);
    UniPutField(at, StoredByte);
    if (FExtraProps) {
        // After this marker, the extra list writes its own leading marker, which the reader skips.
        UniWriteByte(stream, 18);
        FExtraProps->WriteToStream(stream, version);
    }
    if (FChildren) FChildren->WriteToStream(stream, version);
    if (FLongProps) FLongProps->WriteToStream(stream, version);
    if (FShortProps) FShortProps->WriteToStream(stream, version);
    UniWriteByte(stream, 4);
}

// The leading marker 3 has already been read by the list. Any failure inside is passed, as an
// exception, to UniBlockReadFailed with the object-block text.
void TUniversalObject::ReadFromStream(TMemoryStream& stream, int32_t version) {
    try {
        TUniReadScope scope;
        Name = UniReadAnsiString(stream);
        // The block path needs version 15 or higher and 49 bytes left. A shorter stream falls back
        // to field-by-field reads, so that the failing read raises the error.
        if (version >= 15 && stream.Remaining() >= int64_t(ObjectBlockSize)) {
            uint8_t block[ObjectBlockSize];
            stream.ReadBuffer(block, ObjectBlockSize);
            const uint8_t* at = block;
            UniTakeField(at, Id);
            UniTakeField(at, IdLevel);
            UniTakeField(at, Key);
            UniTakeField(at, StoredInt2);
            UniTakeField(at, StoredInt3);
            UniTakeField(at, StoredWord1);
            UniTakeField(at, StoredWord2);
            UniTakeField(at, Date);
            UniTakeField(at, StoredWord3);
            UniTakeField(at, FRights);
            UniTakeField(at, StoredInt1);
            UniTakeField(at, FState);
            UniTakeField(at, ParentId);
            UniTakeField(at, ParentIdLevel);
            UniTakeField(at, StoredByte);
        } else {
            Id = UniReadInt32(stream);
            IdLevel = UniReadByte(stream);
            Key = UniReadInt32(stream);
            // Older versions lack some fields: StoredInt2 appears from version 3, StoredInt3 from
            // version 9, and the 4-byte state from version 15, with one byte before that.
            StoredInt2 = version >= 3 ? UniReadInt32(stream) : 0;
            StoredInt3 = version >= 9 ? UniReadInt32(stream) : 0;
            StoredWord1 = UniReadInt16(stream);
            StoredWord2 = UniReadInt16(stream);
            Date = UniReadDouble(stream);
            StoredWord3 = UniReadInt16(stream);
            FRights = UniReadInt32(stream);
            StoredInt1 = UniReadInt32(stream);
            FState = version >= 15 ? UniReadInt32(stream) : int32_t(UniReadByte(stream));
            ParentId = UniReadInt32(stream);
            ParentIdLevel = UniReadByte(stream);
            StoredByte = UniReadByte(stream);
        }
        // Each optional part is announced by a marker and must come in the order 18, 1, 5, 9. A
        // marker out of place falls through the tests below and ends the record.
        uint8_t marker = UniReadByte(stream);
        if (marker == 18) {
            UniReadByte(stream); // the short list's marker 9
            CreateExtraProps()->ReadFromStream(stream, version);
            marker = UniReadByte(stream);
        }
        if (marker == 1) {
            Children()->ReadFromStream(stream, version);
            marker = UniReadByte(stream);
        }
        if (marker == 5) {
            LongProps()->ReadFromStream(stream, version);
            marker = UniReadByte(stream);
        }
        if (marker == 9) {
            ShortProps()->ReadFromStream(stream, version);
            marker = UniReadByte(stream);
        }
        // Markers 15 and 12 stand for list kinds that this reader refuses with an error.
        if (marker == 15) throw EUniListReadError(UniText::ToDoList);
        if (marker == 12) throw EUniListReadError(UniText::TerminList);
        if (marker == 20) {
            UniSkipLegacyBlock(stream, version);
            marker = UniReadByte(stream);
        }
    } catch (const std::exception& e) {
        UniBlockReadFailed(e, UniText::ObjectBlock);
    }
}

// ============================== TUniversalList ======================================================
TUniversalList::TUniversalList(TUniversalObject* owner) : FOwner(owner) {}

TUniversalList::~TUniversalList() {
    // State 4 marks the list as being destroyed while its objects are freed.
    FBusyState = 4;
    FItems.clear();
}

void TUniversalList::Clear() {
    // Taken out first, so that nothing reaches a half-freed list while the objects go.
    auto items = std::move(FItems);
    // A moved-from vector is valid but unspecified, so it is emptied explicitly before the old
    // items are destroyed.
    FItems.clear();
    items.clear();
    ResetHeader();
}

void TUniversalList::ResetHeader() {
    FItems.clear();
    // Up to four slots of capacity are kept; a larger buffer is given back.
    if (FItems.capacity() > 4) FItems.shrink_to_fit();
    Date = UniDefaultDate;
    StoredWord = 0;
    FHeaderInt = 0;
    StoredByte = 0;
}

void TUniversalList::Renumber(int32_t from) {
    // A negative start is treated as 0; each item from there on gets its position as its cached
    // index.
    for (int32_t i = std::max(from, 0); i < Count(); ++i) FItems[size_t(i)]->FListIndex = i;
}

TUniversalObject* TUniversalList::Append(std::unique_ptr<TUniversalObject> object) {
    try {
        // Capacity grows by fixed steps, 4 while the list holds 15 or fewer items and 8 after
        // that. For example, a full list of 16 items reserves room for 24.
        if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.size() + (FItems.size() <= 15 ? 4 : 8));
        FItems.push_back(std::move(object));
    } catch (const std::bad_alloc& e) {
        // On allocation failure the error goes through UniFail and nullptr is returned, so callers
        // must check for null.
        UniFail<EUniListError>(UniMessagesNow(), e.what());
        return nullptr;
    }
    TUniversalObject* added = FItems.back().get();
    // The list takes ownership and stamps the object with this list and its position at the end.
    added->FOwnerList = this;
    added->FListIndex = Count() - 1;
    return added;
}

// The new object's parent id and level come from the list's owner, or are 0 when the list has no
// owner.
TUniversalObject* TUniversalList::Add(int32_t id, uint8_t idLevel, int32_t key, const std::string& name) {
    std::unique_ptr<TUniversalObject> object;
    try {
        object = std::make_unique<TUniversalObject>(id, idLevel, key, OwnerId(), OwnerIdLevel(), name, this);
    } catch (const std::bad_alloc& e) {
        UniFail<EUniListError>(UniMessagesNow(), e.what());
        return nullptr;
    }
    return Append(std::move(object));
}

// Ids are handed out downward. The walk finds the highest id level in the tree and the smallest id
// at that level, and proposes one less. Because smallest starts at -1, level-0 ids above -1 never
// raise it: an empty tree gives -2 at level 0, and level-0 ids -1 and -5 give -6.
bool TUniversalList::NextFreeId(int32_t& id, uint8_t& idLevel) const {
    int32_t smallest = -1;
    uint8_t highest = 0;
    // Depth first over the tree: each object, then its children, then its next sibling.
    std::vector<std::pair<const TUniversalList*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        // These references point into the stack, and the push_back below may move it, so index is
        // advanced before any push.
        auto& [list, index] = stack.back();
        if (index >= list->FItems.size()) {
            stack.pop_back();
            continue;
        }
        const TUniversalObject* o = list->FItems[index++].get();
        // An object at a higher level starts a new minimum even when its id is positive.
        if (o->IdLevel == highest) {
            smallest = std::min(smallest, o->Id);
        } else if (o->IdLevel > highest) {
            smallest = o->Id;
            highest = o->IdLevel;
        }
        if (o->FChildren && o->FChildren->Count() > 0) stack.push_back({o->FChildren.get(), 0});
    }
    if (smallest == INT32_MIN) return false; // the next id would wrap onto the positive ids
    const int32_t next = smallest - 1;
    // Once the ids of a level reach -2147483647, numbering moves to the next level and starts
    // again at -1.
    if (next == -2147483647) {
        if (highest == 255) return false; // the level would wrap onto level 0
        id = -1;
        idLevel = uint8_t(highest + 1);
        return true;
    }
    id = next;
    idLevel = highest;
    return true;
}

TUniversalObject* TUniversalList::AddWithNewId(TUniversalList* tree, int32_t key, const std::string& name) {
    // Without an explicit tree the whole tree from the root is searched, so the new id is unique
    // across it.
    const TUniversalList* t = tree ? tree : RootList();
    int32_t id;
    uint8_t level;
    if (!t->NextFreeId(id, level)) {
        UniFail<EUniListError>(UniMessagesNow(), UniText::NoFreeId);
        return nullptr;
    }
    return Add(id, level, key, name);
}

// The bool parameter is unused.
TUniversalObject* TUniversalList::AddObject(TUniversalObject* object, bool) {
    if (!object) return nullptr;
    // Refused when the object owns this list or one of its ancestors, since adding it would make
    // the tree contain itself.
    if (object->Contains(this)) return nullptr;
    TUniversalList* former = object->FOwnerList;
    // An object already in this list is returned where it is; it is not moved to the end.
    if (former == this && IndexOfObject(object) >= 0) return object;
    std::unique_ptr<TUniversalObject> owned;
    if (former) {
        const int32_t index = former->IndexOfObject(object);
        // Ownership is taken over from the former list, which renumbers its remaining items.
        if (index >= 0) owned = former->Extract(index);
    }
    if (!owned) owned.reset(object); // a free-standing object from new
    TUniversalObject* added = Append(std::move(owned));
    return added;
}

TUniversalObject* TUniversalList::AddObject(std::unique_ptr<TUniversalObject> object) {
    if (!object) return nullptr;
    if (object->Contains(this)) return nullptr;
    return Append(std::move(object));
}

// The copy is built with this list's owner as parent, but Assign then overwrites its ParentId and
// ParentIdLevel with the source's.
TUniversalObject* TUniversalList::AddClone(const TUniversalObject* source, bool copyProperties,
                                           bool copyChildren, uint16_t depth) {
    if (!source) return nullptr;
    auto copy = std::make_unique<TUniversalObject>(source->Id, source->IdLevel, source->Key, OwnerId(),
                                                   OwnerIdLevel(), source->Name, nullptr);
    copy->Assign(source, copyProperties, copyChildren, depth);
    return Append(std::move(copy));
}

// Depth 0 copies children at every level, and depth 1, like flat, copies none. For example, depth
// 2 copies the items and their children but no grandchildren, because each level passes its depth
// minus one.
void TUniversalList::Assign(const TUniversalList* source, bool flat, bool copyProperties, uint16_t depth,
                            bool append) {
    if (!source) {
        if (!append) Clear();
        return;
    }
    // Assigning a list to itself with append set appends copies of its own items.
    if (source == this && !append) return;
    // Copies are built aside first: the source may lie inside this list's own objects.
    std::vector<std::unique_ptr<TUniversalObject>> copies;
    copies.reserve(source->FItems.size());
    const bool children = !flat && depth != 1;
    const uint16_t childDepth = depth > 0 ? uint16_t(depth - 1) : uint16_t(0);
    for (const auto& item : source->FItems) {
        auto copy = std::make_unique<TUniversalObject>(item->Id, item->IdLevel, item->Key, OwnerId(),
                                                       OwnerIdLevel(), item->Name, nullptr);
        copy->Assign(item.get(), copyProperties, children, childDepth);
        copies.push_back(std::move(copy));
    }
    // The old items are freed only after all copies exist, so a source inside this tree stays
    // valid while it is copied.
    if (!append) Clear();
    Reserve(int32_t(copies.size()));
    for (auto& c : copies) Append(std::move(c));
}

int32_t TUniversalList::IndexOf(const TUniversalObject* object) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == object) return int32_t(i);
    return -1;
}

// The cached index is trusted only when it points at this very object; otherwise a linear search
// runs and refreshes the cache.
int32_t TUniversalList::IndexOfObject(const TUniversalObject* object) const {
    if (!object) return -1;
    const int32_t cached = object->FListIndex;
    if (cached >= 0 && cached < Count() && FItems[size_t(cached)].get() == object) return cached;
    const int32_t index = IndexOf(object);
    if (index >= 0) object->FListIndex = index;
    return index;
}

std::unique_ptr<TUniversalObject> TUniversalList::Extract(int32_t index) {
    // An index that UniCheckIndex rejects for the range up to Count() - 1 yields nullptr.
    if (!UniCheckIndex(index, Count() - 1)) return nullptr;
    std::unique_ptr<TUniversalObject> object = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    Renumber(index);
    // The object leaves with no owner list and no cached index, so a later Release deletes it
    // directly.
    object->FOwnerList = nullptr;
    object->FListIndex = -1;
    return object;
}

bool TUniversalList::Delete(int32_t index, bool free) {
    std::unique_ptr<TUniversalObject> object = Extract(index);
    if (!object) return false;
    // The unique_ptr lets go without freeing, so the object must still be reachable through a
    // pointer the caller holds. An invalid index returns false.
    if (!free) object.release(); // the caller owns it now
    return true;
}

// Returns the object's former index, or -1 when it is not in this list, in which case nothing is
// freed.
int32_t TUniversalList::Remove(TUniversalObject* object, bool free) {
    const int32_t index = IndexOfObject(object);
    if (index < 0) return -1;
    Delete(index, free);
    return index;
}

bool TUniversalList::Reserve(int32_t n) {
    if (n <= 0) return false;
    try {
        // Makes room for n items beyond the current size, not n in total.
        if (FItems.capacity() - FItems.size() < size_t(n)) FItems.reserve(FItems.size() + size_t(n));
        return true;
    } catch (const std::bad_alloc& e) {
        // Returns whatever UniFail returns on allocation failure.
        return UniFail<EUniListError>(UniMessagesNow(), e.what());
    }
}

namespace {
// Pre-order search: each item is tested before its children, and the first match anywhere wins.
template <class Match>
TUniversalObject* FindDepthFirst(const TUniversalList* list, bool noRecursion, Match match) {
    for (int32_t i = 0; i < list->Count(); ++i) {
        TUniversalObject* o = list->Items(i);
        if (match(o)) return o;
        if (!noRecursion && o->ChildList())
            if (TUniversalObject* found = FindDepthFirst(o->ChildList(), false, match)) return found;
    }
    return nullptr;
}
} // namespace

TUniversalObject* TUniversalList::FindById(int32_t id, uint8_t idLevel, bool noRecursion) const {
    // Both the id and the level must match; equal ids on different levels are distinct objects.
    return FindDepthFirst(this, noRecursion,
                          [&](const TUniversalObject* o) { return o->Id == id && o->IdLevel == idLevel; });
}

TUniversalObject* TUniversalList::FindByKey(int32_t key, bool noRecursion) const {
    return FindDepthFirst(this, noRecursion, [&](const TUniversalObject* o) { return o->Key == key; });
}

TUniversalList* TUniversalList::RootList() {
    TUniversalList* list = this;
    while (list->FOwner && list->FOwner->FOwnerList) list = list->FOwner->FOwnerList;
    return list;
}

int32_t TUniversalList::OwnerId() const {
    return FOwner ? FOwner->Id : 0;
}
uint8_t TUniversalList::OwnerIdLevel() const {
    return FOwner ? FOwner->IdLevel : 0;
}

int32_t TUniversalList::StreamSize() const {
    // 21 header bytes per list: marker 1, 8-byte date, 2-byte word, 1 byte, 4-byte int, 4-byte
    // count and end marker 2.
    int32_t size = 21;
    for (const auto& o : FItems) size += o->StreamSize();
    return size;
}

// ---- blocks ------------------------------------------------------------------------------------------
void TUniversalList::WriteHeader(TMemoryStream& stream, const std::string& password, int32_t version) const {
    // Header layout, 12 bytes in all: marker 1, 4-byte magic, password flag byte, 4-byte check
    // value, 2-byte version. SaveToFile reserves these 12 bytes on top of StreamSize.
    UniWriteByte(stream, 1);
    UniWriteValue(stream, UniMagic);
    UniWriteByte(stream, password.empty() ? 0 : 1);
    UniWriteValue(stream, UniPasswordCheckValue(password));
    UniWriteValue(stream, int16_t(version));
}

void TUniversalList::WriteToStream(TMemoryStream& stream, int32_t version) {
    // Nested child lists pass through this same method, and each one's guard sets this list's
    // state again in turn.
    TBusy busy(FBusyState, 1);
    UniWriteByte(stream, 1);
    UniWriteValue(stream, Date);
    UniWriteValue(stream, StoredWord);
    UniWriteByte(stream, StoredByte);
    UniWriteValue(stream, FHeaderInt);
    // The count is only a sizing hint on read; objects are read until the end marker 2.
    UniWriteValue(stream, Count());
    for (const auto& o : FItems) o->WriteToStream(stream, version);
    UniWriteByte(stream, 2);
}

// The list's leading marker 1 has already been read by the caller. On any failure the list is
// emptied before the error goes to UniBlockReadFailed.
void TUniversalList::ReadFromStream(TMemoryStream& stream, int32_t version) {
    try {
        TBusy busy(FBusyState, 2);
        TUniReadScope scope;
        TUniDepthGuard depth;
        Date = UniReadDouble(stream);
        StoredWord = UniReadInt16(stream);
        StoredByte = UniReadByte(stream);
        FHeaderInt = UniReadInt32(stream);
        const int32_t count = UniReadInt32(stream);
        // The reservation is capped at one object per 45 remaining bytes, so a corrupt count
        // cannot allocate beyond what the stream could hold. For example, a count of 1,000,000
        // with 900 bytes left reserves 20.
        if (count > 0) Reserve(int32_t(std::min<int64_t>(count, stream.Remaining() / 45)));
        for (;;) {
            const uint8_t marker = UniReadByte(stream);
            if (marker == 2) break;
            // Bytes other than 2 and 3 between records are skipped.
            if (marker != 3) continue;
            // More objects than the count announced: make room in proportion, so that a
            // wrong count cannot make the read quadratic.
            if (FItems.size() == FItems.capacity()) Reserve(std::max(Count(), 8));
            // The placeholder id, level and key are overwritten by the object's own read.
            TUniversalObject* o = Add(-88, 88, -88, "");
            if (!o) throw EUniFormatError("Object storage");
            o->ReadFromStream(stream, version);
        }
    } catch (const std::exception& e) {
        Clear();
        UniBlockReadFailed(e, UniText::ListBlock);
    }
}

// Always reads from the start of the stream and checks only the first 10 header bytes; the version
// that follows is read by ReadBody. Each failure returns UniFail's result.
bool TUniversalList::CheckHeader(TMemoryStream& stream, const std::string& password) {
    stream.Rewind();
    if (stream.Size() < 10) return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::BadMagic);
    UniReadByte(stream); // marker 1, not tested
    if (UniReadValue<uint32_t>(stream) != UniMagic)
        return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::BadMagic);
    const bool flag = UniReadByte(stream) != 0;
    // The stored flag must agree with the password: a set flag with no password, or a clear flag
    // with a password, counts as a wrong password.
    if (flag == password.empty())
        return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::BadPassword);
    if (UniReadInt32(stream) != UniPasswordCheckValue(password))
        return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::BadPassword);
    return true;
}

// Continues right after the 10 checked header bytes and needs 3 more: the 2-byte version and the
// list marker 1. Versions 2 to 16 are accepted, and every refusal leaves the list empty.
bool TUniversalList::ReadBody(TMemoryStream& stream, int32_t& version) {
    try {
        if (stream.Remaining() < 3) {
            Clear();
            return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::NoListMarker);
        }
        version = UniReadInt16(stream);
        if (version < 2) {
            Clear();
            return UniFail<EUniListReadError>(UniErrorsAsMessages,
                                              UniFormat(UniText::OldVersion, version, 16));
        }
        if (version > 16) {
            Clear();
            return UniFail<EUniListVersionError>(UniErrorsAsMessages,
                                                 UniFormat(UniText::NewVersion, version, 16));
        }
        if (UniReadByte(stream) != 1) {
            Clear();
            return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::NoListMarker);
        }
        TUniReadScope scope; // every failure inside comes back here as an exception
        ReadFromStream(stream, version);
        return true;
    } catch (const std::exception& e) {
        Clear();
        // When errors are not shown as messages, the exception is passed on to the caller;
        // otherwise it is reported and false is returned.
        if (!UniErrorsAsMessages) throw;
        UniReportError(std::string(e.what()) + "\r\n" + UniText::BodyFailed, umtError, UniButtonOK, 0);
        return false;
    }
}

// ---- saves and loads -------------------------------------------------------------------------------------
bool TUniversalList::SaveToFile(const std::string& fileName, bool compress, const std::string& password,
                                bool rememberName, int32_t version) {
    // Only a write already under way blocks the save; a read in progress (state 2) does not.
    if (FBusyState == 1) return UniFail<EUniListWriteError>(UniErrorsAsMessages, UniText::Busy);
    if (fileName.empty()) return UniFail<EUniListWriteError>(UniErrorsAsMessages, UniText::EmptyFileName);
    if (!UniCheckSaveVersion(version)) return false;
    // Refused before the name or anything else is changed.
    if (IsReadOnlyFile(fileName))
        return UniFail<EUniListWriteError>(UniErrorsAsMessages,
                                           UniFormat(UniText::ReadOnlyFile, fileName.c_str()));
    {
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
        // Missing parent folders are created; errors here are ignored and show up when the file is
        // written.
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    // The list takes the new name for the save (OnBeforeSave sees it) and keeps its old one when
    // the save fails; success is the outcome of the save, never the emptiness of a message.
    const std::string previousName = FileName;
    if (rememberName) FileName = fileName;
    std::string failure;
    bool failed = false;
    try {
        TBusy busy(FBusyState, 1);
        TMemoryStream stream;
        // The estimate plus the 12 header bytes, so the buffer rarely has to grow.
        stream.Reserve(int64_t(StreamSize()) + 12);
        WriteHeader(stream, password, version);
        WriteToStream(stream, version);
        // WriteToStream's own guard set the state to 0 when it returned, so it is set back to 1
        // for the rest of the save.
        FBusyState = 1;
        TStreamBytes bytes = stream.TakeBytes();
        if (const TUniCodeStatus status = EncodeEnvelope(bytes, compress, password); !status.Ok())
            throw EUniListWriteError(status.Error);
        // Runs after encoding and before the file is written, so a failing encode never reaches
        // it.
        if (OnBeforeSave) OnBeforeSave(this);
        UniWriteFileSafely(fileName, std::span<const uint8_t>(bytes.data(), bytes.size()));
    } catch (const std::exception& e) {
        failure = e.what();
        failed = true;
    } catch (...) {
        // Exceptions of any other type also fail the save, but add no detail to the message.
        failed = true;
    }
    // Reset here on every outcome; the guard above has already written 0 as well.
    FBusyState = 0;
    if (failed) {
        FileName = previousName;
        std::string text = UniFormat(UniText::FileSaveFailed, fileName.c_str());
        if (!failure.empty()) text += "\r\n" + failure;
        return UniFail<EUniListWriteError>(UniErrorsAsMessages, text);
    }
    return true;
}

bool TUniversalList::SaveToFileW(const std::u16string& fileName, bool compress, const std::string& password,
                                 bool rememberName, int32_t version) {
    // The UTF-16 name is converted to UTF-8 and passed on unchanged with the other arguments.
    return SaveToFile(Win::Utf16ToUtf8(fileName), compress, password, rememberName, version);
}

bool TUniversalList::SaveToStream(TMemoryStream& stream, bool compress, const std::string& password,
                                  int32_t version) {
    if (FBusyState == 1) return UniFail<EUniListWriteError>(UniErrorsAsMessages, UniText::Busy);
    if (!UniCheckSaveVersion(version)) return false;
    // The caller's stream is emptied up front, so a failed save leaves it empty.
    stream.Clear();
    std::string failure;
    bool failed = false;
    try {
        TBusy busy(FBusyState, 1);
        TMemoryStream built; // grows as it is written: sizing it first would walk the tree twice
        WriteHeader(built, password, version);
        WriteToStream(built, version);
        TStreamBytes bytes = built.TakeBytes();
        if (const TUniCodeStatus status = EncodeEnvelope(bytes, compress, password); !status.Ok())
            throw EUniListWriteError(status.Error);
        stream.SetBytes(std::move(bytes));
        // The position is left at the end of the written bytes.
        stream.SetPosition(stream.Size());
    } catch (const std::exception& e) {
        failure = e.what();
        failed = true;
    }
    FBusyState = 0;
    if (!failed) return true;
    // In message mode the caller sees only the general text; otherwise the exception carries the
    // detail as well.
    if (UniErrorsAsMessages) return UniFail<EUniListWriteError>(true, UniText::StreamSaveFailed);
    throw EUniListWriteError(std::string(UniText::StreamSaveFailed) + "\r\n" + failure);
}

bool TUniversalList::LoadFromFile(const std::string& fileName, const std::string& password,
                                  bool rememberName) {
    // Existence is checked before the busy state, so a missing file is reported even while the
    // list is busy.
    if (!NameExists(fileName))
        return UniFail<EUniListReadError>(UniErrorsAsMessages,
                                          UniFormat(UniText::FileNotFound, fileName.c_str()));
    if (FBusyState == 1 || FBusyState == 2)
        return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::Busy);
    // Unlike a save, a failed load keeps the new name.
    if (rememberName) FileName = fileName;
    std::string failure;
    bool result = false;
    try {
        TBusy busy(FBusyState, 2);
        Clear();
        TMemoryStream stream;
        stream.LoadFromFile(fileName);
        TStreamBytes bytes = stream.TakeBytes();
        if (const TUniCodeStatus status = DecodeEnvelope(bytes, password); !status.Ok())
            throw EUniListReadError(status.Error);
        stream.SetBytes(std::move(bytes));
        // A failed header check already went through UniFail, so it only empties the list and
        // returns false, without the file-load message.
        if (!CheckHeader(stream, password)) {
            Clear();
        } else {
            int32_t version = 0;
            result = ReadBody(stream, version);
        }
    } catch (const std::exception& e) {
        // An exception with an empty message is stored as a single space, so that a non-empty
        // failure always means an exception occurred.
        failure = std::string(e.what()).empty() ? " " : e.what();
    }
    FBusyState = 0;
    if (failure.empty()) return result;
    Clear();
    return UniFail<EUniListReadError>(
        UniErrorsAsMessages, UniFormat(UniText::FileLoadFailed, fileName.c_str()) + "\r\n" + failure);
}

bool TUniversalList::LoadFromFileW(const std::u16string& fileName, const std::string& password,
                                   bool rememberName) {
    return LoadFromFile(Win::Utf16ToUtf8(fileName), password, rememberName);
}

// The envelope is decoded only when a password is given or the bytes start with a coder id. With
// inPlace the caller's stream receives the decoded bytes; otherwise they go into a private copy.
bool TUniversalList::LoadFromStream(TMemoryStream& stream, const std::string& password, bool inPlace) {
    if (FBusyState == 1 || FBusyState == 2)
        return UniFail<EUniListReadError>(UniErrorsAsMessages, UniText::Busy);
    TBusy busy(FBusyState, 2);
    Clear();
    TMemoryStream decoded;
    TMemoryStream* source = &stream;
    const int64_t callerPosition = stream.Position();
    // Bytes() is the whole buffer, whatever the caller's current position is.
    if (!password.empty() || UniStartsWithCoderId(stream.Bytes())) {
        TStreamBytes bytes = StreamBytesOf(stream.Bytes());
        if (const TUniCodeStatus status = DecodeEnvelope(bytes, password); !status.Ok()) {
            Clear();
            return UniFail<EUniListReadError>(UniErrorsAsMessages, status.Error);
        }
        if (inPlace)
            stream.SetBytes(std::move(bytes));
        else
            source = &decoded, decoded.SetBytes(std::move(bytes));
    }
    // Without envelope the caller's bytes are read where they are; a load that is not in
    // place leaves the caller's stream position as it was.
    struct TRestore {
        TMemoryStream& Stream;
        int64_t Position;
        bool Active;
        ~TRestore() {
            if (Active) Stream.SetPosition(Position);
        }
    } restore{stream, callerPosition, !inPlace && source == &stream};
    // The header is always read from the start of the stream, whatever position the caller left.
    source->Rewind();
    if (!CheckHeader(*source, password)) {
        Clear();
        return false;
    }
    int32_t version = 0;
    return ReadBody(*source, version);
}
