#pragma once
// The SHA-256 digest (FIPS 180-4), used to tell whether a file is byte for byte the one the build
// recorded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Win {

// The digest of the bytes as 64 lower-case hexadecimal digits (the form `file(SHA256)` of the
// build and the usual checksum tools write).
std::string Sha256Hex(std::string_view bytes);

// The same digest over bytes handed in pieces, in order: a file is checked as it is read, through
// a buffer of its own size, without ever being held whole.
class TSha256 {
public:
    TSha256();
    void Update(std::string_view piece);
    // The digest of every piece so far, as Sha256Hex gives it; the object starts anew after it.
    std::string FinalHex();

private:
    // The hash's running state (nettle's sha256_ctx, which this header does not expose).
    alignas(8) unsigned char state_[128];
};

} // namespace Win
