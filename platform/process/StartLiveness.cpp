// A start's liveness: a lock of its own, held for the process's life.
#include "platform/process/StartLiveness.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Proc {

namespace {

std::filesystem::path LiveFile(const std::filesystem::path& Folder, std::string_view Token) {
    return Folder / (std::string(Token) + ".live");
}

struct THeld {
    std::string Token;
    int Fd = -1;
    TStartNoteArea* Note = nullptr; // the file's note area, mapped shared (none where it could not be)
};
// The process's tokens by folder; their descriptors stay open (and locked) until it ends.
std::mutex TokensMutex;
std::map<std::filesystem::path, THeld>& Tokens() {
    static auto* tokens = new std::map<std::filesystem::path, THeld>;
    return *tokens;
}

// A child made by fork is a process of its own: it lets go of its copies of the parent's
// descriptors (the parent keeps its locks) and takes tokens of its own. The parent's note areas
// become memory of the child's own, so that a store through a note the child copied never
// changes the parent's note.
void ForgetInChild() {
    for (auto& [folder, held] : Tokens()) {
        close(held.Fd);
        if (held.Note)
            mmap(held.Note, kStartNoteBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                 -1, 0);
    }
    Tokens().clear();
}

// The note area of a start's file being made (Fd: its descriptor, the file still empty): the file
// made that long, mapped shared, with the magic and no note. Null where that fails (the start
// then has no note).
TStartNoteArea* MapNewNote(int Fd) {
    if (ftruncate(Fd, kStartNoteBytes) != 0) return nullptr;
    void* mapped = mmap(nullptr, kStartNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* area = static_cast<TStartNoteArea*>(mapped);
    std::memcpy(area->Magic, kStartNoteMagic, sizeof area->Magic);
    return area;
}

} // namespace

std::string NewStartToken() {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device seed;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        const unsigned value = seed();
        for (int k = 0; k < 8; ++k) token += digits[(value >> (4 * k)) & 15];
    }
    return token;
}

bool IsStartToken(std::string_view Token) {
    if (Token.size() != 32) return false;
    for (char c : Token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string ThisStartToken(const std::filesystem::path& Folder) {
    static const bool forkHandled = pthread_atfork([] { TokensMutex.lock(); }, [] { TokensMutex.unlock(); },
                                                   [] {
                                                       TokensMutex.unlock();
                                                       ForgetInChild();
                                                   }) == 0;
    (void)forkHandled;
    const std::lock_guard lock(TokensMutex);
    if (auto known = Tokens().find(Folder); known != Tokens().end()) return known->second.Token;
    std::error_code error;
    std::filesystem::create_directories(Folder, error);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string token = NewStartToken();
        const std::filesystem::path file = LiveFile(Folder, token);
        // Locked under a name no tidy-up looks at, then given its name: a file of that name is
        // locked from the moment it exists, so it is never taken for an ended start's.
        const std::filesystem::path locking = Folder / ("." + token + ".live.new");
        const int fd = open(locking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        bool named = flock(fd, LOCK_EX | LOCK_NB) == 0;
        TStartNoteArea* note = named ? MapNewNote(fd) : nullptr;
        if (named) {
            // link never replaces a file; where the file system has no links, the name is new
            // (a random token of 128 bits).
            named = link(locking.c_str(), file.c_str()) == 0 ||
                    ((errno == EPERM || errno == ENOTSUP) && rename(locking.c_str(), file.c_str()) == 0);
        }
        const int namingError = errno;
        unlink(locking.c_str());
        if (!named) {
            if (note) munmap(note, kStartNoteBytes);
            close(fd);
            if (namingError == EEXIST) continue;
            return {};
        }
        // The descriptor stays open: the lock lasts as long as the process.
        Tokens().emplace(Folder, THeld{token, fd, note});
        // The files of starts that have ended go (a missing file reads as ended, too), but for
        // those that hold a note: their starts' records read it first.
        RemoveEndedStarts(Folder, [](std::string_view) { return false; });
        return token;
    }
    return {};
}

TStartLiveness LivenessOf(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return TStartLiveness::Ended;
    const std::filesystem::path file = LiveFile(Folder, Token);
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return TStartLiveness::Ended;
    struct stat info {};
    TStartLiveness liveness = TStartLiveness::Ended;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        int locked;
        do locked = flock(fd, LOCK_SH | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        liveness = locked != 0 && errno == EWOULDBLOCK ? TStartLiveness::Running : TStartLiveness::Ended;
    }
    close(fd); // releases the shared lock where it was had
    return liveness;
}

int RemoveEndedStartFile(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return 0;
    const std::filesystem::path file = LiveFile(Folder, Token);
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    // Held exclusively while it goes: a start cannot be judged ended between the test and the
    // removal (a token is never used twice).
    int removed = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) removed = unlink(file.c_str()) == 0 ? 1 : 0;
    close(fd);
    return removed;
}

TStartNote ThisStartNote(const std::filesystem::path& Folder) {
    const std::lock_guard lock(TokensMutex);
    const auto known = Tokens().find(Folder);
    return known != Tokens().end() ? TStartNote(known->second.Note) : TStartNote();
}

// The note is a sequence lock in memory shared between processes: the sequence is odd while a
// store runs, and a reader takes what it copied only when the sequence was even and the same
// before and after the copy.
void TStartNote::Store(std::string_view Text) const {
    if (!FArea) return;
    if (Text.size() > kStartNoteText) Text = {};
    std::atomic_ref<std::uint32_t> sequence(FArea->Sequence);
    std::uint32_t was = sequence.load(std::memory_order_relaxed);
    for (;;) {
        if ((was & 1) != 0) { // another thread of this process stores now
            std::this_thread::yield();
            was = sequence.load(std::memory_order_relaxed);
        } else if (sequence.compare_exchange_weak(was, was + 1, std::memory_order_relaxed)) {
            break;
        }
    }
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < Text.size(); ++i)
        std::atomic_ref<char>(FArea->Text[i]).store(Text[i], std::memory_order_relaxed);
    std::atomic_ref<std::uint32_t>(FArea->Length)
        .store(static_cast<std::uint32_t>(Text.size()), std::memory_order_relaxed);
    sequence.store(was + 2, std::memory_order_release);
}

std::string StartNoteOf(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return {};
    const std::filesystem::path file = LiveFile(Folder, Token);
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= off_t(kStartNoteBytes))
        mapped = mmap(nullptr, kStartNoteBytes, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return {};
    // Only loaded from: the object is the file's, never changed through this mapping.
    auto* area = static_cast<TStartNoteArea*>(mapped);
    std::string text;
    if (std::memcmp(area->Magic, kStartNoteMagic, sizeof area->Magic) == 0) {
        std::atomic_ref<std::uint32_t> sequence(area->Sequence);
        // A start that runs may be storing: tried again a few times. A start that ended while it
        // stored left the sequence odd: no note.
        for (int attempt = 0; attempt < 64; ++attempt) {
            const std::uint32_t before = sequence.load(std::memory_order_acquire);
            if ((before & 1) != 0) {
                std::this_thread::yield();
                continue;
            }
            const std::uint32_t length =
                std::atomic_ref<std::uint32_t>(area->Length).load(std::memory_order_relaxed);
            if (length > kStartNoteText) break; // no note of a start's
            text.resize(length);
            for (std::uint32_t i = 0; i < length; ++i)
                text[i] = std::atomic_ref<char>(area->Text[i]).load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) {
                munmap(mapped, kStartNoteBytes);
                return text;
            }
        }
    }
    munmap(mapped, kStartNoteBytes);
    return {};
}

} // namespace Proc
