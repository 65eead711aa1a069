#pragma once
// Recency list of dimension names: a fixed number of slots, oldest name in slot 0, newest in
// the last slot. The dimension input rules push the name of the dimension the user edited and
// recompute the one whose name is then the oldest.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TIItem {
    std::string Name;    // empty for a free slot
    void* Tag = nullptr; // set only by the push hook
};

class TIArray {
public:
    // Called after every push with the pushed name and the tag of the slot it went into.
    using TPushHook = std::function<void(const std::string& name, void*& tag)>;

    TIArray() = default; // capacity 0

    // Sets the number of slots and empties every slot.
    void SetCapacity(uint8_t n);
    int32_t Capacity() const { return static_cast<int32_t>(FItems.size()); }

    // Stores the name in the last slot; when that slot is taken, the oldest name drops out
    // first and the others move down one. With capacity 0 nothing is stored and the hook is
    // not called.
    void Push(const std::string& name);
    // Removes every slot holding the name (exact comparison), then pushes it: a name already
    // present moves to the newest place and drops no other name.
    void PushUnique(const std::string& name);
    // The name in slot 0: empty while the list is not full (or has no slots).
    void GetOldest(std::string& name) const;
    std::string GetOldest() const;
    // Moves every later slot down one and empties the last; an index outside the slots does
    // nothing.
    void RemoveAt(int32_t index);
    // Empties every slot; the capacity stays.
    void Clear();

    // The slot at index (0 .. Capacity() - 1).
    const TIItem& Item(int32_t index) const { return FItems.at(static_cast<size_t>(index)); }

    TPushHook OnPush;

private:
    std::vector<TIItem> FItems;
};
