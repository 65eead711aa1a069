// A start's liveness: a lock of its own, held for the process's life.
#include "platform/process/StartLiveness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Proc {

// This start's note file: the descriptor of its token's file (-1: stores go nowhere), the
// sequence of its stores, the folder of the file, and when a store next looks whether the file
// was removed (a look costs a system call, as much as a store's write: stores look now and then).
struct TStartNote::TNoteFile {
    std::mutex Mutex;
    int Fd = -1;
    std::uint32_t Sequence = 0;
    std::filesystem::path Folder;
    std::chrono::steady_clock::time_point NextLook{};
};

namespace {

constexpr std::string_view kLive = ".live";
constexpr std::string_view kMaking = ".live.new";
// How often at most a store looks whether its file was removed.
constexpr std::chrono::milliseconds kStoreLooks{100};

std::string LiveName(std::string_view Token, std::string_view Host) {
    return std::string(Token) + "." + std::string(Host) + std::string(kLive);
}
// This machine's file of a token.
std::filesystem::path LiveFile(const std::filesystem::path& Folder, std::string_view Token) {
    return Folder / LiveName(Token, ThisMachine());
}
// The files that name a token as this machine's start: its own, then those earlier releases named
// it by (this host's name, no name).
std::vector<std::filesystem::path> ThisMachinesFiles(const std::filesystem::path& Folder,
                                                     std::string_view Token);
// The name this machine's file of a token is made under before it is given its own.
std::filesystem::path MakingFile(const std::filesystem::path& Folder, std::string_view Token) {
    return Folder / ("." + std::string(Token) + "." + ThisMachine() + std::string(kMaking));
}

struct THeld {
    std::string Token;
    int Fd = -1;
    TStartNote::TNoteFile* Note = nullptr; // none where the file could not take the note's bytes
    // The held file's identity (Known once looked at): a name that leads to it leads to this start's.
    bool Known = false;
    dev_t Device = 0;
    ino_t Inode = 0;
};
// The process's tokens by folder; their descriptors stay open (and locked) until it ends. What
// did not make a token says why. Notes live as long as the process (copies may be anywhere).
std::mutex TokensMutex;
std::map<std::filesystem::path, THeld>& Tokens() {
    static auto* tokens = new std::map<std::filesystem::path, THeld>;
    return *tokens;
}
std::map<std::filesystem::path, std::string>& Failures() {
    static auto* failures = new std::map<std::filesystem::path, std::string>;
    return *failures;
}

// Around fork: no store is under way in another thread (the child's copy of a note's mutex is
// free), and a child made by fork is a process of its own: it lets go of its copies of the
// parent's descriptors (the parent keeps its locks), stores through notes it copied go nowhere,
// and it takes tokens of its own.
void BeforeFork() {
    TokensMutex.lock();
    for (auto& [folder, held] : Tokens())
        if (held.Note) held.Note->Mutex.lock();
}
void AfterForkInParent() {
    for (auto& [folder, held] : Tokens())
        if (held.Note) held.Note->Mutex.unlock();
    TokensMutex.unlock();
}
void AfterForkInChild() {
    for (auto& [folder, held] : Tokens()) {
        if (held.Note) {
            held.Note->Fd = -1;
            held.Note->Mutex.unlock();
        }
        close(held.Fd);
    }
    Tokens().clear();
    Failures().clear();
    TokensMutex.unlock();
}

bool WriteAt(int Fd, const void* Bytes, std::size_t Size, off_t At) {
    const char* from = static_cast<const char*>(Bytes);
    while (Size > 0) {
        const ssize_t n = pwrite(Fd, from, Size, At);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        Size -= static_cast<std::size_t>(n);
        At += n;
    }
    return true;
}

bool ReadAt(int Fd, void* Bytes, std::size_t Size, off_t At) {
    char* to = static_cast<char*>(Bytes);
    while (Size > 0) {
        const ssize_t n = pread(Fd, to, Size, At);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        Size -= static_cast<std::size_t>(n);
        At += n;
    }
    return true;
}

// The note's area of a start's file being made (Fd: its descriptor, the file still empty),
// written whole with the magic and no note: its blocks are the file's from now on. Null where the
// file system cannot take them (full, over a quota): the start then has no note.
TStartNote::TNoteFile* NewNote(int Fd, const std::filesystem::path& Folder) {
    TStartNoteArea area{};
    std::memcpy(area.Magic, kStartNoteMagic, sizeof area.Magic);
    if (!WriteAt(Fd, &area, sizeof area, 0)) return nullptr;
    auto* note = new TStartNote::TNoteFile;
    note->Fd = Fd;
    note->Folder = Folder;
    return note;
}

int OpenRegular(int FolderFd, const char* Name, int Access) {
    const int fd = openat(FolderFd, Name, Access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}
int OpenRegular(const std::filesystem::path& Path, int Access) {
    return OpenRegular(AT_FDCWD, Path.c_str(), Access);
}

int Flock(int Fd, int Operation) {
    int result;
    do result = flock(Fd, Operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Removes a file once its lock is had (LockIfFree). A token is never used again: once had, the
// start has ended for good.
bool RemoveOnceFree(const std::filesystem::path& Path) {
    const TFreeFile file = LockIfFree(AT_FDCWD, Path.c_str());
    if (file.Fd < 0) return false;
    const bool removed = unlink(Path.c_str()) == 0;
    close(file.Fd);
    return removed;
}

// Whether another host's file names the token in Folder.
bool ElsewhereNamed(const std::filesystem::path& Folder, std::string_view Token) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(Folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, Token.size(), Token) != 0) continue;
        const TStartFileName read = ReadStartFileName(name);
        if (read.Kind == TStartFileName::Live && read.Token == Token && !read.Host.empty() &&
            !IsThisMachine(read.Host))
            return true;
    }
    return false;
}

std::string FailureAt(const std::filesystem::path& Place, int Error) {
    return Place.string() + ": " + std::strerror(Error);
}

// Whether this start's file still stands under its name: the name leads to the file it holds (not
// to none, nor to a file put in its place). Where the name cannot be looked at, it is taken for
// standing: nothing there to make again.
bool StillInPlace(const std::filesystem::path& Folder, THeld& Held) {
    if (!Held.Known) {
        struct stat held {};
        if (fstat(Held.Fd, &held) != 0) return true;
        Held = THeld{Held.Token, Held.Fd, Held.Note, true, held.st_dev, held.st_ino};
    }
    struct stat named {};
    if (lstat(LiveFile(Folder, Held.Token).c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
    return named.st_dev == Held.Device && named.st_ino == Held.Inode;
}

// The note's area of the file a start's file is made again from, written whole into the new one
// (the note's mutex held); where the old one is no note's (a store went nowhere), an area without
// a note. False where the new file cannot take it.
bool CopyNote(const TStartNote::TNoteFile& Note, int From, int To) {
    TStartNoteArea area{};
    if (Note.Fd < 0 || !ReadAt(From, &area, sizeof area, 0)) {
        area = TStartNoteArea{};
        std::memcpy(area.Magic, kStartNoteMagic, sizeof area.Magic);
        area.Sequence = Note.Sequence;
    }
    return WriteAt(To, &area, sizeof area, 0);
}

// This start's file made again under its token (TokensMutex held), as it was made first: locked
// under its first name, the note copied into it (stores wait meanwhile), then given its name, in
// place of whatever has it now; the old descriptor is closed after, so that the token is locked
// throughout. False where it cannot be made: the start keeps the file it holds.
bool MakeAgain(const std::filesystem::path& Folder, THeld& Held) {
    // A cleaner may have taken the folder too; not the one above it (where that went as well, the
    // whole place is gone, and nothing is made there again).
    mkdir(Folder.c_str(), 0777);
    const std::filesystem::path file = LiveFile(Folder, Held.Token);
    const std::filesystem::path making = MakingFile(Folder, Held.Token);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The first name of this start's token is its own: left by an attempt cut short.
            if (errno == EEXIST && unlink(making.c_str()) == 0) continue;
            return false;
        }
        // Not had: another start is removing it for the first name of a dead start's.
        if (Flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        bool named = false;
        int namingError = 0;
        {
            std::unique_lock<std::mutex> storing;
            if (Held.Note) storing = std::unique_lock(Held.Note->Mutex);
            const bool noted = Held.Note && CopyNote(*Held.Note, Held.Fd, fd);
            named = rename(making.c_str(), file.c_str()) == 0;
            namingError = errno;
            // Where the new file cannot take the note (a full file system), stores go nowhere.
            if (named && Held.Note) Held.Note->Fd = noted ? fd : -1;
        }
        if (!named) {
            unlink(making.c_str());
            close(fd);
            if (namingError == ENOENT) continue; // taken for a dead start's before it was locked
            return false;
        }
        close(Held.Fd);
        Held.Fd = fd;
        Held.Known = false;
        return true;
    }
    return false;
}

// This start's file in Folder, made again where it no longer stands (TokensMutex held).
void Keep(const std::filesystem::path& Folder, THeld& Held) {
    if (!StillInPlace(Folder, Held)) MakeAgain(Folder, Held);
}

} // namespace

TFreeFile LockIfFree(int FolderFd, const char* Name) {
    int fd = OpenRegular(FolderFd, Name, O_RDWR);
    const bool writable = fd >= 0;
    if (fd < 0) fd = OpenRegular(FolderFd, Name, O_RDONLY);
    if (fd < 0) return {-1, errno};
    int locked = Flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB);
    if (locked != 0 && writable && errno == EBADF) locked = Flock(fd, LOCK_SH | LOCK_NB);
    if (locked == 0) return {fd, 0};
    const int error = errno;
    close(fd);
    return {-1, error};
}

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

namespace {
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == ':' || c == '-';
}
// The host name as a file's name holds it.
std::string HostToken(std::string_view Name) {
    std::string token(Name.substr(0, 64));
    for (char& c : token)
        if (!IsNameChar(c)) c = '_';
    return token.empty() ? std::string("unknown") : token;
}
const std::string& RawHostName() {
    static const std::string host = [] {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
        return std::string(name);
    }();
    return host;
}
// The machine id a file holds: 32 lowercase hex digits and a line break at most; else empty.
std::string MachineIdIn(const std::filesystem::path& File) {
    const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    char bytes[40] = {};
    const ssize_t n = read(fd, bytes, sizeof bytes);
    close(fd);
    std::string_view id(bytes, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!id.empty() && id.back() == '\n') id.remove_suffix(1);
    return IsStartToken(id) ? std::string(id) : std::string();
}
} // namespace

std::string MachineIdentity(const std::vector<std::filesystem::path>& IdFiles, std::string_view HostName) {
    for (const std::filesystem::path& file : IdFiles)
        if (std::string id = MachineIdIn(file); !id.empty()) return id;
    return HostToken(HostName);
}

const std::string& ThisMachine() {
    static const std::string machine =
        MachineIdentity({"/etc/machine-id", "/var/lib/dbus/machine-id"}, RawHostName());
    return machine;
}

const std::string& ThisMachinesHostName() {
    static const std::string host = HostToken(RawHostName());
    return host;
}

namespace {
std::vector<std::filesystem::path> ThisMachinesFiles(const std::filesystem::path& Folder,
                                                     std::string_view Token) {
    std::vector<std::filesystem::path> files{LiveFile(Folder, Token)};
    if (const std::string& host = ThisMachinesHostName(); host != ThisMachine())
        files.push_back(Folder / LiveName(Token, host));
    files.push_back(Folder / (std::string(Token) + std::string(kLive)));
    return files;
}
} // namespace

bool IsThisMachine(std::string_view Name) {
    return Name == ThisMachine() ||
           (!RawHostName().empty() && (Name == RawHostName() || Name == HostToken(RawHostName())));
}

TStartFileName ReadStartFileName(std::string_view Name) {
    TStartFileName read;
    const bool making = !Name.empty() && Name.front() == '.';
    if (making) Name.remove_prefix(1);
    const std::string_view end = making ? kMaking : kLive;
    if (Name.size() < 32 + end.size() || Name.substr(Name.size() - end.size()) != end ||
        !IsStartToken(Name.substr(0, 32)))
        return read;
    std::string_view host = Name.substr(32, Name.size() - end.size() - 32);
    if (!host.empty()) {
        if (host.front() != '.' || host.size() < 2 || host.size() > 65) return read;
        host.remove_prefix(1);
        for (char c : host)
            if (!IsNameChar(c)) return read;
    }
    read.Kind = making ? TStartFileName::Making : TStartFileName::Live;
    read.Token = std::string(Name.substr(0, 32));
    read.Host = std::string(host);
    return read;
}

std::string ThisStartToken(const std::filesystem::path& Folder) {
    static const bool forkHandled = pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
    (void)forkHandled;
    const std::lock_guard lock(TokensMutex);
    if (auto known = Tokens().find(Folder); known != Tokens().end()) {
        Keep(known->first, known->second);
        return known->second.Token;
    }
    std::string& failure = Failures()[Folder];
    std::error_code error;
    std::filesystem::create_directories(Folder, error);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string token = NewStartToken();
        const std::filesystem::path file = LiveFile(Folder, token);
        // Locked under a name no judge looks at, then given its name: a file of that name is
        // locked from the moment it exists, so it is never taken for an ended start's. The first
        // name goes on every way out (a start that dies meanwhile leaves it locked till its end,
        // and a later start removes it).
        const std::filesystem::path making = MakingFile(Folder, token);
        const int fd = open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            failure = FailureAt(Folder, errno);
            return {};
        }
        bool named = Flock(fd, LOCK_EX | LOCK_NB) == 0;
        int namingError = errno;
        TStartNote::TNoteFile* note = named ? NewNote(fd, Folder) : nullptr;
        if (named) {
            // link never replaces a file; where the file system has no links, the name is new
            // (a random token of 128 bits).
            named = link(making.c_str(), file.c_str()) == 0 ||
                    ((errno == EPERM || errno == ENOTSUP) && rename(making.c_str(), file.c_str()) == 0);
            namingError = errno;
        }
        unlink(making.c_str());
        if (!named) {
            delete note;
            close(fd);
            // ENOENT: another start took the first name for a dead start's before it was locked.
            if (namingError == EEXIST || namingError == ENOENT) continue;
            failure = FailureAt(file, namingError);
            return {};
        }
        // The descriptor stays open: the lock lasts as long as the process.
        Tokens().emplace(Folder, THeld{token, fd, note});
        failure.clear();
        // The files of starts that have ended go (a missing file reads as ended, too), but for
        // those that hold a note: their starts' records read it first.
        RemoveEndedStarts(Folder, [](std::string_view) { return false; });
        return token;
    }
    failure = Folder.string() + ": no new name for a start's file";
    return {};
}

std::string WhyNoStartToken(const std::filesystem::path& Folder) {
    const std::lock_guard lock(TokensMutex);
    const auto known = Failures().find(Folder);
    return known != Failures().end() ? known->second : std::string();
}

TStartLiveness LivenessOf(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return TStartLiveness::Ended;
    for (const std::filesystem::path& file : ThisMachinesFiles(Folder, Token)) {
        struct stat info {};
        if (lstat(file.c_str(), &info) != 0) continue;
        const int fd = OpenRegular(file, O_RDONLY);
        if (fd < 0) return TStartLiveness::Ended;
        const bool held = Flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd); // releases the shared lock where it was had
        return held ? TStartLiveness::Running : TStartLiveness::Ended;
    }
    return ElsewhereNamed(Folder, Token) ? TStartLiveness::Elsewhere : TStartLiveness::Ended;
}

int RemoveEndedStartFile(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return 0;
    int removed = 0;
    for (const std::filesystem::path& file : ThisMachinesFiles(Folder, Token))
        removed += RemoveOnceFree(file) ? 1 : 0;
    return removed;
}

bool RemoveDeadMaking(const std::filesystem::path& Folder, const std::string& Name) {
    const TStartFileName read = ReadStartFileName(Name);
    if (read.Kind != TStartFileName::Making || (!read.Host.empty() && !IsThisMachine(read.Host)))
        return false;
    return RemoveOnceFree(Folder / Name);
}

int KeepThisStartFiles() {
    const std::lock_guard lock(TokensMutex);
    int made = 0;
    for (auto& [folder, held] : Tokens())
        if (!StillInPlace(folder, held)) made += MakeAgain(folder, held) ? 1 : 0;
    return made;
}

TStartNote ThisStartNote(const std::filesystem::path& Folder) {
    const std::lock_guard lock(TokensMutex);
    const auto known = Tokens().find(Folder);
    if (known == Tokens().end()) return TStartNote();
    Keep(known->first, known->second);
    return TStartNote(known->second.Note);
}

// The note is a sequence lock in the file: the sequence is written odd before a store and even
// after it, and a reader takes what it read only when the sequence was even and the same before
// and after. A store that fails half-way leaves it odd: no note.
namespace {
// One store (the note's mutex held).
void StoreInto(TStartNote::TNoteFile& File, std::string_view Text) {
    // Odd now, even once stored; after a store that failed half-way (odd), the next odd one.
    const std::uint32_t begun = File.Sequence + ((File.Sequence & 1) ? 2 : 1);
    const std::uint32_t done = begun + 1;
    File.Sequence = begun;
    struct {
        std::uint32_t Length;
        char Text[kStartNoteText];
    } body{static_cast<std::uint32_t>(Text.size()), {}};
    if (!Text.empty()) std::memcpy(body.Text, Text.data(), Text.size());
    static_assert(offsetof(TStartNoteArea, Length) == offsetof(TStartNoteArea, Sequence) + 4);
    if (!WriteAt(File.Fd, &begun, sizeof begun, offsetof(TStartNoteArea, Sequence)) ||
        !WriteAt(File.Fd, &body, sizeof body.Length + Text.size(), offsetof(TStartNoteArea, Length)) ||
        !WriteAt(File.Fd, &done, sizeof done, offsetof(TStartNoteArea, Sequence)))
        return;
    File.Sequence = done;
}
} // namespace

void TStartNote::Store(std::string_view Text) const {
    if (!FFile) return;
    if (Text.size() > kStartNoteText) Text = {};
    // The file removed (no name leads to it any more): it is made again, this store copied into
    // it, once the note is let go (a folder's tokens are locked before a note).
    bool removed = false;
    {
        const std::lock_guard lock(FFile->Mutex);
        if (FFile->Fd < 0) return;
        StoreInto(*FFile, Text);
        if (const auto now = std::chrono::steady_clock::now(); now >= FFile->NextLook) {
            FFile->NextLook = now + kStoreLooks;
            struct stat info {};
            removed = fstat(FFile->Fd, &info) == 0 && info.st_nlink == 0;
        }
    }
    if (removed) {
        const std::lock_guard lock(TokensMutex);
        if (auto known = Tokens().find(FFile->Folder); known != Tokens().end())
            Keep(known->first, known->second);
    }
}

std::string StartNoteOf(const std::filesystem::path& Folder, std::string_view Token) {
    if (!IsStartToken(Token)) return {};
    int fd = -1;
    for (const std::filesystem::path& file : ThisMachinesFiles(Folder, Token))
        if (fd < 0) fd = OpenRegular(file, O_RDONLY);
    if (fd < 0) return {};
    std::string text;
    // A start that runs may be storing: read again a few times. A start that ended while it
    // stored left the sequence odd: no note.
    for (int attempt = 0; attempt < 64; ++attempt) {
        TStartNoteArea area{};
        if (!ReadAt(fd, &area, sizeof area, 0) ||
            std::memcmp(area.Magic, kStartNoteMagic, sizeof area.Magic) != 0)
            break;
        if ((area.Sequence & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        std::uint32_t after = 0;
        if (!ReadAt(fd, &after, sizeof after, offsetof(TStartNoteArea, Sequence))) break;
        if (after != area.Sequence) continue;
        if (area.Length <= kStartNoteText) text.assign(area.Text, area.Length); // else no note of a start's
        break;
    }
    close(fd);
    return text;
}

} // namespace Proc
