#pragma once
// The single-instance guard: one running instance per user and program file.
//
// The first instance takes an exclusive lock (flock) on a lock file in the user's runtime
// folder and listens on a local socket; both are keyed by the user and the canonical full path
// of the program file (letter case kept), so two copies at different paths run side by side.
// A later start finds the lock taken, sends "come to front" over the socket and ends. The
// kernel drops the lock and the socket with the process, so an instance that crashed never
// blocks a start.

#include <filesystem>
#include <string>

namespace Win {

class TSingleInstance {
public:
    // The message a second start sends to the first.
    static constexpr const char* ComeToFrontMessage = "come to front\n";

    // ProgramFile: the program file (empty: the running program). RuntimeFolder: where the lock
    // file lies (empty: $XDG_RUNTIME_DIR when absolute, else a private folder under /tmp).
    explicit TSingleInstance(const std::filesystem::path& ProgramFile = {},
                             const std::filesystem::path& RuntimeFolder = {});
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True when this is the first instance: the lock is held and the socket listens. False when
    // another instance holds the lock: "come to front" has then been sent to it (when it
    // could be reached). Also true when no lock can be taken at all (no runtime folder), so
    // that a broken environment never keeps the program from starting.
    bool Acquire();
    bool IsFirst() const { return first_; }

    // The listening socket (non-blocking) of the first instance, for the caller's event loop;
    // -1 when there is none.
    int ListenHandle() const { return listenFd_; }
    // Takes every pending connection; true when one of them asked to come to front.
    bool TakeMessages();

    // The key of the program file: user id and canonical path, hashed (16 hex digits).
    const std::string& Key() const { return key_; }
    const std::filesystem::path& LockFile() const { return lockFile_; }

private:
    bool SendComeToFront() const;
    std::string SocketName() const;

    std::string key_;
    std::filesystem::path lockFile_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    bool first_ = false;
};

} // namespace Win
