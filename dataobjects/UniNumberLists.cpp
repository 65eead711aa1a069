/*
 * Keeps each list's values in a vector and every 2D table's rows as owned lists, so each operation
 * is a search, erase or insert on that vector. Add refuses a duplicate by a linear search, appends
 * the value and then moves it to its sorted place. Streams carry a marker byte, a count and the
 * values; a read adds each value through Add and clears the list if anything fails. Only
 * TIntegerList raises events, and FUpdateState silences OnChange while it is nonzero. The table
 * code is one template, built here for integer rows and for double rows.
 */
#include "dataobjects/UniNumberLists.h"

#include <algorithm>
#include <new>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniStreamIO.h"

// ---- shared helpers ----------------------------------------------------------------------
namespace {
// Allocation failure while growing: the list error, reported or raised.
bool GrowFailed(const std::bad_alloc& e) {
    return UniFail<EUniListError>(UniMessagesNow(), e.what());
}

// Moves the element so that it ends at index to. For example, [a,b,c,d] with from 0 and to 2
// becomes [b,c,d] after the erase and [b,c,a,d] after the insert. On an empty list max is -1, so
// no index passes.
template <class T> bool MoveItem(std::vector<T>& items, int32_t from, int32_t to) {
    const int32_t max = static_cast<int32_t>(items.size()) - 1;
    if (!UniCheckIndex(from, max) || !UniCheckIndex(to, max)) return false;
    T value = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, std::move(value));
    return true;
}
} // namespace

void TCustomNumberList::SetSorted(bool on) {
    FSorted = on;
    if (on) Sort();
}

void TCustomNumberList::SetAllowDuplicates(bool on) {
    FAllowDuplicates = on;
    if (!on) RemoveDuplicates();
}

// ---- TIntegerList ------------------------------------------------------------------------
TIntegerList::~TIntegerList() {
    // A nonzero state keeps FireChange silent while Clear runs OnDelete for each element; every
    // element is removed whatever the handlers answer.
    FUpdateState = 4;
    Clear();
}

void TIntegerList::FireChange() {
    // Assign and ReadFromStream set the state to 2 and the destructor sets it to 4, so changes are
    // only announced while it is 0.
    if (FUpdateState == 0 && OnChange) OnChange(this);
}

int32_t TIntegerList::Items(int32_t index) const {
    return UniCheckIndex(index, Count() - 1) ? FItems[static_cast<size_t>(index)] : 0;
}

bool TIntegerList::SetItem(int32_t index, int32_t value) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    // Writing the value already held counts as success and fires no change. SetItem never moves
    // the element, even in a sorted list.
    if (FItems[static_cast<size_t>(index)] == value) return true;
    FItems[static_cast<size_t>(index)] = value;
    FireChange();
    return true;
}

void TIntegerList::PlaceSorted(int32_t index) {
    // Puts the element before the first other element that is greater. For [1,3,5,2] at index 3, i
    // is 1, so Move(3,1) gives [1,2,3,5]. When i lies after index, the target is i-1 because the
    // erase shifts it down. This only orders the list if the rest is already sorted.
    if (!FSorted || Count() < 2) return;
    const int32_t value = FItems[static_cast<size_t>(index)];
    for (int32_t i = 0; i < Count(); ++i)
        if (i != index && FItems[static_cast<size_t>(i)] > value) {
            Move(index, i < index ? i : i - 1);
            return;
        }
}

bool TIntegerList::Add(int32_t value) {
    if (!FAllowDuplicates && IndexOf(value) >= 0) return false;
    try {
        // Grows by 4 while the list holds at most 15 values and by 8 after that; a full list of 16
        // gets capacity 24. Because only the reserve can fail, push_back below never reallocates.
        if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.size() + (FItems.size() <= 15 ? 4 : 8));
    } catch (const std::bad_alloc& e) {
        return GrowFailed(e);
    }
    // The change is announced before the value is in the list, and OnAdd sees the last index
    // before PlaceSorted moves the value. A move then fires a second change.
    FireChange();
    FItems.push_back(value);
    if (OnAdd) OnAdd(this, Count() - 1);
    PlaceSorted(Count() - 1);
    return true;
}

bool TIntegerList::Delete(int32_t index) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    bool allow = true;
    // A handler vetoes the removal by setting allow to false; the list is left unchanged and the
    // call answers false.
    if (OnDelete) OnDelete(this, index, allow);
    if (!allow) return false;
    FItems.erase(FItems.begin() + index);
    FireChange();
    return true;
}

bool TIntegerList::Move(int32_t from, int32_t to) {
    if (!MoveItem(FItems, from, to)) return false;
    FireChange();
    return true;
}

int32_t TIntegerList::IndexOf(int32_t value) const {
    const auto it = std::find(FItems.begin(), FItems.end(), value);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TIntegerList::Clear() {
    if (OnDelete)
        for (int32_t i = 0; i < Count(); ++i) {
            bool allow = true;
            OnDelete(this, i, allow);
        }
    FItems.clear();
    // Small blocks of up to 4 are kept, so a list that is cleared and refilled often does not
    // reallocate.
    if (FItems.capacity() > 4) FItems.shrink_to_fit();
}

bool TIntegerList::Reserve(int32_t n) {
    return UniReserveItems<EUniListError>(FItems, n);
}

void TIntegerList::Assign(const TIntegerList* other) {
    const uint8_t saved = FUpdateState;
    FUpdateState = 2;
    Clear();
    if (other) {
        // Adding through Add applies this list's own sorted and duplicate flags, so the copy can
        // differ from other. Clear above still runs OnDelete for the old values.
        const std::vector<int32_t> values = other->FItems; // other may be this list
        for (int32_t v : values) Add(v);
    }
    FUpdateState = saved;
}

bool TIntegerList::Equals(const TIntegerList* other) const {
    // Compares the values in order; the sorted and duplicate flags are not compared.
    return other && other->FItems == FItems;
}

void TIntegerList::SortWith(const std::function<bool(int32_t, int32_t, intptr_t)>& outOfOrder,
                            intptr_t user) {
    // The sort swaps values directly, so no OnChange, OnAdd or OnDelete fires.
    UniShellSort(
        Count(), [&](int32_t i, int32_t j) { return outOfOrder(FItems[size_t(i)], FItems[size_t(j)], user); },
        [&](int32_t i, int32_t j) { std::swap(FItems[size_t(i)], FItems[size_t(j)]); });
}

void TIntegerList::Sort() {
    SortWith([](int32_t a, int32_t b, intptr_t) { return UniIntOutOfOrder(a, b); }, 0);
}

void TIntegerList::RemoveDuplicates() {
    // Runs backwards and deletes each value whose first occurrence lies earlier, so the first
    // occurrence stays. For [4,2,4], index 2 finds 4 at 0 and is deleted. A vetoed Delete leaves
    // that duplicate in place.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (IndexOf(FItems[static_cast<size_t>(i)]) < i) Delete(i);
}

void TIntegerList::WriteToStream(TMemoryStream& stream, bool) const {
    UniWriteByte(stream, UniMarkIntegerList);
    UniWriteValue(stream, Count());
    // Writes the values as raw 4-byte blocks after the marker and the count, so the block takes 5
    // + 4 × count bytes, which matches StreamSize.
    stream.Write(FItems.data(), 4 * static_cast<int64_t>(FItems.size()));
}

void TIntegerList::ReadFromStream(TMemoryStream& stream) {
    const uint8_t saved = FUpdateState;
    try {
        // Values are appended to the current contents through Add, so this list's flags apply and
        // OnAdd fires for each value, but OnChange stays silent.
        FUpdateState = 2;
        const int32_t count = UniReadInt32(stream);
        if (count > 0) {
            // UniCheckAvailable runs before Reserve, so a damaged count is tested against the
            // stream before it decides how much room is taken.
            UniCheckAvailable(stream, count, 4);
            Reserve(count);
            for (int32_t i = 0; i < count; ++i) Add(UniReadInt32(stream));
        }
        FUpdateState = saved;
    } catch (const std::exception& e) {
        // The state is restored before Clear, so the cleared list announces changes again. Values
        // read before the failure are dropped along with the old ones.
        FUpdateState = saved;
        Clear();
        UniBlockReadFailed(e, UniText::IntegerListRead);
    }
}

// ---- TDoubleList ---------------------------------------------------------------------------
double TDoubleList::Items(int32_t index) const {
    return UniCheckIndex(index, Count() - 1) ? FItems[static_cast<size_t>(index)] : 0.0;
}

bool TDoubleList::SetItem(int32_t index, double value) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    FItems[static_cast<size_t>(index)] = value;
    return true;
}

bool TDoubleList::Add(double value) {
    // Double equality is exact. A NaN never equals itself, so IndexOf never finds it and a NaN is
    // added even when duplicates are refused.
    if (!FAllowDuplicates && IndexOf(value) >= 0) return false;
    try {
        FItems.push_back(value);
    } catch (const std::bad_alloc& e) {
        return GrowFailed(e);
    }
    // The value is pushed and then moved before the first greater element. Adding 2.0 to [1.0,3.0]
    // gives [1,3,2] and then MoveItem(2,1) gives [1,2,3].
    if (FSorted && Count() >= 2)
        for (int32_t i = 0; i < Count() - 1; ++i)
            if (FItems[static_cast<size_t>(i)] > value) {
                MoveItem(FItems, Count() - 1, i);
                break;
            }
    return true;
}

bool TDoubleList::Delete(int32_t index) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    FItems.erase(FItems.begin() + index);
    return true;
}

int32_t TDoubleList::Remove(double value) {
    // Removes only the first occurrence and answers its former index, or -1 when the value is
    // absent.
    const int32_t index = IndexOf(value);
    if (index >= 0) Delete(index);
    return index;
}

bool TDoubleList::Move(int32_t from, int32_t to) {
    return MoveItem(FItems, from, to);
}

int32_t TDoubleList::IndexOf(double value) const {
    const auto it = std::find(FItems.begin(), FItems.end(), value);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TDoubleList::Clear() {
    FItems.clear();
    if (FItems.capacity() > 4) FItems.shrink_to_fit();
}

bool TDoubleList::Reserve(int32_t n) {
    return UniReserveItems<EUniListError>(FItems, n);
}

void TDoubleList::Assign(const TDoubleList* other) {
    // The values are copied before Clear, which also covers other being this list; a null other
    // leaves the list empty.
    const std::vector<double> values = other ? other->FItems : std::vector<double>{};
    Clear();
    for (double v : values) Add(v);
}

void TDoubleList::Sort() {
    UniShellSort(
        Count(), [&](int32_t i, int32_t j) { return FItems[size_t(i)] > FItems[size_t(j)]; },
        [&](int32_t i, int32_t j) { std::swap(FItems[size_t(i)], FItems[size_t(j)]); });
}

void TDoubleList::RemoveDuplicates() {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (IndexOf(FItems[static_cast<size_t>(i)]) < i) Delete(i);
}

void TDoubleList::WriteToStream(TMemoryStream& stream, bool) const {
    UniWriteByte(stream, UniMarkDoubleList);
    UniWriteValue(stream, Count());
    stream.Write(FItems.data(), 8 * static_cast<int64_t>(FItems.size()));
}

void TDoubleList::ReadFromStream(TMemoryStream& stream) {
    try {
        const int32_t count = UniReadInt32(stream);
        if (count > 0) {
            UniCheckAvailable(stream, count, 8);
            Reserve(count);
            for (int32_t i = 0; i < count; ++i) Add(UniReadDouble(stream));
        }
    } catch (const std::exception& e) {
        Clear();
        UniBlockReadFailed(e, UniText::DoubleListRead);
    }
}

// ---- TIntegerDoubleList ---------------------------------------------------------------------
bool TIntegerDoubleList::Items(int32_t index, TIntDblEntry& entry) const {
    entry = {};
    if (!UniCheckIndex(index, Count() - 1)) return false;
    entry = FItems[static_cast<size_t>(index)];
    return true;
}

bool TIntegerDoubleList::Add(int32_t key, double value) {
    // Duplicates are judged by key alone, so two entries with the same key and different values
    // count as duplicates.
    if (!FAllowDuplicates && IndexOf(key) >= 0) return false;
    try {
        FItems.push_back({key, value});
    } catch (const std::bad_alloc& e) {
        return GrowFailed(e);
    }
    if (FSorted && Count() >= 2)
        for (int32_t i = 0; i < Count() - 1; ++i)
            if (FItems[static_cast<size_t>(i)].Key > key) {
                MoveItem(FItems, Count() - 1, i);
                break;
            }
    return true;
}

bool TIntegerDoubleList::Delete(int32_t index) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    FItems.erase(FItems.begin() + index);
    return true;
}

bool TIntegerDoubleList::Move(int32_t from, int32_t to) {
    return MoveItem(FItems, from, to);
}

int32_t TIntegerDoubleList::IndexOf(int32_t key) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Key == key) return static_cast<int32_t>(i);
    return -1;
}

void TIntegerDoubleList::Clear() {
    FItems.clear();
    FItems.shrink_to_fit();
}

bool TIntegerDoubleList::Reserve(int32_t n) {
    return UniReserveItems<EUniListError>(FItems, n);
}

void TIntegerDoubleList::Assign(const TIntegerDoubleList* other) {
    const std::vector<TIntDblEntry> values = other ? other->FItems : std::vector<TIntDblEntry>{};
    Clear();
    for (const auto& e : values) Add(e.Key, e.Value);
}

void TIntegerDoubleList::Sort() {
    UniShellSort(
        Count(), [&](int32_t i, int32_t j) { return FItems[size_t(i)].Key > FItems[size_t(j)].Key; },
        [&](int32_t i, int32_t j) { std::swap(FItems[size_t(i)], FItems[size_t(j)]); });
}

void TIntegerDoubleList::RemoveDuplicates() {
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (IndexOf(FItems[static_cast<size_t>(i)].Key) < i) Delete(i);
}

void TIntegerDoubleList::WriteToStream(TMemoryStream& stream, bool) const {
    UniWriteByte(stream, UniMarkIntegerDoubleList);
    UniWriteValue(stream, Count());
    for (const auto& e : FItems) {
        UniWriteValue(stream, e.Key);
        // Each entry takes 16 bytes in the stream: the key, four zero bytes and the double.
        UniWriteValue<int32_t>(stream, 0); // padding
        UniWriteValue(stream, e.Value);
    }
}

void TIntegerDoubleList::ReadFromStream(TMemoryStream& stream) {
    try {
        const int32_t count = UniReadInt32(stream);
        if (count > 0) {
            UniCheckAvailable(stream, count, 16);
            Reserve(count);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t key = UniReadInt32(stream);
                // The four padding bytes are read and dropped, keeping the reader in step with the
                // 16-byte entries.
                UniReadInt32(stream); // padding
                Add(key, UniReadDouble(stream));
            }
        }
    } catch (const std::exception& e) {
        Clear();
        UniBlockReadFailed(e, UniText::IntegerDoubleListRead);
    }
}

// ---- 2D lists ----------------------------------------------------------------------------------
namespace {
template <class TRow> struct RowTraits;
// Gives each row type its stream marker, its value width and the error text used when a read
// fails.
template <> struct RowTraits<TIntegerList> {
    static constexpr uint8_t Marker = UniMarkIntegerList2D;
    static constexpr int32_t ValueSize = 4;
    static constexpr const char* ReadText = UniText::IntegerList2DRead;
};
template <> struct RowTraits<TDoubleList> {
    static constexpr uint8_t Marker = UniMarkDoubleList2D;
    static constexpr int32_t ValueSize = 8;
    static constexpr const char* ReadText = UniText::DoubleList2DRead;
};
} // namespace

template <class TRow, class TValue> TRow* TNumberList2D<TRow, TValue>::Rows(int32_t index) const {
    // The table keeps ownership of the row. The pointer becomes invalid once Delete, Clear, Assign
    // or ReadFromStream drops that row.
    return UniCheckIndex(index, Count() - 1) ? FRows[static_cast<size_t>(index)].get() : nullptr;
}

template <class TRow, class TValue> bool TNumberList2D<TRow, TValue>::CheckRowLength(const TRow* row) const {
    if (row && row->Count() == FColumnCount) return true;
    // The error is reported only when range errors are shown as messages; otherwise the call just
    // answers false.
    if (UniRangeErrorsAsMessages)
        UniReportError(UniFormat(UniText::RowLength, FColumnCount), umtError, UniButtonOK, 0);
    return false;
}

template <class TRow, class TValue> TRow* TNumberList2D<TRow, TValue>::AppendRowSlot() {
    try {
        auto row = std::make_unique<TRow>();
        // A new list allows duplicates by default, so all FColumnCount zeros go in. With
        // duplicates refused, only one zero would be added.
        for (int32_t i = 0; i < FColumnCount; ++i) row->Add(TValue{});
        FRows.push_back(std::move(row));
        return FRows.back().get();
    } catch (const std::bad_alloc& e) {
        GrowFailed(e);
        return nullptr;
    }
}

template <class TRow, class TValue>
bool TNumberList2D<TRow, TValue>::RowsEqual(const TRow* a, const TRow* b) const {
    return a->Values() == b->Values();
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::PlaceSorted(int32_t index) {
    if (!FSorted || Count() < 2) return;
    // A row is keyed by its first value, and an empty row counts as 0.
    const TValue key = FRows[size_t(index)]->Count() > 0 ? FRows[size_t(index)]->Values()[0] : TValue{};
    for (int32_t i = 0; i < Count(); ++i) {
        const TRow* r = FRows[size_t(i)].get();
        if (i != index && r->Count() > 0 && r->Values()[0] > key) {
            MoveItem(FRows, index, i < index ? i : i - 1);
            return;
        }
    }
}

template <class TRow, class TValue> TRow* TNumberList2D<TRow, TValue>::Add(const TRow* row) {
    if (!CheckRowLength(row)) return nullptr;
    if (!FAllowDuplicates && IndexOf(row) >= 0) return nullptr;
    TRow* slot = AppendRowSlot();
    if (!slot) return nullptr;
    // Assign clears the zeros and copies the values. The slot keeps its default flags, so the
    // values stay in the same order as in row.
    slot->Assign(row);
    PlaceSorted(Count() - 1);
    return slot;
}

template <class TRow, class TValue> bool TNumberList2D<TRow, TValue>::Delete(int32_t index) {
    if (!UniCheckIndex(index, Count() - 1)) return false;
    FRows.erase(FRows.begin() + index);
    return true;
}

template <class TRow, class TValue> bool TNumberList2D<TRow, TValue>::Move(int32_t from, int32_t to) {
    return MoveItem(FRows, from, to);
}

template <class TRow, class TValue> int32_t TNumberList2D<TRow, TValue>::IndexOf(const TRow* row) const {
    // An empty table answers -1 before the length check, so looking up a row in an empty table
    // reports no length error.
    if (FRows.empty()) return -1;
    if (!CheckRowLength(row)) return -1;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TRow* r = FRows[i].get();
        // Comparing the first values first rejects most rows before the whole rows are compared.
        if (r->Count() > 0 && r->Values()[0] == row->Values()[0] && RowsEqual(r, row)) return int32_t(i);
    }
    return -1;
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::Clear() {
    FRows.clear();
    FRows.shrink_to_fit();
}

template <class TRow, class TValue> bool TNumberList2D<TRow, TValue>::Reserve(int32_t n) {
    return UniReserveItems<EUniListError>(FRows, n);
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::Assign(const TNumberList2D* other) {
    if (other == this) return;
    Clear();
    if (!other) return;
    // The column count is taken from other so that its rows pass CheckRowLength, but the sorted
    // and duplicate flags are not copied. Add applies this table's own flags to every copied row.
    FColumnCount = other->FColumnCount;
    for (const auto& r : other->FRows) Add(r.get());
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::SortByColumn(int32_t column) {
    if (column < 0 || column >= FColumnCount) return;
    auto value = [&](int32_t i) {
        const TRow* r = FRows[size_t(i)].get();
        // A row shorter than the column is sorted as if it held 0 there.
        return column < r->Count() ? r->Values()[size_t(column)] : TValue{};
    };
    UniShellSort(
        Count(), [&](int32_t i, int32_t j) { return value(i) > value(j); },
        [&](int32_t i, int32_t j) { std::swap(FRows[size_t(i)], FRows[size_t(j)]); });
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::RemoveDuplicates() {
    // Keeps the first of equal rows; each row is compared with every earlier row.
    for (int32_t i = Count() - 1; i >= 0; --i)
        for (int32_t j = 0; j < i; ++j)
            if (RowsEqual(FRows[size_t(j)].get(), FRows[size_t(i)].get())) {
                FRows.erase(FRows.begin() + i);
                break;
            }
}

// 8 + rows * (5 + value size * ColumnCount) for rows of ColumnCount values. Counted from the
// rows' real lengths, so that a column count read from a damaged stream cannot inflate the
// estimate (or overflow it).
template <class TRow, class TValue> int32_t TNumberList2D<TRow, TValue>::StreamSize() const {
    int32_t size = 8;
    // For example, two rows of three integers give 8 + 2 × (5 + 12) = 42 bytes.
    for (const auto& r : FRows) size += 5 + RowTraits<TRow>::ValueSize * r->Count();
    return size;
}

template <class TRow, class TValue>
void TNumberList2D<TRow, TValue>::WriteToStream(TMemoryStream& stream, bool) const {
    UniWriteByte(stream, RowTraits<TRow>::Marker);
    UniWriteValue(stream, FColumnCount);
    UniWriteByte(stream, FSorted ? 1 : 0);
    UniWriteByte(stream, FAllowDuplicates ? 1 : 0);
    // The header is the marker, the column count, two flag bytes and the row count. Each row then
    // writes its own marker, count and values.
    UniWriteValue(stream, Count());
    for (const auto& r : FRows) r->WriteToStream(stream, false);
}

template <class TRow, class TValue> void TNumberList2D<TRow, TValue>::ReadFromStream(TMemoryStream& stream) {
    try {
        TUniReadScope scope; // a failing row throws up to here
        FColumnCount = UniReadInt32(stream);
        FSorted = UniReadByte(stream) != 0;
        FAllowDuplicates = UniReadByte(stream) != 0;
        const int32_t rows = UniReadInt32(stream);
        // Rows are gathered in a local vector and replace FRows only after every row has been
        // read.
        std::vector<std::unique_ptr<TRow>> read;
        if (rows > 0) {
            // Each row takes at least 5 bytes, its marker and its count. The row count is checked
            // against that before room is reserved.
            UniCheckAvailable(stream, rows, 5);
            read.reserve(size_t(rows));
            for (int32_t i = 0; i < rows; ++i) {
                // The row marker byte is skipped without being checked.
                UniReadByte(stream); // the row's marker
                auto row = std::make_unique<TRow>();
                row->ReadFromStream(stream);
                read.push_back(std::move(row));
            }
        }
        // Rows are kept as read: their lengths are not checked against FColumnCount, and they are
        // neither sorted nor deduplicated by the flags just read.
        FRows = std::move(read);
    } catch (const std::exception& e) {
        Clear();
        UniBlockReadFailed(e, RowTraits<TRow>::ReadText);
    }
}

// The template bodies are only in this file, so these two instantiations are the table types other
// files can use.
template class TNumberList2D<TIntegerList, int32_t>;
template class TNumberList2D<TDoubleList, double>;

TIntegerList* TIntegerList2D::AddRow() {
    // The new row of zeros is appended without sorting or a duplicate check.
    return AppendRowSlot();
}

int32_t TIntegerList2D::FindRowByColumn(int32_t value, int32_t column) const {
    if (column < 0 || column >= FColumnCount) return -1;
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TIntegerList* r = FRows[i].get();
        // Compares only rows long enough to hold the column.
        if (column < r->Count() && r->Values()[size_t(column)] == value) return int32_t(i);
    }
    return -1;
}
