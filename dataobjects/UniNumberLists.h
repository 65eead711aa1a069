#pragma once
// Number lists of the store: growable arrays of integers, doubles, (integer, double) pairs
// and tables of integer or double rows of a fixed length. Each can keep itself sorted,
// refuse duplicates, and write and read itself as one block of the store's stream format.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataobjects/UniMemoryStream.h"

// Shell sort of the store: gap (n-1)/2 (at least 1), halved after each pass down to 1.
// after(i, j) answers whether element i belongs after element j; swap(i, j) exchanges them.
template <class After, class Swap> void UniShellSort(int32_t n, After after, Swap swap) {
    if (n < 2) return;
    int32_t gap = (n - 1) / 2;
    if (gap < 1) gap = 1;
    for (; gap >= 1; gap /= 2)
        for (int32_t i = 0; i <= n - gap - 1; ++i)
            for (int32_t j = i; j >= 0 && after(j, j + gap); j -= gap) swap(j, j + gap);
}

// True when b < a: the comparison with which the integer list sorts ascending.
inline bool UniIntOutOfOrder(int32_t a, int32_t b) {
    return b < a;
}

class TCustomNumberList {
public:
    virtual ~TCustomNumberList() = default;
    bool Sorted() const { return FSorted; }
    bool AllowDuplicates() const { return FAllowDuplicates; }
    // Switching on sorts at once.
    void SetSorted(bool on);
    // Switching off removes the duplicates at once (the first occurrence stays).
    void SetAllowDuplicates(bool on);
    virtual void Sort() = 0;
    virtual void RemoveDuplicates() = 0;

protected:
    bool FSorted = false;
    bool FAllowDuplicates = true;
};

// Block markers of the number lists.
enum : uint8_t {
    UniMarkIntegerList = 21,
    UniMarkIntegerList2D = 22,
    UniMarkIntegerDoubleList = 23,
    UniMarkDoubleList = 24,
    UniMarkDoubleList2D = 25,
};

class TIntegerList : public TCustomNumberList {
public:
    TIntegerList() = default;
    ~TIntegerList() override; // fires OnDelete for every element, like Clear
    TIntegerList(const TIntegerList&) = delete;
    TIntegerList& operator=(const TIntegerList&) = delete;

    std::function<void(TIntegerList*)> OnChange;
    std::function<void(TIntegerList*, int32_t)> OnAdd;
    std::function<void(TIntegerList*, int32_t, bool&)> OnDelete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    uint8_t UpdateState() const { return FUpdateState; }
    const std::vector<int32_t>& Values() const { return FItems; }
    int32_t Items(int32_t index) const; // 0 for an invalid index (after the index error)
    bool SetItem(int32_t index, int32_t value);
    bool Add(int32_t value);
    bool Delete(int32_t index);
    bool Move(int32_t from, int32_t to);
    int32_t IndexOf(int32_t value) const;
    void Clear();
    bool Reserve(int32_t n);
    void Assign(const TIntegerList* other);
    bool Equals(const TIntegerList* other) const;
    // Sorts with outOfOrder(a, b, user) answering true when a belongs after b.
    void SortWith(const std::function<bool(int32_t, int32_t, intptr_t)>& outOfOrder, intptr_t user);
    void Sort() override;
    void RemoveDuplicates() override;

    int32_t StreamSize() const { return 5 + 4 * Count(); }
    void WriteToStream(TMemoryStream& stream, bool grow) const;
    void ReadFromStream(TMemoryStream& stream); // after the marker byte

private:
    std::vector<int32_t> FItems;
    uint8_t FUpdateState = 0;
    void FireChange();
    void PlaceSorted(int32_t index);
};

class TDoubleList : public TCustomNumberList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const std::vector<double>& Values() const { return FItems; }
    double Items(int32_t index) const;
    bool SetItem(int32_t index, double value);
    bool Add(double value);
    bool Delete(int32_t index);
    int32_t Remove(double value);
    bool Move(int32_t from, int32_t to);
    int32_t IndexOf(double value) const;
    void Clear();
    bool Reserve(int32_t n);
    void Assign(const TDoubleList* other);
    void Sort() override;
    void RemoveDuplicates() override;

    int32_t StreamSize() const { return 5 + 8 * Count(); }
    void WriteToStream(TMemoryStream& stream, bool grow) const;
    void ReadFromStream(TMemoryStream& stream);

private:
    std::vector<double> FItems;
};

struct TIntDblEntry {
    int32_t Key = 0;
    double Value = 0;
};

class TIntegerDoubleList : public TCustomNumberList {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    const std::vector<TIntDblEntry>& Values() const { return FItems; }
    // The entry at a validated index; key 0 and value 0 (answer false) when invalid.
    bool Items(int32_t index, TIntDblEntry& entry) const;
    bool Add(int32_t key, double value);
    bool Delete(int32_t index);
    bool Move(int32_t from, int32_t to);
    int32_t IndexOf(int32_t key) const;
    void Clear();
    bool Reserve(int32_t n);
    void Assign(const TIntegerDoubleList* other);
    void Sort() override;
    void RemoveDuplicates() override;

    int32_t StreamSize() const { return 5 + 12 * Count(); }
    void WriteToStream(TMemoryStream& stream, bool grow) const;
    void ReadFromStream(TMemoryStream& stream);

private:
    std::vector<TIntDblEntry> FItems;
};

// Tables of rows of ColumnCount values, each row an owned list.
template <class TRow, class TValue> class TNumberList2D : public TCustomNumberList {
public:
    explicit TNumberList2D(int32_t columnCount) : FColumnCount(columnCount) {}
    int32_t ColumnCount() const { return FColumnCount; }
    int32_t Count() const { return static_cast<int32_t>(FRows.size()); }
    // The row list itself at a validated index; nullptr when invalid.
    TRow* Rows(int32_t index) const;
    // True when the row exists and holds ColumnCount values; else the length error.
    bool CheckRowLength(const TRow* row) const;
    // Appends a copy of row (sorted in place when Sorted); nullptr when refused.
    TRow* Add(const TRow* row);
    // Removes the row at a validated index and frees it.
    bool Delete(int32_t index);
    bool Move(int32_t from, int32_t to);
    int32_t IndexOf(const TRow* row) const;
    void Clear();
    bool Reserve(int32_t n);
    void Assign(const TNumberList2D* other);
    void Sort() override { SortByColumn(0); }
    void SortByColumn(int32_t column);
    void RemoveDuplicates() override;

    int32_t StreamSize() const;
    void WriteToStream(TMemoryStream& stream, bool grow) const;
    void ReadFromStream(TMemoryStream& stream);

protected:
    int32_t FColumnCount;
    std::vector<std::unique_ptr<TRow>> FRows;
    TRow* AppendRowSlot();
    bool RowsEqual(const TRow* a, const TRow* b) const;
    void PlaceSorted(int32_t index);
};

class TIntegerList2D : public TNumberList2D<TIntegerList, int32_t> {
public:
    explicit TIntegerList2D(int32_t columnCount) : TNumberList2D(columnCount) {}
    // Appends a row of ColumnCount zeros and answers it.
    TIntegerList* AddRow();
    // Index of the first row whose column holds value; -1 when none or the column is invalid.
    int32_t FindRowByColumn(int32_t value, int32_t column) const;
};

class TDoubleList2D : public TNumberList2D<TDoubleList, double> {
public:
    explicit TDoubleList2D(int32_t columnCount) : TNumberList2D(columnCount) {}
};
