/*
 * Computes SHA-256 with nettle while keeping nettle's context inside the raw byte buffer state_,
 * so the header need not include nettle. The constructor builds the context there with placement
 * new, and Update and FinalHex reach it through Context.
 */
#include "platform/win/Sha256.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

#include <new>

namespace Win {

namespace {

// Stops the build if nettle's context would not fit the 128 bytes or the 8-byte alignment of
// state_.
static_assert(sizeof(sha256_ctx) <= 128 && alignof(sha256_ctx) <= 8,
              "TSha256::state_ cannot hold sha256_ctx");

sha256_ctx* Context(unsigned char* state) {
    return std::launder(reinterpret_cast<sha256_ctx*>(state));
}

} // namespace

TSha256::TSha256() {
    sha256_init(new (state_) sha256_ctx);
}

void TSha256::Update(std::string_view piece) {
    sha256_update(Context(state_), piece.size(), reinterpret_cast<const uint8_t*>(piece.data()));
}

std::string TSha256::FinalHex() {
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(Context(state_), SHA256_DIGEST_SIZE, digest); // also starts the context anew
    std::string hex(BASE16_ENCODE_LENGTH(SHA256_DIGEST_SIZE), '\0');
    base16_encode_update(hex.data(), SHA256_DIGEST_SIZE, digest); // lower-case digits
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    TSha256 hash;
    hash.Update(bytes);
    return hash.FinalHex();
}

} // namespace Win
