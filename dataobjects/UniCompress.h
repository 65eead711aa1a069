#pragma once
// The envelope around a data-object stream: compressed first, then optionally
// enciphered with a password. Compression goes through the stream compressor
// Tlzrw1, which writes a container (coder id, uncompressed size, coded data)
// with one of two coders: TLZR (LZRW1/KH, the only coder the store writes) and
// TLZH (LZHUF, read when a stream holds it).
//
// Every failure is reported: a damaged, truncated or oversized container gives
// an error, never a shortened result. Texts are the store's own (UTF-8).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dataobjects/UniMemoryStream.h"

// Coder ids, the first int32 (little-endian) of a container.
inline constexpr uint32_t kLzrw1KHCoderId = 0x4C5A5257; // bytes "WRZL"
inline constexpr uint32_t kLzhCoderId = 0x4C5A4821;     // bytes "!HZL"

// Modes of Tlzrw1 (the store's pack mode switch holds one of them; it writes
// LZRW1/KH).
inline constexpr uint8_t kPackModeLzh = 0;
inline constexpr uint8_t kPackModeLzrw1KH = 1;
inline constexpr uint8_t kPackModeAdvise = 2;

// LZRW1/KH cuts its input into blocks of this size; a coded block may grow by a
// few bytes before the coder falls back to a stored block, hence the slack of
// the buffers.
inline constexpr size_t kLzrwBlockSize = 32768;
inline constexpr size_t kLzrwBufferSize = kLzrwBlockSize + 16;

// The envelope's text; its errors are this text, CR LF and the inner failure's
// text.
inline constexpr std::string_view kUniEnvelopeErrorText =
    "Beim entschlüsseln bzw. entpacken des Streams ist ein Fehler aufgetreten.";

// Failures of the stream compressor Tlzrw1 and its LZRW1/KH coder.
class ELzrw1Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The LZHUF coder cannot get its tables.
class ElzhException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// LZRW1/KH block coder. Blocks are independent: every block starts with an
// empty hash table.
class TLZR {
public:
    // Codes one block of at most kLzrwBlockSize bytes into out; answers the coded
    // length. A block that does not shrink is stored (0x80 and the bytes, length
    // n + 1).
    size_t Compress(std::span<const uint8_t> block, std::array<uint8_t, kLzrwBufferSize>& out);
    // Expands one coded block into out; answers the decoded length (0 for a block
    // shorter than 2 bytes). Throws ELzrw1Exception when the block is damaged: a
    // code that runs past the block, reaches back before the block's first byte,
    // or would produce more than kLzrwBlockSize bytes.
    size_t Decompress(std::span<const uint8_t> block, std::array<uint8_t, kLzrwBlockSize>& out);

private:
    // Last input position seen per hash value, -1 for none.
    std::array<int16_t, 4096> FHash{};
};

// LZHUF coder (LZSS with a 4096-byte ring and adaptive Huffman coding). Its
// tables are allocated at the start of each call and freed at its end.
class TLZH {
public:
    // Appends the bit stream of input to output (nothing for an empty input).
    void Pack(std::span<const uint8_t> input, std::vector<uint8_t>& output);
    // Appends exactly size bytes decoded from input to output. Throws
    // ELzrw1Exception when the bit stream ends before size bytes are decoded or a
    // match would run past size.
    void Unpack(std::span<const uint8_t> input, size_t size, std::vector<uint8_t>& output);
};

// The stream compressor: container format around the two coders.
class Tlzrw1 {
public:
    // Coder used by Compress: kPackModeLzh, kPackModeLzrw1KH or kPackModeAdvise.
    uint8_t Mode = kPackModeLzh;
    // Advise chooses LZRW1/KH when its samples shrink below this share of their
    // size.
    uint8_t ThresholdPercent = 40;

    // Replaces output by the container of input; answers the bytes written (coder
    // id and size included). Throws ELzrw1Exception (or ElzhException) on
    // failure, leaving output empty.
    size_t Compress(std::span<const uint8_t> input, std::vector<uint8_t>& output);
    // Replaces output by the bytes expanded from the container in input; answers
    // their count. Throws ELzrw1Exception when the input is no container, is
    // truncated, is damaged or does not expand to the size it records. Bytes
    // after a complete container are ignored. A failure leaves output empty.
    size_t Decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output);
    // kPackModeLzrw1KH when LZRW1/KH suits input (two sample blocks shrink
    // enough), else kPackModeLzh; inputs of at most 98303 bytes always get LZHUF.
    uint8_t Advise(std::span<const uint8_t> input);

private:
    TLZR FLzr;
    TLZH FLzh;
};

// Largest expanded size a container may record (256 MiB), far above any project or catalogue:
// a container recording more is refused before anything is allocated, and nothing larger is
// compressed.
inline constexpr size_t UniMaxExpandedSize = size_t(UniMaxFileSize);

// Result of a step that produces bytes: Error is empty on success, otherwise
// its text.
struct TUniBytesResult {
    std::vector<uint8_t> Bytes;
    std::string Error;
    bool Ok() const { return Error.empty(); }
};

// Result of a step that works in place: Error is empty on success, otherwise
// its text.
struct [[nodiscard]] TUniCodeStatus {
    std::string Error;
    bool Ok() const { return Error.empty(); }
};

// The container of input written with the given mode; Error holds the
// compressor's text.
TUniBytesResult UniCompressBytes(std::span<const uint8_t> input, uint8_t mode = kPackModeLzrw1KH);
// The bytes expanded from a container; Error holds the compressor's text.
TUniBytesResult UniExpandBytes(std::span<const uint8_t> container);

// True when stream starts with one of the two coder ids.
bool UniStartsWithCoderId(std::span<const uint8_t> stream);

// The password cipher of the envelope (both functions answer an empty text on success, else
// the reason, and then leave the data unchanged). The store carries none of its own, so the
// libraries that never use a password link no cipher: a part that uses passwords installs one
// (dataobjects/crypto installs Blowfish as soon as it is linked). Without a cipher, a password
// fails the envelope with the store's envelope error.
using TUniCipherFunction = std::string (*)(std::string_view password, uint8_t* data, size_t size);
struct TUniPasswordCipher {
    TUniCipherFunction Encipher = nullptr;
    TUniCipherFunction Decipher = nullptr;
};
void UniSetPasswordCipher(const TUniPasswordCipher& cipher);
TUniPasswordCipher UniGetPasswordCipher();
// The inner text of the envelope error when a password is given and no cipher is installed.
inline constexpr const char* UniNoCipherText = "Es ist kein Verschlüsselungsverfahren eingebunden.";

// Builds the envelope in place: with compress the whole stream is replaced by
// its container (coder chosen by packMode), then with a non-empty password the
// whole stream is enciphered (Blowfish, length kept). On failure the stream is
// unchanged and Error is the envelope text, CR LF and the inner text; the store
// raises it as its write error.
TUniCodeStatus UniEncodeStream(std::vector<uint8_t>& stream, bool compress, std::string_view password,
                               uint8_t packMode = kPackModeLzrw1KH);

// Removes the envelope in place: with a non-empty password the stream is
// deciphered (or, when that does not give a list or a container, unscrambled
// with the legacy scrambling); then a stream that starts with a coder id is
// replaced by its expansion. Any other stream is left as it is. On failure the
// stream is unchanged and Error is the envelope text, CR LF and the inner text;
// the store raises it as its read error.
TUniCodeStatus UniDecodeStream(std::vector<uint8_t>& stream, std::string_view password);

// The legacy scrambling of older files (self-inverse): each byte is XORed with
// the password character at an index that runs 1, 2, ..., L, L-1, ..., 1, 2,
// ... over the password of length L; a one-character password is first extended
// by the filler '*'. An empty password leaves the data as it is.
void UniLegacyXorDecode(std::span<uint8_t> stream, std::string_view password);
