#pragma once
// Starting another program without a shell: the program file is executed directly with the
// arguments as given, so no text is interpreted by a command line.

#include <filesystem>
#include <string>
#include <vector>

namespace Win {

// Starts the program at an absolute path with the arguments (argv[1] ...), detached: the
// caller does not wait for it and it is not left behind as a zombie. True when the program
// was executed; false when the path is not absolute or the program could not be executed.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

} // namespace Win
