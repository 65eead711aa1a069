/*
 * Builds a list of anchor-plate steel grades, each with a text name, an id and a yield strength.
 * It then looks grades up by index, id or exact name, and the id and name lookups fall back to the
 * first grade instead of failing.
 */
#include "project/Ankerplattenmaterial.h"
#include "project/TextIds.h"

TAnkerplattenmaterial::TAnkerplattenmaterial(const std::function<std::u16string(int32_t)>& texts) {
    // Without a text source every name is the empty string, so GetByName(u"") then matches the
    // first grade.
    auto text = [&](int32_t id) { return texts ? texts(id) : std::u16string(); };
    Add(text(TextId::S235), 1, 235);
    Add(text(TextId::S355), 2, 355);
    Add(text(TextId::A4S235), 3, 235);
    Add(text(TextId::A4S355), 4, 355);
}

void TAnkerplattenmaterial::Add(const std::u16string& name, int32_t id, int32_t value) {
    FItems.push_back({name, id, value});
}

const TAnkerplattenmaterialItem* TAnkerplattenmaterial::GetItem(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &FItems[static_cast<size_t>(index)];
}

int32_t TAnkerplattenmaterial::IndexOfId(int32_t id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Id == id) return i;
    return -1;
}

const TAnkerplattenmaterialItem* TAnkerplattenmaterial::GetById(int32_t id) const {
    const int32_t index = IndexOfId(id);
    // An id that is not listed maps to index 0, so the caller gets the first grade and cannot tell
    // a miss from a hit. GetItem answers nullptr here only when the list is empty.
    return GetItem(index >= 0 ? index : 0);
}

const TAnkerplattenmaterialItem* TAnkerplattenmaterial::GetByName(const std::u16string& name) const {
    for (const auto& item : FItems)
        if (item.Name == name) return &item;
    // A name with no exact match, for example one that differs only in case, also falls back to
    // the first grade.
    return GetItem(0);
}
