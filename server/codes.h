#pragma once
// Redeem codes, kept in SQLite. A code grants either an item with a number of uses (999 is
// permanent) or an amount of RZ points ("rz"). A single-use code works once for anybody; a
// per-user code once for each device. A code may expire (it works through its last day) or be
// revoked. Codes are compared without whitespace and without ASCII case, so "ab cd " is "ABCD".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::db {
class Database;
}

namespace server {

inline constexpr std::string_view kRzItem = "rz";
inline constexpr int kPermanentUses = 999;

struct CodeGrant {
    std::string item;  // an item display name, or "rz"
    int amount = 0;    // uses (999 permanent) or RZ points
};

struct CodeInfo {
    std::string code;
    CodeGrant grant;
    bool perUser = false;
    std::string expires;  // "YYYY-MM-DD" or empty
    bool revoked = false;
    int redeemed = 0;
};

// Why a code was refused, as the game is told it.
inline constexpr std::string_view kRefusedUnknown = "unknown";
inline constexpr std::string_view kRefusedExpired = "expired";
inline constexpr std::string_view kRefusedRevoked = "revoked";
inline constexpr std::string_view kRefusedUsed = "used";           // a single-use code somebody used
inline constexpr std::string_view kRefusedUsedHere = "used-here";  // this device has used it
inline constexpr std::string_view kRefusedBusy = "busy";

struct RedeemResult {
    std::optional<CodeGrant> grant;  // set when accepted
    std::string why;                 // why not, for the log
    std::string_view reason;         // why not, for the game
};

std::string NormaliseCode(std::string_view typed);

class CodeStore {
  public:
    ~CodeStore();
    CodeStore(const CodeStore&) = delete;
    CodeStore& operator=(const CodeStore&) = delete;

    static std::unique_ptr<CodeStore> Open(const std::filesystem::path& file, std::string& error);

    // `today` is "YYYY-MM-DD" (local date).
    RedeemResult Redeem(std::string_view typed, std::string_view name, std::string_view device,
                        const std::string& today);

    bool Add(std::string_view code, const CodeGrant& grant, bool perUser, std::string_view expires,
             std::string& why);
    bool Revoke(std::string_view code, std::string& why);
    std::vector<CodeInfo> List();

  private:
    explicit CodeStore(std::unique_ptr<engine::db::Database> db);
    std::unique_ptr<engine::db::Database> db_;
};

// The local date of `t` as "YYYY-MM-DD".
std::string LocalDate(std::time_t t);

}  // namespace server
