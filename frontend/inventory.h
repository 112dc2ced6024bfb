#pragma once
// The inventory's rules on the stored records: what an entry finds when it is shown, the wear a
// match charges, repairs, equipping, and the level step of the profile header. Plain functions:
// the lobby's components call them and show what they return.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// Kind of an entry in the lobby's and the shop's lists.
enum class HouseItmeType : int { Main = 0, Minor = 1, Melee = 2, Grenade = 3, Player = 4, Tool = 5 };
std::optional<HouseItmeType> ParseItemType(std::string_view name);
bool IsWeapon(HouseItmeType type);
// The bag slot of a weapon kind ("Main", "Minor", "Melee", "Grenade").
std::string_view SlotName(HouseItmeType type);

// RZ-point items at this value or above are not worn.
inline constexpr std::int32_t kUnwornFrom = 900;
inline constexpr std::int32_t kFullDurability = 100;

// What an entry's refresh found. Records that are not positive are deleted (with the companion).
struct EntryState {
    std::int32_t weaponHP = 0;
    bool owned = false;
    // Owned without its companion while the save is not a legacy one: the data clear must start.
    bool forged = false;
};
EntryState RefreshEntry(std::string_view item, bool legacySave);
// Deletes the item and its companion when its record is not positive (or absent).
void DropIfUsedUp(std::string_view item);

// An entry as the wear charge sees it.
struct WornItem {
    std::string name;
    HouseItmeType type = HouseItmeType::Main;
    bool isGP = false;
    bool isRZ = false;
    std::int32_t weaponHP = 0;
};
// Charges one match: per bag slot naming a weapon (RZ below 900: -1; GP: -3 in bags 1 and 2, -1
// in bag 3), and -1 for the selected model when it is RZ-priced below 900.
void ChargeWear(const std::vector<WornItem>& weapons, const std::vector<WornItem>& models);

enum class RepairResult { Repaired, NotEnoughGP, NotDamaged, Nothing };
struct RepairOutcome {
    RepairResult result = RepairResult::Nothing;
    std::int32_t gpAfter = 0;
};
// Durability h before the repair, stored GP g: repaired for h x 10 when g >= h x 50.
RepairOutcome Repair(std::int32_t h, std::int32_t g);
// Repairs the stored item when the price rule allows it; returns the outcome.
RepairOutcome RepairStored(std::string_view item, std::int32_t h);

inline constexpr std::string_view kRepaired = "维修成功！";
inline constexpr std::string_view kNotEnoughGP = "GP 不足哦！";
inline constexpr std::string_view kNotDamaged = "武器还没有损坏哦哦！";
inline constexpr std::string_view kDestroyed = "摧毁成功！";
std::string_view RepairMessage(RepairResult result);

// The top three of the daily ranking may equip what they do not own.
bool MayEquip(std::string_view item, std::string_view rankingTitle);
// Puts a weapon into its slot of the selected bag, or selects a soldier model.
void Equip(HouseItmeType type, std::string_view item);

// The stored level and points after the header's step (written when the level rose).
struct StoredLevel {
    std::int32_t level = 1;
    std::int32_t points = 0;
    std::int32_t goal = 0;  // of the level before the step
};
StoredLevel StepStoredLevel();

}  // namespace frontend
