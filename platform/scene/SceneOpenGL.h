#pragma once
// Whether this start of the program draws scenes with OpenGL, and why not: one answer, which the
// start sets or the probe finds, and which the drawing's place, the report and the start's note
// read. Free of the window toolkit; the answer and the probe live in GLSceneViewer.cpp.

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
// no scene viewer enters a window (the drawing's place says why instead).
TSceneOpenGL SceneOpenGL();
// SceneOpenGL() == TSceneOpenGL::Used.
bool SceneOpenGLAvailable();
// Sets the answer instead of the probe; nullopt probes again on the next ask.
void SetSceneOpenGL(std::optional<TSceneOpenGL> Answer);
