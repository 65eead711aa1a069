// The memory stream's writes: small writes into room the stream keeps, large blocks at the end,
// and writes over the middle that run past the end. Whatever path a write takes, the contents
// are the bytes written, in place, and nothing past them; bytes a size adds read as zero.
#include <gtest/gtest.h>

#include "dataobjects/UniMemoryStream.h"
#include "tests/dataobjects/StoreTestSupport.h"
#include "tests/dataobjects/StoreTreeBuilder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One step of a case: set the position (or keep it when -1), then write count bytes of value.
struct TWriteStep {
    int64_t Position;
    int64_t Count;
    uint8_t Value;
};

struct TWriteCase {
    const char* Name;
    std::vector<TWriteStep> Steps;
    int64_t Size;     // expected size
    int64_t Position; // expected position
    // Expected contents as runs of (count, value).
    std::vector<std::pair<int64_t, uint8_t>> Runs;
};

TStreamBytes Expand(const std::vector<std::pair<int64_t, uint8_t>>& runs) {
    TStreamBytes bytes;
    for (const auto& [count, value] : runs) bytes.insert(bytes.end(), size_t(count), value);
    return bytes;
}

TEST(MemoryStream, WritesLandWhereTheyBelongWhateverTheirSize) {
    const std::vector<TWriteCase> cases = {
        {"large block into an empty stream", {{-1, 5000, 1}}, 5000, 5000, {{5000, 1}}},
        {"small writes, then a large block", {{-1, 10, 1}, {-1, 2000, 2}}, 2010, 2010, {{10, 1}, {2000, 2}}},
        {"large block, then small writes",
         {{-1, 2000, 1}, {-1, 3, 2}, {-1, 4, 3}},
         2007,
         2007,
         {{2000, 1}, {3, 2}, {4, 3}}},
        {"two large blocks", {{-1, 1024, 1}, {-1, 4096, 2}}, 5120, 5120, {{1024, 1}, {4096, 2}}},
        {"large block over the middle, past the end",
         {{-1, 3000, 1}, {1000, 3000, 2}},
         4000,
         4000,
         {{1000, 1}, {3000, 2}}},
        {"large block inside the contents",
         {{-1, 5000, 1}, {1000, 2000, 2}},
         5000,
         3000,
         {{1000, 1}, {2000, 2}, {2000, 1}}},
        {"large block at the start of a rewound stream",
         {{-1, 100, 1}, {0, 2000, 2}},
         2000,
         2000,
         {{2000, 2}}},
        {"just below the large size", {{-1, 1023, 7}}, 1023, 1023, {{1023, 7}}},
    };
    for (const TWriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s;
        for (const TWriteStep& step : c.Steps) {
            if (step.Position >= 0) s.SetPosition(step.Position);
            const std::vector<uint8_t> block(size_t(step.Count), step.Value);
            EXPECT_EQ(s.Write(block.data(), step.Count), step.Count);
        }
        EXPECT_EQ(s.Size(), c.Size);
        EXPECT_EQ(s.Position(), c.Position);
        EXPECT_EQ(s.Bytes(), Expand(c.Runs));
    }
}

// After a large block was appended the stream still grows with zeros and reads back its bytes.
TEST(MemoryStream, AppendedBlockGrowsWithZerosAndReadsBack) {
    TMemoryStream s;
    std::vector<uint8_t> block(3000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i % 251);
    s.Write(block.data(), 3000);
    s.SetSize(3010);
    EXPECT_EQ(s.Size(), 3010);
    TStreamBytes expected(block.begin(), block.end());
    expected.resize(3010, 0);
    EXPECT_EQ(s.Bytes(), expected);

    s.Rewind();
    TStreamBytes back(3010, 0xEE);
    s.ReadBuffer(back.data(), 3010);
    EXPECT_EQ(back, expected);
    EXPECT_THROW(s.ReadBuffer(back.data(), 1), EStreamReadError);
}

// The room a stream grows into is not cleared, so SetSize clears what it adds: after a shrink the
// bytes that were cut off and the room past them read as zero when the size grows again, also
// where the stream must take new memory.
TEST(MemoryStream, BytesAddedBySetSizeAreZero) {
    struct TCase {
        const char* Name;
        int64_t Written; // bytes of 0xAB written first
        int64_t Shrunk;  // size set next
        int64_t Grown;   // size set last
    };
    const TCase cases[] = {
        {"within the room the stream keeps", 3000, 10, 3000},
        {"past the room the stream keeps", 3000, 10, 20000},
        {"grown without a shrink", 100, 100, 5000},
        {"from empty", 0, 0, 64},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream s;
        const TStreamBytes block(size_t(c.Written), 0xAB);
        s.Write(block.data(), c.Written);
        s.SetSize(c.Shrunk);
        s.SetSize(c.Grown);
        ASSERT_EQ(s.Size(), c.Grown);
        TStreamBytes expected(size_t(c.Grown), 0);
        std::fill(expected.begin(), expected.begin() + c.Shrunk, 0xAB);
        EXPECT_EQ(s.Bytes(), expected);
    }
}

// A write never leaves a hole: the position cannot pass the end, so a write after setting it
// beyond the end continues the contents, and the next bytes written follow without a gap.
TEST(MemoryStream, WriteAfterAPositionBeyondTheEndContinuesTheContents) {
    TMemoryStream s;
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4, 5};
    s.Write(first, 3);
    s.SetPosition(5000);
    EXPECT_EQ(s.Position(), 3);
    s.Write(second, 2);
    EXPECT_EQ(s.Size(), 5);
    EXPECT_EQ(s.Bytes(), (TStreamBytes{1, 2, 3, 4, 5}));
}

// Bytes handed over and back keep the contents exactly, and a stream made from plain bytes
// holds a copy of them.
TEST(MemoryStream, BytesHandedOverKeepTheContents) {
    TMemoryStream s;
    TStreamBytes block(6000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    s.Write(block.data(), 6000);
    TStreamBytes taken = s.TakeBytes();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(taken, block);

    TMemoryStream again(std::move(taken));
    EXPECT_EQ(again.Size(), 6000);
    EXPECT_EQ(again.Position(), 0);
    const uint8_t tail[] = {9, 9};
    again.SetPosition(again.Size());
    again.Write(tail, 2);
    block.insert(block.end(), tail, tail + 2);
    EXPECT_EQ(again.Bytes(), block);

    const std::vector<uint8_t> plain = {5, 6, 7};
    TMemoryStream copy(plain);
    EXPECT_EQ(copy.Bytes(), (TStreamBytes{5, 6, 7}));
}

// A list saved into a stream replaces whatever the stream held before or had reserved: afterwards
// it holds exactly the list's bytes, with the position at the end.
TEST(MemoryStream, ListSavedIntoAStreamHoldsOnlyTheList) {
    TStoreScope scope;
    TUniversalList tree;
    BuildEveryKindTree(tree);
    struct TCase {
        const char* Name;
        int64_t Held;     // bytes of 0xCD the stream holds first
        int64_t Position; // its position then
        int64_t Reserved; // room reserved then (0: none)
    };
    const TCase cases[] = {
        {"empty", 0, 0, 0},
        {"room reserved for more than the list", 0, 0, 1 << 16},
        {"room reserved for less than the list", 0, 0, 16},
        {"longer contents, position inside", 100000, 500, 0},
        {"shorter contents, position at the end", 7, 7, 0},
    };
    for (const bool compress : {false, true}) {
        const std::vector<uint8_t> expected = SavedBytes(tree, compress, 16);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (compress ? ", compressed" : ""));
            TMemoryStream s;
            const TStreamBytes held(size_t(c.Held), 0xCD);
            s.Write(held.data(), c.Held);
            s.SetPosition(c.Position);
            if (c.Reserved > 0) s.Reserve(c.Reserved);
            ASSERT_TRUE(tree.SaveToStream(s, compress, "", 16));
            EXPECT_EQ(s.Size(), int64_t(expected.size()));
            EXPECT_EQ(s.Position(), s.Size());
            const TStreamBytes& bytes = s.Bytes();
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
        }
    }
}

} // namespace
