// The shop scene: purchases through the dialog, the checks after them, and rewarded videos.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "frontend/shop.h"
#include "save/number_text.h"
#include "tests/frontend/screen_fixture.h"

namespace {

namespace rec = save::records;
using frontend::BUY;
using frontend::Shop;
using frontend::ShopItme;

class ShopScene : public ScreenTest {
  protected:
    // The name and balances are in place before the scene loads, because its header shows them
    // from the start.
    void SetUp() override {
        ScreenTest::SetUp();
        save::PlayerPrefs_MD5::SetString("UserName", "买家");
        engine::Prefs::SetInt("UserGP", 30000);
        save::weapongm::SetGold(20000);
        Load("Shop");
    }
    // Fetched on each call, since loading the scene again creates another shop and a kept
    // reference would point to the old one.
    static Shop& Store() { return *Shop::_this.get(); }
    static BUY& Dialog() { return *Store().BuyUI.get(); }
    static ShopItme* Entry(const std::string& name) {
        // The caller need not know which of the three lists an entry is in. A name found in none
        // of them gives null.
        for (const char* list : {"Weapon", "Player", "Item"}) {
            std::string path = std::string("ShopUI/ListPanel/") + list + "ListPanel/Viewport/Content/" + name;
            if (engine::GameObject* go = Find(path)) return go->GetComponent<ShopItme>();
        }
        return nullptr;
    }
    static std::string Message() { return TextAt("ShopUI/MessagePanel/Box/Text"); }
    static int Gold() { return save::weapongm::GetGold(); }
};

TEST_F(ShopScene, StartShowsTheHeaderWithTheDisplayOffset) {
    // The header adds 6 to both balances, so 30000 reads 30006. The session keeps the exact 20000.
    EXPECT_EQ(TextAt("ShopUI/TopBar/GPChip/Value"), "30006 GP");
    EXPECT_EQ(TextAt("ShopUI/TopBar/RZChip/Value"), "20006 RZ点");
    EXPECT_EQ(Session().r_Z, "20000");
    ASSERT_TRUE(Entry("AK47"));
    // The price is taken from the entry itself, so changing the scene's prices does not break this
    // check.
    EXPECT_EQ(TextAt("ShopUI/ListPanel/WeaponListPanel/Viewport/Content/AK47/Price"),
              save::IntText(Entry("AK47")->Mach_ALL) + " GP (永久)");
}

TEST_F(ShopScene, GpDialogOffersOnlyThePermanentChoice) {
    ShopItme* ak = Entry("AK47");
    ASSERT_TRUE(ak && ak->isGP);
    ak->BuyButton();
    EXPECT_TRUE(Dialog().gameObject()->activeSelf());
    // The choices for ten and twenty-five uses are hidden and the permanent one is already
    // selected, so confirming needs no further press.
    EXPECT_FALSE(Dialog().Toggle_1->gameObject()->activeSelf());
    EXPECT_FALSE(Dialog().Toggle_2->gameObject()->activeSelf());
    EXPECT_TRUE(Dialog().Toggle_3->isOn());
    EXPECT_EQ(TextAt("ShopUI/BuyUI/Box/TypeText"), "名称：AK47   类型：GP 武器");
    Dialog().BuyEnter();
    EXPECT_EQ(Message(), "购买成功 快去仓库装备吧！");
    EXPECT_EQ(Int("AK47"), 100);
    EXPECT_EQ(Int("UserGP"), 30000 - ak->Mach_ALL);
    EXPECT_TRUE(rec::HasCompanion("AK47"));
    EXPECT_FALSE(Dialog().gameObject()->activeSelf());
    // Long enough for the delayed check after the purchase to have run. An ordinary purchase must
    // come through it with the save intact.
    Seconds(3.5f);
    EXPECT_FALSE(StoreCleared());
    // Owned now: the dialog does not open again.
    ak->BuyButton();
    EXPECT_FALSE(Dialog().gameObject()->activeSelf());
    EXPECT_EQ(Message(), "已结永久拥有此武器，无法购买！");
}

TEST_F(ShopScene, EscapeClosesTheOpenDialogFirstAndThenGoesBackToTheLobby) {
    // The press and the release each get a frame of their own, so the second call counts as a new
    // press and not as a key still held.
    auto escape = [] {
        engine::input::Input::state().Push(
            engine::input::InputEvent::KeyEvent(engine::input::KeyCode::Escape, true));
        Frames(1);
        engine::input::Input::state().Push(
            engine::input::InputEvent::KeyEvent(engine::input::KeyCode::Escape, false));
        Frames(1);
    };
    Entry("AK47")->BuyButton();
    Frames(1);
    escape();
    EXPECT_FALSE(Dialog().gameObject()->activeSelf());
    // As long a wait as the one that reaches the lobby below. It shows that closing the dialog did
    // not start a scene change too.
    Seconds(1.5f);
    EXPECT_EQ(engine::ActiveScene().name(), "Shop");
    escape();
    Seconds(1.5f);
    EXPECT_EQ(engine::ActiveScene().name(), "House");
}

TEST_F(ShopScene, RzDialogShowsTheBalanceOffsetUntilAToggleIsPressed) {
    ShopItme* thunder = Entry("M4A1-雷神");
    ASSERT_TRUE(thunder && thunder->isRZ);
    // Three uses are owned beforehand, so the purchase of twenty-five must end at 28.
    Grant("M4A1-雷神", 3);
    thunder->BuyButton();
    EXPECT_TRUE(Dialog().Toggle_1->isOn());
    // On opening, the dialog shows the same addition of 6 as the header. Pressing a toggle
    // recalculates the line from the exact balance, and the remainder below is based on that as
    // well.
    EXPECT_EQ(TextAt("ShopUI/BuyUI/Box/Mach"), "当前：20006 RZ点");
    Dialog().Toggle_2->set_isOn(true);
    // The toggles exclude each other, so choosing the second switches the preselected first one
    // off.
    EXPECT_FALSE(Dialog().Toggle_1->isOn());
    EXPECT_EQ(TextAt("ShopUI/BuyUI/Box/Mach"), "当前：20000 RZ点");
    EXPECT_EQ(TextAt("ShopUI/BuyUI/Box/BackMach"),
              "购买后剩余：" + save::IntText(20000 - thunder->Mach_25) + " RZ点");
    Dialog().BuyEnter();
    EXPECT_EQ(Int("M4A1-雷神"), 28);
    EXPECT_EQ(Gold(), 20000 - thunder->Mach_25);
    Seconds(3.5f);
    EXPECT_FALSE(StoreCleared());
    EXPECT_FALSE(Quitting());
}

TEST_F(ShopScene, NoChoiceOrNotEnoughPointsChangesNothing) {
    ShopItme* thunder = Entry("M4A1-雷神");
    thunder->BuyButton();
    // Ten uses are selected when the dialog opens, so switching that toggle off is what leaves no
    // choice.
    Dialog().Toggle_1->set_isOn(false);
    Dialog().BuyEnter();
    EXPECT_EQ(Message(), "请选择次数！！");
    // Exactly enough for ten uses, so the permanent choice made below cannot be paid.
    save::weapongm::SetGold(thunder->Mach_10);
    // The balance was changed directly in the store, so the shop is told to refresh before the
    // next attempt.
    Store().UserItmeUpdate();
    Dialog().Toggle_3->set_isOn(true);
    Dialog().BuyEnter();
    EXPECT_EQ(Message(), "RZ点 不足哦！");
    // A refusal keeps the dialog open for another choice, whereas a completed purchase closes it.
    EXPECT_TRUE(Dialog().gameObject()->activeSelf());
    EXPECT_FALSE(Has("M4A1-雷神"));
    EXPECT_EQ(Gold(), thunder->Mach_10);
}

TEST_F(ShopScene, CheapRzPurchaseClearsTheSave) {
    ShopItme* thunder = Entry("M4A1-雷神");
    // The purchase itself goes through at 500, but a drop below 1000 is caught by the check
    // afterwards. It acts between 2.5 and 3.5 seconds later, which the two waits enclose.
    thunder->Mach_10 = 500;
    thunder->BuyButton();
    Dialog().BuyEnter();
    Seconds(2.5f);
    EXPECT_FALSE(StoreCleared());
    Seconds(1.0f);
    EXPECT_TRUE(StoreCleared());
    EXPECT_TRUE(Quitting());
}

TEST_F(ShopScene, PurchaseThatRaisesABalanceClearsTheSave) {
    // Passes 9000 GP as the earlier balance while the store holds 30000, which looks like a
    // purchase that earned money.
    Store().CheckPurchase(9000, 20000);
    Seconds(0.2f);
    EXPECT_TRUE(StoreCleared());
    // The save is cleared at once, but quitting follows about two seconds later, so both moments
    // are checked separately.
    EXPECT_FALSE(Quitting());
    Seconds(2.1f);
    EXPECT_TRUE(Quitting());
}

TEST_F(ShopScene, WatchedVideoPaysAndASkippedOneDoesNot) {
    platform::DesktopAds& ads = platform::DesktopAdvertClient();
    Store().ADSRZ();
    ASSERT_TRUE(ads.showing());
    // The panel belongs to the persistent scene and not to the shop, so it has to be looked up
    // there.
    EXPECT_TRUE(engine::Engine::Get().persistentScene().Find("AdvertPanel", true));
    Seconds(5.0f);
    // Skipped after 5 seconds, which is below the 9 that count as watched. The wait after it lets
    // the shop's check run, and the RZ balance must not move.
    ads.Skip();
    Seconds(1.5f);
    EXPECT_EQ(Gold(), 20000);
    // Requested again after the check: a second video, watched to its end.
    Store().ADSGP();
    ASSERT_TRUE(ads.showing());
    // Runs half a second past the end, so that rounding to frames cannot leave the video
    // unfinished.
    Seconds(ads.videoSeconds() + 0.5f);
    EXPECT_TRUE(ads.watched());
    ads.Close();
    Seconds(1.5f);
    // 30000 and the reward of 6000 make 36000, and the header again shows 6 more.
    EXPECT_EQ(Int("UserGP"), 36000);
    EXPECT_EQ(Message(), "成功获取 6000 GP");
    EXPECT_EQ(TextAt("ShopUI/TopBar/GPChip/Value"), "36006 GP");
}

TEST_F(ShopScene, VideoNotReadySaysSo) {
    platform::DesktopAds& ads = platform::DesktopAdvertClient();
    Store().ADSRZ();
    // No frame runs between skipping and asking again, so the shop has had no chance to request
    // another video.
    ads.Skip();
    Store().ADSRZ();  // not requested again yet
    EXPECT_EQ(Message(), "冷却中，还没准备好，请稍后再试！");
}

TEST_F(ShopScene, NicknameWithCcClearsTheSaveOneSecondAfterStart) {
    save::PlayerPrefs_MD5::SetString("UserName", "abCCd");
    // The scene is loaded a second time because SetUp already started it with a harmless name, and
    // the name is judged at the start.
    Load("Shop");
    // The two waits enclose the one-second delay: nothing has happened after 0.5 seconds, and by
    // 1.2 the save is empty and the game is quitting.
    Seconds(0.5f);
    EXPECT_FALSE(StoreCleared());
    Seconds(0.7f);
    EXPECT_TRUE(StoreCleared());
    EXPECT_TRUE(Quitting());
}

}  // namespace
