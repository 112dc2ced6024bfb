#pragma once
// The weapon side's part of the run report: what each soldier carries and has done, and the kill
// feed as the user sees it.
#include <nlohmann/json_fwd.hpp>

namespace engine {
class Transform;
}

namespace combat {

class Soldier;

// {"loadout": [main, minor, melee, grenade], "bag": n, "inHand": {"name", "WeaponType"},
//  "magazine", "reserve", "kills", "deaths", "streak"}; null without a weapon frame.
nlohmann::json WeaponReport(Soldier& soldier);
// The rows of the feed under a HUD root, oldest first: {"killer", "victim", "headshot", "weapon"}.
nlohmann::json KillFeedReport(engine::Transform* hudRoot);

}  // namespace combat
