// Whether this machine's OpenGL can draw the scenes.
#include "platform/scene/GLSupport.h"

#include <algorithm>
#include <array>

// An empty name gives no view; any other name gets one unless it is in the list below, matched
// exactly and with case, so "VNC" would get a view.
bool PlatformShowsOpenGLViews(std::string_view Platform) {
    static constexpr std::array<std::string_view, 4> inMemoryOnly = {"offscreen", "minimal", "linuxfb",
                                                                     "vnc"};
    return !Platform.empty() &&
           std::find(inMemoryOnly.begin(), inMemoryOnly.end(), Platform) == inMemoryOnly.end();
}

// Every field defaults to false, so a probe whose steps were never run gives false.
bool SceneDrawable(const TGLProbe& Probe) {
    return Probe.OnADisplay && Probe.ContextMade && Probe.SurfaceMade && Probe.MadeCurrent &&
           Probe.FrameBuffers;
}
