#pragma once
// A display-list name with the share group it was made in. It frees its name at once when a
// context of that group is current, otherwise the next frame in that group frees it.

#include "platform/scene/GLCalls.h"

#include <cstdint>

class TGLListHandle {
public:
    TGLListHandle() = default;
    ~TGLListHandle() { DestroyHandle(); }
    TGLListHandle(const TGLListHandle&) = delete;
    TGLListHandle& operator=(const TGLListHandle&) = delete;

    uint32_t Handle() const { return FName; }
    // Allocates a name on gl when there is none; answers it.
    uint32_t AllocateHandle(TGLCalls& gl);
    void DestroyHandle();

private:
    uint32_t FName = 0;
    TGLCalls* FGL = nullptr;
    const void* FGroup = nullptr;
};

// Frees the names left for the group current on gl (called at the start of every frame).
void FlushDeferredListDeletes(TGLCalls& gl);
// Number of names waiting (for tests).
int32_t DeferredListDeleteCount();
