#include "dataobjects/crypto/BlowfishCipher.h"

#include "dataobjects/UniCompress.h"

#include <nettle/blowfish.h>
#include <nettle/cfb.h>
#include <nettle/pbkdf2.h>

#include <array>
#include <cstring>

namespace {
constexpr unsigned kIterations = 10000;
constexpr char kSalt[] = "QuelvoUniList";
// Blowfish takes keys of up to 56 bytes; the starting vector is one 8-byte block.
constexpr size_t kKeySize = BLOWFISH_MAX_KEY_SIZE;
constexpr size_t kIvSize = BLOWFISH_BLOCK_SIZE;

struct TKeyedBlowfish {
    blowfish_ctx ctx;
    std::array<uint8_t, kIvSize> iv;
};

// Derives key and starting vector from the password. A derived key that Blowfish rejects
// as weak is derived again with the next salt counter, so every password gives one
// deterministic, usable key.
std::string Derive(std::string_view password, TKeyedBlowfish& cipher) {
    if (password.empty()) return "Blowfish: es wurde kein Passwort angegeben.";
    std::array<uint8_t, sizeof(kSalt)> salt{};
    std::memcpy(salt.data(), kSalt, sizeof(kSalt) - 1);
    std::array<uint8_t, kKeySize + kIvSize> material{};
    for (uint8_t counter = 0;; ++counter) {
        salt.back() = counter;
        pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kIterations,
                           salt.size(), salt.data(), material.size(), material.data());
        if (blowfish_set_key(&cipher.ctx, kKeySize, material.data()) == 1) break;
        if (counter == 255) return "Blowfish: aus dem Passwort ließ sich kein Schlüssel bilden.";
    }
    std::memcpy(cipher.iv.data(), material.data() + kKeySize, kIvSize);
    return {};
}

void EncryptBlock(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}
} // namespace

std::string BlowfishEncipher(std::string_view password, uint8_t* data, size_t size) {
    TKeyedBlowfish cipher;
    if (std::string error = Derive(password, cipher); !error.empty()) return error;
    if (size > 0) cfb_encrypt(&cipher.ctx, EncryptBlock, kIvSize, cipher.iv.data(), size, data, data);
    return {};
}

std::string BlowfishDecipher(std::string_view password, uint8_t* data, size_t size) {
    TKeyedBlowfish cipher;
    if (std::string error = Derive(password, cipher); !error.empty()) return error;
    if (size > 0) cfb_decrypt(&cipher.ctx, EncryptBlock, kIvSize, cipher.iv.data(), size, data, data);
    return {};
}

void UniInstallBlowfishCipher() {
    UniSetPasswordCipher({&BlowfishEncipher, &BlowfishDecipher});
}

namespace {
const bool BlowfishInstalled = (UniInstallBlowfishCipher(), true);
} // namespace
