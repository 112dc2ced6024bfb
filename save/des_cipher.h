#pragma once
// The byte-level pieces of the save-data cipher: single DES in CBC mode with
// PKCS#7 padding, and strict standard Base64. weapongm builds on these.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace save::cipher {

using DesBlock = std::array<std::uint8_t, 8>;

// Enciphers `plain` (any length); the result is 8 x (n / 8 + 1) bytes.
std::string DesCbcEncrypt(std::string_view plain, const DesBlock& key, const DesBlock& iv);
// Deciphers and strips the padding; nullopt when the length or the padding is wrong.
std::optional<std::string> DesCbcDecrypt(std::string_view cipher, const DesBlock& key, const DesBlock& iv);

// RFC 4648 alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Accepts only canonical-length standard Base64 without whitespace; nullopt otherwise.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace save::cipher
