#pragma once
// The match as the weapon side and the soldiers see it. The match session derives from this
// class and fills it; combat/ reaches the session only through it, and so do the soldier
// controllers (which stand below the session).
//
// What crosses, match to weapon side and soldiers (read):
//   - `GameMode`: pistols only, knives only, bomb mode (which weapon starts in hand, what a death
//     drops, whether kills score for the camp); `GameTarget`: the range of the per-life kill limit.
//   - `MyTeam`: the user's team ("GR" or "BL"), whether a soldier is the user's enemy.
//   - `is杀敌震动`: a kill by the user vibrates.
//   - `isEnd`: the match has ended; the session also sets every frame's own `isEnd`.
//   - User and SoldiersInMatch: the user's soldier (whose feed lists grenade kills and whose team
//     colours their names), and every soldier (bots noticing enemies, the death camera's
//     teammates).
//   - RoundDecided: a bomb-mode team has nobody left alive.
// Weapon side and soldiers to match (written or called):
//   - AddKill(team): one kill for a camp ("GR" or "BL").
//   - `DeathKillNumber`: the death screen's texts (element 0 the killer's name, 1 to 8 the
//     streak's victims); emptied by the user's revival.
//   - BlastUpdateUI(team): a bomb-mode soldier of that team is counted out.
//   - CountServiceKill: the service session's protected kill counter of the match rises.
//   - Abandon(toast): the match is given up for the lobby with a notice (kill limit per life,
//     tampered health).
//   - Record(entry): a hit on a soldier or a kill credited, for the run report's combat log.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "combat/seam/teams_and_layers.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace combat {

class Soldier;

// A hit on a soldier ("hit": `damage` taken through the box `part`, `hp` left) or a kill credited
// to `shooter` ("kill"), with the game time (engine::Time::time) it happened.
struct CombatEntry {
    float time = 0.0f;
    std::string kind, shooter, victim, weapon, part;
    std::int32_t damage = 0, hp = 0;
};

class Match : public engine::Component {
  public:
    static constexpr int kDeathTexts = 19;
    // The combat log keeps this many entries, the newest.
    static constexpr size_t kCombatLogSize = 200;

    std::string MyTeam, GameTarget, GameMode;
    bool is杀敌震动 = true;
    bool isEnd = false;
    std::array<engine::Handle<engine::ui::Text>, kDeathTexts> DeathKillNumber;

    // The match being played (null between matches).
    static Match* Current() { return current_.get(); }

    bool IsBombMode() const;
    bool IsPistolMode() const;
    bool IsKnifeMode() const;

    virtual void AddKill(const std::string& tame) = 0;
    virtual void BlastUpdateUI(const std::string& TYPE) = 0;
    virtual bool RoundDecided() const = 0;
    virtual Soldier* User() const = 0;
    virtual std::vector<Soldier*> SoldiersInMatch() const = 0;
    virtual void CountServiceKill() = 0;
    virtual void Abandon(std::string_view toast) = 0;

    void Record(CombatEntry entry);
    const std::deque<CombatEntry>& CombatLog() const { return combatLog_; }

  protected:
    // The session publishes itself when it is created and withdraws when destroyed.
    void Publish() { current_ = this; }
    void Withdraw() {
        if (current_.get() == this) current_.reset();
    }

  private:
    static inline engine::Handle<Match> current_;
    std::deque<CombatEntry> combatLog_;
};

}  // namespace combat
