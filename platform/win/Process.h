#pragma once
// Starting another program without a shell: the program file is executed directly with the
// arguments as given, so no text is interpreted by a command line.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Win {

// Starts the program at an absolute path with the arguments (argv[1] ...), detached: the
// caller does not wait for it and it is not left behind as a zombie. True when the program
// was executed; false when the path is not absolute or the program could not be executed.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// How a program run to its end ended.
struct TProgramEnd {
    enum class TKind {
        NotStarted, // the path is not absolute or the program could not be executed
        Exited,     // it returned or called exit: ExitCode holds its status
        Signalled,  // a signal ended it (a crash): Signal holds it
        TimedOut,   // it ran longer than it was given and was killed
    };
    TKind Kind = TKind::NotStarted;
    int ExitCode = 0;
    int Signal = 0;
};

// Runs the program at an absolute path with the arguments (argv[1] ...) and the caller's
// environment, and waits for its end, at most for the time given: a program still running then is
// killed and reaped. Its standard streams are the caller's.
TProgramEnd RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds timeout);

} // namespace Win
