#pragma once
// The daily ranking as the score upload sees it: one entry per line "name,score,exp", at most 15
// lines, by descending score. The rule that decides whether a match may be uploaded, and the new
// ranking text with the uploaded entry's place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/files/server_files.h"

namespace online {

using files::ScoreEndItem;

inline constexpr std::size_t kRankingPlaces = 15;

// Whether the stored match settings allow an upload: team mode, a hard enemy team, a timed target.
bool UploadAllowed(std::string_view gameMode, std::string_view myTeam, std::string_view grDifficulty,
                   std::string_view blDifficulty, std::string_view gameTarget);

struct RankingUpdate {
    std::string text;   // the first 15 entries, joined by "\r\n"
    std::size_t place;  // 0-based place of the new entry in the whole sorted list
    bool ranked() const { return place < kRankingPlaces; }
};
// `entries` as files::ReadDailyRanking reads them. Replaces the uploader's own entry among the first 15 (the
// last one of that name) with `item`.
RankingUpdate InsertScore(std::vector<ScoreEndItem> entries, const ScoreEndItem& item);

// The notices of an upload.
inline constexpr std::string_view kUploadRefused = "只有团队模式和困难的敌人和十分钟或五分钟才能上传！";
inline constexpr std::string_view kUploadRepeated = "不能重复上传";
inline constexpr std::string_view kUploadNotRanked = "上传成功！但你未进入前 15 名！";
std::string UploadRankedText(std::size_t place);
std::string UploadAnnouncement(std::string_view name, std::int32_t score, std::size_t place);
inline constexpr float kRankingRefreshTime = 6.66f;

}  // namespace online
