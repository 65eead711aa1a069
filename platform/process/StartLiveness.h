#pragma once
// Whether a start of the program is still running, by construction: each start holds an
// exclusive lock on a file of its own ("<token>.live" in a folder of the user's) for its whole
// life, and the kernel releases that lock when the process ends, however it ends (a crash, a
// SIGKILL, an out-of-memory kill). Another start asks by trying the lock: no process ids, start
// times, boot ids or host names, so another PID namespace (a sandbox, a container sharing the
// home), a second installation or a pid used again change nothing. Qt-free.
//
// The file holds the start's note as well: a short text the start stores in memory (its first
// kStartNoteBytes bytes, mapped shared), which the kernel keeps in the file however the process
// ends, and which other processes read at once. Storing it makes no system call.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Proc {

enum class TStartLiveness {
    Running, // its lock is held: the start runs (this process's own token included)
    Ended,   // its lock is free, or its file is gone: the start has ended
};

// Whether a token can name a start: 32 lowercase hex digits.
bool IsStartToken(std::string_view Token);

// A new token of the kind a start is named by (32 hexadecimal digits from the system's random
// source), for what names this process where no folder holds its token.
std::string NewStartToken();

// This process's token in Folder, made on the first call for that folder and held until the
// process ends (the file is locked through a descriptor that is closed on exec, so a program the
// start runs does not keep it alive). Empty when the folder cannot hold the file (read-only,
// full, missing and not creatable): the start then cannot be told apart from an ended one there.
// The files of ended starts in the folder are removed when the token is made (RemoveEndedStarts).
std::string ThisStartToken(const std::filesystem::path& Folder);

// Whether the start of that token in Folder is running. A token that names no file, or a file
// that cannot be opened, is Ended.
TStartLiveness LivenessOf(const std::filesystem::path& Folder, std::string_view Token);

// Removes the files of ended starts in Folder (each only once its lock was had), but for those
// that hold a note (for whoever reads it to remove, by its token) and those whose tokens Keep
// returns true for (a record still naming them). Returns how many went.
template <class F> int RemoveEndedStarts(const std::filesystem::path& Folder, F&& Keep);
// Removes the file of the start of that token once it has ended, its note too.
int RemoveEndedStartFile(const std::filesystem::path& Folder, std::string_view Token);

// The note's place at the start of a start's file: the file is made at least this long.
struct TStartNoteArea {
    char Magic[8];          // kStartNoteMagic: anything else is no note
    std::uint32_t Sequence; // odd while a note is being stored
    std::uint32_t Length;   // of Text
    char Text[112];
};
inline constexpr std::size_t kStartNoteBytes = sizeof(TStartNoteArea);
inline constexpr std::size_t kStartNoteText = sizeof(TStartNoteArea::Text);
inline constexpr char kStartNoteMagic[8] = {'Q', 'n', 'o', 't', 'e', ' ', '1', '\n'};

// This start's note in a folder: stores go to its file's area, without a system call. Copies
// share the area, which stays mapped as long as the process (a child made by fork stores into
// memory of its own).
class TStartNote {
public:
    TStartNote() = default; // no note: stores go nowhere
    explicit operator bool() const { return FArea != nullptr; }
    // Text in place of the note (an empty one clears it; a text longer than kStartNoteText clears
    // it too, rather than leaving a part). Stores of several threads go one after the other; a
    // reader never takes a part of one.
    void Store(std::string_view Text) const;

private:
    friend TStartNote ThisStartNote(const std::filesystem::path& Folder);
    explicit TStartNote(TStartNoteArea* Area) : FArea(Area) {}
    TStartNoteArea* FArea = nullptr;
};

// The note of this process's start in Folder, in the file of the token ThisStartToken made there
// (none before, or where it made none).
TStartNote ThisStartNote(const std::filesystem::path& Folder);
// The note the start of that token left in Folder, running or ended: empty when there is none,
// when the file holds no note (another content, too short) or when the start was storing one as
// it ended.
std::string StartNoteOf(const std::filesystem::path& Folder, std::string_view Token);

} // namespace Proc

template <class F> int Proc::RemoveEndedStarts(const std::filesystem::path& Folder, F&& Keep) {
    std::error_code error;
    int removed = 0;
    for (std::filesystem::directory_iterator it(Folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 37 || name.compare(32, 5, ".live") != 0) continue;
        const std::string token = name.substr(0, 32);
        if (!IsStartToken(token) || !StartNoteOf(Folder, token).empty() || Keep(std::string_view(token)))
            continue;
        removed += RemoveEndedStartFile(Folder, token);
    }
    return removed;
}
