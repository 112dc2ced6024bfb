/*
 * Turns a match result into earnings and holds the level and profile rules as functions without
 * state. SettleMatch picks the win or loss formula by the stored result text; the caller writes
 * the amounts and then passes the new point total to StepLevel.
 */
#include "online/settlement/settlement.h"

#include <cmath>

#include "save/records.h"

namespace online {

namespace {

namespace rec = save::records;

constexpr std::int32_t kAssistDivisor = 20;
constexpr std::int32_t kBigHeadDivisor = 15;
constexpr std::int32_t kKnifeDivisor = 10;

// The bonus fifth of a base amount, rounded to the nearest whole number.
std::int32_t WithBonus(std::int32_t base) {
    // With 3 kills in a win the base is 78, its fifth 15.6 rounds to 16, and the result is 94.
    return base + static_cast<std::int32_t>(std::lround(0.2 * static_cast<double>(base)));
}

// Integer division drops the remainder, and reductions stack when several apply, so a small amount
// can reach 0. Only rz shrinks; gp and exp stay whole.
void Reduce(Earnings& e, std::int32_t divisor, std::string toast) {
    e.rz /= divisor;
    e.toasts.push_back(std::move(toast));
}

// Ten kills in a plain win give 1000 gp, 260 + 52 = 312 rz and 80 exp.
Earnings WinEarnings(std::string_view mode, std::int32_t k, bool assisted) {
    Earnings e;
    e.gp = 100 * k;
    e.rz = WithBonus(26 * k);
    if (assisted) Reduce(e, kAssistDivisor, "因为您本局使用了外挂，所以结算rz点减少80%");
    if (mode == rec::kModeBigHead) Reduce(e, kBigHeadDivisor, "大头模式rz点结算减少65%");
    if (mode == rec::kModeKnife) Reduce(e, kKnifeDivisor, "刀战模式rz点结算减少30%");
    e.exp = 8 * k;
    return e;
}

// Ten kills in a plain loss give 260 gp, 60 + 12 = 72 rz and 60 exp. Knife mode has no reduction
// here.
Earnings LossEarnings(std::string_view mode, std::int32_t k, bool assisted) {
    Earnings e;
    e.gp = 26 * k;
    e.rz = WithBonus(6 * k);
    if (assisted) Reduce(e, kAssistDivisor, "因为您本局使用了外挂，所以结算rz点减少80%");
    if (mode == rec::kModeBigHead) Reduce(e, kBigHeadDivisor, "大头模式rz点结算减少65%");
    e.exp = 6 * k;
    return e;
}

}  // namespace

std::optional<Earnings> SettleMatch(std::string_view gameState, std::string_view gameMode, std::int32_t kills,
                                    bool assisted) {
    if (gameState == rec::kGameWon) return WinEarnings(gameMode, kills, assisted);
    if (gameState == rec::kGameLost) return LossEarnings(gameMode, kills, assisted);
    return std::nullopt;
}

std::int32_t LevelGoal(std::int32_t level) {
    return level * 300 + 1000;
}

LevelStep StepLevel(std::int32_t level, std::int32_t points) {
    LevelStep step{level, points, LevelGoal(level), false};
    // Reaching the goal exactly is enough: at level 1, 1299 points stay and 1300 raise. At the top
    // level the points are returned unchanged and may exceed the goal.
    if (level < kTopLevel && points >= step.goal) {
        step.level = level + 1;
        step.points = kPointsAfterLevelUp;
        step.raised = true;
    }
    return step;
}

bool LooksEdited(std::int32_t level, std::int32_t points, std::int32_t premiumBalance) {
    // All three conditions must hold, so 21 points or a balance of 88000 already passes.
    return level == 1 && points <= 20 && premiumBalance >= 88001;
}

}  // namespace online
