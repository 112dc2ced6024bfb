/*
 * Applies the rules of ownership, wear, repair, equipping and levelling straight to the stored
 * records and keeps no state of its own between calls. An item's record, keyed by its name, holds
 * the number that wear lowers. ChargeWear just subtracts from it; a record that has sunk to zero
 * or below is removed later, when RefreshEntry passes it to DropIfUsedUp. Updates that belong
 * together run inside a PrefsTransaction.
 */
#include "frontend/inventory.h"

#include <array>

#include "engine/prefs/prefs.h"
#include "online/settlement/settlement.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"

namespace frontend {

namespace {

namespace rec = save::records;
using engine::Prefs;

// The order has to match the values of HouseItmeType: ParseItemType casts an index to the enum and
// SlotName indexes with it. The weapon names also serve as slot names in the bag records.
constexpr std::array<std::string_view, 6> kTypeNames = {"Main",    "Minor",  "Melee",
                                                        "Grenade", "Player", "Tool"};
constexpr std::int32_t kRzWear = 1;
constexpr std::int32_t kGpWearNear = 3;  // bags 1 and 2
constexpr std::int32_t kGpWearFar = 1;   // bag 3
constexpr std::int32_t kRepairCheckFactor = 50;
constexpr std::int32_t kRepairPriceFactor = 10;
constexpr std::array<std::string_view, 3> kTopTitles = {"全服第一名", "全服第二名", "全服第三名"};

void Decrement(std::string_view item, std::int32_t by) {
    Prefs::SetInt(item, Prefs::GetInt(item) - by);
}

// The RZ test comes first, so an item flagged both RZ and GP loses 1 in any bag while it is below
// 900, and falls through to the GP rates from 900 on.
std::int32_t SlotWear(const WornItem& w, int bag) {
    if (w.isRZ && w.weaponHP < kUnwornFrom) return kRzWear;
    if (w.isGP) return bag == 3 ? kGpWearFar : kGpWearNear;
    return 0;
}

}  // namespace

std::optional<HouseItmeType> ParseItemType(std::string_view name) {
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<HouseItmeType>(i);
    return std::nullopt;
}

bool IsWeapon(HouseItmeType type) {
    return static_cast<int>(type) <= static_cast<int>(HouseItmeType::Grenade);
}

std::string_view SlotName(HouseItmeType type) {
    return kTypeNames[static_cast<size_t>(type)];
}

// The durability is read before the drop and ownership after it, so a used-up item still reports
// its last value while owned reflects the records that remain.
EntryState RefreshEntry(std::string_view item, bool legacySave) {
    EntryState state;
    state.weaponHP = Prefs::GetInt(item);
    DropIfUsedUp(item);
    state.owned = rec::IsOwned(item);
    state.forged = state.owned && !legacySave && rec::CompanionMissing(item);
    return state;
}

void DropIfUsedUp(std::string_view item) {
    if (Prefs::GetInt(item) > 0) return;
    if (Prefs::HasKey(item) || rec::HasCompanion(item)) rec::RemoveItem(item);
}

void ChargeWear(const std::vector<WornItem>& weapons, const std::vector<WornItem>& models) {
    engine::PrefsTransaction charge;
    for (const WornItem& w : weapons) {
        // The charge is per matching slot, so a GP weapon placed in all three bags loses 3 + 3 + 1
        // = 7. The test against 900 uses the caller's weaponHP, which does not change as the
        // record goes down.
        for (int bag = 1; bag <= rec::kBagCount; ++bag) {
            for (std::string_view slot : rec::kBagSlots) {
                if (Prefs::GetString(rec::BagSlotRecord(bag, slot)) != w.name) continue;
                if (std::int32_t wear = SlotWear(w, bag)) Decrement(w.name, wear);
            }
        }
    }
    std::string front = Prefs::GetString(rec::kFrontPlayer);
    for (const WornItem& m : models)
        if (m.isRZ && m.weaponHP < kUnwornFrom && m.name == front) Decrement(m.name, kRzWear);
}

RepairOutcome Repair(std::int32_t h, std::int32_t g) {
    // With h = 40 the check needs 2000 GP and the price is 400: 2000 GP leaves 1600, 300 GP gives
    // NotEnoughGP, and 1000 GP lies between the two limits and gives Nothing.
    if (h != kFullDurability && g >= h * kRepairCheckFactor)
        return {RepairResult::Repaired, g - h * kRepairPriceFactor};
    if (h != kFullDurability && g < h * kRepairPriceFactor) return {RepairResult::NotEnoughGP, g};
    if (h == kFullDurability) return {RepairResult::NotDamaged, g};
    return {RepairResult::Nothing, g};
}

RepairOutcome RepairStored(std::string_view item, std::int32_t h) {
    RepairOutcome outcome = Repair(h, Prefs::GetInt(rec::kUserGP));
    if (outcome.result == RepairResult::Repaired) {
        // Durability and payment are written in one transaction because neither should be stored
        // without the other.
        engine::PrefsTransaction repair;
        Prefs::SetInt(item, kFullDurability);
        Prefs::SetInt(rec::kUserGP, outcome.gpAfter);
    }
    return outcome;
}

std::string_view RepairMessage(RepairResult result) {
    switch (result) {
        case RepairResult::Repaired:
            return kRepaired;
        case RepairResult::NotEnoughGP:
            return kNotEnoughGP;
        case RepairResult::NotDamaged:
            return kNotDamaged;
        case RepairResult::Nothing:
            break;
    }
    return {};
}

bool MayEquip(std::string_view item, std::string_view rankingTitle) {
    if (rec::IsOwned(item)) return true;
    for (std::string_view title : kTopTitles)
        if (rankingTitle == title) return true;
    return false;
}

// Writes the record without consulting MayEquip. A Tool has no slot and writes nothing.
void Equip(HouseItmeType type, std::string_view item) {
    if (IsWeapon(type)) {
        int bag = Prefs::GetInt(rec::kFrontBag);
        Prefs::SetString(rec::BagSlotRecord(bag, SlotName(type)), item);
    } else if (type == HouseItmeType::Player) {
        Prefs::SetString(rec::kFrontPlayer, item);
    }
}

StoredLevel StepStoredLevel() {
    std::int32_t level = save::PlayerPrefs_MD5::HasKey(rec::kUserExp)
                             ? save::PlayerPrefs_MD5::GetInt(rec::kUserExp)
                             : rec::kDefaultUserExp;
    online::LevelStep step = online::StepLevel(level, Prefs::GetInt(rec::kUserExpSpeed));
    // When the level did not rise nothing is stored, yet the caller still gets the level, points
    // and goal to show.
    if (step.raised) {
        engine::PrefsTransaction raise;
        save::PlayerPrefs_MD5::SetInt(rec::kUserExp, step.level);
        Prefs::SetInt(rec::kUserExpSpeed, step.points);
    }
    return {step.level, step.points, step.goal};
}

}  // namespace frontend
