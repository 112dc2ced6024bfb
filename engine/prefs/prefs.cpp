#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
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

// The tables are described in docs/preferences.md; keep the two together.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kSetAsideSchema =
    "CREATE TABLE IF NOT EXISTS prefs_set_aside ("
    " name, type, value, reason TEXT, set_aside_at TEXT)";
constexpr int kSchemaVersion = 1;
// How long a write waits for another program that holds the file. One wait at most: after
// it the store stops writing to the file for the rest of the run.
constexpr int kBusyTimeoutMs = 1000;

// A row this build can read back; every other row is set aside.
constexpr const char* kReadableRow =
    "(typeof(name) = 'text' AND ("
    " (type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647) OR"
    " (type = 1 AND typeof(value) IN ('real', 'integer', 'null')) OR"
    " (type = 2 AND typeof(value) IN ('text', 'blob'))))";
constexpr const char* kRowProblem =
    "CASE WHEN typeof(name) <> 'text' THEN 'the name is not a text'"
    " WHEN type NOT IN (0, 1, 2) THEN 'unknown type ' || quote(type)"
    " ELSE 'the value does not fit its type' END";

enum class OpenOutcome { Ok, Unreadable, Busy, Failed };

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

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Errors after which the file takes no more writes in this run.
bool CannotWrite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

enum class Mode {
    File,        // reads and writes go to the file
    MemoryCopy,  // the file could not be written: a copy in memory takes the writes
    ReadOnly,    // opened to look only: writes are refused
};

struct Store {
    sqlite3* db = nullptr;
    fs::path file;  // the file this store belongs to; empty when there is none
    Mode mode = Mode::File;
    int transactionDepth = 0;
    bool transactionFailed = false;
    Statement has, get, set, del, delAll, all;

    Statement* Statements(int i) {
        Statement* list[] = {&has, &get, &set, &del, &delAll, &all};
        return list[i];
    }
    static constexpr int kStatements = 6;

    void FinalizeStatements() {
        for (int i = 0; i < kStatements; ++i) {
            sqlite3_finalize(Statements(i)->stmt);
            Statements(i)->stmt = nullptr;
        }
    }

    void CloseDb() {
        FinalizeStatements();
        if (db == nullptr) return;
        if (mode == Mode::File) {
            // Folds the write-ahead log into the file, so a closed store is one self-contained file.
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        db = nullptr;
    }

    ~Store() { CloseDb(); }

    std::string Error() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }
};

std::unique_ptr<Store>& Current() {
    static std::unique_ptr<Store> store;
    return store;
}

// Runs one statement; `rows` gets the first column of every row it returns.
int Exec(sqlite3* db, const std::string& sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows != nullptr) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            rows->push_back(t != nullptr ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int ExecOne(sqlite3* db, const std::string& sql, std::string& row) {
    std::vector<std::string> rows;
    int rc = Exec(db, sql, &rows);
    row = rows.empty() ? "" : rows.front();
    return rc;
}

// True when the quick check found nothing but rows that break the table's CHECK rule: those
// rows are set aside one by one, the rest of the file is sound.
bool OnlyRowProblems(const std::vector<std::string>& check) {
    for (const std::string& line : check) {
        if (line.find("CHECK constraint failed") == std::string::npos) return false;
    }
    return true;
}

bool PrepareStatements(Store& store) {
    struct {
        Statement* slot;
        std::string sql;
    } statements[] = {
        {&store.has, "SELECT 1 FROM prefs WHERE name = ?1"},
        {&store.get, "SELECT type, value FROM prefs WHERE name = ?1"},
        {&store.set,
         "INSERT INTO prefs (name, type, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (name) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&store.del, "DELETE FROM prefs WHERE name = ?1"},
        {&store.delAll, "DELETE FROM prefs"},
        {&store.all,
         std::string("SELECT name, type, value FROM prefs WHERE ") + kReadableRow + " ORDER BY name"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(store.db, s.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s.slot->stmt,
                               nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// Makes sure this run can write the file, without changing it.
int ProbeWrite(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

OpenOutcome OpenAt(Store& store, const fs::path& file, std::string& why) {
    const bool inMemory = file.empty();
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &store.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    store.file = file;
    store.mode = inMemory ? Mode::MemoryCopy : Mode::File;
    auto fail = [&](int code) {
        why = store.Error();
        if (IsBusy(code)) return OpenOutcome::Busy;
        return IsUnreadable(code) ? OpenOutcome::Unreadable : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(store.db, 1);
    sqlite3_busy_timeout(store.db, kBusyTimeoutMs);

    if (!inMemory) {
        // Write-ahead log with a full sync at every commit: each write is one
        // transaction whose log frames reach the disk before the call returns, so a
        // crash or a power cut keeps every committed write, and one sync per write
        // is cheaper than the rollback journal's several.
        std::string mode;
        if ((rc = ExecOne(store.db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc);
        if (mode != "wal") LogWarning("preferences: write-ahead log not available, journal mode is " + mode);
        if ((rc = Exec(store.db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        std::vector<std::string> check;
        if ((rc = Exec(store.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
        if (!(check.size() == 1 && check[0] == "ok") && !OnlyRowProblems(check)) {
            why = "integrity check: " + (check.empty() ? std::string("no answer") : check[0]);
            return OpenOutcome::Unreadable;
        }
        if ((rc = ProbeWrite(store.db)) != SQLITE_OK) return fail(rc);
    }
    if ((rc = Exec(store.db, kSchema)) != SQLITE_OK) return fail(rc);
    if ((rc = Exec(store.db, kSetAsideSchema)) != SQLITE_OK) return fail(rc);
    std::string version;
    if ((rc = ExecOne(store.db, "PRAGMA user_version", version)) != SQLITE_OK) return fail(rc);
    if (version == "0") {
        if ((rc = Exec(store.db, "PRAGMA user_version=" + std::to_string(kSchemaVersion))) != SQLITE_OK)
            return fail(rc);
    }
    if (!PrepareStatements(store)) {
        // The file is a database, but its table is not ours.
        why = "unexpected table layout: " + store.Error();
        return OpenOutcome::Unreadable;
    }
    return OpenOutcome::Ok;
}

// Moves every row this build cannot read into prefs_set_aside, in one commit, and names
// each in the log. The rest of the store stays as it is.
void SetAsideBadRows(Store& store) {
    const std::string bad = std::string("NOT ") + kReadableRow;
    std::vector<std::string> names;
    Exec(store.db, "SELECT quote(name) || ': ' || " + std::string(kRowProblem) + " FROM prefs WHERE " + bad,
         &names);
    if (names.empty()) return;
    const std::string move =
        "BEGIN IMMEDIATE;"
        "INSERT INTO prefs_set_aside SELECT name, type, value, " +
        std::string(kRowProblem) + ", datetime('now') FROM prefs WHERE " + bad +
        ";"
        "DELETE FROM prefs WHERE " +
        bad + "; COMMIT;";
    if (sqlite3_exec(store.db, move.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogError("preferences: cannot set aside " + std::to_string(names.size()) + " unreadable records (" +
                 store.Error() + "); they are skipped");
        sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    for (const std::string& n : names) LogWarning("preferences: record set aside, " + n);
    LogWarning("preferences: " + std::to_string(names.size()) +
               " unreadable records moved to the table prefs_set_aside; every other record is kept");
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

// Renames the file and its journal files aside; the new name, or empty when the file stays
// in the way.
fs::path MoveAside(const fs::path& file, const std::string& why) {
    fs::path aside = AsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        LogError("preferences: " + file.string() + " is unreadable (" + why +
                 ") and cannot be moved aside: " + ec.message());
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = file.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, aside.string() + suffix, ec);
    }
    return aside;
}

// One row as the file holds it, whatever its type.
struct RawRow {
    std::string name;
    sqlite3_value* type = nullptr;
    sqlite3_value* value = nullptr;
};

struct RawRows {
    std::map<std::string, RawRow> byName;
    ~RawRows() {
        for (auto& [name, row] : byName) {
            sqlite3_value_free(row.type);
            sqlite3_value_free(row.value);
        }
    }
};

// Reads rows in one direction until the end or the first damaged page.
void ScanRows(sqlite3* db, const char* order, RawRows& out) {
    sqlite3_stmt* stmt = nullptr;
    std::string sql = std::string("SELECT CAST(name AS BLOB), type, value FROM prefs ORDER BY name ") + order;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
        std::string name(bytes != nullptr ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        if (out.byName.count(name) != 0) continue;
        out.byName[name] = {name, sqlite3_value_dup(sqlite3_column_value(stmt, 1)),
                            sqlite3_value_dup(sqlite3_column_value(stmt, 2))};
    }
    sqlite3_finalize(stmt);
}

// Whatever rows of a damaged file can still be read: from the front up to the first bad
// page, and from the back down to it.
void SalvageRows(const fs::path& file, RawRows& out) {
    sqlite3* db = nullptr;
    // Read-write, so that closing it tidies the journal files away before the file is moved.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        ScanRows(db, "ASC", out);
        ScanRows(db, "DESC", out);
    }
    sqlite3_close(db);
}

// Writes salvaged rows into a fresh store in one commit; rows that do not fit its table
// go to the side table like any unreadable row. Returns how many were kept.
size_t RestoreRows(Store& store, const RawRows& rows) {
    sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(store.db, "INSERT INTO prefs_set_aside (name, type, value) VALUES (?1, ?2, ?3)", -1,
                       &insert, nullptr);
    for (const auto& [name, row] : rows.byName) {
        BindText(insert, 1, name);
        sqlite3_bind_value(insert, 2, row.type);
        sqlite3_bind_value(insert, 3, row.value);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const std::string good = std::string("FROM prefs_set_aside WHERE reason IS NULL AND ") + kReadableRow;
    Exec(store.db, "INSERT OR REPLACE INTO prefs SELECT name, type, value " + good);
    std::string kept;
    ExecOne(store.db, "SELECT count(*) " + good, kept);
    Exec(store.db, "DELETE " + good);
    Exec(store.db, std::string("UPDATE prefs_set_aside SET reason = ") + kRowProblem +
                       ", set_aside_at = datetime('now') WHERE reason IS NULL");
    if (sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    return static_cast<size_t>(std::strtoull(kept.c_str(), nullptr, 10));
}

// Replaces a damaged file by a new store holding every record that could still be read.
OpenOutcome Rescue(std::unique_ptr<Store>& store, const fs::path& file, const std::string& why) {
    store.reset();  // let go of the file before renaming it
    RawRows rows;
    SalvageRows(file, rows);
    const fs::path aside = MoveAside(file, why);
    if (aside.empty()) return OpenOutcome::Failed;
    store = std::make_unique<Store>();
    std::string reopenWhy;
    const OpenOutcome outcome = OpenAt(*store, file, reopenWhy);
    const size_t kept = outcome == OpenOutcome::Ok ? RestoreRows(*store, rows) : 0;
    LogWarning("preferences: " + file.string() + " is unreadable (" + why + "); kept as " + aside.string() +
               (kept == 0 ? ", starting with an empty store"
                          : ", " + std::to_string(kept) + " records recovered into a new store"));
    return outcome;
}

// A copy in memory of what the file holds (or an empty store when even reading fails).
bool CopyIntoMemory(Store& store, sqlite3* source, std::string& why) {
    fs::path file = store.file;
    std::string ignored;
    if (OpenAt(store, {}, ignored) != OpenOutcome::Ok) return false;
    store.file = file;
    if (source == nullptr) return true;
    store.FinalizeStatements();
    sqlite3_backup* copy = sqlite3_backup_init(store.db, "main", source, "main");
    const bool copied = copy != nullptr && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    sqlite3_backup_finish(copy);
    if (!copied) why += "; it cannot be read either, so this run starts from an empty store";
    Exec(store.db, kSchema);
    Exec(store.db, kSetAsideSchema);
    return PrepareStatements(store);
}

// The file takes no more writes in this run: everything goes on in a copy in memory, and
// the log says so once.
bool SwitchToMemory(Store& store, const std::string& why) {
    if (store.mode != Mode::File) return false;
    sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
    store.FinalizeStatements();
    sqlite3* fileDb = store.db;
    store.db = nullptr;
    std::string detail = why;
    const bool ok = CopyIntoMemory(store, fileDb, detail);
    sqlite3_close(fileDb);
    store.mode = Mode::MemoryCopy;
    LogError("preferences: cannot write " + store.file.string() + " (" + detail +
             "); from now on nothing is saved in this run, changes are kept in memory until the game ends");
    return ok;
}

Store* Ensure() {
    if (!Current()) Prefs::Open(config::DataDir());
    return Current().get();
}

// Steps a write; when the file cannot take it, switches the store to memory and runs the
// write there once more (`bind` binds its arguments, each time).
bool StepWrite(Store& store, Statement Store::*which, std::string_view what, std::string_view name,
               const std::function<void(sqlite3_stmt*)>& bind) {
    if (store.mode == Mode::ReadOnly) {
        LogError("preferences: opened to read only; not allowed to " + std::string(what) + " \"" +
                 std::string(name) + "\"");
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc;
        std::string error;
        {
            // Reset before the store may switch, which replaces its statements.
            Use use((store.*which).stmt);
            bind(use.stmt);
            rc = sqlite3_step(use.stmt);
            if (rc != SQLITE_DONE) error = store.Error();
        }
        if (rc == SQLITE_DONE) return true;
        if (store.transactionDepth > 0) {
            // The whole group is rolled back at its end; none of it is kept.
            store.transactionFailed = true;
            LogError("preferences: cannot " + std::string(what) + " \"" + std::string(name) + "\": " + error);
            return false;
        }
        if (!CannotWrite(rc) || !SwitchToMemory(store, error)) {
            LogError("preferences: cannot " + std::string(what) + " \"" + std::string(name) + "\": " + error);
            return false;
        }
    }
    return false;
}

// Positions the get statement on the record; false when it is absent or of another type.
bool Find(Store& store, std::string_view name, PrefType type) {
    BindText(store.get.stmt, 1, name);
    if (sqlite3_step(store.get.stmt) != SQLITE_ROW) return false;
    return sqlite3_column_int(store.get.stmt, 0) == static_cast<int>(type);
}

bool Write(std::string_view name, PrefType type, const std::function<void(sqlite3_stmt*, int)>& bindValue) {
    Store* store = Ensure();
    if (store == nullptr) return false;
    return StepWrite(*store, &Store::set, "store", name, [&](sqlite3_stmt* stmt) {
        BindText(stmt, 1, name);
        sqlite3_bind_int(stmt, 2, static_cast<int>(type));
        bindValue(stmt, 3);
    });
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

// The store for a file that another program holds: what the file holds, in memory.
std::unique_ptr<Store> LockedOut(const fs::path& file, std::string why) {
    auto store = std::make_unique<Store>();
    store->file = file;
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(reader);
        reader = nullptr;
    } else {
        sqlite3_busy_timeout(reader, kBusyTimeoutMs);
    }
    const bool ok = CopyIntoMemory(*store, reader, why);
    sqlite3_close(reader);
    LogError("preferences: " + file.string() + " is held by another program (" + why +
             "); nothing will be saved in this run");
    if (!ok) return nullptr;
    store->mode = Mode::MemoryCopy;
    SetAsideBadRows(*store);
    return store;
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
    if (outcome == OpenOutcome::Unreadable) outcome = Rescue(store, file, why);
    if (outcome == OpenOutcome::Ok) {
        SetAsideBadRows(*store);
        Current() = std::move(store);
        return true;
    }
    store.reset();
    if (outcome == OpenOutcome::Busy) {
        Current() = LockedOut(file, why);
        return false;
    }

    LogError("preferences: cannot open " + file.string() + " (" + why +
             "); nothing will be saved in this run");
    store = std::make_unique<Store>();
    if (OpenAt(*store, {}, why) == OpenOutcome::Ok) Current() = std::move(store);
    return false;
}

bool Prefs::OpenReadOnly(const fs::path& dir) {
    Close();
    const fs::path file = dir / "prefs.db";
    auto store = std::make_unique<Store>();
    std::string why;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // Nothing to read; an empty store in memory, and no file is made.
        if (OpenAt(*store, {}, why) != OpenOutcome::Ok) return false;
        store->mode = Mode::ReadOnly;
        Current() = std::move(store);
        return true;
    }
    store->file = file;
    int rc = sqlite3_open_v2(file.c_str(), &store->db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(store->db, 1);
        sqlite3_busy_timeout(store->db, kBusyTimeoutMs);
        std::string check;
        rc = ExecOne(store->db, "PRAGMA quick_check", check);
        if (rc == SQLITE_OK && check != "ok" && !OnlyRowProblems({check})) rc = SQLITE_CORRUPT;
    }
    if (rc != SQLITE_OK || !PrepareStatements(*store)) {
        LogError("preferences: cannot read " + file.string() + " (" + store->Error() + ")");
        return false;
    }
    store->mode = Mode::ReadOnly;
    Current() = std::move(store);
    return true;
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

bool Prefs::SavesToFile() {
    return Current() && Current()->mode == Mode::File;
}

fs::path Prefs::FilePath() {
    return SavesToFile() ? Current()->file : fs::path();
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
    StepWrite(*store, &Store::del, "delete", name, [&](sqlite3_stmt* stmt) { BindText(stmt, 1, name); });
}

void Prefs::DeleteAll() {
    Store* store = Ensure();
    if (store == nullptr) return;
    StepWrite(*store, &Store::delAll, "delete", "every record", [](sqlite3_stmt*) {});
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
    const int stored = sqlite3_column_int(store->get.stmt, 0);
    if (stored < 0 || stored > 2) return false;
    type = static_cast<PrefType>(stored);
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
    if (store == nullptr || store->mode == Mode::ReadOnly) return;
    if (store->transactionDepth++ > 0) return;
    store->transactionFailed = false;
    int rc = sqlite3_exec(store->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && CannotWrite(rc) && SwitchToMemory(*store, store->Error()))
        rc = sqlite3_exec(store->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        LogError("preferences: cannot begin a transaction: " + store->Error());
        store->transactionFailed = true;
    }
}

void PrefsTransaction::Cancel() {
    Store* store = Current().get();
    if (store != nullptr && store->transactionDepth > 0) store->transactionFailed = true;
}

PrefsTransaction::~PrefsTransaction() {
    Store* store = Current().get();
    if (store == nullptr || store->transactionDepth == 0) return;
    if (--store->transactionDepth > 0) return;
    if (sqlite3_get_autocommit(store->db)) return;  // nothing began; nothing to end
    if (store->transactionFailed) {
        sqlite3_exec(store->db, "ROLLBACK", nullptr, nullptr, nullptr);
        LogError("preferences: a group of writes that belong together failed; none of them was kept");
        return;
    }
    const int rc = sqlite3_exec(store->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = store->Error();
        sqlite3_exec(store->db, "ROLLBACK", nullptr, nullptr, nullptr);
        LogError("preferences: cannot commit a group of writes (" + why + "); none of them was kept");
        if (CannotWrite(rc)) SwitchToMemory(*store, why);
    }
}

}  // namespace engine
