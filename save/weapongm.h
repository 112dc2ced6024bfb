#pragma once
// The save-data cipher and the premium balance (RZ points).
//
// EncryptDES/DecryptDES: single DES, CBC, PKCS#7, Base64; key = the first eight
// characters of the key text (they must be single-byte characters), IV = Keys().
// Every failure gives the input back unchanged; the decipher also logs
// "catch:" + the input.
//
// The balance lives in the plain record "AK47-G", enciphered with the build's
// fixed key; "UserRZ" is its plain copy, refreshed by every SetGold.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace save {

class weapongm {
  public:
    static std::string EncryptDES(std::string_view encryptString, std::string_view encryptKey);
    static std::string DecryptDES(std::string_view decryptString, std::string_view decryptKey);
    // As DecryptDES, without the log line: nullopt when the text does not decipher.
    static std::optional<std::string> TryDecryptDES(std::string_view decryptString,
                                                    std::string_view decryptKey);

    // The balance; 0 (after the "catch:" line) while "AK47-G" does not exist.
    static std::int32_t GetGold();
    static void SetGold(std::int32_t num);

    // The DES initialisation vector of the build, read from the settings when first used.
    static const std::array<std::uint8_t, 8>& Keys();
    // The fixed key of the build ("view", "AK47-G", the match-kill counter).
    static const std::string& FixedKey();
};

}  // namespace save
