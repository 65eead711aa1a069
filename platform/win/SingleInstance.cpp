/*
 * Guards against a second run per user and program file. A 64-bit FNV-1a hash of the user id and
 * the canonical program path names the lock file, and a hash of the lock path names an abstract
 * Unix socket. Acquire takes a non-blocking exclusive flock; the holder listens on the socket, and
 * a start that loses sends the come-to-front message to it. The destructor closes both
 * descriptors, which releases the lock and the socket name.
 */
#include "platform/win/SingleInstance.h"

#include "platform/win/SpecialFolders.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Win {

namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::filesystem::path DefaultRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute XDG_RUNTIME_DIR is taken; otherwise a folder such as /tmp/quelvo-1000 for
    // uid 1000 is made or reused.
    if (runtime != nullptr && *runtime == '/') return runtime;
    std::filesystem::path folder = std::filesystem::path("/tmp") / ("quelvo-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info {};
    // A folder of another user (or no folder) is not ours to put a lock into.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
    return folder;
}

// An abstract local socket address (Linux): no file, gone with the process.
socklen_t MakeAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The zero first byte of sun_path makes the address abstract. The name is cut to fit the
    // remaining bytes, and the length covers only the bytes used, since trailing zeros would count
    // as part of the name.
    const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

} // namespace

TSingleInstance::TSingleInstance(const std::filesystem::path& ProgramFile,
                                 const std::filesystem::path& RuntimeFolder) {
    std::filesystem::path program = ProgramFile.empty() ? ProgramFilePath() : ProgramFile;
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::canonical(program, ec);
    // A path that cannot be resolved is hashed as given, so a key always exists.
    if (ec) canonical = program;
    char hex[17];
    std::snprintf(
        hex, sizeof hex, "%016llx",
        static_cast<unsigned long long>(Fnv1a(std::to_string(getuid()) + '\n' + canonical.string())));
    key_ = hex;
    const std::filesystem::path folder = RuntimeFolder.empty() ? DefaultRuntimeFolder() : RuntimeFolder;
    if (!folder.empty()) lockFile_ = folder / ("QuelvoHelmquad-" + key_ + ".lock");
}

TSingleInstance::~TSingleInstance() {
    if (listenFd_ >= 0) close(listenFd_);
    if (lockFd_ >= 0) close(lockFd_); // drops the lock
}

std::string TSingleInstance::SocketName() const {
    // The lock file's path (user, program and runtime folder) names the socket, so that the
    // socket belongs to whoever holds that lock.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(lockFile_.string())));
    return "quelvo-helmquad-" + std::to_string(getuid()) + "-" + hex;
}

bool TSingleInstance::Acquire() {
    // After a successful lock a repeat call returns true at once; after a failed one lockFd_ is -1
    // and the lock is tried again.
    if (lockFd_ >= 0) return first_;
    if (lockFile_.empty()) {
        first_ = true;
        return true;
    }
    lockFd_ = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        first_ = true;
        return true;
    }
    // With LOCK_NB a lock held by another instance fails at once instead of waiting.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        first_ = false;
        SendComeToFront();
        return false;
    }
    first_ = true;
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ >= 0) {
        sockaddr_un address;
        const socklen_t length = MakeAddress(SocketName(), address);
        // When bind or listen fails the lock is still held and Acquire still returns true, but
        // ListenHandle gives -1 and TakeMessages returns false.
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listenFd_, 8) != 0) {
            close(listenFd_);
            listenFd_ = -1;
        }
    }
    return true;
}

bool TSingleInstance::SendComeToFront() const {
    sockaddr_un address;
    const socklen_t length = MakeAddress(SocketName(), address);
    // The first instance may hold the lock a moment before its socket listens.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            const size_t size = std::strlen(ComeToFrontMessage);
            const bool sent = send(fd, ComeToFrontMessage, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
            close(fd);
            return sent;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TSingleInstance::TakeMessages() {
    if (listenFd_ < 0) return false;
    bool comeToFront = false;
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // On the non-blocking socket accept4 fails once no connection is pending, which ends the
        // loop.
        if (fd < 0) break;
        // The sender writes its short message before it closes; wait for it briefly.
        timeval timeout{0, 500000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string text;
        char buffer[64];
        // Reading stops once 64 bytes or more have arrived, at the end of the stream, or at the
        // timeout; text that begins with ComeToFrontMessage counts even when more follows.
        while (text.size() < 64) {
            const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            text.append(buffer, static_cast<size_t>(count));
        }
        close(fd);
        if (text.rfind(ComeToFrontMessage, 0) == 0) comeToFront = true;
    }
    return comeToFront;
}

} // namespace Win
