#pragma once
// The match session: one per map scene. On creation it builds the in-match interface, reads the
// match settings, creates the user's soldier and the bots from the soldier template and places
// the HUD by the user's layout file; every frame it runs the clock, keeps the team counters and
// ends the match when a team reaches the kill target or a timed match runs out. Bomb-mode rounds
// go through BPEnd / BPendWait and the counter panel.
//
// A timed match whose counters are equal at the end is a draw: every soldier is put on its melee
// weapon, no banner or voice is played, neither "UserWin" nor "UserLost" changes, "GameState" is
// removed (so the settlement credits nothing rather than the last match's result) and "GameEnd"
// is loaded five seconds later like after any other result.
//
// The clock stops at 00:00 instead of running into negative minutes, and a stored target that is
// none of the five plays as "杀敌100" (logged) rather than ending the first round at once.
//
// Consistency checks: the team counters have shadow copies that only AddKill changes; a kill-target
// match whose counters disagree with them at the end ends the program instead of recording a
// result. A timed match's clock may never run ahead of the engine's scaled game time (each tick
// needs a full second of frame time); game time rather than the wall clock is the measure, so a
// headless run with a simulated --dt, which runs far faster than real time, never trips it, while a
// clock edited in memory does.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/seam/match.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"

namespace match {

class PlayerMove;
class BlastUpNumber;

// What the weapon side and the soldiers read and call of the session (`GameMode`, `MyTeam`,
// `DeathKillNumber`, AddKill, ...) is combat::Match, which the session fills and answers.
class GameStay final : public engine::ComponentT<GameStay, combat::Match> {
  public:
    using PlayerstayCamp = combat::Playercamp;
    enum class Outcome { None, Win, Loss, Draw };

    static constexpr std::uint8_t kEndLatchCeiling = 222;
    static constexpr float kLoadEndDelay = 5.0f;
    static constexpr float kRoundRestartDelay = 5.0f;
    // The clock may run ahead of game time by this much before the match counts as tampered.
    static constexpr float kClockSlackSeconds = 2.0f;
    static constexpr const char* kAnomalyText = "检测到数据异常，即将退出游戏";
    // The user's name while no nickname is stored: the player label of each team.
    static constexpr const char* kUserLabelGR = "保卫者";
    static constexpr const char* kUserLabelBL = "潜伏者";

    std::int32_t GameTime = 0;
    PlayerstayCamp PlayerStayCamp = PlayerstayCamp::GR;
    std::int32_t GRKillNumber = 0;
    std::int32_t BLKillNumber = 0;
    engine::Handle<engine::Transform> PlayerListGR;
    engine::Handle<engine::Transform> PlayerListBL;
    engine::Handle<engine::GameObject> PlayerPrefab;
    engine::Handle<engine::Transform> UI;
    engine::Handle<engine::ui::Text> KillText_0, KillText_1, KillText_3, TargetKillNumber;
    engine::Handle<engine::ui::Text> TimeText_0, TimeText_1;
    std::string BotNameText;
    engine::Handle<BlastUpNumber> Blast;
    engine::Handle<engine::GameObject> 团队模式GRUI, 团队模式BLUI;
    engine::Handle<engine::GameObject> WinUI, LoseUI;
    float Game_Time = 0.0f;
    float Game_Time_60 = 0.0f;
    std::vector<engine::Handle<engine::GameObject>> 遁地墙体;
    engine::Handle<PlayerMove> MainPlayer;
    std::uint8_t bime = 0;
    engine::Handle<engine::ui::Text> IMEIText;
    std::string BotDiff_GR, BotDiff_BL;
    static inline engine::Handle<GameStay> _this;

    // Creation (before any soldier starts) and the scene start.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void AddKill(const std::string& tame) override;
    void AddBot(const std::string& Tame);
    std::string BotRandomName();
    void 关闭遁地墙体(bool B);
    // The same for a toggle's call by name (0 off, anything else on).
    void 关闭遁地墙体(int B) { 关闭遁地墙体(B != 0); }
    void LoadEnd();
    void BlastUpdateUI(const std::string& TYPE) override;
    void BPEnd(const std::string& Type);
    void BPendWait();

    // The kill target of the setting (40, 100, 150), 0 for a timed or unknown target.
    static int KillTarget(std::string_view target);
    static bool IsTimedTarget(std::string_view target);
    // Every soldier of both team lists, GR first.
    std::vector<PlayerMove*> Soldiers() const;

    // What the weapon side and the soldiers ask of the match.
    bool RoundDecided() const override;
    combat::Soldier* User() const override;
    std::vector<combat::Soldier*> SoldiersInMatch() const override;
    void CountServiceKill() override;
    void Abandon(std::string_view toast) override;
    // The bomb-mode round being played, from 1.
    int Round() const { return round_; }
    // The result the match ended with (None while it runs).
    Outcome outcome() const { return outcome_; }

  private:
    void CreateInterface();
    void FindInterface();
    void ReadSettings();
    void SetClock();
    void CheckTeamSettings();
    void ApplyHudLayout();
    void CreateUser();
    PlayerMove* Spawn(bool isPlayer);
    bool TryEndLatch();
    void MatchEndStep();
    void TimeoutStep();
    void ClockStep();
    void EndMatch(Outcome outcome);
    void PutEveryoneOnMelee();
    void PlayUserVoice(std::string_view clip);
    void PlausibilityCheck();
    void CheckClock();
    bool CountersConsistent() const;
    void Tampered(std::string_view what);
    Outcome Compare() const;

    Outcome outcome_ = Outcome::None;
    int round_ = 1;
    // Shadows of the two counters, kept apart from the fields and changed only by AddKill.
    std::uint32_t shadowGR_ = 0, shadowBL_ = 0, shadowKey_ = 0;
    // The clock's start (seconds on it) and the game time it started at.
    std::int32_t clockStartSeconds_ = 0;
    float clockStartTime_ = 0.0f;
    bool clockChecked_ = false;
};

}  // namespace match
