// The lobby against a real skirmish-server: two games upload and both see the new ranking, redeem
// codes from the operator's command line, nicknames through the dialog into the registry, and a
// code typed while the server is gone.
#include <gtest/gtest.h>
#include <httplib.h>

#include "content/art/library.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "frontend/house.h"
#include "frontend/install.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
#include "online/session/server.h"
#include "online/settlement/ranking_upload.h"
#include "save/playerprefs_md5.h"
#include "save/weapongm.h"
#include "tests/online/online_fixture.h"

namespace onlinetest {
namespace {

using engine::net::PeerState;

// Has to differ from the fixture's own device, since the server keeps the use of codes apart by
// device and the tests need a second player.
constexpr const char* kOtherDevice = "869999000022223";

online::Server* Session() {
    return online::Server::_this.get();
}

// Plays one real game through the scenes, while a bare TestGame client stands in for a second
// player on the same server. Helpers that assert return only from themselves, so a missing widget
// is recorded as a failure and the test body carries on.
class LobbyOnline : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // Emptied before the frontend is installed, so hooks left by an earlier test are gone and
        // whatever the installation sets stays.
        online::Hooks() = {};
        frontend::InstallFrontend();
        // Sprites are looked up by name in the art library; a name without a picture gives a null
        // sprite. The resolver is process-wide, so TearDown takes it out again and clears the
        // sprites made through it.
        engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
            const engine::Image* picture = art::Library::Get().FindImage(name);
            return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
        });
    }
    void TearDown() override {
        online::Hooks() = {};
        OnlineTest::TearDown();
        engine::ui::SpriteLibrary::SetResolver(nullptr);
        engine::ui::SpriteLibrary::Clear();
    }
    // Through the start-up scene into the lobby, with `nickname` (none when empty).
    void EnterLobby(const std::string& nickname) {
        // The name is stored before the scene loads, so the lobby finds a player who already has
        // one. With an empty string nothing is stored, and the lobby opens its name dialog.
        if (!nickname.empty()) save::PlayerPrefs_MD5::SetString("UserName", nickname);
        ASSERT_TRUE(server.Start());
        LoadStart();
        // Both conditions are needed: an enabled session has passed the device check, and a
        // connected one can send. The lobby is then loaded directly, without a press on the play
        // button.
        ASSERT_TRUE(FramesUntil(
            [] { return Session()->enabled() && Session()->ConnectionState() == PeerState::Connected; }));
        ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("House"));
        RealFrames(0.2f);
    }
    void Operator(const std::vector<std::string>& args) {
        std::string out;
        ASSERT_EQ(server.Command(args, &out), 0) << out;
    }
    static void Press(const std::string& path) {
        engine::GameObject* go = Object(path);
        ASSERT_TRUE(go) << path;
        go->GetComponent<engine::ui::Button>()->Press();
    }
    static void Type(const std::string& path, const std::string& text) {
        engine::GameObject* go = Object(path);
        ASSERT_TRUE(go) << path;
        go->GetComponent<engine::ui::InputField>()->set_text(text);
    }
    // Types the code into the redeem panel, sends it and waits for the result panel.
    static bool Redeem(const std::string& code) {
        Press("HouseUI/GiftButtons/CDKButton");
        Type("HouseUI/CDKPanel/Box/CodeInput", code);
        Press("HouseUI/CDKPanel/Box/UseButton");
        bool answered = FramesUntil([] { return Shown("HouseUI/CDKPanel/UI"); }, 4.0f);
        // A few more frames, so that the texts on the panel are filled in before the caller reads
        // them.
        RealFrames(0.1f);
        return answered;
    }
    static void CloseResult() { Press("HouseUI/CDKPanel/UI/EnterButton_1"); }
    // Asks over HTTP, as a separate reader would, instead of looking at the file on disk. A
    // request without a response gives a marker text, which then shows up in the failed
    // comparison.
    std::string RankingOverHttp() const {
        httplib::Client c("127.0.0.1", server.httpPort());
        auto res = c.Get("/RZ服务器文件/日排行榜.txt");
        return res ? res->body : "<no answer>";
    }
};

// Stores the mode, team, difficulty and target of a match; called before uploadScore so that the
// upload runs with these settings in place.
void QualifyingMatch() {
    engine::Prefs::SetString("GameMode", "团队模式");
    engine::Prefs::SetString("MyTeam", "GR");
    engine::Prefs::SetString("BLDifficulty", "困难");
    engine::Prefs::SetString("GameTarget", "10 分钟");
}

TEST_F(LobbyOnline, TwoGamesUploadAndBothSeeTheNewRanking) {
    EnterLobby("alpha");
    server_test::TestGame other;
    // The second game connects before the score is uploaded, otherwise it would miss the
    // announcement that Take looks for below.
    ASSERT_TRUE(other.Connect(server.peerPort(), kOtherDevice));

    QualifyingMatch();
    // The upload is a coroutine and advances with the frames, so its effect is awaited in the
    // server's file: the name, 12 and 5 become the line "alpha,12,5".
    Session()->StartCoroutine(Session()->uploadScore({"alpha", 12, 5}, nullptr));
    ASSERT_TRUE(FramesUntil([&] { return server.File("日排行榜.txt") == "alpha,12,5"; }, 4.0f))
        << server.Log();
    ASSERT_TRUE(other.Take("ShowRedHelp"));  // the score announcement reaches the other game
    EXPECT_EQ(RankingOverHttp(), "alpha,12,5");
    ASSERT_TRUE(FramesUntil([] { return Session()->SortStr == "全服第一名"; }, 4.0f));

    // The other game takes the first place and says so to everybody.
    ASSERT_TRUE(other.client.Send(engine::net::Target::Server, "UploadScore",
                                  {std::string("beta,30,7\r\nalpha,12,5")}));
    // Waits for the server to have handled the upload before the announcement goes out, so a game
    // that fetches the ranking on hearing it gets the new one.
    ASSERT_TRUE(server.LogHas("call UploadScore"));
    // This message goes to every game, and once it has arrived the session's place is expected to
    // drop from first to second.
    ASSERT_TRUE(other.client.Send(engine::net::Target::All, "ShowRedHelp",
                                  {std::string("beta 获得了第 1 名"), online::kRankingRefreshTime}));
    ASSERT_TRUE(FramesUntil([] { return Session()->SortStr == "全服第二名"; }, 4.0f)) << server.Log();
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text"), "beta");
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text (1)"), "30");
    // The player's own line is coloured and marked, which needs an exact match between the stored
    // nickname and the name in the ranking.
    EXPECT_EQ(TextAt("HouseUI/Sort/2/Text"), "<color=#00FF00>alpha（你）</color>");
    EXPECT_EQ(TextAt("HouseUI/SP"), "你是全服第二名,可直接使用除英雄级的全部武器!");
    EXPECT_EQ(RankingOverHttp(), "beta,30,7\r\nalpha,12,5");

    // The rankings scene shows the same two lines.
    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("Sort"));
    RealFrames(0.1f);
    EXPECT_EQ(TextAt("SortUI/List/Viewport/Content/Row 1/Name"), "beta");
    EXPECT_EQ(TextAt("SortUI/List/Viewport/Content/Row 2/Name"), "<color=#00FF00>alpha（你）</color>");
    // There are two lines in the ranking, so the third row has to be hidden and not shown blank.
    EXPECT_FALSE(Shown("SortUI/List/Viewport/Content/Row 3"));
}

TEST_F(LobbyOnline, CodesFromTheOperatorAreRedeemedOnceAndEachRefusalSaysWhy) {
    EnterLobby("alpha");
    // The codes cover the ways a redemption can end: a plain one, one that each user may redeem,
    // one that the other game uses up first, and one whose date has passed.
    Operator({"codes", "add", "GIFT-2026", "rz", "500"});
    Operator({"codes", "add", "EACH-0001", "AK47", "25", "--per-user"});
    Operator({"codes", "add", "TAKEN-001", "AWM", "999"});
    Operator({"codes", "add", "OLD-00001", "rz", "100", "--expires", "2020-01-01"});
    server_test::TestGame other;
    ASSERT_TRUE(other.Connect(server.peerPort(), kOtherDevice));
    ASSERT_TRUE(other.client.Send(engine::net::Target::Server, "CDKuse",
                                  {std::string("beta"), std::string("TAKEN-001")}));
    // Waiting for the answer makes sure the code is already used when this game tries it later.
    ASSERT_TRUE(other.Take("CDKuseCallBack"));

    // The balance is read first and the checks are relative to it, so the test does not depend on
    // what a new player starts with.
    const int gold = save::weapongm::GetGold();
    ASSERT_TRUE(Redeem(" gift-2026 "));  // spaces and case do not matter
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Name"), "使用兑换码成功兑换了500 RZ点");
    EXPECT_EQ(save::weapongm::GetGold(), gold + 500);
    EXPECT_EQ(Session()->r_Z, std::to_string(gold + 500));
    Press("HouseUI/CDKPanel/UI/EnterButton");
    EXPECT_FALSE(Shown("HouseUI/CDKPanel"));

    ASSERT_TRUE(Redeem("EACH-0001"));
    // The credit must land both in the plain preferences and in the copy kept by PlayerPrefs_MD5,
    // and the two amounts have to agree.
    EXPECT_EQ(engine::Prefs::GetInt("AK47"), 25);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("AK47_MD5"), 25);
    Press("HouseUI/CDKPanel/UI/EnterButton");

    // The message depends on the kind of code: a plain code gives the same text whoever used it,
    // while a per-user code tells the player that he has had it himself. The lower-case spelling
    // shows that a change of case does not turn a used code into a new one.
    const struct {
        const char* code;
        const char* text;
    } refused[] = {
        {"GIFT-2026", "兑换码已被使用"},            // used by this user before
        {"TAKEN-001", "兑换码已被使用"},            // used by another user
        {"each-0001", "你已经使用过这个兑换码了"},  // once per device
        {"OLD-00001", "兑换码已过期"},
        {"NO-SUCH-CODE", "兑换码不存在，请检查后再试"},
    };
    for (const auto& c : refused) {
        ASSERT_TRUE(Redeem(c.code)) << c.code;
        EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Text"), c.text) << c.code;
        EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/EnterButton_1"));
        // The refusal is closed with its own button before the next code is tried, as Redeem
        // requires.
        CloseResult();
    }
    // Still one credit of 500 and one of 25 after all the refusals, and nothing stored for the
    // weapon that went to the other game.
    EXPECT_EQ(save::weapongm::GetGold(), gold + 500);
    EXPECT_EQ(engine::Prefs::GetInt("AK47"), 25);
    EXPECT_FALSE(engine::Prefs::HasKey("AWM"));
}

TEST_F(LobbyOnline, ACodeTypedWhileTheServerIsGoneSaysSoAndCreditsNothing) {
    EnterLobby("alpha");
    // Added while the server is still running, so the code is a valid one and only the lost
    // connection can be the reason for the refusal.
    Operator({"codes", "add", "GIFT-2026", "rz", "500"});
    ASSERT_EQ(server.Stop(), 0);
    // The session needs some time to notice that the server has gone; a code sent before that
    // would test another path than the one meant here.
    ASSERT_TRUE(FramesUntil([] { return Session()->ConnectionState() == PeerState::Disconnected; }, 8.0f));
    const int gold = save::weapongm::GetGold();
    ASSERT_TRUE(Redeem("GIFT-2026"));
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Text"), "无法连接服务器，兑换码没有发出，请稍后再试");
    EXPECT_EQ(save::weapongm::GetGold(), gold);
}

TEST_F(LobbyOnline, NicknamesAreRefusedRuleByRuleAndTheAcceptedOneIsRegistered) {
    // One of the refused names is taken from this ranking, so the file is set before the start and
    // the test waits until the session has loaded it.
    server.SetFile("日排行榜.txt", "甲一,30,5\r\n乙二,20,4");
    EnterLobby("");
    ASSERT_TRUE(FramesUntil([] { return Session()->DailyRankings == "甲一,30,5\r\n乙二,20,4"; }, 4.0f));
    ASSERT_TRUE(Shown("HouseUI/NameDialog"));
    // Each entry is written to break one rule. Some look harmless on screen: one has the
    // zero-width space U+200B between its characters, and the last has the Cyrillic letter U+043E
    // where a Latin o would be.
    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        {"", "请输入昵称再点确定！"},
        {"老 王", "昵称不能包含空格！"},
        {"老王.", "昵称不能包含,，。.*等符号！"},
        {"GM", "昵称不能包null含等！"},
        {"开发者", "昵称不能包含与作者有关的关键字！"},
        {"老妈", "昵称不能有辱骂！"},
        {"傻子", "昵称不能有辱骂！"},
        {"Bob", "昵称不能有辱骂！"},
        {"艹", "昵称不能有辱骂！"},
        {"乙二", "昵称不能与当前排行榜昵称相同，请换一个！"},
        {"老\u200B王", "昵称不能包含看不见的字符！"},
        {"战神😀", "昵称不能包含表情符号！"},
        {"T\u043Em", "昵称不能混用拉丁、希腊、西里尔字母！"},
    };
    // The dialog has to stay open after a refusal, since the loop types the next name straight
    // into it.
    for (const auto& c : refused) {
        Type("HouseUI/NameDialog/Box/NameInput", c.name);
        Press("HouseUI/NameDialog/Box/ConfirmButton");
        EXPECT_EQ(TextAt("HouseUI/NameDialog/Box/HelpText (1)"), c.message) << c.name;
        EXPECT_TRUE(Shown("HouseUI/NameDialog")) << c.name;
    }
    // Checked before the valid name is entered, so it shows that none of the refused ones was
    // saved.
    EXPECT_FALSE(save::PlayerPrefs_MD5::HasKey("UserName"));
    Type("HouseUI/NameDialog/Box/NameInput", "夜行者");
    Press("HouseUI/NameDialog/Box/ConfirmButton");
    EXPECT_FALSE(Shown("HouseUI/NameDialog"));
    EXPECT_EQ(save::PlayerPrefs_MD5::GetString("UserName"), "夜行者");
    // The registry entry is written by the server after a call over the network, so the log is
    // awaited before the file is read. The entry is the nickname, a comma and this device's
    // identifier.
    ASSERT_TRUE(server.LogHas("call SaveName")) << server.Log();
    EXPECT_EQ(server.File("所有昵称.txt"), "夜行者," + online::GetIMEI::ThisIMEI + "\n");
}

}  // namespace
}  // namespace onlinetest
