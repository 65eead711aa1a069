/*
 * Keeps one entry per owner, holding a render callback and a free callback, and calls the render
 * callbacks in registration order while tolerating callbacks that change the list. On destruction
 * the list is detached first, so the free callbacks cannot reach the entries.
 */
#include "platform/scene/GLRenderPoint.h"

#include <algorithm>

TGLRenderPoint::~TGLRenderPoint() {
    std::vector<TEntry> entries;
    entries.swap(FEntries);
    for (TEntry& e : entries)
        if (e.Freed) e.Freed();
}

void TGLRenderPoint::RegisterCallBack(const void* Owner, TRenderCallback Render, TFreeCallback Freed) {
    UnRegisterCallBack(Owner);
    FEntries.push_back({Owner, std::move(Render), std::move(Freed)});
}

void TGLRenderPoint::UnRegisterCallBack(const void* Owner) {
    std::erase_if(FEntries, [Owner](const TEntry& e) { return e.Owner == Owner; });
}

void TGLRenderPoint::Render(TRenderContextInfo& rci) {
    // A callback may unregister itself or others: each owner is looked up again before its call.
    std::vector<const void*> owners;
    for (const TEntry& e : FEntries) owners.push_back(e.Owner);
    for (const void* o : owners) {
        const auto it =
            std::find_if(FEntries.begin(), FEntries.end(), [o](const TEntry& e) { return e.Owner == o; });
        if (it == FEntries.end() || !it->Render) continue;
        // The callback is copied because it may unregister itself and destroy the entry it came
        // from.
        const TRenderCallback call = it->Render;
        call(rci);
    }
}
