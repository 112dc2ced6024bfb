#pragma once
// The protected preference store: the name and the value of each record are
// enciphered with the per-installation key `Key`, and stored as a text record
// of the plain store. The key itself is kept in the plain record "view",
// enciphered with the build's fixed key.
//
// Init runs first (the start-up does it); any other operation runs it when it
// has not run yet, so nothing is ever stored under a plain name by mistake.
//
// "view" is written once, on the first run, and never again. When it exists but
// does not decipher with this build's settings (another save.fixed_key or
// save.iv), the save is left exactly as it is: the log says which setting does
// not fit, protected reads behave as reads of absent records, and protected
// writes and deletes are refused (and logged), never made under another key.
#include <cstdint>
#include <string>
#include <string_view>

namespace save {

class PlayerPrefs_MD5 {
  public:
    // The per-installation key: the decimal text of an eight-digit number; empty until Init.
    static std::string Key;

    // Reads the key from "view", or draws one and creates "view" on the first run.
    static void Init();
    // Reads the key from "view" and writes nothing, not even on a first run.
    static void ReadKey();
    // Why protected records cannot be used in this run, naming the setting that does
    // not fit the save; empty while they can (or before the key was read).
    static std::string KeyProblem();

    static bool HasKey(std::string_view KEY);
    static void DeleteKey(std::string_view KEY);

    static void SetInt(std::string_view KEY, std::int32_t VALUE);
    static void SetFloat(std::string_view KEY, float VALUE);
    static void SetString(std::string_view KEY, std::string_view VALUE);

    // Numbers of an absent or unreadable record read as 0 (after the "catch:" line).
    static std::int32_t GetInt(std::string_view KEY);
    static float GetFloat(std::string_view KEY);
    // An absent record reads as "" (after the "catch:" line).
    static std::string GetString(std::string_view KEY);

    // The plain-store name of the protected record KEY.
    static std::string StoreName(std::string_view KEY);
};

}  // namespace save
