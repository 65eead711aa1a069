/*
 * Parses a checksum list of SHA-256 digests and file names once, in the constructor, into a
 * name-to-digest map, a set of names whose lines disagree and a count of damaged lines, and sums
 * up the outcome as one state. Every later call only reads that kept state. ReadTrusted and
 * SealTrusted both hash the file's bytes and pass the digest to Refusal, which checks the state,
 * then contradiction, then presence, then equality. ReadTrusted keeps the bytes on the heap, while
 * SealTrusted streams them into a module image writer and seals it only after Refusal finds
 * nothing.
 */
#include "project/InstallationRecord.h"

#include "platform/win/DynamicLibrary.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/Sha256.h"
#include "platform/win/SpecialFolders.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '.' || c == '+' || c == '-';
}

// One line "<digest>  <name>" (one or more spaces, the name optionally marked binary with '*', as
// checksum tools write it); false for anything else.
bool ParseLine(std::string_view line, std::string& digest, std::string& name) {
    // A CRLF line loses its carriage return here, so the name never ends in '\r'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // 66 is the 64 digest digits, one space and at least one name character: a 65-character line
    // has no room for a name and is refused at once.
    if (line.size() < 66) return false;
    for (size_t i = 0; i < 64; ++i)
        if (!IsHexDigit(line[i])) return false;
    size_t at = 64;
    // The digest must be followed directly by a space, so a 65th hex digit or a tab marks the line
    // damaged.
    if (line[at] != ' ') return false;
    while (at < line.size() && line[at] == ' ') ++at;
    // At most one '*' is skipped, and only right after the spaces; a line whose name part is only
    // a '*' fails the next test.
    if (at < line.size() && line[at] == '*') ++at;
    if (at == line.size()) return false;
    for (size_t i = at; i < line.size(); ++i)
        if (!IsNameCharacter(line[i])) return false;
    digest.assign(line.substr(0, 64));
    // Upper-case hex digits are folded to lower case, so two lines differing only in letter case
    // carry the same digest and do not contradict each other.
    for (char& c : digest)
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    name.assign(line.substr(at));
    return true;
}

} // namespace

TInstallationRecord::TInstallationRecord(const std::filesystem::path& path) : path_(path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        // An empty path, or a stat failure with ENOENT or ENOTDIR, counts as Missing; any other
        // stat failure counts as Unreadable.
        state_ = path.empty() || errno == ENOENT || errno == ENOTDIR ? TState::Missing : TState::Unreadable;
        return;
    }
    // Judged from its size before it is opened: an oversized record costs nothing.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxInstallationRecordSize) {
        state_ = TState::TooLarge;
        return;
    }
    std::string text;
    // Paths that are not regular files skip the size test and reach this read; a failed read
    // leaves the map empty and the state Unreadable.
    if (!Win::ReadWholeFile(path, text, nullptr, kMaxInstallationRecordSize)) {
        state_ = TState::Unreadable;
        return;
    }
    std::set<std::string>& contradicted = contradicted_;
    size_t start = 0;
    // A last line without '\n' is still read, because end falls back to the text's size and start
    // then passes it, which ends the loop.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Blank lines, including a lone CR, are skipped without counting as damaged.
        if (line.empty() || line == "\r") continue;
        std::string digest, name;
        if (!ParseLine(line, digest, name)) {
            ++damaged_;
            continue;
        }
        const auto [entry, added] = digests_.emplace(name, digest);
        // emplace keeps the first digest seen, so only a differing line counts: digests A, A, B
        // under one name add one damaged line and mark the name.
        if (!added && entry->second != digest) {
            contradicted.insert(name);
            ++damaged_;
        }
    }
    // Names are erased only after every line is read, so the first digest stays for comparison and
    // a third conflicting line is still counted.
    for (const std::string& name : contradicted) digests_.erase(name);
    // A file of only damaged or contradicted lines ends as NoEntry, not Read.
    state_ = digests_.empty() ? TState::NoEntry : TState::Read;
}

TInstallationRecord TInstallationRecord::BesideProgram() {
    const std::filesystem::path folder = Win::ProgramFolder();
    // Without a program folder the path is empty, which the constructor treats as Missing without
    // touching the file system.
    return TInstallationRecord(folder.empty() ? std::filesystem::path() : folder / kInstallationRecordName);
}

std::string TInstallationRecord::Fault() const {
    return FaultCause().English();
}

TCause TInstallationRecord::FaultCause() const {
    const std::string record = path_.empty() ? std::string(kInstallationRecordName) : path_.string();
    switch (state_) {
    case TState::Read:
        return {};
    case TState::Missing:
        return TCause(CauseText::RecordMissing, {record});
    case TState::TooLarge:
        return TCause(CauseText::RecordTooLarge, {record});
    case TState::Unreadable:
        return TCause(CauseText::RecordUnreadable, {record});
    case TState::NoEntry:
        return TCause(CauseText::RecordWithoutEntry, {record});
    }
    return {};
}

std::string TInstallationRecord::Digest(const std::string& name) const {
    const auto entry = digests_.find(name);
    return entry == digests_.end() ? std::string() : entry->second;
}

TCause TInstallationRecord::Refusal(const std::filesystem::path& path, const std::string& name,
                                    const std::string& digest) const {
    TCause refused(CauseText::FileNotUsed, {path.string()});
    // Every refusal starts from the file-not-used cause and chains the specific reason with Then;
    // an unusable record refuses every file before any lookup.
    if (!Usable()) return refused.Then(FaultCause());
    const std::string expected = Digest(name);
    // Checked before the empty-digest test because contradicted names were erased from digests_,
    // so Digest returns empty for them and they would otherwise be reported as not listed.
    if (Contradicts(name)) return refused.Then(CauseText::RecordListsTwice, {path_.string(), name});
    if (expected.empty()) return refused.Then(CauseText::RecordListsNone, {path_.string(), name});
    if (digest != expected) return refused.Then(CauseText::NotTheRecordedFile, {name, path_.string()});
    return {};
}

bool TInstallationRecord::ReadTrusted(const std::filesystem::path& path, const std::string& name,
                                      std::string& Bytes, std::string* Reason, TCause* Cause) const {
    // Bytes is cleared here and again on each refusal, so a false return never leaves content for
    // the caller.
    Bytes.clear();
    const auto refuse = [&](const TCause& why) {
        Bytes.clear();
        if (Reason) *Reason = why.English();
        if (Cause) *Cause = why;
        return false;
    };
    std::string why;
    // A read failure is reported with the reader's own message plus a full stop, without the
    // file-not-used cause in front.
    if (!Win::ReadWholeFile(path, Bytes, &why)) return refuse(TCause::Verbatim(why + "."));
    // The bytes are hashed only for a usable record; otherwise Refusal returns at its first test
    // and the empty digest is never compared.
    const TCause refused = Refusal(path, name, Usable() ? Win::Sha256Hex(Bytes) : std::string());
    if (!refused.Empty()) return refuse(refused);
    return true;
}

std::unique_ptr<Win::TSealedModuleImage> TInstallationRecord::SealTrusted(const std::filesystem::path& path,
                                                                          const std::string& name,
                                                                          std::string* Reason,
                                                                          TCause* Cause) const {
    const auto refuse = [&](const TCause& why) -> std::unique_ptr<Win::TSealedModuleImage> {
        if (Reason) *Reason = why.English();
        if (Cause) *Cause = why;
        return nullptr;
    };
    std::string why;
    std::unique_ptr<Win::TModuleImageWriter> writer = Win::TModuleImageWriter::Open(name, &why);
    if (!writer) return refuse(TCause::Verbatim(why));
    // Each piece is hashed and put into the sealed memory as it comes: a library of many
    // megabytes takes no block of its size, whose release would move the allocator's threshold
    // for blocks of their own mapping above the window's buffers.
    Win::TSha256 hash;
    // held tracks whether the writer accepted every piece so far; the callback returns it as its
    // result.
    bool held = true;
    const bool read = Win::ReadFileInPieces(
        path,
        [&](std::string_view piece) {
            hash.Update(piece);
            return held = writer->Append(piece, &why);
        },
        &why);
    // The full stop is added only while the writer held, so a writer failure passes its message
    // unchanged.
    if (!read) return refuse(TCause::Verbatim(held ? why + "." : why));
    // The digest is known only after the last piece, so the whole file is already in the writer
    // when the record is consulted; a refusal returns null without sealing.
    const TCause refused = Refusal(path, name, hash.FinalHex());
    if (!refused.Empty()) return refuse(refused);
    std::unique_ptr<Win::TSealedModuleImage> image = writer->Seal(&why);
    if (!image) return refuse(TCause::Verbatim(why));
    return image;
}
