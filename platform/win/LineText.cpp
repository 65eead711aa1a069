/*
 * Turns a text into the value of one line and back. EscapedLine writes each backslash, line feed
 * and carriage return as a two-character escape. UnescapedLine undoes exactly these three escapes
 * and refuses any other.
 */
#include "platform/win/LineText.h"

namespace Win {

std::string EscapedLine(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> UnescapedLine(std::string_view Line) {
    std::string out;
    out.reserve(Line.size());
    for (size_t i = 0; i < Line.size(); ++i) {
        if (Line[i] != '\\') {
            out += Line[i];
            continue;
        }
        // A backslash as the last character has no escape letter behind it, so "a\" is refused.
        if (++i == Line.size()) return std::nullopt;
        switch (Line[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace Win
