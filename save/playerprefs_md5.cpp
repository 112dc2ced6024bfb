#include "save/playerprefs_md5.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "save/des_cipher.h"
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

// Why protected records cannot be used; empty while they can.
std::string& Problem() {
    static std::string problem;
    return problem;
}

// Says what is wrong; Init and ReadKey run once per run, so this is said once.
void ReportProblem(const std::string& problem) {
    Problem() = problem;
    engine::LogError("the save's installation key \"view\" cannot be used: " + problem +
                     "; protected records (nickname, level, item companions) read as absent and are not "
                     "written in this run, and the save is left as it is");
}

// The decimal text of an eight-digit key, as Init draws them.
bool IsInstallationKey(const std::string& text) {
    if (text.size() != 8 || text[0] == '0') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return text != "99999999";
}

// Deciphers the stored "view". `key` gets the installation key; the result says what does
// not fit when there is none. A wrong IV spoils only the first block, so the padding still
// checks out; a wrong key spoils the padding too, which tells the two settings apart.
std::string ReadView(std::string_view stored, std::string& key) {
    const std::string& fixed = weapongm::FixedKey();
    if (fixed.size() != 8 || !std::all_of(fixed.begin(), fixed.end(), [](char c) { return c > 0; }))
        return "setting save.fixed_key is not eight single-byte characters";
    auto bytes = cipher::Base64Decode(stored);
    if (!bytes || bytes->size() != 16) return "the record is damaged: it holds no enciphered key";
    cipher::DesBlock keyBytes;
    std::copy(fixed.begin(), fixed.end(), keyBytes.begin());
    auto plain = cipher::DesCbcDecrypt(*bytes, keyBytes, weapongm::Keys());
    if (!plain) return "setting save.fixed_key does not fit this save";
    if (!IsInstallationKey(*plain)) return "setting save.iv does not fit this save";
    key = std::move(*plain);
    return {};
}

void EnsureInit() {
    if (PlayerPrefs_MD5::Key.empty() && Problem().empty()) PlayerPrefs_MD5::Init();
}

bool KeyReady() {
    EnsureInit();
    return !PlayerPrefs_MD5::Key.empty();
}

std::string E(std::string_view text) {
    return weapongm::EncryptDES(text, PlayerPrefs_MD5::Key);
}
std::string D(std::string_view text) {
    return weapongm::DecryptDES(text, PlayerPrefs_MD5::Key);
}

// The deciphered value of a protected record ("" after the "catch:" line when absent).
std::string ReadValue(std::string_view KEY) {
    if (!KeyReady()) return D("");
    return D(engine::Prefs::GetString(PlayerPrefs_MD5::StoreName(KEY)));
}

// False (after logging) when protected records cannot be written in this run.
// A refusal inside a transaction keeps none of the transaction's writes: an item record
// must never be kept without its companion.
bool MayWrite(std::string_view what, std::string_view KEY) {
    if (KeyReady()) return true;
    engine::LogError("protected record " + std::string(KEY) + " not " + std::string(what) + ": " + Problem());
    engine::PrefsTransaction::Cancel();
    return false;
}

void WriteValue(std::string_view KEY, std::string_view value) {
    if (!MayWrite("written", KEY)) return;
    engine::Prefs::SetString(PlayerPrefs_MD5::StoreName(KEY), E(value));
}

}  // namespace

void PlayerPrefs_MD5::ReadKey() {
    Key.clear();
    Problem().clear();
    if (!engine::Prefs::HasKey(records::kInstallationKey)) return;
    std::string key;
    std::string problem = ReadView(engine::Prefs::GetString(records::kInstallationKey), key);
    if (!problem.empty()) {
        ReportProblem(problem);
        return;
    }
    Key = std::move(key);
}

void PlayerPrefs_MD5::Init() {
    ReadKey();
    if (!Key.empty() || !Problem().empty()) return;
    std::string n = IntText(DrawInstallationKey());
    if (!engine::Prefs::SetString(records::kInstallationKey, weapongm::EncryptDES(n, weapongm::FixedKey()))) {
        ReportProblem("it could not be stored");
        return;
    }
    Key = n;
}

std::string PlayerPrefs_MD5::KeyProblem() {
    return Problem();
}

std::string PlayerPrefs_MD5::StoreName(std::string_view KEY) {
    EnsureInit();
    return E(KEY);
}

bool PlayerPrefs_MD5::HasKey(std::string_view KEY) {
    return KeyReady() && engine::Prefs::HasKey(StoreName(KEY));
}

void PlayerPrefs_MD5::DeleteKey(std::string_view KEY) {
    if (!MayWrite("deleted", KEY)) return;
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
