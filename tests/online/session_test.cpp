// The service session once the gate let it on: gifts and corrections from the operator's command
// line, the same texts from another game, the pushed number, redeem answers, the score upload, and
// a connection that fails or breaks.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
#include "online/session/login.h"
#include "online/session/run_mode.h"
#include "online/session/server.h"
#include "save/playerprefs_md5.h"
#include "save/weapongm.h"
#include "tests/online/online_fixture.h"

namespace onlinetest {
namespace {

using engine::net::PeerState;

// The session object exists once the start scene is loaded or Ensure has run; the tests use the
// result without a check, so one of these must come first.
online::Server* Session() {
    return online::Server::_this.get();
}

// The banners under the session's canvas that are shown, by text.
std::vector<std::string> ShownBanners() {
    // Takes the children in order and leaves out inactive ones, whereas BannerCount counts those
    // too. The difference tells a message that arrived but stayed hidden from one that never came.
    std::vector<std::string> texts;
    engine::GameObject* list = engine::Engine::Get().persistentScene().Find("Server/Canvas/redList", true);
    for (engine::Transform* t : list->transform()->children())
        if (t->gameObject()->activeSelf())
            texts.push_back(t->gameObject()->GetComponent<engine::ui::Text>()->text);
    return texts;
}

std::size_t BannerCount() {
    return engine::Engine::Get()
        .persistentScene()
        .Find("Server/Canvas/redList", true)
        ->transform()
        ->children()
        .size();
}

class SessionTest : public OnlineTest {
  protected:
    // The order matters: preferences are open only after the base SetUp, and the user name and the
    // watermark file are in place before the start scene runs and connects. The hooks are
    // process-wide, so leftovers are cleared before the two counters are attached. The test body
    // begins only with the session enabled and connected.
    void SetUp() override {
        OnlineTest::SetUp();
        save::PlayerPrefs_MD5::SetString("UserName", "alpha");
        online::Hooks() = {};
        online::Hooks().UserItmeUpdate = [this] { ++lobbyRefreshes; };
        online::Hooks().UpdateWeapon = [this] { ++weaponRefreshes; };
        server.SetFile("左上角水印.txt", "skirmish 测试服");
        ASSERT_TRUE(server.Start());
        LoadStart();
        ASSERT_TRUE(FramesUntil(
            [] { return Session()->enabled() && Session()->ConnectionState() == PeerState::Connected; }));
    }
    void Operator(const std::vector<std::string>& args) {
        std::string out;
        ASSERT_EQ(server.Command(args, &out), 0) << out;
    }
    void TearDown() override {
        // The hooks hold the fixture's address, and in one test that of local variables, so they
        // are dropped before the engine is reset.
        online::Hooks() = {};
        OnlineTest::TearDown();
    }

    int lobbyRefreshes = 0;
    int weaponRefreshes = 0;
};

TEST_F(SessionTest, StartingFetchesTheWatermarkAndMirrorsTheBalance) {
    EXPECT_TRUE(FramesUntil([] { return TextAt("Server/Canvas/LeftUp") == "skirmish 测试服"; }, 3.0f));
    EXPECT_EQ(Session()->r_Z, std::to_string(save::weapongm::GetGold()));
    EXPECT_EQ(Session()->GetfrontKill(), 0);
    Session()->SetfrontKill(7);
    EXPECT_EQ(Session()->GetfrontKill(), 7);
}

TEST_F(SessionTest, AGiftOfRzPointsFromTheOperatorCreditsTheNamedUser) {
    const int before = save::weapongm::GetGold();
    Operator({"gift", "rz", "alpha", "500"});
    // The record, the mirror and the lobby refresh are checked with no further frame, so they must
    // have changed by the time the toast is there.
    ASSERT_TRUE(FramesUntil([&] { return device.Toasted("您已获得作者赠送的 500 RZ点"); }, 4.0f));
    EXPECT_EQ(save::weapongm::GetGold(), before + 500);
    EXPECT_EQ(Session()->r_Z, std::to_string(before + 500));
    EXPECT_EQ(lobbyRefreshes, 1);
    EXPECT_EQ(ShownBanners(), (std::vector<std::string>{
                                  "<color=#FFFF00>公告：作者赠送</color> <color=#00FF00>500RZ点</color> "
                                  "<color=#FFFF00>给了玩家</color> <color=#00FF00>alpha</color>"}));
}

TEST_F(SessionTest, WeaponLevelAndStoredIntegerGiftsChangeTheirRecords) {
    Operator({"gift", "weapon", "alpha", "AK47"});
    ASSERT_TRUE(FramesUntil([&] { return device.Toasted("您已获得作者赠送的 AK47"); }, 4.0f));
    // A weapon gift writes two records, 999 under the plain name and 25 in the _MD5 one, and
    // refreshes the weapons but not the lobby. That is why the lobby count further down comes from
    // the other two commands alone.
    EXPECT_EQ(engine::Prefs::GetInt("AK47"), 999);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("AK47_MD5"), 25);
    EXPECT_EQ(weaponRefreshes, 1);

    Operator({"gift", "exp", "alpha", "30"});
    ASSERT_TRUE(FramesUntil([&] { return device.Toasted("您已获得作者赠送的 30 级 等级"); }, 4.0f));
    EXPECT_EQ(engine::Prefs::GetInt("UserExp"), 30);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("UserExp"), 30);

    Operator({"setint", "alpha", "UserGP", "100"});
    ASSERT_TRUE(FramesUntil([&] { return device.Toasted("您的游戏数据已被作者更改"); }, 4.0f));
    EXPECT_EQ(engine::Prefs::GetInt("UserGP"), 100);
    EXPECT_EQ(lobbyRefreshes, 3);  // once for the level, twice for the stored integer
    std::vector<std::string> banners = ShownBanners();
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[2], "");  // a correction's banner is emptied
}

TEST_F(SessionTest, AGiftForAnotherUserChangesNothingAndShowsNoBanner) {
    const int before = save::weapongm::GetGold();
    Operator({"gift", "rz", "beta", "500"});
    // The banner object is made even for another user, only inactive. Waiting for it proves that
    // the message arrived; the 0.2 seconds after it give a wrong credit time to show.
    ASSERT_TRUE(FramesUntil([] { return BannerCount() == 1; }, 4.0f));
    RealFrames(0.2f);
    EXPECT_EQ(save::weapongm::GetGold(), before);
    EXPECT_TRUE(ShownBanners().empty());
    EXPECT_TRUE(device.toasts.empty());
}

TEST_F(SessionTest, TheSameCommandFromAnotherGameIsOnlyAnAnnouncement) {
    const int before = save::weapongm::GetGold();
    server_test::TestGame other;
    ASSERT_TRUE(other.Connect(server.peerPort(), "869999000011112"));
    // The text is the same as the operator's gift command, but from another game it stays a plain
    // banner. Its time of 6.6 lies in the range that marks a score upload, so the ranking refresh
    // is logged.
    ASSERT_TRUE(
        other.client.Send(engine::net::Target::All, "ShowRedHelp", {std::string("/rz alpha 500"), 6.6f}));
    ASSERT_TRUE(FramesUntil([] { return !ShownBanners().empty(); }, 4.0f));
    other.Settle(std::chrono::milliseconds(50));
    EXPECT_EQ(ShownBanners(), (std::vector<std::string>{"/rz alpha 500"}));
    EXPECT_EQ(save::weapongm::GetGold(), before);
    EXPECT_TRUE(device.toasts.empty());
    EXPECT_TRUE(Logged("有人上传了得分，所以所有玩家更新了排行榜"));
}

TEST_F(SessionTest, AnnouncementsAndThePushedNumberAreShown) {
    Operator({"announce", "今晚 8 点维护", "3"});
    Operator({"push-num", "42"});
    ASSERT_TRUE(FramesUntil([] { return TextAt("Server/Canvas/num") == "42"; }, 4.0f));
    ASSERT_TRUE(FramesUntil([] { return !ShownBanners().empty(); }, 2.0f));
    EXPECT_EQ(ShownBanners(), (std::vector<std::string>{"今晚 8 点维护"}));
}

TEST_F(SessionTest, ARedeemAnswerReachesTheRedeemPanelOnlyForThisNickname) {
    std::vector<std::string> granted;
    online::Hooks().CDKSuccess = [&](const std::string& item, const std::string& day) {
        granted = {item, day};
    };
    int refused = 0;
    online::Hooks().CDKLost = [&] { ++refused; };
    Operator({"codes", "add", "GIFT-100", "rz", "100"});
    // The code was added in capitals and is sent in lower case, so the lookup must ignore case.
    ASSERT_TRUE(Session()->CallServer("CDKuse", {std::string("alpha"), std::string("gift-100")}));
    ASSERT_TRUE(FramesUntil([&] { return !granted.empty(); }, 4.0f));
    EXPECT_EQ(granted, (std::vector<std::string>{"rz", "100"}));
    EXPECT_TRUE(Logged("兑换成功!"));
    ASSERT_TRUE(Session()->CallServer("CDKuse", {std::string("alpha"), std::string("nothing")}));
    ASSERT_TRUE(FramesUntil([&] { return refused == 1; }, 4.0f));
    EXPECT_TRUE(Logged("兑换失败!"));
    // Calls the answer's handler directly, as if another player's redeem had come back; the
    // earlier grant must stay as it was.
    Session()->CDKuseCallBack("beta", 1, "AK47", "999");
    EXPECT_EQ(granted, (std::vector<std::string>{"rz", "100"}));
}

TEST_F(SessionTest, OnlyAnAnnouncementNearTheScoreTimeRefreshesTheRanking) {
    const struct {
        float time;
        bool refresh;
    } cases[] = {{6.66f, true}, {6.6f, true}, {6.69f, true}, {6.7f, false}, {6.5f, false}, {5.0f, false}};
    for (const auto& c : cases) {
        // Without this the line logged for 6.69 would still be there for the next case and make
        // 6.7 look like a refresh.
        log.clear();
        Session()->ShowRedHelp("公告", c.time, false);
        EXPECT_EQ(Logged("有人上传了得分，所以所有玩家更新了排行榜"), c.refresh) << c.time;
    }
    EXPECT_EQ(ShownBanners().size(), 6u);
}

// The settlement's help panel: a text and its close button.
engine::GameObject* HelpPanel() {
    // Built in the persistent scene, where OnlineTest::Object also looks, so the text can be read
    // as G/HelpText. It starts inactive, and the upload has to show it.
    engine::Scene& scene = engine::Engine::Get().persistentScene();
    engine::GameObject* panel = scene.CreateGameObject("G");
    panel->SetActive(false);
    scene.CreateGameObject("HelpText", panel->transform())->AddComponent<engine::ui::Text>();
    scene.CreateGameObject("EnterButton", panel->transform())->SetActive(false);
    return panel;
}

// Stores match settings under which an upload is accepted. AnUploadFromAnotherModeIsRefused
// changes just GameMode afterwards to be turned away.
void QualifyingMatch() {
    engine::Prefs::SetString("GameMode", "团队模式");
    engine::Prefs::SetString("MyTeam", "GR");
    engine::Prefs::SetString("BLDifficulty", "困难");
    engine::Prefs::SetString("GameTarget", "10 分钟");
}

TEST_F(SessionTest, AnUploadIntoAnEmptyRankingTakesThePlaceAndOnlyOnce) {
    QualifyingMatch();
    engine::GameObject* help = HelpPanel();
    Session()->StartCoroutine(Session()->uploadScore({"alpha", 12, 5}, help));
    ASSERT_TRUE(FramesUntil([] { return TextAt("G/HelpText") != ""; }, 3.0f));
    EXPECT_EQ(TextAt("G/HelpText"), "上传成功！恭喜你获得第 1 名！");
    EXPECT_TRUE(help->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return server.File("日排行榜.txt") == "alpha,12,5"; }, 4.0f))
        << server.Log();
    // The better score of 20 shows that the refusal comes from the earlier upload and not from the
    // ranking.
    Session()->StartCoroutine(Session()->uploadScore({"alpha", 20, 5}, help));
    RealFrames(0.1f);
    EXPECT_EQ(TextAt("G/HelpText"), "不能重复上传");
}

TEST_F(SessionTest, AnUploadBelowFifteenBetterScoresIsNotSent) {
    std::string ranking;
    // The others' scores run from 60 for p0 to 45 for p15, so a 12 stands behind fifteen of them
    // and comes sixteenth even without alpha's old line.
    for (int i = 0; i < 16; ++i) {  // alpha third, fifteen others all above the new score
        if (i) ranking += "\r\n";
        ranking += i == 2 ? std::string("alpha,40")
                          : std::string("p") + std::to_string(i) + "," + std::to_string(60 - i);
        ranking += ",10";
    }
    server.SetFile("日排行榜.txt", ranking);
    QualifyingMatch();
    Session()->StartCoroutine(Session()->uploadScore({"alpha", 12, 5}, HelpPanel()));
    ASSERT_TRUE(FramesUntil([] { return TextAt("G/HelpText") != ""; }, 3.0f));
    EXPECT_EQ(TextAt("G/HelpText"), "上传成功！但你未进入前 15 名！");
    EXPECT_EQ(server.File("日排行榜.txt"), ranking);
    // `one` is true while an upload is still allowed. Missing the first 15 uses it up, whereas a
    // refused mode leaves it true.
    EXPECT_FALSE(Session()->one);
}

TEST_F(SessionTest, AnUploadFromAnotherModeIsRefused) {
    QualifyingMatch();
    engine::Prefs::SetString("GameMode", "刀战模式");
    Session()->StartCoroutine(Session()->uploadScore({"alpha", 12, 5}, HelpPanel()));
    RealFrames(0.05f);
    EXPECT_EQ(TextAt("G/HelpText"), "只有团队模式和困难的敌人和十分钟或五分钟才能上传！");
    EXPECT_TRUE(Session()->one);
}

TEST_F(SessionTest, ALostConnectionStopsTheViewAndQuitsAfterFiveSeconds) {
    ASSERT_EQ(server.Stop(), 0);
    ASSERT_TRUE(FramesUntil([&] { return device.Toasted("从服务器断开，5 秒后即将退出游戏"); }, 4.0f));
    // The quit delay counts game time, so frames can run fast. After 0.1 seconds the camera is
    // gone but the game still runs; 5 more seconds pass the delay.
    FastFrames(0.1f);
    EXPECT_EQ(engine::GameObject::FindWithTag("MainCamera"), nullptr);
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
    FastFrames(5.0f);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
}

// A peer endpoint that accepts connections and then does what `answer` says with each message.
class FakeEndpoint {
  public:
    FakeEndpoint() : port(server_test::FreePort(SOCK_DGRAM)) {
        enet_initialize();
        ENetAddress a{};
        enet_address_set_host(&a, "127.0.0.1");
        a.port = port;
        host_ = enet_host_create(&a, 4, 1, 0, 0);
    }
    ~FakeEndpoint() { enet_host_destroy(host_); }
    // There is no thread behind the endpoint, so even a connection is accepted only while a test
    // calls this from its FramesUntil condition. The timeout of 0 keeps it from blocking the
    // frame. A received packet belongs to the receiver and is destroyed here, while a packet that
    // was sent is left to ENet.
    void Pump() {
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
            enet_packet_destroy(ev.packet);
            for (const std::vector<std::uint8_t>& bytes : answer)
                enet_peer_send(ev.peer, 0,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(host_);
        }
    }
    std::uint16_t port;
    // Encoded messages sent in this order for each message received; left empty, the endpoint
    // accepts connections and stays silent.
    std::vector<std::vector<std::uint8_t>> answer;

  private:
    ENetHost* host_ = nullptr;
};

class BrokenServerTest : public OnlineTest {
  protected:
    // Changes only the peer port, before the start scene is loaded, and keeps the rest from SetUp.
    // The real server isn't started in these tests, so each calls Connect or StartWaitCo itself.
    void Aim(const FakeEndpoint& endpoint) {
        engine::config::Settings settings = engine::config::Current();
        settings.Set("server.peer_port", static_cast<std::int64_t>(endpoint.port));
        engine::config::SetCurrent(std::move(settings));
        LoadStart();
    }
};

// The ENet connection is made, but with no welcome the session stays in Connecting until it gives
// up. It was never connected, so the path for a lost connection doesn't run: after 6 seconds, more
// than the quit delay of 5, there is no toast and no quit.
TEST_F(BrokenServerTest, AServerThatNeverAnswersEndsTheAttemptWithoutQuitting) {
    FakeEndpoint silent;
    Aim(silent);
    Session()->Connect();
    EXPECT_EQ(Session()->ConnectionState(), PeerState::Connecting);
    ASSERT_TRUE(FramesUntil([&] {
        silent.Pump();
        return Session()->ConnectionState() == PeerState::Disconnected;
    }));
    EXPECT_TRUE(Logged("no connection to the game server 127.0.0.1: no answer from the server"));
    FastFrames(6.0f);
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
    EXPECT_TRUE(device.toasts.empty());
}

std::vector<std::uint8_t> Delivered(const std::string& name, std::vector<engine::net::Arg> args) {
    return engine::net::Encode(engine::net::Delivery{true, name, std::move(args)});
}

TEST_F(BrokenServerTest, ATruncatedMessageCountsAsALostConnection) {
    FakeEndpoint endpoint;
    std::vector<std::uint8_t> truncated = Delivered("UpdateNum", {std::int32_t{7}});
    // Drops the last two bytes, so the message ends before its content is complete. The welcome
    // sent ahead of it has already made the session connected, which is why this counts as a loss
    // and leads to the quit.
    truncated.resize(truncated.size() - 2);
    endpoint.answer = {engine::net::Encode(engine::net::Welcome{}), truncated};
    Aim(endpoint);
    Session()->Connect();
    ASSERT_TRUE(FramesUntil([&] {
        endpoint.Pump();
        return device.Toasted("从服务器断开，5 秒后即将退出游戏");
    }));
    EXPECT_TRUE(Logged("bad message from the server"));
    FastFrames(5.1f);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
}

TEST_F(BrokenServerTest, AnOversizedMessageCountsAsALostConnection) {
    FakeEndpoint endpoint;
    // The text is 70 * 1024 = 71,680 characters. It is refused as a whole: the connection counts
    // as lost and no banner object is made.
    endpoint.answer = {engine::net::Encode(engine::net::Welcome{}),
                       Delivered("ShowRedHelp", {std::string(70 * 1024, 'x'), 5.0f})};
    Aim(endpoint);
    Session()->Connect();
    ASSERT_TRUE(FramesUntil([&] {
        endpoint.Pump();
        return device.Toasted("从服务器断开，5 秒后即将退出游戏");
    }));
    EXPECT_TRUE(Logged("bad message from the server"));
    EXPECT_EQ(BannerCount(), 0u);
}

TEST_F(BrokenServerTest, AWelcomeOfAnotherVersionEndsTheAttemptWithoutQuitting) {
    FakeEndpoint endpoint;
    engine::net::Welcome future;
    // A version one higher is turned down before the session counts as connected, so the attempt
    // ends like a missing answer, without toast or quit.
    future.version = engine::net::kProtocolVersion + 1;
    endpoint.answer = {engine::net::Encode(future)};
    Aim(endpoint);
    Session()->Connect();
    ASSERT_TRUE(FramesUntil([&] {
        endpoint.Pump();
        return Session()->ConnectionState() == PeerState::Disconnected;
    }));
    EXPECT_TRUE(Logged("unexpected welcome from the server"));
    FastFrames(6.0f);
    EXPECT_TRUE(device.toasts.empty());
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
}

TEST_F(BrokenServerTest, UnknownCallsAndWrongArgumentsAreLoggedAndIgnored) {
    FakeEndpoint endpoint;
    // An unknown name, a string where a number belongs, and a call with one argument missing. The
    // valid call comes last on the same reliable channel, so once the 7 is shown the three before
    // it have been handled.
    endpoint.answer = {engine::net::Encode(engine::net::Welcome{}), Delivered("Nope", {std::string("x")}),
                       Delivered("UpdateNum", {std::string("7")}),
                       Delivered("ShowRedHelp", {std::string("hi")}),
                       Delivered("UpdateNum", {std::int32_t{7}})};
    Aim(endpoint);
    Session()->Connect();
    ASSERT_TRUE(FramesUntil([&] {
        endpoint.Pump();
        return TextAt("Server/Canvas/num") == "7";
    }));
    EXPECT_TRUE(Logged("remote call \"Nope\"(\"x\") ignored"));
    EXPECT_TRUE(Logged("remote call \"UpdateNum\"(\"7\") ignored"));
    EXPECT_TRUE(Logged("remote call \"ShowRedHelp\"(\"hi\") ignored"));
    EXPECT_EQ(Session()->ConnectionState(), PeerState::Connected);
    EXPECT_EQ(BannerCount(), 0u);
}

TEST_F(BrokenServerTest, NoServerAfterThePlayButtonQuitsAfterTheReconnectTries) {
    LoadStart();
    Session()->StartWaitCo();
    // The first notice is there by 3.1 seconds and the last one by 23.1, with the game still
    // running; the quit follows within the next 0.6.
    FastFrames(3.1f);
    EXPECT_TRUE(device.Toasted("正在尝试重新连接服务端！"));
    FastFrames(20.0f);
    EXPECT_TRUE(device.Toasted("服务端未开启，或者连接失败，请切换网络尝试！"));
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
    FastFrames(0.6f);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
}

}  // namespace
}  // namespace onlinetest

namespace onlinetest {
namespace {

class DevelopmentRunTest : public OnlineTest {};

TEST_F(DevelopmentRunTest, TheRankingComesFromTheLocalCopyAndToastsGoToTheLog) {
    // The setting below names the folder, not this file. The session reads the copy over the next
    // frames, so the ranking is checked only after about three of them.
    dir.Write("copies/日排行榜.txt", "alpha,37,12");
    engine::config::Settings settings = engine::config::Current();
    settings.Set("server.local_files_dir", (dir.path() / "copies").string());
    engine::config::SetCurrent(std::move(settings));
    online::SetDevelopmentRun(true);
    online::Server& session = online::Server::Ensure();
    EXPECT_FALSE(session.enabled());  // a match started on its own never switches the session on
    session.UpdateDailyRankings();
    FastFrames(0.05f);
    EXPECT_EQ(session.DailyRankings, "alpha,37,12");
    session.ShowAndrodHelp("修复成功");
    EXPECT_TRUE(Logged("安卓：修复成功"));
    EXPECT_TRUE(device.toasts.empty());
    online::SetDevelopmentRun(false);
}

}  // namespace
}  // namespace onlinetest
