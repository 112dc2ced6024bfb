/*
 * Brings the stored records into a playable state and writes the match settings, with no state
 * outside the stores. The profile level exists under one key in two stores, plain Prefs and
 * PlayerPrefs_MD5, which is why the order of calls matters. PrepareLegacyFlag has to run before
 * CreateLobbyDefaults, which fills the protected level and would leave the migration nothing to
 * copy. ReconcileLoadout belongs after the defaults, since it falls back to items that
 * CreateLobbyDefaults grants.
 */
#include "frontend/lobby_prep.h"

#include <array>
#include <string>

#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace frontend {

namespace {

namespace rec = save::records;
using engine::Prefs;
using save::PlayerPrefs_MD5;

constexpr std::string_view kSuspiciousWeapon = "M4A1-雷神";
constexpr std::int32_t kSuspiciousUses = 25;
constexpr std::string_view kGmName = "GM";
constexpr std::int32_t kSuspiciousLevel = 97;
constexpr std::int32_t kSuspiciousWins = 31;
// The position in this list is the index SetGameMode takes, so reordering it changes what an
// existing choice writes.
constexpr std::array<std::string_view, 5> kModeChoices = {rec::kModeTeam, rec::kModeBigHead, rec::kModeKnife,
                                                          rec::kModePistol, rec::kModeBomb};

bool PlainLevelAbove(std::int32_t level) {
    return Prefs::HasKey(rec::kUserExp) && Prefs::GetInt(rec::kUserExp) > level;
}

bool ProtectedLevelAbove(std::int32_t level) {
    return PlayerPrefs_MD5::HasKey(rec::kUserExp) && PlayerPrefs_MD5::GetInt(rec::kUserExp) > level;
}

// Copies a plain value only where the protected one is absent, so a protected nickname or level
// already stored wins over the plain one.
void MigratePlainProfile() {
    if (Prefs::HasKey(rec::kUserName) && !PlayerPrefs_MD5::HasKey(rec::kUserName))
        PlayerPrefs_MD5::SetString(rec::kUserName, Prefs::GetString(rec::kUserName));
    if (Prefs::HasKey(rec::kUserExp) && !PlayerPrefs_MD5::HasKey(rec::kUserExp))
        PlayerPrefs_MD5::SetInt(rec::kUserExp, Prefs::GetInt(rec::kUserExp));
}

// Two separate patterns count. The first needs the weapon's record above 25 together with either
// the GM name or gold still at its initial amount. The second needs a plain level above 97 and a
// stored win count of at most 31: level 98 with 31 wins matches, with 32 wins or no win record it
// does not.
bool Suspicious() {
    bool thunder = Prefs::HasKey(kSuspiciousWeapon) && Prefs::GetInt(kSuspiciousWeapon) > kSuspiciousUses;
    bool gmOrUntouched = Prefs::GetString(rec::kUserName) == kGmName ||
                         (Prefs::HasKey(rec::kGold) && save::weapongm::GetGold() == rec::kInitialGold);
    if (thunder && gmOrUntouched) return true;
    return PlainLevelAbove(kSuspiciousLevel) && Prefs::HasKey(rec::kUserWin) &&
           Prefs::GetInt(rec::kUserWin) <= kSuspiciousWins;
}

// The defaults run parallel to kBagSlots, so one index must mean the same slot in both lists.
std::string_view SlotDefault(size_t slot) {
    return rec::kBagSlotDefaults[slot];
}

// Tests for the record's presence and not its value, so an item that already has a count is not
// turned into a permanent one.
void CreateItem(std::string_view item) {
    if (!Prefs::HasKey(item)) rec::GrantItem(item, rec::kPermanent);
}

void CreateOptionDefaults() {
    rec::CreateString(rec::kThirdPerson, rec::kNo);
    rec::CreateString(rec::kBulletHoles, rec::kYes);
    rec::CreateInt(rec::kCrosshairShape, 0);
    rec::CreateInt(rec::kCrosshairColour, 0);
    rec::CreateString(rec::kEnemyNames, rec::kYes);
    rec::CreateString(rec::kWeaponHand, rec::kHandRight);
    rec::CreateFloat(rec::kLookSpeed, rec::kDefaultLookSpeed);
    rec::CreateFloat(rec::kScopedLookSpeed, rec::kDefaultScopedLookSpeed);
}

void CreateMatchDefaults() {
    rec::CreateString(rec::kGameMode, rec::kDefaultGameMode);
    rec::CreateString(rec::kGameTarget, rec::kDefaultGameTarget);
    // The bot count created here has its own constant; WriteDefaultMatchSettings later stores
    // kDefaultGRNumber over it.
    rec::CreateInt(rec::kGRNumber, rec::kCreatedGRNumber);
    rec::CreateString(rec::kGRDifficulty, rec::kDefaultDifficulty);
    rec::CreateInt(rec::kBLNumber, rec::kDefaultBLNumber);
    rec::CreateString(rec::kBLDifficulty, rec::kDefaultDifficulty);
    rec::CreateString(rec::kMyTeam, rec::kDefaultMyTeam);
}

void CreateBagDefaults() {
    for (int bag = 1; bag <= rec::kBagCount; ++bag)
        for (size_t s = 0; s < rec::kBagSlots.size(); ++s)
            rec::CreateString(rec::BagSlotRecord(bag, rec::kBagSlots[s]), SlotDefault(s));
}

}  // namespace

bool PrepareLegacyFlag() {
    bool legacy = false;
    if (PlainLevelAbove(1) || ProtectedLevelAbove(1)) {
        legacy = true;
        // The migration is not undone when the flag is cleared below: a suspicious save keeps its
        // copied nickname and level but is not treated as legacy.
        MigratePlainProfile();
    }
    if (Suspicious()) legacy = false;
    return legacy;
}

// The marker record makes this a one-time step: once it exists, later calls return false before
// writing anything. Items that already have a record keep it, and the marker is set in the same
// transaction as the grants.
bool GrantOneTimeItems() {
    if (Prefs::HasKey(rec::kOneTimeGrantMarker)) return false;
    engine::PrefsTransaction grant;
    for (std::string_view item : rec::kOneTimeGrantItems)
        if (!Prefs::HasKey(item)) rec::GrantItem(item, 1);
    Prefs::SetInt(rec::kOneTimeGrantMarker, 1);
    return true;
}

void GrantStandingItems() {
    engine::PrefsTransaction grant;
    // There is no presence check here, so a count that was lowered or limited goes back to
    // permanent on each call.
    for (std::string_view item : rec::kStandingGrantItems) rec::GrantItem(item, rec::kPermanent);
}

CreatedDefaults CreateLobbyDefaults() {
    engine::PrefsTransaction defaults;
    CreatedDefaults created;
    // CreateInt returns whether it had to create the record, which is how a new profile is
    // noticed.
    created.qualityRaised = rec::CreateInt(rec::kUserWin, 0);
    rec::CreateInt(rec::kUserLost, 0);
    // A missing protected level resets the plain one as well, overwriting whatever it held. A
    // plain level worth keeping must therefore have been migrated before this point.
    if (!PlayerPrefs_MD5::HasKey(rec::kUserExp)) {
        PlayerPrefs_MD5::SetInt(rec::kUserExp, rec::kDefaultUserExp);
        Prefs::SetInt(rec::kUserExp, rec::kDefaultUserExp);
        created.qualityRaised = true;
    }
    rec::CreateInt(rec::kUserExpSpeed, 0);
    rec::CreateInt(rec::kUserGP, rec::kDefaultUserGP);
    rec::CreateInt(rec::kGoldCopy, rec::kInitialGold);
    if (!Prefs::HasKey(rec::kGold)) save::weapongm::SetGold(rec::kInitialGold);
    rec::CreateString(rec::kPlayerGender, rec::kDefaultPlayerGender);
    created.bagCreated = rec::CreateInt(rec::kFrontBag, rec::kDefaultFrontBag);
    CreateMatchDefaults();
    CreateBagDefaults();
    // The items named by the bag defaults need records of their own, or the reconciliation would
    // find the default slots filled with items that are not owned.
    for (size_t s = 0; s < rec::kBagSlots.size(); ++s) CreateItem(SlotDefault(s));
    rec::CreateString(rec::kFrontPlayer, rec::kDefaultFrontPlayer);
    CreateOptionDefaults();
    CreateItem(rec::kDefaultFrontPlayer);
    return created;
}

void ResetMatchCounters() {
    engine::PrefsTransaction counters;
    // These two restart at zero on each call, while the lifetime counters below are created once
    // and then left alone.
    Prefs::SetInt(rec::kFrontKill, 0);
    Prefs::SetInt(rec::kFrontDeath, 0);
    rec::CreateInt(rec::kAllKill, 0);
    rec::CreateInt(rec::kAllDeath, 0);
}

void ReconcileLoadout() {
    engine::PrefsTransaction reconcile;
    if (!rec::IsOwned(Prefs::GetString(rec::kFrontPlayer)))
        Prefs::SetString(rec::kFrontPlayer, rec::kDefaultFrontPlayer);
    for (int bag = 1; bag <= rec::kBagCount; ++bag) {
        for (size_t s = 0; s < rec::kBagSlots.size(); ++s) {
            std::string slot = rec::BagSlotRecord(bag, rec::kBagSlots[s]);
            // The default is written without checking that it is owned itself; this relies on
            // CreateLobbyDefaults having granted it.
            if (!rec::IsOwned(Prefs::GetString(slot))) Prefs::SetString(slot, SlotDefault(s));
        }
    }
}

bool ReconcileBagsLate() {
    engine::PrefsTransaction reconcile;
    bool reset = false;
    for (int bag = 1; bag <= rec::kBagCount; ++bag) {
        // The bound of 3 depends on the main, minor and melee slots coming first in kBagSlots. The
        // loop goes on after a reset, so one call mends every bag and still reports a single flag.
        for (size_t s = 0; s < 3; ++s) {
            std::string slot = rec::BagSlotRecord(bag, rec::kBagSlots[s]);
            if (rec::IsOwned(Prefs::GetString(slot))) continue;
            Prefs::SetString(slot, SlotDefault(s));
            reset = true;
        }
    }
    return reset;
}

bool ReconcileModelLate() {
    if (rec::IsOwned(Prefs::GetString(rec::kFrontPlayer))) return false;
    Prefs::SetString(rec::kFrontPlayer, rec::kDefaultFrontPlayer);
    return true;
}

void SetGameMode(int i) {
    // The guard keeps a bad index from reading past the list; the stored mode then stays as it
    // was.
    if (i >= 0 && i < static_cast<int>(kModeChoices.size()))
        Prefs::SetString(rec::kGameMode, kModeChoices[i]);
}

void SetGameTarget(int i) {
    if (i >= 0 && i < static_cast<int>(rec::kTargets.size()))
        Prefs::SetString(rec::kGameTarget, rec::kTargets[i]);
}

void SetDifficulty(std::string_view record, int i) {
    if (i >= 0 && i < static_cast<int>(rec::kDifficulties.size()))
        Prefs::SetString(record, rec::kDifficulties[i]);
}

// Here i is the count itself and not an index into a list.
void SetBotCount(std::string_view record, int i) {
    Prefs::SetInt(record, i);
}

void SetMyTeam(int i) {
    if (i == 0) Prefs::SetString(rec::kMyTeam, rec::kTeamGR);
    if (i == 1) Prefs::SetString(rec::kMyTeam, rec::kTeamBL);
}

// Replaces existing choices, unlike CreateMatchDefaults, which fills in absent ones. The numbers
// are list positions: mode 0 is kModeTeam and team 0 is kTeamGR, while the target is the second
// entry of kTargets.
void WriteDefaultMatchSettings() {
    engine::PrefsTransaction settings;
    SetGameMode(0);
    SetGameTarget(1);
    SetBotCount(rec::kGRNumber, rec::kDefaultGRNumber);
    SetBotCount(rec::kBLNumber, rec::kDefaultBLNumber);
    SetDifficulty(rec::kGRDifficulty, 0);
    SetDifficulty(rec::kBLDifficulty, 0);
    SetMyTeam(0);
}

std::optional<std::string_view> StartRefusal(std::string_view mode, std::string_view map) {
    if (map != kArenaMap) return std::nullopt;
    // Team mode is tested first because it has its own message; the next line would otherwise
    // answer for it with the general one. On this map knife mode alone gets through, and other
    // maps refuse nothing.
    if (mode == rec::kModeTeam) return "为了防止刷分，此地图不能用于团队模式！";
    if (mode != rec::kModeKnife) return "为了防止刷分，此地图只能用来刀战模式！";
    return std::nullopt;
}

}  // namespace frontend
