#pragma once
// Whether this machine's OpenGL can draw the scenes, from what a probe of it found (free of the
// window toolkit: the probe itself is in GLSceneViewer.cpp).

#include <string_view>

// The steps of the probe, each only tried when the ones before it succeeded.
struct TGLProbe {
    bool OnADisplay = false;   // the window system shows its windows on a display (not only in memory)
    bool ContextMade = false;  // a context of the scenes' format was made
    bool SurfaceMade = false;  // an off-screen surface for it was made
    bool MadeCurrent = false;  // the context was made current on that surface
    bool FrameBuffers = false; // the context has frame buffer objects (the pictures are drawn into them)
};

// Whether windows on the window-system platform of that name are given an OpenGL view: the
// platforms that draw into memory only (offscreen, minimal, the frame buffer device, VNC) are not,
// even where they can make a context through the display.
bool PlatformShowsOpenGLViews(std::string_view Platform);

// The scenes can be drawn (the drawing's view, the report's pictures) only when every step
// succeeded: elsewhere the drawing's place says why instead of staying empty.
bool SceneDrawable(const TGLProbe& Probe);
