#pragma once
// The program's own calls of flock, renameat and unlinkat, as a test program sees them: every such
// call of the program's code linked into the test program comes here. Off (the default), they are
// the system's. Include in one source file of a test program only (it defines the functions).
//   Locks: as the system has them; as a file system that keeps flock as record locks has them
//   (NFS: an exclusive lock only through a descriptor open for writing); or refused (no locks).
//   KillBeforeCall: in a child process standing in for a start, the count of renameat and unlinkat
//   calls let through before the process kills itself (SIGKILL) at the next one; -1: never.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Interposed {
enum class TLocks { System, Record, Refused };
inline TLocks Locks = TLocks::System;
inline int KillBeforeCall = -1;
inline void CountCall() {
    if (KillBeforeCall == 0) raise(SIGKILL);
    if (KillBeforeCall > 0) --KillBeforeCall;
}
} // namespace Interposed

extern "C" int flock(int Fd, int Operation) {
    using Interposed::TLocks;
    if (Interposed::Locks == TLocks::Refused ||
        (Interposed::Locks == TLocks::Record && (Operation & LOCK_EX) != 0 &&
         (fcntl(Fd, F_GETFL) & O_ACCMODE) == O_RDONLY)) {
        errno = Interposed::Locks == TLocks::Refused ? ENOLCK : EBADF;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, Fd, Operation));
}

extern "C" int renameat(int FromFolder, const char* From, int ToFolder, const char* To) {
    Interposed::CountCall();
    return static_cast<int>(syscall(SYS_renameat, FromFolder, From, ToFolder, To));
}

extern "C" int unlinkat(int Folder, const char* Name, int Flags) {
    Interposed::CountCall();
    return static_cast<int>(syscall(SYS_unlinkat, Folder, Name, Flags));
}
