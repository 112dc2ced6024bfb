// The server's text rules on their own: ranking uploads, returned ban lists, dates, redeem codes,
// atomic file writes, and every parser fed random and damaged input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "server/ban_list.h"
#include "server/codes.h"
#include "server/config.h"
#include "server/files.h"
#include "server/ranking.h"
#include "server/text_rules.h"
#include "tests/engine/config/temp_dir.h"

using namespace server;

namespace {

// Takes ordinary calendar numbers and converts them to what std::tm counts, years from 1900 and
// months from 0: 2026 and 12 become 126 and 11. The result is in the local time zone.
std::time_t LocalTime(int y, int mo, int d, int h = 0, int mi = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // With -1 mktime finds out itself whether daylight saving time applies. With 0, summer dates
    // would come out an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// What an honest game uploads: its fetched ranking with its entry put in, cut to 15.
std::string GameUpload(const std::string& fetched, const RankingEntry& e) {
    std::vector<RankingEntry> r = PutEntry(ParseHeldRanking(fetched), e);
    // The cut comes after the entry is put in, so an entry that lands in sixteenth place is
    // dropped again.
    if (r.size() > kRankingSize) r.resize(kRankingSize);
    return RankingText(r);
}

// Builds fifteen entries in falling order, each above the given kills: 0 gives 15 down to 1, and
// 12 gives 27 down to 13.
std::string FifteenAbove(int kills) {
    std::vector<RankingEntry> r;
    for (int i = 0; i < 15; ++i) {
        std::string name = "p";
        name += std::to_string(i);
        r.push_back({name, kills + 15 - i, 10});
    }
    return RankingText(r);
}

TEST(Ranking, UploadedTextMustBeAWellFormedRankingBestFirst) {
    std::string why;
    EXPECT_TRUE(ParseUploadedRanking("甲,40,12\r\n乙,30,8", why));
    EXPECT_TRUE(ParseUploadedRanking(FifteenAbove(0), why));
    // The cases cover missing and extra fields, numbers that are negative or not numbers, an empty
    // name, blank lines and a wrong order. The line break at the end is an error in an upload,
    // although a held file may have one.
    for (const char* bad : {"", "甲,40", "甲,40,12,9", "甲,-1,3", "甲,x,3", ",4,3", "甲,4,3\r\n",
                            "乙,30,8\r\n甲,40,12", "甲,40,12\n\n乙,30,8"}) {
        EXPECT_FALSE(ParseUploadedRanking(bad, why)) << bad;
    }
    // The sixteenth line has 0 kills and follows one with 1, so the order is right and only the
    // number of lines can be the reason.
    EXPECT_FALSE(ParseUploadedRanking(FifteenAbove(0) + "\r\nq,0,1", why));
    EXPECT_EQ(why, "more than 15 lines");
}

TEST(Ranking, HeldFileIsReadAsAGameReadsIt) {
    EXPECT_TRUE(ParseHeldRanking("a,1").empty());  // under 4 characters counts as empty
    // A held file is read leniently: the broken line and the empty one after it are skipped and
    // the good entries kept. An upload with the same fault is refused as a whole.
    auto r = ParseHeldRanking("甲,40,12\r\n乙,30,8\r\nbroken line\r\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1], (RankingEntry{"乙", 30, 8}));
}

TEST(Ranking, PutEntryReplacesTheNamesEntryAmongTheFirstFifteen) {
    // The held entries have 27 down to 13 kills, and "me" is put in third by hand with 40. Once
    // PutEntry has taken that entry out, fifteen remain that all beat 12 kills, so the new one
    // comes sixteenth.
    std::vector<RankingEntry> held = ParseHeldRanking(FifteenAbove(12));
    held.insert(held.begin() + 2, RankingEntry{"me", 40, 3});  // third, 16 lines in all
    auto next = PutEntry(held, {"me", 12, 4});
    EXPECT_EQ(std::count_if(next.begin(), next.end(), [](auto& e) { return e.name == "me"; }), 1);
    EXPECT_EQ(next.back(), (RankingEntry{"me", 12, 4}));  // 16th: the game sends nothing
}

TEST(Ranking, AcceptsOneNewEntryAndAppliesItToTheRankingHeldNow) {
    RankingBook book(8);
    std::string held = "甲,40,12\r\n乙,30,8";
    // The book must have seen a ranking before an upload can rest on it, so this comes before the
    // first Accept.
    book.Saw(held);
    std::string why;
    // Two games fetched the same ranking; their uploads arrive one after the other.
    std::string first = GameUpload(held, {"丙", 35, 5});
    std::string second = GameUpload(held, {"丁", 20, 2});
    auto afterFirst = book.Accept(first, held, why);
    ASSERT_TRUE(afterFirst) << why;
    // The second upload rests on the older text and knows nothing of 丙. Its one new entry is found
    // by comparing it with that text and is then put into the ranking held now, so 丙 stays.
    auto afterSecond = book.Accept(second, *afterFirst, why);
    ASSERT_TRUE(afterSecond) << why;
    EXPECT_EQ(*afterSecond, "甲,40,12\r\n丙,35,5\r\n乙,30,8\r\n丁,20,2");
}

TEST(Ranking, ALowerNewScoreStillReplacesTheOlderEntry) {
    RankingBook book(8);
    std::string held = "甲,40,12\r\n乙,30,8";
    book.Saw(held);
    std::string why;
    // The latest score counts, not the best one. 甲 falls from 40 kills to 3 and moves from first
    // to last place, and this still passes as a single changed entry.
    auto next = book.Accept(GameUpload(held, {"甲", 3, 12}), held, why);
    ASSERT_TRUE(next) << why;
    EXPECT_EQ(*next, "乙,30,8\r\n甲,3,12");
}

TEST(Ranking, RefusesUploadsThatRewriteOrWipeOthersEntries) {
    RankingBook book(8);
    std::string held = "甲,40,12\r\n乙,30,8\r\n丙,20,5";
    book.Saw(held);
    struct Case {
        const char* what;
        std::string text;
    };
    // Every text is well formed and sorted best first, so it can fail only when compared with the
    // held ranking. The wipe is refused here because this book has never seen an empty ranking,
    // which could have been the base of a one-line upload.
    std::vector<Case> cases = {
        {"a wipe down to one entry", "我,99,1"},
        {"another's kills changed", "甲,40,12\r\n乙,31,8\r\n丙,20,5\r\n我,10,1"},
        {"another's entry left out", "甲,40,12\r\n乙,30,8\r\n我,10,1"},
        {"two new entries", "我,60,1\r\n他,50,1\r\n甲,40,12\r\n乙,30,8\r\n丙,20,5"},
        {"based on a ranking never held", "X,70,1\r\nY,60,1\r\n我,50,1"},
    };
    for (const Case& c : cases) {
        // The reason is declared anew for each case, so that one left from an earlier case cannot
        // pass for this one's.
        std::string why;
        EXPECT_FALSE(book.Accept(c.text, held, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(Ranking, AnUploadMayRestOnARankingHeldAWhileAgo) {
    // With room for two, the history goes from the oldest alone to oldest and middle, then to
    // middle and now. Accept records its own result, so Saw is needed only for the first ranking.
    RankingBook book(2);
    std::string why;
    std::string oldest = "甲,40,12";
    book.Saw(oldest);
    std::string middle = *book.Accept(GameUpload(oldest, {"乙", 30, 1}), oldest, why);
    std::string now = *book.Accept(GameUpload(middle, {"丙", 20, 1}), middle, why);
    EXPECT_TRUE(book.Accept(GameUpload(middle, {"丁", 10, 1}), now, why)) << why;
    // The history keeps two rankings: the first one is forgotten by now.
    EXPECT_FALSE(book.Accept(GameUpload(oldest, {"戊", 5, 1}), now, why));
}

TEST(BanList, ParsesFieldsAsTheGameDoes) {
    // The device ends at the first space, so the note after it is dropped, and the carriage return
    // does not end up in the reason.
    auto ban = ParseBanLine("1,861234567890123 note,2026-12-20,外挂\r");
    ASSERT_TRUE(ban);
    EXPECT_EQ(ban->device, "861234567890123");
    EXPECT_EQ(ban->end, "2026-12-20");
    EXPECT_EQ(ban->reason, "外挂");
    EXPECT_FALSE(ParseBanLine("1,2,3"));       // 5 characters or fewer
    EXPECT_FALSE(ParseBanLine("1,dev,2026"));  // fewer than four fields: no ban
}

TEST(BanList, DaysLeftCountsFromTheStartOfToday) {
    std::time_t afternoon = LocalTime(2026, 12, 17, 15, 0);
    // Whole calendar days count, not hours. From 15:00 on the 17th to the start of the 20th is
    // less than three full days, yet the answer is 3, because counting starts at midnight of the
    // 17th.
    EXPECT_EQ(DaysLeft(afternoon, *ParseBanEnd("2026-12-20")), 3);
    EXPECT_EQ(DaysLeft(afternoon, *ParseBanEnd("2026/12/18 12:30")), 1);
    EXPECT_EQ(DaysLeft(afternoon, *ParseBanEnd("2026-12-17T23:59:59")), 0);
    // A ban is over as soon as its end date begins, here one minute after midnight. The next line
    // is the other side: an hour before the end date one day is still left, and the ban holds.
    EXPECT_TRUE(BanRunOut(*ParseBanLine("x,dev123,2026-12-20,r"), LocalTime(2026, 12, 20, 0, 1)));
    EXPECT_FALSE(BanRunOut(*ParseBanLine("x,dev123,2026-12-21,r"), LocalTime(2026, 12, 20, 23, 0)));
    // Impossible dates must be refused outright. mktime alone would accept 2026-02-30 and turn it
    // into 2 March. Mixed separators are refused as well.
    for (const char* bad : {"", "tomorrow", "2026-13-01", "2026-02-30", "2026-12-20 25:00", "2026-12/20"})
        EXPECT_FALSE(ParseBanEnd(bad)) << bad;
    // An end date that cannot be read never runs out, so a typing mistake in the file does not
    // lift a ban.
    EXPECT_FALSE(BanRunOut(BanLine{"dev", "never", "r"}, afternoon));
}

TEST(BanList, JoinsLinesAsTheGameDoes) {
    EXPECT_EQ(ListTextAsSent({"a", "b", "c"}), "a*b*c");
    EXPECT_EQ(ListTextAsSent({"a", "b", ""}), "a*b*");   // the file ended with a line break
    // The "*" is left out after every line whose text equals the last one, wherever it stands. The
    // first "x" therefore runs into "y", and the server has to form the same text to recognise
    // what a game sends.
    EXPECT_EQ(ListTextAsSent({"x", "y", "x"}), "xy*x");  // no "*" after a line equal to the last one
}

TEST(BanList, TakesBackOnlyTheSendersOwnRunOutLine) {
    std::time_t now = LocalTime(2026, 12, 20, 10, 0);
    // The ban of DEV999 ends on the very day used as now, so it has run out, while the other two
    // last into 2027.
    std::string stored = "1,AAA111,2027-01-01,r1\n2,DEV999,2026-12-20,r2\n3,BBB222,2027-01-01,r3\n";
    std::string why;
    auto next =
        AcceptReturnedList(stored, "1,AAA111,2027-01-01,r1*3,BBB222,2027-01-01,r3*", "DEV999", now, why);
    ASSERT_TRUE(next) << why;
    EXPECT_EQ(*next, "1,AAA111,2027-01-01,r1\n3,BBB222,2027-01-01,r3\n");

    struct Case {
        const char* what;
        std::string sent;
        std::string device;
        std::time_t at;
    };
    // Each case departs from the accepted call in one respect. With the time set to 19 December,
    // for example, the same text from the same device is refused, because one day of the ban is
    // left.
    std::vector<Case> cases = {
        {"another device's line", "2,DEV999,2026-12-20,r2*3,BBB222,2027-01-01,r3*", "DEV999", now},
        {"not yet run out", "1,AAA111,2027-01-01,r1*3,BBB222,2027-01-01,r3*", "DEV999",
         LocalTime(2026, 12, 19)},
        {"sender has no ban", "1,AAA111,2027-01-01,r1*3,BBB222,2027-01-01,r3*", "OTHER1", now},
        {"two lines gone", "1,AAA111,2027-01-01,r1*", "DEV999", now},
        {"a line changed", "1,AAA111,2020-01-01,r1*3,BBB222,2027-01-01,r3*", "DEV999", now},
        {"a wipe", "", "DEV999", now},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(AcceptReturnedList(stored, c.sent, c.device, c.at, why)) << c.what;
}

TEST(BanList, OperatorEditsKeepTheFormat) {
    std::string why;
    auto added = AddBan("", "DEV1", "2026-12-20", "外挂", why);
    ASSERT_TRUE(added) << why;
    // The second ban is joined on with a line break between the two and none at the end.
    added = AddBan(*added, "DEV2", "2026-12-21 18:00", "刷分", why);
    EXPECT_EQ(*added, "封禁,DEV1,2026-12-20,外挂\n封禁,DEV2,2026-12-21 18:00,刷分");
    // Each of these would be misread later: a device is cut at its first space, so "DEV 1" would
    // come back as "DEV", and a comma in the reason would start another field.
    EXPECT_FALSE(AddBan("", "DEV 1", "2026-12-20", "r", why));
    EXPECT_FALSE(AddBan("", "DEV1", "someday", "r", why));
    EXPECT_FALSE(AddBan("", "DEV1", "2026-12-20", "a,b", why));
    int removed = 0;
    EXPECT_EQ(RemoveBans(*added, "DEV1", removed), "封禁,DEV2,2026-12-21 18:00,刷分");
    EXPECT_EQ(removed, 1);
}

// Each test gets an empty database in a folder of its own. The folder is declared before the
// store, so the store is closed before the folder is removed.
class CodeStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        store = CodeStore::Open(dir / "codes.sqlite", error);
        ASSERT_TRUE(store) << error;
    }
    testing_support::TempDir dir;
    std::unique_ptr<CodeStore> store;
    std::string why;
};

TEST_F(CodeStoreTest, SingleUseCodesWorkOnceForAnybody) {
    ASSERT_TRUE(store->Add("GIFT-2026", {"AK47", 25}, false, "", why)) << why;
    // The day is passed in as text, so the result does not depend on the clock. Add was given an
    // empty expiry date, which sets no limit.
    RedeemResult first = store->Redeem("gift-2026", "alpha", "DEV1", "2026-12-24");
    ASSERT_TRUE(first.grant) << first.why;
    EXPECT_EQ(first.grant->item, "AK47");
    EXPECT_EQ(first.grant->amount, 25);
    // The nickname and the device are both new, so the refusal can come only from the first use.
    EXPECT_FALSE(store->Redeem("GIFT-2026", "beta", "DEV2", "2026-12-24").grant);
}

TEST_F(CodeStoreTest, PerUserCodesWorkOnceForEachDevice) {
    ASSERT_TRUE(store->Add("EVERYONE", {"rz", 500}, true, "", why)) << why;
    EXPECT_TRUE(store->Redeem("EVERYONE", "alpha", "DEV1", "2026-12-24").grant);
    EXPECT_FALSE(
        store->Redeem("EVERYONE", "alpha2", "DEV1", "2026-12-24").grant);  // a new nickname does not help
    EXPECT_TRUE(store->Redeem("EVERYONE", "beta", "DEV2", "2026-12-24").grant);
    // Only grants are counted: three attempts, two redeemed.
    EXPECT_EQ(store->List().front().redeemed, 2);
}

TEST_F(CodeStoreTest, ExpiredRevokedAndUnknownCodesAreRefused) {
    ASSERT_TRUE(store->Add("XMAS", {"M4A1", 999}, true, "2026-12-25", why)) << why;
    // The expiry date is the last day on which a code works. A ban's end date, in contrast, is the
    // first day without the ban.
    EXPECT_TRUE(store->Redeem("XMAS", "a", "D1", "2026-12-25").grant);  // through its last day
    RedeemResult late = store->Redeem("XMAS", "b", "D2", "2026-12-26");
    EXPECT_FALSE(late.grant);
    EXPECT_NE(late.why.find("expired"), std::string::npos);
    ASSERT_TRUE(store->Revoke("xmas", why));
    // The device is new and the date lies before the expiry, so the revocation is the only
    // possible cause.
    EXPECT_FALSE(store->Redeem("XMAS", "c", "D3", "2026-12-24").grant);
    EXPECT_FALSE(store->Redeem("NOPE", "a", "D1", "2026-12-24").grant);
    EXPECT_FALSE(store->Redeem("", "a", "D1", "2026-12-24").grant);
}

TEST_F(CodeStoreTest, CodesTypedWithSpacesOrInLowerCaseMatch) {
    ASSERT_TRUE(store->Add("ABCD-1234", {"rz", 100}, true, "", why)) << why;
    // The input has blanks, a tab, a line break and a full-width space in UTF-8. The literal is
    // split because a hex escape takes in every hex digit after it, so "34" would become part of
    // \x80.
    EXPECT_EQ(NormaliseCode("  abcd-\t12\xE3\x80\x80"
                            "34 \n"),
              "ABCD-1234");
    EXPECT_TRUE(store->Redeem(" abcd-12 34 ", "a", "D1", "2026-12-24").grant);
}

TEST_F(CodeStoreTest, RefusesCodesThatCouldNotBeGranted) {
    EXPECT_FALSE(store->Add("AB", {"rz", 1}, false, "", why));          // too short
    // The limit itself is allowed, as XMAS is added with 999 in another test. Each case has a code
    // of its own, so none fails merely because the code exists.
    EXPECT_FALSE(store->Add("GOOD1", {"AK47", 1000}, false, "", why));  // uses above 999
    EXPECT_FALSE(store->Add("GOOD2", {"rz", 0}, false, "", why));
    EXPECT_FALSE(store->Add("GOOD3", {"A K", 5}, false, "", why));
    EXPECT_FALSE(store->Add("GOOD4", {"AK47", 5}, false, "soon", why));
    ASSERT_TRUE(store->Add("GOOD5", {"AK47", 5}, false, "", why));
    // Codes are compared after normalising, so lower case does not make a second code.
    EXPECT_FALSE(store->Add("good5", {"AK47", 5}, false, "", why));  // exists already
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTempFile) {
    testing_support::TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir / "日排行榜.txt", "old", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(dir / "日排行榜.txt", "甲,40,12", error)) << error;
    std::size_t count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) ++count, (void)e;
    // Two writes leave a single entry in the folder. A forgotten temporary file would be counted
    // as another.
    EXPECT_EQ(count, 1u);
    FilesFolder files(dir.path(), "s.txt", "v.txt");
    EXPECT_EQ(files.ReadOrEmpty(kDailyRankingFile), "甲,40,12");
    // A folder that cannot be written: the call fails and says why.
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "x.txt", "y", error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
}

TEST(Files, DefaultsAreWrittenOnlyWhereMissing) {
    testing_support::TempDir dir;
    FilesFolder files(dir / "files", "服务器状态.txt", "版本.txt");
    // This ranking exists before the defaults are written and must come through unchanged.
    dir.Write("files/日排行榜.txt", "甲,40,12");
    std::string error;
    ASSERT_TRUE(files.EnsureDefaults(error)) << error;
    EXPECT_EQ(files.ReadOrEmpty("日排行榜.txt"), "甲,40,12");
    EXPECT_EQ(files.ReadOrEmpty("服务器状态.txt"), "skirmish Open");
    EXPECT_EQ(files.ReadOrEmpty("版本.txt"), "version=1.1");
    EXPECT_EQ(files.ReadOrEmpty("IMEI封禁.txt"), "");
    EXPECT_FALSE(files.ReadOrEmpty("仓库公告.txt").empty());
    // ReadOrEmpty returns the same empty text for an empty file and a missing one. Read tells them
    // apart and shows that the file was created.
    EXPECT_TRUE(files.Read("所有昵称.txt"));
}

TEST(Config, DefaultsLoadAndBadValuesAreNamed) {
    testing_support::TempDir dir;
    auto defaults = LoadConfig(std::nullopt);
    ASSERT_TRUE(defaults.config);
    EXPECT_EQ(defaults.config->peerPort, 25000);
    EXPECT_EQ(defaults.config->statePath, "/RZ服务器文件/服务器状态.txt");
    // Both faults are reported from one load, so an operator can correct them together. The
    // unknown key comes first in the errors, although the bad port stands earlier in the file.
    auto bad = LoadConfig(dir.Write("s.toml", "[peer]\nport = 70000\n[http]\nfolder = \"x\"\n"));
    EXPECT_FALSE(bad.config);
    ASSERT_EQ(bad.errors.size(), 2u);
    EXPECT_NE(bad.errors[0].find("http.folder"), std::string::npos);
    auto relative = LoadConfig(dir.Write("t.toml", "[files]\ndir = \"data/files\"\n"));
    ASSERT_TRUE(relative.config);
    // A relative folder is resolved against the folder of the config file, not the directory the
    // process was started in.
    EXPECT_EQ(relative.config->filesDir, dir / "data/files");
    // Having no path at all means defaults, but a path that was given and does not exist is an
    // error.
    EXPECT_FALSE(LoadConfig(dir / "missing.toml").config);
}

// Every parser of server files and uploads meets random and damaged input without crashing, and
// whatever it accepts keeps its shape.
TEST(Parsers, FuzzedInputNeverBreaksThem) {
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(1224);
    // Starting from valid texts keeps many inputs close to the format after one to six edits, so
    // they get past the first checks of the parsers.
    const std::vector<std::string> seeds = {"甲,40,12\r\n乙,30,8\r\n丙,20,5",
                                            "1,DEV999,2026-12-20,外挂\n2,AAA,2027-01-01 10:00,r",
                                            "2026-12-20 18:30:00", " abcd-12 34 "};
    // Characters are picked byte by byte. 甲 takes three bytes in UTF-8, so damaged characters turn
    // up too.
    const std::string alphabet = ",\r\n*: -/T0123456789甲xyz\t";
    for (int i = 0; i < 20000; ++i) {
        std::string input = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 6);
        for (int k = 0; k < edits; ++k) {
            // An empty input gets position 0, as the remainder by a size of zero is undefined. It
            // can then only be inserted into, not erased from.
            std::size_t at = input.empty() ? 0 : rng() % input.size();
            if (rng() % 2 == 0 && !input.empty())
                input.erase(at, 1 + rng() % 3);
            else
                input.insert(at, 1,
                             rng() % 4 == 0 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()]);
        }
        std::string why;
        if (auto r = ParseUploadedRanking(input, why)) {
            EXPECT_LE(r->size(), kRankingSize);
            // Writing an accepted ranking out and reading it back must give the same entries, so
            // nothing is lost between an upload and the stored file.
            EXPECT_EQ(ParseHeldRanking(RankingText(*r)), *r);
        }
        // The lenient reader may skip lines but never makes an entry out of nothing.
        EXPECT_LE(ParseHeldRanking(input).size(), SplitLines(input).size());
        if (auto ban = ParseBanLine(input)) {
            EXPECT_FALSE(ban->device.empty());
        }
        // The result is ignored, here and for the returned list below: these calls only have to
        // come back without crashing.
        ParseBanEnd(input);
        std::string n = NormaliseCode(input);
        EXPECT_EQ(n.find(' '), std::string::npos);
        AcceptReturnedList(seeds[1], input, "DEV999", LocalTime(2026, 12, 20), why);
    }
}

}  // namespace
