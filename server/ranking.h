#pragma once
// The daily ranking: up to 15 lines of nickname, kills and level, best first, joined by "\r\n".
// The server takes an upload only when it is a ranking it held lately with the uploader's one new
// entry put in (and that name's older entry taken out), and then puts that one entry into the
// ranking it holds now, so that uploads made at the same time all keep their entries.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr std::size_t kRankingSize = 15;

struct RankingEntry {
    std::string name;
    int kills = 0;
    int level = 0;
    bool operator==(const RankingEntry&) const = default;
};

// An uploaded text: 1 to 15 well-formed lines, best first. Nullopt with `why` otherwise.
std::optional<std::vector<RankingEntry>> ParseUploadedRanking(std::string_view text, std::string& why);
// A held file as a game reads it; lines that are not an entry are left out.
std::vector<RankingEntry> ParseHeldRanking(std::string_view text);
// Lines joined by "\r\n", as the game uploads them.
std::string RankingText(const std::vector<RankingEntry>& entries);

// What the game does with a new entry: the last entry of that name among the first 15 goes, the
// new one comes in, best first (equal kills keep their order, the new one after them). Not cut.
std::vector<RankingEntry> PutEntry(std::vector<RankingEntry> ranking, const RankingEntry& entry);

class RankingBook {
  public:
    explicit RankingBook(std::size_t historySize) : historySize_(historySize) {}

    // Remembers `held` (the text of the file now) as a ranking a game may have fetched.
    void Saw(const std::string& held);
    // The new file text when `uploaded` is one change of a remembered ranking; that change is
    // applied to `current`. Nullopt with `why` when it is not.
    std::optional<std::string> Accept(std::string_view uploaded, const std::string& current,
                                      std::string& why);

  private:
    std::size_t historySize_;
    std::deque<std::string> history_;  // newest first
};

}  // namespace server
