/*
 * Converts between UTF-8 and UTF-16 by decoding each sequence to one code point and encoding it
 * again with AppendUtf8 or AppendUtf16. The path helpers hand paths over as UTF-8 narrow strings
 * built on these two conversions.
 */
#include "platform/win/WideText.h"

#include <system_error>

namespace Win {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}
} // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        char32_t c;
        size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            len = 4;
        } else {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        // Gathers at most len - 1 continuation bytes, stopping at the end of the text or at the
        // first byte that is not of the form 10xxxxxx.
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (s[i + k] & 0x3F);
        const bool complete = k == len;
        const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
        if (!complete || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf16(out, kReplacement);
            // A complete but invalid sequence is skipped whole. An incomplete one is skipped only
            // up to the bad byte, which is then read again as a new lead: E2 82 41 gives U+FFFD
            // and then 'A'. Likewise, E0 80 80 decodes to 0 and is rejected as overlong.
            i += complete ? len : k;
            continue;
        }
        AppendUtf16(out, c);
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::filesystem::path PathFromWide(const std::u16string& path) {
    return std::filesystem::path(Utf16ToUtf8(path));
}

std::u16string WideFromPath(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

bool FileExists(const std::filesystem::path& path) {
    if (path.empty()) return false;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace Win
