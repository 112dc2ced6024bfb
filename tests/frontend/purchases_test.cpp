// The shop's rules: defaults, refusals, every purchase path, the balance checks and the rewarded
// video's timing.
#include <gtest/gtest.h>

#include "frontend/purchases.h"
#include "tests/frontend/store_fixture.h"

namespace {

namespace rec = save::records;
using frontend::BuyChoice;
using frontend::HouseItmeType;
using frontend::ShopEntry;

// The last three numbers are the prices for ten uses, twenty-five uses and permanent ownership.
// The GP rifle is sold permanently only, so its first two stay 0.
const ShopEntry kGpRifle{"AK47", HouseItmeType::Main, true, false, false, 0, 0, 8000};
const ShopEntry kRzRifle{"M4A1-雷神", HouseItmeType::Main, false, true, false, 2000, 4400, 12000};

class Purchases : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Both balances cover the dearest choice of their entry, 8000 GP and 12000 RZ. Tests that
        // need a shortage lower them.
        engine::Prefs::SetInt("UserGP", 10000);
        save::weapongm::SetGold(20000);
    }
    static int Gold() { return save::weapongm::GetGold(); }
};

TEST_F(Purchases, ShopDefaultsWithoutCompanions) {
    // SetUp has already written this record, and a default is created only where none exists.
    engine::Prefs::DeleteKey("UserGP");
    frontend::CreateShopDefaults();
    std::string name = save::PlayerPrefs_MD5::GetString("UserName");
    EXPECT_EQ(name.rfind("德玛西亚之力", 0), 0u);
    // Cuts off the fixed beginning by its length in bytes, so what remains must be the random
    // number.
    int number = std::stoi(name.substr(std::string("德玛西亚之力").size()));
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 998);
    // The shop's starting values differ from the lobby's: 35000 GP against 34994, and the starter
    // items get no companion records.
    EXPECT_EQ(Int("UserGP"), 35000);
    EXPECT_EQ(Int("UserKill"), 0);
    EXPECT_EQ(Int("M16"), 999);
    EXPECT_EQ(Text("BAG_2_Minor"), "Glock18");
    EXPECT_FALSE(rec::HasCompanion("M16"));
    EXPECT_FALSE(rec::HasCompanion("新斯沃特"));
}

TEST_F(Purchases, RefusalsBeforeTheDialogOpens) {
    EXPECT_FALSE(frontend::OpenRefusal(kGpRifle));
    EXPECT_FALSE(frontend::OpenRefusal(kRzRifle));
    Grant("M4A1-雷神", 999);
    EXPECT_EQ(frontend::OpenRefusal(kRzRifle), "已结永久拥有此武器，无法购买！");
    // An RZ item counts as permanent at 999, so with 998 uses more can still be bought.
    Grant("M4A1-雷神", 998);
    EXPECT_FALSE(frontend::OpenRefusal(kRzRifle));
    // For a GP item any remaining count blocks the purchase, as it is sold once and for good.
    // Three is enough here.
    Grant("AK47", 3);
    EXPECT_EQ(frontend::OpenRefusal(kGpRifle), "已结永久拥有此武器，无法购买！");
    // The rifle is removed so that the next refusal can come from the balance, which is one short
    // of the price of 8000.
    rec::RemoveItem("AK47");
    engine::Prefs::SetInt("UserGP", 7999);
    EXPECT_EQ(frontend::OpenRefusal(kGpRifle), "GP 不足哦！");
    // One short of the price for ten uses. Opening the dialog asks for the cheapest choice, not
    // for the dearest.
    save::weapongm::SetGold(1999);
    EXPECT_EQ(frontend::OpenRefusal(kRzRifle), "RZ点 不足哦！");
}

TEST_F(Purchases, GpPurchaseIsPermanentAtFullDurability) {
    frontend::BuyResult r = frontend::Buy(kGpRifle, BuyChoice::Permanent);
    EXPECT_TRUE(r.bought);
    EXPECT_EQ(r.message, "购买成功 快去仓库装备吧！");
    // A permanent GP weapon is stored as 100, its full durability, and not as the 999 used for
    // permanent RZ items.
    EXPECT_EQ(Int("AK47"), 100);
    EXPECT_EQ(Int("UserGP"), 2000);
    EXPECT_EQ(Gold(), 20000);
    EXPECT_TRUE(rec::HasCompanion("AK47"));
    // The result carries the balances from before the purchase, and the check compares them with
    // what the store holds now.
    EXPECT_FALSE(frontend::BalanceRose(r.gpBefore, r.rzBefore));
}

TEST_F(Purchases, RzPurchasesByUses) {
    struct Case {
        BuyChoice choice;
        int owned;  // 0: not owned
        int after;
        int price;
    };
    // Uses are added to what is owned, so 3 and 25 make 28. The permanent choice sets 999 instead
    // of adding to the 3.
    for (Case c : {Case{BuyChoice::Ten, 0, 10, 2000}, Case{BuyChoice::TwentyFive, 0, 25, 4400},
                   Case{BuyChoice::Permanent, 0, 999, 12000}, Case{BuyChoice::TwentyFive, 3, 28, 4400},
                   Case{BuyChoice::Ten, 3, 13, 2000}, Case{BuyChoice::Permanent, 3, 999, 12000}}) {
        // Each row starts from a clean item and a full balance; otherwise the counts and prices of
        // earlier rows would add up.
        rec::RemoveItem(kRzRifle.name);
        if (c.owned) Grant(kRzRifle.name, c.owned);
        save::weapongm::SetGold(20000);
        frontend::BuyResult r = frontend::Buy(kRzRifle, c.choice);
        EXPECT_TRUE(r.bought);
        EXPECT_EQ(Int(kRzRifle.name), c.after);
        EXPECT_EQ(Gold(), 20000 - c.price);
        EXPECT_EQ(Int("UserRZ"), 20000 - c.price);
        EXPECT_TRUE(rec::HasCompanion(kRzRifle.name));
        EXPECT_FALSE(frontend::RzDropTooSmall(r.rzBefore));
    }
}

TEST_F(Purchases, WithoutEnoughCurrencyNothingChanges) {
    engine::Prefs::SetInt("UserGP", 7999);
    // One short of 4400, the price of the twenty-five uses asked for below. The ten uses would
    // still be affordable.
    save::weapongm::SetGold(4399);
    struct Case {
        const ShopEntry& entry;
        BuyChoice choice;
        const char* message;
    };
    // A missing choice has its own message and must leave as little behind as a missing balance:
    // neither the item nor its companion.
    for (Case c : {Case{kGpRifle, BuyChoice::Permanent, "GP 不足哦！"},
                   Case{kRzRifle, BuyChoice::TwentyFive, "RZ点 不足哦！"},
                   Case{kRzRifle, BuyChoice::None, "请选择次数！！"}}) {
        frontend::BuyResult r = frontend::Buy(c.entry, c.choice);
        EXPECT_FALSE(r.bought);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(Has(c.entry.name));
        EXPECT_FALSE(rec::HasCompanion(c.entry.name));
    }
    EXPECT_EQ(Int("UserGP"), 7999);
    EXPECT_EQ(Gold(), 4399);
}

TEST_F(Purchases, ChecksCatchABalanceThatRoseOrAnRzPurchaseTooCheap) {
    // Equal balances do not count as a rise. Either currency can trigger the check alone, and a
    // difference of 1 is enough.
    EXPECT_FALSE(frontend::BalanceRose(10000, 20000));
    EXPECT_TRUE(frontend::BalanceRose(9999, 20000));
    EXPECT_TRUE(frontend::BalanceRose(10000, 19999));
    // An RZ purchase has to cost at least 1000: from 21000 down to 20000 passes, while a drop of
    // 999 does not.
    EXPECT_FALSE(frontend::RzDropTooSmall(21000));
    EXPECT_TRUE(frontend::RzDropTooSmall(20999));
    // A copy with a price of 999, which leaves 19001. It shows that a real purchase reaches the
    // check with the same result as the numbers above.
    ShopEntry cheap = kRzRifle;
    cheap.Mach_10 = 999;
    frontend::BuyResult r = frontend::Buy(cheap, BuyChoice::Ten);
    EXPECT_TRUE(frontend::RzDropTooSmall(r.rzBefore));
}

TEST(RewardedVideo, WatchedByTheSecondsAndMinutesOfTheElapsedTime) {
    struct Case {
        double seconds;
        bool watched;
    };
    // The rule looks at the minutes and seconds of the elapsed time and not at the total. 65
    // seconds are 1:05 and fail, 69 are 1:09 and pass. 125 are 2:05 and pass through their
    // minutes. 3605 are 1:00:05, where the hour does not count, so they fail like 5 seconds.
    for (Case c : {Case{5, false}, Case{8.9, false}, Case{9, true}, Case{30, true}, Case{65, false},
                   Case{68, false}, Case{69, true}, Case{125, true}, Case{3605, false}})
        EXPECT_EQ(frontend::VideoWatched(c.seconds), c.watched) << c.seconds;
}

}  // namespace
