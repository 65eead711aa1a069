/*
 * Opens a file once, refuses anything that is not a regular file within a size limit, and reads it
 * at offsets through that one descriptor. The whole-file and piece-by-piece readers below are
 * built on TOpenedFile. The size is fixed when the file is opened: ReadAt stays inside it, and
 * EndsAtSize checks that no byte lies past it. A file that shrank or grew while it was read is
 * therefore refused as changed.
 */
#include "platform/win/FileSizeLimit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Win {

bool IsReadableFileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // With the default limit of 256 MiB, a file of 268435456 bytes passes and one a single byte
    // larger fails, without being opened.
    return !ec && size <= MaxReadFileSize;
}

TOpenedFile::TOpenedFile(const std::filesystem::path& path, uint64_t Limit) {
    // Opened without waiting: a pipe named like the file would block the open.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        refusal_ = "cannot open " + path.string() + ": " + std::strerror(errno);
        return;
    }
    Check(path.string(), Limit);
}

TOpenedFile::TOpenedFile(int fd, uint64_t Limit) {
    // A duplicate of the caller's descriptor is kept, so the destructor leaves the caller's own
    // descriptor open. The two share one file offset, but pread never moves it.
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        refusal_ = std::string("cannot read the file: ") + std::strerror(errno);
        return;
    }
    Check("the file", Limit);
}

void TOpenedFile::Check(const std::string& name, uint64_t Limit) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        refusal_ = name + " is not a file";
    else if (uint64_t(st.st_size) > Limit)
        refusal_ = name + " is too large";
    else
        size_ = uint64_t(st.st_size);
}

TOpenedFile::~TOpenedFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TOpenedFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
    // The offset and count are checked against the size from opening before anything is read, and
    // comparing count with size_ - offset avoids the overflow that offset + count could reach. For
    // example, with size 100, offset 90 and count 20, 20 is more than 10, so the read is refused.
    if (!refusal_.empty() || offset > size_ || count > size_ - offset) return false;
    char* bytes = static_cast<char*>(buffer);
    for (size_t at = 0; at < count;) {
        const ssize_t n = ::pread(fd_, bytes + at, count - at, off_t(offset + at));
        if (n < 0 && errno == EINTR) continue;
        // A read of zero bytes means the file now ends before size_: it shrank after it was
        // opened.
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool TOpenedFile::EndsAtSize() const {
    char probe;
    // A one-byte read at size_ returns 0 only at the end of the file; a byte found there means the
    // file grew.
    return refusal_.empty() && ::pread(fd_, &probe, 1, off_t(size_)) == 0;
}

namespace {

std::string ChangedWhileRead(const std::filesystem::path& path) {
    return path.string() + " changed while it was read";
}

} // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& Bytes, std::string* Reason,
                   uint64_t Limit) {
    Bytes.clear();
    const auto refuse = [&](const std::string& why) {
        Bytes.clear();
        if (Reason) *Reason = why;
        return false;
    };
    const TOpenedFile file(path, Limit);
    if (!file.Refusal().empty()) return refuse(file.Refusal());
    Bytes.resize(size_t(file.Size()));
    // Read to the end and no further: a file that shrank or grew meanwhile is being replaced.
    if (!file.ReadAt(0, Bytes.data(), Bytes.size()) || !file.EndsAtSize())
        return refuse(ChangedWhileRead(path));
    return true;
}

bool ReadWholeFile(int fd, std::string& Bytes, uint64_t Limit) {
    const TOpenedFile file(fd, Limit);
    Bytes.resize(file.Refusal().empty() ? size_t(file.Size()) : 0);
    if (file.Refusal().empty() && file.ReadAt(0, Bytes.data(), Bytes.size()) && file.EndsAtSize())
        return true;
    Bytes.clear();
    return false;
}

bool ReadFileInPieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& Piece,
                      std::string* Reason, uint64_t Limit) {
    const auto refuse = [&](const std::string& why) {
        if (Reason) *Reason = why;
        return false;
    };
    const TOpenedFile file(path, Limit);
    if (!file.Refusal().empty()) return refuse(file.Refusal());
    const std::unique_ptr<char[]> buffer(new char[FilePieceSize]);
    // A file of 150 KiB is handed over in pieces of 64, 64 and 22 KiB. A false from Piece stops
    // the read and leaves Reason as it was.
    for (uint64_t at = 0; at < file.Size();) {
        const size_t count = size_t(std::min<uint64_t>(FilePieceSize, file.Size() - at));
        if (!file.ReadAt(at, buffer.get(), count)) return refuse(ChangedWhileRead(path));
        if (!Piece(std::string_view(buffer.get(), count))) return false;
        at += count;
    }
    if (!file.EndsAtSize()) return refuse(ChangedWhileRead(path));
    return true;
}

} // namespace Win
