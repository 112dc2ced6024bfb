#pragma once
// The daily reward (`meitianV`): once a calendar day a profile of level 3 or more picks one weapon
// from the panel's list and receives a few uses of it.
//
// The day is the local calendar day, stored in "LastLingTime" as its short date ("2026/12/24").
// A clock set back does not give a second gift: a day that is not later than the stored one counts
// as already used, so after the clock went back the gift waits until the stored day has passed.
// A stored text that is no date (an older save's culture) is only compared for being equal.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/dropdown.h"

namespace frontend {

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CalendarDay&) const = default;
};

CalendarDay LocalDay(std::time_t t);
// The short date text of the day, "2026/12/24".
std::string ShortDate(const CalendarDay& d);
std::optional<CalendarDay> ReadShortDate(std::string_view text);

inline constexpr std::string_view kRewardTaken = "你今天已经领过了，每天再♂来吧！";
inline constexpr std::string_view kRewardLevel = "等级必须大于等于 3 级（一根杠）才能领取";

// Why the gift cannot be opened today, or nothing.
std::optional<std::string_view> DailyRewardRefusal(std::optional<std::string_view> last,
                                                   const CalendarDay& today, std::int32_t level);
// Uses of the gift at a level.
std::int32_t DailyRewardUses(std::int32_t level);

class meitianV final : public engine::ComponentT<meitianV> {
  public:
    engine::Handle<engine::GameObject> gl;
    engine::Handle<engine::ui::Dropdown> dropdown;
    // The clock the day is read from; tests set their own.
    static inline std::function<std::time_t()> Now = [] { return std::time(nullptr); };

    void OnClick_();
    void EnterClick();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    static void Tell(const std::string& text);
};

}  // namespace frontend
