#pragma once
// The preference store: named records of one of three types (32-bit integer,
// float, text), kept in one SQLite file "prefs.db" in the data folder.
//
// Every write is committed before the call returns. A name holds one record of
// one type: a write of another type replaces it, and a read of another type
// yields the default, like an absent record (0, 0.0f, "").
//
// When the file cannot take a write (another program holds it, the disk is full
// or read-only), the log says so once and the store goes on in a copy in memory
// for the rest of the run: reads see every change of the run, nothing more
// reaches the file. Rows of the file that this build cannot read are moved to
// the table prefs_set_aside when the store opens; every other row is kept.
// docs/preferences.md tells the whole story.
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
    // Opens (or creates) dir/prefs.db, closing any store open before. A damaged
    // file is renamed aside with a timestamp suffix and a new store takes its place
    // with every record that could still be read from it. Returns false when the
    // file cannot be used for writing (another program holds it, the folder is not
    // writable); the store then lives in memory for this run, holding what the file
    // held when it could be read (the log says so).
    static bool Open(const std::filesystem::path& dir);
    // Opens dir/prefs.db to look only: nothing is created, repaired or moved, and
    // every write is refused (and logged). A missing file reads as an empty store.
    // False, after logging, when the file cannot be read.
    static bool OpenReadOnly(const std::filesystem::path& dir);
    // Checkpoints and closes the file. Safe to call when nothing is open.
    static void Close();
    static bool IsOpen();
    // True while writes reach the file.
    static bool SavesToFile();
    // The file of the open store (empty when it lives in memory or is closed).
    static std::filesystem::path FilePath();

    static bool HasKey(std::string_view name);
    static void DeleteKey(std::string_view name);
    static void DeleteAll();

    // Each returns false (after logging) when the write was lost: refused by a
    // read-only store, or failed inside a transaction (which then keeps none of
    // its writes). A write kept in memory only returns true; the log has said so.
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
// none does (an item record and its companion, a first start's defaults). Nests;
// the outermost one commits when it goes out of scope, or rolls every write back
// when one of them failed.
class PrefsTransaction {
  public:
    PrefsTransaction();
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

    // Keeps none of the open transaction's writes (a write that belongs to the group
    // was refused). Does nothing outside a transaction.
    static void Cancel();
};

}  // namespace engine
