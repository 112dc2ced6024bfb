/*
 * Decides whether a match may enter the daily ranking and builds the ranking text with the new
 * entry in it. The functions keep no state: the session checks UploadAllowed first, then passes
 * the parsed list to InsertScore and words its notices from the returned place.
 */
#include "online/settlement/ranking_upload.h"

#include <algorithm>

#include "save/number_text.h"
#include "save/records.h"

namespace online {

namespace {

namespace rec = save::records;

bool RanksBefore(const ScoreEndItem& a, const ScoreEndItem& b) {
    return a.CompareTo(&b) < 0;
}

}  // namespace

bool UploadAllowed(std::string_view gameMode, std::string_view myTeam, std::string_view grDifficulty,
                   std::string_view blDifficulty, std::string_view gameTarget) {
    // The opponent's difficulty counts: a GR player is judged by the BL setting, and any other
    // team text by the GR setting.
    std::string_view enemy = myTeam == rec::kTeamGR ? blDifficulty : grDifficulty;
    bool timed = gameTarget == rec::kTarget5Minutes || gameTarget == rec::kTarget10Minutes;
    return gameMode == rec::kModeTeam && enemy == rec::kDifficultyHard && timed;
}

RankingUpdate InsertScore(std::vector<ScoreEndItem> entries, const ScoreEndItem& item) {
    size_t head = std::min(entries.size(), kRankingPlaces);
    // Runs backwards and stops at the first hit, so one entry at most is removed and an empty list
    // is skipped. Entries past the first 15 are not searched.
    for (size_t i = head; i-- > 0;) {
        if (entries[i].name != item.name) continue;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    entries.push_back(item);
    std::stable_sort(entries.begin(), entries.end(), RanksBefore);
    RankingUpdate update;
    for (size_t i = 0; i < entries.size() && i < kRankingPlaces; ++i) {
        if (i > 0) update.text += "\r\n";
        update.text += entries[i].ToStr();
    }
    // The binary search relies on the order the sort has just made, so both must use RanksBefore.
    // With scores 50, 40 and 30, a new 45 gets place 1, which the notices show as 2.
    auto found = std::lower_bound(entries.begin(), entries.end(), item, RanksBefore);
    update.place = static_cast<size_t>(found - entries.begin());
    return update;
}

std::string UploadRankedText(std::size_t place) {
    return "上传成功！恭喜你获得第 " + std::to_string(place + 1) + " 名！";
}

std::string UploadAnnouncement(std::string_view name, std::int32_t score, std::size_t place) {
    return "公告：恭喜玩家 " + std::string(name) + " 杀敌 " + save::IntText(score) + " 获得排行榜第 " +
           std::to_string(place + 1) + " 名！";
}

}  // namespace online
