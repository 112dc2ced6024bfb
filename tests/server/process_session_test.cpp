// The peer session of a real server process: the handshake, each call, and the rules that keep
// games honest.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>

#include "server/codes.h"
#include "server/ranking.h"
#include "tests/server/raw_game.h"
#include "tests/server/server_process.h"

using namespace server_test;
using engine::net::Arg;
using engine::net::Target;

namespace {

// Both identifiers are plain digits, so each fits into a comma-separated registry or ban line as
// one field.
constexpr const char* kDeviceA = "861234567890123";
constexpr const char* kDeviceB = "869999000011112";

// Adds whole days in seconds to the current time, so dates follow the clock of the machine that
// runs the test: 3 adds 259200 seconds, -1 gives yesterday.
std::string DateFromToday(int days) {
    return server::LocalDate(std::time(nullptr) + days * 24 * 60 * 60);
}

// The argument must be a string, or std::get throws. The index is not checked, and the reference
// points into the call, so the call has to outlive it.
const std::string& Text(const engine::net::RemoteCall& c, std::size_t i) {
    return std::get<std::string>(c.args[i]);
}

// GoogleTest builds this fixture anew for each test, so every test has its own server process and
// two games that are not yet connected. No log text, file or connection carries over from one test
// to the next.
class Session : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.Log(); }
    // Two games connected, as device A and device B.
    void JoinBoth() {
        // A failed ASSERT leaves only this helper. The test that called it goes on with its next
        // line.
        ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA)) << a.client.LastError();
        ASSERT_TRUE(b.Connect(server.peerPort(), kDeviceB)) << b.client.LastError();
    }
    // Sends and waits until the server has logged the call.
    void Call(TestGame& g, Target t, const std::string& name, std::vector<Arg> args,
              const std::string& logged) {
        ASSERT_TRUE(g.client.Send(t, name, std::move(args)));
        // The whole log is searched, from the server's start. A text that was logged before ends
        // the wait at once, so telling a repeated outcome apart takes a longer text, one that
        // names the device or the arguments.
        EXPECT_TRUE(WaitFor([&] { return server.Log().find(logged) != std::string::npos; }, 3s, g.Pump()))
            << "no \"" << logged << "\" in\n"
            << server.Log();
    }

    // The timeout is short so that a silent game is closed well within the 3000 ms that
    // AGameThatNeverSaysHelloIsClosed waits. The server is declared before the games, so they are
    // destroyed first, while it still exists.
    ServerProcess server{"handshake_timeout = 0.5\n"};
    TestGame a, b;
};

TEST_F(Session, WelcomesAGameAndLogsIt) {
    ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA)) << a.client.LastError();
    EXPECT_TRUE(server.LogHas(std::string("device ") + kDeviceA + " welcomed"));
}

TEST_F(Session, RefusesABadHandshakeWithAReason) {
    struct Case {
        engine::net::Hello hello;
        const char* reason;
    };
    // Each row has one fault. The first has a good identifier with protocol version 2; the others
    // have the right version with an identifier that is empty or holds a comma, the mark that
    // separates fields in the server's text files.
    std::vector<Case> cases = {
        {{2, kDeviceA}, "protocol version 2 is not supported; this server speaks 1"},
        {{engine::net::kProtocolVersion, "86,123"}, "device identifier"},
        {{engine::net::kProtocolVersion, ""}, "device identifier"},
    };
    for (const Case& c : cases) {
        RawGame raw;
        ASSERT_TRUE(raw.Connect(server.peerPort()));
        raw.Send(c.hello);
        auto m = raw.Next();
        // Next gives nullopt on a timeout or a hang-up, so the message is tested before it is
        // looked into. The refusal must arrive first and the hang-up after it, or the player would
        // never learn the reason.
        ASSERT_TRUE(m && std::holds_alternative<engine::net::Refuse>(*m)) << c.reason;
        EXPECT_NE(std::get<engine::net::Refuse>(*m).reason.find(c.reason), std::string::npos);
        EXPECT_TRUE(raw.WaitHangUp());
    }
    // The game's own client reports the reason too.
    TestGame g;
    // Connect succeeds even with a bad identifier, because it only starts the attempt. The refusal
    // comes later, while the client is pumped, and must be reported exactly once.
    ASSERT_TRUE(g.client.Connect("127.0.0.1", server.peerPort(), "bad*id"));
    WaitFor([&] { return !g.lost.empty(); }, 5s, g.Pump());
    ASSERT_EQ(g.lost.size(), 1u);
    EXPECT_NE(g.lost[0].find("refused by the server"), std::string::npos) << g.lost[0];
}

TEST_F(Session, AGameThatNeverSaysHelloIsClosed) {
    RawGame raw;
    // This connects at the ENet level only and sends nothing, so the server's own timeout is what
    // has to end the connection.
    ASSERT_TRUE(raw.Connect(server.peerPort()));
    EXPECT_TRUE(raw.WaitHangUp(3000));
    EXPECT_TRUE(server.LogHas("closed: no handshake in time"));
}

TEST_F(Session, MalformedMessagesCloseThatConnectionOnly) {
    ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA));
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* logged;
    };
    // The first two rows cannot be decoded. The other three are well encoded but break a rule: a
    // single number as the arguments of CDKuse, a Delivery, which is what the server sends to
    // games, and a Hello after the handshake is done.
    std::vector<Case> cases = {
        {{0xFF, 0x00, 0x13}, "closed: malformed message: unknown message kind"},
        {{4, 0, 6, 'C', 'D', 'K'}, "closed: malformed message: message cut short"},
        {engine::net::Encode(engine::net::Call{Target::Server, "CDKuse", {std::int32_t{1}}}),
         "closed: bad arguments for CDKuse"},
        {engine::net::Encode(engine::net::Delivery{true, "ShowRedHelp", {std::string("/rz x 1"), 5.0f}}),
         "closed: a game may send only Hello and calls"},
        {engine::net::Encode(engine::net::Hello{}), "closed: a second handshake"},
    };
    for (const Case& c : cases) {
        RawGame raw;
        // Every case needs a fresh connection, since the server closes the one before. Joining
        // first makes sure that the bytes under test, and not a missing handshake, are the cause
        // of the close.
        ASSERT_TRUE(raw.Join(server.peerPort(), kDeviceB));
        raw.SendBytes(c.bytes);
        EXPECT_TRUE(raw.WaitHangUp()) << c.logged;
        EXPECT_TRUE(server.LogHas(c.logged)) << server.Log();
    }
    EXPECT_EQ(a.client.State(), engine::net::PeerState::Connected);  // the other game stays
    // A disconnect still on its way would show up while the game settles, so the list of losses is
    // checked only afterwards.
    a.Settle(100ms);
    EXPECT_TRUE(a.lost.empty());
}

// The limits are set so low that one quick burst breaks them. Of eight calls sent back to back
// three fit the burst, and at 0.5 a second a new one is allowed only every two seconds, so the
// rest bring enough strikes to close the game. The second game must not pay for the first one's
// calls.
TEST(SessionLimits, CallsAreRateLimitedPerGame) {
    ServerProcess server("call_burst = 3\ncalls_per_second = 0.5\nrate_strikes = 4\n");
    ASSERT_TRUE(server.Start()) << server.Log();
    TestGame g, other;
    ASSERT_TRUE(g.Connect(server.peerPort(), kDeviceA));
    ASSERT_TRUE(other.Connect(server.peerPort(), kDeviceB));
    for (int i = 0; i < 8; ++i) g.client.Send(Target::Server, "SaveName", {std::string("x,") + kDeviceA});
    EXPECT_TRUE(WaitFor([&] { return !g.lost.empty(); }, 10s, g.Pump()));
    EXPECT_TRUE(server.LogHas("call SaveName dropped: too many calls"));
    EXPECT_TRUE(server.LogHas("closed: too many calls"));
    EXPECT_EQ(other.client.State(), engine::net::PeerState::Connected);
}

TEST_F(Session, SaveNameAddsTheSendersOwnLineToTheRegistry) {
    JoinBoth();
    Call(a, Target::Server, "SaveName", {std::string("甲,") + kDeviceA}, "accepted");
    // Device B sends a line with device A's identifier. Accepting it would let one game register a
    // name for another.
    Call(b, Target::Server, "SaveName", {std::string("乙,") + kDeviceA}, "refused: not nickname,device");
    // The full log line is awaited here because the word "accepted" alone is already in the log
    // from device A's call.
    Call(b, Target::Server, "SaveName", {std::string("乙,") + kDeviceB},
         "device " + std::string(kDeviceB) + " call SaveName(\"乙," + kDeviceB + "\") accepted");
    // The refused line has left no trace, and the accepted ones stand in the order of their calls,
    // each ended by a line break.
    EXPECT_EQ(server.File("所有昵称.txt"), std::string("甲,") + kDeviceA + "\n乙," + kDeviceB + "\n");
}

TEST_F(Session, SaveItemTakesBackOnlyTheSendersRunOutBan) {
    std::string others = "1,AAA111222333444,2099-01-01,r1";
    // An end date of today already counts as run out. The word after the identifier is a note: the
    // device field is read only up to the space.
    std::string expired = std::string("2,") + kDeviceA + " phone," + DateFromToday(0) + ",外挂";
    std::string running = std::string("3,") + kDeviceB + "," + DateFromToday(3) + ",刷分";
    // The closing line break matters for the texts sent below. Splitting the file yields an empty
    // last line, and so a game's joined text ends with "*".
    server.SetFile("IMEI封禁.txt", others + "\n" + expired + "\n" + running + "\n");
    JoinBoth();
    // Device B's ban has not run out: refused. Device A sends B's line away: refused.
    Call(b, Target::Server, "SaveITEM", {others + "*" + expired + "*"}, "refused: not the stored list");
    Call(a, Target::Server, "SaveITEM", {others + "*" + expired + "*"}, "refused: not the stored list");
    // An empty list, if it were taken, would wipe every ban at once.
    Call(a, Target::Server, "SaveITEM", {std::string("")}, "refused");
    EXPECT_EQ(server.File("IMEI封禁.txt"), others + "\n" + expired + "\n" + running + "\n");
    // What device A's game sends after its ban ran out.
    Call(a, Target::Server, "SaveITEM", {others + "*" + running + "*"}, "accepted");
    // Only the line of device A is gone. The "*" marks of the sent text have become line breaks
    // again.
    EXPECT_EQ(server.File("IMEI封禁.txt"), others + "\n" + running + "\n");
}

TEST_F(Session, TwoGamesUploadingAtOnceBothKeepTheirEntries) {
    server.SetFile("日排行榜.txt", "甲,40,12\r\n乙,30,8");
    JoinBoth();
    std::string held = "甲,40,12\r\n乙,30,8";
    // Builds the text as a game does, from the ranking it fetched. Both uploads start from the
    // same held text, so neither contains the other's entry, and a server that simply stored the
    // latest text would lose one of them.
    auto upload = [&](const server::RankingEntry& e) {
        auto r = server::PutEntry(server::ParseHeldRanking(held), e);
        return server::RankingText(r);
    };
    // Both fetched the same ranking and send at the same moment.
    ASSERT_TRUE(a.client.Send(Target::Server, "UploadScore", {upload({"丙", 35, 5})}));
    ASSERT_TRUE(b.client.Send(Target::Server, "UploadScore", {upload({"丁", 20, 2})}));
    EXPECT_TRUE(WaitFor(
        [&] {
            // Both calls have the same name in the log, so they are counted rather than searched
            // for once. The count starts over on each try because the log is read afresh.
            std::string log = server.Log();
            std::size_t n = 0;
            for (auto at = log.find("call UploadScore"); at != std::string::npos;
                 at = log.find("call UploadScore", at + 1))
                ++n;
            return n == 2;
        },
        3s,
        [&] {
            // Both clients have to be polled while waiting, as a game's traffic moves only when
            // its client is polled. Pump would serve just one of them.
            a.client.Poll();
            b.client.Poll();
        }));
    // The order of arrival does not matter: sorted by kills, 40, 35, 30 and 20 give the same file
    // either way.
    EXPECT_EQ(server.File("日排行榜.txt"), "甲,40,12\r\n丙,35,5\r\n乙,30,8\r\n丁,20,2");
}

TEST_F(Session, UploadsCannotRewriteOrWipeOthersEntries) {
    std::string held = "甲,40,12\r\n乙,30,8\r\n丙,20,5";
    // The file is set after the server has started, so the ranking it held at first was empty. The
    // first upload below depends on that.
    server.SetFile("日排行榜.txt", held);
    ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA));
    // The first rests on the empty ranking the server held when it started: it is taken as one
    // new entry, and that entry goes into the ranking held now. The others are refused.
    std::vector<std::string> bad = {"我,99,1", "甲,1,12\r\n乙,30,8\r\n丙,20,5\r\n我,10,1",
                                    "甲,40,12\r\n乙,31,8\r\n丙,20,5\r\n我,10,1", std::string(70000, 'x'),
                                    "我,10,1\r\n甲,40,12\r\n乙,30,8\r\n丙,20,5"};
    // The second text cuts 甲 from 40 kills to 1, the third raises 乙 from 30 to 31, and the last
    // puts 10 kills above 40, which is not best first.
    for (const std::string& text : bad) {
        // The client itself turns down the 70000-byte text, so the server never logs it. That
        // leaves one accepted upload and three refusals out of five texts.
        if (text.size() > engine::net::kMaxTextArgBytes) {
            EXPECT_FALSE(a.client.Send(Target::Server, "UploadScore", {text}));  // over the wire's bound
            continue;
        }
        ASSERT_TRUE(a.client.Send(Target::Server, "UploadScore", {text}));
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            std::string log = server.Log();
            std::size_t n = 0;
            for (auto at = log.find(") refused"); at != std::string::npos; at = log.find(") refused", at + 1))
                ++n;
            return n == 3;
        },
        3s, a.Pump()))
        << server.Log();
    // With 99 kills the new entry goes to the top, and the three held entries stay as they were.
    EXPECT_EQ(server.File("日排行榜.txt"), "我,99,1\r\n" + held);
}

TEST_F(Session, AScoreAnnouncementReachesEveryGameButNotAsTheServers) {
    JoinBoth();
    std::string note = "公告：恭喜玩家 甲 杀敌 12 获得排行榜第 1 名！";
    ASSERT_TRUE(a.client.Send(Target::All, "ShowRedHelp", {note, 6.66f}));
    // Target::All includes the sender, so both games must receive the call.
    for (TestGame* g : {&a, &b}) {
        auto got = g->Take("ShowRedHelp");
        ASSERT_TRUE(got);
        EXPECT_EQ(Text(*got, 0), note);
        EXPECT_FLOAT_EQ(std::get<float>(got->args[1]), 6.66f);
        EXPECT_FALSE(got->fromServer);
    }
}

TEST_F(Session, AGamesGiftTextReachesOthersOnlyAsAPlainAnnouncement) {
    JoinBoth();
    // As a score announcement it is passed on, marked as not the server's: no game acts on it.
    ASSERT_TRUE(a.client.Send(Target::All, "ShowRedHelp", {std::string("/rz 乙 500"), 6.66f}));
    auto got = b.Take("ShowRedHelp");
    ASSERT_TRUE(got);
    EXPECT_EQ(Text(*got, 0), "/rz 乙 500");
    EXPECT_FALSE(got->fromServer);
    // With any other time it is not passed on at all.
    for (float seconds : {5.0f, 6.5f, 6.7f}) {
        // The values 6.5 and 6.7 lie close to 6.66 on either side, which shows that only a narrow
        // range counts as a score announcement.
        Call(a, Target::All, "ShowRedHelp", {std::string("/weapon 乙 AK47"), seconds},
             "refused: only score announcements are passed on");
    }
    b.Settle();
    // The announcement that was passed on has been taken already, so anything found here would
    // come from the refused calls. No wait is needed after settling.
    EXPECT_FALSE(b.Take("ShowRedHelp", 0ms));
}

TEST_F(Session, ARedeemAnswerGoesOnlyToTheGameThatAsked) {
    std::string out;
    ASSERT_EQ(server.Command({"codes", "add", "WELCOME-1", "AK47", "25", "--per-user"}, &out), 0) << out;
    JoinBoth();
    // The code is typed in lower case with spaces around it and must still match WELCOME-1.
    ASSERT_TRUE(a.client.Send(Target::Server, "CDKuse", {std::string("甲"), std::string(" welcome-1 ")}));
    auto answer = a.Take("CDKuseCallBack");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->fromServer);
    EXPECT_EQ(Text(*answer, 0), "甲");
    EXPECT_EQ(std::get<std::int32_t>(answer->args[1]), 1);
    EXPECT_EQ(Text(*answer, 2), "AK47");
    // The amount travels as text, unlike the result before it, which is an integer.
    EXPECT_EQ(Text(*answer, 3), "25");
    b.Settle();
    EXPECT_FALSE(b.Take("CDKuseCallBack", 0ms));
}

TEST_F(Session, RedeemCodesFollowTheirKind) {
    // A fatal assertion returns without a value, so it can stand only in a lambda that returns
    // void.
    auto add = [&](std::vector<std::string> args) {
        std::string out;
        args.insert(args.begin(), {"codes", "add"});
        ASSERT_EQ(server.Command(args, &out), 0) << out;
    };
    add({"ONCE-0001", "M4A1", "999"});
    add({"EACH-0001", "rz", "500", "--per-user"});
    // A code may be added with a date that has passed. It is turned down only when somebody
    // redeems it.
    add({"OLD-00001", "rz", "100", "--per-user", "--expires", DateFromToday(-1)});
    JoinBoth();
    struct Case {
        TestGame* game;
        const char* code;
        int result;
        const char* item;
        const char* amount;
    };
    // The order of the rows matters, as each builds on the codes used up before it. ONCE-0001 is
    // "used" for B only because A took it first. On a refusal the item field carries the reason
    // and the amount is "0".
    std::vector<Case> cases = {
        {&a, "ONCE-0001", 1, "M4A1", "999"},     {&b, "ONCE-0001", 0, "used", "0"},       // single use
        {&a, "EACH-0001", 1, "rz", "500"},       {&a, "each-0001", 0, "used-here", "0"},  // once per device
        {&b, "each-0001", 1, "rz", "500"},       {&a, "OLD-00001", 0, "expired", "0"},    // expired yesterday
        {&b, "NO-SUCH-CODE", 0, "unknown", "0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            c.game->client.Send(Target::Server, "CDKuse", {std::string("名字"), std::string(c.code)}));
        auto answer = c.game->Take("CDKuseCallBack");
        ASSERT_TRUE(answer) << c.code;
        EXPECT_EQ(std::get<std::int32_t>(answer->args[1]), c.result) << c.code;
        EXPECT_EQ(Text(*answer, 2), c.item) << c.code;
        EXPECT_EQ(Text(*answer, 3), c.amount) << c.code;
    }
}

TEST_F(Session, AReaderNeverSeesAHalfWrittenRankingEvenWhenTheServerIsKilled) {
    ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA));
    std::atomic<bool> reading{true};
    std::atomic<int> reads{0}, broken{0};
    std::thread reader([&] {
        httplib::Client c("127.0.0.1", server.httpPort());
        // Requests fail once the server is killed. They are skipped and count neither as reads nor
        // as broken files. An empty body is a valid ranking with no entries yet.
        while (reading) {
            auto res = c.Get("/RZ服务器文件/日排行榜.txt");
            if (!res) continue;
            std::string why;
            ++reads;
            if (!res->body.empty() && !server::ParseUploadedRanking(res->body, why)) ++broken;
        }
    });
    std::string held;
    // Kills rise with k, so every entry lands on top and the text changes each time. Twenty names
    // are enough for fifteen places: k = 21 uses the name of k = 1 again, which was cut off at k =
    // 16.
    for (int k = 1; k <= 300; ++k) {
        std::vector<server::RankingEntry> r =
            server::PutEntry(server::ParseHeldRanking(held), {"名字" + std::to_string(k % 20), k, 1});
        if (r.size() > 15) r.resize(15);
        held = server::RankingText(r);
        a.client.Send(Target::Server, "UploadScore", {held});
        a.client.Poll();
        std::this_thread::sleep_for(1ms);
        // The kill comes amid a stream of uploads, to catch the server at work on the file. The
        // sends after it may fail, so their results are not checked.
        if (k == 250) server.Kill();
    }
    reading = false;
    // No ASSERT may stand between the start of the thread and this join. Leaving the test early
    // would destroy a running std::thread, which ends the whole program.
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0);
    std::string why;
    std::string file = server.File("日排行榜.txt");
    // The file is read from disk this time, since the server is gone. It must hold a complete
    // ranking or nothing.
    EXPECT_TRUE(file.empty() || server::ParseUploadedRanking(file, why)) << why;
}

TEST_F(Session, AGameNoticesWhenTheServerDies) {
    // This game has its own timing options instead of the fixture's defaults, so that it notices
    // the silence of a dead server within the 5 s wait.
    TestGame g(engine::net::PeerOptions{5.0f, 1.0f});
    ASSERT_TRUE(g.Connect(server.peerPort(), kDeviceA));
    server.Kill();
    EXPECT_TRUE(WaitFor([&] { return !g.lost.empty(); }, 5s, g.Pump()));
    EXPECT_EQ(g.client.State(), engine::net::PeerState::Disconnected);
    // After the loss Send reports failure instead of holding the call back for later.
    EXPECT_FALSE(g.client.Send(Target::Server, "SaveName", {std::string("x,y")}));
}

TEST_F(Session, SigtermStopsCleanlyAndTellsTheGames) {
    ASSERT_TRUE(a.Connect(server.peerPort(), kDeviceA));
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(server.LogHas("stopped"));
    // A Unix socket file stays behind when its process ends unless somebody removes it, so its
    // absence shows that the shutdown cleaned up.
    EXPECT_FALSE(std::filesystem::exists(server.dir() / "control" / "skirmish-server.sock"));
    EXPECT_TRUE(WaitFor([&] { return !a.lost.empty(); }, 12s, a.Pump()));
    EXPECT_EQ(a.client.State(), engine::net::PeerState::Disconnected);
}

}  // namespace
