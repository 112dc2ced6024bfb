#include "match/player/soldier_bot.h"

#include "engine/core/random.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;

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

}  // namespace match
