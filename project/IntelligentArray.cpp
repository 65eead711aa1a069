/*
 * Holds names in a fixed vector whose last slot always takes the newest push; when that slot is
 * taken, slot 0 drops and the rest shift down. With capacity 3, pushing A, B, C gives [_,_,A],
 * then [_,A,B], then [A,B,C].
 */
#include "project/IntelligentArray.h"

void TIArray::SetCapacity(uint8_t n) {
    FItems.assign(n, TIItem{});
}

void TIArray::Push(const std::string& name) {
    if (FItems.empty()) return;
    if (!FItems.back().Name.empty()) RemoveAt(0);
    TIItem& last = FItems.back();
    last.Name = name;
    if (OnPush) OnPush(last.Name, last.Tag);
}

void TIArray::PushUnique(const std::string& name) {
    // Scans downward so each removal shifts only slots already checked; the emptied last slot then
    // keeps Push from dropping a name.
    for (int32_t i = Capacity() - 1; i >= 0; --i)
        if (FItems[static_cast<size_t>(i)].Name == name) RemoveAt(i);
    Push(name);
}

void TIArray::GetOldest(std::string& name) const {
    name = FItems.empty() ? std::string() : FItems.front().Name;
}

std::string TIArray::GetOldest() const {
    std::string name;
    GetOldest(name);
    return name;
}

void TIArray::RemoveAt(int32_t index) {
    const int32_t n = Capacity();
    if (index < 0 || index >= n) return;
    for (int32_t j = index; j < n - 1; ++j)
        FItems[static_cast<size_t>(j)] = FItems[static_cast<size_t>(j) + 1];
    FItems.back() = TIItem{};
}

void TIArray::Clear() {
    for (TIItem& item : FItems) item = TIItem{};
}
