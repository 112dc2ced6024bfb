// A bot's model draw, its difficulty timers and its minimap arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "match/player/soldier_bot.h"

namespace {

using match::SoldierBot;

// Nine draws cover eight models, so exactly one model has to come up twice.
TEST(SoldierBot, DrawTableGivesModelAndGender) {
    std::map<std::string, int> count;
    for (int draw = 1; draw <= 9; ++draw) {
        SoldierBot::Model m = SoldierBot::ModelForDraw(draw);
        ++count[std::string(m.model)];
        const bool woman =
            m.model == "夜玫瑰" || m.model == "灵狐者" || m.model == "猎狐者" || m.model == "猎狐者-X";
        EXPECT_EQ(m.man, !woman) << m.model;
    }
    // The size is checked before the lookup below, because operator[] on a map would add an entry
    // for a missing name.
    EXPECT_EQ(count.size(), 8u);
    EXPECT_EQ(count["夜玫瑰"], 2) << "twice as likely as each other model";
    EXPECT_EQ(SoldierBot::ModelForDraw(1).model, "刀锋");
    EXPECT_EQ(SoldierBot::ModelForDraw(9).model, "猎狐者-X");
}

// Easy and hard bots share the period range of 2 to 19, so only BotDefftKN tells their timers
// apart. The two other timers keep the same range for every difficulty, the empty one included.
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
    // A fixed seed makes the draws repeat from run to run, so a failure can be reproduced.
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

// The limit itself counts as far enough: 53.0 shows the arrow and 52.99 does not.
TEST(SoldierBot, ATeammateShowsAsAnArrowFromFiftyThreeUnits) {
    EXPECT_FALSE(SoldierBot::ShowsAsArrow(52.99f));
    EXPECT_TRUE(SoldierBot::ShowsAsArrow(53.0f));
}

}  // namespace

namespace {

using Lower = SoldierBot::Lower;

// Runs a bot's frames, feeding each frame's output into the next, and notes when holds begin and
// end.
struct BotTimeline {
    // Holds the inputs for the next frame; a test sets the starting values here and can read the
    // last state back after Run.
    SoldierBot::FrameInput in;
    std::vector<float> holdStarts, holdEnds;
    float time = 0.0f;

    // Frames are counted with an integer, so the number of steps does not depend on a summed
    // float: 11 seconds at 0.02 make about 550 frames.
    void Run(float seconds, float dt = 0.02f) {
        in.dt = dt;
        for (int i = 0; i * dt < seconds; ++i) {
            time += dt;
            // The old value is kept because a hold is noted only when the bot was free before the
            // frame.
            const bool wasHeld = in.held;
            const SoldierBot::FrameOutput out = SoldierBot::Frame(in);
            if (out.holds && !wasHeld) holdStarts.push_back(time);
            if (out.releases) holdEnds.push_back(time);
            // Everything Frame hands back must be copied into the input, or a timer would start
            // again from its old value on each frame.
            in.held = out.held;
            in.agentOn = out.agentOn;
            in.BotSBehavior = out.BotSBehavior;
            in.BotSBehaviorTime = out.BotSBehaviorTime;
            in.BotSBehaviorRandamTime = out.BotSBehaviorRandamTime;
            in.BotMoveWaitTime = out.BotMoveWaitTime;
            in.BotDeathTime = out.BotDeathTime;
            // Other in the output means that no new state is asked for, so the one already playing
            // stays.
            if (out.play != Lower::Other) in.state = out.play;
        }
    }
};

// The bot starts held and is released at 1.5 s. It is then held at 3, 6 and 9 s and released at
// 4.5, 7.5 and 10.5 s, which gives three starts and four ends within 11 s. A run past 12 s would
// add a fourth start.
TEST(SoldierBotFrame, AMediumBotIsHeldEveryPeriodAndReleasedAfterItsWait) {
    BotTimeline bot;
    bot.in.difficulty = SoldierBot::Difficulty::Medium;
    bot.in.alive = true;
    bot.in.held = true;  // as set up
    bot.in.state = Lower::Idle;
    bot.in.BotMoveWaitTimeINT = 3.0f;
    bot.in.BotWaitTime = 1.5f;
    engine::Random::InitState(3);
    bot.Run(11.0f);
    ASSERT_EQ(bot.holdStarts.size(), 3u);
    // The tolerance of 0.03 s is one and a half frames, as a timer can only fall due on a frame.
    EXPECT_NEAR(bot.holdStarts[0], 3.0f, 0.03f);
    for (size_t i = 1; i < bot.holdStarts.size(); ++i)
        EXPECT_NEAR(bot.holdStarts[i] - bot.holdStarts[i - 1], 3.0f, 0.03f) << "every period of the bot";
    ASSERT_GE(bot.holdEnds.size(), 4u) << "the first hold is the set-up's";
    EXPECT_NEAR(bot.holdEnds[0], 1.5f, 0.03f);
    // The ends are shifted by one against the starts, because the first end belongs to the hold
    // set up before the run.
    for (size_t i = 0; i < bot.holdStarts.size(); ++i)
        EXPECT_NEAR(bot.holdEnds[i + 1] - bot.holdStarts[i], 1.5f, 0.03f);
    EXPECT_TRUE(bot.in.agentOn);
}

// A held bot whose legs are in RunUp, BotJump or CtrlLeft keeps moving, while RunDown counts as
// standing in spite of its name. A free bot moves even from Idle.
TEST(SoldierBotFrame, AHeldBotStandsOnlyWhileNoMovingStatePlays) {
    struct Case {
        bool held;
        Lower state;
        bool moves;
    };
    const Case cases[] = {
        {true, Lower::Idle, false},   {true, Lower::CtrlIdle, false}, {true, Lower::RunUp, true},
        {true, Lower::BotJump, true}, {true, Lower::CtrlLeft, true},  {true, Lower::RunDown, false},
        {false, Lower::Idle, true},
    };
    for (const Case& c : cases) {
        SoldierBot::FrameInput in;
        in.dt = 0.02f;
        in.difficulty = SoldierBot::Difficulty::Hard;
        in.alive = true;
        in.agentOn = true;
        in.held = c.held;
        in.state = c.state;
        // The waits are far longer than the single frame of 0.02 s, so no timer falls due and only
        // held and state decide the result.
        in.BotWaitTime = 4.0f;
        in.BotMoveWaitTimeINT = 10.0f;
        in.BotSBehaviorRandamTime = 5.0f;
        const SoldierBot::FrameOutput out = SoldierBot::Frame(in);
        SCOPED_TRACE(SoldierBot::NameOf(c.state));
        EXPECT_EQ(out.moves, c.moves);
        EXPECT_EQ(out.looks, c.moves);
        if (!c.moves) {
            // A bot already in Idle is not told to play it again, so Other is expected; CtrlIdle
            // and RunDown are sent to Idle.
            EXPECT_EQ(out.play, c.state == Lower::Idle ? Lower::Other : Lower::Idle) << "standing idle";
        }
    }
}

// The bot is set up to do everything a pause must stop: it runs, its agent is on and its posture
// timer has expired. The posture number 3 has to come back unchanged, and the running state gives
// way to Idle.
TEST(SoldierBotFrame, APausedBotKeepsItsPostureStandsAndDoesNotLook) {
    SoldierBot::FrameInput in;
    in.dt = 0.02f;
    in.difficulty = SoldierBot::Difficulty::Easy;
    in.alive = true;
    in.agentOn = true;
    in.paused = true;
    in.state = Lower::RunUp;
    in.BotSBehavior = 3;
    in.BotSBehaviorTime = 5.0f;  // a posture is due
    in.BotMoveWaitTimeINT = 10.0f;
    const SoldierBot::FrameOutput out = SoldierBot::Frame(in);
    EXPECT_FALSE(out.newPosture);
    EXPECT_EQ(out.BotSBehavior, 3);
    EXPECT_FALSE(out.moves);
    EXPECT_FALSE(out.looks);
    EXPECT_TRUE(out.stopsAgent);
    EXPECT_EQ(out.play, Lower::Idle);
}

// The difficulty and the moving period keep their default values here. Thirty seconds would be
// enough for several holds at the periods that other bots use.
TEST(SoldierBotFrame, WithoutADifficultyTheAgentStaysOffAndTheBotIsNeverHeldAgain) {
    BotTimeline bot;
    bot.in.alive = true;
    bot.in.held = true;
    bot.in.state = Lower::Idle;
    bot.in.BotWaitTime = 0.5f;
    bot.Run(30.0f);
    EXPECT_FALSE(bot.in.agentOn);
    EXPECT_TRUE(bot.holdStarts.empty());
}

// alive is left unset. One frame of 0.5 s is longer than the wait of 0.1 s, so a living bot would
// be released here. The moving timer still goes from 0 to 0.5, short of its period of 2.
TEST(SoldierBotFrame, ADeadBotsTimersRunButItsAgentStaysOff) {
    SoldierBot::FrameInput in;
    in.dt = 0.5f;
    in.difficulty = SoldierBot::Difficulty::Medium;
    in.held = true;
    in.BotMoveWaitTimeINT = 2.0f;
    in.BotWaitTime = 0.1f;
    const SoldierBot::FrameOutput out = SoldierBot::Frame(in);
    EXPECT_FALSE(out.agentOn);
    EXPECT_FLOAT_EQ(out.BotMoveWaitTime, 0.5f);
    EXPECT_TRUE(out.held) << "the dead are not released";
    EXPECT_FLOAT_EQ(out.BotDeathTime, 0.0f);
}

// Draws 0, 3 and 4 give the same upright run, which makes it the likeliest result if the draws are
// even. Only draw 1 crouches: it lowers the model from 0.21 to -0.27, silences the footsteps and
// names no leg state. Draw 2 jumps like 5 and 6 but leaves the footsteps as they were.
TEST(SoldierBot, PosturesFollowTheDrawTable) {
    struct Case {
        int draw;
        bool crouch, jump;
        float height;
        SoldierBot::Footsteps footsteps;
        Lower state;
    };
    using F = SoldierBot::Footsteps;
    const Case cases[] = {
        {0, false, false, 0.21f, F::On, Lower::RunUp},         {1, true, false, -0.27f, F::Off, Lower::Other},
        {2, false, true, 0.21f, F::Unchanged, Lower::BotJump}, {3, false, false, 0.21f, F::On, Lower::RunUp},
        {4, false, false, 0.21f, F::On, Lower::RunUp},         {5, false, true, 0.21f, F::On, Lower::BotJump},
        {6, false, true, 0.21f, F::On, Lower::BotJump},
    };
    for (const Case& c : cases) {
        const SoldierBot::Posture p = SoldierBot::PostureForDraw(c.draw);
        SCOPED_TRACE(c.draw);
        EXPECT_EQ(p.crouch, c.crouch);
        EXPECT_EQ(p.jump, c.jump);
        EXPECT_FLOAT_EQ(p.modelHeight, c.height);
        EXPECT_EQ(p.footsteps, c.footsteps);
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(SoldierBot::IsCrouch(c.draw), c.crouch);
    }
    // For a first argument of 3.0, posture 1 gives a slower 2.0 and posture 4 a faster 4.95, which
    // is 1.65 times as much.
    EXPECT_FLOAT_EQ(SoldierBot::AgentSpeed(3.0f, 1), 2.0f);
    EXPECT_FLOAT_EQ(SoldierBot::AgentSpeed(3.0f, 4), 4.95f);
}

// A grenade in the slot raises the end of the range by one, and 手枪战 starts at 2 instead of 1.
// Modes without switching, and names that are not known, give 0 and 0, an empty range, even with a
// grenade.
TEST(SoldierBot, WeaponKindsByModeAndGrenadeOnlyWithOneInTheSlot) {
    struct Case {
        const char* mode;
        bool grenade;
        int first, end;
    };
    const Case cases[] = {
        {"团队模式", false, 1, 4}, {"团队模式", true, 1, 5}, {"大头模式", true, 1, 5},
        {"手枪战", false, 2, 4},   {"手枪战", true, 2, 5},   {"刀战模式", true, 0, 0},
        {"爆破模式", true, 0, 0},  {"别的模式", true, 0, 0},
    };
    for (const Case& c : cases) {
        const SoldierBot::KindRange k = SoldierBot::SwitchKinds(c.mode, c.grenade);
        EXPECT_EQ(k.first, c.first) << c.mode;
        EXPECT_EQ(k.end, c.end) << c.mode;
    }
    // SwitchDue adds the frame's time to the caller's timer. After 1.99 the limit of 2 is not
    // reached; the next 0.02 makes 2.01, which reports true and sets the timer to zero, dropping
    // the 0.01 left over.
    float timer = 0.0f;
    EXPECT_FALSE(SoldierBot::SwitchDue(timer, 2, 1.99f));
    EXPECT_TRUE(SoldierBot::SwitchDue(timer, 2, 0.02f));
    EXPECT_FLOAT_EQ(timer, 0.0f);
}

// The arguments are, in order, the user, held, paused, hit box and own team. Any of the first
// three, or a missing hit box, makes the contact ignored; the last one only chooses between the
// two teams.
TEST(SoldierBotContact, OnlyFreeBotsTouchingHitBoxesReactAndTheLayerTellsTheTeam) {
    using C = SoldierBot::Contact;
    EXPECT_EQ(SoldierBot::Classify(false, false, false, true, true), C::OwnTeam);
    EXPECT_EQ(SoldierBot::Classify(false, false, false, true, false), C::Enemy);
    EXPECT_EQ(SoldierBot::Classify(true, false, false, true, false), C::Ignored) << "the user";
    EXPECT_EQ(SoldierBot::Classify(false, true, false, true, false), C::Ignored) << "held";
    EXPECT_EQ(SoldierBot::Classify(false, false, true, true, false), C::Ignored) << "paused";
    EXPECT_EQ(SoldierBot::Classify(false, false, false, false, false), C::Ignored) << "not a hit box";
}

// Only a count of zero locks on. The 402 calls are more than a byte can hold, so a counter that
// wrapped would pass zero again and lock a second time; it has to stay at 255.
TEST(SoldierBotContact, TheFirstEnemyAfterAnOwnContactIsLockedAndTheCountStopsAtItsCeiling) {
    std::uint8_t contacts = 0;
    EXPECT_TRUE(SoldierBot::LocksOn(contacts));
    EXPECT_FALSE(SoldierBot::LocksOn(contacts));
    for (int i = 0; i < 400; ++i) SoldierBot::LocksOn(contacts);
    EXPECT_EQ(contacts, 255) << "no wrap back to a new lock";
    // The first argument is a hard bot and the second a blocked line of fire: only the pair of not
    // hard and blocked holds fire.
    EXPECT_TRUE(SoldierBot::Fires(true, true)) << "困难 fires without a clear line";
    EXPECT_FALSE(SoldierBot::Fires(false, true));
    EXPECT_TRUE(SoldierBot::Fires(false, false));
}

// The 600 calls go well past the range of a byte. A counter that wrapped would give up again on
// call 476, which is 220 plus 256, so the single entry and the resting value of 223 show that it
// stops.
TEST(SoldierBotContact, RoamingGivesTheTargetUpOnThe220thCallOnly) {
    std::uint8_t calls = 0;
    std::vector<int> givesUp;
    for (int call = 1; call <= 600; ++call)
        if (SoldierBot::GivesUp(calls)) givesUp.push_back(call);
    // Braces make a list with the one element 220; parentheses would make 220 elements.
    EXPECT_EQ(givesUp, std::vector<int>{220});
    EXPECT_EQ(calls, 223);
    // A distance of exactly 1.0 still counts as reached. With an enemy as the target the answer is
    // false even at distance 0.
    EXPECT_TRUE(SoldierBot::ReachedRoamPoint(1.0f, false));
    EXPECT_FALSE(SoldierBot::ReachedRoamPoint(1.01f, false));
    EXPECT_FALSE(SoldierBot::ReachedRoamPoint(0.0f, true)) << "an enemy is chased, not reached";
}

// The bounds alone would also pass for a jitter that is too small or one-sided. The lowest and
// highest of 2000 draws must therefore come within 0.1 of each limit.
TEST(SoldierBot, OnlyAnEasyBotsViewJittersUpToThreeUnitsEitherWay) {
    engine::Random::InitState(5);
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float h = SoldierBot::LookHeight(SoldierBot::Difficulty::Easy);
        ASSERT_GE(h, -3.0f);
        ASSERT_LE(h, 3.0f);
        low = std::min(low, h);
        high = std::max(high, h);
    }
    EXPECT_LT(low, -2.9f);
    EXPECT_GT(high, 2.9f);
    EXPECT_EQ(SoldierBot::LookHeight(SoldierBot::Difficulty::Medium), 0.0f);
    EXPECT_EQ(SoldierBot::LookHeight(SoldierBot::Difficulty::Hard), 0.0f);
}

// Names and states must convert both ways without loss, checked here on four leg states. A name
// outside the table becomes Other, and an empty difficulty becomes None.
TEST(SoldierBot, StoredDifficultiesAndStateNames) {
    EXPECT_EQ(SoldierBot::DifficultyOf("简单"), SoldierBot::Difficulty::Easy);
    EXPECT_EQ(SoldierBot::DifficultyOf("中等"), SoldierBot::Difficulty::Medium);
    EXPECT_EQ(SoldierBot::DifficultyOf("困难"), SoldierBot::Difficulty::Hard);
    EXPECT_EQ(SoldierBot::DifficultyOf(""), SoldierBot::Difficulty::None);
    for (Lower l : {Lower::Idle, Lower::RunUp, Lower::CtrlRight, Lower::BotJump})
        EXPECT_EQ(SoldierBot::LowerOf(SoldierBot::NameOf(l)), l);
    EXPECT_EQ(SoldierBot::LowerOf("Knife_Idle"), Lower::Other);
}

}  // namespace
