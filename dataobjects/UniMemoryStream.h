#pragma once
// In-memory byte stream with a read/write position: the container every save and load of
// the store builds in, and the stream the calculation exchange hands across.
//
// The store writes and reads its blocks field by field, so the small reads and writes are
// inline: a write copies into room the stream already has (growing it in steps, never byte by
// byte) and a read copies out after one bounds check.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by TMemoryStream::ReadBuffer when fewer bytes remain than asked for.
class EStreamReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fields stored into and taken from a block of bytes in stream order (little-endian, unaligned),
// for the fixed parts of records read or written as one block.
template <class T> void UniPutField(uint8_t*& at, T value) {
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}
template <class T> void UniTakeField(const uint8_t*& at, T& value) {
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
}

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)), FSize(Length(FBytes)) {}

    int64_t Size() const { return FSize; }
    int64_t Position() const { return FPosition; }
    // Sets the position; clamped to 0 .. Size().
    void SetPosition(int64_t position) { FPosition = std::clamp<int64_t>(position, 0, FSize); }
    void Rewind() { FPosition = 0; }
    // Bytes between the position and the end.
    int64_t Remaining() const { return FSize - FPosition; }
    // Resizes the contents (new bytes are 0); the position is kept inside the new size.
    void SetSize(int64_t size);
    // Reserves capacity for n bytes without changing the size.
    void Reserve(int64_t n) { FBytes.reserve(static_cast<size_t>(std::max<int64_t>(n, 0))); }
    // Empties the stream and sets the position to 0.
    void Clear();

    // Reads up to count bytes at the position and answers how many were read.
    [[gnu::always_inline]] int64_t Read(void* buffer, int64_t count) {
        const int64_t n = std::clamp<int64_t>(count, 0, Remaining());
        if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
        FPosition += n;
        return n;
    }
    // Reads exactly count bytes or raises EStreamReadError (position unchanged then).
    [[gnu::always_inline]] void ReadBuffer(void* buffer, int64_t count) {
        if (count < 0 || count > Remaining()) ReadPastEnd();
        if (count > 0) std::memcpy(buffer, FBytes.data() + FPosition, static_cast<size_t>(count));
        FPosition += count;
    }
    // Writes count bytes at the position, growing the stream; answers count. A write into room
    // the stream has is inline (a fixed-size field becomes a plain copy).
    [[gnu::always_inline]] int64_t Write(const void* buffer, int64_t count) {
        const int64_t end = FPosition + count;
        if (count <= 0 || end > Length(FBytes)) return WriteGrowing(buffer, count);
        std::memcpy(FBytes.data() + FPosition, buffer, static_cast<size_t>(count));
        FPosition = end;
        FSize = std::max(FSize, end);
        return count;
    }

    // Room for count (> 0) bytes at the position, which moves past them, growing the stream as
    // Write does: the caller fills every byte of it. Fields stored straight into the stream need no
    // block assembled first and copied.
    [[gnu::always_inline]] uint8_t* Claim(int64_t count) {
        const int64_t end = FPosition + count;
        if (end > Length(FBytes)) Grow(end);
        uint8_t* at = FBytes.data() + FPosition;
        FPosition = end;
        FSize = std::max(FSize, end);
        return at;
    }

    const uint8_t* Memory() const { return FBytes.data(); }
    uint8_t* Memory() { return FBytes.data(); }
    const std::vector<uint8_t>& Bytes() const {
        Trim();
        return FBytes;
    }
    // Hands the contents over and leaves the stream empty.
    std::vector<uint8_t> TakeBytes();
    // Replaces the contents; the position becomes 0.
    void SetBytes(std::vector<uint8_t> bytes);

    // Whole-file helpers; they raise std::runtime_error with the system's reason on failure.
    void LoadFromFile(const std::string& fileName);

private:
    // The contents are FBytes[0, FSize); past FSize the vector may hold zeroed room for the
    // next writes, which Bytes and TakeBytes cut off.
    mutable std::vector<uint8_t> FBytes;
    int64_t FSize = 0;
    int64_t FPosition = 0;

    static int64_t Length(const std::vector<uint8_t>& bytes) { return static_cast<int64_t>(bytes.size()); }
    void Trim() const {
        if (Length(FBytes) != FSize) FBytes.resize(static_cast<size_t>(FSize));
    }
    // Writes of at least this many bytes at the end of the vector are appended by Append.
    static constexpr int64_t LargeWrite = 1024;
    // Makes room for the contents to reach end.
    void Grow(int64_t end);
    // Write beyond the room the stream has.
    int64_t WriteGrowing(const void* buffer, int64_t count);
    // Appends count bytes at the end of the vector (the position is there); answers count.
    int64_t Append(const void* buffer, int64_t count);
    [[noreturn]] static void ReadPastEnd();
};
