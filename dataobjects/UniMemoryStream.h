#pragma once
// In-memory byte stream with a read/write position: the container every save and load of
// the store builds in, and the stream the calculation exchange hands across.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by TMemoryStream::ReadBuffer when fewer bytes remain than asked for.
class EStreamReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMemoryStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FBytes(std::move(bytes)) {}

    int64_t Size() const { return static_cast<int64_t>(FBytes.size()); }
    int64_t Position() const { return FPosition; }
    // Sets the position; clamped to 0 .. Size().
    void SetPosition(int64_t position);
    void Rewind() { FPosition = 0; }
    // Bytes between the position and the end.
    int64_t Remaining() const { return Size() - FPosition; }
    // Resizes the contents (new bytes are 0); the position is kept inside the new size.
    void SetSize(int64_t size);
    // Reserves capacity for n bytes without changing the size.
    void Reserve(int64_t n) { FBytes.reserve(static_cast<size_t>(std::max<int64_t>(n, 0))); }
    // Empties the stream and sets the position to 0.
    void Clear();

    // Reads up to count bytes at the position and answers how many were read.
    int64_t Read(void* buffer, int64_t count);
    // Reads exactly count bytes or raises EStreamReadError (position unchanged then).
    void ReadBuffer(void* buffer, int64_t count);
    // Writes count bytes at the position, growing the stream; answers count.
    int64_t Write(const void* buffer, int64_t count);

    const uint8_t* Memory() const { return FBytes.data(); }
    uint8_t* Memory() { return FBytes.data(); }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    // Hands the contents over and leaves the stream empty.
    std::vector<uint8_t> TakeBytes();
    // Replaces the contents; the position becomes 0.
    void SetBytes(std::vector<uint8_t> bytes);

    // Whole-file helpers; they raise std::runtime_error with the system's reason on failure.
    void LoadFromFile(const std::string& fileName);

private:
    std::vector<uint8_t> FBytes;
    int64_t FPosition = 0;
};
