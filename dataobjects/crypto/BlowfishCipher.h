#pragma once
// Blowfish keyed from a password, in a mode that keeps the data's length, for enciphering
// a whole memory stream in place.
//
// The key and the starting vector are derived from the password with PBKDF2-HMAC-SHA256
// (fixed salt, fixed iteration count), so any password length works; the data is then
// enciphered with Blowfish in 64-bit cipher feedback mode, whose last block may be partial.
// The same password always gives the same key stream start, and nothing authenticates the
// data: a wrong password deciphers to garbage, which the caller has to recognise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Enciphers size bytes at data in place. Answers an empty text on success, otherwise the
// reason (an empty password, for example); the data is then unchanged.
std::string BlowfishEncipher(std::string_view password, uint8_t* data, size_t size);

// Reverses BlowfishEncipher with the same password.
std::string BlowfishDecipher(std::string_view password, uint8_t* data, size_t size);

// Installs Blowfish as the store's password cipher. Linking this library does it already (a
// static initialiser of this unit), so a program that uses passwords only links it.
void UniInstallBlowfishCipher();
