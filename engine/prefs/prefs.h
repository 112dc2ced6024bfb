#pragma once
// The preference store: named records of one of three types (32-bit integer,
// float, text), kept in one SQLite file "prefs.db" in the data folder.
//
// Every write is committed before the call returns. A name holds one record of
// one type: a write of another type replaces it, and a read of another type
// yields the default, like an absent record (0, 0.0f, "").
//
// Main thread only. The store opens itself in config::DataDir() on first use
// unless Open chose another folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PrefType : int { Int = 0, Float = 1, String = 2 };

// "int", "float" or "string".
const char* PrefTypeName(PrefType type);

struct PrefRecord {
    std::string name;
    PrefType type = PrefType::Int;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

class Prefs {
  public:
    // Opens (or creates) dir/prefs.db, closing any store open before. A file that
    // is not a readable store is renamed aside with a timestamp suffix and an empty
    // store takes its place. Returns false when no file could be used at all; the
    // store then lives in memory for this run (the log says so).
    static bool Open(const std::filesystem::path& dir);
    // Checkpoints and closes the file. Safe to call when nothing is open.
    static void Close();
    static bool IsOpen();
    // The file of the open store (empty when it lives in memory or is closed).
    static std::filesystem::path FilePath();

    static bool HasKey(std::string_view name);
    static void DeleteKey(std::string_view name);
    static void DeleteAll();

    // Each returns false (after logging) when the write could not be committed.
    static bool SetInt(std::string_view name, std::int32_t value);
    static bool SetFloat(std::string_view name, float value);
    static bool SetString(std::string_view name, std::string_view value);

    static std::int32_t GetInt(std::string_view name, std::int32_t fallback = 0);
    static float GetFloat(std::string_view name, float fallback = 0.0f);
    static std::string GetString(std::string_view name, std::string_view fallback = {});
    // The type of the record, false when there is none.
    static bool GetType(std::string_view name, PrefType& type);

    // Every record, ordered by name (byte order).
    static std::vector<PrefRecord> All();
};

// Makes the writes made while it lives one commit: all of them reach the file or
// none does (an item record and its companion, for example). Nests; the outermost
// one commits when it goes out of scope.
class PrefsTransaction {
  public:
    PrefsTransaction();
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;
};

}  // namespace engine
