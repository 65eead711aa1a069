#pragma once
// Whether this machine's OpenGL can draw the scenes, from what a probe of it found (free of the
// window toolkit: the probe itself is in GLSceneViewer.cpp).

#include <string_view>

// The steps of the probe, each only tried when the ones before it succeeded.
struct TGLProbe {
    bool WindowsComposed = false; // the window system composes widget windows through OpenGL
    bool ContextMade = false;     // a context of the scenes' format was made
    bool SurfaceMade = false;     // an off-screen surface for it was made
    bool MadeCurrent = false;     // the context was made current on that surface
    bool FrameBuffers = false;    // the context has frame buffer objects (the pictures are drawn into them)
};

// Whether windows on the window-system platform of that name can hold an OpenGL view: the
// platforms that draw into memory only (offscreen, minimal, the frame buffer device, VNC) cannot,
// even where they can make a context through the display.
bool PlatformComposesWithOpenGL(std::string_view Platform);

// The scenes can be drawn (the drawing's view, the report's pictures) only when every step
// succeeded: an OpenGL view on a machine that cannot make its context takes the window down with
// it when the window is composed.
bool SceneDrawable(const TGLProbe& Probe);
