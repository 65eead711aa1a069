/*
 * Tests the store's compression and envelope layer with byte-exact containers and round trips. A
 * container is an 8-byte header, holding the coder id and the recorded size. For LZRW1/KH, blocks
 * follow, each with a 2-byte length and flagged stored (0x80) or coded (0x40); for LZH, a bit
 * stream follows. The tests pin hand-worked containers, round-trip generated data through both
 * coders, and check that every damaged, truncated or mutated container yields either an error with
 * empty output or exactly the recorded size. The later tests cover UniEncodeStream and
 * UniDecodeStream with compression, Blowfish passwords and the legacy XOR fallback.
 */
#include "dataobjects/UniCompress.h"

#include "dataobjects/crypto/BlowfishCipher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

// std::mt19937 is fully specified, so a seed gives the same bytes on every platform; each byte is
// the low 8 bits of one draw, so the data hardly compresses.
Bytes Random(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(count);
    for (uint8_t& b : out) b = uint8_t(rng());
    return out;
}

// Text-like data: words from a small vocabulary, so both coders find matches.
Bytes Words(size_t count, uint32_t seed) {
    static const char* const words[] = {
        "Anker",   "platte",           " ", "Beton", "Dübel", "\r\n", "Last", "0.125", "Rand",
        "abstand", "TUniversalObject", ";"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < count) {
        const std::string w = words[rng() % std::size(words)];
        out.insert(out.end(), w.begin(), w.end());
    }
    // The loop overshoots by up to one word, and the resize cuts it back, so the result has
    // exactly count bytes and its last word may be cut.
    out.resize(count);
    return out;
}

// Records of a binary file: repeated layouts with changing numbers and some
// runs.
Bytes Records(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < count) {
        // v stays below 1000, so only offsets 9 and 10 of each 23-byte record vary, and the second
        // of them is at most 3.
        const uint32_t v = rng() % 1000;
        const Bytes record = {0x03, 0x05, 0, 0, 0, 'N', 'a', 'm', 'e', uint8_t(v), uint8_t(v >> 8), 0, 0,
                              0x0B, 0x02, 0, 0, 0, 0,   0,   0,   0,   0x40};
        out.insert(out.end(), record.begin(), record.end());
        // One record in four is followed by a run of 20 to 319 copies of one random byte, giving
        // both coders runs to find.
        if (rng() % 4 == 0) out.insert(out.end(), 20 + rng() % 300, uint8_t(rng()));
    }
    out.resize(count);
    return out;
}

// Eight bytes, both fields little-endian; a negative size is written as its two's-complement bits,
// so -1 gives FF FF FF FF.
Bytes Header(uint32_t coderId, int32_t size) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(coderId >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(size) >> (8 * i)));
    return out;
}

// Prefixes the coded bytes with their length as a little-endian 16-bit value, e.g. Block({0x80})
// gives 01 00 80.
Bytes Block(const Bytes& coded) {
    return Concat({{uint8_t(coded.size()), uint8_t(coded.size() >> 8)}, coded});
}

// A saved empty list, version 16, no password: header and the empty list block.
const Bytes kEmptyList = {0x01, 0x45, 0xAD, 0xF4, 0x4E, 0, 0, 0, 0, 0, 0x10, 0, 0x01, 0, 0, 0,   0,
                          0xC0, 0xD5, 0xE1, 0x40, 0,    0, 0, 0, 0, 0, 0,    0, 0,    0, 0, 0x02};

// The exact texts the expander reports: one read failure per coder, a size mismatch, a start
// without a known coder id, and a recorded size above the limit; the tests compare them verbatim.
const std::string kReadLzrw = "Packer - Fehler beim Einlesen des Streames! (LZRW1/KH)";
const std::string kReadLzh = "Packer - Fehler beim Einlesen des Streames! (LZH)";
const std::string kMismatch = "Packer - Orginalgröße und gepackte Größe stimmen nicht überein!";
const std::string kBadStart = "Packer - Eingabestream hat ungültigen Dateibeginn!";
const std::string kTooLarge = "Packer - Die Originalgröße überschreitet die zulässige Größe!";
} // namespace

// ---- known containers
// ------------------------------------------------------------------

TEST(UniCompress, KnownLzrwContainers) {
    // 32768 random bytes fill exactly one block and do not shrink, so the container stores them
    // and then needs the empty block to close.
    const Bytes full = Random(32768, 7);
    // A coded block is 0x40, then a big-endian control word whose bits, high bit first, mark each
    // next item as a literal byte (0) or a 2-byte code (1); a copy of distance d and length n is
    // coded d * 16 + n - 3, and distance 0 starts a run whose length minus 16 takes the low nibble
    // and the next byte, followed by the repeated byte, so 100 'A' are 00 00 54 'A'.
    struct Row {
        const char* name;
        Bytes input;
        Bytes container;
    } rows[] = {
        {"empty input: header and the empty block",
         {},
         {0x57, 0x52, 0x5A, 0x4C, 0, 0, 0, 0, 0x01, 0x00, 0x80}},
        {"100 equal bytes: one run code", Repeat('A', 100),
         Concat({Header(kLzrw1KHCoderId, 100), Block({0x40, 0x80, 0x00, 0x00, 0x00, 100 - 16, 'A'})})},
        {"a block that does not shrink is stored",
         {'a', 'b', 'c'},
         Concat({Header(kLzrw1KHCoderId, 3), Block({0x80, 'a', 'b', 'c'})})},
        // a, b, c as literals, then the copy code distance 3, length 6 (3 * 16 +
        // 3 = 0x0033).
        {"copy code",
         {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'},
         Concat({Header(kLzrw1KHCoderId, 9), Block({0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33})})},
        // The saved empty list (header and empty list block): zeros 5-9 are a literal and the
        // copy distance 1, length 4; zeros 13-16 and 21-24 copy 4 bytes from 7 and 8 back; a
        // second control word precedes items 17 and 18 (zeros 25-31 from 4 back, then 02).
        {"the empty list", kEmptyList,
         Concat({Header(kLzrw1KHCoderId, 33),
                 Block({0x40, 0x02, 0x21, 0x01, 0x45, 0xAD, 0xF4, 0x4E, 0x00, 0x00, 0x11, 0x10, 0x00, 0x01,
                        0x00, 0x71, 0xC0, 0xD5, 0xE1, 0x40, 0x00, 0x81, 0x80, 0x00, 0x00, 0x44, 0x02})})},
        {"32768 bytes: a full (stored) block, then the empty block", full,
         Concat({Header(kLzrw1KHCoderId, 32768), Block(Concat({{0x80}, full})), Block({0x80})})},
    };
    // Each row is checked both ways: packing the input must give exactly the container, and
    // expanding the container must give the input back.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TUniBytesResult packed = UniCompressBytes(row.input);
        ASSERT_TRUE(packed.Ok()) << packed.Error;
        EXPECT_EQ(packed.Bytes, row.container);
        const TUniBytesResult expanded = UniExpandBytes(row.container);
        ASSERT_TRUE(expanded.Ok()) << expanded.Error;
        EXPECT_EQ(expanded.Bytes, row.input);
    }
}

TEST(UniCompress, LzrwCodesExpandAsDefined) {
    // Worked codes: 0x001F is distance 1, length 15 + 3 = 18, so one 'x' plus 18 copies makes 19;
    // 0x0FEF + 16 = 4095 for the run; 0x0022 is distance 2, length 5, so the copy reads bytes it
    // is still writing and 'a', 'b' grow to seven bytes.
    struct Row {
        const char* name;
        Bytes block;
        Bytes output;
    } rows[] = {
        {"copy distance 1, length 18 repeats the previous byte",
         {0x40, 0x40, 0x00, 'x', 0x00, 0x1F},
         Repeat('x', 19)},
        {"run code of 4095", {0x40, 0x80, 0x00, 0x00, 0x0F, 0xEF, 'z'}, Repeat('z', 4095)},
        {"overlapping copy, distance 2",
         {0x40, 0x20, 0x00, 'a', 'b', 0x00, 0x22},
         {'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
        {"stored block", {0x80, 1, 2, 3}, {1, 2, 3}},
        {"a block shorter than 2 bytes gives nothing", {0x40}, {}},
    };
    TLZR coder;
    std::array<uint8_t, kLzrwBlockSize> out;
    // Decompress expands one block into a fixed array of kLzrwBlockSize and returns the byte
    // count; the same block is then wrapped in a container recording that count.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t n = coder.Decompress(row.block, out);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), row.output);
        // The same block inside a container.
        const TUniBytesResult expanded =
            UniExpandBytes(Concat({Header(kLzrw1KHCoderId, int32_t(row.output.size())), Block(row.block)}));
        ASSERT_TRUE(expanded.Ok()) << expanded.Error;
        EXPECT_EQ(expanded.Bytes, row.output);
    }
}

// Symbol 'A' is leaf 65 of the initial tree: from the root 1,1,1,0,0,1,1,0,1
// (nine bits), padded with zeros to E6 80.
TEST(UniCompress, KnownLzhContainer) {
    const Bytes container = Concat({Header(kLzhCoderId, 1), {0xE6, 0x80}});
    const TUniBytesResult packed = UniCompressBytes(Bytes{'A'}, kPackModeLzh);
    ASSERT_TRUE(packed.Ok()) << packed.Error;
    EXPECT_EQ(packed.Bytes, container);
    const TUniBytesResult expanded = UniExpandBytes(container);
    ASSERT_TRUE(expanded.Ok()) << expanded.Error;
    EXPECT_EQ(expanded.Bytes, Bytes{'A'});

    // An empty input gives only the header, with size 0 and no bit stream at all.
    const TUniBytesResult empty = UniCompressBytes(Bytes{}, kPackModeLzh);
    ASSERT_TRUE(empty.Ok());
    EXPECT_EQ(empty.Bytes, Header(kLzhCoderId, 0));
}

// ---- round trips
// -----------------------------------------------------------------------

TEST(UniCompress, RoundTripsThroughBothCoders) {
    struct Data {
        const char* name;
        Bytes bytes;
    };
    // The sizes sit just under, at and over the 32768-byte block, on a whole multiple of it
    // (65536), and span several blocks of mixed kinds of data.
    const std::vector<Data> data = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"two bytes", {0, 0xFF}},
        {"17 zeros", Repeat(0, 17)},
        {"random 1000", Random(1000, 1)},
        {"words 4095", Words(4095, 2)},
        {"records 32767", Records(32767, 3)},
        {"words 32768", Words(32768, 4)},
        {"records 32769", Records(32769, 5)},
        {"zeros 65536", Repeat(0, 65536)},
        {"random 70000", Random(70000, 6)},
        {"mixed 150000", Concat({Words(50000, 7), Random(30000, 8), Records(50000, 9), Repeat(0x20, 20000)})},
    };
    for (uint8_t mode : {kPackModeLzrw1KH, kPackModeLzh}) {
        for (const Data& d : data) {
            SCOPED_TRACE(std::string(d.name) + (mode == kPackModeLzh ? " (LZH)" : " (LZRW1/KH)"));
            const TUniBytesResult packed = UniCompressBytes(d.bytes, mode);
            ASSERT_TRUE(packed.Ok()) << packed.Error;
            // Every container, even the one for an empty input, starts with a coder id.
            ASSERT_TRUE(UniStartsWithCoderId(packed.Bytes));
            const TUniBytesResult expanded = UniExpandBytes(packed.Bytes);
            ASSERT_TRUE(expanded.Ok()) << expanded.Error;
            EXPECT_EQ(expanded.Bytes, d.bytes);
        }
    }
}

TEST(UniCompress, StructuredDataShrinks) {
    const Bytes words = Words(100000, 11);
    for (uint8_t mode : {kPackModeLzrw1KH, kPackModeLzh}) {
        const TUniBytesResult packed = UniCompressBytes(words, mode);
        ASSERT_TRUE(packed.Ok());
        // 100000 bytes of vocabulary text must pack to under half their size in each mode.
        EXPECT_LT(packed.Bytes.size(), words.size() / 2) << int(mode);
    }
}

// Inputs below 98304 bytes (three 32768-byte blocks) get LZH, and at exactly that size the zeros
// get LZRW1/KH; random input of 200000 bytes still gets LZH, so above the threshold the choice
// also depends on the data.
TEST(UniCompress, AdviseChoosesByInputSizeAndSamples) {
    Tlzrw1 packer;
    EXPECT_EQ(packer.Advise(Repeat(0, 98303)), kPackModeLzh);
    EXPECT_EQ(packer.Advise(Repeat(0, 98304)), kPackModeLzrw1KH);
    EXPECT_EQ(packer.Advise(Random(200000, 12)), kPackModeLzh);

    // With kPackModeAdvise, Compress makes the choice itself, and the container records the coder
    // used, so expanding needs no mode.
    packer.Mode = kPackModeAdvise;
    const Bytes zeros = Repeat(0, 200000);
    Bytes container;
    packer.Compress(zeros, container);
    EXPECT_TRUE(UniStartsWithCoderId(container));
    EXPECT_EQ(container[0], 0x57); // LZRW1/KH chosen
    const TUniBytesResult expanded = UniExpandBytes(container);
    ASSERT_TRUE(expanded.Ok());
    EXPECT_EQ(expanded.Bytes, zeros);
}

// ---- damaged containers
// ----------------------------------------------------------------

TEST(UniCompress, DamagedContainersGiveErrors) {
    // The rows walk the container from its start. First come a wrong or short id and a missing or
    // negative size; -1 is reported as a mismatch, not as too large. Then come the block framing,
    // codes that point outside their block, size disagreements, LZH streams, and sizes over 256
    // MiB.
    struct Row {
        const char* name;
        Bytes container;
        std::string error;
    } rows[] = {
        {"no coder id", {'W', 'R', 'Z', 'X', 0, 0, 0, 0, 1, 0, 0x80}, kBadStart},
        {"too short for an id", {0x57, 0x52}, kBadStart},
        {"size missing", {0x57, 0x52, 0x5A, 0x4C, 0}, kReadLzrw},
        {"negative size", Concat({Header(kLzrw1KHCoderId, -1), Block({0x80})}), kMismatch},
        {"block length missing", Header(kLzrw1KHCoderId, 0), kReadLzrw},
        {"block shorter than its length", Concat({Header(kLzrw1KHCoderId, 3), {4, 0, 0x80, 'a'}}), kReadLzrw},
        {"block longer than the coder's buffer",
         Concat({Header(kLzrw1KHCoderId, 32768), Block(Concat({{0x80}, Repeat(1, kLzrwBufferSize)}))}),
         kReadLzrw},
        {"stored block over 32768 bytes",
         Concat({Header(kLzrw1KHCoderId, 32769), Block(Concat({{0x80}, Repeat(1, 32769)}))}), kReadLzrw},
        {"copy reaching before the block",
         Concat({Header(kLzrw1KHCoderId, 4), Block({0x40, 0x40, 0, 'a', 0x00, 0x20})}), kReadLzrw},
        {"run past the block's output",
         Concat({Header(kLzrw1KHCoderId, 32768),
                 Block(Concat({{0x40, 0xFF, 0xFF},
                               [] {
                                   // With control word 0xFFFF all 16 items are codes; nine runs of
                                   // 0x0FEF + 16 = 4095 bytes make 36855, above the 32768-byte
                                   // block.
                                   Bytes runs;
                                   for (int i = 0; i < 9; ++i) runs.insert(runs.end(), {0, 0x0F, 0xEF, 'r'});
                                   return runs;
                               }()}))}),
         kReadLzrw},
        {"run code cut off",
         Concat({Header(kLzrw1KHCoderId, 100), Block({0x40, 0x80, 0x00, 0x00, 0x00, 0x54})}), kReadLzrw},
        {"control word without an item", Concat({Header(kLzrw1KHCoderId, 0), Block({0x40, 0x00})}),
         kReadLzrw},
        {"more bytes than recorded", Concat({Header(kLzrw1KHCoderId, 2), Block({0x80, 'a', 'b', 'c'})}),
         kMismatch},
        {"fewer bytes than recorded", Concat({Header(kLzrw1KHCoderId, 4), Block({0x80, 'a', 'b', 'c'})}),
         kMismatch},
        {"full block without the closing block",
         Concat({Header(kLzrw1KHCoderId, 32768), Block(Concat({{0x80}, Repeat(5, 32768)}))}), kReadLzrw},
        {"LZH stream that ends early", Concat({Header(kLzhCoderId, 2), {0xE6, 0x80}}), kReadLzh},
        {"LZH without its stream", Header(kLzhCoderId, 1), kReadLzh},
        {"LZH size huge, stream tiny", Concat({Header(kLzhCoderId, 200000000), {0xE6, 0x80}}), kMismatch},
        // A recorded size above 256 MiB is refused before anything is allocated.
        {"LZRW1/KH recording 256 MiB + 1", Concat({Header(kLzrw1KHCoderId, 268435457), Block({0x80, 'a'})}),
         kTooLarge},
        {"LZRW1/KH recording 2 GiB - 1", Concat({Header(kLzrw1KHCoderId, INT32_MAX), Block({0x80, 'a'})}),
         kTooLarge},
        {"LZH recording 2 GiB - 1", Concat({Header(kLzhCoderId, INT32_MAX), {0xE6, 0x80}}), kTooLarge},
    };
    // Each failure must give its exact text and no partial bytes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TUniBytesResult expanded = UniExpandBytes(row.container);
        EXPECT_FALSE(expanded.Ok());
        EXPECT_EQ(expanded.Error, row.error);
        EXPECT_TRUE(expanded.Bytes.empty());
    }
}

// The packer itself: a failed pack or unpack throws and leaves the output empty, whatever it
// held before, never a partial result.
TEST(UniCompress, AFailedPackOrUnpackLeavesNoOutput) {
    // Compressed once with the packer's default mode; the third row cuts this container in half.
    const Bytes data = Concat({Records(40000, 23), Words(30000, 24)});
    Bytes lzh;
    {
        Tlzrw1 packer;
        packer.Compress(data, lzh);
    }
    struct Row {
        const char* name;
        uint8_t mode; // 0: unpack the container
        Bytes input;
    } rows[] = {
        {"unknown pack mode", 7, data},
        {"no container", 0, {'W', 'R', 'Z', 'X', 0, 0, 0, 0}},
        {"container cut in its stream", 0, Bytes(lzh.begin(), lzh.begin() + std::ptrdiff_t(lzh.size() / 2))},
        {"more bytes recorded than stored", 0,
         Concat({Header(kLzrw1KHCoderId, 4), Block({0x80, 'a', 'b', 'c'})})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tlzrw1 packer;
        // The output starts non-empty, so the test sees that a failure clears it rather than
        // leaving the old bytes.
        Bytes output = Words(100, 25);
        if (row.mode != 0) {
            // Mode 7 is none of the known pack modes.
            packer.Mode = row.mode;
            EXPECT_THROW(packer.Compress(row.input, output), ELzrw1Exception);
        } else {
            EXPECT_THROW(packer.Decompress(row.input, output), ELzrw1Exception);
        }
        EXPECT_TRUE(output.empty());
    }
}

// Every proper prefix of a valid container is an error, never a shorter result.
TEST(UniCompress, TruncatedContainersGiveErrors) {
    // 70000 bytes span three LZRW1/KH blocks; cuts 0 to 11 end inside the id, the size and the
    // first block length, then every 997 bytes, and the last two bytes are tried.
    const Bytes data = Concat({Records(40000, 21), Words(30000, 22)});
    for (uint8_t mode : {kPackModeLzrw1KH, kPackModeLzh}) {
        const TUniBytesResult packed = UniCompressBytes(data, mode);
        ASSERT_TRUE(packed.Ok());
        const size_t size = packed.Bytes.size();
        std::vector<size_t> cuts = {0, 1, 3, 4, 7, 8, 9, 10, 11, size / 2, size - 2, size - 1};
        for (size_t cut = 12; cut < size; cut += 997) cuts.push_back(cut);
        for (size_t cut : cuts) {
            SCOPED_TRACE(cut);
            const TUniBytesResult expanded =
                UniExpandBytes(std::span<const uint8_t>(packed.Bytes.data(), cut));
            EXPECT_FALSE(expanded.Ok());
        }
    }
}

// Seeded mutations of valid containers: every answer is either an error or
// exactly the recorded number of bytes; nothing crashes, hangs or allocates
// beyond bounds.
TEST(UniCompress, MutatedContainersNeverMisbehave) {
    std::vector<Bytes> containers;
    for (uint8_t mode : {kPackModeLzrw1KH, kPackModeLzh}) {
        for (const Bytes& data :
             {Records(3000, 31), Words(5000, 32), Concat({Repeat(0, 33000), Words(1500, 33)})})
            containers.push_back(UniCompressBytes(data, mode).Bytes);
    }
    // A fixed seed makes the 3000 rounds the same on every run.
    std::mt19937 rng(20260101);
    int successes = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes c = containers[rng() % containers.size()];
        // Each round applies one of five mutations to a copy of one of the six containers, two
        // modes times three inputs.
        switch (rng() % 5) {
        case 0: // flip a few bytes
            for (int i = 0, n = 1 + rng() % 4; i < n; ++i) c[rng() % c.size()] ^= uint8_t(1 + rng() % 255);
            break;
        case 1: // truncate
            c.resize(rng() % c.size());
            break;
        case 2: // change the recorded size
            c[4 + rng() % 4] = uint8_t(rng());
            break;
        case 3: // change a block length (LZRW1/KH) or a stream byte (LZH)
            c[8 + rng() % 2] = uint8_t(rng());
            break;
        default: // insert or remove a byte
            if (rng() % 2)
                c.insert(c.begin() + long(rng() % c.size()), uint8_t(rng()));
            else
                c.erase(c.begin() + long(rng() % c.size()));
        }
        // Success is allowed only if the output has exactly the size recorded in the possibly
        // changed header, read back little-endian from bytes 4 to 7.
        const TUniBytesResult expanded = UniExpandBytes(c);
        if (expanded.Ok()) {
            ++successes;
            // A success needs at least the 8-byte header, so reading bytes 4 to 7 stays in bounds.
            ASSERT_GE(c.size(), 8u);
            const uint32_t recorded =
                uint32_t(c[4]) | uint32_t(c[5]) << 8 | uint32_t(c[6]) << 16 | uint32_t(c[7]) << 24;
            EXPECT_EQ(expanded.Bytes.size(), recorded);
        } else {
            EXPECT_FALSE(expanded.Error.empty());
            EXPECT_TRUE(expanded.Bytes.empty());
        }
    }
    // The number of mutated containers that still expand is written to the test report, not
    // checked.
    RecordProperty("successes", successes);
}

// ---- envelope
// --------------------------------------------------------------------------

namespace {
// Start of a saved list: marker 1 and the magic 0x4EF4AD45.
Bytes ListStream(size_t size, uint32_t seed) {
    // The first 12 bytes equal those of kEmptyList, the version-16 header; the records after them
    // are filler of the requested size.
    return Concat({{0x01, 0x45, 0xAD, 0xF4, 0x4E, 0, 0, 0, 0, 0, 0x10, 0}, Records(size, seed)});
}
} // namespace

TEST(UniCompress, EnvelopeRoundTrips) {
    struct Row {
        bool compress;
        std::string password;
    } rows[] = {{false, ""}, {true, ""}, {false, "x"}, {true, "geheim"}, {true, std::string(80, 'p')}};
    const Bytes original = ListStream(50000, 41);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.compress) + " '" + row.password + "'");
        Bytes stream = original;
        ASSERT_TRUE(UniEncodeStream(stream, row.compress, row.password).Ok());
        // Only a compressed stream without a password is sure to show the coder id at its start.
        if (row.compress && row.password.empty()) {
            EXPECT_TRUE(UniStartsWithCoderId(stream));
        }
        if (!row.password.empty()) {
            EXPECT_NE(stream, original);
        }
        if (!row.compress) {
            EXPECT_EQ(stream.size(), original.size()); // the cipher keeps the length
        }
        ASSERT_TRUE(UniDecodeStream(stream, row.password).Ok());
        EXPECT_EQ(stream, original);
    }
}

TEST(UniCompress, EnvelopeLeavesOtherStreamsAndReportsDamage) {
    // Neither coder id: untouched.
    Bytes plain = ListStream(100, 42);
    const Bytes copy = plain;
    ASSERT_TRUE(UniDecodeStream(plain, "").Ok());
    EXPECT_EQ(plain, copy);

    // A truncated container: the envelope's text, CR LF, the compressor's text;
    // stream kept.
    Bytes stream = ListStream(70000, 43);
    ASSERT_TRUE(UniEncodeStream(stream, true, "").Ok());
    // Dropping the last 10 bytes cuts the final block, so the LZRW1/KH read error appears in the
    // combined text.
    stream.resize(stream.size() - 10);
    const Bytes damaged = stream;
    const TUniCodeStatus status = UniDecodeStream(stream, "");
    EXPECT_EQ(status.Error, std::string(kUniEnvelopeErrorText) + "\r\n" + kReadLzrw);
    EXPECT_EQ(stream, damaged);

    // An unknown pack mode is refused on saving; the stream is kept.
    Bytes list = ListStream(100, 44);
    // The fourth argument is the pack mode, and 7 is none of the known ones.
    const TUniCodeStatus bad = UniEncodeStream(list, true, "", 7);
    EXPECT_EQ(bad.Error, std::string(kUniEnvelopeErrorText) + "\r\nPacker - Unbekannter Packmodus!");
    EXPECT_EQ(list, ListStream(100, 44));
}

TEST(UniCompress, EnvelopeWithWrongPasswordDoesNotRestore) {
    const Bytes original = ListStream(1000, 45);
    Bytes stream = original;
    ASSERT_TRUE(UniEncodeStream(stream, false, "richtig").Ok());
    ASSERT_TRUE(UniDecodeStream(stream, "falsch").Ok()); // the header check then refuses it
    EXPECT_NE(stream, original);
}

TEST(UniCompress, LegacyScrambling) {
    struct Row {
        std::string password;
        std::string key; // the characters XORed in turn
    } rows[] = {
        {"abc", "abcbabcbab"},
        {"k", "k*k*k*k*k*"},
        {"ab", "ababababab"},
        {"abcd", "abcdcbabcd"},
    };
    // On zeros the XOR leaves the key stream itself: the password is walked forward, then back
    // without repeating its ends, so "abc" gives abcbabcbab. A one-character password alternates
    // with '*'. A second pass restores the zeros.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.password);
        Bytes data(10, 0);
        UniLegacyXorDecode(data, row.password);
        EXPECT_EQ(std::string(data.begin(), data.end()), row.key);
        UniLegacyXorDecode(data, row.password);
        EXPECT_EQ(data, Bytes(10, 0));
    }
    // An older file scrambled instead of enciphered: the envelope falls back to
    // it.
    const Bytes original = ListStream(500, 46);
    Bytes stream = original;
    UniLegacyXorDecode(stream, "alt");
    ASSERT_TRUE(UniDecodeStream(stream, "alt").Ok());
    EXPECT_EQ(stream, original);
}

TEST(BlowfishCipher, RoundTripKeepsLength) {
    // The sizes sit around the 8-byte cipher block, including 0 and lengths that are not a
    // multiple of 8, and each must keep its length.
    for (size_t size : {0u, 1u, 7u, 8u, 9u, 1000u}) {
        SCOPED_TRACE(size);
        const Bytes original = Random(size, uint32_t(size) + 50);
        Bytes data = original;
        ASSERT_EQ(BlowfishEncipher("Kennwort", data.data(), data.size()), "");
        EXPECT_EQ(data.size(), original.size());
        if (size > 0) {
            EXPECT_NE(data, original);
        }
        Bytes other = data;
        ASSERT_EQ(BlowfishDecipher("Kennwort", data.data(), data.size()), "");
        EXPECT_EQ(data, original);
        // A key one character shorter deciphers without an error but gives other bytes, so a wrong
        // key is not detected here.
        ASSERT_EQ(BlowfishDecipher("Kennwor", other.data(), other.size()), "");
        if (size > 0) {
            EXPECT_NE(other, original);
        }
    }
    Bytes data = {1, 2, 3};
    // An empty key is refused with a message and leaves the data untouched.
    EXPECT_NE(BlowfishEncipher("", data.data(), data.size()), "");
    EXPECT_EQ(data, (Bytes{1, 2, 3}));
}

// Linking the cipher installs it into the store; without an installed cipher a password fails
// the envelope (both ways) instead of passing the data through unprotected.
TEST(BlowfishCipher, InstalledByLinkingAndRequiredForAPassword) {
    const TUniPasswordCipher installed = UniGetPasswordCipher();
    EXPECT_EQ(installed.Encipher, &BlowfishEncipher);
    EXPECT_EQ(installed.Decipher, &BlowfishDecipher);
    // TRestore puts the linked cipher back when the test ends, even after an early return from a
    // failed assertion, so later tests still have it.
    struct TRestore {
        TUniPasswordCipher Cipher;
        ~TRestore() { UniSetPasswordCipher(Cipher); }
    } restore{installed};
    UniSetPasswordCipher({});
    const Bytes original = ListStream(50, 3);
    Bytes stream = original;
    const TUniCodeStatus encoded = UniEncodeStream(stream, true, "Kennwort");
    EXPECT_FALSE(encoded.Ok());
    EXPECT_NE(encoded.Error.find(UniNoCipherText), std::string::npos) << encoded.Error;
    EXPECT_EQ(stream, original);
    const TUniCodeStatus decoded = UniDecodeStream(stream, "Kennwort");
    EXPECT_FALSE(decoded.Ok());
    EXPECT_EQ(stream, original);
    EXPECT_TRUE(UniEncodeStream(stream, true, "").Ok()); // no password: no cipher needed
}

// A highly compressed container grows its output with one exact reservation of the recorded
// size: the expanded bytes take their own size, not twice it.
TEST(UniCompress, ExpansionReservesTheRecordedSizeOnce) {
    for (uint8_t mode : {kPackModeLzrw1KH, kPackModeLzh}) {
        SCOPED_TRACE(int(mode));
        // 3,000,000 zeros plus 1000 bytes of words pack to under a twentieth of the input, so any
        // growth by doubling would overshoot; a capacity equal to the size shows one reservation
        // of the recorded size.
        const Bytes data = Concat({Repeat(0, 3000000), Words(1000, 5)});
        const TUniBytesResult packed = UniCompressBytes(data, mode);
        ASSERT_TRUE(packed.Ok()) << packed.Error;
        ASSERT_LT(packed.Bytes.size() * 20, data.size()); // far beyond the first reservation
        const TUniBytesResult expanded = UniExpandBytes(packed.Bytes);
        ASSERT_TRUE(expanded.Ok()) << expanded.Error;
        EXPECT_EQ(expanded.Bytes, data);
        EXPECT_EQ(expanded.Bytes.capacity(), data.size());
    }
    // The limit is 256 MiB, that is 268435456 bytes.
    EXPECT_EQ(UniMaxExpandedSize, size_t(268435456));
    // More than the largest size is never compressed, so no file is written that could not be read back.
    const TUniBytesResult tooLarge = UniCompressBytes(Bytes(UniMaxExpandedSize + 1, 7), kPackModeLzrw1KH);
    EXPECT_EQ(tooLarge.Error, kTooLarge);
}
