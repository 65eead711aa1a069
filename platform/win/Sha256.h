#pragma once
// The SHA-256 digest (FIPS 180-4), used to tell whether a file is byte for byte the one the build
// recorded.

#include <cstddef>
#include <string>
#include <string_view>

namespace Win {

// The digest of the bytes as 64 lower-case hexadecimal digits (the form `file(SHA256)` of the
// build and the usual checksum tools write).
std::string Sha256Hex(std::string_view bytes);

} // namespace Win
