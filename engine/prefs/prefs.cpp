#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <system_error>

#include "engine/config/paths.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "?";
}

namespace {

// The table is described in docs/preferences.md; keep the two together.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";
constexpr int kSchemaVersion = 1;

enum class OpenOutcome { Ok, Unreadable, Failed };

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Resets a statement when the call that used it ends, whichever way.
struct Use {
    explicit Use(sqlite3_stmt* s) : stmt(s) {}
    ~Use() { sqlite3_reset(stmt); }
    sqlite3_stmt* stmt;
};

// Binds text without copying; every statement is stepped before the text goes away.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

bool IsUnreadable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct Store {
    sqlite3* db = nullptr;
    fs::path file;  // empty for the in-memory store
    int transactionDepth = 0;
    Statement has, get, set, del, delAll, all;

    ~Store() {
        // Statements go before the connection.
        for (Statement* s : {&has, &get, &set, &del, &delAll, &all}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        if (db == nullptr) return;
        if (!file.empty()) {
            // Folds the write-ahead log into the file, so a closed store is one self-contained file.
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }

    std::string Error() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }
};

std::unique_ptr<Store>& Current() {
    static std::unique_ptr<Store> store;
    return store;
}

// Runs one statement that may return a single text row; `row` gets its first column.
int Exec(sqlite3* db, const char* sql, std::string* row = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (row != nullptr && row->empty()) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *row = t != nullptr ? reinterpret_cast<const char*>(t) : "";
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

OpenOutcome OpenAt(Store& store, const fs::path& file, std::string& why) {
    const bool inMemory = file.empty();
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &store.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    store.file = file;
    auto fail = [&](int code) {
        why = store.Error();
        return IsUnreadable(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(store.db, 1);
    // Another process (the dump command) may hold the file for a moment.
    sqlite3_busy_timeout(store.db, 2000);

    if (!inMemory) {
        // Write-ahead log with a full sync at every commit: each write is one
        // transaction whose log frames reach the disk before the call returns, so a
        // crash or a power cut keeps every committed write, and one sync per write
        // is cheaper than the rollback journal's several.
        std::string mode;
        if ((rc = Exec(store.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
        if (mode != "wal") LogWarning("preferences: write-ahead log not available, journal mode is " + mode);
        if ((rc = Exec(store.db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        std::string check;
        if ((rc = Exec(store.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
        if (check != "ok") {
            why = "integrity check: " + check;
            return OpenOutcome::Unreadable;
        }
    }
    if ((rc = Exec(store.db, kSchema)) != SQLITE_OK) return fail(rc);
    std::string version;
    if ((rc = Exec(store.db, "PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc);
    if (version == "0") {
        std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        if ((rc = Exec(store.db, sql.c_str())) != SQLITE_OK) return fail(rc);
    }

    struct {
        Statement* slot;
        const char* sql;
    } statements[] = {
        {&store.has, "SELECT 1 FROM prefs WHERE name = ?1"},
        {&store.get, "SELECT type, value FROM prefs WHERE name = ?1"},
        {&store.set,
         "INSERT INTO prefs (name, type, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (name) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&store.del, "DELETE FROM prefs WHERE name = ?1"},
        {&store.delAll, "DELETE FROM prefs"},
        {&store.all, "SELECT name, type, value FROM prefs ORDER BY name"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(store.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &s.slot->stmt, nullptr);
        if (rc != SQLITE_OK) {
            // The file is a database, but its table is not ours.
            why = "unexpected table layout: " + store.Error();
            return OpenOutcome::Unreadable;
        }
    }
    return OpenOutcome::Ok;
}

// A free name of the form prefs.db.unreadable-20261223-091500[-n].
fs::path AsideName(const fs::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = file.string() + ".unreadable-" + stamp;
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Renames the file and its journal files aside; returns false when the file stays in the way.
bool MoveAside(const fs::path& file, const std::string& why) {
    fs::path aside = AsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        LogError("preferences: " + file.string() + " is unreadable (" + why +
                 ") and cannot be moved aside: " + ec.message());
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = file.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, aside.string() + suffix, ec);
    }
    LogWarning("preferences: " + file.string() + " is unreadable (" + why + "); kept as " + aside.string() +
               ", starting with an empty store");
    return true;
}

Store* Ensure() {
    if (!Current()) Prefs::Open(config::DataDir());
    return Current().get();
}

bool StepWrite(Store& store, sqlite3_stmt* stmt, std::string_view what, std::string_view name) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    LogError("preferences: cannot " + std::string(what) + " \"" + std::string(name) + "\": " + store.Error());
    return false;
}

// Positions the get statement on the record; false when it is absent or of another type.
bool Find(Store& store, std::string_view name, PrefType type) {
    BindText(store.get.stmt, 1, name);
    if (sqlite3_step(store.get.stmt) != SQLITE_ROW) return false;
    return sqlite3_column_int(store.get.stmt, 0) == static_cast<int>(type);
}

bool Write(std::string_view name, PrefType type, auto bindValue) {
    Store* store = Ensure();
    if (store == nullptr) return false;
    Use use(store->set.stmt);
    BindText(store->set.stmt, 1, name);
    sqlite3_bind_int(store->set.stmt, 2, static_cast<int>(type));
    bindValue(store->set.stmt, 3);
    return StepWrite(*store, store->set.stmt, "store", name);
}

PrefRecord ReadRecord(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    PrefRecord r;
    r.type = static_cast<PrefType>(sqlite3_column_int(stmt, typeColumn));
    switch (r.type) {
        case PrefType::Int: {
            sqlite3_int64 v = sqlite3_column_int64(stmt, valueColumn);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                r.intValue = static_cast<std::int32_t>(v);
            }
            break;
        }
        case PrefType::Float:
            // SQLite keeps no NaN; it is stored as NULL.
            r.floatValue = sqlite3_column_type(stmt, valueColumn) == SQLITE_NULL
                               ? std::numeric_limits<float>::quiet_NaN()
                               : static_cast<float>(sqlite3_column_double(stmt, valueColumn));
            break;
        case PrefType::String: {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, valueColumn));
            int size = sqlite3_column_bytes(stmt, valueColumn);
            if (text != nullptr) r.stringValue.assign(text, static_cast<size_t>(size));
            break;
        }
    }
    return r;
}

}  // namespace

bool Prefs::Open(const fs::path& dir) {
    Close();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / "prefs.db";

    auto store = std::make_unique<Store>();
    std::string why;
    OpenOutcome outcome = OpenAt(*store, file, why);
    if (outcome == OpenOutcome::Unreadable) {
        store.reset();  // let go of the file before renaming it
        if (MoveAside(file, why)) {
            store = std::make_unique<Store>();
            outcome = OpenAt(*store, file, why);
        } else {
            outcome = OpenOutcome::Failed;
        }
    }
    if (outcome == OpenOutcome::Ok) {
        Current() = std::move(store);
        return true;
    }

    LogError("preferences: cannot open " + file.string() + " (" + why +
             "); nothing will be saved in this run");
    store = std::make_unique<Store>();
    if (OpenAt(*store, {}, why) == OpenOutcome::Ok) Current() = std::move(store);
    return false;
}

void Prefs::Close() {
    if (Current() && Current()->transactionDepth > 0) {
        LogError("preferences: closed inside a transaction; its writes are committed now");
        sqlite3_exec(Current()->db, "COMMIT", nullptr, nullptr, nullptr);
    }
    Current().reset();
}

bool Prefs::IsOpen() {
    return Current() != nullptr;
}

fs::path Prefs::FilePath() {
    return Current() ? Current()->file : fs::path();
}

bool Prefs::HasKey(std::string_view name) {
    Store* store = Ensure();
    if (store == nullptr) return false;
    Use use(store->has.stmt);
    BindText(store->has.stmt, 1, name);
    return sqlite3_step(store->has.stmt) == SQLITE_ROW;
}

void Prefs::DeleteKey(std::string_view name) {
    Store* store = Ensure();
    if (store == nullptr) return;
    Use use(store->del.stmt);
    BindText(store->del.stmt, 1, name);
    StepWrite(*store, store->del.stmt, "delete", name);
}

void Prefs::DeleteAll() {
    Store* store = Ensure();
    if (store == nullptr) return;
    Use use(store->delAll.stmt);
    StepWrite(*store, store->delAll.stmt, "delete", "every record");
}

bool Prefs::SetInt(std::string_view name, std::int32_t value) {
    return Write(name, PrefType::Int, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

bool Prefs::SetFloat(std::string_view name, float value) {
    return Write(name, PrefType::Float, [value](sqlite3_stmt* s, int i) {
        if (std::isnan(value)) {
            sqlite3_bind_null(s, i);
        } else {
            sqlite3_bind_double(s, i, value);
        }
    });
}

bool Prefs::SetString(std::string_view name, std::string_view value) {
    return Write(name, PrefType::String, [value](sqlite3_stmt* s, int i) { BindText(s, i, value); });
}

std::int32_t Prefs::GetInt(std::string_view name, std::int32_t fallback) {
    Store* store = Ensure();
    if (store == nullptr) return fallback;
    Use use(store->get.stmt);
    if (!Find(*store, name, PrefType::Int)) return fallback;
    sqlite3_int64 v = sqlite3_column_int64(store->get.stmt, 1);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(v);
}

float Prefs::GetFloat(std::string_view name, float fallback) {
    Store* store = Ensure();
    if (store == nullptr) return fallback;
    Use use(store->get.stmt);
    if (!Find(*store, name, PrefType::Float)) return fallback;
    return ReadRecord(store->get.stmt, 0, 1).floatValue;
}

std::string Prefs::GetString(std::string_view name, std::string_view fallback) {
    Store* store = Ensure();
    if (store == nullptr) return std::string(fallback);
    Use use(store->get.stmt);
    if (!Find(*store, name, PrefType::String)) return std::string(fallback);
    return ReadRecord(store->get.stmt, 0, 1).stringValue;
}

bool Prefs::GetType(std::string_view name, PrefType& type) {
    Store* store = Ensure();
    if (store == nullptr) return false;
    Use use(store->get.stmt);
    BindText(store->get.stmt, 1, name);
    if (sqlite3_step(store->get.stmt) != SQLITE_ROW) return false;
    type = static_cast<PrefType>(sqlite3_column_int(store->get.stmt, 0));
    return true;
}

std::vector<PrefRecord> Prefs::All() {
    Store* store = Ensure();
    if (store == nullptr) return {};
    Use use(store->all.stmt);
    std::vector<PrefRecord> records;
    int rc;
    while ((rc = sqlite3_step(store->all.stmt)) == SQLITE_ROW) {
        PrefRecord r = ReadRecord(store->all.stmt, 1, 2);
        const auto* name = static_cast<const char*>(sqlite3_column_blob(store->all.stmt, 0));
        if (name != nullptr)
            r.name.assign(name, static_cast<size_t>(sqlite3_column_bytes(store->all.stmt, 0)));
        records.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) LogError("preferences: cannot list the records: " + store->Error());
    return records;
}

PrefsTransaction::PrefsTransaction() {
    Store* store = Ensure();
    if (store == nullptr) return;
    if (store->transactionDepth++ > 0) return;
    if (sqlite3_exec(store->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogError("preferences: cannot begin a transaction: " + store->Error());
    }
}

PrefsTransaction::~PrefsTransaction() {
    Store* store = Current().get();
    if (store == nullptr || store->transactionDepth == 0) return;
    if (--store->transactionDepth > 0) return;
    if (sqlite3_get_autocommit(store->db)) return;  // the begin failed; each write committed alone
    if (sqlite3_exec(store->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogError("preferences: cannot commit: " + store->Error());
        sqlite3_exec(store->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace engine
