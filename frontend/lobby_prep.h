#pragma once
// What the lobby does to the save on every visit, before anything is shown: the legacy-save
// flag, the one-time and standing grants, the defaults, the match counters and the loadout's
// reconciliation with what is owned; and the match set-up records. Plain functions on the store.
#include <cstdint>
#include <optional>
#include <string_view>

namespace frontend {

// The legacy-save flag (profiles above level 1, saves from before the protected records), with
// the migration of the plain nickname and level; cleared again for suspicious saves.
bool PrepareLegacyFlag();

// Grants the one-time items once; true when it did (the lobby then shows its panel).
bool GrantOneTimeItems();
// The items set to permanent at every visit.
void GrantStandingItems();

struct CreatedDefaults {
    bool qualityRaised = false;  // "UserWin" or the level was created: graphics quality 5
    bool bagCreated = false;     // "FrontBAG" was created: bag 1 is equipped
};
// Every lobby default of the record catalogue that is absent, in the lobby's order.
CreatedDefaults CreateLobbyDefaults();
// "FrontKill" and "FrontDeath" to 0; lifetime counters created.
void ResetMatchCounters();
// The selected model and the twelve bag slots fall back to their defaults when not owned.
void ReconcileLoadout();
// After the entries have dropped used-up items: the main, minor and melee slots of every bag.
// True when a slot was reset (the lobby then equips bag 1).
bool ReconcileBagsLate();
// True when the selected model was reset (the lobby then rebuilds the preview).
bool ReconcileModelLate();

// The match set-up: index i of each list; other indices write nothing.
void SetGameMode(int i);
void SetGameTarget(int i);
void SetDifficulty(std::string_view record, int i);
void SetBotCount(std::string_view record, int i);
void SetMyTeam(int i);
// The lobby's default choices, written at every visit.
void WriteDefaultMatchSettings();

// Why a mode cannot be played on a map, or nothing.
std::optional<std::string_view> StartRefusal(std::string_view mode, std::string_view map);
inline constexpr std::string_view kArenaMap = "竞技场";

}  // namespace frontend
