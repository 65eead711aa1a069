// Build tool: turns a language's text file into the C++ text table of its library.
//
//   quelvo_textgen <texts.txt> <Language_xxx.cpp>
//
// Input, UTF-8: one text per line as <id><TAB><text>; lines starting with '#' and empty lines are
// ignored. In the text \r, \n and \\ stand for CR, LF and a backslash; everything else is literal.
// Any fault (malformed or duplicate id, missing tab, unknown escape, empty text, invalid UTF-8,
// control character) is reported with its line number and ends the tool with exit code 1 and no
// output file, so that the build stops.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    int32_t id;
    std::u32string text;
    int line;
};

class InputError {
public:
    InputError(int line, std::string message) : line_(line), message_(std::move(message)) {}
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    int line_;
    std::string message_;
};

// A positive decimal identifier without sign or leading zero that fits into int32.
int32_t ParseId(const std::string& field, int line) {
    if (field.empty()) throw InputError(line, "missing text identifier");
    if (field.size() > 10) throw InputError(line, "text identifier out of range: " + field);
    int64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') throw InputError(line, "malformed text identifier: \"" + field + "\"");
        value = value * 10 + (c - '0');
    }
    if (field[0] == '0') throw InputError(line, "malformed text identifier: \"" + field + "\"");
    if (value > INT32_MAX) throw InputError(line, "text identifier out of range: " + field);
    return static_cast<int32_t>(value);
}

// Strict UTF-8 decoding: no overlong forms, no surrogates, nothing above U+10FFFF.
std::u32string DecodeUtf8(const std::string& bytes, int line) {
    std::u32string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        char32_t cp;
        size_t extra;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            throw InputError(line, "invalid UTF-8");
        }
        if (i + extra >= bytes.size() && extra > 0)
            throw InputError(line, "invalid UTF-8 (truncated sequence)");
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) throw InputError(line, "invalid UTF-8");
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            throw InputError(line, "invalid UTF-8");
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Resolves the escapes \r, \n and \\; rejects raw control characters other than TAB.
std::u32string Unescape(const std::u32string& raw, int line) {
    std::u32string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char32_t c = raw[i];
        if (c == U'\\') {
            if (i + 1 == raw.size()) throw InputError(line, "backslash at the end of the text");
            const char32_t next = raw[++i];
            if (next == U'r')
                out.push_back(U'\r');
            else if (next == U'n')
                out.push_back(U'\n');
            else if (next == U'\\')
                out.push_back(U'\\');
            else
                throw InputError(line, "unknown escape sequence");
        } else if ((c < 0x20 && c != U'\t') || c == 0x7F) {
            throw InputError(line, "control character in the text (write line breaks as \\r\\n)");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<Row> ReadRows(std::istream& in) {
    std::vector<Row> rows;
    std::map<int32_t, int> seen; // id -> line of its first definition
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a file saved with CR LF ends
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) throw InputError(number, "no TAB between identifier and text");
        const int32_t id = ParseId(line.substr(0, tab), number);
        std::u32string text = Unescape(DecodeUtf8(line.substr(tab + 1), number), number);
        if (text.empty()) throw InputError(number, "empty text for identifier " + std::to_string(id));
        const auto [it, fresh] = seen.emplace(id, number);
        if (!fresh)
            throw InputError(number, "duplicate text identifier " + std::to_string(id) + " (first on line " +
                                         std::to_string(it->second) + ")");
        rows.push_back({id, std::move(text), number});
    }
    if (in.bad()) throw InputError(number, "read error");
    return rows;
}

size_t Utf16Length(const std::u32string& text) {
    size_t length = 0;
    for (char32_t c : text) length += c > 0xFFFF ? 2 : 1;
    return length;
}

// A u"" literal of the text: printable ASCII as is, the rest as escapes of fixed width.
std::string Literal(const std::u32string& text) {
    std::string out = "u\"";
    char buffer[16];
    for (char32_t c : text) {
        if (c == U'"') {
            out += "\\\"";
        } else if (c == U'\\') {
            out += "\\\\";
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c == U'?') {
            out += "\\?"; // no trigraph or digraph surprises
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    out += '"';
    return out;
}

std::string Generate(std::vector<Row> rows, const std::string& sourceName) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    std::ostringstream out;
    out << "// Generated from " << sourceName << " by quelvo_textgen. Do not edit.\n"
        << "#include \"languages/LanguageTable.h\"\n\n"
        << "namespace quelvo::languages {\n\n"
        << "const TTextEntry kTextTable[] = {\n";
    for (const Row& row : rows)
        out << "    {" << row.id << ", " << Literal(row.text) << ", " << Utf16Length(row.text) << "},\n";
    out << "};\n\n"
        << "const uint32_t kTextCount = " << rows.size() << ";\n\n"
        << "} // namespace quelvo::languages\n";
    return out.str();
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quelvo_textgen <texts.txt> <output.cpp>\n";
        return 2;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];
    std::remove(outputPath.c_str()); // a failed run must not leave an old table behind

    std::ifstream in(inputPath, std::ios::binary);
    if (!in) {
        std::cerr << inputPath << ": cannot open\n";
        return 1;
    }
    std::string generated;
    try {
        std::vector<Row> rows = ReadRows(in);
        if (rows.empty()) throw InputError(0, "no texts");
        generated = Generate(std::move(rows), BaseName(inputPath));
    } catch (const InputError& error) {
        std::cerr << inputPath << ":" << error.line() << ": error: " << error.message() << "\n";
        return 1;
    }

    const std::string temporary = outputPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << generated;
        out.flush();
        if (!out) {
            std::cerr << temporary << ": cannot write\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), outputPath.c_str()) != 0) {
        std::cerr << outputPath << ": cannot write\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
