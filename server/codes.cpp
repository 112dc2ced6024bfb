/*
 * Keeps redeem codes and their uses in two SQLite tables and decides whether a typed code is
 * granted. Adding, revoking and listing work on the codes table, while redeeming reads a code's
 * row and records the use in redemptions. Typed codes go through one normalising step before they
 * reach the database, so stored and typed forms compare as equal text. A store exists only once
 * Open has made the tables. Each refused redemption carries a text for the log and a short reason
 * for the game.
 */
#include "server/codes.h"

#include <ctime>

#include "engine/db/database.h"
#include "server/ban_list.h"
#include "server/text_rules.h"

namespace server {

namespace {

constexpr std::size_t kLongestCode = 64;
constexpr std::size_t kLongestItem = 64;
constexpr int kMostRz = 1000000;

// The key of redemptions allows one row for each pair of code and device. It does not stop a
// second device from using a single-use code; the lookup in Redeem does that.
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

bool GrantIsSound(const CodeGrant& g, std::string& why) {
    if (g.item.empty() || g.item.size() > kLongestItem ||
        g.item.find_first_of(", \t\r\n*") != std::string::npos) {
        why = "the item must be one word without , or *";
        return false;
    }
    // Uses stop at 999, the value that means permanent, while points go up to 1000000: an amount
    // of 1000 is refused for an item but accepted for "rz".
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
        // The ideographic space is three bytes in UTF-8, so it is matched whole before the single
        // byte is looked at. The index moves on by 2 here and the loop's own step adds the third.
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

using engine::db::Statement;

CodeStore::CodeStore(std::unique_ptr<engine::db::Database> db) : db_(std::move(db)) {}
// Defined here, where Database is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
CodeStore::~CodeStore() = default;

std::unique_ptr<CodeStore> CodeStore::Open(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<engine::db::Database> db = engine::db::Database::Open(file, 2000, error);
    if (!db) {
        error = "the code store: " + error;
        return nullptr;
    }
    // The tables are made only if they do not exist, so opening a store again keeps its codes and
    // redemptions.
    if (!db->Exec(kSchema)) {
        error = "cannot set up the code store " + file.string() + ": " + db->ErrorMessage();
        return nullptr;
    }
    return std::unique_ptr<CodeStore>(new CodeStore(std::move(db)));
}

RedeemResult CodeStore::Redeem(std::string_view typed, std::string_view name, std::string_view device,
                               const std::string& today) {
    std::string code = NormaliseCode(typed);
    if (code.empty() || code.size() > kLongestCode) return {std::nullopt, "no such code", kRefusedUnknown};
    // IMMEDIATE takes SQLite's write lock before the first read. With a plain BEGIN, two
    // connections could both find a single-use code unused before either recorded its use.
    if (!db_->Exec("BEGIN IMMEDIATE")) return {std::nullopt, "the code store is busy", kRefusedBusy};
    RedeemResult result;
    {
        // The inner block ends the life of the statements before the transaction is closed below.
        Statement find(*db_, "SELECT item, amount, per_user, expires, revoked FROM codes WHERE code = ?");
        find.Bind(1, code);
        if (!find.Row()) {
            result.why = "no such code";
            result.reason = kRefusedUnknown;
        } else {
            CodeGrant grant{find.Text(0), static_cast<int>(find.Int(1))};
            bool perUser = find.Int(2) != 0;
            std::string expires = find.Text(3);
            // A per-user code looks for a row of this device, a single-use code for a row of any
            // device. The second parameter exists only in the first form, so the device is bound
            // only then.
            Statement used(*db_, perUser ? "SELECT 1 FROM redemptions WHERE code = ? AND device = ?"
                                         : "SELECT 1 FROM redemptions WHERE code = ?");
            used.Bind(1, code);
            if (perUser) used.Bind(2, device);
            // The order decides which reason is given: a code both revoked and used is reported as
            // revoked. The date test is strict, so with an expiry of 2026-12-31 the code still
            // works on that day and is refused on 2027-01-01.
            if (find.Int(4) != 0) {
                result.why = "the code was revoked";
                result.reason = kRefusedRevoked;
            } else if (!expires.empty() && today > expires) {
                result.why = "the code expired on " + expires;
                result.reason = kRefusedExpired;
            } else if (used.Row()) {
                result.why = perUser ? "this device has used the code" : "the code has been used";
                result.reason = perUser ? kRefusedUsedHere : kRefusedUsed;
            } else {
                Statement add(*db_, "INSERT INTO redemptions(code, device, name, at) VALUES(?, ?, ?, ?)");
                add.Bind(1, code).Bind(2, device).Bind(3, name).Bind(
                    4, static_cast<long long>(std::time(nullptr)));
                if (add.Run()) {
                    // The grant is set only after the insert has run, and it is what selects
                    // COMMIT below; each path that leaves it empty rolls back.
                    result.grant = grant;
                } else {
                    result.why = std::string("cannot record the redemption: ") + db_->ErrorMessage();
                    result.reason = kRefusedBusy;
                }
            }
        }
    }
    db_->Exec(result.grant ? "COMMIT" : "ROLLBACK");
    return result;
}

bool CodeStore::Add(std::string_view typed, const CodeGrant& grant, bool perUser, std::string_view expires,
                    std::string& why) {
    std::string code = NormaliseCode(typed);
    // The check runs on the normalised code, so "ab-12 x" passes as "AB-12X". Length is counted
    // after whitespace is gone.
    if (code.size() < 4 || code.size() > kLongestCode ||
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
        why = "a code is 4 to 64 letters, digits, - or _";
        return false;
    }
    if (!GrantIsSound(grant, why)) return false;
    // An empty expiry means the code does not expire. ParseBanEnd also accepts a time of day, so
    // the length of 10 keeps the field to a date alone: "2026-12-31 15:30" has 16 characters and
    // is refused.
    if (!expires.empty() && (!ParseBanEnd(expires) || expires.size() != 10)) {
        why = "the expiry must be a date such as 2026-12-31";
        return false;
    }
    Statement add(*db_, "INSERT INTO codes(code, item, amount, per_user, expires) VALUES(?, ?, ?, ?, ?)");
    add.Bind(1, code).Bind(2, grant.item).Bind(3, grant.amount).Bind(4, perUser ? 1LL : 0LL).Bind(5, expires);
    if (!add.Run()) {
        why = "the code " + code + " exists already";
        return false;
    }
    return true;
}

// Marks the row instead of deleting it, so the redemptions stay countable and the code cannot be
// added again. An UPDATE that matches no row still runs without error, hence the look at the
// change count.
bool CodeStore::Revoke(std::string_view typed, std::string& why) {
    Statement revoke(*db_, "UPDATE codes SET revoked = 1 WHERE code = ?");
    revoke.Bind(1, NormaliseCode(typed));
    if (!revoke.Run() || db_->Changes() == 0) {
        why = "no such code";
        return false;
    }
    return true;
}

std::vector<CodeInfo> CodeStore::List() {
    std::vector<CodeInfo> out;
    // The count comes from a subquery for each code, so a code nobody has redeemed is still
    // listed, with 0.
    Statement all(*db_,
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
