/*
 * Opens SQLite files and runs prepared statements on them, with destructors closing and finalising
 * the C handles. Open makes the connection, a Statement is prepared on it, Bind fills its
 * parameters, and Row or Run steps it. Statements must go before their Database, because
 * sqlite3_close refuses while one is unfinalised.
 */
#include "engine/db/database.h"

#include <sqlite3.h>

#include <system_error>

namespace engine::db {

struct Database::Handle {
    sqlite3* db = nullptr;
};

namespace {
sqlite3_stmt* S(void* p) {
    return static_cast<sqlite3_stmt*>(p);
}
}  // namespace

Database::~Database() {
    sqlite3_close(handle_->db);
    delete handle_;
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, int busyMs, std::string& error) {
    std::error_code ec;
    // A failure here is not reported by itself: without the folder, the open below fails and sets
    // `error`.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands out a connection even when opening fails, so it must be closed,
        // after its message is read. Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyMs);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        error = "cannot set up " + file.string() + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(new Handle{db}));
}

bool Database::Exec(const char* sql) {
    return sqlite3_exec(handle_->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int Database::Changes() const {
    return sqlite3_changes(handle_->db);
}

std::string Database::ErrorMessage() const {
    return sqlite3_errmsg(handle_->db);
}

Statement::Statement(Database& db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // On an error `stmt` stays null, which ok() reports and the other methods check.
    sqlite3_prepare_v2(db.handle_->db, sql, -1, &stmt, nullptr);
    stmt_ = stmt;
}

Statement::~Statement() {
    sqlite3_finalize(S(stmt_));
}

Statement& Statement::Bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go right after the
    // call.
    if (ok()) sqlite3_bind_text(S(stmt_), i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int i, long long v) {
    if (ok()) sqlite3_bind_int64(S(stmt_), i, v);
    return *this;
}

bool Statement::Row() {
    // False means the end or an error alike.
    return ok() && sqlite3_step(S(stmt_)) == SQLITE_ROW;
}

bool Statement::Run() {
    return ok() && sqlite3_step(S(stmt_)) == SQLITE_DONE;
}

std::string Statement::Text(int col) {
    if (!ok()) return "";
    const unsigned char* t = sqlite3_column_text(S(stmt_), col);
    // SQL NULL reads as an empty string.
    return t ? reinterpret_cast<const char*>(t) : "";
}

long long Statement::Int(int col) {
    return ok() ? sqlite3_column_int64(S(stmt_), col) : 0;
}

}  // namespace engine::db
