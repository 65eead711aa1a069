#pragma once
// Whether a start of the program may make OpenGL contexts (free of the window toolkit).
//
// A graphics driver that crashes while it makes a context takes the whole process down, before
// any window could say why. A start that makes contexts therefore writes a guard file first (Qt
// makes its shared context while the application object is built) and removes it once the
// probe's context stands. A guard still there at the next start tells that a start ended while
// making a context: that start asks a child process (the program itself with the probe switch)
// to make one. When the child makes its context the driver has been mended and OpenGL is used
// again; when it crashes too, the program starts without OpenGL.

#include "platform/win/Process.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The program's switches on OpenGL.
inline constexpr std::string_view kNoOpenGLSwitch = "--no-opengl";       // start without OpenGL
inline constexpr std::string_view kProbeOpenGLSwitch = "--probe-opengl"; // the child: probe, then end

struct TOpenGLSwitches {
    bool NoOpenGL = false;
    bool ProbeOpenGL = false;
};
// The switches among the program's arguments (without the program file's name).
TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments);
// Whether the argument is one of these switches (the project named on the command line is the
// first argument that is not).
bool IsOpenGLSwitch(std::string_view Argument);

// The exit codes of the probe child: its context stood, or it was refused without a crash.
inline constexpr int kProbeContextMade = 0;
inline constexpr int kProbeNoContext = 3;

// What the child process found, when one ran.
enum class TGLChildProbe {
    NotRun,
    ContextMade, // it ended with kProbeContextMade
    NoContext,   // it ended normally otherwise: the driver refuses, without a crash
    Crashed,     // a signal ended it, or it did not end in its time
    NotStarted,  // it could not be started
};

// Why a start is without OpenGL.
enum class TGLOffReason {
    None,          // OpenGL is used (the probe in this process still decides whether it can draw)
    Asked,         // the command line asked for a start without OpenGL
    DriverCrashed, // an earlier start ended while making a context, and the child could not show otherwise
};

struct TGLStartFacts {
    bool NoOpenGLSwitch = false;
    bool GuardFound = false; // a guard of an earlier start is there
    TGLChildProbe Child = TGLChildProbe::NotRun;
};

struct TGLStartPlan {
    bool UseOpenGL = true;  // this process may make contexts
    bool WriteGuard = true; // a guard is written before the first context and removed once it stands
    TGLOffReason Reason = TGLOffReason::None;
};

// Whether the facts need the child's probe before a plan: only a guard found calls for it.
bool ChildProbeNeeded(const TGLStartFacts& Facts);
// The start's plan. A guard that stays (the child crashed, or could not be started) keeps the
// start without OpenGL and is asked about again at the next start.
TGLStartPlan PlanOpenGLStart(const TGLStartFacts& Facts);
// The child's probe from how it ended.
TGLChildProbe ChildProbeFromEnd(const Win::TProgramEnd& End);

// The guard file: "OpenGLStart.guard" in the program's folder of the user's configuration
// folder. Each call reports its success; a guard that cannot be written or removed never stops
// the start (a failure goes to the failure log).
class TGLStartGuard {
public:
    explicit TGLStartGuard(std::filesystem::path File) : FFile(std::move(File)) {}
    // The guard in the given configuration folder.
    static std::filesystem::path FileIn(const std::filesystem::path& ConfigFolder);
    const std::filesystem::path& File() const { return FFile; }
    bool Present() const;
    // Writes the guard atomically (a full file or none), making its folder when missing.
    bool Write() const;
    // Removes the guard; true when it is gone.
    bool Remove() const;

private:
    std::filesystem::path FFile;
};
