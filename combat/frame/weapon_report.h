#pragma once
// The weapon side's part of the run report: what each soldier carries and has done, and the kill
// feed as the user sees it.
#include <nlohmann/json_fwd.hpp>

namespace engine {
class Scene;
class Transform;
}  // namespace engine

namespace combat {

class Soldier;

// {"loadout": [main, minor, melee, grenade], "bag": n, "inHand": {"name", "WeaponType"},
//  "magazine", "reserve", "grenades" (left to throw), "kills", "deaths", "streak"}; null without a
//  weapon frame.
nlohmann::json WeaponReport(Soldier& soldier);
// The rows of the feed under a HUD root, oldest first: {"killer", "victim", "headshot", "weapon"}.
nlohmann::json KillFeedReport(engine::Transform* hudRoot);
// What is out of the pool now: {"grenades": [{"name", "type", "position", "armed", "time",
// "thrower"}], "pickups": [{"weapon", "position", "landed", "magazine", "reserve"}]}.
nlohmann::json ThrownReport(const engine::Scene& scene);

}  // namespace combat
