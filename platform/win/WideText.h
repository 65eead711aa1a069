#pragma once
// Wide text (UTF-16) to and from the operating system's UTF-8 names and file paths.

#include <filesystem>
#include <string>

namespace Win {
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
// A file-system path from a wide path, and back.
std::filesystem::path PathFromWide(const std::u16string& path);
std::u16string WideFromPath(const std::filesystem::path& path);
// True when a regular file (after following links) exists at the path; folders do not count.
bool FileExists(const std::filesystem::path& path);
} // namespace Win
