// What a match earns, the level steps, the edited-profile test, and the score upload's rule and
// ranking insertion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/settlement/ranking_upload.h"
#include "online/settlement/settlement.h"

namespace {

using online::Earnings;
using online::InsertScore;
using online::ScoreEndItem;

// The settlement rules are called directly, without a scene. A table of matches runs through
// SettleMatch, then the level step, the edited-profile test and the upload rule are checked at
// their limits. The ranking tests build a text, parse it with ReadDailyRanking and hand the
// entries to InsertScore, so parser and insertion are tested together. Places count from 0, and
// the updated text holds at most fifteen entries.
struct EarningsCase {
    const char* state;
    const char* mode;
    int kills;
    bool assisted;
    int gp, rz, exp;
    // One notice for each reduction applied, even when the points were cut to 0: a lost big-head
    // match with assists and 7 kills has rz 0 and two notices.
    size_t toasts;
};

class EarningsTable : public ::testing::TestWithParam<EarningsCase> {};

// Each step drops its fraction before the next. For a won knife fight with 40 kills and assists,
// 1040 plus 208 is 1248, a twentieth of that is 62 and a tenth of that is 6.
TEST_P(EarningsTable, CreditsByResultModeKillsAndAssists) {
    const EarningsCase& c = GetParam();
    std::optional<Earnings> e = online::SettleMatch(c.state, c.mode, c.kills, c.assisted);
    // An empty result must end the test here, because the lines below dereference it.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->gp, c.gp);
    EXPECT_EQ(e->rz, c.rz);
    EXPECT_EQ(e->exp, c.exp);
    EXPECT_EQ(e->toasts.size(), c.toasts);
}

// Win: GP 100k, RZ 26k + [5.2k], EXP 8k; loss: GP 26k, RZ 6k + [1.2k], EXP 6k. Assists divide the
// RZ points by 20, big-head by 15, knife fight (wins only) by 10, one after another.
INSTANTIATE_TEST_SUITE_P(AllModes, EarningsTable,
                         ::testing::Values(EarningsCase{"胜利", "团队模式", 10, false, 1000, 312, 80, 0},
                                           EarningsCase{"胜利", "团队模式", 10, true, 1000, 15, 80, 1},
                                           EarningsCase{"胜利", "团队模式", 1, false, 100, 31, 8, 0},
                                           EarningsCase{"胜利", "团队模式", 1, true, 100, 1, 8, 1},
                                           EarningsCase{"胜利", "团队模式", 0, false, 0, 0, 0, 0},
                                           EarningsCase{"胜利", "大头模式", 10, false, 1000, 20, 80, 1},
                                           EarningsCase{"胜利", "大头模式", 10, true, 1000, 1, 80, 2},
                                           EarningsCase{"胜利", "刀战模式", 10, false, 1000, 31, 80, 1},
                                           EarningsCase{"胜利", "刀战模式", 10, true, 1000, 1, 80, 2},
                                           EarningsCase{"胜利", "刀战模式", 40, true, 4000, 6, 320, 2},
                                           EarningsCase{"胜利", "手枪战", 10, false, 1000, 312, 80, 0},
                                           EarningsCase{"胜利", "手枪战", 10, true, 1000, 15, 80, 1},
                                           EarningsCase{"胜利", "爆破模式", 10, false, 1000, 312, 80, 0},
                                           EarningsCase{"胜利", "爆破模式", 10, true, 1000, 15, 80, 1},
                                           EarningsCase{"失败", "团队模式", 10, false, 260, 72, 60, 0},
                                           EarningsCase{"失败", "团队模式", 10, true, 260, 3, 60, 1},
                                           EarningsCase{"失败", "大头模式", 7, false, 182, 3, 42, 1},
                                           EarningsCase{"失败", "大头模式", 7, true, 182, 0, 42, 2},
                                           EarningsCase{"失败", "刀战模式", 10, false, 260, 72, 60, 0},
                                           EarningsCase{"失败", "刀战模式", 10, true, 260, 3, 60, 1},
                                           EarningsCase{"失败", "手枪战", 10, false, 260, 72, 60, 0},
                                           EarningsCase{"失败", "手枪战", 10, true, 260, 3, 60, 1},
                                           EarningsCase{"失败", "爆破模式", 10, false, 260, 72, 60, 0},
                                           EarningsCase{"失败", "爆破模式", 10, true, 260, 3, 60, 1}));

TEST(Settlement, AnyOtherResultCreditsNothing) {
    // The last text is the win with a trailing space: results are compared whole, neither trimmed
    // nor matched by their beginning.
    for (const char* state : {"", "平局", "胜利 "})
        for (bool assisted : {false, true})
            EXPECT_FALSE(online::SettleMatch(state, "团队模式", 10, assisted)) << state;
}

TEST(Settlement, ReductionToastsSayWhatApplied) {
    std::optional<Earnings> e = online::SettleMatch("胜利", "刀战模式", 10, true);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->toasts.size(), 2u);
    // The notice about assists comes before the one about the mode, so code that reads them by
    // index depends on this order.
    EXPECT_EQ(e->toasts[0], "因为您本局使用了外挂，所以结算rz点减少80%");
    EXPECT_EQ(e->toasts[1], "刀战模式rz点结算减少30%");
    // Without assists the mode's notice moves up to index 0.
    EXPECT_EQ(online::SettleMatch("失败", "大头模式", 1, false)->toasts[0], "大头模式rz点结算减少65%");
}

// The goal is level * 300 + 1000, so level 5 completes at 2500 and 2499 changes nothing. A call
// raises at most one level and drops the surplus: 99999 points at level 1 give level 2 with 15.
// Level 100 is the last and keeps its points.
TEST(Level, StepsOneLevelAtTheGoalAndRestartsAtFifteen) {
    struct Case {
        int level, points, level_after, points_after;
    };
    for (Case c : {Case{1, 1300, 2, 15}, Case{1, 1299, 1, 1299}, Case{5, 2500, 6, 15}, Case{5, 2499, 5, 2499},
                   Case{1, 99999, 2, 15}, Case{99, 30700, 100, 15}, Case{100, 999999, 100, 999999}}) {
        online::LevelStep step = online::StepLevel(c.level, c.points);
        EXPECT_EQ(step.level, c.level_after) << c.level << " " << c.points;
        EXPECT_EQ(step.points, c.points_after) << c.level << " " << c.points;
        // The goal belongs to the level passed in, not the one reached: level 5 with 2500 points
        // returns level 6 but goal 2500, not 2800.
        EXPECT_EQ(step.goal, c.level * 300 + 1000);
    }
}

// All three conditions must hold: level 1, at most 20 points and more than 88000 gold. Each
// refused row breaks just one of them, so a shifted limit shows up in one line.
TEST(Level, EditedProfileIsLevelOneWithFewPointsAndARichBalance) {
    EXPECT_TRUE(online::LooksEdited(1, 15, 88001));
    EXPECT_TRUE(online::LooksEdited(1, 20, 500000));
    EXPECT_FALSE(online::LooksEdited(1, 21, 88001));
    EXPECT_FALSE(online::LooksEdited(1, 15, 88000));
    EXPECT_FALSE(online::LooksEdited(2, 0, 88001));
}

TEST(UploadRule, RefusesAnotherModeAnEasierEnemyOrAKillTarget) {
    // The difficulties are passed as GR first, then BL, and the team before them is the user's
    // own. A GR user is therefore judged by the second difficulty and a BL user by the first.
    EXPECT_TRUE(online::UploadAllowed("团队模式", "GR", "简单", "困难", "10 分钟"));
    EXPECT_TRUE(online::UploadAllowed("团队模式", "BL", "困难", "简单", "5 分钟"));
    // The enemy team's difficulty counts, not the user's own.
    EXPECT_FALSE(online::UploadAllowed("团队模式", "GR", "困难", "中等", "10 分钟"));
    EXPECT_FALSE(online::UploadAllowed("团队模式", "BL", "中等", "困难", "10 分钟"));
    // From here the difficulties are good again and one other argument is wrong, first the mode,
    // then the target.
    EXPECT_FALSE(online::UploadAllowed("大头模式", "GR", "简单", "困难", "10 分钟"));
    EXPECT_FALSE(online::UploadAllowed("团队模式", "GR", "简单", "困难", "杀敌100"));
}

// Every line ends with a separator here, the last one too, while the text InsertScore returns has
// separators only between entries.
std::string Ranking(const std::vector<ScoreEndItem>& entries) {
    std::string text;
    for (const ScoreEndItem& e : entries) text += e.ToStr() + "\r\n";
    return text;
}

// The higher kill count sorts first, so CompareTo is positive when this entry belongs after the
// other: alpha's 37 goes behind beta's 40 although alpha has the higher exp.
TEST(Ranking, EntryLineAndOrder) {
    ScoreEndItem alpha("alpha", 37, 12);
    ScoreEndItem beta("beta", 40, 3);
    EXPECT_EQ(alpha.ToStr(), "alpha,37,12");
    EXPECT_GT(alpha.CompareTo(&beta), 0);
    EXPECT_LT(beta.CompareTo(&alpha), 0);
    // A missing partner counts as equal, so comparing with null neither crashes nor decides an
    // order.
    EXPECT_EQ(alpha.CompareTo(nullptr), 0);
}

TEST(Ranking, EmptyRankingPutsTheUploadFirst) {
    // "ab" has no name with two numbers, so the parser drops it and the upload meets an empty
    // list.
    for (const char* text : {"", "ab\n"}) {
        online::RankingUpdate update =
            InsertScore(online::files::ReadDailyRanking(text), ScoreEndItem("我", 12, 3));
        EXPECT_EQ(update.place, 0u);
        EXPECT_TRUE(update.ranked());
        EXPECT_EQ(update.text, "我,12,3");
    }
}

TEST(Ranking, OwnEntryAmongTheFirstFifteenIsReplaced) {
    std::vector<ScoreEndItem> list;
    for (int i = 0; i < 15; ++i) list.emplace_back("p" + std::to_string(i), 100 - i, 5);
    // The old entry stands third in the text although its 40 kills would sort last. Its position
    // in the text, not its score, puts it among the first fifteen.
    list[2] = ScoreEndItem("我", 40, 9);
    // Fifteen others all above the new score: the old entry goes, the new one ends 16th.
    std::vector<ScoreEndItem> others = list;
    // With q there are sixteen lines; removing the old entry leaves fifteen, all above 12 kills,
    // so the new one lands at index 15.
    others.emplace_back("q", 50, 1);
    online::RankingUpdate update =
        InsertScore(online::files::ReadDailyRanking(Ranking(others)), ScoreEndItem("我", 12, 10));
    EXPECT_EQ(update.place, 15u);
    EXPECT_FALSE(update.ranked());
    // Neither entry is in the text: the old one was removed and the new one falls outside the
    // fifteen kept.
    EXPECT_EQ(update.text.find("我,"), std::string::npos);

    online::RankingUpdate better =
        InsertScore(online::files::ReadDailyRanking(Ranking(list)), ScoreEndItem("我", 99, 10));
    // p0 has 100 and p1 has 99 like the upload, so index 1 means that the new entry goes ahead of
    // an equal score.
    EXPECT_EQ(better.place, 1u);
    EXPECT_EQ(better.text.find("我,40"), std::string::npos);
    EXPECT_EQ(better.text.find("p0,100,5\r\n"), 0u);
    EXPECT_NE(better.text.find("我,99,10"), std::string::npos);
}

TEST(Ranking, TextKeepsFifteenLinesWithoutTrailingSeparator) {
    std::vector<ScoreEndItem> list;
    for (int i = 0; i < 15; ++i) list.emplace_back("p" + std::to_string(i), 100 - i, 5);
    online::RankingUpdate update =
        InsertScore(online::files::ReadDailyRanking(Ranking(list)), ScoreEndItem("new", 95, 2));
    // p5 also has 95 and moves down behind the new entry, which pushes p14 with its 86 off the
    // end.
    EXPECT_EQ(update.place, 5u);
    // Counting starts at one because separators stand only between lines: fourteen of them make
    // fifteen lines.
    size_t lines = 1;
    for (size_t at = update.text.find("\r\n"); at != std::string::npos; at = update.text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 15u);
    EXPECT_NE(update.text.substr(update.text.size() - 2), "\r\n");
    EXPECT_EQ(update.text.find("p14"), std::string::npos);
}

TEST(Ranking, OwnEntryBelowFifteenStays) {
    std::vector<ScoreEndItem> list;
    for (int i = 0; i < 16; ++i) list.emplace_back("p" + std::to_string(i), 100 - i, 5);
    // Index 15 is the sixteenth line, the first position where the user's old entry is no longer
    // looked for.
    list[15].name = "我";
    online::RankingUpdate update =
        InsertScore(online::files::ReadDailyRanking(Ranking(list)), ScoreEndItem("我", 1, 1));
    // All sixteen old entries stay ahead of the single kill. Had the old entry been removed, the
    // place would be 15.
    EXPECT_EQ(update.place, 16u);
}

TEST(Ranking, LinesWithoutANameAndTwoNumbersAreLeftOut) {
    // Only the first and last lines are complete. Between them stand an empty line, one without
    // commas, one whose kills are no number and one without a name; both line endings occur.
    auto entries = online::files::ReadDailyRanking("a,3,1\r\n\nbroken\nb,x,2\n,4,4\nc,5,6\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[1].name, "c");
    EXPECT_EQ(entries[1].exp, 6);
}

}  // namespace
