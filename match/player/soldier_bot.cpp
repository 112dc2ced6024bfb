/*
 * Works out a bot's choices from plain values: names, spawn draws, the per-frame step, and the
 * rules for switching weapons and locking on. Frame copies the counters it is given into its
 * output, then passes that output and one local lower-body state through the steps, so a later
 * step sees and may override what an earlier one set. Nothing is remembered between calls, so the
 * caller must hand the returned timers and flags back as the next frame's input. Random values
 * come from engine::Random, so the number and order of draws matter.
 */
#include "match/player/soldier_bot.h"

#include <array>
#include <utility>

#include "engine/core/random.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;

namespace {

// Searched in both directions, so each state and each name may appear only once. Lower::Other has
// no entry on purpose: it stands for no known state.
constexpr std::array<std::pair<SoldierBot::Lower, std::string_view>, 12> kLowerNames = {{
    {SoldierBot::Lower::Idle, "Woman_Idle"},
    {SoldierBot::Lower::RunUp, "Woman_Run_Up"},
    {SoldierBot::Lower::RunDown, "Woman_Run_Down"},
    {SoldierBot::Lower::RunLeft, "Woman_Run_Left"},
    {SoldierBot::Lower::RunRight, "Woman_Run_Right"},
    {SoldierBot::Lower::CtrlIdle, "Woman_Ctrl_Idle"},
    {SoldierBot::Lower::CtrlUp, "Woman_Ctrl_Up"},
    {SoldierBot::Lower::CtrlDown, "Woman_Ctrl_Down"},
    {SoldierBot::Lower::CtrlLeft, "Woman_Ctrl_Left"},
    {SoldierBot::Lower::CtrlRight, "Woman_Ctrl_Right"},
    {SoldierBot::Lower::Jump, "Woman_Jump"},
    {SoldierBot::Lower::BotJump, "Bot_Jump"},
}};

// Running on while free: a jump, a sideways run and standing idle are left as they are.
bool KeepsItsState(SoldierBot::Lower state) {
    using L = SoldierBot::Lower;
    return state == L::Idle || state == L::BotJump || state == L::RunLeft || state == L::RunRight;
}

}  // namespace

// The match is exact. Any other text gives None, and with None the moving phase in Frame never
// starts a hold.
SoldierBot::Difficulty SoldierBot::DifficultyOf(std::string_view stored) {
    if (stored == rec::kDifficultyEasy) return Difficulty::Easy;
    if (stored == rec::kDifficultyMedium) return Difficulty::Medium;
    if (stored == rec::kDifficultyHard) return Difficulty::Hard;
    return Difficulty::None;
}

std::string_view SoldierBot::NameOf(Lower state) {
    for (const auto& [lower, name] : kLowerNames)
        if (lower == state) return name;
    return {};
}

SoldierBot::Lower SoldierBot::LowerOf(std::string_view name) {
    for (const auto& [lower, known] : kLowerNames)
        if (known == name) return lower;
    return Lower::Other;
}

// RunDown, CtrlDown and Jump are not in the list, so a held bot in one of them is stopped by the
// gate.
bool SoldierBot::IsMovingState(Lower state) {
    switch (state) {
        case Lower::RunLeft:
        case Lower::RunRight:
        case Lower::RunUp:
        case Lower::CtrlLeft:
        case Lower::CtrlRight:
        case Lower::CtrlUp:
        case Lower::BotJump:
            return true;
        default:
            return false;
    }
}

// Draws 2 and 8 share a model, which makes it twice as likely as the others (2 in 9); 9 falls to
// the default.
SoldierBot::Model SoldierBot::ModelForDraw(int draw) {
    switch (draw) {
        case 1:
            return {"刀锋", true};
        case 2:
        case 8:
            return {"夜玫瑰", false};
        case 3:
            return {"新奥摩", true};
        case 4:
            return {"新斯沃特", true};
        case 5:
            return {"新赛斯", true};
        case 6:
            return {"灵狐者", false};
        case 7:
            return {"猎狐者", false};
        default:
            return {"猎狐者-X", false};
    }
}

// An unknown difficulty skips the second draw, leaving the moving period at 0 and shifting every
// later draw from the generator. Integer upper bounds are exclusive: medium gets 1 to 4 seconds,
// easy and hard 2 to 19.
SoldierBot::Timers SoldierBot::DrawTimers(std::string_view difficulty) {
    Timers t;
    t.StartBotSelectTime = engine::Random::Range(2, 20);
    if (difficulty == rec::kDifficultyMedium) {
        t.BotMoveWaitTimeINT = static_cast<float>(engine::Random::Range(1, 5));
    } else if (difficulty == rec::kDifficultyEasy || difficulty == rec::kDifficultyHard) {
        t.BotMoveWaitTimeINT = static_cast<float>(engine::Random::Range(2, 20));
    }
    t.BotWaitTime = engine::Random::Range(0.0f, 4.0f);
    t.BotDefftKN = difficulty == rec::kDifficultyHard;
    return t;
}

// Crouching names no state, so the current one stays and Frame later turns it into CtrlUp if the
// bot is free. Draws 0, 3 and 4 run.
SoldierBot::Posture SoldierBot::PostureForDraw(int draw) {
    switch (draw) {
        case 1:
            return {.crouch = true, .modelHeight = -0.27f, .footsteps = Footsteps::Off};
        case 2:
            return {.jump = true, .state = Lower::BotJump};
        case 5:
        case 6:
            return {.jump = true, .footsteps = Footsteps::On, .state = Lower::BotJump};
        default:
            return {.footsteps = Footsteps::On, .state = Lower::RunUp};
    }
}

// With a maxSpeed of 6, a crouched bot moves at 4 and any other at 9.9.
float SoldierBot::AgentSpeed(float maxSpeed, std::int32_t BotSBehavior) {
    return IsCrouch(BotSBehavior) ? maxSpeed / 1.5f : maxSpeed * 1.65f;
}

namespace {

void PostureStep(const SoldierBot::FrameInput& in, SoldierBot::FrameOutput& out, SoldierBot::Lower& state) {
    out.BotSBehaviorTime = in.BotSBehaviorTime + in.dt;
    // The time above is added even during a pause, so a posture that fell due meanwhile is drawn
    // on the first frame after it.
    if (out.BotSBehaviorTime < in.BotSBehaviorRandamTime || in.paused) return;
    out.BotSBehaviorRandamTime = static_cast<float>(engine::Random::Range(1, 10));
    out.BotSBehavior = engine::Random::Range(0, 7);
    out.newPosture = true;
    out.BotSBehaviorTime = 0.0f;
    const SoldierBot::Posture posture = SoldierBot::PostureForDraw(out.BotSBehavior);
    if (posture.state != SoldierBot::Lower::Other) state = posture.state;
}

// A paused bot stands: it neither moves nor turns to its target.
void GateStep(const SoldierBot::FrameInput& in, SoldierBot::FrameOutput& out, SoldierBot::Lower& state) {
    // Tests the state from the start of the frame, not the one just drawn. A held, idle bot that
    // draws a jump therefore stays shut in, and its new state is replaced by an idle one below.
    out.moves = !in.paused && (!in.held || SoldierBot::IsMovingState(in.state));
    if (out.moves) {
        out.looks = in.alive && in.agentOn;
    } else {
        state =
            SoldierBot::IsCrouch(out.BotSBehavior) ? SoldierBot::Lower::CtrlIdle : SoldierBot::Lower::Idle;
    }
}

// A bot without a difficulty never switches its agent on. A dead bot's agent stays off (the death
// part of the frame would switch it off again).
void MovingPhaseStep(const SoldierBot::FrameInput& in, SoldierBot::FrameOutput& out) {
    out.agentOn = in.agentOn;
    // Leaving here also keeps the zero period of an unknown difficulty from starting a hold every
    // frame.
    if (in.difficulty == SoldierBot::Difficulty::None) return;
    out.agentOn = in.alive;
    // This timer runs on while the bot is held or dead.
    out.BotMoveWaitTime += in.dt;
    if (out.BotMoveWaitTime < in.BotMoveWaitTimeINT) return;
    out.held = true;
    out.holds = true;
    out.BotMoveWaitTime = 0.0f;
}

void HeldPhaseStep(const SoldierBot::FrameInput& in, SoldierBot::FrameOutput& out, SoldierBot::Lower& state) {
    if (!in.alive) return;
    // Reads the output flag, so the frame that starts a hold already counts towards it. With a
    // BotWaitTime of 2 and frames of 0.5 seconds, the release comes on the fourth frame, the
    // starting one included.
    if (out.held) {
        out.BotDeathTime += in.dt;
        if (out.BotDeathTime >= in.BotWaitTime) {
            state = SoldierBot::Lower::RunUp;
            out.held = false;
            out.releases = true;
            out.BotDeathTime = 0.0f;
        }
    }
    // Comes after the release so that Idle wins over RunUp when both happen in one frame.
    if (in.paused) {
        state = SoldierBot::Lower::Idle;
        out.stopsAgent = true;
    }
}

}  // namespace

SoldierBot::FrameOutput SoldierBot::Frame(const FrameInput& in) {
    FrameOutput out;
    out.BotSBehavior = in.BotSBehavior;
    out.BotSBehaviorRandamTime = in.BotSBehaviorRandamTime;
    out.BotMoveWaitTime = in.BotMoveWaitTime;
    out.BotDeathTime = in.BotDeathTime;
    out.held = in.held;
    Lower state = in.state;
    PostureStep(in, out, state);
    GateStep(in, out, state);
    MovingPhaseStep(in, out);
    // Must follow the moving phase: a hold that began this frame already suppresses running.
    if (!out.held) {
        if (!KeepsItsState(state)) state = IsCrouch(out.BotSBehavior) ? Lower::CtrlUp : Lower::RunUp;
        out.lowerBodyForward = true;
    }
    HeldPhaseStep(in, out, state);
    // Reports only a change, so an animation already playing is not started again.
    if (state != in.state) out.play = state;
    return out;
}

float SoldierBot::LookHeight(Difficulty difficulty) {
    return difficulty == Difficulty::Easy ? engine::Random::Range(-kLookJitter, kLookJitter) : 0.0f;
}

// The end is exclusive: team mode with a grenade gives kinds 1 to 4, without one 1 to 3. Other
// modes return an empty range, so no switch happens.
SoldierBot::KindRange SoldierBot::SwitchKinds(std::string_view mode, bool grenadeInSlot) {
    const int end = grenadeInSlot ? 5 : 4;
    if (mode == rec::kModeTeam || mode == rec::kModeBigHead) return {1, end};
    if (mode == rec::kModePistol) return {2, end};
    return {};
}

bool SoldierBot::SwitchDue(float& BotSelectTime, std::int32_t StartBotSelectTime, float dt) {
    BotSelectTime += dt;
    if (BotSelectTime < static_cast<float>(StartBotSelectTime)) return false;
    // The overshoot is dropped: with a period of 2 and frames of 0.75, it fires at 2.25 and
    // restarts from 0.
    BotSelectTime = 0.0f;
    return true;
}

bool SoldierBot::LocksOn(std::uint8_t& FindEnemyByte_1) {
    const bool first = FindEnemyByte_1 == 0;
    // Stops at the ceiling because a wrap from 255 to 0 would make a later contact count as the
    // first again.
    if (FindEnemyByte_1 < kContactCeiling) ++FindEnemyByte_1;
    return first;
}

}  // namespace match
