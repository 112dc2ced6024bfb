#pragma once
// A SQLite database file and its prepared statements, for stores that keep tables of their own
// (the preference store has its own, older code in engine/prefs). Every call reports failure by
// its result; `ErrorMessage` says what went wrong last.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine::db {

class Statement;

class Database {
  public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating it and its folder) a database in write-ahead-log mode with full syncs and a
    // busy wait of `busyMs`. Null with `error` set when the file cannot be opened.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, int busyMs, std::string& error);

    // Runs one or more statements without results.
    bool Exec(const char* sql);
    // Rows changed by the last insert, update or delete.
    int Changes() const;
    std::string ErrorMessage() const;

  private:
    friend class Statement;
    struct Handle;
    explicit Database(Handle* h) : handle_(h) {}
    Handle* handle_;
};

// One prepared statement, finalised when it goes. Parameters count from 1, columns from 0.
class Statement {
  public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, std::string_view text);
    Statement& Bind(int i, long long v);
    // The next row: true while there is one.
    bool Row();
    // Runs a statement without results to its end.
    bool Run();
    std::string Text(int col);
    long long Int(int col);

  private:
    void* stmt_ = nullptr;
};

}  // namespace engine::db
