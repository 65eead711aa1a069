// A start's liveness: a lock of its own, held for the process's life.
#include "platform/process/StartLiveness.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Proc {

namespace {

std::filesystem::path LiveFile(const std::filesystem::path& Folder, std::string_view Token) {
    return Folder / (std::string(Token) + ".live");
}

std::string NewToken() {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device seed;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        const unsigned value = seed();
        for (int k = 0; k < 8; ++k) token += digits[(value >> (4 * k)) & 15];
    }
    return token;
}

struct THeld {
    std::string Token;
    int Fd = -1;
};
// The process's tokens by folder; their descriptors stay open (and locked) until it ends.
std::mutex TokensMutex;
std::map<std::filesystem::path, THeld>& Tokens() {
    static auto* tokens = new std::map<std::filesystem::path, THeld>;
    return *tokens;
}

// A child made by fork is a process of its own: it lets go of its copies of the parent's
// descriptors (the parent keeps its locks) and takes tokens of its own.
void ForgetInChild() {
    for (auto& [folder, held] : Tokens()) close(held.Fd);
    Tokens().clear();
}

} // namespace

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
        const std::string token = NewToken();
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
        if (named) {
            // link never replaces a file; where the file system has no links, the name is new
            // (a random token of 128 bits).
            named = link(locking.c_str(), file.c_str()) == 0 ||
                    ((errno == EPERM || errno == ENOTSUP) && rename(locking.c_str(), file.c_str()) == 0);
        }
        const int namingError = errno;
        unlink(locking.c_str());
        if (!named) {
            close(fd);
            if (namingError == EEXIST) continue;
            return {};
        }
        // The descriptor stays open: the lock lasts as long as the process.
        Tokens().emplace(Folder, THeld{token, fd});
        // The files of starts that have ended go (a missing file reads as ended, too).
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

} // namespace Proc
