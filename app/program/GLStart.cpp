// How a start of the program decides on OpenGL.
#include "app/program/GLStart.h"

#include <charconv>

TOpenGLSwitches ReadOpenGLSwitches(const std::vector<std::string>& Arguments) {
    TOpenGLSwitches switches;
    // Each argument is compared whole. A repeated switch just sets its flag again, and both
    // switches may be set.
    for (const std::string& a : Arguments) {
        if (a == kNoOpenGLSwitch) switches.NoOpenGL = true;
        if (a == kProbeOpenGLSwitch) switches.ProbeSwitchIgnored = true;
    }
    return switches;
}

bool IsOpenGLSwitch(std::string_view Argument) {
    return Argument == kNoOpenGLSwitch || Argument == kProbeOpenGLSwitch;
}

std::chrono::milliseconds StallLimitFrom(const char* Value) {
    if (!Value) return kDefaultStallLimit;
    const std::string_view text(Value);
    long long ms = 0;
    // The whole string must be a base-10 integer above zero. "5000" gives five seconds, while "",
    // "50ms", "0", "-1" or a value out of range gives the default.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (error != std::errc() || end != text.data() + text.size() || ms <= 0) return kDefaultStallLimit;
    return std::chrono::milliseconds(ms);
}

TSceneOpenGL PlanOpenGLStart(const TGLStartFacts& Facts) {
    // The switch outranks any verdict. Only Off ends in DriverEnded; any other decision uses
    // OpenGL.
    if (Facts.NoOpenGLSwitch) return TSceneOpenGL::SwitchedOff;
    return Facts.Decision == TGLDecision::Off ? TSceneOpenGL::DriverEnded : TSceneOpenGL::Used;
}
