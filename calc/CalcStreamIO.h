#pragma once
// Moving the exchange tree over the calc boundary, shared by the design library and the
// anchor-force library: the caller's stream may move fewer bytes than asked in one call, so
// both directions loop until done; the size the caller claims is checked against one limit and
// never allocated ahead, so a false claim costs nothing.

#include "calc/QuelvoCalc.h"
#include "dataobjects/UniMemoryStream.h"

#include <algorithm>
#include <cstdint>

namespace quelvo::calc {

// Largest exchange stream either library accepts (256 MiB; the trees are a few kilobytes).
inline constexpr int64_t MaxExchangeStreamSize = int64_t(256) << 20;
// Bytes read from the caller per call.
inline constexpr int64_t ExchangeReadChunk = int64_t(64) << 10;

// Reads the caller's whole stream from position 0 into bytes. False when the claimed size is
// negative or above the limit, or the stream ends or fails before the claimed size.
inline bool ReadExchangeStream(const TStreamRef& ref, TStreamBytes& bytes) {
    bytes.clear();
    const int64_t size = ref.GetSize(ref.stream);
    if (size < 0 || size > MaxExchangeStreamSize) return false;
    bytes.reserve(static_cast<size_t>(std::min(size, ExchangeReadChunk)));
    while (static_cast<int64_t>(bytes.size()) < size) {
        const int64_t done = static_cast<int64_t>(bytes.size());
        const int64_t want = std::min(ExchangeReadChunk, size - done);
        const size_t end = static_cast<size_t>(done + want);
        if (end > bytes.capacity()) StreamBytesReserve(bytes, std::max(end, bytes.capacity() * 2));
        bytes.resize(end);
        const int64_t n = ref.ReadAt(ref.stream, done, bytes.data() + done, want);
        if (n <= 0 || n > want) {
            bytes.clear();
            bytes.shrink_to_fit();
            return false;
        }
        bytes.resize(static_cast<size_t>(done + n));
    }
    return true;
}

// Clears the caller's stream and writes all bytes into it. False when a write fails (moves
// nothing or more than asked) or the stream does not end up holding exactly the bytes.
inline bool WriteExchangeStream(const TStreamRef& ref, const TStreamBytes& bytes) {
    ref.Clear(ref.stream);
    const int64_t size = static_cast<int64_t>(bytes.size());
    int64_t done = 0;
    while (done < size) {
        const int64_t n = ref.Write(ref.stream, bytes.data() + done, size - done);
        if (n <= 0 || n > size - done) return false;
        done += n;
    }
    return ref.GetSize(ref.stream) == size;
}

// Writes the answer; when that fails, puts back what the caller gave (through the same loop),
// so a failed call leaves the stream as it came. True when the answer was written.
inline bool AnswerExchangeStream(const TStreamRef& ref, const TStreamBytes& answer,
                                 const TStreamBytes& input) {
    if (WriteExchangeStream(ref, answer)) return true;
    WriteExchangeStream(ref, input);
    return false;
}

} // namespace quelvo::calc
