/*
 * Advances a soldier's death and revival by one frame and holds the rules for what follows from
 * them. Step copies the carried state, then takes the dead or the alive branch by HP. Each branch
 * zeroes the other's latch, so the next change of state can trigger its transition again. The
 * caller must feed the output back in for the latches and DeadTime to work.
 */
#include "match/player/soldier_life.h"

#include "match/player/latch.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;

namespace {

void DeadFrame(const SoldierLife::Input& in, SoldierLife::Output& out) {
    out.dead = true;
    out.HP = 0;
    out.Dead_1byte = 0;
    out.deathTransition = Fires(out.Dead_0byte, SoldierLife::kLatchCeiling);
    // Returns before the timer, so DeadTime stands still in bomb mode.
    if (in.bombMode) return;
    out.DeadTime += in.dt;
    if (out.DeadTime < SoldierLife::kRespawnSeconds) return;
    out.respawn = true;
    // DeadTime is not cleared here but by the next alive frame, so this health has to be stored or
    // the respawn repeats.
    out.HP = SoldierLife::RevivalHealth(in.isPlayer, in.difficulty);
}

void AliveFrame(SoldierLife::Output& out) {
    out.Dead_0byte = 0;
    out.revivalTransition = Fires(out.Dead_1byte, SoldierLife::kLatchCeiling);
    out.DeadTime = 0.0f;
}

}  // namespace

SoldierLife::Output SoldierLife::Step(const Input& in) {
    Output out;
    out.HP = in.HP;
    out.Dead_0byte = in.Dead_0byte;
    out.Dead_1byte = in.Dead_1byte;
    out.DeadTime = in.DeadTime;
    if (in.HP < 1) {
        DeadFrame(in, out);
    } else {
        AliveFrame(out);
    }
    return out;
}

std::int32_t SoldierLife::RevivalHealth(bool isPlayer, std::string_view difficulty) {
    if (isPlayer) return 100;
    if (difficulty == rec::kDifficultyMedium) return 170;
    if (difficulty == rec::kDifficultyHard) return 250;
    return 100;
}

bool SoldierLife::DropsWeapon(std::uint8_t weaponType, std::string_view mode) {
    constexpr std::uint8_t kMain = 1, kMinor = 2;
    if (weaponType == kMain) return mode != rec::kModeKnife && mode != rec::kModePistol;
    return weaponType == kMinor && mode == rec::kModePistol;
}

int SoldierLife::SpawnIndex(int draw, int count) {
    // Draw 7 with 5 points gives 2. The count must be at least 1, since the remainder divides by
    // it.
    return draw >= count ? draw % count : draw;
}

std::array<SoldierLife::ProtectionStep, SoldierLife::kProtectionPulses + 2> SoldierLife::SpawnProtection() {
    std::array<ProtectionStep, kProtectionPulses + 2> steps;
    steps[0] = {engine::Color::white(), 0.0f};
    steps[1] = {{1.0f, 200 / 255.0f, 200 / 255.0f, 1.0f}, kProtectionWait};
    for (int i = 0; i < kProtectionPulses; ++i) {
        // The ten steps repeat; the last pulse, index 38, lands on 255, so the hands end white.
        // Another pulse count could leave them tinted.
        const float a = kHandColourSteps[static_cast<size_t>(i) % kHandColourSteps.size()] / 255.0f;
        steps[static_cast<size_t>(i) + 2] = {{1.0f, a, a, 1.0f}, kProtectionWait};
    }
    return steps;
}

}  // namespace match
