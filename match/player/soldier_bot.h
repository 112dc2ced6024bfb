#pragma once
// A bot without a scene: the model and gender of its draw, the timers its difficulty gives it,
// its postures, the per-frame timers of its held and moving phases, the contact rule of its
// noticing trigger, roaming, weapon switching, and when a teammate shows as an arrow at the
// minimap's edge. PlayerMove gathers the inputs and applies the outputs.
#include <cstdint>
#include <string_view>

namespace match {

class SoldierBot {
  public:
    static constexpr float kMinimapArrowDistance = 53.0f;
    static constexpr float kLookJitter = 3.0f;      // 简单: the view's vertical error, either way
    static constexpr float kJumpSeconds = 1.0f;     // a jump posture runs again after this
    static constexpr float kRoamPointReach = 1.0f;  // a roaming point this near is reached
    static constexpr float kFirstPostureSeconds = 1.0f;
    static constexpr std::uint8_t kGiveUpCeiling = 222;
    static constexpr std::uint8_t kGiveUpAt = 219;  // the 220th roaming call without an enemy
    static constexpr std::uint8_t kContactCeiling = 255;

    enum class Difficulty : std::uint8_t { None, Easy, Medium, Hard };
    static Difficulty DifficultyOf(std::string_view stored);

    // The states of layer 2 (lower body) of the hit-box skeleton.
    enum class Lower : std::uint8_t {
        Other,
        Idle,
        RunUp,
        RunDown,
        RunLeft,
        RunRight,
        CtrlIdle,
        CtrlUp,
        CtrlDown,
        CtrlLeft,
        CtrlRight,
        Jump,
        BotJump,
    };
    static std::string_view NameOf(Lower state);
    static Lower LowerOf(std::string_view name);
    // A held bot keeps moving while one of these plays.
    static bool IsMovingState(Lower state);

    // The model and gender a bot draws (1 to 9 uniformly).
    struct Model {
        std::string_view model;
        bool man;
    };
    static Model ModelForDraw(int draw);

    // The timers a bot starts with; drawn from the match's generator in this order: the weapon
    // switch period, the moving period (by difficulty), the first hold.
    struct Timers {
        std::int32_t StartBotSelectTime = 0;
        float BotMoveWaitTimeINT = 0.0f;
        float BotWaitTime = 0.0f;
        bool BotDefftKN = false;  // hard difficulty
    };
    static Timers DrawTimers(std::string_view difficulty);

    // What a posture draw (0 to 6) changes.
    enum class Footsteps : std::uint8_t { Unchanged, On, Off };
    struct Posture {
        bool crouch = false;
        bool jump = false;          // WaitBotJump follows after kJumpSeconds
        float modelHeight = 0.21f;  // the visible model's local height
        Footsteps footsteps = Footsteps::Unchanged;
        Lower state = Lower::Other;  // Other: the state stays
    };
    static Posture PostureForDraw(int draw);
    static bool IsCrouch(std::int32_t BotSBehavior) { return BotSBehavior == 1; }
    // The agent's speed while it moves in a posture (`maxSpeed` of the weapon in hand).
    static float AgentSpeed(float maxSpeed, std::int32_t BotSBehavior);

    // One frame of a bot's timers, in the frame's order: posture, movement gate, moving phase,
    // running while free, held phase.
    struct FrameInput {
        float dt = 0.0f;
        Difficulty difficulty = Difficulty::None;
        bool alive = false;          // HP of at least 1
        bool paused = false;         // isAIStop
        bool agentOn = false;        // the agent is switched on at the start of the frame
        bool held = false;           // isBanMove
        Lower state = Lower::Other;  // playing on layer 2 at the start of the frame
        std::int32_t BotSBehavior = 0;
        float BotSBehaviorTime = 0.0f, BotSBehaviorRandamTime = kFirstPostureSeconds;
        float BotMoveWaitTime = 0.0f, BotMoveWaitTimeINT = 0.0f;
        float BotDeathTime = 0.0f, BotWaitTime = 0.0f;
    };
    struct FrameOutput {
        bool newPosture = false;  // BotSBehavior was drawn anew: apply PostureForDraw
        std::int32_t BotSBehavior = 0;
        float BotSBehaviorTime = 0.0f, BotSBehaviorRandamTime = 0.0f;
        bool moves = false;  // the gate is open: the agent runs at the posture's speed, else 0
        bool looks = false;  // turn to the target and maybe switch weapons
        bool agentOn = false;
        bool holds = false;  // held anew this frame: the weapon's trigger is released
        bool held = false;
        bool releases = false;
        bool lowerBodyForward = false;  // the lower-body bone faces the way of running
        bool stopsAgent = false;        // paused
        Lower play = Lower::Other;      // the state layer 2 ends the frame with (Other: unchanged)
        float BotMoveWaitTime = 0.0f, BotDeathTime = 0.0f;
    };
    static FrameOutput Frame(const FrameInput& in);

    // The view's vertical offset from the target this frame (drawn for 简单 only).
    static float LookHeight(Difficulty difficulty);

    // The weapon kinds a bot draws when it switches, [first, end); none where first == end.
    struct KindRange {
        int first = 0, end = 0;
        bool Switches() const { return first < end; }
    };
    static KindRange SwitchKinds(std::string_view mode, bool grenadeInSlot);
    // The switch timer: true when the period is over (the timer starts again).
    static bool SwitchDue(float& BotSelectTime, std::int32_t StartBotSelectTime, float dt);

    // The contact rule of the noticing trigger, for one collider in contact.
    enum class Contact : std::uint8_t { Ignored, OwnTeam, Enemy };
    static Contact Classify(bool isPlayer, bool held, bool paused, bool hitBox, bool ownTeamLayer) {
        if (isPlayer || held || paused || !hitBox) return Contact::Ignored;
        return ownTeamLayer ? Contact::OwnTeam : Contact::Enemy;
    }
    // Counts an enemy contact; true when it is the first after a contact with the own team: the
    // bot locks onto this enemy.
    static bool LocksOn(std::uint8_t& FindEnemyByte_1);
    static bool Fires(bool hard, bool lineBlocked) { return hard || !lineBlocked; }

    // Roaming: counts a call; true on the 220th since the last enemy contact (give the target up).
    static bool GivesUp(std::uint8_t& FindEnemyByte) {
        if (FindEnemyByte > kGiveUpCeiling) return false;
        return FindEnemyByte++ == kGiveUpAt;
    }
    static bool ReachedRoamPoint(float remainingDistance, bool targetIsHitBox) {
        return !targetIsHitBox && remainingDistance <= kRoamPointReach;
    }

    // A teammate this far from the user or farther shows as an arrow instead of a map point.
    static bool ShowsAsArrow(float distanceToUser) { return distanceToUser >= kMinimapArrowDistance; }
};

}  // namespace match
