#pragma once
// A render point: a place in a frame where registered objects get a call before the scene is
// drawn (to prepare textures and the like). Each registration also names what to call when the
// point is freed, so that no one keeps a reference to a freed point.

#include "platform/scene/GLRenderContext.h"

#include <functional>
#include <vector>

class TGLRenderPoint {
public:
    using TRenderCallback = std::function<void(TRenderContextInfo&)>;
    using TFreeCallback = std::function<void()>;

    TGLRenderPoint() = default;
    TGLRenderPoint(const TGLRenderPoint&) = delete;
    TGLRenderPoint& operator=(const TGLRenderPoint&) = delete;
    // Tells every registered object that the point goes away.
    ~TGLRenderPoint();

    // Registers the callbacks of Owner (replacing an earlier registration of it).
    void RegisterCallBack(const void* Owner, TRenderCallback Render, TFreeCallback Freed);
    void UnRegisterCallBack(const void* Owner);
    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    // Calls every render callback in registration order.
    void Render(TRenderContextInfo& rci);

private:
    struct TEntry {
        const void* Owner;
        TRenderCallback Render;
        TFreeCallback Freed;
    };
    std::vector<TEntry> FEntries;
};
