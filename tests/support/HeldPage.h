#pragma once
// A page that holds the thread that first stores to it until the test releases it: the page is
// read-only (a store faults: SIGSEGV), and once a handler made it writable the store waits in the
// page fault, as a thread waits while a page is read in from a slow disk: not in a system call,
// using no processor time. Made with userfaultfd; Valid() is false where the system has none.
// Qt-free.

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

class THeldPage {
public:
    THeldPage() {
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* page = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        page_ = static_cast<char*>(page);
        fd_ = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY));
        if (fd_ < 0) fd_ = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
        if (fd_ < 0) return;
        uffdio_api api{};
        api.api = UFFD_API;
        uffdio_register registered{};
        registered.range = {reinterpret_cast<std::uint64_t>(page_), size_};
        registered.mode = UFFDIO_REGISTER_MODE_MISSING;
        valid_ = ioctl(fd_, UFFDIO_API, &api) == 0 && ioctl(fd_, UFFDIO_REGISTER, &registered) == 0;
    }
    ~THeldPage() {
        Release();
        if (fd_ >= 0) close(fd_);
        if (page_) munmap(page_, size_);
    }
    THeldPage(const THeldPage&) = delete;
    THeldPage& operator=(const THeldPage&) = delete;

    bool Valid() const { return valid_; }
    char* Page() const { return page_; }
    std::size_t Size() const { return size_; }
    // Waits until a thread is held on the page (true), at most TimeoutMs.
    bool Holds(int TimeoutMs = 60000) {
        if (!valid_) return false;
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, TimeoutMs) != 1) return false;
        uffd_msg message{};
        return read(fd_, &message, sizeof message) == static_cast<ssize_t>(sizeof message) &&
               message.event == UFFD_EVENT_PAGEFAULT;
    }
    // The held thread goes on (the page reads as zeros).
    void Release() {
        if (!valid_ || released_) return;
        uffdio_zeropage zero{};
        zero.range = {reinterpret_cast<std::uint64_t>(page_), size_};
        released_ = ioctl(fd_, UFFDIO_ZEROPAGE, &zero) == 0 || errno == EEXIST;
    }

private:
    std::size_t size_ = 0;
    char* page_ = nullptr;
    int fd_ = -1;
    bool valid_ = false, released_ = false;
};
