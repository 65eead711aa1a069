#include "platform/win/Sha256.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

namespace Win {

std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
    std::string hex(BASE16_ENCODE_LENGTH(SHA256_DIGEST_SIZE), '\0');
    base16_encode_update(hex.data(), SHA256_DIGEST_SIZE, digest); // lower-case digits
    return hex;
}

} // namespace Win
