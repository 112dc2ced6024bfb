/*
 * Enciphers and deciphers short save texts with DES and keeps the premium balance on top of that.
 * Key text is first turned into eight bytes, then joined with the IV from the settings, and the
 * result travels as Base64 text. The IV and the fixed key are each loaded on first use and shared
 * by later calls. The balance passes through the same two cipher functions as decimal text.
 */
#include "save/weapongm.h"

#include "engine/config/settings.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "save/des_cipher.h"
#include "save/number_text.h"
#include "save/records.h"

namespace save {

namespace {

// Eight single-byte characters make a DES key.
std::optional<cipher::DesBlock> KeyBytes(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    cipher::DesBlock key;
    for (size_t i = 0; i < 8; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return std::nullopt;
        key[i] = c;
    }
    return key;
}

std::array<std::uint8_t, 8> LoadIv() {
    std::array<std::uint8_t, 8> iv{};
    auto bytes = engine::config::Current().GetIntList("save.iv");
    bool ok = bytes.size() == iv.size();
    // A list of the wrong length skips the loop, and the first value outside 0..255 ends it.
    for (size_t i = 0; ok && i < iv.size(); ++i) {
        ok = bytes[i] >= 0 && bytes[i] <= 255;
        if (ok) iv[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    if (!ok) {
        engine::LogError("setting save.iv must be eight bytes (0..255); saves will not read back");
        // A bad fourth value would leave three bytes already copied, so the whole array is reset.
        iv.fill(0);
    }
    return iv;
}

std::string LoadFixedKey() {
    std::string key = engine::config::Current().GetString("save.fixed_key");
    if (!KeyBytes(key)) engine::LogError("setting save.fixed_key must be eight single-byte characters");
    return key;
}

}  // namespace

const std::array<std::uint8_t, 8>& weapongm::Keys() {
    // Loaded once: a later change of the setting has no effect in this run, and its error is
    // logged once at most.
    static const std::array<std::uint8_t, 8> keys = LoadIv();
    return keys;
}

const std::string& weapongm::FixedKey() {
    static const std::string key = LoadFixedKey();
    return key;
}

std::string weapongm::EncryptDES(std::string_view encryptString, std::string_view encryptKey) {
    // The first eight characters; a multi-byte one among them makes the key too long.
    auto key = KeyBytes(encryptKey.substr(0, 8));
    if (!key) return std::string(encryptString);
    // The IV is the same for each call, so equal text and key give equal output; StoreName needs
    // this to find a record again by its enciphered name.
    return cipher::Base64Encode(cipher::DesCbcEncrypt(encryptString, *key, Keys()));
}

std::optional<std::string> weapongm::TryDecryptDES(std::string_view decryptString,
                                                   std::string_view decryptKey) {
    // The key must be exactly eight characters here; it is not cut to its first eight as in
    // EncryptDES.
    auto key = KeyBytes(decryptKey);
    if (!key) return std::nullopt;
    auto bytes = cipher::Base64Decode(decryptString);
    if (!bytes) return std::nullopt;
    return cipher::DesCbcDecrypt(*bytes, *key, Keys());
}

std::string weapongm::DecryptDES(std::string_view decryptString, std::string_view decryptKey) {
    if (auto plain = TryDecryptDES(decryptString, decryptKey)) return std::move(*plain);
    engine::LogWarning("catch:" + std::string(decryptString));
    return std::string(decryptString);
}

std::int32_t weapongm::GetGold() {
    std::string text = DecryptDES(engine::Prefs::GetString(records::kGold), FixedKey());
    auto value = ParseInt(text);
    if (!value) {
        engine::LogWarning("premium balance is not a number; read as 0");
        return 0;
    }
    return *value;
}

void weapongm::SetGold(std::int32_t num) {
    engine::PrefsTransaction both;
    engine::Prefs::SetString(records::kGold, EncryptDES(IntText(num), FixedKey()));
    // The copy comes from deciphering the record just written, not from num, so this line must
    // follow the SetString or it would copy the previous balance.
    engine::Prefs::SetInt(records::kGoldCopy, GetGold());
}

}  // namespace save
