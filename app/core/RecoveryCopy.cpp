#include "app/core/RecoveryCopy.h"

#include "platform/process/StartLiveness.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/LineText.h"
#include "platform/win/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Recovery {
namespace {

constexpr std::string_view kMagic = "Quelvo Helmquad recovery copy";

template <class T> std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The next line of the header (without its line break); nullopt when no line break comes.
std::optional<std::string_view> NextLine(std::string_view bytes, size_t& at) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

// The value of a line "<key> <value>"; nullopt for another key.
std::optional<std::string_view> Field(std::optional<std::string_view> line, std::string_view key) {
    if (!line || line->size() < key.size() + 1 || line->substr(0, key.size()) != key ||
        (*line)[key.size()] != ' ')
        return std::nullopt;
    return line->substr(key.size() + 1);
}

bool IsCopyName(const std::string& name) {
    const std::string_view ext = CopyExtension;
    return name.size() == 32 + ext.size() && name.compare(32, ext.size(), ext) == 0 &&
           Proc::IsStartToken(std::string_view(name).substr(0, 32));
}

// The copy's name of a mark's name ("<copy>.named"); empty when it names none.
std::string MarkedCopy(const std::string& name) {
    const std::string_view ext = NamedExtension;
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return {};
    std::string copy = name.substr(0, name.size() - ext.size());
    return IsCopyName(copy) ? copy : std::string();
}

bool IsHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "file <0|1> <size> <time ns> <digest or ->"
std::string FileLine(const TFileState& state) {
    return std::string(state.Exists ? "1" : "0") + ' ' + std::to_string(state.Size) + ' ' +
           std::to_string(state.ModifiedNs) + ' ' + (state.Digest.empty() ? std::string("-") : state.Digest);
}

std::optional<TFileState> ReadFileLine(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t at = 0; at <= text.size();) {
        const size_t space = std::min(text.find(' ', at), text.size());
        parts.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (parts.size() != 4 || (parts[0] != "0" && parts[0] != "1")) return std::nullopt;
    TFileState state;
    state.Exists = parts[0] == "1";
    const auto size = Number<uint64_t>(parts[1]);
    const auto time = Number<int64_t>(parts[2]);
    if (!size || !time) return std::nullopt;
    state.Size = *size;
    state.ModifiedNs = *time;
    if (parts[3] != "-") {
        if (!IsHexDigest(parts[3])) return std::nullopt;
        state.Digest = std::string(parts[3]);
    }
    if (state.Exists == state.Digest.empty()) return std::nullopt;
    return state;
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += size_t(put);
    }
    return true;
}

// Whether the name in the folder still names the file behind fd.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat named {
    }, held{};
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Opens a copy of the folder by name and locks it, when no other start holds it and it is a
// regular file of this user still under that name.
// The copy of that name in the folder, locked as a copy no start holds (Proc::LockIfFree: through a
// descriptor open for writing, so that a network file system grants it too). Empty where it was
// not had: error says why (EWOULDBLOCK: a start holds it).
THandle LockedCopy(int folder, const std::string& name, int& error) {
    const Proc::TFreeFile file = Proc::LockIfFree(folder, name.c_str());
    THandle fd(file.Fd);
    error = file.Error;
    struct stat info {};
    if (fd && (fstat(fd.Fd(), &info) != 0 || info.st_uid != getuid())) error = EPERM;
    // Renamed or removed meanwhile (a start took it over and wrote its own): no longer this copy.
    else if (fd && !StillNamed(folder, name, fd.Fd()))
        error = EWOULDBLOCK;
    else
        return fd;
    return {};
}

// The token of a file a write of a copy leaves under its first name (".<token>.writing"); empty
// when the name is none of them.
std::string WritingToken(std::string_view name) {
    constexpr std::string_view ext = ".writing";
    if (name.size() != 1 + 32 + ext.size() || name.front() != '.' || name.substr(33) != ext) return {};
    const std::string_view token = name.substr(1, 32);
    return Proc::IsStartToken(token) ? std::string(token) : std::string();
}

// "took <token> <token> …", or "took -" for none.
std::string TookLine(const std::vector<std::string>& took) {
    std::string line = "took";
    for (const std::string& token : took) line += ' ' + token;
    return took.empty() ? line + " -" : line;
}

std::optional<std::vector<std::string>> ReadTookLine(std::string_view text) {
    std::vector<std::string> took;
    if (text == "-") return took;
    for (size_t at = 0; at <= text.size();) {
        const size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view token = text.substr(at, space - at);
        if (!Proc::IsStartToken(token)) return std::nullopt;
        took.emplace_back(token);
        at = space + 1;
    }
    return took;
}

} // namespace

THandle& THandle::operator=(THandle&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0) close(FFd);
        FFd = other.Release();
    }
    return *this;
}

THandle::~THandle() {
    if (FFd >= 0) close(FFd);
}

TFileState StateOfFile(const std::filesystem::path& path) {
    TFileState state;
    std::string bytes;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !Win::ReadWholeFile(path, bytes)) return state;
    state.Exists = true;
    state.Size = bytes.size();
    state.ModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.Digest = Win::Sha256Hex(bytes);
    return state;
}

bool SameFile(const TFileState& noted, const TFileState& now) {
    return noted.Exists == now.Exists && noted.Digest == now.Digest;
}

TFileSince FileSince(const TFileState& noted, const TFileState& now, bool present) {
    if (!noted.Exists || SameFile(noted, now)) return TFileSince::Unchanged;
    return present ? TFileSince::Changed : TFileSince::Gone;
}

std::filesystem::path RecoveryFolder(const std::filesystem::path& programConfigFolder) {
    return programConfigFolder / "recovery";
}

std::filesystem::path StartsFolder(const std::filesystem::path& programConfigFolder) {
    return programConfigFolder / "starts";
}

std::filesystem::path CopyPath(const std::filesystem::path& recoveryFolder, std::string_view token) {
    return recoveryFolder / (std::string(token) + CopyExtension);
}

std::string EncodeCopy(const TRecoveryCopy& copy) {
    std::string out;
    out.reserve(copy.ProjectBytes.size() + 768);
    out += kMagic;
    out += '\n';
    out += "version " + std::to_string(CopyFormatVersion) + '\n';
    out += "installation " + Win::EscapedLine(copy.Installation) + '\n';
    out += "host " + Win::EscapedLine(copy.Host) + '\n';
    out += "token " + copy.Token + '\n';
    out += TookLine(copy.Took) + '\n';
    out += "project " + Win::EscapedLine(copy.ProjectPath) + '\n';
    out += "changed " + std::to_string(copy.ChangedAt) + '\n';
    out += "file " + FileLine(copy.Base) + '\n';
    out += "size " + std::to_string(copy.ProjectBytes.size()) + '\n';
    out += "digest " + Win::Sha256Hex(copy.ProjectBytes) + '\n';
    out += '\n';
    out += copy.ProjectBytes;
    return out;
}

TCopyState DecodeCopy(std::string_view bytes, TRecoveryCopy& copy,
                      const std::function<bool(std::string_view)>& projectLoads) {
    copy = TRecoveryCopy();
    size_t at = 0;
    if (NextLine(bytes, at) != std::optional<std::string_view>(kMagic)) return TCopyState::Foreign;
    const auto versionLine = Field(NextLine(bytes, at), "version");
    if (!versionLine) return TCopyState::Damaged;
    const auto version = Number<int32_t>(*versionLine);
    if (!version || *version < 1) return TCopyState::Foreign;
    const bool later = *version > CopyFormatVersion;
    // A later version's copy is read no further than its installation and host, where their
    // lines are as this version writes them.
    const auto installation = Field(NextLine(bytes, at), "installation");
    const auto installationText = installation ? Win::UnescapedLine(*installation) : std::nullopt;
    if (!installationText) return later ? TCopyState::Foreign : TCopyState::Damaged;
    copy.Installation = *installationText;
    if (*version >= 2) {
        const auto host = Field(NextLine(bytes, at), "host");
        const auto hostText = host ? Win::UnescapedLine(*host) : std::nullopt;
        if (!hostText) return later ? TCopyState::Foreign : TCopyState::Damaged;
        copy.Host = *hostText;
    }
    if (later) return TCopyState::Foreign;
    const auto token = Field(NextLine(bytes, at), "token");
    std::optional<std::vector<std::string>> took = std::vector<std::string>();
    if (*version >= 3) {
        const auto line = Field(NextLine(bytes, at), "took");
        took = line ? ReadTookLine(*line) : std::nullopt;
    }
    const auto project = Field(NextLine(bytes, at), "project");
    const auto changed = Field(NextLine(bytes, at), "changed");
    std::optional<TFileState> base = TFileState();
    if (*version >= 2) {
        const auto file = Field(NextLine(bytes, at), "file");
        base = file ? ReadFileLine(*file) : std::nullopt;
    }
    const auto size = Field(NextLine(bytes, at), "size");
    const auto digest = Field(NextLine(bytes, at), "digest");
    const auto blank = NextLine(bytes, at);
    if (!token || !took || !project || !changed || !base || !size || !digest || !blank || !blank->empty())
        return TCopyState::Damaged;
    const auto projectText = Win::UnescapedLine(*project);
    const auto changedAt = Number<int64_t>(*changed);
    const auto byteCount = Number<uint64_t>(*size);
    if (!projectText || !changedAt || !byteCount || !Proc::IsStartToken(*token)) return TCopyState::Damaged;
    // A project's file is named whole: a path that depends on the working folder names no file.
    if (!projectText->empty() && !std::filesystem::path(*projectText).is_absolute())
        return TCopyState::Damaged;
    const std::string_view projectBytes = bytes.substr(at);
    if (projectBytes.size() != *byteCount || Win::Sha256Hex(projectBytes) != *digest)
        return TCopyState::Damaged;
    copy.Token = std::string(*token);
    copy.Took = std::move(*took);
    copy.ProjectPath = *projectText;
    copy.ChangedAt = *changedAt;
    copy.Base = *base;
    if (projectLoads && !projectLoads(projectBytes)) return TCopyState::Unreadable;
    copy.ProjectBytes = std::string(projectBytes);
    return TCopyState::Valid;
}

THandle OpenFolder(const std::filesystem::path& recoveryFolder, bool create, std::string& reason) {
    reason.clear();
    if (recoveryFolder.empty()) {
        reason = "no folder";
        return {};
    }
    if (create && mkdir(recoveryFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        // Its parents made first where they are missing.
        std::error_code error;
        if (errno == ENOENT) std::filesystem::create_directories(recoveryFolder.parent_path(), error);
        if (mkdir(recoveryFolder.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = ErrnoText(errno);
            return {};
        }
    }
    THandle folder(open(recoveryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        const int error = errno;
        reason = error == ELOOP || error == ENOTDIR ? "not a folder (a link or a file in its place)"
                                                    : ErrnoText(error);
        return {};
    }
    struct stat info {};
    if (fstat(folder.Fd(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = "not a folder";
        return {};
    }
    if (info.st_uid != getuid()) {
        reason = "the folder belongs to another user";
        return {};
    }
    if ((info.st_mode & 07777) != 0700 && fchmod(folder.Fd(), 0700) != 0) {
        reason = ErrnoText(errno);
        return {};
    }
    return folder;
}

bool WriteCopy(const std::filesystem::path& recoveryFolder, const TRecoveryCopy& copy, std::string& reason,
               THandle* locked) {
    reason.clear();
    const std::string bytes = EncodeCopy(copy);
    if (bytes.size() > Win::MaxReadFileSize) {
        reason = "the copy would be larger than " + std::to_string(Win::MaxReadFileSize) + " bytes";
        return false;
    }
    const THandle folder = OpenFolder(recoveryFolder, true, reason);
    if (!folder) return false;
    const std::string name = copy.Token + CopyExtension;
    // Written under a name no search looks at, locked before its bytes go in, then renamed over
    // the copy before: the copy is whole or the one before, and locked from the moment it has its
    // name.
    const std::string writing = "." + copy.Token + ".writing";
    THandle fd(
        openat(folder.Fd(), writing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        reason = ErrnoText(errno);
        return false;
    }
    const auto fail = [&](int error) {
        reason = ErrnoText(error);
        unlinkat(folder.Fd(), writing.c_str(), 0);
        return false;
    };
    if (fchmod(fd.Fd(), 0600) != 0) return fail(errno);
    if (flock(fd.Fd(), LOCK_EX | LOCK_NB) != 0) return fail(errno);
    if (!WriteAll(fd.Fd(), bytes)) return fail(errno ? errno : ENOSPC);
    if (renameat(folder.Fd(), writing.c_str(), folder.Fd(), name.c_str()) != 0) return fail(errno);
    if (locked) *locked = std::move(fd);
    return true;
}

bool RemoveCopy(const std::filesystem::path& recoveryFolder, std::string_view token) {
    std::string reason;
    const THandle folder = OpenFolder(recoveryFolder, false, reason);
    if (!folder) return true;
    const std::string name = std::string(token) + CopyExtension;
    return unlinkat(folder.Fd(), name.c_str(), 0) == 0 || errno == ENOENT;
}

TCopiesFound FindCopies(const std::filesystem::path& recoveryFolder, const std::string& installation,
                        const std::function<Proc::TStartLiveness(std::string_view token)>& liveness,
                        const std::function<bool(std::string_view)>& projectLoads) {
    TCopiesFound found;
    std::string reason;
    const THandle folder = OpenFolder(recoveryFolder, false, reason);
    if (!folder) return found;
    std::vector<std::string> names, marks, writing;
    {
        const int listed = fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 0);
        DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
        if (dir == nullptr) {
            if (listed >= 0) close(listed);
            return found;
        }
        while (const dirent* entry = readdir(dir)) {
            if (IsCopyName(entry->d_name))
                names.emplace_back(entry->d_name);
            else if (!MarkedCopy(entry->d_name).empty())
                marks.emplace_back(entry->d_name);
            else if (!WritingToken(entry->d_name).empty())
                writing.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    // A mark whose copy is gone (its installation came back and took it, or it was removed).
    for (const std::string& mark : marks)
        if (!std::binary_search(names.begin(), names.end(), MarkedCopy(mark)))
            unlinkat(folder.Fd(), mark.c_str(), 0);
    // What a write of an ended start left under its first name (killed while it wrote): never a copy.
    for (const std::string& name : writing) {
        if (liveness(WritingToken(name)) != Proc::TStartLiveness::Ended) continue;
        int error = 0;
        if (const THandle held = LockedCopy(folder.Fd(), name, error);
            held && unlinkat(folder.Fd(), name.c_str(), 0) == 0)
            ++found.WritingRemoved;
    }
    // Named once: the mark made beside it says it was (where no mark can be made, it is named at
    // each start rather than never).
    const auto nameOnce = [&](const std::string& name, std::vector<std::filesystem::path>& list) {
        const std::string mark = name + NamedExtension;
        const int marked =
            openat(folder.Fd(), mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (marked >= 0) close(marked);
        if (marked >= 0 || errno != EEXIST) list.push_back(recoveryFolder / name);
    };
    // The tokens of copies whose changes a copy found here took over: the start that took them
    // ended before it removed them.
    std::vector<std::string> superseded;
    for (const std::string& name : names) {
        const std::string token = name.substr(0, 32);
        const Proc::TStartLiveness live = liveness(token);
        // A running start's copy is that start's: not read, whatever it holds.
        if (live == Proc::TStartLiveness::Running) continue;
        // Another machine's start: not this start's to judge.
        if (live == Proc::TStartLiveness::Elsewhere) {
            nameOnce(name, found.OtherMachine);
            continue;
        }
        int lockError = 0;
        THandle lock = LockedCopy(folder.Fd(), name, lockError);
        if (!lock) {
            // Held by another start (its own, or one it offers): not read either.
            if (lockError != EWOULDBLOCK && lockError != ENOENT)
                found.NotRead.push_back({recoveryFolder / name, ErrnoText(lockError)});
            continue;
        }
        std::string bytes;
        if (!Win::ReadWholeFile(lock.Fd(), bytes)) {
            found.NotRead.push_back({recoveryFolder / name, ErrnoText(errno ? errno : EIO)});
            continue;
        }
        TRecoveryCopy copy;
        const TCopyState state = DecodeCopy(bytes, copy, projectLoads);
        if (!copy.Host.empty() && !Proc::IsThisMachine(copy.Host)) {
            nameOnce(name, found.OtherMachine);
            continue;
        }
        const bool ours = copy.Installation == installation;
        std::error_code error;
        const bool gone = !ours && !copy.Installation.empty() &&
                          std::filesystem::path(copy.Installation).is_absolute() &&
                          !std::filesystem::exists(copy.Installation, error) && !error;
        if (!ours && !gone) continue; // another installation's, which offers it itself
        if (state == TCopyState::Valid && copy.Token == token) {
            superseded.insert(superseded.end(), copy.Took.begin(), copy.Took.end());
            TFoundCopy offered;
            offered.File = recoveryFolder / name;
            if (!copy.ProjectPath.empty()) offered.FileNow = StateOfFile(copy.ProjectPath);
            // Its project's file already holds its bytes: nothing to restore.
            if (offered.FileNow.Exists && offered.FileNow.Digest == Win::Sha256Hex(copy.ProjectBytes)) {
                if (ours && unlinkat(folder.Fd(), name.c_str(), 0) == 0) ++found.StaleRemoved;
                continue;
            }
            // A name that cannot be looked at (a folder on the way refused) is there for all that
            // can be told: changed, not gone.
            std::error_code unseen;
            const bool present =
                offered.FileNow.Exists || std::filesystem::exists(copy.ProjectPath, unseen) || unseen;
            offered.ProjectFile = FileSince(copy.Base, offered.FileNow, present);
            offered.OtherInstallation = !ours;
            offered.Copy = std::move(copy);
            offered.Lock = std::move(lock);
            found.Offered.push_back(std::move(offered));
            continue;
        }
        // An installation that is no longer there left a copy this build cannot open: it stays as
        // it is (a later version may read it), named once.
        if (!ours) {
            nameOnce(name, found.NotOffered);
            continue;
        }
        // Only this installation's own copies that do not read are set aside; a copy whose
        // project this build cannot read, or of a later format, is left for the one that can.
        if (state == TCopyState::Foreign || state == TCopyState::Unreadable) continue;
        // One that cannot be renamed stays under its name: named with the reason, at each start.
        const std::string target = name + SetAsideExtension;
        if (renameat(folder.Fd(), name.c_str(), folder.Fd(), target.c_str()) == 0)
            found.SetAside.push_back({recoveryFolder / name, recoveryFolder / target});
        else
            found.NotRead.push_back({recoveryFolder / name, "damaged, not set aside: " + ErrnoText(errno)});
    }
    // A copy another one took over holds changes its successor holds: the two are one, offered once
    // (the successor); the one taken over goes.
    std::erase_if(found.Offered, [&](TFoundCopy& offered) {
        if (std::find(superseded.begin(), superseded.end(), offered.Copy.Token) == superseded.end())
            return false;
        if (RemoveFound(recoveryFolder, offered)) ++found.TakenOverRemoved;
        return true;
    });
    std::stable_sort(
        found.Offered.begin(), found.Offered.end(),
        [](const TFoundCopy& a, const TFoundCopy& b) { return a.Copy.ChangedAt > b.Copy.ChangedAt; });
    return found;
}

bool RemoveFound(const std::filesystem::path& recoveryFolder, TFoundCopy& found) {
    std::string reason;
    const THandle folder = OpenFolder(recoveryFolder, false, reason);
    if (!folder || !found.Lock) return false;
    const std::string name = found.File.filename().string();
    const bool removed =
        StillNamed(folder.Fd(), name, found.Lock.Fd()) && unlinkat(folder.Fd(), name.c_str(), 0) == 0;
    found.Lock = THandle();
    return removed;
}

TOwnCopy::TOwnCopy(std::filesystem::path folder, std::string token)
    : FFolder(std::move(folder)), FToken(std::move(token)) {}

bool TOwnCopy::Write(TRecoveryCopy copy, std::string& reason, THandle* replaced) {
    copy.Token = FToken;
    // The copies taken over go only once this one is written; a start ended in between leaves
    // both, and the next start knows them for one by these tokens.
    for (const TFoundCopy& taken : FTaken) copy.Took.push_back(taken.Copy.Token);
    THandle written;
    if (!WriteCopy(FFolder, copy, reason, &written)) return false;
    // The copy before was replaced by the rename; its descriptor is let go only now (closing the
    // last one frees its file: handed over where the caller does that elsewhere).
    if (replaced) *replaced = std::move(FOwn);
    FOwn = std::move(written);
    for (TFoundCopy& taken : FTaken) RemoveFound(FFolder, taken);
    FTaken.clear();
    return true;
}

THandle TOwnCopy::Written() const {
    return FOwn ? THandle(fcntl(FOwn.Fd(), F_DUPFD_CLOEXEC, 0)) : THandle();
}

void TOwnCopy::Remove() {
    if (!FToken.empty() && (FOwn || !FTaken.empty())) RemoveCopy(FFolder, FToken);
    FOwn = THandle();
    for (TFoundCopy& taken : FTaken) RemoveFound(FFolder, taken);
    FTaken.clear();
}

void TOwnCopy::TakeOver(TFoundCopy found) {
    FTaken.push_back(std::move(found));
}

} // namespace Recovery
