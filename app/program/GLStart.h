#pragma once
// How a start of the program decides on OpenGL (free of the window toolkit): its switches, the
// watchdog's limit and the plan from the driver record's verdict (platform/scene/GLStartGuard.h,
// which guards every call into the driver).

#include "platform/scene/GLStartGuard.h"
#include "platform/scene/SceneOpenGL.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The program's switch that starts without OpenGL.
inline constexpr std::string_view kNoOpenGLSwitch = "--no-opengl";
// A switch of earlier releases (their probe child's): ignored, so that it is not taken for a
// project to open.
inline constexpr std::string_view kProbeOpenGLSwitch = "--probe-opengl";
// The environment variable that sets the watchdog's limit in milliseconds (tests shorten it).
inline constexpr const char* kStallLimitVariable = "QUELVO_OPENGL_STALL_LIMIT_MS";
inline constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
// The exit code of a start that the watchdog ended.
inline constexpr int kStalledInDriver = TGLStartGuard::kStalledInDriver;

struct TOpenGLSwitches {
    bool NoOpenGL = false;
    bool ProbeSwitchIgnored = false; // the earlier releases' switch was given: it is ignored
};
// The switches among the program's arguments (without the program file's name).
TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments);
// Whether the argument is one of these switches (the project named on the command line is the
// first argument that is not).
bool IsOpenGLSwitch(std::string_view Argument);
// The watchdog's limit from the variable's value (null when not set): a positive number of
// milliseconds, else the default.
std::chrono::milliseconds StallLimitFrom(const char* Value);

struct TGLStartFacts {
    bool NoOpenGLSwitch = false;
    TGLDecision Decision = TGLDecision::Use;
};
// The start's plan: the switch starts without OpenGL; so does a verdict on this driver that
// stands; no verdict on this driver, or one that has expired (one guarded retry), uses OpenGL.
TSceneOpenGL PlanOpenGLStart(const TGLStartFacts& Facts);
