#pragma once
// A text as the value of one line of a line-based file: backslashes and line breaks escaped, so
// that the value never ends its line, and read back exactly.

#include <optional>
#include <string>
#include <string_view>

namespace Win {

// Text with '\' as "\\", a line feed as "\n" and a carriage return as "\r".
std::string EscapedLine(std::string_view Text);
// EscapedLine's text back; nullopt where a backslash ends the value or stands before anything
// but '\', 'n' or 'r' (no value EscapedLine wrote).
std::optional<std::string> UnescapedLine(std::string_view Line);

} // namespace Win
