#pragma once
// Whether a start of the program may make OpenGL contexts (free of the window toolkit).
//
// A graphics driver that fails while it makes a context, or at the first frame drawn with one,
// takes the whole process down before any window could say why. A start that uses OpenGL
// therefore writes a guard file before its first context (Qt makes its shared context while the
// application object is built) and keeps it until the window's first frame has been composed
// through OpenGL; the drawing's first frame and the first picture drawn off screen are guarded
// the same way, and a normal end of the program removes the guard. A guard still there at the
// next start tells that a start ended inside: that start runs without OpenGL, and a child
// process (the program itself with the probe switch) makes a context and draws with it beside
// it. When the child does so without a crash the driver has been mended: the guard goes, and
// the next start uses OpenGL.
//
// A start that stalls in the driver while it makes its first context, paints the drawing's
// first frame or draws the first picture is ended by a watchdog after a limit, leaving the
// guard; a child that stalls is ended after the same limit.

#include "platform/scene/SceneOpenGL.h"
#include "platform/win/Process.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The program's switches on OpenGL.
inline constexpr std::string_view kNoOpenGLSwitch = "--no-opengl";       // start without OpenGL
inline constexpr std::string_view kProbeOpenGLSwitch = "--probe-opengl"; // the child: probe, then end
// The environment variable a start sets for its probe child: the probe switch counts only with it,
// so that the switch typed by the engineer starts the program as usual.
inline constexpr const char* kProbeMarkerVariable = "QUELVO_OPENGL_PROBE_CHILD";
// The environment variable that sets the watchdog's limit in milliseconds (tests shorten it).
inline constexpr const char* kStallLimitVariable = "QUELVO_OPENGL_STALL_LIMIT_MS";
inline constexpr std::chrono::milliseconds kDefaultStallLimit{30000};

struct TOpenGLSwitches {
    bool NoOpenGL = false;
    bool ProbeOpenGL = false;        // this process is a start's probe child
    bool ProbeSwitchIgnored = false; // the probe switch without the marker: an ordinary start
};
// The switches among the program's arguments (without the program file's name), with the probe
// marker's value (null when the variable is not set).
TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments, const char* ProbeMarker);
// Whether the argument is one of these switches (the project named on the command line is the
// first argument that is not).
bool IsOpenGLSwitch(std::string_view Argument);
// The watchdog's limit from the variable's value (null when not set): a positive number of
// milliseconds, else the default.
std::chrono::milliseconds StallLimitFrom(const char* Value);

// The exit codes of the probe child: it made its context and drew with it, or its context was
// refused without a crash. No other end of the child is its own.
inline constexpr int kProbeContextMade = 41;
inline constexpr int kProbeNoContext = 42;
// The exit code of a start that the watchdog ended.
inline constexpr int kStalledInDriver = 43;

// What the child process found.
enum class TGLChildProbe {
    ContextMade, // it ended with kProbeContextMade
    NoContext,   // it ended with kProbeNoContext: the driver refuses, without a crash
    Crashed,     // any other end: a signal, another exit code (a crash handler's), or it did not end in time
    NotStarted,  // it could not be started
};
// The child's probe from how it ended.
TGLChildProbe ChildProbeFromEnd(const Win::TProgramEnd& End);
// Whether the child's probe shows that the driver no longer ends a start: the guard goes.
bool ChildProbeClearsGuard(TGLChildProbe Probe);

struct TGLStartFacts {
    bool NoOpenGLSwitch = false;
    bool GuardFound = false; // a guard of an earlier start is there
};

struct TGLStartPlan {
    // Used: this process may make contexts (the probe in it still decides whether it can draw).
    // A start that uses OpenGL writes the guard before its first context.
    TSceneOpenGL OpenGL = TSceneOpenGL::Used;
    bool ProbeBeside = false; // a child probes the driver beside this start, for the next one
};
// The start's plan: the switch starts without OpenGL; a guard found starts without OpenGL and
// probes beside the start (the guard stays until the child clears it).
TGLStartPlan PlanOpenGLStart(const TGLStartFacts& Facts);

// The guard file, "OpenGLStart.guard" in the first of its folders where it can be written: the
// program's folder of the user's configuration folder, then of the user's cache folder and of the
// user's runtime folder. It is present when any of them holds it. A guard that cannot be written
// or removed never stops the start (a failure goes to the failure log).
class TGLStartGuard {
public:
    explicit TGLStartGuard(std::vector<std::filesystem::path> Files) : FFiles(std::move(Files)) {}
    // The guard's files in the given folders, each left out where its folder is empty.
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& ConfigFolder,
                                                      const std::filesystem::path& CacheFolder = {},
                                                      const std::filesystem::path& RuntimeFolder = {});
    // The files of this user: the configuration folder given, $XDG_CACHE_HOME (else
    // $HOME/.cache) and $XDG_RUNTIME_DIR, each only when absolute.
    static std::vector<std::filesystem::path> FilesOfThisUser(const std::filesystem::path& ConfigFolder);
    const std::vector<std::filesystem::path>& Files() const { return FFiles; }
    bool Present() const;
    // Writes the guard atomically (a full file or none) in the first folder where that works,
    // making the folder when missing; false when none could hold it.
    bool Write() const;
    // Removes the guard wherever it is; true when it is gone.
    bool Remove() const;

private:
    std::vector<std::filesystem::path> FFiles;
};

// What the guard covers at a time: the start's first contexts, the window's first frame composed
// through OpenGL, the drawing's first frame (its multisampled frame buffer, its paint, the window
// composed with it), the first picture drawn off screen. The guard is written when the first of
// them begins and removed when the last one open is done; a normal end of the program (this
// object going) removes it too.
class TGLStartSteps {
public:
    enum class TStep { Contexts, WindowComposed, DrawingFrame, Picture };
    explicit TGLStartSteps(const TGLStartGuard& Guard) : FGuard(Guard) {}
    ~TGLStartSteps();
    TGLStartSteps(const TGLStartSteps&) = delete;
    TGLStartSteps& operator=(const TGLStartSteps&) = delete;
    // Opens a step; false when it needed the guard and the guard could not be written.
    bool Begin(TStep Step);
    void End(TStep Step);
    bool Open(TStep Step) const { return FOpen[static_cast<int>(Step)]; }

private:
    bool AnyOpen() const { return FOpen[0] || FOpen[1] || FOpen[2] || FOpen[3]; }
    const TGLStartGuard& FGuard;
    bool FOpen[4] = {false, false, false, false};
};

// Ends the process when a step stays armed longer than the limit: the step's name goes to
// standard error (the failure log) and the process exits with kStalledInDriver, leaving the guard.
// The clock starts anew at each Arm; Disarm stops it. One watchdog at a time: it takes the
// process's real-time interval timer and its SIGALRM (no thread, so a start pays only for the
// timer's calls).
class TStallWatchdog {
public:
    explicit TStallWatchdog(std::chrono::milliseconds Limit);
    ~TStallWatchdog();
    TStallWatchdog(const TStallWatchdog&) = delete;
    TStallWatchdog& operator=(const TStallWatchdog&) = delete;
    // What is a text that lives as long as the program (a literal).
    void Arm(const char* What);
    void Disarm();

private:
    std::chrono::milliseconds FLimit;
};
