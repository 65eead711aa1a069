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
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/win/FileSizeLimit.h"

// Allocator of stream bytes: a resize leaves the new elements as they come (no zero-fill), since
// the stream writes its room before anything reads it; where bytes must read as zero the stream
// clears them itself. The vector copies such bytes one by one, so the stream copies its bytes
// itself as one block (StreamBytesOf, StreamBytesReserve).
template <class T> struct TUninitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TUninitAllocator<U>; };
    TUninitAllocator() = default;
    template <class U> TUninitAllocator(const TUninitAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Largest file LoadFromFile reads (256 MiB, the limit of a compressed container's contents, and
// of every file the program reads): a larger file is refused from its size, before anything is
// read.
inline constexpr uint64_t UniMaxFileSize = Win::MaxReadFileSize;

// The bytes a memory stream holds and hands over (TakeBytes, SetBytes, Bytes).
using TStreamBytes = std::vector<uint8_t, TUninitAllocator<uint8_t>>;

// A copy of bytes as stream bytes, made as one block copy.
inline TStreamBytes StreamBytesOf(std::span<const uint8_t> bytes) {
    TStreamBytes copy(bytes.size());
    if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
}

// Makes room for n bytes; a larger block takes the contents (all of bytes, which must have been
// written) in one copy.
inline void StreamBytesReserve(TStreamBytes& bytes, size_t n) {
    if (n <= bytes.capacity()) return;
    TStreamBytes grown;
    grown.reserve(n);
    grown.resize(bytes.size());
    if (!bytes.empty()) std::memcpy(grown.data(), bytes.data(), bytes.size());
    bytes.swap(grown);
}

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
    // A stream over the bytes (taken over) or over a copy of them.
    explicit TMemoryStream(TStreamBytes&& bytes) : FBytes(std::move(bytes)), FSize(Length(FBytes)) {}
    explicit TMemoryStream(const TStreamBytes& bytes) : TMemoryStream(StreamBytesOf(bytes)) {}
    explicit TMemoryStream(std::span<const uint8_t> bytes) : TMemoryStream(StreamBytesOf(bytes)) {}
    // A copy holds the contents and the position (not the room past the contents); a stream
    // moved from is left empty.
    TMemoryStream(const TMemoryStream& other)
        : FBytes(StreamBytesOf(other.Contents())), FSize(other.FSize), FPosition(other.FPosition) {}
    TMemoryStream(TMemoryStream&& other) noexcept
        : FBytes(std::move(other.FBytes)), FSize(std::exchange(other.FSize, 0)),
          FPosition(std::exchange(other.FPosition, 0)) {}
    TMemoryStream& operator=(const TMemoryStream& other) {
        if (this != &other) *this = TMemoryStream(other);
        return *this;
    }
    TMemoryStream& operator=(TMemoryStream&& other) noexcept {
        if (this != &other) {
            FBytes = std::move(other.FBytes);
            other.FBytes.clear();
            FSize = std::exchange(other.FSize, 0);
            FPosition = std::exchange(other.FPosition, 0);
        }
        return *this;
    }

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
    void Reserve(int64_t n) {
        Trim();
        StreamBytesReserve(FBytes, static_cast<size_t>(std::max<int64_t>(n, 0)));
    }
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
    const TStreamBytes& Bytes() const {
        Trim();
        return FBytes;
    }
    // Hands the contents over and leaves the stream empty.
    TStreamBytes TakeBytes();
    // Replaces the contents (taken over); the position becomes 0.
    void SetBytes(TStreamBytes&& bytes);

    // Whole-file helpers; they raise std::runtime_error with the system's reason on failure.
    // Anything but a regular file (after links) is refused without being opened.
    void LoadFromFile(const std::string& fileName);

private:
    // The contents are FBytes[0, FSize); past FSize the vector may hold room for the next writes
    // (never read, never zeroed), which Bytes and TakeBytes cut off.
    mutable TStreamBytes FBytes;
    int64_t FSize = 0;
    int64_t FPosition = 0;

    static int64_t Length(const TStreamBytes& bytes) { return static_cast<int64_t>(bytes.size()); }
    std::span<const uint8_t> Contents() const { return {FBytes.data(), static_cast<size_t>(FSize)}; }
    void Trim() const {
        if (Length(FBytes) != FSize) FBytes.resize(static_cast<size_t>(FSize));
    }
    // Makes room for the contents to reach end.
    void Grow(int64_t end);
    // Write beyond the room the stream has.
    int64_t WriteGrowing(const void* buffer, int64_t count);
    [[noreturn]] static void ReadPastEnd();
};
