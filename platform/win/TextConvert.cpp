/*
 * Converts between Windows-1252 bytes and UTF-16 one unit at a time, using a single 32-entry table
 * for the bytes 0x80 to 0x9F. Every other byte maps to the same code point. UTF-8 conversions are
 * passed unchanged to the Win helpers.
 */
#include "platform/win/TextConvert.h"

#include "platform/win/WideText.h"

#include <array>
#include <cstdint>

namespace ProjectText {
namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252 (undefined bytes keep their C1 value).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::u16string AnsiToWide(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<uint8_t>(c);
        // Any byte outside 0x80 to 0x9F is its own code point, so 0xE9 becomes U+00E9, while byte
        // 0x85 becomes kHighTable[5].
        out.push_back(b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string WideToAnsi(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char byte = '?';
        // A character outside both plain ranges is searched for in the table, and index i gives
        // byte 0x80 + i. The table's C1 entries therefore return to their own bytes; a character
        // not in the table stays '?'.
        for (size_t i = 0; i < kHighTable.size(); ++i) {
            if (kHighTable[i] == c) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

std::u16string Utf8ToWide(const std::string& text) {
    return Win::Utf8ToUtf16(text);
}

std::string WideToUtf8(const std::u16string& text) {
    return Win::Utf16ToUtf8(text);
}

} // namespace ProjectText
