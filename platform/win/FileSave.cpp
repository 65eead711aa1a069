#include "platform/win/FileSave.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// From the kernel's process status where it is shown, else (kernels older than 4.7) by setting
// and restoring it. A save never changes the process-wide mask.
mode_t ReadProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            break;
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

bool IsTemporaryLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What the six random letters of a temporary's name follow: "." + base + ".~save-". The dot
// hides the file, the marker is no name a user gives a copy. A base so long that the name
// would pass the file-name limit is cut, at a character boundary, to fit.
std::string TemporaryStem(const std::string& base) {
    constexpr size_t kMarkerAndLetters = 1 + std::char_traits<char>::length(".~save-") + 6;
    size_t keep = std::min(base.size(), size_t(NAME_MAX) - kMarkerAndLetters);
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    return "." + base.substr(0, keep) + ".~save-";
}

// Removes the stale temporaries of target's earlier saves from its folder: names of exactly the
// form a save gives its temporary, nothing else. A temporary is stale when nobody holds its
// lock: a save holds the lock on its own temporary from creation to rename, and the lock dies
// with the process that held it. Best effort: a file that cannot be examined or removed stays.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string base = target.filename().string();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!Win::IsSaveTemporaryOf(name, base)) continue;
        const std::string path = (folder / name).string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

namespace Win {

std::string SaveTemporaryStem(const std::string& base) {
    return TemporaryStem(base);
}

mode_t ProcessUmask() {
    static const mode_t mask = ReadProcessUmask();
    return mask;
}

std::string ResolveSaveTarget(const std::string& fileName) {
    fs::path path(fileName);
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path.string();
        if (hops >= 40) {
            errno = ELOOP;
            ThrowErrno("Cannot follow the link " + fileName);
        }
        std::string link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) ThrowErrno("Cannot follow the link " + fileName);
        link.resize(size_t(n));
        const fs::path next(link);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

bool IsSaveTemporaryOf(const std::string& name, const std::string& base) {
    if (base.empty()) return false;
    const std::string stem = TemporaryStem(base);
    if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0) return false;
    return std::all_of(name.begin() + std::ptrdiff_t(stem.size()), name.end(), IsTemporaryLetter);
}

void WriteFileSafely(const std::string& fileName, std::span<const uint8_t> bytes, bool sync) {
    const fs::path target(ResolveSaveTarget(fileName));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / (TemporaryStem(target.filename().string()) + "XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) ThrowErrno("Cannot create a file in the folder");
    auto fail = [&](const char* what) {
        const std::string reason = std::string(what) + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        throw std::runtime_error(reason);
    };
    // Held until the file is renamed or removed: another save's clean-up leaves it alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail("Cannot lock the file");
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~ProcessUmask());
    if (::fchmod(fd, mode) != 0) fail("Cannot set the file mode");
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write the file");
        }
        written += size_t(n);
    }
    if (sync && ::fsync(fd) != 0) fail("Cannot write the file");
    // A second descriptor of the same open file keeps the lock until the rename, while closing
    // the first still reports a late write error before the old file is replaced.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) fail("Cannot write the file");
    if (::close(fd) != 0) {
        const std::string reason = std::string("Cannot write the file: ") + std::strerror(errno);
        ::close(lockFd);
        ::unlink(pattern.c_str());
        throw std::runtime_error(reason);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const std::string reason = std::string("Cannot replace the file: ") + std::strerror(errno);
        ::close(lockFd);
        ::unlink(pattern.c_str());
        throw std::runtime_error(reason);
    }
    ::close(lockFd);
    RemoveStaleTemporaries(target);
}

} // namespace Win
