// The nickname rules, the daily reward's day and level rules and the redeem answer's reading.
#include <gtest/gtest.h>

#include "frontend/cdk_manager.h"
#include "frontend/daily_reward.h"
#include "frontend/nickname_repair.h"
#include "frontend/nickname_rules.h"

namespace {

using frontend::CalendarDay;
using frontend::NicknameContext;
using frontend::NicknameRefusal;

// Turns an empty result into the word "accepted", so the tables can hold one plain text per row
// for both outcomes.
std::string Refusal(std::string_view name, const NicknameContext& context) {
    std::optional<std::string_view> r = NicknameRefusal(name, context);
    return r ? std::string(*r) : "accepted";
}

TEST(NicknameRules, EachRuleRefusesWithItsMessageInTheirOrder) {
    // The ranking holds one player per line with the name before the first comma. The list after
    // it holds extra reserved handles, and 12 is the longest name allowed.
    const NicknameContext rules{"甲一,30,5\n乙二,20,4\n丙三,10,3\n丁四,5,2", {"Zed"}, 12};
    // Rows that break two rules fix the order in which the rules run, so moving a rule changes the
    // expected message. Length is counted in characters, not bytes: twelve Chinese characters take
    // 36 bytes in UTF-8 and still pass. Full-width letters are judged like their ordinary forms,
    // which is why full-width GM is refused. The heart followed by U+FE0F reports the invisible
    // character, not the emoji.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "请输入昵称再点确定！"},
        {"老 王", "昵称不能包含空格！"},
        {"老 王.", "昵称不能包含空格！"},  // the space comes first
        {"x,y", "昵称不能包含,，。.*等符号！"},
        {"老王。", "昵称不能包含,，。.*等符号！"},
        {"a@q", "昵称不能包含,，。.*等符号！"},
        {"GMrz", "昵称不能包null含等！"},  // before the author's words
        {"改名冲榜", "昵称不能包null含等！"},
        {"作者本人", "昵称不能包含与作者有关的关键字！"},
        {"RZ战神", "昵称不能包含与作者有关的关键字！"},
        {"Zed01", "昵称不能包含与作者有关的关键字！"},  // a handle of the settings
        {"我是你爸", "昵称不能有辱骂！"},
        {"Bob", "昵称不能有辱骂！"},
        {"sb", "昵称不能有辱骂！"},
        {"垃圾", "昵称不能有辱骂！"},
        {"Emma", "昵称不能有辱骂！"},
        {"乙二", "昵称不能与当前排行榜昵称相同，请换一个！"},
        {"丙三", "昵称不能与当前排行榜昵称相同，请换一个！"},
        {"丁四", "accepted"},  // fourth place
        {"Tom", "accepted"},
        {"夜行者", "accepted"},
        {"老\t王", "昵称不能包含空格！"},
        {"老\u3000王", "昵称不能包含空格！"},
        {"老\u00A0王", "昵称不能包含空格！"},
        {"老\u200B王", "昵称不能包含看不见的字符！"},
        {"\u202E王老", "昵称不能包含看不见的字符！"},
        {"老王\u2060", "昵称不能包含看不见的字符！"},
        {"老\n王", "昵称不能包含空格！"},
        {"战神😀", "昵称不能包含表情符号！"},
        {"战神\u2764\uFE0F", "昵称不能包含看不见的字符！"},
        {"☠战神", "昵称不能包含表情符号！"},
        {"T\u043Em", "昵称不能混用拉丁、希腊、西里尔字母！"},  // a Cyrillic o in Tom
        {"Zeus\u03A9", "昵称不能混用拉丁、希腊、西里尔字母！"},
        {"\u0418\u0432\u0430\u043D", "accepted"},  // one script is fine
        {"Tom猫", "accepted"},
        {"<color=red>", "昵称不能包含<>等符号！"},
        {"\uFF27\uFF2D老大", "昵称不能包null含等！"},  // full-width GM
        {"\uFF54om", "accepted"},
        {"\xFF\xFE", "昵称含有无法识别的字符！"},
        {"老\xE4\xB8", "昵称含有无法识别的字符！"},
        {"\uE000", "昵称含有无法识别的字符！"},
        {"一二三四五六七八九十一二", "accepted"},
        {"一二三四五六七八九十一二三", "昵称太长了，请换一个短一点的！"},
    };
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.name, rules), c.message) << c.name;
}

// Two lines give two reserved names, so the name missing from the ranking is accepted. The limit
// of 0 in these contexts does not refuse names of up to four characters.
TEST(NicknameRules, OnlyTheLinesOfAShortRankingAreTheTopThree) {
    EXPECT_EQ(Refusal("乙二", {"甲一,30,5\n乙二,20,4", {}, 0}), "昵称不能与当前排行榜昵称相同，请换一个！");
    EXPECT_EQ(Refusal("丙三", {"甲一,30,5\n乙二,20,4", {}, 0}), "accepted");
    // A ranking of three characters or fewer holds no names.
    EXPECT_EQ(Refusal("甲", {"甲,1", {}, 0}), "accepted");
    // One more digit makes the text four characters long, and its name counts from then on.
    EXPECT_EQ(Refusal("甲", {"甲,12", {}, 0}), "昵称不能与当前排行榜昵称相同，请换一个！");
    // Lines ending in a carriage return and a line feed must still split, so that the name on the
    // second line is found.
    EXPECT_EQ(Refusal("甲", {"甲一,30,5\r\n甲,1,1", {}, 0}), "昵称不能与当前排行榜昵称相同，请换一个！");
    EXPECT_EQ(Refusal("甲一", {"甲一", {}, 0}), "accepted");  // too short to count
    // Three characters are nine bytes here and still too short, so the threshold counts
    // characters.
    EXPECT_EQ(Refusal("甲一甲", {"甲一甲一", {}, 0}), "accepted");
    // Four characters without a comma: the whole line is taken as the name.
    EXPECT_EQ(Refusal("甲一甲一", {"甲一甲一", {}, 0}), "昵称不能与当前排行榜昵称相同，请换一个！");
}

// Ten digits are followed directly by five, so 1000000000 and 11111 give 100000000011111. The flag
// decides whether "id:" goes in front.
TEST(NicknameRules, TheRandomIdentifierJoinsItsDrawsWithoutSeparator) {
    EXPECT_EQ(frontend::RandomIdText(true, 1000000000, 11111), "id:100000000011111");
    EXPECT_EQ(frontend::RandomIdText(false, 1111111111, 99998), "111111111199998");
}

TEST(DailyReward, TheDayAndTheLevelDecide) {
    const CalendarDay today{2026, 12, 24};
    const struct {
        // An absent value means no reward has been recorded yet, which is different from a
        // recorded text that is empty or unreadable.
        std::optional<std::string_view> last;
        int level;
        const char* message;
    } cases[] = {
        {std::nullopt, 2, "等级必须大于等于 3 级（一根杠）才能领取"},
        {std::nullopt, 3, ""},
        {"2026/12/23", 3, ""},
        {"2026/12/24", 3, "你今天已经领过了，每天再♂来吧！"},
        {"2026/12/24", 2, "你今天已经领过了，每天再♂来吧！"},
        {"2027/1/2", 50, "你今天已经领过了，每天再♂来吧！"},  // the clock was set back
        {"2025/12/31", 50, ""},
        {"24.12.2026", 50, ""},  // another culture's text is only compared
        {"", 50, ""},
    };
    for (const auto& c : cases) {
        // The day is judged before the level: level 2 on a day already claimed gets the message
        // about the day. A stored date later than today refuses as well, while an earlier one
        // passes.
        std::optional<std::string_view> r = frontend::DailyRewardRefusal(c.last, today, c.level);
        EXPECT_EQ(r ? std::string(*r) : "", c.message) << c.last.value_or("-") << " " << c.level;
    }
    EXPECT_EQ(frontend::ShortDate(today), "2026/12/24");
    // Month and day are written without leading zeros, and the stored text has to keep that form.
    EXPECT_EQ(frontend::ShortDate({2027, 1, 2}), "2027/1/2");
    // A month of 13 and a missing day both give no date instead of a corrected one.
    EXPECT_FALSE(frontend::ReadShortDate("2026/13/1"));
    EXPECT_FALSE(frontend::ReadShortDate("2026/12/"));
}

TEST(DailyReward, UsesGrowWithTheLevel) {
    // The pairs sit on both sides of each step: 20 and 21, 50 and 51, 100 and 101. The last step
    // goes from 3 to 5 and skips 4.
    const std::pair<int, int> cases[] = {{1, 1}, {20, 1}, {21, 2}, {50, 2}, {51, 3}, {100, 3}, {101, 5}};
    for (auto [level, uses] : cases) EXPECT_EQ(frontend::DailyRewardUses(level), uses) << level;
}

TEST(RedeemAnswer, OnlyADecimalAmountGrants) {
    EXPECT_EQ(frontend::ReadRedeemAnswer("rz", "500")->amount, 500);
    // The name "rz" marks an amount of currency. Other names, such as AK47, are items and leave
    // the flag false.
    EXPECT_TRUE(frontend::ReadRedeemAnswer("rz", "500")->rz);
    EXPECT_FALSE(frontend::ReadRedeemAnswer("AK47", "999")->rz);
    // Besides text that is not a number, zero, a negative amount and a value too large for a
    // 32-bit int must grant nothing.
    for (const char* day : {"", "abc", "12x", "-5", "0", "99999999999"})
        EXPECT_FALSE(frontend::ReadRedeemAnswer("AK47", day)) << day;
    // A valid amount does not help when the name is empty.
    EXPECT_FALSE(frontend::ReadRedeemAnswer("", "10"));
}

}  // namespace
