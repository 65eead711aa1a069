#include "dataobjects/UniMemoryStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {
// Least room taken when a stream grows: a save grows a few times only.
constexpr size_t WriteRoomStep = 4096;
} // namespace

void TMemoryStream::SetSize(int64_t size) {
    const size_t n = static_cast<size_t>(std::max<int64_t>(size, 0));
    Trim();
    const size_t kept = FBytes.size();
    FBytes.resize(n);
    // The room the vector grows by is not cleared; the bytes a size adds read as zero.
    if (n > kept) std::memset(FBytes.data() + kept, 0, n - kept);
    FSize = static_cast<int64_t>(n);
    FPosition = std::min(FPosition, FSize);
}

void TMemoryStream::Clear() {
    FBytes.clear();
    FBytes.shrink_to_fit();
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::Grow(int64_t end) {
    // The room is left as it comes: a write starts at most at the end of the contents, so every
    // byte up to its end is written, and the room past the contents is never read.
    const size_t need = static_cast<size_t>(end);
    if (need > FBytes.capacity()) {
        const size_t room = std::max({need, FBytes.capacity() * 2, WriteRoomStep});
        Trim(); // a new block takes the contents, not the room
        StreamBytesReserve(FBytes, room);
    }
    FBytes.resize(FBytes.capacity());
}

int64_t TMemoryStream::WriteGrowing(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t end = FPosition + count;
    Grow(end);
    std::memcpy(FBytes.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    FSize = std::max(FSize, end);
    return count;
}

void TMemoryStream::ReadPastEnd() {
    throw EStreamReadError("Stream read error");
}

TStreamBytes TMemoryStream::TakeBytes() {
    Trim();
    TStreamBytes bytes = std::move(FBytes);
    FBytes.clear();
    FSize = 0;
    FPosition = 0;
    return bytes;
}

void TMemoryStream::SetBytes(TStreamBytes&& bytes) {
    FBytes = std::move(bytes);
    FSize = Length(FBytes);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    // Only a regular file is opened: a pipe, a device or a folder may block the read, never end
    // it, or change something by being opened.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        throw std::runtime_error("Cannot open file " + fileName + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("Cannot open file " + fileName + ": not a regular file");
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + fileName + ": " + std::strerror(errno));
    // Judged by the file's size before anything is read: no file the store writes comes near it.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("Cannot read file " + fileName);
    if (uint64_t(size) > UniMaxFileSize)
        throw std::runtime_error("File " + fileName + " is larger than " +
                                 std::to_string(UniMaxFileSize >> 20) + " MiB");
    in.seekg(0, std::ios::beg);
    TStreamBytes bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("Cannot read file " + fileName);
    SetBytes(std::move(bytes));
}
