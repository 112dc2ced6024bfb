// The lobby's nickname dialog, its top three with the ranking title, the daily reward and the
// redeem panel's answers, on the real screen file.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/cdk_manager.h"
#include "frontend/daily_reward.h"
#include "frontend/house.h"
#include "frontend/house_itme.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
#include "platform/device/device_bridge.h"
#include "tests/frontend/screen_fixture.h"

namespace {

namespace rec = save::records;
using frontend::House;

// Drives the lobby's name dialog, ranking, daily reward and redeem panel by clicks, direct calls
// and the online hooks, then checks labels, stored records and toasts. A test usually stores a
// name, loads the House scene, and puts the server's data into Session() before triggering the
// redraw or answer. The device, the hooks and the reward's clock are process-wide, so the fixture
// replaces them and puts them back. Toasts stands in for the device and keeps the texts it is
// asked to show.
class Toasts : public platform::DeviceBridge {
  public:
    std::vector<std::string> shown;
    void ShowToast(const std::string& text) override { shown.push_back(text); }
    std::string GetIMEI() override { return "861234567890123"; }
    void SetVibrator() override {}
    void OpenQQ() override {}
    void OpenWX() override {}
};

class LobbyGifts : public ScreenTest {
  protected:
    // The device is set before a test loads the scene, so toasts from loading are caught as well.
    void SetUp() override {
        ScreenTest::SetUp();
        platform::SetDevice(&toasts);
        online::Hooks() = {};
    }
    // The clock is put back because a test's replacement refers to a local variable that is gone
    // by now. The device pointer is cleared while toasts, a member of this fixture, still exists.
    void TearDown() override {
        frontend::meitianV::Now = [] { return std::time(nullptr); };
        online::Hooks() = {};
        platform::SetDevice(nullptr);
        ScreenTest::TearDown();
    }
    static House& Lobby() { return *House::_this.get(); }
    // Skips empty slots and gives null when no weapon has the name.
    static frontend::HouseItme* Entry(const std::string& name) {
        for (auto& e : Lobby().WeaponLength)
            if (e && e->name() == name) return e.get();
        return nullptr;
    }
    // Tests call it before Load, so the lobby comes up with a user already named.
    void Named(const std::string& name) { save::PlayerPrefs_MD5::SetString(rec::kUserName, name); }
    static void Level(int level) { save::PlayerPrefs_MD5::SetInt(rec::kUserExp, level); }
    // Matches the whole text against every toast since the list was last cleared, so an old toast
    // can satisfy a later check.
    bool Toasted(const std::string& text) const {
        return std::find(toasts.shown.begin(), toasts.shown.end(), text) != toasts.shown.end();
    }
    Toasts toasts;
};

TEST_F(LobbyGifts, TheDialogRefusesANameWithTheRuleMessageAndStoresNothing) {
    Load("House");
    // One player per line, with fields split by commas; the first field is the name the dialog
    // compares with.
    Session().DailyRankings = "甲一,30,5\n乙二,20,4";
    const std::string message = "HouseUI/NameDialog/Box/HelpText (1)";
    // One name for each refusal: the insult rule, a name already in the ranking, and an empty
    // input.
    for (auto [name, text] : {std::pair{"Bob", "昵称不能有辱骂！"},
                              {"乙二", "昵称不能与当前排行榜昵称相同，请换一个！"},
                              {"", "请输入昵称再点确定！"}}) {
        Lobby().SetName(name);
        EXPECT_EQ(TextAt(message), text) << name;
        EXPECT_TRUE(Shown("HouseUI/NameDialog"));
    }
    // A refused name must reach neither the PlayerPrefs_MD5 record nor the plain one; an accepted
    // name is written to both.
    EXPECT_FALSE(save::PlayerPrefs_MD5::HasKey(rec::kUserName));
    EXPECT_FALSE(Has(rec::kUserName));
    Lobby().SetName("Tom");
    EXPECT_FALSE(Shown("HouseUI/NameDialog"));
    EXPECT_EQ(save::PlayerPrefs_MD5::GetString(rec::kUserName), "Tom");
    EXPECT_EQ(Text(rec::kUserName), "Tom");
    EXPECT_EQ(TextAt("HouseUI/TopBar/UserName"), "Tom");
}

TEST_F(LobbyGifts, TheDiceOffersASuggestionThatPassesTheRules) {
    Load("House");
    // Repeated, because one suggestion passing says little about the others.
    for (int i = 0; i < 30; ++i) {
        Click("HouseUI/NameDialog/Box/RandomButton");
        std::string offered = Lobby().NameInput->text();
        // This text is the input's placeholder caption and must not be offered as a name.
        EXPECT_NE(offered, "推荐昵称");
        ASSERT_FALSE(offered.empty());
        Click("HouseUI/NameDialog/Box/ConfirmButton");
        EXPECT_EQ(TextAt("HouseUI/NameDialog/Box/HelpText (1)"), "") << offered;
        // Removing the name and reopening the dialog lets the next round start as an unnamed user.
        save::PlayerPrefs_MD5::DeleteKey(rec::kUserName);
        Lobby().SetNameUI_ON();
    }
}

TEST_F(LobbyGifts, TheRepairButtonGivesAGeneratedNicknameWithoutThePlainCopy) {
    Load("House");
    std::string id = TextAt("HouseUI/NameDialog/RandomID");
    // The prefix "id:" takes 3 characters and the other 15 follow it; the length is asserted
    // before substr relies on it.
    ASSERT_EQ(id.size(), 3u + 10u + 5u) << id;
    EXPECT_EQ(id.substr(0, 3), "id:");
    Click("HouseUI/NameDialog/RepairButton");
    EXPECT_FALSE(Shown("HouseUI/NameDialog"));
    std::string name = save::PlayerPrefs_MD5::GetString(rec::kUserName);
    ASSERT_TRUE(name.starts_with("rzline")) << name;
    // The digits start at index 6, right after "rzline", and the number lies between 0 and 99998.
    EXPECT_GE(std::stoi(name.substr(6)), 0);
    EXPECT_LE(std::stoi(name.substr(6)), 99998);
    // Unlike a name typed into the dialog, the generated one is stored through PlayerPrefs_MD5
    // alone.
    EXPECT_FALSE(Has(rec::kUserName));
    EXPECT_TRUE(Toasted("已为你随机生成昵称:" + name + ",请进入商城再返回仓库刷新武器"));
    EXPECT_EQ(TextAt("HouseUI/TopBar/UserName"), name);
}

TEST_F(LobbyGifts, TheSecondPlaceIsGreenAndGivesEveryWeaponButTheHeroLevelOnes) {
    Named("alpha");
    Load("House");
    Session().DailyRankings = "甲一,30,5\nalpha,20,4\n丙三,10,3";
    Lobby().SortShow();
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text"), "甲一");
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text (1)"), "30");
    // The user's own row is coloured and its name gets a suffix; the other rows stay plain.
    EXPECT_EQ(TextAt("HouseUI/Sort/2/Text"), "<color=#00FF00>alpha（你）</color>");
    EXPECT_EQ(TextAt("HouseUI/Sort/2/Text (1)"), "<color=#00FF00>20</color>");
    EXPECT_TRUE(Shown("HouseUI/Sort/2/ME"));
    EXPECT_FALSE(Shown("HouseUI/Sort/1/ME"));
    EXPECT_EQ(Session().SortStr, "全服第二名");
    EXPECT_EQ(TextAt("HouseUI/SP"), "你是全服第二名,可直接使用除英雄级的全部武器!");
    frontend::HouseItme* plain = Entry("AK47");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isfreeall);
    EXPECT_TRUE(plain->gameObject()->activeSelf());
    EXPECT_TRUE(plain->RZ->activeSelf());
    // Takes a hero weapon the user does not own, because an owned one would be visible whatever
    // the ranking gives.
    auto hero = std::find_if(Lobby().WeaponLength.begin(), Lobby().WeaponLength.end(),
                             [](auto& e) { return e && e->isVVIP && !rec::IsOwned(e->name()); });
    ASSERT_NE(hero, Lobby().WeaponLength.end());
    EXPECT_FALSE((*hero)->isfreeall);
    EXPECT_FALSE((*hero)->gameObject()->activeSelf());

    // A new ranking without the user takes the title and the weapons away again.
    Session().DailyRankings = "甲一,30,5\n乙二,20,4\n丙三,10,3\nalpha,9,4";
    // Goes through the hook instead of SortShow, so it also proves that the loaded lobby listens
    // for new rankings.
    online::Hooks().RankingsChanged();
    EXPECT_EQ(Session().SortStr, "");
    EXPECT_EQ(TextAt("HouseUI/SP"), "");
    EXPECT_FALSE(plain->isfreeall);
    // AK47 was visible through the title alone; it is not owned, so it hides again.
    EXPECT_FALSE(plain->gameObject()->activeSelf());
    EXPECT_EQ(TextAt("HouseUI/Sort/2/Text"), "乙二");
}

TEST_F(LobbyGifts, TheFirstOfTheUsersLinesGivesTheTitle) {
    Named("alpha");
    Load("House");
    Session().DailyRankings = "alpha,30,5\n乙二,20,4\nalpha,10,5";
    Lobby().SortShow();
    EXPECT_EQ(Session().SortStr, "全服第一名");
    // The second match is shown without colour or suffix, so the marking goes with the title and
    // not with the name.
    EXPECT_EQ(TextAt("HouseUI/Sort/3/Text"), "alpha");
    EXPECT_EQ(TextAt("HouseUI/SP"), "你是全服第一名,可直接使用全部武器,可使用完整游戏辅助功能!");
    // First place includes the hero weapons, which second place leaves out.
    for (auto& e : Lobby().WeaponLength) EXPECT_TRUE(e->isfreeall) << e->name();
}

TEST_F(LobbyGifts, AShortRankingGivesNoTitleAndABrokenLineShowsWhatItHolds) {
    Named("alpha");
    Load("House");
    // Each of these has a single line. Even "a,1", which is well formed, leaves the first row
    // empty.
    for (const char* ranking : {"", "a,1", "alp"}) {
        Session().DailyRankings = ranking;
        Lobby().SortShow();
        EXPECT_EQ(Session().SortStr, "") << ranking;
        EXPECT_EQ(TextAt("HouseUI/Sort/1/Text"), "") << ranking;
    }
    // Three lines, the first without a comma and the second blank. The blank line still counts as
    // a place, otherwise alpha would come second instead of third.
    Session().DailyRankings = "甲一\n\nalpha,7";
    Lobby().SortShow();
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text"), "甲一");
    EXPECT_EQ(TextAt("HouseUI/Sort/1/Text (1)"), "");
    EXPECT_EQ(TextAt("HouseUI/Sort/2/Text"), "");
    EXPECT_EQ(Session().SortStr, "全服第三名");
}

TEST_F(LobbyGifts, TheDailyRewardOncePerDayFromLevelThree) {
    Named("alpha");
    std::time_t now = 1798200000;  // 2026-12-25 around noon in most zones
    // Captured by reference, so changing now moves the reward's clock without a new scene.
    frontend::meitianV::Now = [&] { return now; };
    Level(2);
    Load("House");
    Click("HouseUI/GiftButtons/DailyButton");
    EXPECT_TRUE(Toasted("等级必须大于等于 3 级（一根杠）才能领取"));
    // A refusal must not use up the day, which is why the same day still works after the level
    // goes up.
    EXPECT_FALSE(Has(rec::kLastRewardDay));
    EXPECT_FALSE(Shown("HouseUI/DailyGift"));

    // Raised after Load, so the button has to read the level at the click.
    Level(21);
    Click("HouseUI/GiftButtons/DailyButton");
    ASSERT_TRUE(Shown("HouseUI/DailyGift"));
    // The day is recorded when the dialog opens, before a weapon is chosen.
    EXPECT_EQ(Text(rec::kLastRewardDay), frontend::ShortDate(frontend::LocalDay(now)));
    Find("HouseUI/DailyGift/Box/Dropdown")->GetComponent<engine::ui::Dropdown>()->set_value(0);
    Click("HouseUI/DailyGift/Box/EnterButton");
    // At level 21 the reward is 2 uses, the same number the toast names.
    EXPECT_EQ(Int("AK47"), 2);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("AK47_MD5"), 25);
    EXPECT_TRUE(Toasted("领取成功 2 次，快去装备吧！"));
    EXPECT_FALSE(Shown("HouseUI/DailyGift"));
    EXPECT_TRUE(Entry("AK47")->gameObject()->activeSelf());

    // Emptied so that the next check cannot be met by an earlier toast.
    toasts.shown.clear();
    Click("HouseUI/GiftButtons/DailyButton");
    EXPECT_TRUE(Toasted("你今天已经领过了，每天再♂来吧！"));
    // The stored day now lies in the future. A test for a different day alone would open the
    // dialog here, so the day has to be later than the stored one.
    now -= 3 * 24 * 3600;  // the clock set back three days
    Click("HouseUI/GiftButtons/DailyButton");
    EXPECT_FALSE(Shown("HouseUI/DailyGift"));
    // Three days back and four forward is one day after the first claim.
    now += 4 * 24 * 3600;
    Click("HouseUI/GiftButtons/DailyButton");
    EXPECT_TRUE(Shown("HouseUI/DailyGift"));
    // An owned weapon gets nothing more.
    Click("HouseUI/DailyGift/Box/EnterButton");
    EXPECT_EQ(Int("AK47"), 2);
}

TEST_F(LobbyGifts, RedeemAnswersGrantWithoutLoweringWhatIsOwned) {
    Named("alpha");
    Load("House");
    frontend::CDKManager& panel = *frontend::CDKManager::_this.get();
    // Results are measured against the balance after loading, so the test does not depend on the
    // starting amount.
    const int gold = save::weapongm::GetGold();
    online::Hooks().CDKSuccess("rz", "500");
    EXPECT_EQ(save::weapongm::GetGold(), gold + 500);
    // The session keeps the balance as text and must follow the store.
    EXPECT_EQ(Session().r_Z, std::to_string(gold + 500));
    // The label shows 6 more than the stored balance: 500 granted gives gold + 506 on screen.
    EXPECT_EQ(TextAt("HouseUI/TopBar/RZChip/Value"), std::to_string(gold + 506) + " RZ点");
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Name"), "使用兑换码成功兑换了500 RZ点");
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Textrz"), "+500RZ点");
    EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/Textrz"));
    EXPECT_FALSE(Shown("HouseUI/CDKPanel/UI/weapon"));
    EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/EnterButton"));
    EXPECT_FALSE(Shown("HouseUI/CDKPanel/UI/EnterButton_1"));

    Grant("AK47", 30);
    Grant("M4A1", 10);
    // 30 uses are owned and 25 are granted: the larger number stays.
    panel.Success("AK47", "25");
    EXPECT_EQ(Int("AK47"), 30);
    panel.Success("M4A1", "25");
    // 10 owned and 25 granted gives 25, not 35, so a grant raises the count to its value and does
    // not add to it.
    EXPECT_EQ(Int("M4A1"), 25);
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Name"), "使用兑换码成功兑换了25次武器 M4A1");
    panel.Success("AWM", "999");
    EXPECT_EQ(Int("AWM"), 999);
    // The companion holds 25 here as it does after the daily reward, though the uses are 999 and
    // 2; it does not follow the count.
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("AWM_MD5"), 25);
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Name"), "使用兑换码成功兑换了永久武器 AWM");
    EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/weapon"));
    EXPECT_TRUE(Entry("AWM")->gameObject()->activeSelf());

    // An amount that is no number grants nothing, and the panel offers the button used for
    // refusals.
    panel.Success("MP5", "lots");
    EXPECT_FALSE(Has("MP5"));
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Text"), "兑换结果无法识别，没有获得任何物品");
    EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/EnterButton_1"));
}

TEST_F(LobbyGifts, ARefusalShowsTheServersReasonOrThePanelsOwnText) {
    Named("alpha");
    Load("House");
    // Read before the first refusal changes the label, and kept alive because the table below
    // holds pointers into it.
    const std::string ownText = TextAt("HouseUI/CDKPanel/UI/Text");
    // The unknown reasons come after the known ones, so the panel must put its own text back and
    // not leave the last message standing.
    for (auto [why, text] : {std::pair{"used-here", "你已经使用过这个兑换码了"},
                             {"expired", "兑换码已过期"},
                             {"", ownText.c_str()},
                             {"odd", ownText.c_str()}}) {
        Session().CDKWhy = why;
        online::Hooks().CDKLost();
        EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Text"), text);
        EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/Text"));
        EXPECT_FALSE(Shown("HouseUI/CDKPanel/UI/EnterButton"));
        EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI/EnterButton_1"));
        EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Name"), "");
    }
}

TEST_F(LobbyGifts, RedeemingWithoutAServerSaysSoAndSendsNothing) {
    Named("alpha");
    Load("House");
    Click("HouseUI/GiftButtons/CDKButton");
    ASSERT_TRUE(Shown("HouseUI/CDKPanel"));
    Click("HouseUI/CDKPanel/Box/UseButton");  // nothing typed: nothing happens
    EXPECT_FALSE(Shown("HouseUI/CDKPanel/UI"));
    Find("HouseUI/CDKPanel/Box/CodeInput")->GetComponent<engine::ui::InputField>()->set_text("GIFT-2026");
    Click("HouseUI/CDKPanel/Box/UseButton");
    EXPECT_TRUE(Shown("HouseUI/CDKPanel/UI"));
    // The panel must admit that the code was not sent, instead of waiting for an answer.
    EXPECT_EQ(TextAt("HouseUI/CDKPanel/UI/Text"), "无法连接服务器，兑换码没有发出，请稍后再试");
}

}  // namespace
