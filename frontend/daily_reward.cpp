/*
 * Offers a daily gift of weapon uses and stores the day it was last opened. OnClick_ compares
 * today with the stored date and checks the level, then records the day and opens the panel;
 * EnterClick later writes the chosen weapon's uses and closes it. The level is read afresh in both
 * steps, so the number of uses follows the level at the moment of confirming.
 */
#include "frontend/daily_reward.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/prefs/prefs.h"
#include "frontend/widgets.h"
#include "online/session/hooks.h"
#include "online/session/server.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"

namespace frontend {

namespace {

namespace rec = save::records;

constexpr std::int32_t kLowestLevel = 3;
constexpr std::int32_t kNotOwnedCompanion = rec::kCompanionValue;

// The whole text must be a number: "12" is read, "12a" is refused.
std::optional<int> ReadNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

CalendarDay LocalDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string ShortDate(const CalendarDay& d) {
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
}

std::optional<CalendarDay> ReadShortDate(std::string_view text) {
    size_t first = text.find('/');
    size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::optional<int> y = ReadNumber(text.substr(0, first));
    std::optional<int> m = ReadNumber(text.substr(first + 1, second - first - 1));
    std::optional<int> d = ReadNumber(text.substr(second + 1));
    // Only rough ranges are checked, so "2026/2/31" passes; that is enough for putting days in
    // order.
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    return CalendarDay{*y, *m, *d};
}

std::optional<std::string_view> DailyRewardRefusal(std::optional<std::string_view> last,
                                                   const CalendarDay& today, std::int32_t level) {
    if (last) {
        std::optional<CalendarDay> lastDay = ReadShortDate(*last);
        // Days compare by year, then month, then day. With 2026/12/24 stored, 2026/12/23 and
        // 2026/12/24 are refused and 2026/12/25 passes.
        if (lastDay ? today <= *lastDay : *last == ShortDate(today)) return kRewardTaken;
    }
    if (level < kLowestLevel) return kRewardLevel;
    return std::nullopt;
}

// The bounds are exclusive: level 20 gives 1 use, 21 gives 2, 51 gives 3 and 101 gives 5.
std::int32_t DailyRewardUses(std::int32_t level) {
    if (level > 100) return 5;
    if (level > 50) return 3;
    if (level > 20) return 2;
    return 1;
}

void meitianV::Tell(const std::string& text) {
    online::Server::Ensure().ShowAndrodHelp(text);
}

void meitianV::OnClick_() {
    CalendarDay today = LocalDay(Now());
    std::optional<std::string> last;
    if (engine::Prefs::HasKey(rec::kLastRewardDay)) last = engine::Prefs::GetString(rec::kLastRewardDay);
    std::optional<std::string_view> refusal =
        DailyRewardRefusal(last, today, save::PlayerPrefs_MD5::GetInt(rec::kUserExp));
    if (refusal) {
        engine::LogInfo(std::string(*refusal));
        Tell(std::string(*refusal));
        return;
    }
    // The day is spent on opening, so leaving the panel without confirming still uses it up.
    engine::Prefs::SetString(rec::kLastRewardDay, ShortDate(today));
    Show(gl, true);
}

void meitianV::EnterClick() {
    std::int32_t uses = DailyRewardUses(save::PlayerPrefs_MD5::GetInt(rec::kUserExp));
    auto* list = dropdown.get();
    if (list && list->value() >= 0 && static_cast<size_t>(list->value()) < list->options.size()) {
        const std::string& weapon = list->options[static_cast<size_t>(list->value())].text;
        // An owned weapon keeps its present count; the gift does not overwrite it.
        if (!rec::IsOwned(weapon)) {
            engine::PrefsTransaction grant;
            engine::Prefs::SetInt(weapon, uses);
            save::PlayerPrefs_MD5::SetInt(rec::CompanionRecord(weapon), kNotOwnedCompanion);
        }
    }
    // Called after the records are written, so that the refreshed entries read the new count.
    if (online::Hooks().UpdateWeapon) online::Hooks().UpdateWeapon();
    Tell("领取成功 " + save::IntText(uses) + " 次，快去装备吧！");
    Show(gl, false);
    engine::LogInfo("领取成功！");
}

void meitianV::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    ReadObject(f, "gl", ctx, gameObject(), gl);
    engine::ReadReference(f, "dropdown", ctx, gameObject(), dropdown);
}

void meitianV::RemapReferences(const engine::CloneMap& map) {
    map.Remap(gl);
    map.Remap(dropdown);
}

}  // namespace frontend
