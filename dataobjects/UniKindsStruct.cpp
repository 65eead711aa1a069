// Structured kinds: table, choice, multi-list, graphic link, image, stream and error.
#include <algorithm>
#include <new>

#include "dataobjects/UniObject.h"
#include "dataobjects/UniStreamIO.h"

namespace {
// Runs f and restores the property's change flags afterwards (reading keeps stored flags).
template <class F> void KeepingFlags(TCustomPropertyObject& p, F f) {
    // The flag byte is saved before f runs and written back after it, so any flag change f causes,
    // such as an OnChange handler calling SetChanged while items are read, does not survive.
    const uint8_t flags = p.ChangeFlags();
    f();
    p.SetChangeFlags(flags);
}
} // namespace

// ---- pictures -------------------------------------------------------------------------------------------
void UniWritePicture(TMemoryStream& stream, const TUniPicture* picture) {
    // A null or empty picture is written as the size -1 alone, with no data and no type byte;
    // UniReadPicture turns that back into null because -1 is below 1.
    if (!picture || picture->Empty()) {
        UniWriteValue<int32_t>(stream, -1);
        return;
    }
    // The layout is an int32 byte count, the raw bytes, then one type byte, so a picture of 3 data
    // bytes takes 4 + 3 + 1 = 8 bytes in the stream.
    UniWriteValue(stream, static_cast<int32_t>(picture->Data.size()));
    stream.Write(picture->Data.data(), static_cast<int64_t>(picture->Data.size()));
    UniWriteByte(stream, picture->Type);
}

std::unique_ptr<TUniPicture> UniReadPicture(TMemoryStream& stream) {
    // A stream with nothing left yields null and reads no size.
    if (stream.Remaining() <= 0) return nullptr;
    const int32_t size = UniReadInt32(stream);
    // Sizes below 1 mean no picture; nothing more is read, which matches the writer's -1 case
    // where no data or type byte follows.
    if (size < 1) return nullptr;
    // This runs on the count just read, before the buffer is resized to that length.
    UniCheckAvailable(stream, size, 1);
    auto picture = std::make_unique<TUniPicture>();
    picture->Data.resize(static_cast<size_t>(size));
    stream.ReadBuffer(picture->Data.data(), size);
    picture->Type = UniReadByte(stream);
    return picture;
}

// ---- TPr_Table
// ------------------------------------------------------------------------------------------------
TPr_Table::TPr_Table(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkTable, owner, name), FColumns(std::make_unique<TPropertyList>(owner)) {}
TPr_Table::~TPr_Table() = default;

void TPr_Table::SetOption(int bit, bool on) {
    // Only bit numbers 1 to 4 are set or cleared; any other bit number leaves Options unchanged.
    if (bit >= 1 && bit <= 4) Options = UniSetBit32(Options, bit, on);
}

void TPr_Table::ClearColumnChanges() {
    FColumns->ClearChanges();
}

void TPr_Table::ClearChanges(bool keepTableRows, bool includeMultiListContents) {
    TPropertyObject::ClearChanges(keepTableRows, includeMultiListContents);
    // The column list keeps its own change state, so it is cleared after the base state or the
    // columns would still report changes.
    ClearColumnChanges();
}

bool TPr_Table::HasRight(int32_t rights) const {
    // A right held either by the property itself or by any of its columns is enough.
    return TPropertyObject::HasRight(rights) || FColumns->HasRight(rights);
}

int32_t TPr_Table::StreamSize() const {
    // The constant 18 covers the fixed fields written after the lists: Options (4) +
    // TableInt1..TableInt3 (3 × 4) + TableInt16 (2) = 18.
    return TPropertyObject::StreamSize() + FColumns->StreamSize() + IntegerList1.StreamSize() +
           IntegerList2.StreamSize() + 18;
}

void TPr_Table::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // This write order must stay the same as the read order in ReadFromStream.
    WriteHead(stream, version);
    UniWriteValue(stream, Options);
    FColumns->WriteToStream(stream, version);
    IntegerList1.WriteToStream(stream, false);
    IntegerList2.WriteToStream(stream, false);
    UniWriteValue(stream, TableInt1);
    UniWriteValue(stream, TableInt2);
    UniWriteValue(stream, TableInt3);
    UniWriteValue(stream, TableInt16);
}

void TPr_Table::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    Options = UniReadInt32(stream);
    // The lists are emptied first so that the content read replaces their old content instead of
    // adding to it.
    FColumns->Clear();
    IntegerList1.Clear();
    IntegerList2.Clear();
    // Marker bytes are read and discarded; their values are not compared.
    UniReadByte(stream); // marker 5
    FColumns->ReadFromStream(stream, version);
    UniReadByte(stream); // marker 21
    IntegerList1.ReadFromStream(stream);
    // Streams up to version 12 carry no second list, so it is filled with one 0 for each column
    // read; 3 columns give {0, 0, 0}.
    if (version > 12) {
        UniReadByte(stream);
        IntegerList2.ReadFromStream(stream);
    } else {
        for (int32_t i = 0; i < FColumns->Count(); ++i) IntegerList2.Add(0);
    }
    TableInt1 = UniReadInt32(stream);
    TableInt2 = UniReadInt32(stream);
    TableInt3 = UniReadInt32(stream);
    // Streams up to version 10 lack the 16-bit field, so -1 is used.
    TableInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

std::string TPr_Table::GetDisplayText() const {
    return DisplayedText("Tabelle");
}

void TPr_Table::Assign(const TCustomPropertyObject* source) {
    // Assigning to itself returns before any clearing, which would otherwise empty the source as
    // well.
    if (source == this) return;
    FColumns->Clear();
    IntegerList1.Clear();
    IntegerList2.Clear();
    // A null source leaves the three lists empty, while Options and the TableInt fields keep their
    // old values.
    if (!source) return;
    const auto& s = UniAssignSource<TPr_Table>(source, this);
    FColumns->Assign(s.FColumns.get());
    IntegerList1.Assign(&s.IntegerList1);
    IntegerList2.Assign(&s.IntegerList2);
    Options = s.Options;
    TableInt1 = s.TableInt1;
    TableInt2 = s.TableInt2;
    TableInt3 = s.TableInt3;
    TableInt16 = s.TableInt16;
    AssignLong(s);
}

// ---- TPr_Table_Short
// ------------------------------------------------------------------------------------------------
TPr_Table_Short::TPr_Table_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkTable, owner) {}
TPr_Table_Short::~TPr_Table_Short() = default;

TRowPropertyList_Short* TPr_Table_Short::Rows(int32_t index) const {
    // When UniCheckIndex rejects the index against RowCount() - 1, null is returned instead of a
    // row.
    return UniCheckIndex(index, RowCount() - 1) ? FRows[size_t(index)].get() : nullptr;
}

int32_t TPr_Table_Short::MaxRowNumber() const {
    int32_t result = 0;
    // The first row seeds the maximum even when its number is negative, and an empty table gives
    // 0; rows numbered 3, 7, 5 give 7, and a single row numbered -2 gives -2.
    for (size_t i = 0; i < FRows.size(); ++i)
        if (i == 0 || FRows[i]->RowNumber > result) result = FRows[i]->RowNumber;
    return result;
}

TRowPropertyList_Short* TPr_Table_Short::FindRowByKey(int32_t key) const {
    for (const auto& r : FRows)
        if (r->RowKey == key) return r.get();
    return nullptr;
}

int32_t TPr_Table_Short::NewRowKey(int32_t start) const {
    // Keys come out at -1 or lower: start is capped at -1 and then stepped down past each key
    // already in use. With start 5 and keys -1 and -2 taken, the result is -3. At INT32_MIN the
    // loop stops even if that key is in use.
    int32_t key = std::min(start, -1);
    while (FindRowByKey(key) && key > INT32_MIN) --key;
    return key;
}

TRowPropertyList_Short* TPr_Table_Short::AddRow(bool newKey, int32_t start) {
    try {
        // Capacity grows in steps of 4, or of 8 once there are more than 15 rows; a full vector of
        // 16 rows reserves room for 24.
        if (FRows.size() == FRows.capacity()) FRows.reserve(FRows.size() + (FRows.size() > 15 ? 8 : 4));
        auto row = std::make_unique<TRowPropertyList_Short>(Owner(), this);
        // With newKey false the row keeps the key its constructor gave it.
        if (newKey) row->SetRowKey(NewRowKey(start));
        // The number is one past the current maximum and is computed before the push, so the new
        // row is not counted; the first row of an empty table gets 1.
        row->RowNumber = static_cast<int16_t>(MaxRowNumber() + 1);
        FRows.push_back(std::move(row));
        return FRows.back().get();
    } catch (const std::bad_alloc& e) {
        // The failure is reported through UniFail with the allocator's message; AssignValue checks
        // this method's result for null.
        UniFail<EUniListError>(UniMessagesNow(), e.what());
        return nullptr;
    }
}

void TPr_Table_Short::ClearRows() {
    while (!FRows.empty()) {
        // Each row is cleared before it is destroyed, from the last row to the first.
        FRows.back()->Clear();
        FRows.pop_back();
    }
}

void TPr_Table_Short::ClearRowChanges() {
    for (auto& r : FRows) r->ClearChanges();
}

void TPr_Table_Short::ClearChanges(bool keepTableRows, bool includeMultiListContents) {
    TPropertyObject_Short::ClearChanges(keepTableRows, includeMultiListContents);
    // With keepTableRows set, the rows keep their change state and only the table's own state is
    // cleared.
    if (!keepTableRows) ClearRowChanges();
}

bool TPr_Table_Short::HasRight(int32_t rights) const {
    if (TPropertyObject_Short::HasRight(rights)) return true;
    // Any single row holding the right is enough.
    return std::any_of(FRows.begin(), FRows.end(), [&](const auto& r) { return r->HasRight(rights); });
}

bool TPr_Table_Short::MatchesChangeFilter(uint8_t code) const {
    if (TPropertyObject_Short::MatchesChangeFilter(code)) return true;
    // The table matches if it matches itself or if any one of its rows matches.
    return std::any_of(FRows.begin(), FRows.end(),
                       [&](const auto& r) { return r->MatchesChangeFilter(code); });
}

// Every row's own estimate: the same as the first row's estimate times the row count for a
// table of like rows, and never more than the rows hold (a large first row read from a
// damaged stream cannot inflate the estimate or overflow it).
int32_t TPr_Table_Short::StreamSize() const {
    // The 6 are the int32 row count and the 16-bit TableInt16 written around the rows; each row
    // then adds its own StreamSize.
    int32_t size = TPropertyObject_Short::StreamSize() + 6;
    for (const auto& r : FRows) size += r->StreamSize();
    return size;
}

void TPr_Table_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // The short form writes its head without the version, unlike TPr_Table.
    WriteHead(stream);
    UniWriteValue(stream, RowCount());
    for (const auto& r : FRows) r->WriteToStream(stream, version);
    UniWriteValue(stream, TableInt16);
}

void TPr_Table_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    // Old rows are dropped after the head is read, so the rows that follow replace them.
    ClearRows();
    const int32_t rows = UniReadInt32(stream);
    // A new row without key for each row block (as AddRow(false) makes it; its number is read
    // with the row). Room for the rows is made once, never for more than the bytes left can
    // hold (a row block takes at least 14 bytes), so a long table reads in linear time.
    if (rows > 0) FRows.reserve(FRows.size() + size_t(std::min<int64_t>(rows, stream.Remaining() / 14)));
    // A count of zero or below reads no row blocks.
    for (int32_t i = 0; i < rows; ++i) {
        // The marker byte is read and not checked.
        UniReadByte(stream); // the row's marker 9
        FRows.push_back(std::make_unique<TRowPropertyList_Short>(Owner(), this));
        FRows.back()->ReadFromStream(stream, version);
    }
    // Streams up to version 10 lack the field, so -1 is used, as in TPr_Table.
    TableInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

bool TPr_Table_Short::AssignValue(const TCustomPropertyObject* other) {
    // Assigning to itself returns true without clearing the rows.
    if (other == this) return true;
    // Rows are cleared before the type check, so a source that is not a short table leaves this
    // table without rows and returns false.
    ClearRows();
    const auto* s = dynamic_cast<const TPr_Table_Short*>(other);
    if (!s) return false;
    for (const auto& source : s->FRows) {
        // Copies are numbered by AddRow before Assign copies the source row; a null result from a
        // failed allocation skips that row.
        TRowPropertyList_Short* row = AddRow(false);
        if (row) row->Assign(source.get(), false);
    }
    TableInt16 = s->TableInt16;
    return true;
}

std::string TPr_Table_Short::GetDisplayText() const {
    return DisplayedText("Tabelle");
}

void TPr_Table_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Table_Short>(source, this);
    // The rows and TableInt16 are copied first, then the base data.
    AssignValue(&s);
    AssignBase(&s);
}

// ---- choice
// -----------------------------------------------------------------------------------------------------------
namespace {
const TIntegerList* ChoiceItems(const TCustomPropertyObject* p) {
    // Both the long and the short choice kind are accepted, so either kind can be assigned from
    // the other; any other kind gives null.
    if (const auto* l = dynamic_cast<const TPr_Choose*>(p)) return &l->Items;
    if (const auto* s = dynamic_cast<const TPr_Choose_Short*>(p)) return &s->Items;
    return nullptr;
}

void ReadChoiceItems(TCustomPropertyObject& p, TIntegerList& items, TMemoryStream& stream, int32_t version) {
    // The list is cleared before the flags are saved, so only changes made while reading are
    // undone.
    items.Clear();
    KeepingFlags(p, [&] {
        // From version 11 a marker byte and a full list follow; older streams hold one int32,
        // which becomes the only item.
        if (version > 10) {
            UniReadByte(stream); // marker 21
            items.ReadFromStream(stream);
        } else {
            items.Add(UniReadInt32(stream));
        }
    });
}
} // namespace

TPr_Choose::TPr_Choose(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkChoose, owner, name) {
    // Any change to the item list marks the property as changed.
    Items.OnChange = [this](TIntegerList*) { SetChanged(true); };
}

void TPr_Choose::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    UniWriteValue(stream, ChooseInt);
    // ChooseInt comes before the list, the same order ReadFromStream uses.
    Items.WriteToStream(stream, false);
}

void TPr_Choose::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ChooseInt = UniReadInt32(stream);
    ReadChoiceItems(*this, Items, stream, version);
    // Transient is reset to 0 on each read.
    Transient = 0;
}

bool TPr_Choose::AssignValue(const TCustomPropertyObject* other) {
    const TIntegerList* items = ChoiceItems(other);
    // For a source of any other kind, false is returned and the items stay as they were.
    if (!items) return false;
    Items.Assign(items);
    return true;
}

std::string TPr_Choose::GetDisplayText() const {
    return DisplayedText("Auswahleigenschaft");
}

void TPr_Choose::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Choose>(source, this);
    // Base data is copied first, then ChooseInt, Transient and the items.
    AssignLong(s);
    ChooseInt = s.ChooseInt;
    Transient = s.Transient;
    Items.Assign(&s.Items);
}

TPr_Choose_Short::TPr_Choose_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkChoose, owner) {
    Items.OnChange = [this](TIntegerList*) { SetChanged(true); };
}

void TPr_Choose_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    // The short form writes only the item list; it has no ChooseInt, and the version is not used.
    Items.WriteToStream(stream, false);
}

void TPr_Choose_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadChoiceItems(*this, Items, stream, version);
    Transient = 0;
}

int32_t TPr_Choose_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_Choose_Short*>(other);
    // -2 means a different kind, 0 equal item lists, -1 unequal ones; no order is given.
    if (!o) return -2;
    return Items.Equals(&o->Items) ? 0 : -1;
}

bool TPr_Choose_Short::AssignValue(const TCustomPropertyObject* other) {
    const TIntegerList* items = ChoiceItems(other);
    if (!items) return false;
    Items.Assign(items);
    return true;
}

std::string TPr_Choose_Short::GetDisplayText() const {
    return DisplayedText("Auswahleigenschaft");
}

void TPr_Choose_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Choose_Short>(source, this);
    AssignBase(&s);
    Transient = s.Transient;
    Items.Assign(&s.Items);
}

void TPr_Choose_Short::LoadDefault() {
    // If the definition is not a TPr_Choose, the items stay unchanged.
    if (const auto* def = DefinitionAs<TPr_Choose>()) Items.Assign(&def->Items);
}

// ---- multi-lists
// ------------------------------------------------------------------------------------------------------
TUniMultiLists::TUniMultiLists() = default;
TUniMultiLists::~TUniMultiLists() = default;

TUniversalList* TUniMultiLists::Objects() {
    // Each list is created only on first access, here with a null owner; lists never touched stay
    // null and are neither counted nor written.
    if (!FObjects) FObjects = std::make_unique<TUniversalList>(nullptr);
    return FObjects.get();
}
TIntegerList* TUniMultiLists::Integers() {
    if (!FIntegers) FIntegers = std::make_unique<TIntegerList>();
    return FIntegers.get();
}
TIntegerList2D* TUniMultiLists::Integers2D(int32_t columnCount) {
    // columnCount is used only when the list is created; an existing list keeps its column count.
    if (!FIntegers2D) FIntegers2D = std::make_unique<TIntegerList2D>(columnCount);
    return FIntegers2D.get();
}
TDoubleList* TUniMultiLists::Doubles() {
    if (!FDoubles) FDoubles = std::make_unique<TDoubleList>();
    return FDoubles.get();
}
TDoubleList2D* TUniMultiLists::Doubles2D(int32_t columnCount) {
    if (!FDoubles2D) FDoubles2D = std::make_unique<TDoubleList2D>(columnCount);
    return FDoubles2D.get();
}
TIntegerDoubleList* TUniMultiLists::IntegerDoubles() {
    if (!FIntegerDoubles) FIntegerDoubles = std::make_unique<TIntegerDoubleList>();
    return FIntegerDoubles.get();
}

void TUniMultiLists::AssignLists(const TUniMultiLists& s) {
    if (&s == this) return;
    // Existing lists are cleared but kept, so a list the source lacks stays here empty and is
    // still written by WriteLists.
    if (FObjects) FObjects->Clear();
    if (FIntegers) FIntegers->Clear();
    if (FIntegers2D) FIntegers2D->Clear();
    if (FDoubles) FDoubles->Clear();
    if (FDoubles2D) FDoubles2D->Clear();
    if (FIntegerDoubles) FIntegerDoubles->Clear();
    if (s.FObjects) Objects()->Assign(s.FObjects.get(), false, true, 0, false);
    if (s.FIntegers) Integers()->Assign(s.FIntegers.get());
    // The 2D copies are created with the source's column count.
    if (s.FIntegers2D) Integers2D(s.FIntegers2D->ColumnCount())->Assign(s.FIntegers2D.get());
    if (s.FDoubles) Doubles()->Assign(s.FDoubles.get());
    if (s.FDoubles2D) Doubles2D(s.FDoubles2D->ColumnCount())->Assign(s.FDoubles2D.get());
    if (s.FIntegerDoubles) IntegerDoubles()->Assign(s.FIntegerDoubles.get());
}

void TUniMultiLists::ClearObjectChanges() {
    if (!FObjects) return;
    // Each object's ClearChanges is called with true.
    for (int32_t i = 0; i < FObjects->Count(); ++i) FObjects->Items(i)->ClearChanges(true);
}

int32_t TUniMultiLists::ListsStreamSize() const {
    // The starting 1 is the end byte 26 that WriteLists always writes.
    int32_t size = 1;
    if (FObjects) size += FObjects->StreamSize();
    if (FIntegers) size += FIntegers->StreamSize();
    if (FIntegers2D) size += FIntegers2D->StreamSize();
    if (FDoubles) size += FDoubles->StreamSize();
    if (FDoubles2D) size += FDoubles2D->StreamSize();
    if (FIntegerDoubles) size += FIntegerDoubles->StreamSize();
    return size;
}

// Only lists that exist are written, always in this fixed order; ReadLists expects the same order.
void TUniMultiLists::WriteLists(TMemoryStream& stream, int32_t version) const {
    if (FObjects) FObjects->WriteToStream(stream, version);
    if (FIntegers) FIntegers->WriteToStream(stream, false);
    if (FIntegers2D) FIntegers2D->WriteToStream(stream, false);
    if (FDoubles) FDoubles->WriteToStream(stream, false);
    if (FDoubles2D) FDoubles2D->WriteToStream(stream, false);
    if (FIntegerDoubles) FIntegerDoubles->WriteToStream(stream, false);
    UniWriteByte(stream, 26);
}

void TUniMultiLists::ReadLists(TMemoryStream& stream, int32_t version) {
    // Lists are read in the writer's fixed order, each only if its marker is the next byte; the
    // byte after each list becomes the next marker, so a marker seen out of order ends the
    // reading.
    uint8_t marker = UniReadByte(stream);
    if (marker == 1) {
        Objects()->ReadFromStream(stream, version);
        marker = UniReadByte(stream);
    }
    if (marker == UniMarkIntegerList) {
        Integers()->ReadFromStream(stream);
        marker = UniReadByte(stream);
    }
    if (marker == UniMarkIntegerList2D) {
        // The column count 1 is used only if no list exists yet.
        Integers2D(1)->ReadFromStream(stream);
        marker = UniReadByte(stream);
    }
    if (marker == UniMarkDoubleList) {
        Doubles()->ReadFromStream(stream);
        marker = UniReadByte(stream);
    }
    if (marker == UniMarkDoubleList2D) {
        Doubles2D(1)->ReadFromStream(stream);
        marker = UniReadByte(stream);
    }
    if (marker == UniMarkIntegerDoubleList) {
        IntegerDoubles()->ReadFromStream(stream);
        // After the last list this byte is the end byte 26; without that list, the byte read last
        // before the checks fails is the end byte.
        marker = UniReadByte(stream); // the end byte 26
    }
}

TPr_MultiList::TPr_MultiList(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkMultiList, owner, name) {}

void TPr_MultiList::ClearChanges(bool keepTableRows, bool includeMultiListContents) {
    TPropertyObject::ClearChanges(keepTableRows, includeMultiListContents);
    // Objects in the lists lose their change state only when includeMultiListContents is set.
    if (includeMultiListContents) ClearObjectChanges();
}

void TPr_MultiList::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    WriteLists(stream, version);
}

void TPr_MultiList::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadLists(stream, version);
}

std::string TPr_MultiList::GetDisplayText() const {
    return DisplayedText("Multiliste");
}

void TPr_MultiList::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_MultiList>(source, this);
    AssignLists(s);
    AssignLong(s);
}

TPr_MultiList_Short::TPr_MultiList_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkMultiList, owner) {}

void TPr_MultiList_Short::ClearChanges(bool keepTableRows, bool includeMultiListContents) {
    TPropertyObject_Short::ClearChanges(keepTableRows, includeMultiListContents);
    if (includeMultiListContents) ClearObjectChanges();
}

void TPr_MultiList_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // The short form writes its head without the version.
    WriteHead(stream);
    WriteLists(stream, version);
}

void TPr_MultiList_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadLists(stream, version);
}

std::string TPr_MultiList_Short::GetDisplayText() const {
    return DisplayedText("Multiliste");
}

void TPr_MultiList_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_MultiList_Short>(source, this);
    // The lists are copied first, then the base data.
    AssignLists(s);
    AssignBase(&s);
}

// ---- graphic links
// ---------------------------------------------------------------------------------------------------
namespace {
void WriteGraphicFields(TMemoryStream& stream, const TUniGraphicLinkFields& f, const TIntegerList& items) {
    UniWriteValue(stream, f.Int1);
    UniWriteValue(stream, f.Int2);
    UniWriteByte(stream, f.Byte1);
    UniWriteByte(stream, f.Byte2);
    UniWriteByte(stream, f.Byte3);
    UniWriteValue(stream, f.Int3);
    UniWriteByte(stream, f.Byte4);
    // Fields are written in the same order the version 11 and later branch of ReadGraphicFields
    // reads them, with the item list last.
    items.WriteToStream(stream, false);
}

void ReadGraphicFields(TCustomPropertyObject& p, TMemoryStream& stream, int32_t version,
                       TUniGraphicLinkFields& f, TIntegerList& items) {
    items.Clear();
    KeepingFlags(p, [&] {
        // Before version 11 one int32 becomes the only item and comes before the fields; Int2 is
        // present only from version 9, and Byte3, Int3 and Byte4 are set to 0.
        if (version < 11) {
            items.Add(UniReadInt32(stream));
            f.Int1 = UniReadInt32(stream);
            f.Int2 = version > 8 ? UniReadInt32(stream) : 0;
            f.Byte1 = UniReadByte(stream);
            f.Byte2 = UniReadByte(stream);
            f.Byte3 = 0;
            f.Int3 = 0;
            f.Byte4 = 0;
        } else {
            f.Int1 = UniReadInt32(stream);
            f.Int2 = UniReadInt32(stream);
            f.Byte1 = UniReadByte(stream);
            f.Byte2 = UniReadByte(stream);
            f.Byte3 = UniReadByte(stream);
            f.Int3 = UniReadInt32(stream);
            f.Byte4 = UniReadByte(stream);
            // The marker byte before the list is read and discarded.
            UniReadByte(stream); // marker 21
            items.ReadFromStream(stream);
        }
    });
}
} // namespace

TPr_GraphicLink::TPr_GraphicLink(int32_t id, TUniversalObject* owner)
    : TPropertyObject(id, pkGraphicLink, owner, "") {
    // Any change to the item list marks the property as changed.
    Items.OnChange = [this](TIntegerList*) { SetChanged(true); };
}

void TPr_GraphicLink::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    WriteGraphicFields(stream, Fields, Items);
}

void TPr_GraphicLink::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadGraphicFields(*this, stream, version, Fields, Items);
}

std::string TPr_GraphicLink::GetDisplayText() const {
    return DisplayedText("Grafikverknüpfung");
}

void TPr_GraphicLink::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_GraphicLink>(source, this);
    Items.Assign(&s.Items);
    // The fields are copied as one struct.
    Fields = s.Fields;
    AssignLong(s);
}

TPr_GraphicLink_Short::TPr_GraphicLink_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkGraphicLink, owner) {
    Items.OnChange = [this](TIntegerList*) { SetChanged(true); };
}

void TPr_GraphicLink_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    // The short form writes the same fields as the long form; the version is not used.
    WriteGraphicFields(stream, Fields, Items);
}

void TPr_GraphicLink_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadGraphicFields(*this, stream, version, Fields, Items);
}

std::string TPr_GraphicLink_Short::GetDisplayText() const {
    return DisplayedText("Grafikverknüpfung");
}

void TPr_GraphicLink_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_GraphicLink_Short>(source, this);
    Items.Assign(&s.Items);
    Fields = s.Fields;
    AssignBase(&s);
}

void TPr_GraphicLink_Short::LoadDefault() {
    // If the definition is not a TPr_GraphicLink, the items and fields stay unchanged.
    if (const auto* def = DefinitionAs<TPr_GraphicLink>()) {
        Items.Assign(&def->Items);
        Fields = def->Fields;
    }
}

// ---- images
// ------------------------------------------------------------------------------------------------------------
namespace {
std::unique_ptr<TUniPicture> CopyPicture(const TUniPicture* picture) {
    // A null picture gives an empty picture rather than null, so after SetPicture(nullptr)
    // FPicture is never null, while UniReadPicture can leave it null.
    return picture ? std::make_unique<TUniPicture>(*picture) : std::make_unique<TUniPicture>();
}
} // namespace

TPr_Image::TPr_Image(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkImage, owner, name) {}

void TPr_Image::SetPicture(const TUniPicture* picture) {
    // The picture passed in is copied; the caller keeps its own.
    FPicture = CopyPicture(picture);
    MarkChanged();
}

void TPr_Image::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    UniWritePicture(stream, FPicture.get());
    UniWriteValue(stream, ImageInt);
    UniWriteValue(stream, ImageWord1);
    UniWriteValue(stream, ImageWord2);
}

void TPr_Image::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    // FPicture becomes null when the stream holds no picture.
    FPicture = UniReadPicture(stream);
    ImageInt = UniReadInt32(stream);
    // Streams up to version 10 lack the two 16-bit fields, so the fixed values 35 and 45 are used.
    if (version > 10) {
        ImageWord1 = UniReadInt16(stream);
        ImageWord2 = UniReadInt16(stream);
    } else {
        ImageWord1 = 35;
        ImageWord2 = 45;
    }
}

std::string TPr_Image::GetDisplayText() const {
    return DisplayedText("Image");
}

void TPr_Image::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Image>(source, this);
    FPicture = CopyPicture(s.FPicture.get());
    ImageInt = s.ImageInt;
    ImageWord1 = s.ImageWord1;
    ImageWord2 = s.ImageWord2;
    AssignLong(s);
}

TPr_Image_Short::TPr_Image_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkImage, owner) {}

void TPr_Image_Short::SetPicture(const TUniPicture* picture) {
    FPicture = CopyPicture(picture);
    MarkChanged();
}

void TPr_Image_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    // The short form stores only the picture, written by UniWritePicture.
    UniWritePicture(stream, FPicture.get());
}

void TPr_Image_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    FPicture = UniReadPicture(stream);
}

std::string TPr_Image_Short::GetDisplayText() const {
    return DisplayedText("Image");
}

void TPr_Image_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Image_Short>(source, this);
    FPicture = CopyPicture(s.FPicture.get());
    AssignBase(&s);
}

void TPr_Image_Short::LoadDefault() {
    // SetPicture copies the definition's picture and marks this property as changed.
    if (const auto* def = DefinitionAs<TPr_Image>()) SetPicture(def->GetPicture());
}

// ---- streams
// -------------------------------------------------------------------------------------------------------------
namespace {
// A copy of the whole stream, its position at the end.
std::unique_ptr<TMemoryStream> CopyStream(const TMemoryStream* stream) {
    // A null stream gives null; otherwise the copy's position is set to its end, so later writes
    // to it append.
    if (!stream) return nullptr;
    auto copy = std::make_unique<TMemoryStream>(stream->Bytes());
    copy->SetPosition(copy->Size());
    return copy;
}
} // namespace

TPr_Stream::TPr_Stream(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkStream, owner, name) {}

void TPr_Stream::SetStream(const TMemoryStream* stream) {
    FStream = CopyStream(stream);
    MarkChanged();
}

int32_t TPr_Stream::StreamSize() const {
    // 4 bytes for the size field plus the content; without a stream only the 4 are counted.
    return TPropertyObject::StreamSize() + 4 + (FStream ? int32_t(FStream->Size()) : 0);
}

void TPr_Stream::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    UniWriteSubStream(stream, FStream.get());
}

void TPr_Stream::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    // The old stream is dropped first, so FStream is null unless UniReadSubStream sets it.
    FStream.reset();
    const int32_t size = UniReadSubStream(stream, FStream);
    // The long form turns a size of 0 into an empty stream, so it then holds a stream where
    // TPr_Stream_Short holds none.
    if (size == 0) FStream = std::make_unique<TMemoryStream>();
}

std::string TPr_Stream::GetDisplayText() const {
    return DisplayedText("Stream");
}

void TPr_Stream::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Stream>(source, this);
    FStream = CopyStream(s.FStream.get());
    AssignLong(s);
}

TPr_Stream_Short::TPr_Stream_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkStream, owner) {}

void TPr_Stream_Short::SetStream(const TMemoryStream* stream) {
    // The stream passed in is copied and positioned at its end.
    FStream = CopyStream(stream);
    MarkChanged();
}

int32_t TPr_Stream_Short::StreamSize() const {
    return TPropertyObject_Short::StreamSize() + 4 + (FStream ? int32_t(FStream->Size()) : 0);
}

void TPr_Stream_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    UniWriteSubStream(stream, FStream.get());
}

void TPr_Stream_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    FStream.reset();
    UniReadSubStream(stream, FStream); // a size of 0 or -1 leaves no stream
}

std::string TPr_Stream_Short::GetDisplayText() const {
    return DisplayedText("Stream");
}

void TPr_Stream_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Stream_Short>(source, this);
    FStream = CopyStream(s.FStream.get());
    AssignBase(&s);
}

void TPr_Stream_Short::LoadDefault() {
    // SetStream copies the definition's stream and marks this property as changed.
    if (const auto* def = DefinitionAs<TPr_Stream>()) SetStream(def->GetStream());
}

// ---- error record
// ------------------------------------------------------------------------------------------------------
TPr_Error::TPr_Error(TUniversalObject* owner) : TPropertyObject(999, pkError, owner, "Fehler") {}

int32_t TPr_Error::StreamSize() const {
    // 22 = 10 bytes of fixed fields (ErrInt1 and ErrInt2 at 4 each, ErrByte1 and ErrByte2 at 1
    // each) plus 12 for the three strings beyond their characters.
    return TPropertyObject::StreamSize() + int32_t(ErrText1.size() + ErrText2.size() + ErrText3.size()) + 22;
}

void TPr_Error::WriteToStream(TMemoryStream& stream, int32_t version) const {
    // This write order must stay the same as the read order in ReadFromStream.
    WriteHead(stream, version);
    UniWriteValue(stream, ErrInt1);
    UniWriteByte(stream, ErrByte1);
    UniWriteAnsiString(stream, ErrText1);
    UniWriteByte(stream, ErrByte2);
    UniWriteValue(stream, ErrInt2);
    UniWriteAnsiString(stream, ErrText2);
    UniWriteAnsiString(stream, ErrText3);
}

void TPr_Error::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ErrInt1 = UniReadInt32(stream);
    ErrByte1 = UniReadByte(stream);
    ErrText1 = UniReadAnsiString(stream);
    ErrByte2 = UniReadByte(stream);
    ErrInt2 = UniReadInt32(stream);
    ErrText2 = UniReadAnsiString(stream);
    ErrText3 = UniReadAnsiString(stream);
}

std::string TPr_Error::GetDisplayText() const {
    // The display text is taken from ErrText2, not from a fixed name.
    return DisplayedText(ErrText2);
}

void TPr_Error::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Error>(source, this);
    // All seven fields are copied before the base data.
    ErrInt1 = s.ErrInt1;
    ErrByte1 = s.ErrByte1;
    ErrText1 = s.ErrText1;
    ErrByte2 = s.ErrByte2;
    ErrInt2 = s.ErrInt2;
    ErrText2 = s.ErrText2;
    ErrText3 = s.ErrText3;
    AssignLong(s);
}
