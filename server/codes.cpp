#include "server/codes.h"

#include <sqlite3.h>

#include <ctime>

#include "server/ban_list.h"
#include "server/text_rules.h"

namespace server {

namespace {

constexpr std::size_t kLongestCode = 64;
constexpr std::size_t kLongestItem = 64;
constexpr int kMostRz = 1000000;

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS codes(
  code TEXT PRIMARY KEY,
  item TEXT NOT NULL,
  amount INTEGER NOT NULL,
  per_user INTEGER NOT NULL,
  expires TEXT NOT NULL DEFAULT '',
  revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS redemptions(
  code TEXT NOT NULL,
  device TEXT NOT NULL,
  name TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(code, device));
)";

// One prepared statement, finalised when it goes.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, std::string_view text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, long long v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    bool Row() { return ok() && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool Run() { return ok() && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::string Text(int col) {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    long long Int(int col) { return sqlite3_column_int64(stmt_, col); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool GrantIsSound(const CodeGrant& g, std::string& why) {
    if (g.item.empty() || g.item.size() > kLongestItem ||
        g.item.find_first_of(", \t\r\n*") != std::string::npos) {
        why = "the item must be one word without , or *";
        return false;
    }
    int most = g.item == kRzItem ? kMostRz : kPermanentUses;
    if (g.amount < 1 || g.amount > most) {
        why = "the amount must be from 1 to " + std::to_string(most);
        return false;
    }
    return true;
}

}  // namespace

std::string NormaliseCode(std::string_view typed) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::string out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
            i += kIdeographicSpace.size() - 1;
            continue;
        }
        char c = typed[i];
        if (IsSpace(c)) continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

std::string LocalDate(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

CodeStore::~CodeStore() {
    sqlite3_close(db_);
}

std::unique_ptr<CodeStore> CodeStore::Open(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        error = "cannot open the code store " + file.string() + ": " +
                (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") || !Exec(db, kSchema)) {
        error = "cannot set up the code store " + file.string() + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<CodeStore>(new CodeStore(db));
}

RedeemResult CodeStore::Redeem(std::string_view typed, std::string_view name, std::string_view device,
                               const std::string& today) {
    std::string code = NormaliseCode(typed);
    if (code.empty() || code.size() > kLongestCode) return {std::nullopt, "no such code"};
    if (!Exec(db_, "BEGIN IMMEDIATE")) return {std::nullopt, "the code store is busy"};
    RedeemResult result;
    {
        Statement find(db_, "SELECT item, amount, per_user, expires, revoked FROM codes WHERE code = ?");
        find.Bind(1, code);
        if (!find.Row()) {
            result.why = "no such code";
        } else {
            CodeGrant grant{find.Text(0), static_cast<int>(find.Int(1))};
            bool perUser = find.Int(2) != 0;
            std::string expires = find.Text(3);
            Statement used(db_, perUser ? "SELECT 1 FROM redemptions WHERE code = ? AND device = ?"
                                        : "SELECT 1 FROM redemptions WHERE code = ?");
            used.Bind(1, code);
            if (perUser) used.Bind(2, device);
            if (find.Int(4) != 0) {
                result.why = "the code was revoked";
            } else if (!expires.empty() && today > expires) {
                result.why = "the code expired on " + expires;
            } else if (used.Row()) {
                result.why = perUser ? "this device has used the code" : "the code has been used";
            } else {
                Statement add(db_, "INSERT INTO redemptions(code, device, name, at) VALUES(?, ?, ?, ?)");
                add.Bind(1, code).Bind(2, device).Bind(3, name).Bind(
                    4, static_cast<long long>(std::time(nullptr)));
                if (add.Run())
                    result.grant = grant;
                else
                    result.why = std::string("cannot record the redemption: ") + sqlite3_errmsg(db_);
            }
        }
    }
    Exec(db_, result.grant ? "COMMIT" : "ROLLBACK");
    return result;
}

bool CodeStore::Add(std::string_view typed, const CodeGrant& grant, bool perUser, std::string_view expires,
                    std::string& why) {
    std::string code = NormaliseCode(typed);
    if (code.size() < 4 || code.size() > kLongestCode ||
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
        why = "a code is 4 to 64 letters, digits, - or _";
        return false;
    }
    if (!GrantIsSound(grant, why)) return false;
    if (!expires.empty() && (!ParseBanEnd(expires) || expires.size() != 10)) {
        why = "the expiry must be a date such as 2026-12-31";
        return false;
    }
    Statement add(db_, "INSERT INTO codes(code, item, amount, per_user, expires) VALUES(?, ?, ?, ?, ?)");
    add.Bind(1, code).Bind(2, grant.item).Bind(3, grant.amount).Bind(4, perUser ? 1LL : 0LL).Bind(5, expires);
    if (!add.Run()) {
        why = "the code " + code + " exists already";
        return false;
    }
    return true;
}

bool CodeStore::Revoke(std::string_view typed, std::string& why) {
    Statement revoke(db_, "UPDATE codes SET revoked = 1 WHERE code = ?");
    revoke.Bind(1, NormaliseCode(typed));
    if (!revoke.Run() || sqlite3_changes(db_) == 0) {
        why = "no such code";
        return false;
    }
    return true;
}

std::vector<CodeInfo> CodeStore::List() {
    std::vector<CodeInfo> out;
    Statement all(db_,
                  "SELECT c.code, c.item, c.amount, c.per_user, c.expires, c.revoked,"
                  " (SELECT COUNT(*) FROM redemptions r WHERE r.code = c.code) FROM codes c ORDER BY c.code");
    while (all.Row()) {
        out.push_back(CodeInfo{all.Text(0),
                               {all.Text(1), static_cast<int>(all.Int(2))},
                               all.Int(3) != 0,
                               all.Text(4),
                               all.Int(5) != 0,
                               static_cast<int>(all.Int(6))});
    }
    return out;
}

}  // namespace server
