#pragma once
// Conversions between the store's 8-bit texts (Windows-1252), UTF-8 (file names and the
// operating system's account names) and wide text (UTF-16).

#include <string>

namespace ProjectText {
// Windows-1252 bytes to UTF-16; the five undefined bytes map to the C1 code points.
std::u16string AnsiToWide(const std::string& text);
// UTF-16 to Windows-1252; characters without a Windows-1252 byte become '?'.
std::string WideToAnsi(const std::u16string& text);
// UTF-8 to UTF-16 and back: the program's one conversion (Win::Utf8ToUtf16, Win::Utf16ToUtf8;
// malformed UTF-8 and unpaired surrogates become U+FFFD), under the project model's names.
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
} // namespace ProjectText
