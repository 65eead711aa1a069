#pragma once
// Little-endian value encodings of the store's stream format, and the routines the
// property kinds use for their value fields. Every reader checks what it reads against
// the bytes left before trusting it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniMemoryStream.h"

// A stream that breaks the format in a way the byte count alone does not show (nesting
// too deep, for example). Not a store error: each reader turns it into its own text.
class EUniFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deepest nesting of list blocks (object, property and row lists) that a reader accepts.
constexpr int UniMaxNestingDepth = 200;

template <class T> inline void UniWriteValue(TMemoryStream& s, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    s.Write(&value, sizeof(T));
}
template <class T> inline T UniReadValue(TMemoryStream& s) {
    T value;
    s.ReadBuffer(&value, sizeof(T));
    return value;
}
inline void UniWriteByte(TMemoryStream& s, uint8_t v) {
    UniWriteValue(s, v);
}
inline uint8_t UniReadByte(TMemoryStream& s) {
    return UniReadValue<uint8_t>(s);
}
inline int16_t UniReadInt16(TMemoryStream& s) {
    return UniReadValue<int16_t>(s);
}
inline int32_t UniReadInt32(TMemoryStream& s) {
    return UniReadValue<int32_t>(s);
}
inline double UniReadDouble(TMemoryStream& s) {
    return UniReadValue<double>(s);
}
// A number kind's value and its limits, in that order.
template <class T> inline void UniWriteValueAndLimits(TMemoryStream& s, T value, T minimum, T maximum) {
    UniWriteValue(s, value);
    UniWriteValue(s, minimum);
    UniWriteValue(s, maximum);
}
template <class T> inline void UniReadValueAndLimits(TMemoryStream& s, T& value, T& minimum, T& maximum) {
    value = UniReadValue<T>(s);
    minimum = UniReadValue<T>(s);
    maximum = UniReadValue<T>(s);
}

// Raises EStreamReadError unless count elements of elementSize bytes can still be read.
void UniCheckAvailable(const TMemoryStream& s, int64_t count, int64_t elementSize);

// ANSI string: int32 byte count, then the bytes; a count below 1 reads as empty.
void UniWriteAnsiString(TMemoryStream& s, const std::string& text);
std::string UniReadAnsiString(TMemoryStream& s);
// Wide string: int32 count of UTF-16 code units, then UTF-16LE.
void UniWriteWideString(TMemoryStream& s, const std::u16string& text);
std::u16string UniReadWideString(TMemoryStream& s);
// Sub-stream: int32 size (-1: no stream), then the bytes.
void UniWriteSubStream(TMemoryStream& s, const TMemoryStream* sub);
// Answers the size read (-1 for none). A positive size is read into sub (created when
// null) and rewound; reading from an exhausted stream answers -1 without reading.
int32_t UniReadSubStream(TMemoryStream& s, std::unique_ptr<TMemoryStream>& sub);

// Legacy blocks, skipped on reading.
void UniSkipLegacyBlock(TMemoryStream& s, int32_t version);         // after marker 20
void UniSkipLegacyLongProperty(TMemoryStream& s, int32_t version);  // kind 26, after the kind byte
void UniSkipLegacyShortProperty(TMemoryStream& s, int32_t version); // kind 26, after the kind byte

// Counts nested reads of the store: while a load is running, every failure travels as an
// exception up to the operation that the caller called, which reports it once.
class TUniReadScope {
public:
    TUniReadScope();
    ~TUniReadScope();
    TUniReadScope(const TUniReadScope&) = delete;
    TUniReadScope& operator=(const TUniReadScope&) = delete;
    static bool Active();
};
// UniErrorsAsMessages, except inside a running load (then always false).
bool UniMessagesNow();

// A failed block read: store errors keep their text, anything else takes the block's own
// text; reported or raised as EUniListReadError.
void UniBlockReadFailed(const std::exception& e, const char* blockText);

// Makes room for n more items; n below 1 answers false. Running out of memory is an E,
// reported or raised.
template <class E, class T, class A> bool UniReserveItems(std::vector<T, A>& items, int32_t n) {
    if (n <= 0) return false;
    try {
        items.reserve(items.size() + static_cast<size_t>(n));
        return true;
    } catch (const std::bad_alloc& e) {
        return UniFail<E>(UniMessagesNow(), e.what());
    }
}

// Counts the nesting of list blocks (object, property and row lists) while reading and
// raises EUniFormatError beyond UniMaxNestingDepth, so a hostile stream cannot exhaust the stack.
class TUniDepthGuard {
public:
    TUniDepthGuard();
    ~TUniDepthGuard();
    TUniDepthGuard(const TUniDepthGuard&) = delete;
    TUniDepthGuard& operator=(const TUniDepthGuard&) = delete;
};
