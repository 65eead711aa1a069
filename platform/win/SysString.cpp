/*
 * Allocates, measures and frees system strings as one malloc block each, holding the byte length,
 * the characters and a closing NUL. Callers only ever hold the pointer to the first character, so
 * SysFreeString and SysStringLen step back kPrefix bytes to reach the block and its length.
 * SysReAllocString and SysStringToU16 carry these strings to and from std::u16string.
 */
#include "platform/win/SysString.h"

#include <cstdlib>
#include <cstring>

namespace {
// Layout: [uint32 byte length][UTF-16 characters][NUL]; the pointer handed out is the
// first character.
constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* PrefixOf(const char16_t* text) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(const_cast<char16_t*>(text)) - kPrefix);
}
} // namespace

extern "C" char16_t* SysAllocStringLen(const char16_t* text, uint32_t length) {
    // The bound keeps the prefix, the characters and the NUL within a 32-bit byte count, so length
    // * 2 below cannot wrap; any longer length gives null.
    if (length > (UINT32_MAX - kPrefix - 2) / 2) return nullptr;
    // Example: length 3 asks for 4 + 4 * 2 = 12 bytes, stores 6 in the prefix and puts the NUL at
    // chars[3].
    auto* block = static_cast<char*>(std::malloc(kPrefix + (size_t(length) + 1) * sizeof(char16_t)));
    if (!block) return nullptr;
    const uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, kPrefix);
    auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

extern "C" char16_t* SysAllocString(const char16_t* text) {
    if (!text) return nullptr;
    uint32_t length = 0;
    while (text[length]) ++length;
    return SysAllocStringLen(text, length);
}

extern "C" void SysFreeString(char16_t* text) {
    if (text) std::free(PrefixOf(text));
}

extern "C" uint32_t SysStringLen(const char16_t* text) {
    if (!text) return 0;
    uint32_t bytes;
    // Copying the prefix out with memcpy avoids reading it through a possibly misaligned pointer;
    // a prefix of 6 gives 3 characters.
    std::memcpy(&bytes, PrefixOf(text), kPrefix);
    return bytes / sizeof(char16_t);
}

void SysReAllocString(char16_t** variable, const std::u16string& text) {
    char16_t* fresh = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    SysFreeString(*variable);
    *variable = fresh;
}

std::u16string SysStringToU16(const char16_t* text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}
