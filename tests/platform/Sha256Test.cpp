#include "platform/win/Sha256.h"

#include "platform/win/FileSizeLimit.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TDigestRow {
    std::string bytes;
    const char* digest;
};

// The published vectors (FIPS 180-4 examples and the NIST test of a million 'a') and the lengths
// around the file reader's buffer (their digests as sha256sum gives them).
std::vector<TDigestRow> KnownDigests() {
    return {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the block, a second one follows.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstn"
         "opqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Exactly one buffer of the file reader, and one byte more.
        {std::string(65536, 'a'), "bf718b6f653bebc184e1479f1935b8da974d701b893afcf49e701f3e2f9f9c5a"},
        {std::string(65537, 'a'), "008ffc88d3c96a9f307524eb361e47c5222a887fc45fa0c1fb8d429c5c23b430"},
    };
}

TEST(Sha256, PublishedDigests) {
    for (const TDigestRow& r : KnownDigests())
        EXPECT_EQ(Win::Sha256Hex(r.bytes), r.digest) << r.bytes.size() << " bytes";
}

// Pieces of any size give the digest of their bytes together, however they are cut.
TEST(Sha256, PiecesGiveTheDigestOfTheirBytes) {
    for (const TDigestRow& r : KnownDigests()) {
        for (const size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(4096)}) {
            if (piece == 1 && r.bytes.size() > 100000) continue; // a million single calls prove nothing more
            Win::TSha256 hash;
            for (size_t at = 0; at < r.bytes.size(); at += piece)
                hash.Update(std::string_view(r.bytes).substr(at, piece));
            EXPECT_EQ(hash.FinalHex(), r.digest) << r.bytes.size() << " bytes in pieces of " << piece;
        }
    }
    // After the digest the object starts anew.
    Win::TSha256 hash;
    hash.Update("xyz");
    hash.FinalHex();
    hash.Update("abc");
    EXPECT_EQ(hash.FinalHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A file's digest taken as the file is read through the reader's one buffer: the same digest,
// from pieces that are never larger than the buffer.
TEST(Sha256, AFileReadInPiecesGivesItsDigest) {
    TTempFolder temp;
    for (const TDigestRow& r : KnownDigests()) {
        const std::filesystem::path file = temp.Path() / "file.bin";
        WriteTextFile(file, r.bytes);
        Win::TSha256 hash;
        size_t pieces = 0, largest = 0;
        std::string reason;
        ASSERT_TRUE(Win::ReadFileInPieces(
            file,
            [&](std::string_view piece) {
                hash.Update(piece);
                ++pieces;
                largest = std::max(largest, piece.size());
                return true;
            },
            &reason))
            << reason;
        EXPECT_EQ(hash.FinalHex(), r.digest) << r.bytes.size() << " bytes";
        EXPECT_LE(largest, Win::FilePieceSize) << r.bytes.size() << " bytes";
        EXPECT_EQ(pieces, (r.bytes.size() + Win::FilePieceSize - 1) / Win::FilePieceSize) << r.bytes.size();
    }
}

} // namespace
