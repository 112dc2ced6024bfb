#pragma once
// The daily ranking as the score upload sees it: one entry per line "name,score,exp", at most 15
// lines, by descending score. The rule that decides whether a match may be uploaded, and the new
// ranking text with the uploaded entry's place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

class ScoreEndItem {
  public:
    std::string name;
    std::int32_t score = 0;
    std::int32_t exp = 0;

    ScoreEndItem() = default;
    ScoreEndItem(std::string n, std::int32_t s, std::int32_t e) : name(std::move(n)), score(s), exp(e) {}

    // Below 0 when this entry ranks before `other`; 0 when `other` is absent.
    std::int32_t CompareTo(const ScoreEndItem* other) const;
    // name + "," + score + "," + exp.
    std::string ToStr() const;
};

inline constexpr std::size_t kRankingPlaces = 15;

// Whether the stored match settings allow an upload: team mode, a hard enemy team, a timed target.
bool UploadAllowed(std::string_view gameMode, std::string_view myTeam, std::string_view grDifficulty,
                   std::string_view blDifficulty, std::string_view gameTarget);

// The entries of a ranking text. Lines that do not hold a name and two numbers are left out, so
// nothing is ever built or sent from them.
std::vector<ScoreEndItem> ParseRankings(std::string_view text);

struct RankingUpdate {
    std::string text;   // the first 15 entries, joined by "\r\n"
    std::size_t place;  // 0-based place of the new entry in the whole sorted list
    bool ranked() const { return place < kRankingPlaces; }
};
// Replaces the uploader's own entry among the first 15 (the last one of that name) with `item`.
RankingUpdate InsertScore(std::vector<ScoreEndItem> entries, const ScoreEndItem& item);

// The notices of an upload.
inline constexpr std::string_view kUploadRefused = "只有团队模式和困难的敌人和十分钟或五分钟才能上传！";
inline constexpr std::string_view kUploadRepeated = "不能重复上传";
inline constexpr std::string_view kUploadNotRanked = "上传成功！但你未进入前 15 名！";
std::string UploadRankedText(std::size_t place);
std::string UploadAnnouncement(std::string_view name, std::int32_t score, std::size_t place);
inline constexpr float kRankingRefreshTime = 6.66f;

}  // namespace online
