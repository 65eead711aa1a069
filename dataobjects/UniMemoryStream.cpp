#include "UniMemoryStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {
// Zeroed room added at a time beyond what a write needs: small enough that cutting the room off
// (Bytes) and adding it again costs little, large enough that a save grows a few times only.
constexpr size_t WriteRoomStep = 4096;
} // namespace

void TMemoryStream::SetSize(int64_t size) {
    const int64_t n = std::max<int64_t>(size, 0);
    Trim();
    FBytes.resize(static_cast<size_t>(n));
    FSize = n;
    FPosition = std::min(FPosition, FSize);
}

void TMemoryStream::Clear() {
    FBytes.clear();
    FBytes.shrink_to_fit();
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::Grow(int64_t end) {
    // The room past FSize is always zero: SetSize relies on it for the bytes it adds.
    const size_t need = static_cast<size_t>(end);
    if (need > FBytes.capacity()) FBytes.reserve(std::max({need, FBytes.capacity() * 2, WriteRoomStep}));
    FBytes.resize(std::min(FBytes.capacity(), std::max(need, FBytes.size() + WriteRoomStep)));
}

int64_t TMemoryStream::WriteGrowing(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // A large block at the very end is appended as it is, without zeroing room first.
    if (FPosition == Length(FBytes) && count >= LargeWrite) return Append(buffer, count);
    const int64_t end = FPosition + count;
    Grow(end);
    std::memcpy(FBytes.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    FSize = std::max(FSize, end);
    return count;
}

int64_t TMemoryStream::Append(const void* buffer, int64_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const size_t need = FBytes.size() + static_cast<size_t>(count);
    if (need > FBytes.capacity()) FBytes.reserve(std::max(need, FBytes.capacity() * 2));
    FBytes.insert(FBytes.end(), bytes, bytes + count);
    FPosition = FSize = Length(FBytes);
    return count;
}

void TMemoryStream::ReadPastEnd() {
    throw EStreamReadError("Stream read error");
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
    Trim();
    std::vector<uint8_t> bytes = std::move(FBytes);
    FBytes.clear();
    FSize = 0;
    FPosition = 0;
    return bytes;
}

void TMemoryStream::SetBytes(std::vector<uint8_t> bytes) {
    FBytes = std::move(bytes);
    FSize = Length(FBytes);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + fileName + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read file " + fileName);
    SetBytes(std::move(bytes));
}
