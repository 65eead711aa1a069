/*
 * Keeps registry-style keys and values in a text hive file, one file for the machine root and one
 * for the user root. TRegistry holds only the name of the open key and two flags. Every query
 * reads the whole file again through ReadHive. Every write reads the hive, changes it in memory
 * and writes all of it through a temporary file that is renamed over the old one. Names compare
 * with only ASCII letters folded to one case, and a hive read as malformed is never written by
 * WriteHive.
 */
#include "platform/win/Registry.h"

#include "platform/win/FileSizeLimit.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WideText.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Win {

namespace {

// Type tells which of Text or DWord holds the value; the other field keeps its default.
struct THiveValue {
    std::u16string Name;
    TRegDataType Type = TRegDataType::Unknown;
    std::u16string Text;
    uint32_t DWord = 0;
};

struct THiveKey {
    std::u16string Name;
    std::vector<THiveValue> Values;
};

// Keys holds every line that parsed. Malformed is set by any line that did not parse, or by a file
// of unreadable size.
struct THive {
    std::vector<THiveKey> Keys;
    bool Malformed = false;
};

// Only a to z are folded, so non-ASCII letters such as "ä" and "Ä" stay different names.
char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The lengths must match first; "Software" and "SOFTWARE" then match letter by letter.
bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// "\A\\B\" -> "A\B": no leading, trailing or doubled separators.
std::u16string NormalizeKey(const std::u16string& key) {
    std::u16string out;
    for (char16_t c : key) {
        // A backslash is dropped at the start or right after a kept one, so "\\A" becomes "A"; a
        // single trailing one survives until the loop below.
        if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == u'\\') out.pop_back();
    return out;
}

// The search is linear and returns the first match. The pointer points into hive.Keys, so any
// later push_back to Keys can leave it dangling.
THiveKey* FindKey(THive& hive, const std::u16string& key) {
    for (auto& k : hive.Keys)
        if (SameName(k.Name, key)) return &k;
    return nullptr;
}

THiveValue* FindValue(THiveKey& key, const std::u16string& name) {
    for (auto& v : key.Values)
        if (SameName(v.Name, name)) return &v;
    return nullptr;
}

// A trailing '\r' is stripped along with blanks and tabs, so CRLF files read like LF files.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(const std::string& s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == '"') return true;
        if (c == '\\') {
            if (pos >= s.size()) return false;
            const char e = s[pos++];
            if (e == 'n')
                out += '\n';
            else if (e == 'r')
                out += '\r';
            else if (e == '\\' || e == '"')
                out += e;
            else
                return false;
        } else {
            out += c;
        }
    }
    return false;
}

// Accepts "name" = "text" or "name" = dword:hex, with blanks allowed around '='. Name is set
// before the value parses; on failure the caller drops the whole value.
bool ParseValueLine(const std::string& line, THiveValue& value) {
    size_t pos = 0;
    std::string name;
    if (!ParseQuoted(line, pos, name)) return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    value.Name = Utf8ToUtf16(name);
    if (pos < line.size() && line[pos] == '"') {
        std::string text;
        // Anything after the closing quote of the text makes the line malformed.
        if (!ParseQuoted(line, pos, text) || pos != line.size()) return false;
        value.Type = TRegDataType::String;
        value.Text = Utf8ToUtf16(text);
        return true;
    }
    const std::string prefix = "dword:";
    if (line.compare(pos, prefix.size(), prefix) != 0) return false;
    const std::string digits = line.substr(pos + prefix.size());
    // At most 8 hex digits, so the value fits in 32 bits: "ffffffff" is read, a ninth digit is
    // refused.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Each digit shifts the value left by 4 bits: "1a" gives 1 × 16 + 10 = 26.
        v = v * 16 + static_cast<uint32_t>(d);
    }
    value.Type = TRegDataType::DWord;
    value.DWord = v;
    return true;
}

THive ReadHive(const std::filesystem::path& file) {
    THive hive;
    // An empty path or a missing file gives an empty, well-formed hive, so the first write creates
    // the file.
    if (file.empty()) return hive;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return hive;
    // A hive larger than any the program writes (or no file at all: a folder, a pipe) is not
    // read; it counts as malformed, so nothing is written over it.
    if (!IsReadableFileSize(file)) {
        hive.Malformed = true;
        return hive;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return hive;
    std::string line;
    THiveKey* current = nullptr;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark is removed, and only from the first line.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        line = Trim(line);
        // Comment lines are skipped and not kept, so the next WriteHive leaves them out.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // A section without its closing ']' also drops current, so every value line after it
            // counts as malformed until the next good section.
            if (line.back() != ']') {
                hive.Malformed = true;
                current = nullptr;
                continue;
            }
            const std::u16string name = NormalizeKey(Utf8ToUtf16(line.substr(1, line.size() - 2)));
            // A section repeated later, even in another case, reopens the earlier key, and its
            // values merge into that key.
            current = FindKey(hive, name);
            if (current == nullptr) {
                hive.Keys.push_back(THiveKey{name, {}});
                current = &hive.Keys.back();
            }
            continue;
        }
        THiveValue value;
        // A value line before any section is malformed.
        if (current == nullptr || !ParseValueLine(line, value)) {
            hive.Malformed = true;
            continue;
        }
        // For a repeated value name, the last line's value wins, but the value keeps the position
        // of the first.
        if (THiveValue* existing = FindValue(*current, value.Name))
            *existing = value;
        else
            current->Values.push_back(value);
    }
    return hive;
}

// Writes the text the way ParseQuoted reads it back: UTF-8, with line breaks, backslashes and
// quotes escaped.
std::string Quote(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

// Writes keys and values in vector order. A dword is written as 8 lowercase hex digits, so 26
// becomes dword:0000001a.
bool WriteHive(const std::filesystem::path& file, const THive& hive) {
    if (file.empty() || hive.Malformed) return false;
    std::ostringstream out;
    for (const auto& key : hive.Keys) {
        out << '[' << Utf16ToUtf8(key.Name) << "]\n";
        for (const auto& v : key.Values) {
            out << Quote(v.Name) << '=';
            if (v.Type == TRegDataType::String) {
                out << Quote(v.Text);
            } else {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", v.DWord);
                out << buf;
            }
            out << '\n';
        }
    }
    std::error_code ec;
    // An error here is not checked; a parent folder that could not be made shows up as the temp
    // file failing to open.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The temp file sits beside the hive, so the rename stays on one filesystem. The process id
    // keeps two processes from writing the same temp file.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << out.str();
        f.flush();
        if (!f) {
            f.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // The rename replaces the hive in one step, so a reader sees either the old file or the new
    // one whole.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

TRegistry::TRegistry(TRootKey root) : root_(root) {}

// LocalMachine gives the machine hive; any other root gives the user hive.
std::filesystem::path TRegistry::HivePath() const {
    return root_ == TRootKey::LocalMachine ? MachineHivePath() : UserHivePath();
}

bool TRegistry::HiveDamaged() const {
    return ReadHive(HivePath()).Malformed;
}

// The name is normalized first, so "\Software\\X\" finds the key "Software\X".
bool TRegistry::KeyExists(const std::u16string& key) const {
    THive hive = ReadHive(HivePath());
    return FindKey(hive, NormalizeKey(key)) != nullptr;
}

// Any key already open is closed first, even when the new key does not exist. The file is never
// written here.
bool TRegistry::OpenKeyReadOnly(const std::u16string& key) {
    CloseKey();
    if (!KeyExists(key)) return false;
    key_ = NormalizeKey(key);
    open_ = true;
    readOnly_ = true;
    return true;
}

// An empty name is refused. A missing key is created only with CanCreate and is written at once,
// so this fails on a malformed hive or a failed write.
bool TRegistry::OpenKey(const std::u16string& key, bool CanCreate) {
    CloseKey();
    const std::u16string name = NormalizeKey(key);
    if (name.empty()) return false;
    const std::filesystem::path file = HivePath();
    THive hive = ReadHive(file);
    if (FindKey(hive, name) == nullptr) {
        if (!CanCreate) return false;
        hive.Keys.push_back(THiveKey{name, {}});
        if (!WriteHive(file, hive)) return false;
    }
    key_ = name;
    open_ = true;
    readOnly_ = false;
    return true;
}

// readOnly_ is set again, so Write refuses until a key is reopened with OpenKey.
void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = true;
    key_.clear();
}

// Reads the file again on each call, so a key removed since it was opened yields nullopt.
std::optional<TRegistry::TValue> TRegistry::Find(const std::u16string& name) const {
    if (!open_) return std::nullopt;
    THive hive = ReadHive(HivePath());
    THiveKey* key = FindKey(hive, key_);
    if (key == nullptr) return std::nullopt;
    THiveValue* v = FindValue(*key, name);
    if (v == nullptr) return std::nullopt;
    return TValue{v->Type, v->Text, v->DWord};
}

bool TRegistry::ValueExists(const std::u16string& name) const {
    return Find(name).has_value();
}

TRegDataType TRegistry::GetDataType(const std::u16string& name) const {
    const auto v = Find(name);
    return v ? v->Type : TRegDataType::Unknown;
}

std::optional<std::u16string> TRegistry::ReadString(const std::u16string& name) const {
    const auto v = Find(name);
    if (!v || v->Type != TRegDataType::String) return std::nullopt;
    return v->Text;
}

// The 32 bits are read as signed, so dword:ffffffff gives -1.
std::optional<int32_t> TRegistry::ReadInteger(const std::u16string& name) const {
    const auto v = Find(name);
    if (!v || v->Type != TRegDataType::DWord) return std::nullopt;
    return static_cast<int32_t>(v->DWord);
}

bool TRegistry::Write(const std::u16string& name, const TValue& value) {
    // An empty value name is refused, and so is a key opened read-only.
    if (!open_ || readOnly_ || name.empty()) return false;
    const std::filesystem::path file = HivePath();
    THive hive = ReadHive(file);
    THiveKey* key = FindKey(hive, key_);
    if (key == nullptr) {
        // The key vanished from the file since it was opened: create it again.
        hive.Keys.push_back(THiveKey{key_, {}});
        key = &hive.Keys.back();
    }
    THiveValue* v = FindValue(*key, name);
    if (v == nullptr) {
        // A new value goes to the end of its key and is written after the existing ones.
        key->Values.push_back(THiveValue{name, {}, {}, 0});
        v = &key->Values.back();
    }
    v->Type = value.Type;
    v->Text = value.Text;
    v->DWord = value.DWord;
    return WriteHive(file, hive);
}

bool TRegistry::WriteString(const std::u16string& name, const std::u16string& value) {
    return Write(name, TValue{TRegDataType::String, value, 0});
}

// A negative value is stored as two's complement: -1 becomes dword:ffffffff.
bool TRegistry::WriteInteger(const std::u16string& name, int32_t value) {
    return Write(name, TValue{TRegDataType::DWord, {}, static_cast<uint32_t>(value)});
}

} // namespace Win
