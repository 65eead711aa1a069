#pragma once
// The four steel grades of the anchor plate (material property 208): id, name and yield
// strength in N/mm². The names are the language's texts, kept as wide text.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TAnkerplattenmaterialItem {
    std::u16string Name;
    int32_t Id = 0;
    int32_t Value = 0; // yield strength, N/mm²
};

class TAnkerplattenmaterial {
public:
    // Fills 1 text 20058 (235), 2 text 20059 (355), 3 text 20060 (235), 4 text 20061 (355); with
    // no text source the names are empty.
    explicit TAnkerplattenmaterial(const std::function<std::u16string(int32_t)>& texts = {});

    void Add(const std::u16string& name, int32_t id, int32_t value);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // nullptr outside 0 .. Count() - 1.
    const TAnkerplattenmaterialItem* GetItem(int32_t index) const;
    // The first item with the id; -1 when none.
    int32_t IndexOfId(int32_t id) const;
    // The item with the id, else the first item; nullptr only for an empty table.
    const TAnkerplattenmaterialItem* GetById(int32_t id) const;
    // The item whose name equals name exactly, else the first item; nullptr only when empty.
    const TAnkerplattenmaterialItem* GetByName(const std::u16string& name) const;

private:
    std::vector<TAnkerplattenmaterialItem> FItems;
};
