#pragma once
// Death and revival without a scene: the one-shot transitions, the respawn after three seconds
// with the health of the soldier's difficulty, what a death drops, where a revival places the
// soldier, and the spawn protection's timeline. PlayerMove runs the transitions these decide.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace match {

class SoldierLife {
  public:
    static constexpr std::uint8_t kLatchCeiling = 249;
    static constexpr float kRespawnSeconds = 3.0f;
    static constexpr int kSpawnPoints = 8;

    // What a frame reads and writes of a soldier's life.
    struct Input {
        std::int32_t HP = 0;
        std::uint8_t Dead_0byte = 0, Dead_1byte = 0;
        float DeadTime = 0.0f;
        float dt = 0.0f;
        bool bombMode = false;  // no respawn: the round restart revives
        bool isPlayer = false;
        std::string_view difficulty;  // a bot's `BotDefft`
    };
    struct Output {
        std::int32_t HP = 0;
        std::uint8_t Dead_0byte = 0, Dead_1byte = 0;
        float DeadTime = 0.0f;
        bool dead = false;
        bool deathTransition = false;    // the death transition runs this frame
        bool revivalTransition = false;  // the revival transition runs this frame
        bool respawn = false;            // Resurrection runs, then HP is the output's
    };
    static Output Step(const Input& in);

    // Health after a revival: the user always 100, a bot by its difficulty.
    static std::int32_t RevivalHealth(bool isPlayer, std::string_view difficulty);

    // Whether a death drops the weapon in hand (kind 1 main, 2 minor) in a mode.
    static bool DropsWeapon(std::uint8_t weaponType, std::string_view mode);

    // The spawn point of a draw 0 to 7 on a team root with `count` points (fewer than eight wrap).
    static int SpawnIndex(int draw, int count);

    // The spawn protection: the hands' colour at each of its steps, each followed by a wait.
    struct ProtectionStep {
        engine::Color colour;
        float wait = 0.0f;  // seconds after this colour (0: the next colour follows at once)
    };
    static constexpr int kProtectionPulses = 39;
    static constexpr float kProtectionWait = 0.1f;
    static constexpr std::array<std::uint8_t, 10> kHandColourSteps = {150, 100, 50,  0,   50,
                                                                      100, 150, 200, 255, 200};
    // White, then the light red the pulse starts from, then the 39 pulse colours.
    static std::array<ProtectionStep, kProtectionPulses + 2> SpawnProtection();
};

}  // namespace match
