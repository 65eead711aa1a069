/*
 * Packs and unpacks the store's byte streams and wraps them in an optional password envelope.
 * Tlzrw1::Compress writes a container: a four-byte coder id, the original size in four
 * little-endian bytes, and then either LZRW1/KH blocks from TLZR, each led by its two-byte coded
 * length, or one LZH bit stream from TLZH. Decompress picks the coder by that id and checks every
 * length against the recorded size. With kPackModeAdvise, Advise picks the coder from the input's
 * size and two trial blocks. UniEncodeStream compresses and then enciphers through the one global
 * GCipher; UniDecodeStream undoes both in reverse order, falling back to UniLegacyXorDecode for
 * older files.
 */
#include "dataobjects/UniCompress.h"

#include "platform/win/ScopeExit.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {
// Texts of the stream compressor.
constexpr const char* kNoMemoryText = "Packer - Es ist nicht genügend Speicher vorhanden!";
constexpr const char* kInputSizeText = "Packer - Fehler bei Größenbestimmung des Eingabestreames!";
constexpr const char* kWriteText = "Packer - Feher beim Schreiben des Streames!";
constexpr const char* kReadLzrwText = "Packer - Fehler beim Einlesen des Streames! (LZRW1/KH)";
constexpr const char* kReadLzhText = "Packer - Fehler beim Einlesen des Streames! (LZH)";
constexpr const char* kBadStartText = "Packer - Eingabestream hat ungültigen Dateibeginn!";
constexpr const char* kSizeMismatchText = "Packer - Orginalgröße und gepackte Größe stimmen nicht überein!";
constexpr const char* kBadModeText = "Packer - Unbekannter Packmodus!";
constexpr const char* kLzhMemoryText = "LZH : Cannot get memory for dictionary tables";
constexpr const char* kTooLargeText = "Packer - Die Originalgröße überschreitet die zulässige Größe!";

// Recognised at offset 1 of deciphered data as the start of an uncompressed list, so such data
// counts as correctly deciphered.
constexpr uint32_t kUniListMagic = 0x4EF4AD45;

// Empties bytes when the block it is made in is left by an exception: a pack or unpack that
// fails leaves no partial result.
auto ClearOnFailure(std::vector<uint8_t>& bytes) {
    // Records how many exceptions are in flight when made; at scope exit a larger count means the
    // block is being left by a throw, and only then are the bytes cleared. The result must be kept
    // in a named variable so it lives to the block's end.
    return TScopeExit([&bytes, active = std::uncaught_exceptions()] {
        if (std::uncaught_exceptions() > active) bytes.clear();
    });
}

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// ---------------------------------------------------------------------------------------
// LZHUF

constexpr int kRing = 4096;                           // ring buffer size
constexpr int kLookAhead = 60;                        // longest match
constexpr int kThreshold = 2;                         // matches are longer than this
// Index kRing stands for no node; dad has kRing + 1 entries, so setting the parent of a missing
// child writes to that spare slot, and rson's entries kRing + 1 to kRing + 256 are the roots of
// 256 trees, one per first byte of a string.
constexpr int kNil = kRing;                           // no node in the search tree
constexpr int kChars = 256 - kThreshold + kLookAhead; // 314 symbols
constexpr int kTree = kChars * 2 - 1;                 // 627 nodes
constexpr int kRoot = kTree - 1;                      // 626
// When the root's count reaches this, Update first halves every count, so counts stay below the
// 0xFFFF sentinel.
constexpr unsigned kMaxFreq = 0x8000;

// Prefix code of the upper 6 bits of a match position: code lengths 3 to 8 with
// 1, 3, 8, 12, 24 and 16 codes, assigned in ascending order of the 6-bit value
// (canonical).
struct TPositionCode {
    std::array<uint8_t, 64> length{}; // code length per 6-bit value
    std::array<uint8_t, 64> code{};   // code bits, right-aligned
    std::array<uint8_t, 256> decodeValue{};
    std::array<uint8_t, 256> decodeLength{};

    // Canonical assignment: codes of one length are consecutive, and moving to the next length
    // doubles the next free code. Value 0 gets 000, values 1 to 3 get 0010, 0011 and 0100, and the
    // 64 codes fill all 256 eight-bit prefixes exactly: 1*32 + 3*16 + 8*8 + 12*4 + 24*2 + 16*1 =
    // 256.
    TPositionCode() {
        constexpr int counts[] = {1, 3, 8, 12, 24, 16};
        int value = 0;
        unsigned next = 0;
        for (int len = 3; len <= 8; ++len) {
            for (int i = 0; i < counts[len - 3]; ++i, ++value, ++next) {
                length[value] = uint8_t(len);
                code[value] = uint8_t(next);
                // Every 8-bit prefix that starts with this code decodes to value.
                const unsigned first = next << (8 - len);
                for (unsigned b = first; b < first + (1u << (8 - len)); ++b) {
                    decodeValue[b] = uint8_t(value);
                    decodeLength[b] = uint8_t(len);
                }
            }
            next <<= 1;
        }
    }
};

const TPositionCode& PositionCode() {
    static const TPositionCode table;
    return table;
}

// Bits packed most significant first; the last byte is padded with 0 bits.
class TBitWriter {
public:
    explicit TBitWriter(std::vector<uint8_t>& out) : FOut(out) {}
    void Put(unsigned bit) {
        FBuffer = uint8_t(FBuffer << 1 | (bit & 1));
        if (++FCount == 8) {
            FOut.push_back(FBuffer);
            FBuffer = 0;
            FCount = 0;
        }
    }
    void PutBits(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) Put(value >> i);
    }
    void Flush() {
        // The bits still held go out left-aligned with zeros after them: 101 becomes 10100000.
        // Without this call up to seven bits are lost.
        if (FCount > 0) FOut.push_back(uint8_t(FBuffer << (8 - FCount)));
        FBuffer = 0;
        FCount = 0;
    }

private:
    std::vector<uint8_t>& FOut;
    uint8_t FBuffer = 0;
    int FCount = 0;
};

// Reading a bit past the end of the stream means the stream is truncated.
class TBitReader {
public:
    explicit TBitReader(std::span<const uint8_t> in) : FIn(in), FLimit(in.size() * 8) {}
    unsigned Get() {
        if (FPos >= FLimit) throw ELzrw1Exception(kReadLzhText);
        const unsigned bit = (FIn[FPos >> 3] >> (7 - (FPos & 7))) & 1;
        ++FPos;
        return bit;
    }
    unsigned GetBits(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | Get();
        return value;
    }

private:
    std::span<const uint8_t> FIn;
    size_t FLimit;
    size_t FPos = 0;
};

// The coder's tables: ring buffer with its binary search tree (encoding) and
// the adaptive Huffman tree. Siblings always sit at node positions 2i and 2i
// + 1.
struct TLzhTables {
    // kLookAhead - 1 bytes past the ring mirror its first bytes, so comparing 59 bytes onward from
    // a position near the ring's end never wraps.
    std::array<uint8_t, kRing + kLookAhead - 1> text{};
    std::array<int, kRing + 1> lson{};
    std::array<int, kRing + 257> rson{};
    std::array<int, kRing + 1> dad{};
    int matchPosition = 0;
    int matchLength = 0;

    // son of an internal node is its left child, its right child being son + 1; son of a leaf is
    // its symbol plus kTree. freq has one entry more for the sentinel at kTree.
    std::array<unsigned, kTree + 1> freq{};
    std::array<int, kTree + kChars> prnt{}; // [kTree ...] map symbols to their leaf node
    std::array<int, kTree> son{};

    // Allocates the tables on the heap; std::bad_alloc becomes ElzhException with the dictionary
    // text.
    static std::unique_ptr<TLzhTables> Create() {
        try {
            return std::make_unique<TLzhTables>();
        } catch (const std::bad_alloc&) {
            throw ElzhException(kLzhMemoryText);
        }
    }

    // All 256 roots empty and every position outside the tree, which lets DeleteNode skip ring
    // positions never inserted.
    void InitTree() {
        for (int i = kRing + 1; i <= kRing + 256; ++i) rson[i] = kNil;
        for (int i = 0; i < kRing; ++i) dad[i] = kNil;
    }

    // Inserts the string at r into the tree and finds the longest earlier match.
    void InsertNode(int r) {
        // cmp starts at 1 so the walk first goes right from the root chosen by key[0]; byte 0
        // therefore always matches and the comparison starts at byte 1.
        int cmp = 1;
        const uint8_t* key = &text[r];
        int p = kRing + 1 + key[0];
        rson[r] = lson[r] = kNil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != kNil) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != kNil) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            int i = 1;
            for (; i < kLookAhead; ++i) {
                cmp = int(key[i]) - int(text[p + i]);
                if (cmp != 0) break;
            }
            if (i > kThreshold) {
                // Positions are sent as distance - 1, from 0 to 4095: for r = 100 and p = 90 the
                // distance is 10 and the position 9, which Unpack turns back into r - 9 - 1. Of
                // two equally long matches the nearer one is kept.
                const int distance = (r - p) & (kRing - 1);
                if (i > matchLength) {
                    matchPosition = distance - 1;
                    matchLength = i;
                    if (matchLength >= kLookAhead) break;
                }
                if (i == matchLength && distance > 0 && distance - 1 < matchPosition) {
                    matchPosition = distance - 1;
                }
            }
        }
        // Equal string of full length: r replaces p in the tree.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        dad[p] = kNil;
    }

    // Ordinary tree deletion: a node with one child is replaced by that child, a node with two by
    // the rightmost node of its left subtree, which first hands its own left subtree to its
    // parent.
    void DeleteNode(int p) {
        if (dad[p] == kNil) return;
        int q;
        if (rson[p] == kNil) {
            q = lson[p];
        } else if (lson[p] == kNil) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != kNil) {
                do {
                    q = rson[q];
                } while (rson[q] != kNil);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = kNil;
    }

    void StartHuff() {
        // Leaves 0 to 313 start with count 1 and hold symbols 0 to 313; internal nodes 314 to 626
        // join nodes 0 and 1, 2 and 3 and so on, so counts never decrease along the node index,
        // the order Update and Reconstruct keep.
        for (int i = 0; i < kChars; ++i) {
            freq[i] = 1;
            son[i] = i + kTree;
            prnt[i + kTree] = i;
        }
        for (int i = 0, j = kChars; j <= kRoot; i += 2, ++j) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            prnt[i] = prnt[i + 1] = j;
        }
        freq[kTree] = 0xFFFF; // sentinel above every real frequency
        prnt[kRoot] = 0;
    }

    // Rebuilds the tree with halved frequencies (rounded up).
    void Reconstruct() {
        // Leaves move to the front in their order with counts halved and rounded up, so 5 becomes
        // 3 and 1 stays 1, never 0; each new internal node is then inserted where its count keeps
        // the array ascending, and finally every parent link is recomputed.
        int j = 0;
        for (int i = 0; i < kTree; ++i) {
            if (son[i] >= kTree) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, j2 = kChars; j2 < kTree; i += 2, ++j2) {
            const unsigned f = freq[i] + freq[i + 1];
            freq[j2] = f;
            int k = j2 - 1;
            while (f < freq[k]) --k;
            ++k;
            std::move_backward(freq.begin() + k, freq.begin() + j2, freq.begin() + j2 + 1);
            freq[k] = f;
            std::move_backward(son.begin() + k, son.begin() + j2, son.begin() + j2 + 1);
            son[k] = i;
        }
        for (int i = 0; i < kTree; ++i) {
            const int k = son[i];
            if (k >= kTree)
                prnt[k] = i;
            else
                prnt[k] = prnt[k + 1] = i;
        }
    }

    // Counts one more occurrence of symbol c and restores the order of the
    // frequencies.
    void Update(int c) {
        // A node counted up past the nodes after it swaps places with the last node of the run it
        // overtook, children's parent links included, and the climb continues from there. Counts
        // 3, 3, 3, 4 with node 0 raised to 4: l stops at node 2, giving 3, 3, 4, 4.
        if (freq[kRoot] == kMaxFreq) Reconstruct();
        c = prnt[c + kTree];
        do {
            const unsigned k = ++freq[c];
            int l = c + 1;
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                --l;
                freq[c] = freq[l];
                freq[l] = k;

                const int i = son[c];
                prnt[i] = l;
                if (i < kTree) prnt[i + 1] = l;

                const int j = son[l];
                son[l] = i;

                prnt[j] = c;
                if (j < kTree) prnt[j + 1] = c;
                son[c] = j;

                c = l;
            }
            c = prnt[c];
        } while (c != 0);
    }

    void EncodeChar(TBitWriter& out, int c) {
        // Collect the path from the leaf up to the root, then send it root first.
        std::array<uint8_t, kTree> path;
        int depth = 0;
        // Since siblings sit at even and odd positions, k & 1 is the branch into k; bits are
        // collected leaf first and sent root first. Update follows the coding, as DecodeChar
        // updates after decoding, so both trees change in step.
        int k = prnt[c + kTree];
        do {
            path[depth++] = uint8_t(k & 1);
            k = prnt[k];
        } while (k != kRoot);
        while (depth > 0) out.Put(path[--depth]);
        Update(c);
    }

    static void EncodePosition(TBitWriter& out, unsigned position) {
        const TPositionCode& table = PositionCode();
        // A position from 0 to 4095 goes out as its upper six bits in the prefix code and its
        // lower six bits plain: 200 is upper 3, code 0100, then 001000, ten bits in all.
        const unsigned upper = position >> 6;
        out.PutBits(table.code[upper], table.length[upper]);
        out.PutBits(position & 0x3F, 6);
    }

    int DecodeChar(TBitReader& in) {
        // Each bit picks son or son + 1 until a leaf, a node whose son is kTree or more, is
        // reached.
        int c = son[kRoot];
        while (c < kTree) c = son[c + int(in.Get())];
        c -= kTree;
        Update(c);
        return c;
    }

    static unsigned DecodePosition(TBitReader& in) {
        const TPositionCode& table = PositionCode();
        // Every code has at least three bits, so code and plain bits make at least nine and the
        // eight-bit look-ahead never reads into the next symbol. A four-bit code leaves four plain
        // bits in the eight read; two more complete the six.
        unsigned bits = in.GetBits(8);
        const unsigned upper = table.decodeValue[bits];
        const int extra = table.decodeLength[bits] - 2; // 8 bits read; 6 plain bits follow the code
        bits = bits << extra | in.GetBits(extra);
        return upper << 6 | (bits & 0x3F);
    }
};

// ---------------------------------------------------------------------------------------
// Envelope helpers

TUniCodeStatus EnvelopeError(const std::string& inner) {
    return {std::string(kUniEnvelopeErrorText) + "\r\n" + inner};
}
} // namespace

// =======================================================================================
// TLZR

size_t TLZR::Compress(std::span<const uint8_t> block, std::array<uint8_t, kLzrwBufferSize>& out) {
    // Byte 0 is 0x40 for coded or 0x80 for stored output; coded items come in groups of up to 16,
    // each led by a big-endian control word whose top bit belongs to the group's first item: 0 for
    // a literal byte, 1 for a two-byte match or four-byte run.
    if (block.size() > kLzrwBlockSize) throw ELzrw1Exception(kInputSizeText);
    const size_t n = block.size();
    FHash.fill(-1);
    // The hash looks at up to two bytes past the block's end; they count as 0.
    auto at = [&](size_t i) -> uint32_t { return i < n ? block[i] : 0u; };

    size_t x = 0;
    size_t y = 3;
    size_t controlPos = 1;
    unsigned items = 0;
    uint32_t command = 0;
    out[0] = 0x40;
    while (x < n && y <= n) {
        if (items == 16) {
            out[controlPos] = uint8_t(command >> 8);
            out[controlPos + 1] = uint8_t(command);
            controlPos = y;
            y += 2;
            items = 0;
            command = 0;
        }
        size_t run = 1;
        while (x + run < n && block[x + run] == block[x] && run < 4095) ++run;
        if (run >= 16) {
            out[y++] = 0;
            out[y++] = uint8_t((run - 16) >> 8);
            out[y++] = uint8_t(run - 16);
            out[y++] = block[x];
            x += run;
            command = command << 1 | 1;
        } else {
            // The next three bytes are hashed to 12 bits; FHash keeps only the last position per
            // hash, so a hit is checked byte by byte and may still give no match.
            uint32_t h = (((at(x) << 4) ^ at(x + 1)) << 4 ^ at(x + 2)) * 40543u;
            h = (h >> 4) & 0xFFF;
            const int16_t previous = FHash[h];
            size_t length = 0;
            if (previous != -1 && x - size_t(previous) < 4096) {
                while (length < 18 && x + length < n && block[x + length] == block[size_t(previous) + length])
                    ++length;
            }
            FHash[h] = int16_t(x);
            if (length >= 3) {
                // Distance in the upper 12 bits and length - 3 in the lower four: distance 5 and
                // length 7 give 0x0054.
                const uint32_t code = uint32_t(x - size_t(previous)) * 16 + uint32_t(length - 3);
                out[y++] = uint8_t(code >> 8);
                out[y++] = uint8_t(code);
                x += length;
                command = command << 1 | 1;
            } else {
                out[y++] = block[x++];
                command <<= 1;
            }
        }
        ++items;
    }
    command <<= (16 - items);
    out[controlPos] = uint8_t(command >> 8);
    out[controlPos + 1] = uint8_t(command);
    // Coded output longer than the block falls back to the stored form, one byte more than the
    // block.
    if (y > n) {
        out[0] = 0x80;
        if (n > 0) std::memcpy(out.data() + 1, block.data(), n);
        return n + 1;
    }
    return y;
}

size_t TLZR::Decompress(std::span<const uint8_t> block, std::array<uint8_t, kLzrwBlockSize>& out) {
    const size_t m = block.size();
    if (m < 2) return 0;
    if (block[0] == 0x80) {
        if (m - 1 > kLzrwBlockSize) throw ELzrw1Exception(kReadLzrwText);
        std::memcpy(out.data(), block.data() + 1, m - 1);
        return m - 1;
    }
    size_t x = 1;
    size_t y = 0;
    unsigned bits = 0;
    uint32_t command = 0;
    while (x < m) {
        if (bits == 0) {
            // A control word is only written when an item follows it.
            if (x + 3 > m) throw ELzrw1Exception(kReadLzrwText);
            command = uint32_t(block[x]) << 8 | block[x + 1];
            x += 2;
            bits = 16;
        }
        if ((command & 0x8000) == 0) {
            if (y >= kLzrwBlockSize) throw ELzrw1Exception(kReadLzrwText);
            out[y++] = block[x++];
        } else {
            if (x + 2 > m) throw ELzrw1Exception(kReadLzrwText);
            // Distance 0 cannot come from a match, so it marks a run of count + 16 copies of the
            // item's fourth byte.
            const size_t distance = size_t(block[x]) << 4 | block[x + 1] >> 4;
            if (distance == 0) {
                if (x + 4 > m) throw ELzrw1Exception(kReadLzrwText);
                const size_t count = (size_t(block[x + 1]) << 8 | block[x + 2]) + 16;
                if (count > kLzrwBlockSize - y) throw ELzrw1Exception(kReadLzrwText);
                std::memset(out.data() + y, block[x + 3], count);
                x += 4;
                y += count;
            } else {
                const size_t length = (block[x + 1] & 0x0F) + 3;
                if (distance > y || length > kLzrwBlockSize - y) throw ELzrw1Exception(kReadLzrwText);
                // Byte by byte: the copy may overlap the bytes it produces.
                for (size_t k = 0; k < length; ++k, ++y) out[y] = out[y - distance];
                x += 2;
            }
        }
        command <<= 1;
        --bits;
    }
    return y;
}

// =======================================================================================
// TLZH

void TLZH::Pack(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    // Empty input adds no bits, leaving only the container's header. The window before r is filled
    // with spaces and their 60 strings are inserted, so early input can match into that fill,
    // which Unpack sets up the same way.
    if (input.empty()) return;
    const std::unique_ptr<TLzhTables> t = TLzhTables::Create();
    TBitWriter out(output);
    t->StartHuff();
    t->InitTree();
    int s = 0;
    int r = kRing - kLookAhead;
    std::fill(t->text.begin(), t->text.begin() + r, uint8_t(' '));
    size_t in = 0;
    int len = 0;
    for (; len < kLookAhead && in < input.size(); ++len) t->text[r + len] = input[in++];
    for (int i = 1; i <= kLookAhead; ++i) t->InsertNode(r - i);
    t->InsertNode(r);
    do {
        if (t->matchLength > len) t->matchLength = len;
        if (t->matchLength <= kThreshold) {
            t->matchLength = 1;
            t->EncodeChar(out, t->text[r]);
        } else {
            // Symbols 0 to 255 are literal bytes and 256 to 313 match lengths 3 to 60: length 3
            // sends 256.
            t->EncodeChar(out, 255 - kThreshold + t->matchLength);
            TLzhTables::EncodePosition(out, unsigned(t->matchPosition));
        }
        const int lastMatchLength = t->matchLength;
        int i = 0;
        // Each consumed byte first removes the string at s, the oldest one, whose byte it
        // overwrites, then inserts the string now starting at r.
        for (; i < lastMatchLength && in < input.size(); ++i) {
            t->DeleteNode(s);
            const uint8_t c = input[in++];
            t->text[s] = c;
            if (s < kLookAhead - 1) t->text[s + kRing] = c; // mirror for comparisons past the end
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            t->InsertNode(r);
        }
        // Once the input is used up the window keeps sliding without new bytes, shrinking len
        // until it is 0, which ends the loop.
        while (i++ < lastMatchLength) {
            t->DeleteNode(s);
            s = (s + 1) & (kRing - 1);
            r = (r + 1) & (kRing - 1);
            if (--len) t->InsertNode(r);
        }
    } while (len > 0);
    out.Flush();
}

void TLZH::Unpack(std::span<const uint8_t> input, size_t size, std::vector<uint8_t>& output) {
    if (size == 0) return;
    const std::unique_ptr<TLzhTables> t = TLzhTables::Create();
    TBitReader in(input);
    t->StartHuff();
    std::fill(t->text.begin(), t->text.begin() + (kRing - kLookAhead), uint8_t(' '));
    int r = kRing - kLookAhead;
    size_t count = 0;
    // Decoding stops after exactly size bytes, so the writer's padding bits are never read as a
    // symbol.
    while (count < size) {
        const int c = t->DecodeChar(in);
        // Growth beyond the first reservation takes the rest of the recorded size once, exactly.
        if (output.capacity() - output.size() < size_t(kLookAhead))
            output.reserve(output.size() + (size - count));
        if (c < 256) {
            output.push_back(uint8_t(c));
            t->text[r] = uint8_t(c);
            r = (r + 1) & (kRing - 1);
            ++count;
        } else {
            // The copy starts position + 1 bytes back: with r = 4036 and position 0 it copies from
            // 4035, the byte just written.
            const int from = (r - int(TLzhTables::DecodePosition(in)) - 1) & (kRing - 1);
            const int length = c - 255 + kThreshold;
            if (size_t(length) > size - count) throw ELzrw1Exception(kSizeMismatchText);
            for (int k = 0; k < length; ++k) {
                const uint8_t b = t->text[(from + k) & (kRing - 1)];
                output.push_back(b);
                t->text[r] = b;
                r = (r + 1) & (kRing - 1);
            }
            count += size_t(length);
        }
    }
}

// =======================================================================================
// Tlzrw1

uint8_t Tlzrw1::Advise(std::span<const uint8_t> input) {
    const size_t size = input.size();
    // Inputs of up to 98303 bytes always use LZH, and Mode is set to it as well. Larger inputs
    // trial-code two blocks with LZRW1/KH, which is chosen when both together shrink below
    // ThresholdPercent percent of two full blocks.
    if (size <= 98303) {
        Mode = kPackModeLzh;
        return kPackModeLzh;
    }
    std::unique_ptr<std::array<uint8_t, kLzrwBufferSize>> buffer;
    try {
        buffer = std::make_unique<std::array<uint8_t, kLzrwBufferSize>>();
    } catch (const std::bad_alloc&) {
        throw ELzrw1Exception(kNoMemoryText);
    }
    // Two samples at a third and two thirds of the input, each on a block
    // boundary.
    size_t coded = 0;
    for (size_t offset : {size / 3, 2 * size / 3}) {
        offset = offset / kLzrwBlockSize * kLzrwBlockSize;
        coded += FLzr.Compress(input.subspan(offset, kLzrwBlockSize), *buffer);
    }
    return coded * 100 < size_t(ThresholdPercent) * 2 * kLzrwBlockSize ? kPackModeLzrw1KH : kPackModeLzh;
}

size_t Tlzrw1::Compress(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    const auto clearOnFailure = ClearOnFailure(output);
    // A container the store would refuse to expand is never written.
    if (input.size() > UniMaxExpandedSize) throw ELzrw1Exception(kTooLargeText);
    uint8_t mode = Mode;
    if (mode == kPackModeAdvise) mode = Advise(input);
    if (mode != kPackModeLzh && mode != kPackModeLzrw1KH) throw ELzrw1Exception(kBadModeText);

    output.clear();
    try {
        output.reserve(input.size() / 4 + 16);
        AppendU32(output, mode == kPackModeLzrw1KH ? kLzrw1KHCoderId : kLzhCoderId);
        AppendU32(output, uint32_t(input.size()));
        if (mode == kPackModeLzrw1KH) {
            const auto buffer = std::make_unique<std::array<uint8_t, kLzrwBufferSize>>();
            size_t pos = 0;
            size_t length;
            // Blocks are coded until one is shorter than kLzrwBlockSize; an empty input, or one
            // that is a multiple of the block size, ends with an empty block, coded as the single
            // stored flag byte 0x80.
            do {
                length = std::min(kLzrwBlockSize, input.size() - pos);
                const size_t coded = FLzr.Compress(input.subspan(pos, length), *buffer);
                pos += length;
                output.push_back(uint8_t(coded));
                output.push_back(uint8_t(coded >> 8));
                output.insert(output.end(), buffer->begin(), buffer->begin() + coded);
            } while (length == kLzrwBlockSize);
        } else {
            FLzh.Pack(input, output);
        }
    } catch (const std::bad_alloc&) {
        throw ELzrw1Exception(kWriteText);
    }
    return output.size();
}

size_t Tlzrw1::Decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    output.clear();
    const auto clearOnFailure = ClearOnFailure(output);
    if (input.size() < 4) throw ELzrw1Exception(kBadStartText);
    const uint32_t coderId = ReadU32(input, 0);
    if (coderId != kLzrw1KHCoderId && coderId != kLzhCoderId) throw ELzrw1Exception(kBadStartText);
    const bool lzrw = coderId == kLzrw1KHCoderId;
    if (input.size() < 8) throw ELzrw1Exception(lzrw ? kReadLzrwText : kReadLzhText);
    // Read as signed, so a recorded size of 2^31 or more is refused as a size mismatch.
    const int32_t recorded = int32_t(ReadU32(input, 4));
    if (recorded < 0) throw ELzrw1Exception(kSizeMismatchText);
    const size_t size = size_t(recorded);
    if (size > UniMaxExpandedSize) throw ELzrw1Exception(kTooLargeText);

    try {
        // The recorded size is not trusted for the first allocation; growth beyond it takes
        // the recorded size once, exactly, so memory stays near the expanded size.
        output.reserve(std::min(size, 3 * input.size()));
        if (lzrw) {
            const auto buffer = std::make_unique<std::array<uint8_t, kLzrwBlockSize>>();
            size_t pos = 8;
            size_t decoded;
            do {
                if (input.size() - pos < 2) throw ELzrw1Exception(kReadLzrwText);
                const size_t length = size_t(input[pos]) | size_t(input[pos + 1]) << 8;
                pos += 2;
                if (length > kLzrwBufferSize || length > input.size() - pos)
                    throw ELzrw1Exception(kReadLzrwText);
                decoded = FLzr.Decompress(input.subspan(pos, length), *buffer);
                pos += length;
                // A block that would overrun the recorded size is refused before any of it is
                // appended; after the loop the total must match exactly.
                if (decoded > size - output.size()) throw ELzrw1Exception(kSizeMismatchText);
                if (output.capacity() - output.size() < decoded) output.reserve(size);
                output.insert(output.end(), buffer->begin(), buffer->begin() + decoded);
            } while (decoded == kLzrwBlockSize);
            if (output.size() != size) throw ELzrw1Exception(kSizeMismatchText);
        } else {
            // Every symbol takes at least one bit and yields at most one byte, or
            // with at least nine more bits of position at most 60: six bytes per bit
            // at best.
            if (size / 48 > input.size() - 8) throw ELzrw1Exception(kSizeMismatchText);
            FLzh.Unpack(input.subspan(8), size, output);
        }
    } catch (const std::bad_alloc&) {
        throw ELzrw1Exception(kWriteText);
    }
    return output.size();
}

// =======================================================================================
// Byte API and envelope

namespace {
// Runs pack with a fresh packer into the result's bytes; a failure leaves no bytes and
// its text as the result's error.
template <class F> TUniBytesResult RunPacker(F&& pack) {
    // A fresh Tlzrw1 per call, so no Mode carries over; std::bad_alloc is caught before
    // std::exception, of which it is one. ClearOnFailure runs while the try block unwinds, so a
    // result with an Error has no bytes.
    TUniBytesResult result;
    try {
        const auto clearOnFailure = ClearOnFailure(result.Bytes);
        Tlzrw1 packer;
        pack(packer, result.Bytes);
    } catch (const std::bad_alloc&) {
        result.Error = kNoMemoryText;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}
} // namespace

TUniBytesResult UniCompressBytes(std::span<const uint8_t> input, uint8_t mode) {
    return RunPacker([&](Tlzrw1& packer, std::vector<uint8_t>& output) {
        packer.Mode = mode;
        packer.Compress(input, output);
    });
}

TUniBytesResult UniExpandBytes(std::span<const uint8_t> container) {
    return RunPacker(
        [&](Tlzrw1& packer, std::vector<uint8_t>& output) { packer.Decompress(container, output); });
}

bool UniStartsWithCoderId(std::span<const uint8_t> stream) {
    if (stream.size() < 4) return false;
    const uint32_t id = ReadU32(stream, 0);
    return id == kLzrw1KHCoderId || id == kLzhCoderId;
}

namespace {
// Constant-initialised, so a cipher installed by another unit's static initialiser is never
// overwritten.
TUniPasswordCipher GCipher{};
} // namespace

void UniSetPasswordCipher(const TUniPasswordCipher& cipher) {
    GCipher = cipher;
}
TUniPasswordCipher UniGetPasswordCipher() {
    return GCipher;
}

TUniCodeStatus UniEncodeStream(std::vector<uint8_t>& stream, bool compress, std::string_view password,
                               uint8_t packMode) {
    // Neither compression nor a password leaves the stream untouched. Otherwise all work goes into
    // a copy that replaces the stream only at the end, so on any error the stream is unchanged;
    // the cipher works in place on a buffer of fixed size.
    if (!compress && password.empty()) return {};
    try {
        std::vector<uint8_t> work;
        if (compress) {
            Tlzrw1 packer;
            packer.Mode = packMode;
            packer.Compress(stream, work);
        } else {
            work = stream;
        }
        if (!password.empty()) {
            if (GCipher.Encipher == nullptr) return EnvelopeError(UniNoCipherText);
            if (std::string error = GCipher.Encipher(password, work.data(), work.size()); !error.empty())
                return EnvelopeError(error);
        }
        stream.swap(work);
    } catch (const std::bad_alloc&) {
        return EnvelopeError(kNoMemoryText);
    } catch (const std::exception& e) {
        return EnvelopeError(e.what());
    }
    return {};
}

TUniCodeStatus UniDecodeStream(std::vector<uint8_t>& stream, std::string_view password) {
    try {
        std::vector<uint8_t> work;
        const std::vector<uint8_t>* source = &stream;
        // Deciphered data is accepted when it starts with a coder id or holds kUniListMagic at
        // offset 1; otherwise the original bytes are unscrambled with the legacy routine instead.
        // Without a password the stream is expanded only when it starts with a coder id; on error
        // it stays unchanged.
        if (!password.empty()) {
            work = stream;
            if (GCipher.Decipher == nullptr) return EnvelopeError(UniNoCipherText);
            if (std::string error = GCipher.Decipher(password, work.data(), work.size()); !error.empty())
                return EnvelopeError(error);
            const bool isList = work.size() >= 5 && ReadU32(work, 1) == kUniListMagic;
            if (!isList && !UniStartsWithCoderId(work)) {
                // Not enciphered by this store: an older file protected by scrambling.
                work = stream;
                UniLegacyXorDecode(work, password);
            }
            source = &work;
        }
        if (UniStartsWithCoderId(*source)) {
            std::vector<uint8_t> expanded;
            Tlzrw1 packer;
            packer.Decompress(*source, expanded);
            stream.swap(expanded);
        } else if (source == &work) {
            stream.swap(work);
        }
    } catch (const std::bad_alloc&) {
        return EnvelopeError(kNoMemoryText);
    } catch (const std::exception& e) {
        return EnvelopeError(e.what());
    }
    return {};
}

// Xors each byte with the key's characters walked forward and back: the key "abc" gives a, b, c,
// b, a, b, c and so on. A one-character key gets '*' appended so the walk has two ends. Xor undoes
// itself, so the same routine scrambles and unscrambles.
void UniLegacyXorDecode(std::span<uint8_t> stream, std::string_view password) {
    if (password.empty()) return;
    std::string key(password);
    if (key.size() == 1) key.push_back('*');
    const size_t length = key.size();
    size_t p = 1;
    bool up = true;
    for (uint8_t& b : stream) {
        b ^= uint8_t(key[p - 1]);
        p = up ? p + 1 : p - 1;
        if (p == length) up = false;
        if (p == 1) up = true;
    }
}
