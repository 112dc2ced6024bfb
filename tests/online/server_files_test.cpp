// The server files' splitting rules and readers, on the cases the start-up and the session meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/files/server_files.h"
#include "online/session/red_help.h"

namespace {

using namespace online::files;
using Strings = std::vector<std::string>;

// Lines cuts at "\n" alone, so a "\r" stays on its line and a final line break leaves an empty
// last piece. Words cuts at each single whitespace character, tab, ideographic space and "\r"
// included, so two spaces give an empty word between them. AfterEquals returns what stands between
// the first and the second "=", and tells an empty value from a missing "=". TextLength counts
// UTF-16 units, hence 2 for a character outside the first plane.
TEST(SplittingRules, LinesFieldsWordsAndAfterEqualsKeepEmptyPieces) {
    EXPECT_EQ(Lines("a\r\nb\n"), (Strings{"a\r", "b", ""}));
    EXPECT_EQ(Fields("x,,y"), (Strings{"x", "", "y"}));
    EXPECT_EQ(Words("skirmish  Open"), (Strings{"skirmish", "", "Open"}));
    EXPECT_EQ(Words("a\tb\u3000c\r"), (Strings{"a", "b", "c", ""}));
    EXPECT_EQ(Words(""), (Strings{""}));
    EXPECT_EQ(AfterEquals("v=1.1=x"), "1.1");
    EXPECT_EQ(AfterEquals("v="), "");
    EXPECT_FALSE(AfterEquals("no equals"));
    EXPECT_EQ(TextLength("游戏A"), 3u);
    EXPECT_EQ(TextLength("\xF0\x9F\x98\x80"), 2u);  // one character outside the first plane
}

TEST(SplittingRules, TextThatIsNotUtf8BecomesReplacementCharacters) {
    EXPECT_TRUE(IsValidUtf8("公告"));
    // In order: a byte that never occurs in UTF-8, a two-byte sequence cut short, an encoded
    // surrogate, an overlong form of "/", and a value just above U+10FFFF. The bytes looked for
    // below are U+FFFD.
    for (std::string bad : {std::string("\xFF"), std::string("a\xC3"), std::string("\xED\xA0\x80"),
                            std::string("\xC0\xAF"), std::string("\xF4\x90\x80\x80")}) {
        EXPECT_FALSE(IsValidUtf8(bad));
        EXPECT_TRUE(IsValidUtf8(AsUtf8Text(bad)));
        EXPECT_NE(AsUtf8Text(bad).find("\xEF\xBF\xBD"), std::string::npos);
    }
    EXPECT_EQ(Words("a\xFF b"), (Strings{"a\xFF", "b"}));
}

TEST(ServiceStateFile, OpenOnlyWhenTheSecondWordIsOpen) {
    using Kind = ServiceState::Kind;
    struct Case {
        std::string text;
        Kind kind;
        std::string notice;
    };
    const std::string longNotice(600, 'x');
    // The doubled space makes the second word empty, so that text counts as closed, while a lone
    // Open has no second word and is unreadable. A trailing line break only adds a third, empty
    // word. A closed notice is the whole text unless it is too long, as with the 602 characters of
    // the last case.
    for (const Case& c : std::vector<Case>{
             {"skirmish Open", Kind::Open, ""},
             {"Open", Kind::Unreadable, ""},
             {"", Kind::Unreadable, ""},
             {"skirmish  Open", Kind::Closed, "skirmish  Open"},
             {"维护 中", Kind::Closed, "维护 中"},
             {"skirmish Open\n", Kind::Open, ""},
             {"a " + longNotice, Kind::Closed, "游戏已永久关闭"},
         }) {
        ServiceState s = ReadServiceState(c.text);
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.notice, c.notice) << c.text;
    }
    // 499 characters still show; Chinese characters count one each.
    std::string notice = "关 ";
    while (TextLength(notice) < 499) notice += "闭";
    // The text starts with two characters, 关 and the space that makes a second word, and grows by
    // 497 to reach 499. One more makes 500, which gets the fixed notice.
    EXPECT_EQ(ReadServiceState(notice).notice, notice);
    EXPECT_EQ(ReadServiceState(notice + "闭").notice, "游戏已永久关闭");
}

TEST(VersionFile, NewestVersionIsCutAtWhitespaceTheShownOneIsNot) {
    auto plain = ReadVersion("version=1.1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->newest, "1.1");
    EXPECT_FALSE(plain->hasNotes);
    auto commented = ReadVersion("version=1.1 latest build");
    ASSERT_TRUE(commented);
    EXPECT_EQ(commented->newest, "1.1");
    EXPECT_EQ(commented->shown, "1.1 latest build");
    auto newer = ReadVersion("version=1.2\r\nnew maps");
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->newest, "1.2");  // the line's "\r" is whitespace: cut with the rest
    EXPECT_EQ(newer->shown, "1.2\r");
    EXPECT_TRUE(newer->hasNotes);
    // Without "=" there is no version at all, and a "=" on a later line doesn't help, because only
    // the first line is looked at.
    EXPECT_FALSE(ReadVersion("1.1"));
    EXPECT_FALSE(ReadVersion(""));
    EXPECT_FALSE(ReadVersion("no equals\nversion=1.1"));
}

TEST(BanList, AMatchingLineNeedsFourFieldsAndTheDeviceAsWordZeroOfField1) {
    Strings lines = Lines(
        "封禁,861234567890123 phone of alpha,2026-12-20,cheating\n"
        "封禁,869999000011112,2026-12-21,spam\n"
        "short\n"
        "封禁,861234567890123,2026-12-22\n"
        "封禁,861234567890123,2026-12-23,again\n");
    // Two of the five written lines match: the first, whose field 1 has more words after the
    // number, and the last. The fourth has the right device but only three fields. A number that
    // is merely the start of the listed one doesn't match.
    std::vector<BanLine> bans = BansOf(lines, "861234567890123");
    ASSERT_EQ(bans.size(), 2u);
    EXPECT_EQ(bans[0].end, "2026-12-20");
    EXPECT_EQ(bans[0].reason, "cheating");
    EXPECT_EQ(bans[1].reason, "again");
    EXPECT_TRUE(BansOf(lines, "8612345678901").empty());
    EXPECT_TRUE(BansOf(Lines(""), "861234567890123").empty());
    EXPECT_FALSE(ReadBanLine("a,b,c"));  // five characters or fewer
}

// The other lines are joined with "*", and only the later of two lines for the device goes. An
// empty string means the list had nothing else, while no value means the device wasn't found. In
// the last case the first c equals the final line and gets no separator, the device's line drops
// out and b gets one: cb*c.
TEST(BanList, TheReturnedListLeavesOutTheLastLineNamingTheDevice) {
    EXPECT_EQ(ReturnedBanList({"a", "x,DEV,1,r", "c"}, "DEV"), "a*c");
    EXPECT_EQ(ReturnedBanList({"a", "b", "x,DEV,1,r", ""}, "DEV"), "a*b*");
    EXPECT_EQ(ReturnedBanList({"x,DEV,1,r", "x,DEV,2,r", "c"}, "DEV"), "x,DEV,1,r*c");
    EXPECT_EQ(ReturnedBanList({"x,DEV,1,r"}, "DEV"), "");
    EXPECT_FALSE(ReturnedBanList({"a", "b"}, "DEV"));
    EXPECT_FALSE(ReturnedBanList({"a"}, ""));
    // A line equal to the last one gets no "*" either, wherever it stands.
    EXPECT_EQ(ReturnedBanList({"c", "x,DEV,1,r", "b", "c"}, "DEV"), "cb*c");
}

TEST(BanDates, DaysCountFromTheStartOfTodayAndTheNoticeShowsWhatIsLeft) {
    DateTime afternoon{2026, 12, 17, 15, 0, 0};
    // Counted from midnight, 20 December is 3 days after 17 December. The notice takes one day off
    // and gives the rest of today in hours: 3 - 1 = 2 days and 24 - 15 = 9 hours.
    EXPECT_EQ(DateDiff(afternoon, "2026-12-20"), 3);
    EXPECT_EQ(BanNotice(3, afternoon.hour, "cheating"), "您已被封禁 2天 9 小时\n原因：cheating");
    EXPECT_EQ(DateDiff(DateTime{2026, 12, 20, 15, 0, 0}, "2026-12-20"), 0);
    EXPECT_EQ(DateDiff(afternoon, "2026-12-18 12:00"), 1);
    EXPECT_EQ(DateDiff(afternoon, "2026-12-17 23:59"), 0);
    EXPECT_EQ(DateDiff(afternoon, "2026-12-16"), -1);
    EXPECT_EQ(DateDiff(afternoon, "2027/1/1"), 15);
    EXPECT_EQ(DateDiff(DateTime{2028, 2, 28, 0, 0, 0}, "2028-03-01T00:00:01"), 2);
    for (const char* bad : {"", "tomorrow", "2026-13-01", "2026-02-30", "2026-12-20 25:00", "2026-12-20x",
                            "99999-1-1", "2026-12-20 18"})
        EXPECT_FALSE(DateDiff(afternoon, bad)) << bad;
}

TEST(DailyRanking, EntriesParseWithTrailingCarriageReturnsAndMalformedLinesAreLeftOut) {
    std::vector<ScoreEndItem> entries =
        ReadDailyRanking("alpha,37,12\r\nbeta,20,3\r\nbad line\r\ngamma,x,1\r\n,1,1\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ToStr(), "alpha,37,12");
    EXPECT_EQ(entries[1].name, "beta");
    EXPECT_EQ(entries[1].exp, 3);
    EXPECT_TRUE(ReadDailyRanking("a,1").empty());  // shorter than 4 characters
    EXPECT_TRUE(ReadDailyRanking("").empty());
    // The other entry's second number minus this one's, 20 - 37, so sorting in ascending order
    // puts the higher score first.
    EXPECT_EQ(entries[0].CompareTo(&entries[1]), -17);
    EXPECT_EQ(entries[0].CompareTo(nullptr), 0);
}

TEST(LiveStream, EachLineSetsItsPartAndMissingLinesLeaveThemUnset) {
    LiveStream on = ReadLiveStream("直播 开关=开\n地址=http://127.0.0.1/live\n赞助=开");
    EXPECT_EQ(on.showPanel, true);
    EXPECT_EQ(on.address, "http://127.0.0.1/live");
    EXPECT_EQ(on.sponsorAllowed, true);
    LiveStream off = ReadLiveStream("直播 开关=关");
    EXPECT_EQ(off.showPanel, false);
    EXPECT_FALSE(off.address);
    EXPECT_FALSE(off.sponsorAllowed);
    EXPECT_FALSE(ReadLiveStream("").showPanel);
}

TEST(UpdateLinkAndAddresses, TheLinkIsWordOneAndFolderAddressesNameThePort) {
    EXPECT_EQ(ReadUpdateLink("下载 https://example.test/skirmish.apk"), "https://example.test/skirmish.apk");
    EXPECT_FALSE(ReadUpdateLink("https://example.test"));
    EXPECT_EQ(FolderUrl("127.0.0.1", 8080, "日排行榜.txt"),
              "http://127.0.0.1:8080/RZ服务器文件/日排行榜.txt");
    // Port 80 is HTTP's default and is left out of the address.
    EXPECT_EQ(FolderUrl("rz.test", 80, "a.txt"), "http://rz.test/RZ服务器文件/a.txt");
}

TEST(RedHelpCommands, CommandsAreFoundByContainmentInOrderAndNeedTheirWords) {
    using Kind = online::RedHelpCommand::Kind;
    online::RedHelpCommand rz = online::ReadRedHelpCommand("/rz alpha 500");
    EXPECT_EQ(rz.kind, Kind::Rz);
    EXPECT_TRUE(rz.complete);
    EXPECT_EQ(rz.user, "alpha");
    EXPECT_EQ(rz.number, 500);
    EXPECT_EQ(rz.toast, "您已获得作者赠送的 500 RZ点");
    EXPECT_EQ(rz.banner,
              "<color=#FFFF00>公告：作者赠送</color> <color=#00FF00>500RZ点</color> "
              "<color=#FFFF00>给了玩家</color> "
              "<color=#00FF00>alpha</color>");
    // Both command words occur in the text; the weapon command takes precedence over the later
    // /exp.
    EXPECT_EQ(online::ReadRedHelpCommand("/weapon alpha AK47 /exp").kind, Kind::Weapon);
    online::RedHelpCommand weapon = online::ReadRedHelpCommand("/weapon alpha AK47");
    EXPECT_EQ(weapon.toast, "您已获得作者赠送的 AK47");
    EXPECT_EQ(weapon.banner,
              "<color=#FFFF00>公告：作者赠送永久武器</color> <color=#00FF00>AK47</color> "
              "<color=#FFFF00>给了玩家</color> "
              "<color=#00FF00>alpha</color>");
    online::RedHelpCommand exp = online::ReadRedHelpCommand("/exp alpha 30");
    EXPECT_EQ(exp.toast, "您已获得作者赠送的 30 级 等级");
    EXPECT_NE(exp.banner.find("30级 等级</color>"), std::string::npos);
    online::RedHelpCommand setint = online::ReadRedHelpCommand("/setint alpha UserGP 100");
    EXPECT_EQ(setint.item, "UserGP");
    EXPECT_EQ(setint.number, 100);
    EXPECT_EQ(setint.banner, "");
    EXPECT_EQ(setint.toast, "您的游戏数据已被作者更改");
    // A command counts as incomplete when a word is missing, when the number has other characters
    // in it, or when it doesn't fit the integer, as with 99999999999.
    for (const char* broken : {"/rz alpha", "/rz alpha lots", "/setint alpha UserGP", "/weapon",
                               "/exp alpha 1x", "/rz alpha 99999999999"})
        EXPECT_FALSE(online::ReadRedHelpCommand(broken).complete) << broken;
    online::RedHelpCommand plain = online::ReadRedHelpCommand("欢迎来到 skirmish");
    EXPECT_EQ(plain.kind, Kind::Announcement);
    EXPECT_EQ(plain.banner, "欢迎来到 skirmish");
}

}  // namespace
