#pragma once
// What a finished match earns (GP, RZ points, experience), the level rule shared with the lobby's
// header, and the test for a profile that looks edited by hand. Plain functions: the settlement
// scene reads the records, calls these and writes the results.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

struct Earnings {
    std::int32_t gp = 0;
    std::int32_t rz = 0;
    std::int32_t exp = 0;
    // The notices of the reductions that applied, in the order they applied.
    std::vector<std::string> toasts;
};

// Earnings of a match with the stored result `gameState` ("胜利" / "失败"), mode, the match-kill
// counter and whether the assist panel was opened. Nothing for any other result text.
std::optional<Earnings> SettleMatch(std::string_view gameState, std::string_view gameMode, std::int32_t kills,
                                    bool assisted);

inline constexpr std::int32_t kTopLevel = 100;
inline constexpr std::int32_t kPointsAfterLevelUp = 15;

// Points that complete `level`: level x 300 + 1000.
std::int32_t LevelGoal(std::int32_t level);

struct LevelStep {
    std::int32_t level = 1;
    std::int32_t points = 0;
    std::int32_t goal = 0;  // of the level before the step
    bool raised = false;
};
// At most one level per call; the surplus is not carried over (the counter restarts at 15).
LevelStep StepLevel(std::int32_t level, std::int32_t points);

// A level-1 profile with at most 20 points and a balance of 88001 or more was edited by hand.
bool LooksEdited(std::int32_t level, std::int32_t points, std::int32_t premiumBalance);

}  // namespace online
