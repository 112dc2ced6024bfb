// A bot's model draw, its difficulty timers and its minimap arrow.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/random.h"
#include "match/player/soldier_bot.h"

namespace {

using match::SoldierBot;

TEST(SoldierBot, DrawTableGivesModelAndGender) {
    std::map<std::string, int> count;
    for (int draw = 1; draw <= 9; ++draw) {
        SoldierBot::Model m = SoldierBot::ModelForDraw(draw);
        ++count[std::string(m.model)];
        const bool woman =
            m.model == "夜玫瑰" || m.model == "灵狐者" || m.model == "猎狐者" || m.model == "猎狐者-X";
        EXPECT_EQ(m.man, !woman) << m.model;
    }
    EXPECT_EQ(count.size(), 8u);
    EXPECT_EQ(count["夜玫瑰"], 2) << "twice as likely as each other model";
    EXPECT_EQ(SoldierBot::ModelForDraw(1).model, "刀锋");
    EXPECT_EQ(SoldierBot::ModelForDraw(9).model, "猎狐者-X");
}

TEST(SoldierBot, DifficultySetsTheMovingPeriodAndOnlyHardBotsFireThroughWalls) {
    struct Case {
        const char* difficulty;
        float minPeriod, maxPeriod;
        bool hard;
    };
    const Case cases[] = {
        {"简单", 2, 19, false},
        {"中等", 1, 4, false},
        {"困难", 2, 19, true},
        {"", 0, 0, false},  // no stored difficulty: never moves
    };
    engine::Random::InitState(7);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 200; ++draw) {
            const SoldierBot::Timers t = SoldierBot::DrawTimers(c.difficulty);
            ASSERT_GE(t.BotMoveWaitTimeINT, c.minPeriod) << c.difficulty;
            ASSERT_LE(t.BotMoveWaitTimeINT, c.maxPeriod) << c.difficulty;
            ASSERT_GE(t.StartBotSelectTime, 2);
            ASSERT_LE(t.StartBotSelectTime, 19);
            ASSERT_GE(t.BotWaitTime, 0.0f);
            ASSERT_LE(t.BotWaitTime, 4.0f);
            ASSERT_EQ(t.BotDefftKN, c.hard);
        }
    }
}

TEST(SoldierBot, ATeammateShowsAsAnArrowFromFiftyThreeUnits) {
    EXPECT_FALSE(SoldierBot::ShowsAsArrow(52.99f));
    EXPECT_TRUE(SoldierBot::ShowsAsArrow(53.0f));
}

}  // namespace
