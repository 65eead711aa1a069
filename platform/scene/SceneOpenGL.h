#pragma once
// Whether this start of the program draws scenes with OpenGL, and why not: one answer, which the
// start sets or the probe finds, and which the drawing's place, the report and the start's note
// read. Free of the window toolkit; the answer and the probe live in GLSceneViewer.cpp.

#include <functional>
#include <optional>

enum class TSceneOpenGL {
    Used,        // scenes are drawn with OpenGL
    NoContext,   // the probe in this process made no context that can draw (a display without OpenGL)
    SwitchedOff, // the engineer started the program without OpenGL (the command-line switch)
    DriverEnded, // the graphics driver ended an earlier start while it made or drew OpenGL
};

// This start's answer: the one set, or else the probe's, made once on the first ask: Used when a
// context of the scenes' format can be made, made current on an off-screen surface and has frame
// buffer objects (a GUI application must exist; without one the answer is NoContext). Where it is not Used,
// no scene viewer may enter a window: the window would fall when it is composed.
TSceneOpenGL SceneOpenGL();
// SceneOpenGL() == TSceneOpenGL::Used.
bool SceneOpenGLAvailable();
// Sets the answer instead of the probe; nullopt probes again on the next ask.
void SetSceneOpenGL(std::optional<TSceneOpenGL> Answer);

// The first uses of the drawing's OpenGL in a process after its contexts stand, each of which a
// graphics driver can fail in: the drawing's first frame in a window (its multisampled frame
// buffer, its paint, the window composed with it) and the first picture drawn off screen.
enum class TSceneFirstUse { DrawingFrame, Picture };
// Told about each first use: Begin when it starts, Painted when the drawing's own part of it is
// done (its paint, or the picture) and Done once all of it has reached the screen or the caller.
// For the drawing's frame the composition comes between Painted and Done; for a picture the two
// come together, unless its frame buffer was made ahead (PrepareScenePictureBuffer): each step of
// that, and then the picture, is told Begin and Painted, and Done comes with the picture. Done is
// called at most once per use, Begin and Painted once per step; all on the thread that uses OpenGL.
struct TSceneFirstUseWatch {
    std::function<void(TSceneFirstUse)> Begin, Painted, Done;
};
void WatchSceneFirstUses(TSceneFirstUseWatch Watch);

// Draws as the drawing does, off screen, on a context of the scenes' format: a multisampled frame
// buffer cleared and drawn into with immediate calls and vertex arrays, resolved into a frame
// buffer without samples and read back. True when the pixels came back as drawn. Needs a GUI
// application; the caller's context is current again afterwards.
bool DrawTestFrame();
