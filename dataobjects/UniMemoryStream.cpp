#include "UniMemoryStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

void TMemoryStream::SetPosition(int64_t position) {
    FPosition = std::clamp<int64_t>(position, 0, Size());
}

void TMemoryStream::SetSize(int64_t size) {
    FBytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear() {
    FBytes.clear();
    FBytes.shrink_to_fit();
    FPosition = 0;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t n = std::clamp<int64_t>(count, 0, Remaining());
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

void TMemoryStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || count > Remaining()) throw EStreamReadError("Stream read error");
    Read(buffer, count);
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (FPosition == Size()) { // appending, the common case
        FBytes.insert(FBytes.end(), bytes, bytes + count);
        FPosition += count;
        return count;
    }
    const int64_t end = FPosition + count;
    if (end > Size()) FBytes.resize(static_cast<size_t>(end));
    std::memcpy(FBytes.data() + FPosition, bytes, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
    std::vector<uint8_t> bytes = std::move(FBytes);
    FBytes.clear();
    FPosition = 0;
    return bytes;
}

void TMemoryStream::SetBytes(std::vector<uint8_t> bytes) {
    FBytes = std::move(bytes);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + fileName + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read file " + fileName);
    SetBytes(std::move(bytes));
}
