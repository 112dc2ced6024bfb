#include "save/playerprefs_md5.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "save/number_text.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace save {

std::string PlayerPrefs_MD5::Key;

namespace {

// A fresh per-installation key, 10000000..99999998.
std::int32_t DrawInstallationKey() {
    return engine::Random::Range(10000000, 99999999);
}

// Only eight single-byte characters can key both directions of the cipher.
bool Usable(const std::string& key) {
    if (key.size() != 8) return false;
    for (unsigned char c : key) {
        if (c >= 0x80) return false;
    }
    return true;
}

void EnsureInit() {
    if (PlayerPrefs_MD5::Key.empty()) PlayerPrefs_MD5::Init();
}

std::string E(std::string_view text) {
    return weapongm::EncryptDES(text, PlayerPrefs_MD5::Key);
}
std::string D(std::string_view text) {
    return weapongm::DecryptDES(text, PlayerPrefs_MD5::Key);
}

// The deciphered value of a protected record ("" after the "catch:" line when absent).
std::string ReadValue(std::string_view KEY) {
    return D(engine::Prefs::GetString(PlayerPrefs_MD5::StoreName(KEY)));
}

void WriteValue(std::string_view KEY, std::string_view value) {
    // The name first: it makes sure the key exists before the value is enciphered with it.
    std::string name = PlayerPrefs_MD5::StoreName(KEY);
    engine::Prefs::SetString(name, E(value));
}

}  // namespace

void PlayerPrefs_MD5::Init() {
    const std::string& fixed = weapongm::FixedKey();
    if (engine::Prefs::HasKey(records::kInstallationKey)) {
        Key = weapongm::DecryptDES(engine::Prefs::GetString(records::kInstallationKey), fixed);
        if (Usable(Key)) return;
        // Nothing protected can be read back with such a key; a new one at least keeps
        // new records enciphered instead of falling back to plain names.
        engine::LogError("the installation key record \"view\" is unreadable; drawing a new key");
    }
    std::string n = IntText(DrawInstallationKey());
    engine::Prefs::SetString(records::kInstallationKey, weapongm::EncryptDES(n, fixed));
    Key = n;
}

std::string PlayerPrefs_MD5::StoreName(std::string_view KEY) {
    EnsureInit();
    return E(KEY);
}

bool PlayerPrefs_MD5::HasKey(std::string_view KEY) {
    return engine::Prefs::HasKey(StoreName(KEY));
}

void PlayerPrefs_MD5::DeleteKey(std::string_view KEY) {
    engine::Prefs::DeleteKey(StoreName(KEY));
}

void PlayerPrefs_MD5::SetInt(std::string_view KEY, std::int32_t VALUE) {
    WriteValue(KEY, IntText(VALUE));
}

void PlayerPrefs_MD5::SetFloat(std::string_view KEY, float VALUE) {
    WriteValue(KEY, FloatText(VALUE));
}

void PlayerPrefs_MD5::SetString(std::string_view KEY, std::string_view VALUE) {
    WriteValue(KEY, VALUE);
}

std::int32_t PlayerPrefs_MD5::GetInt(std::string_view KEY) {
    auto value = ParseInt(ReadValue(KEY));
    if (!value) {
        engine::LogWarning("protected record " + std::string(KEY) + " holds no integer; read as 0");
        return 0;
    }
    return *value;
}

float PlayerPrefs_MD5::GetFloat(std::string_view KEY) {
    auto value = ParseFloat(ReadValue(KEY));
    if (!value) {
        engine::LogWarning("protected record " + std::string(KEY) + " holds no number; read as 0");
        return 0.0f;
    }
    return *value;
}

std::string PlayerPrefs_MD5::GetString(std::string_view KEY) {
    return ReadValue(KEY);
}

}  // namespace save
