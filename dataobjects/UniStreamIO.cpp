/*
 * Implements the stream format's value encodings: length-prefixed ANSI and UTF-16 strings,
 * optional sub-streams, and skipping of legacy blocks. Each reader checks a count against the
 * bytes left in the stream before it allocates or moves the position. Two thread-local counters
 * carry the shared state. One counts open read scopes, which makes errors travel as exceptions
 * instead of messages while a load runs. The other counts nested list blocks and caps the nesting
 * depth.
 */
#include "dataobjects/UniStreamIO.h"

#include "dataobjects/UniErrors.h"

#include <bit>

namespace {
// Per thread: a load in one thread never switches the error mode of another.
thread_local int GNestedReads = 0;
} // namespace

TUniReadScope::TUniReadScope() {
    ++GNestedReads;
}
TUniReadScope::~TUniReadScope() {
    --GNestedReads;
}
bool TUniReadScope::Active() {
    return GNestedReads > 0;
}
bool UniMessagesNow() {
    // While any TUniReadScope is alive on this thread this answers false, whatever the global
    // setting is.
    return UniErrorsAsMessages && !TUniReadScope::Active();
}

void UniBlockReadFailed(const std::exception& e, const char* blockText) {
    // Store errors that derive from EUniListError keep their own text; any other exception, such
    // as bad_alloc or a stream error, takes the caller's block text instead.
    const std::string text = dynamic_cast<const EUniListError*>(&e) ? std::string(e.what()) : blockText;
    UniFail<EUniListReadError>(UniMessagesNow(), text);
}

void UniCheckAvailable(const TMemoryStream& s, int64_t count, int64_t elementSize) {
    if (count < 0 || elementSize < 0) throw EStreamReadError("Stream read error");
    // Dividing the remaining bytes, instead of multiplying the count, cannot overflow. For
    // example, with 10 bytes left and an element size of 2, a count of 6 fails because 6 > 5.
    if (elementSize > 0 && count > s.Remaining() / elementSize) throw EStreamReadError("Stream read error");
}

void UniWriteAnsiString(TMemoryStream& s, const std::string& text) {
    UniWriteValue(s, static_cast<int32_t>(text.size()));
    s.Write(text.data(), static_cast<int64_t>(text.size()));
}

std::string UniReadAnsiString(TMemoryStream& s) {
    const int32_t count = UniReadInt32(s);
    // Zero and negative counts both read as an empty string, and only the four count bytes are
    // consumed.
    if (count < 1) return {};
    UniCheckAvailable(s, count, 1);
    std::string text(static_cast<size_t>(count), '\0');
    s.ReadBuffer(text.data(), count);
    return text;
}

// The stream's values are little-endian, as they lie in memory here: a UTF-16 text moves as one block.
static_assert(std::endian::native == std::endian::little);

void UniWriteWideString(TMemoryStream& s, const std::u16string& text) {
    UniWriteValue(s, static_cast<int32_t>(text.size()));
    s.Write(text.data(), static_cast<int64_t>(text.size()) * 2);
}

std::u16string UniReadWideString(TMemoryStream& s) {
    const int32_t count = UniReadInt32(s);
    if (count < 1) return {};
    UniCheckAvailable(s, count, 2);
    std::u16string text(static_cast<size_t>(count), u'\0');
    s.ReadBuffer(text.data(), int64_t(count) * 2);
    return text;
}

void UniWriteSubStream(TMemoryStream& s, const TMemoryStream* sub) {
    if (!sub) {
        UniWriteValue<int32_t>(s, -1);
        return;
    }
    UniWriteValue(s, static_cast<int32_t>(sub->Size()));
    s.Write(sub->Memory(), sub->Size());
}

int32_t UniReadSubStream(TMemoryStream& s, std::unique_ptr<TMemoryStream>& sub) {
    // An exhausted stream answers -1 before reading, so blocks written without a trailing
    // sub-stream still load. A size of 0 or below leaves sub untouched.
    if (s.Remaining() <= 0) return -1;
    const int32_t size = UniReadInt32(s);
    if (size > 0) {
        UniCheckAvailable(s, size, 1);
        if (!sub) sub = std::make_unique<TMemoryStream>();
        TStreamBytes bytes(static_cast<size_t>(size));
        s.ReadBuffer(bytes.data(), size);
        sub->SetBytes(std::move(bytes));
    }
    return size;
}

void UniSkipLegacyBlock(TMemoryStream& s, int32_t version) {
    const int32_t n = UniReadInt32(s);
    // The entry size depends on the version (13 bytes from version 8 on, otherwise 9). The product
    // n * entry is computed in 64 bits, and UniCheckAvailable has already bounded it by the bytes
    // remaining.
    const int64_t entry = version >= 8 ? 13 : 9;
    if (n <= 0) return;
    UniCheckAvailable(s, n, entry);
    s.SetPosition(s.Position() + n * entry);
}

namespace {
thread_local int GDepth = 0;
}

TUniDepthGuard::TUniDepthGuard() {
    // The check comes before the increment, so a guard that throws leaves the counter unchanged;
    // its destructor never runs, and the count stays balanced.
    if (GDepth >= UniMaxNestingDepth) throw EUniFormatError("Nesting too deep");
    ++GDepth;
}
TUniDepthGuard::~TUniDepthGuard() {
    --GDepth;
}
