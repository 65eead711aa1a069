#pragma once
// System strings: UTF-16, NUL-terminated and length-prefixed, allocated with malloc.
// The program and every shared library compile this same pair, so a string allocated
// on one side of a library boundary can be freed on the other.

#include <cstdint>
#include <string>

extern "C" {
// A new system string holding a copy of text (NUL-terminated); null for a null text.
char16_t* SysAllocString(const char16_t* text);
// A new system string of length characters copied from text (text may be null: zeros).
char16_t* SysAllocStringLen(const char16_t* text, uint32_t length);
// Frees a system string; null is ignored.
void SysFreeString(char16_t* text);
// Length in characters, read from the prefix; 0 for null.
uint32_t SysStringLen(const char16_t* text);
}

// Replaces *variable with a copy of text, freeing the old value.
void SysReAllocString(char16_t** variable, const std::u16string& text);
// The text of a system string (empty for null).
std::u16string SysStringToU16(const char16_t* text);
