#include "platform/win/FileSizeLimit.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Win {

bool IsReadableFileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size <= MaxReadFileSize;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& Bytes, std::string* Reason,
                   uint64_t Limit) {
    Bytes.clear();
    const auto refuse = [&](const std::string& why) {
        Bytes.clear();
        if (Reason) *Reason = why;
        return false;
    };
    // Opened without waiting: a pipe named like the file would block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse("cannot open " + path.string() + ": " + std::strerror(errno));
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } close{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse(path.string() + " is not a file");
    const uint64_t size = uint64_t(st.st_size);
    if (size > Limit) return refuse(path.string() + " is too large");
    Bytes.resize(size_t(size));
    // Read to the end and no further: a file that shrank or grew meanwhile is being replaced.
    for (size_t at = 0; at < Bytes.size();) {
        const ssize_t n = ::pread(fd, Bytes.data() + at, Bytes.size() - at, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return refuse(path.string() + " changed while it was read");
        at += size_t(n);
    }
    char probe;
    if (::pread(fd, &probe, 1, off_t(size)) != 0) return refuse(path.string() + " changed while it was read");
    return true;
}

} // namespace Win
