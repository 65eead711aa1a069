/*
 * Implements the store's property objects in two forms: a long form, a definition with a name and
 * four integer fields, and a short form, a value that refers to its definition only through a weak
 * reference. It also implements a list for each form, plus a short list that is also a table row.
 * A common base keeps the id, change flags, a rights bit, a timestamp and an optional attribute
 * table, which lives in a rare part made on demand. Long lists own their items by shared_ptr,
 * which lets short items refer to them through weak_from_this; short lists own their items by
 * unique_ptr. Each list writes an opening byte, a count, each item's marked record and a closing
 * byte; reading starts at the count, loops over markers until the closing byte, builds each item
 * through a factory keyed by its kind, passes over legacy and obsolete kinds, and reads only the
 * fields the stream version carries. A failed read empties the list and reports through
 * UniBlockReadFailed.
 */
#include "dataobjects/UniProperties.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dataobjects/UniObject.h"
#include "dataobjects/UniStreamIO.h"

// ---- shared routines ----------------------------------------------------------------------------
std::string UniPropertyKindName(uint8_t kind) {
    static const char* const names[32] = {
        "pkText",      "pkChar5",    "pkChar10",      "pkChar20",    "pkChar35",   "pkChar50",  "pkChar75",
        "pkChar100",   "pkDate",     "pkTime",        "pkByte",      "pkSmallInt", "pkLongInt", "pkSingle",
        "pkDouble",    "pkMoney",    "pkBoolean",     "pkLink",      "pkImage",    "pkTable",   "pkChoose",
        "pkStream",    "pkError",    "pkGraphicLink", "pkVexaUser",  "pkMultiBit", "",          "pkDateTime",
        "pkCondition", "pkCardinal", "pkMultiList",   "pkWideString"};
    // The kind's top bit is masked off before the lookup, so 0x8D and 0x0D both give "pkSingle";
    // slot 26 and codes 32 to 127 give an empty string.
    const uint8_t code = kind & 0x7F;
    return code < 32 ? names[code] : std::string();
}

int32_t UniCharNLength(uint8_t kind) {
    // Lengths are indexed by kind, and only kinds 1 to 7 are looked up; kind 4 gives 35, while
    // kind 0 or any kind above 7 gives 0.
    static const int32_t lengths[8] = {0, 5, 10, 20, 35, 50, 75, 100};
    return kind >= 1 && kind <= 7 ? lengths[kind] : 0;
}

std::string UniBooleanText(bool value) {
    return value ? UniText::Yes : UniText::No;
}

int32_t UniCompareDouble(double a, double b) {
    // The tolerance is absolute, not relative, so only nearly identical values count as equal.
    // Otherwise the result is 1 when b is the larger and -1 when a is: (1.0, 2.0) gives 1.
    if (std::fabs(b - a) < 1e-15) return 0;
    return b > a ? 1 : -1;
}

bool UniIsByte(int32_t v) {
    return v >= 0 && v <= 255;
}
bool UniIsSmallInt(int32_t v) {
    return v >= -32768 && v <= 32767;
}
// The bounds are inclusive; a NaN fails both comparisons and so is never accepted by this check or
// the currency check.
bool UniIsSingle(double v) {
    return v >= -3.3e38 && v <= 3.4e38;
}
bool UniIsCurrency(double v) {
    return v >= -922337203685477.5807 && v <= 922337203685477.5807;
}

double UniTimeWithoutMs(double dateTime) {
    // The day fraction is taken as positive even for negative values. It is rounded to whole
    // milliseconds, and the integer division then drops the leftover milliseconds: 1.4 seconds
    // into a day gives 1400 ms, then 1 s, then 1/86400.
    const double fraction = std::fabs(dateTime - std::trunc(dateTime));
    const long long ms = std::llround(fraction * 86400000.0);
    return static_cast<double>(ms / 1000) / 86400.0;
}

double UniDateTimeWithoutMs(double dateTime) {
    const double day = std::trunc(dateTime);
    const double time = UniTimeWithoutMs(dateTime);
    // The time part comes back positive, so for negative values it is subtracted from the
    // truncated day: -2.25 gives day -2 and time 0.25, which rebuilds -2.25.
    return dateTime < 0 ? day - time : day + time;
}

bool UniTestBit8(uint8_t set, int bit) {
    // Bits outside 0 to 7 read as clear, and the setter returns the set unchanged for them, so no
    // shift ever goes past the type's width.
    return bit >= 0 && bit < 8 && ((set >> bit) & 1u);
}
uint8_t UniSetBit8(uint8_t set, int bit, bool on) {
    if (bit < 0 || bit >= 8) return set;
    return on ? uint8_t(set | (1u << bit)) : uint8_t(set & ~(1u << bit));
}
bool UniTestBit32(int32_t set, int bit) {
    // The shift is done on the unsigned value, so bit 31 of a negative set reads correctly without
    // sign extension; the setter goes through uint32_t for the same reason.
    return bit >= 0 && bit < 32 && ((uint32_t(set) >> bit) & 1u);
}
int32_t UniSetBit32(int32_t set, int bit, bool on) {
    if (bit < 0 || bit >= 32) return set;
    return on ? int32_t(uint32_t(set) | (1u << bit)) : int32_t(uint32_t(set) & ~(1u << bit));
}

namespace {
bool FilterMatches(uint8_t flags, uint8_t code) {
    const bool isNew = flags & UniFlagNew, changed = flags & UniFlagChanged, marked = flags & UniFlagMarked;
    // Each code answers from the three flags alone. Codes 0, 5, 13 and 21 accept any of new,
    // changed or marked; the pairs 10/18, 11/19 and 12/20 test one flag each; 33 accepts every
    // object and any other code accepts none.
    switch (code) {
    case 0:
    case 5:
    case 13:
    case 21:
        return isNew || changed || marked;
    case 10:
    case 18:
        return isNew;
    case 11:
    case 19:
        return changed;
    case 12:
    case 20:
        return marked;
    case 33:
        return true;
    default:
        return false;
    }
}

// Index of the first item with the id, or -1.
template <class V> int32_t IndexOfIdIn(const V& items, int32_t id) {
    // A linear scan that returns the first match, so a later item that shares the id is never
    // found here.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->Id() == id) return int32_t(i);
    return -1;
}

// Reserves room for a count read from a stream, never more than the bytes left can hold.
int32_t PlausibleCount(const TMemoryStream& stream, int32_t count, int64_t minimumSize) {
    // A count of zero or less reserves nothing. Otherwise the count is capped by the bytes left
    // divided by minimumSize: a header claiming 1,000,000 items with 400 bytes left and minimum
    // size 20 reserves only 20.
    if (count <= 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(count, stream.Remaining() / minimumSize));
}
} // namespace

// ---- TCustomPropertyObject ------------------------------------------------------------------------
TPropertyObject* TCustomPropertyObject::RareDefinition() const {
    // The locked shared_ptr is released on return, so the pointer stays valid only while another
    // owner keeps the definition alive; it is null once the definition has gone. The rare part
    // must already exist.
    return FRare->Definition.lock().get();
}

void TCustomPropertyObject::SetId(int32_t id) {
    // Changing the id also marks the object changed, unlike the flag setters below, which touch
    // only their own bit.
    FId = id;
    MarkChanged();
}

void TCustomPropertyObject::SetChanged(bool on) {
    // Bit 0 holds changed, bit 1 marked and bit 3 new. Setting marked also marks the object
    // changed; clearing it does not.
    FChangeFlags = UniSetBit8(FChangeFlags, 0, on);
}
void TCustomPropertyObject::SetMarked(bool on) {
    FChangeFlags = UniSetBit8(FChangeFlags, 1, on);
    if (on) MarkChanged();
}
void TCustomPropertyObject::SetNew(bool on) {
    FChangeFlags = UniSetBit8(FChangeFlags, 3, on);
}

void TCustomPropertyObject::ClearChanges(bool, bool) {
    // Both arguments are ignored; the three change flags are cleared together and any other bits
    // stay as they are.
    FChangeFlags &= uint8_t(~(UniFlagChanged | UniFlagMarked | UniFlagNew));
}

void TCustomPropertyObject::SetAttribute(int32_t key, int32_t column, int32_t columnCount, int32_t value) {
    // The table is made only when a non-zero value needs storing, so a zero for an absent table or
    // an absent key changes nothing. columnCount matters only when the table is created here; an
    // existing table keeps its width.
    TIntegerList2D* table = AttributeTable();
    if (value == 0 && !table) return;
    if (!table) table = (Rare().AttributeTable = std::make_unique<TIntegerList2D>(columnCount)).get();
    // Rows are keyed by column 0. A new row gets the key there and becomes the last row: key 7
    // with value 3 for column 2 adds a row holding 7 in column 0 and 3 in column 2.
    int32_t row = table->FindRowByColumn(key, 0);
    if (row < 0) {
        if (value == 0) return;
        TIntegerList* added = table->AddRow();
        // If AddRow gives no row, the value is dropped and the object is not marked changed.
        if (!added) return;
        added->SetItem(0, key);
        row = table->Count() - 1;
    }
    // A zero for an existing row is stored as zero; the row itself stays.
    table->Rows(row)->SetItem(column, value);
    MarkChanged();
}

void TCustomPropertyObject::AssignAttributeTable(const TCustomPropertyObject* other) {
    // The copy is a new table of the source's width filled by Assign, so the two objects never
    // share rows; a source without a table drops this object's table.
    if (const TIntegerList2D* source = other->AttributeTable()) {
        auto table = std::make_unique<TIntegerList2D>(source->ColumnCount());
        table->Assign(source);
        Rare().AttributeTable = std::move(table);
    } else {
        DropAttributeTable();
    }
}

bool TCustomPropertyObject::HasRight(int32_t rights) const {
    // True only when the object's rights bit is set in the mask: RightsBit 3 matches rights 0x8.
    return RightsBit <= 31 && UniTestBit32(rights, RightsBit);
}

bool TCustomPropertyObject::MatchesChangeFilter(uint8_t code) const {
    return FilterMatches(FChangeFlags, code);
}

void TCustomPropertyObject::DoGetDisplayText(std::string& text) const {
    // The hook may rewrite text and takes a mutable pointer, hence the const_cast. Without a rare
    // part or a hook, text is left as given.
    if (FRare && FRare->DisplayHook) FRare->DisplayHook(const_cast<TCustomPropertyObject*>(this), text);
}

int32_t TCustomPropertyObject::StreamSize() const {
    const TIntegerList2D* table = AttributeTable();
    return 30 + (table ? table->StreamSize() : 0);
}

int32_t TCustomPropertyObject::Compare(const TCustomPropertyObject*) const {
    // The base answers -2 for any other object, and AssignValue reports false without copying
    // anything.
    return -2;
}
bool TCustomPropertyObject::AssignValue(const TCustomPropertyObject*) {
    return false;
}

void TCustomPropertyObject::WriteCommon(TMemoryStream& stream, uint8_t marker) const {
    // The head is written into bytes claimed directly from the stream. The attribute table follows
    // only when one exists, so a reader must learn from the head whether to expect it.
    PutRecordHead(stream.Claim(RecordHeadBytes), marker);
    if (const TIntegerList2D* table = AttributeTable()) table->WriteToStream(stream, false);
}

void TCustomPropertyObject::ReadCommon(TMemoryStream& stream, int32_t version, bool longForm) {
    // From version 15 on, a fixed block is read whenever enough bytes remain, and TakeCommonBlock
    // decides from it whether a table follows. A shorter remainder falls through to the
    // field-by-field layout below.
    if (version >= 15 && stream.Remaining() >= CommonBlockBytes) {
        uint8_t block[CommonBlockBytes];
        stream.ReadBuffer(block, CommonBlockBytes);
        if (TakeCommonBlock(block)) ReadAttributeTable(stream, longForm);
        return;
    }
    FId = UniReadInt32(stream);
    FChangeFlags = UniReadByte(stream);
    RightsBit = UniReadByte(stream);
    // Versions before 3 carry no timestamp or stored word, so fixed defaults are used.
    if (version >= 3) {
        Timestamp = UniReadDouble(stream);
        StoredWord = UniReadInt16(stream);
    } else {
        Timestamp = 36526.0;
        StoredWord = 0;
    }
    // The width of the attribute flags depends on the form and the version. A short version-3
    // record reads four bytes, a long version-3 record reads nothing and gets 0, and versions 4 to
    // 10 read one byte in either form.
    if (version >= 11 || (!longForm && version == 3))
        AttributeFlags = UniReadInt32(stream);
    else if (version >= 4)
        AttributeFlags = UniReadByte(stream);
    else
        AttributeFlags = 0;
    // Any earlier table is dropped first, so an object that is read again never keeps stale rows.
    DropAttributeTable();
    // A short version-14 record holds one int32, stored in column 1 under key 1 of a two-column
    // table. The flags are saved and put back because SetAttribute marks the object changed; a
    // zero value adds no table.
    if (!longForm && version == 14) {
        const uint8_t flags = FChangeFlags;
        SetAttribute(1, 1, 2, UniReadInt32(stream));
        FChangeFlags = flags;
    }
    // On this path, a version-15 record signals with a byte 1 that a table follows.
    if (version >= 15 && UniReadByte(stream) == 1) ReadAttributeTable(stream, longForm);
}

void TCustomPropertyObject::ReadAttributeTable(TMemoryStream& stream, bool longForm) {
    // The marker is read past without being checked. Long records get five columns and short
    // records two, and the new table replaces any old one.
    UniReadByte(stream); // the table's marker
    auto table = std::make_unique<TIntegerList2D>(longForm ? 5 : 2);
    table->ReadFromStream(stream);
    Rare().AttributeTable = std::move(table);
}

// ---- TPropertyObject -----------------------------------------------------------------------------
TPropertyObject::TPropertyObject(int32_t id, uint8_t kind, TUniversalObject* owner, const std::string& name)
    : TCustomPropertyObject(kind, owner), Name(name) {
    // Going through SetId means a new definition also runs MarkChanged once its id is set.
    TCustomPropertyObject::SetId(id);
}

void TPropertyObject::SetDefInt3(int32_t value) {
    DefInt3 = value;
    MarkChanged();
}

int32_t TPropertyObject::StreamSize() const {
    return TCustomPropertyObject::StreamSize() + static_cast<int32_t>(Name.size()) + 23;
}

void TPropertyObject::WriteHead(TMemoryStream& stream, int32_t) const {
    // The field order must match ReadHead for the newest version: the common part with marker 7,
    // DefWord, the name, the four integers and a closing byte 8. The version argument is ignored.
    WriteCommon(stream, 7);
    UniWriteValue(stream, DefWord);
    UniWriteAnsiString(stream, Name);
    UniWriteValue(stream, DefInt1);
    UniWriteValue(stream, DefInt2);
    UniWriteValue(stream, DefInt3);
    UniWriteValue(stream, DefInt4);
    UniWriteByte(stream, 8);
}

void TPropertyObject::ReadHead(TMemoryStream& stream, int32_t version) {
    ReadCommon(stream, version, true);
    // DefWord exists from version 3 and DefInt3/DefInt4 from version 11; older records leave them
    // at zero.
    DefWord = version >= 3 ? UniReadInt16(stream) : int16_t(0);
    Name = UniReadAnsiString(stream);
    DefInt1 = UniReadInt32(stream);
    DefInt2 = UniReadInt32(stream);
    if (version >= 11) {
        DefInt3 = UniReadInt32(stream);
        DefInt4 = UniReadInt32(stream);
    } else {
        DefInt3 = DefInt4 = 0;
    }
    // Versions 12 to 14 carried attribute values inline, all under key 1: an int32 and a byte,
    // then a byte from version 13 and an int32 in version 14. The flags are saved and restored so
    // these setters leave the change flags as read.
    if (version >= 12 && version <= 14) {
        const uint8_t flags = ChangeFlags();
        SetAttribute1(1, UniReadInt32(stream));
        SetAttribute2(1, UniReadByte(stream));
        if (version >= 13) SetAttribute3(1, UniReadByte(stream));
        if (version == 14) SetAttribute4(1, UniReadInt32(stream));
        SetChangeFlags(flags);
    }
    // A 20 in place of the closing byte means a legacy block comes first; it is skipped and the
    // real closing byte is then read. Neither byte is checked.
    uint8_t marker = UniReadByte(stream);
    if (marker == 20) {
        UniSkipLegacyBlock(stream, version);
        marker = UniReadByte(stream); // marker 8
    }
}

void TPropertyObject::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
}
void TPropertyObject::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
}

std::string TPropertyObject::GetDisplayText() const {
    return DisplayedText(std::string());
}

void TPropertyObject::AssignLong(const TPropertyObject& source) {
    // AssignBase copies the common part first, then the definition's own fields are copied one by
    // one.
    AssignBase(&source);
    Name = source.Name;
    DefInt1 = source.DefInt1;
    DefInt2 = source.DefInt2;
    DefWord = source.DefWord;
    DefInt3 = source.DefInt3;
    DefInt4 = source.DefInt4;
}

void TPropertyObject::Assign(const TCustomPropertyObject* source) {
    AssignLong(UniAssignSource<TPropertyObject>(source, this));
}

// ---- TPropertyObject_Short -------------------------------------------------------------------------
void TPropertyObject_Short::FollowDefinition(TPropertyObject* definition) {
    // The definition must not be null, since it is dereferenced for the id; the short item takes
    // over the definition's id.
    SetDefinition(definition);
    TCustomPropertyObject::SetId(definition->Id());
}

void TPropertyObject_Short::SetDefinition(TPropertyObject* definition) {
    // A null clears the reference only when a rare part already exists, so clearing never creates
    // one. A non-null definition is held through weak_from_this, which is empty unless a
    // shared_ptr owns the definition, as TPropertyList owns its items.
    if (definition == nullptr) {
        if (RareIfAny()) Rare().Definition.reset();
    } else {
        Rare().Definition = definition->weak_from_this();
    }
}

int32_t TPropertyObject_Short::StreamSize() const {
    return TCustomPropertyObject::StreamSize() + 1;
}

void TPropertyObject_Short::WriteHead(TMemoryStream& stream) const {
    // A short record is only the common part with marker 11; the version is ignored when writing.
    WriteCommon(stream, 11);
}

void TPropertyObject_Short::ReadHead(TMemoryStream& stream, int32_t version) {
    ReadCommon(stream, version, false);
}
void TPropertyObject_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
}
void TPropertyObject_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
}

std::string TPropertyObject_Short::GetDisplayText() const {
    return DisplayedText(std::string());
}

void TPropertyObject_Short::Assign(const TCustomPropertyObject* source) {
    AssignBase(&UniAssignSource<TPropertyObject_Short>(source, this));
}

// ---- legacy properties ----------------------------------------------------------------------------
void UniSkipLegacyLongProperty(TMemoryStream& s, int32_t version) {
    // The legacy long record is read in full into a throwaway definition, and then its trailing
    // two int32 values, ANSI string and byte are consumed, so the stream moves past the whole
    // record.
    TPropertyObject skipped(0, pkLegacy26, nullptr, "");
    skipped.ReadFromStream(s, version);
    UniReadInt32(s);
    UniReadInt32(s);
    UniReadAnsiString(s);
    UniReadByte(s);
}

void UniSkipLegacyShortProperty(TMemoryStream& s, int32_t version) {
    // A legacy short record is the common short part followed by one ANSI string.
    TPropertyObject_Short skipped(nullptr, pkLegacy26, nullptr);
    skipped.ReadFromStream(s, version);
    UniReadAnsiString(s);
}

namespace {
// Obsolete kinds, passed over only with UniSkipObsoleteKinds. A long kind 24 is the long
// record up to its marker 8, then int32, int32, ANSI string; a long kind 25 has the layout of
// kind 26. A short kind 25 is the short record's base part, an ANSI string and one byte.
void SkipObsoleteLongProperty(TMemoryStream& s, uint8_t kind, int32_t version) {
    if (kind == pkMultiBit) {
        UniSkipLegacyLongProperty(s, version);
        return;
    }
    // Any kind other than pkMultiBit takes this second layout; the list reader sends only
    // pkVexaUser here.
    TPropertyObject skipped(0, kind, nullptr, "");
    skipped.ReadFromStream(s, version);
    UniReadInt32(s);
    UniReadInt32(s);
    UniReadAnsiString(s);
}

void SkipObsoleteShortProperty(TMemoryStream& s, int32_t version) {
    TPropertyObject_Short skipped(nullptr, pkMultiBit, nullptr);
    skipped.ReadFromStream(s, version);
    UniReadAnsiString(s);
    UniReadByte(s);
}
} // namespace

// ---- TPropertyList ------------------------------------------------------------------------------------
TPropertyList::~TPropertyList() = default;

TPropertyObject* TPropertyList::Items(int32_t index) const {
    // An index that UniCheckIndex rejects gives null instead of throwing.
    return UniCheckIndex(index, Count() - 1) ? FItems[size_t(index)].get() : nullptr;
}

void TPropertyList::Clear() {
    // shrink_to_fit also releases the array, so a cleared list holds no storage. Each item goes
    // when its last shared_ptr does.
    FItems.clear();
    FItems.shrink_to_fit();
}

std::shared_ptr<TPropertyObject> TPropertyList::CreateItem(int32_t id, const std::string& name,
                                                           uint8_t kind) {
    try {
        TUniversalObject* o = FOwner;
        // Kinds without a case, such as pkVexaUser and pkMultiBit, give null without a report. A
        // throwing constructor is reported through UniFail with the kind's name and also gives
        // null. pkError is built without id or name, and pkGraphicLink without a name.
        switch (kind) {
        case pkText:
            return std::make_shared<TPr_Text>(id, o, name);
        case pkChar5:
            return std::make_shared<TPr_Char5>(id, o, name);
        case pkChar10:
            return std::make_shared<TPr_Char10>(id, o, name);
        case pkChar20:
            return std::make_shared<TPr_Char20>(id, o, name);
        case pkChar35:
            return std::make_shared<TPr_Char35>(id, o, name);
        case pkChar50:
            return std::make_shared<TPr_Char50>(id, o, name);
        case pkChar75:
            return std::make_shared<TPr_Char75>(id, o, name);
        case pkChar100:
            return std::make_shared<TPr_Char100>(id, o, name);
        case pkDate:
            return std::make_shared<TPr_Date>(id, o, name);
        case pkTime:
            return std::make_shared<TPr_Time>(id, o, name);
        case pkByte:
            return std::make_shared<TPr_Byte>(id, o, name);
        case pkSmallInt:
            return std::make_shared<TPr_SmallInt>(id, o, name);
        case pkLongInt:
            return std::make_shared<TPr_LongInt>(id, o, name);
        case pkSingle:
            return std::make_shared<TPr_Single>(id, o, name);
        case pkDouble:
            return std::make_shared<TPr_Double>(id, o, name);
        case pkMoney:
            return std::make_shared<TPr_Money>(id, o, name);
        case pkBoolean:
            return std::make_shared<TPr_Boolean>(id, o, name);
        case pkLink:
            return std::make_shared<TPr_Link>(id, o, name);
        case pkImage:
            return std::make_shared<TPr_Image>(id, o, name);
        case pkTable:
            return std::make_shared<TPr_Table>(id, o, name);
        case pkChoose:
            return std::make_shared<TPr_Choose>(id, o, name);
        case pkStream:
            return std::make_shared<TPr_Stream>(id, o, name);
        case pkError:
            return std::make_shared<TPr_Error>(o);
        case pkGraphicLink:
            return std::make_shared<TPr_GraphicLink>(id, o);
        case pkDateTime:
            return std::make_shared<TPr_DateTime>(id, o, name);
        case pkCondition:
            return std::make_shared<TPr_Condition>(id, o, name);
        case pkCardinal:
            return std::make_shared<TPr_Cardinal>(id, o, name);
        case pkMultiList:
            return std::make_shared<TPr_MultiList>(id, o, name);
        case pkWideString:
            return std::make_shared<TPr_WideString>(id, o, name);
        default:
            return nullptr;
        }
    } catch (const std::exception& e) {
        UniFail<EUniListError>(UniMessagesNow(),
                               std::string(e.what()) + "\r\n" +
                                   UniFormat(UniText::LongFactory, UniPropertyKindName(kind).c_str()));
        return nullptr;
    }
}

TPropertyObject* TPropertyList::AddNew(int32_t id, const std::string& name, uint8_t kind) {
    auto item = CreateItem(id, name, kind);
    if (!item) return nullptr;
    try {
        // If push_back throws, the failure is reported and the local shared_ptr frees the new
        // item, so no half-added item remains.
        FItems.push_back(item);
    } catch (const std::bad_alloc& e) {
        UniFail<EUniListError>(UniMessagesNow(), e.what());
        return nullptr;
    }
    return item.get();
}

TPropertyObject* TPropertyList::AddCopy(const TPropertyObject* source) {
    if (!source) return nullptr;
    // The item is created with id -88 and an empty name, then Assign copies the source's fields
    // over them. A kind that CreateItem refuses gives null.
    TPropertyObject* copy = AddNew(-88, "", source->Kind());
    if (copy) copy->Assign(source);
    return copy;
}

bool TPropertyList::Reserve(int32_t n) {
    return UniReserveItems<EUniListError>(FItems, n);
}

int32_t TPropertyList::IndexOfId(int32_t id) const {
    return IndexOfIdIn(FItems, id);
}

TPropertyObject* TPropertyList::FindById(int32_t id) const {
    const int32_t i = IndexOfId(id);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

void TPropertyList::Assign(const TPropertyList* source) {
    // Self-assignment must return before Clear, which would otherwise empty the source. Reserve's
    // result is ignored, since AddCopy still grows the array as needed; items that fail to copy
    // are left out.
    if (source == this) return;
    Clear();
    if (!source) return;
    Reserve(source->Count());
    for (const auto& p : source->FItems) AddCopy(p.get());
}

bool TPropertyList::HasRight(int32_t rights) const {
    // An empty list answers false here and in MatchesChangeFilter.
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& p) { return p->HasRight(rights); });
}

void TPropertyList::ClearChanges() {
    for (auto& p : FItems) p->ClearChanges(false, false);
}

bool TPropertyList::MatchesChangeFilter(uint8_t code) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const auto& p) { return p->MatchesChangeFilter(code); });
}

int32_t TPropertyList::StreamSize() const {
    // Fixed framing plus each item's own StreamSize; this must stay in step with WriteToStream.
    int32_t size = 5;
    for (const auto& p : FItems) size += p->StreamSize();
    return size;
}

void TPropertyList::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // The layout is byte 5, the count, each item's record, then byte 6. ReadFromStream begins at
    // the count, not at this byte.
    UniWriteByte(stream, 5);
    UniWriteValue(stream, Count());
    for (const auto& p : FItems) p->WriteToStream(stream, version);
    UniWriteByte(stream, 6);
}

void TPropertyList::ReadFromStream(TMemoryStream& stream, int32_t version) {
    try {
        TUniReadScope scope;
        TUniDepthGuard depth;
        // The count only sizes the reservation. The loop ends at marker 6 regardless, so the count
        // and the number of items read may differ.
        const int32_t count = UniReadInt32(stream);
        if (const int32_t n = PlausibleCount(stream, count, 20)) Reserve(n);
        for (;;) {
            const uint8_t marker = UniReadByte(stream);
            if (marker == 6) break;
            // Bytes other than 6 and 7 between records are passed over one at a time.
            if (marker != 7) continue;
            const uint8_t kind = UniReadByte(stream);
            if (kind == pkLegacy26) {
                UniSkipLegacyLongProperty(stream, version);
                continue;
            }
            // With UniSkipObsoleteKinds set, pkVexaUser and pkMultiBit records are read past.
            // Otherwise they, and any code above pkWideString, abort the read.
            if (UniSkipObsoleteKinds && (kind == pkVexaUser || kind == pkMultiBit)) {
                SkipObsoleteLongProperty(stream, kind, version);
                continue;
            }
            if (kind == pkVexaUser || kind == pkMultiBit || kind > pkWideString)
                throw EUniFormatError("Refused property kind");
            TPropertyObject* p = AddNew(0, "", kind);
            // A kind the factory cannot build also aborts the read rather than leaving its bytes
            // unread.
            if (!p) throw EUniFormatError("Refused property kind");
            p->ReadFromStream(stream, version);
        }
    } catch (const std::exception& e) {
        // Any failure, whether a format error or a stream error, empties the whole list before
        // reporting, so a partly read list is never kept.
        Clear();
        UniBlockReadFailed(e, UniText::LongPropList);
    }
}

// ---- TPropertyList_Short ------------------------------------------------------------------------------
TPropertyList_Short::~TPropertyList_Short() = default;

void TPropertyList_Short::Clear() {
    FItems.clear();
    FItems.shrink_to_fit();
}

std::unique_ptr<TPropertyObject_Short> TPropertyList_Short::CreateItem(TPropertyObject* d, uint8_t kind) {
    try {
        TUniversalObject* o = FOwner;
        // pkError is refused by a throw inside the try, so the same catch reports it and null
        // comes back. All seven CharN kinds share one class, which is told its kind.
        switch (kind) {
        case pkText:
            return std::make_unique<TPr_Text_Short>(d, o);
        case pkChar5:
        case pkChar10:
        case pkChar20:
        case pkChar35:
        case pkChar50:
        case pkChar75:
        case pkChar100:
            return std::make_unique<TPr_CharN_Short>(d, kind, o);
        case pkDate:
            return std::make_unique<TPr_Date_Short>(d, o);
        case pkTime:
            return std::make_unique<TPr_Time_Short>(d, o);
        case pkByte:
            return std::make_unique<TPr_Byte_Short>(d, o);
        case pkSmallInt:
            return std::make_unique<TPr_SmallInt_Short>(d, o);
        case pkLongInt:
            return std::make_unique<TPr_LongInt_Short>(d, o);
        case pkSingle:
            return std::make_unique<TPr_Single_Short>(d, o);
        case pkDouble:
            return std::make_unique<TPr_Double_Short>(d, o);
        case pkMoney:
            return std::make_unique<TPr_Money_Short>(d, o);
        case pkBoolean:
            return std::make_unique<TPr_Boolean_Short>(d, o);
        case pkLink:
            return std::make_unique<TPr_Link_Short>(d, o);
        case pkImage:
            return std::make_unique<TPr_Image_Short>(d, o);
        case pkTable:
            return std::make_unique<TPr_Table_Short>(d, o);
        case pkChoose:
            return std::make_unique<TPr_Choose_Short>(d, o);
        case pkStream:
            return std::make_unique<TPr_Stream_Short>(d, o);
        case pkError:
            throw EUniListError(UniText::KindNotSupported);
        case pkGraphicLink:
            return std::make_unique<TPr_GraphicLink_Short>(d, o);
        case pkDateTime:
            return std::make_unique<TPr_DateTime_Short>(d, o);
        case pkCondition:
            return std::make_unique<TPr_Condition_Short>(d, o);
        case pkCardinal:
            return std::make_unique<TPr_Cardinal_Short>(d, o);
        case pkMultiList:
            return std::make_unique<TPr_MultiList_Short>(d, o);
        case pkWideString:
            return std::make_unique<TPr_WideString_Short>(d, o);
        default:
            return nullptr;
        }
    } catch (const std::exception& e) {
        UniFail<EUniListError>(UniMessagesNow(),
                               std::string(e.what()) + "\r\n" +
                                   UniFormat(UniText::ShortFactory, UniPropertyKindName(kind).c_str()));
        return nullptr;
    }
}

TPropertyObject_Short* TPropertyList_Short::AddNew(TPropertyObject* definition, uint8_t kind) {
    auto item = CreateItem(definition, kind);
    if (!item) return nullptr;
    try {
        // This works as the long list's AddNew does, but failures are reported as
        // EUniListReadError, and the returned pointer is taken from the back after the move.
        FItems.push_back(std::move(item));
    } catch (const std::bad_alloc& e) {
        UniFail<EUniListReadError>(UniMessagesNow(), e.what());
        return nullptr;
    }
    return FItems.back().get();
}

template <class T> [[gnu::always_inline]] inline T* TPropertyList_Short::NewPlain() {
    T* item;
    try {
        // A failed allocation gives null; the caller then falls back to AddNew, whose own
        // allocation reports the failure.
        item = new T(nullptr, FOwner);
    } catch (const std::bad_alloc&) {
        return nullptr; // AddNew reports it
    }
    // Callers check for spare capacity first, so emplace_back does not reallocate and the
    // unique_ptr takes ownership with no chance of a leak.
    FItems.emplace_back(item); // within the capacity: cannot throw
    return item;
}

template <class T>
TPropertyObject_Short* TPropertyList_Short::AddPlainAs(const TPropertyObject_Short* source) {
    // Only the exact class passes; a subclass of T takes the general path. That check is what
    // makes the qualified T::Assign below match the virtual call it skips.
    if (typeid(*source) != typeid(T)) return nullptr;
    T* item = NewPlain<T>();
    if (item) item->T::Assign(source);
    return item;
}

template <class T>
[[gnu::always_inline]] inline bool TPropertyList_Short::ReadPlainAs(TMemoryStream& stream, int32_t version) {
    T* item = NewPlain<T>();
    if (!item) return false;
    // The qualified call skips virtual dispatch, since the item was just built as exactly T.
    item->T::ReadFromStream(stream, version);
    return true;
}

bool TPropertyList_Short::ReadPlain(uint8_t kind, TMemoryStream& stream, int32_t version) {
    // This fast path runs only with spare capacity; a full array takes the AddNew path, where
    // push_back may grow the array and report. Only four kinds qualify, and their items start
    // without a definition.
    if (FItems.size() == FItems.capacity()) return false;
    switch (kind) {
    case pkDouble:
        return ReadPlainAs<TPr_Double_Short>(stream, version);
    case pkLongInt:
        return ReadPlainAs<TPr_LongInt_Short>(stream, version);
    case pkBoolean:
        return ReadPlainAs<TPr_Boolean_Short>(stream, version);
    case pkWideString:
        return ReadPlainAs<TPr_WideString_Short>(stream, version);
    default:
        return false;
    }
}

TPropertyObject_Short* TPropertyList_Short::AddPlain(uint8_t kind, const TPropertyObject_Short* source) {
    // The plain copy also requires source->IsBare(). Otherwise, or for other kinds, null sends
    // AddCopy down the general path.
    if (FItems.size() == FItems.capacity() || !source->IsBare()) return nullptr;
    switch (kind) {
    case pkDouble:
        return AddPlainAs<TPr_Double_Short>(source);
    case pkLongInt:
        return AddPlainAs<TPr_LongInt_Short>(source);
    case pkBoolean:
        return AddPlainAs<TPr_Boolean_Short>(source);
    case pkWideString:
        return AddPlainAs<TPr_WideString_Short>(source);
    default:
        return nullptr;
    }
}

TPropertyObject_Short* TPropertyList_Short::AddCopy(const TPropertyObject_Short* source) {
    if (!source) return nullptr;
    if (TPropertyObject_Short* copy = AddPlain(source->Kind(), source)) return copy;
    // The general path creates the copy with the source's definition.
    TPropertyObject_Short* copy = AddNew(source->Definition(), source->Kind());
    if (copy) copy->Assign(source);
    return copy;
}

void TPropertyList_Short::AssignItem(int32_t slot, const TPropertyObject_Short* source, bool clearFlags) {
    // An out-of-range slot or a null source does nothing; clearFlags clears the target's change
    // flags after the copy.
    TPropertyObject_Short* target = Items(slot);
    if (!target || !source) return;
    target->Assign(source);
    if (clearFlags) target->ClearChanges(false, false);
}

bool TPropertyList_Short::Reserve(int32_t n) {
    return UniReserveItems<EUniListReadError>(FItems, n);
}

int32_t TPropertyList_Short::IndexOfId(int32_t id) const {
    return IndexOfIdIn(FItems, id);
}

int32_t TPropertyList_Short::DeleteById(int32_t id) {
    const auto before = FItems.size();
    // Every item with the id is removed, not just the first. The others keep their order, and the
    // result is the number removed, 0 when none.
    std::erase_if(FItems, [id](const auto& p) { return p->Id() == id; });
    return static_cast<int32_t>(before - FItems.size());
}

TPropertyObject_Short* TPropertyList_Short::FindById(int32_t id) const {
    const int32_t i = IndexOfId(id);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

int32_t TPropertyList_Short::ListStreamSize() const {
    // StreamSize and the row list's override both build on this, the override adding its row
    // fields to the list part.
    int32_t size = 6;
    for (const auto& p : FItems) size += p->StreamSize();
    return size;
}

int32_t TPropertyList_Short::StreamSize() const {
    return ListStreamSize();
}

void TPropertyList_Short::WriteList(TMemoryStream& stream, int32_t version) const {
    // The layout is byte 9, the count, each record, then byte 10; ReadList begins at the count.
    UniWriteByte(stream, 9);
    UniWriteValue(stream, Count());
    for (const auto& p : FItems) p->WriteToStream(stream, version);
    UniWriteByte(stream, 10);
}

void TPropertyList_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteList(stream, version);
}

void TPropertyList_Short::ReadList(TMemoryStream& stream, int32_t version) {
    try {
        TUniReadScope scope;
        TUniDepthGuard depth;
        const int32_t count = UniReadInt32(stream);
        if (const int32_t n = PlausibleCount(stream, count, 20)) Reserve(n);
        for (;;) {
            const uint8_t marker = UniReadByte(stream);
            // This differs from the long reader in its markers (10 ends, 11 starts a record), in
            // also refusing pkError, and in trying the plain fast path before the factory.
            if (marker == 10) break;
            if (marker != 11) continue;
            const uint8_t kind = UniReadByte(stream);
            if (kind == pkLegacy26) {
                UniSkipLegacyShortProperty(stream, version);
                continue;
            }
            if (UniSkipObsoleteKinds && kind == pkMultiBit) {
                SkipObsoleteShortProperty(stream, version);
                continue;
            }
            if (kind == pkError || kind == pkVexaUser || kind == pkMultiBit || kind > pkWideString)
                throw EUniFormatError("Refused property kind");
            // Items read by either path start without a definition.
            if (ReadPlain(kind, stream, version)) continue;
            TPropertyObject_Short* p = AddNew(nullptr, kind);
            if (!p) throw EUniFormatError("Refused property kind");
            p->ReadFromStream(stream, version);
        }
    } catch (const std::exception& e) {
        Clear();
        UniBlockReadFailed(e, UniText::ShortPropList);
    }
}

void TPropertyList_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadList(stream, version);
}

void TPropertyList_Short::Assign(const TPropertyList_Short* source, bool clearFlags) {
    // Same self-check as the long list. clearFlags clears each copied item's flags but leaves the
    // list's own state alone.
    if (source == this) return;
    Clear();
    if (!source) return;
    Reserve(source->Count());
    for (const auto& p : source->FItems) {
        TPropertyObject_Short* copy = AddCopy(p.get());
        if (copy && clearFlags) copy->ClearChanges(false, false);
    }
}

void TPropertyList_Short::ClearChanges() {
    for (auto& p : FItems) p->ClearChanges(false, false);
}

bool TPropertyList_Short::MatchesChangeFilter(uint8_t code) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const auto& p) { return p->MatchesChangeFilter(code); });
}

bool TPropertyList_Short::HasRight(int32_t rights) const {
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& p) { return p->HasRight(rights); });
}

// ---- TRowPropertyList_Short ------------------------------------------------------------------------------
TRowPropertyList_Short::TRowPropertyList_Short(TUniversalObject* owner, TPr_Table_Short* table)
    : TPropertyList_Short(owner), FTable(table) {}

void TRowPropertyList_Short::SetRowKey(int32_t key) {
    // Row flags live on the list itself and are separate from the items' flags.
    RowKey = key;
    ChangeFlags |= UniFlagChanged;
}
void TRowPropertyList_Short::SetChanged(bool on) {
    ChangeFlags = UniSetBit8(ChangeFlags, 0, on);
}
void TRowPropertyList_Short::SetMarked(bool on) {
    ChangeFlags = UniSetBit8(ChangeFlags, 1, on);
    if (on) ChangeFlags |= UniFlagChanged;
}
void TRowPropertyList_Short::SetNew(bool on) {
    ChangeFlags = UniSetBit8(ChangeFlags, 3, on);
}

bool TRowPropertyList_Short::HasRowRight(int32_t rights) const {
    return RightsBit <= 31 && UniTestBit32(rights, RightsBit);
}

bool TRowPropertyList_Short::MatchesRowFilter(uint8_t code) const {
    const bool isNew = IsNew(), changed = IsChanged(), marked = IsMarked();
    // Codes 0, 5 and 9 accept any flag, and 30, 31 and 32 test one flag each. These codes differ
    // from the item filter's, so a code can match items and rows independently.
    switch (code) {
    case 0:
    case 5:
    case 9:
        return isNew || changed || marked;
    case 30:
        return isNew;
    case 31:
        return changed;
    case 32:
        return marked;
    default:
        return false;
    }
}

int32_t TRowPropertyList_Short::StreamSize() const {
    return ListStreamSize() + 30;
}

void TRowPropertyList_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // The row record is the list part, then RowNumber, flags, rights bit, timestamp, stored word,
    // key and index; it is always written in the newest layout.
    WriteList(stream, version);
    UniWriteValue(stream, RowNumber);
    UniWriteByte(stream, ChangeFlags);
    UniWriteByte(stream, RightsBit);
    UniWriteValue(stream, Timestamp);
    UniWriteValue(stream, StoredWord);
    UniWriteValue(stream, RowKey);
    UniWriteValue(stream, RowIndex);
}

void TRowPropertyList_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadList(stream, version);
    // RowNumber exists from version 3, and the flags, rights bit, timestamp and stored word from
    // version 5. Older rows come in as new and changed with defaults, and key and index are always
    // read.
    RowNumber = version >= 3 ? UniReadInt16(stream) : int16_t(0);
    if (version >= 5) {
        ChangeFlags = UniReadByte(stream);
        RightsBit = UniReadByte(stream);
        Timestamp = UniReadDouble(stream);
        StoredWord = UniReadInt16(stream);
    } else {
        ChangeFlags = UniFlagNew | UniFlagChanged;
        RightsBit = 0;
        Timestamp = 36526.0;
        StoredWord = 0;
    }
    RowKey = UniReadInt32(stream);
    RowIndex = UniReadInt32(stream);
}

void TRowPropertyList_Short::Assign(const TPropertyList_Short* source, bool clearFlags) {
    if (source == this) return;
    // A plain short list as the source gives default row fields: key 0, index -1, new and changed.
    // The row fields are set first, then the items come through the base Assign; clearFlags
    // affects only the items, while the row flags are copied as they are.
    if (const auto* row = dynamic_cast<const TRowPropertyList_Short*>(source)) {
        RowKey = row->RowKey;
        RowIndex = row->RowIndex;
        RowNumber = row->RowNumber;
        ChangeFlags = row->ChangeFlags;
        RightsBit = row->RightsBit;
        Timestamp = row->Timestamp;
        StoredWord = row->StoredWord;
    } else {
        RowKey = 0;
        RowIndex = -1;
        RowNumber = 0;
        ChangeFlags = UniFlagNew | UniFlagChanged;
        RightsBit = 0;
        Timestamp = 36526.0;
        StoredWord = 0;
    }
    TPropertyList_Short::Assign(source, clearFlags);
}

void TRowPropertyList_Short::ClearChanges() {
    // Clears the row's own three flags, then every item's.
    ChangeFlags &= uint8_t(~(UniFlagChanged | UniFlagMarked | UniFlagNew));
    TPropertyList_Short::ClearChanges();
}

bool TRowPropertyList_Short::MatchesChangeFilter(uint8_t code) const {
    // True when any item matches the code or the row's own flags do; HasRight combines items and
    // row the same way.
    return TPropertyList_Short::MatchesChangeFilter(code) || MatchesRowFilter(code);
}

bool TRowPropertyList_Short::HasRight(int32_t rights) const {
    return TPropertyList_Short::HasRight(rights) || HasRowRight(rights);
}
