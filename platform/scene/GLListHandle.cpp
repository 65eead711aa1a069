// Display-list names and their deferred release.
#include "platform/scene/GLListHandle.h"

#include <mutex>
#include <vector>

namespace {
// A list name freed while no context of its group was current; it waits here until
// FlushDeferredListDeletes runs with that group current.
struct TPending {
    const void* Group;
    uint32_t Name;
};
std::vector<TPending>& Pending() {
    static std::vector<TPending> p;
    return p;
}
} // namespace

// Only the first call allocates, so later calls answer the same name even on another gl. A
// GenLists result of 0 leaves the handle empty, and the next call tries again.
uint32_t TGLListHandle::AllocateHandle(TGLCalls& gl) {
    if (FName == 0) {
        FName = gl.GenLists(1);
        FGL = &gl;
        FGroup = gl.CurrentGroup();
    }
    return FName;
}

void TGLListHandle::DestroyHandle() {
    if (FName == 0) return;
    // The name is deleted at once only when its recorded group is current. A name made with no
    // group (null) is neither deleted nor queued.
    if (FGL && FGL->CurrentGroup() == FGroup && FGroup != nullptr)
        FGL->DeleteLists(FName, 1);
    else if (FGroup)
        Pending().push_back({FGroup, FName});
    FName = 0;
    FGL = nullptr;
    FGroup = nullptr;
}

void FlushDeferredListDeletes(TGLCalls& gl) {
    const void* group = gl.CurrentGroup();
    if (!group) return;
    auto& p = Pending();
    // i advances only when the entry stays, since erase moves the next entry into slot i.
    for (size_t i = 0; i < p.size();) {
        if (p[i].Group == group) {
            gl.DeleteLists(p[i].Name, 1);
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

int32_t DeferredListDeleteCount() {
    return static_cast<int32_t>(Pending().size());
}
