// Grenades: the throw from the hand (wind-up, release, call-outs, the last grenade, a bot's one
// grenade a life, how far a throw goes), the explosive's blast and its one kill, the flashbang's
// white-out, the smoke cloud and the sight line through it, and grenades lost off the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "combat/frame/weapon_frame.h"
#include "combat/frame/weapon_report.h"
#include "combat/pool/pooled_items.h"
#include "combat/thrown/smoke.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "save/records.h"
#include "tests/combat/frame/thrown_fixture.h"

namespace {

using combat::Grenade;
using combat::WeaponFrame;
using combat_test::SoldierSetup;
using combat_test::StandInSoldier;
using engine::Vector3;

class GrenadeTest : public combat_test::ThrownTest {
  protected:
    void SetUp() override {
        ThrownTest::SetUp();
        // SetUp stores the bag for the first engine only. A test that calls FreshEngine empties
        // the store and has to do this again itself.
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
    }
    WeaponFrame* UserWithGrenade(const std::string& mode = "团队模式") {
        StartMatch(mode);
        Floor();
        // The grenade leaves from inside the thrower's own boxes and body.
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true, .hitBoxes = true});
        engine::GameObject* body = frame->Move->gameObject();
        body->set_layer(combat::kSoldierLayer);
        auto* controller = body->AddComponent<engine::CharacterController>();
        // A body 2 m high centred at 1 m stands on the floor and reaches from 0 to 2, around both
        // hit boxes.
        controller->set_height(2.0f);
        controller->set_center({0, 1.0f, 0});
        Frames(1);
        // Comes after one frame, because the weapon frame must have started before it can switch
        // to the grenade.
        frame->Grenade_();
        Drawn(frame);
        return frame;
    }
    // Holds the trigger through the wind-up and lets go; the grenade that leaves the hand, or null.
    Grenade* Throw(WeaponFrame* frame) {
        // The count before the throw tells a new grenade from those already in the air. If one was
        // flying, the wait ends when there are two, and the last in the list is returned.
        const size_t before = Flying().size();
        frame->IsShotDown();
        // Lets go once the wind-up has raised isToGrenadeFire, or after 120 frames if it never
        // does. The second loop has the same limit, so a throw that never happens ends in null.
        for (int i = 0; i < 120 && !frame->WeaponItme->isToGrenadeFire; ++i) Frames(1);
        frame->IsShotUp();
        for (int i = 0; i < 120 && Flying().size() == before; ++i) Frames(1);
        return Flying().size() > before ? Flying().back() : nullptr;
    }
    std::string StripSprite(int slot) const {
        auto* image =
            HudAt("SelectUIAnimatoin/UI_00" + std::to_string(slot))->GetComponent<engine::ui::Image>();
        // An image without a sprite gives an empty name instead of a null access. The slot number
        // must have one digit to fit the widget's name.
        return image->sprite ? image->sprite->name : "";
    }
};

TEST_F(GrenadeTest, ATriggerHeldThroughTheWindUpAndLetGoThrowsFromTheMuzzleAndCostsOneGrenade) {
    WeaponFrame* frame = UserWithGrenade();
    ASSERT_EQ(frame->WeaponItme->MaimAmmo, 2);
    frame->IsShotDown();
    // Much longer than a single press, to show that the end of the wind-up alone does not release
    // the grenade.
    Frames(90);
    EXPECT_TRUE(Flying().empty()) << "held, the grenade stays in the hand";
    EXPECT_TRUE(frame->WeaponItme->isToGrenadeFire) << "the wind-up opened the window";
    frame->IsShotUp();
    Frames(30);
    ASSERT_EQ(Flying().size(), 1u);
    Grenade* thrown = Flying().front();
    EXPECT_EQ(thrown->ShotPlayer.get(), frame->Move->gameObject());
    EXPECT_EQ(thrown->GrenadeSpr, frame->WeaponItme->SelectUpUI);
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, 1);
    // One of the two grenades is left, so the hand stays on the grenade. The switch to another
    // weapon belongs to the last one.
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kGrenade);
    EXPECT_FALSE(frame->isSelectBAG);
    EXPECT_EQ(SoldierOf(frame)->voices.back(), "Fireinthehole_Grenade_");
}

TEST_F(GrenadeTest, AThrowAtAnEnemyDownRangeCostsItAHundredAndCreditsTheKillOnce) {
    WeaponFrame* frame = UserWithGrenade();
    // Where a level throw comes to rest on this floor.
    StandInSoldier* enemy = SoldierOf(AddSoldier({.name = "Enemy",
                                                  .camp = combat::Playercamp::BL,
                                                  .position = {0, 0, 13},
                                                  .yaw = 180,
                                                  .hitBoxes = true}));
    Frames(1);
    Grenade* g = Throw(frame);
    ASSERT_NE(g, nullptr);
    // The fuse time plus a second covers the flight, the burst and what follows it, so a second
    // hit or a second credit would show up in the log below.
    Step(g->GrenadeBooTime + 1.0f);
    EXPECT_EQ(enemy->HP, 0);
    EXPECT_EQ(match->kills, std::vector<std::string>{"GR"});
    // Hits are counted for the enemy alone, while the weapon name is checked on every entry. A
    // second hit on the enemy would make enemyHits 2 even though its health already reads 0.
    int enemyHits = 0, kills = 0;
    for (const combat::CombatEntry& e : match->CombatLog()) {
        if (e.kind == "hit" && e.victim == "Enemy") {
            ++enemyHits;
            EXPECT_EQ(e.damage, 100);
        }
        kills += e.kind == "kill";
        EXPECT_EQ(e.weapon, "Grenade");
    }
    EXPECT_EQ(enemyHits, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(GrenadeTest, TheReportCountsTheGrenadesLeftAndListsWhatIsInTheAir) {
    WeaponFrame* frame = UserWithGrenade();
    Grenade* thrown = Throw(frame);
    ASSERT_NE(thrown, nullptr);
    // Switching away and dropping the rifle puts a pickup beside the flying grenade. The report
    // must still count the carried grenade though it is not in hand: two less the one thrown is 1.
    frame->Main_();
    frame->G();
    EXPECT_EQ(combat::WeaponReport(*frame->Move)["grenades"], 1);
    const nlohmann::json air = combat::ThrownReport(scene());
    ASSERT_EQ(air["grenades"].size(), 1u);
    EXPECT_EQ(air["grenades"][0]["name"], "Grenade_P");
    EXPECT_EQ(air["grenades"][0]["type"], "Grenade");
    EXPECT_EQ(air["grenades"][0]["thrower"], "User");
    ASSERT_EQ(air["pickups"].size(), 1u);
    EXPECT_EQ(air["pickups"][0]["weapon"], "M16");
    // No frame has run since G() dropped the rifle, so it cannot have reached the floor yet.
    EXPECT_EQ(air["pickups"][0]["landed"], false);
}

// Runs one throw per kind of grenade, each on a new engine, so that the last voice heard and the
// grenade in flight belong to that kind.
TEST_F(GrenadeTest, EachKindOfGrenadeHasItsCallOutAndTheFlashbangCarriesTheUsersWhiteOut) {
    struct Case {
        const char* weapon;
        const char* callOut;
    };
    for (const Case& c : {Case{"Grenade", "Fireinthehole_Grenade_"}, Case{"烟雾弹", "Fireinthehole_Smoke_"},
                          Case{"闪光弹", "Fireinthehole_Flashbang_"}}) {
        FreshEngine();
        // Puts the grenade of this case into the fourth slot. It has to follow FreshEngine, which
        // wipes the store, and come before the soldier is added.
        StoreBag(1, "M16", "Glock18", "KNIFE", c.weapon);
        WeaponFrame* frame = UserWithGrenade();
        Grenade* thrown = Throw(frame);
        ASSERT_NE(thrown, nullptr) << c.weapon;
        EXPECT_EQ(SoldierOf(frame)->voices.back(), c.callOut);
        const bool flash = std::string(c.weapon) == "闪光弹";
        // The white-out picture is handed over for the flashbang only; the other two kinds must
        // carry null.
        EXPECT_EQ(thrown->FlashbangFX.get(), flash ? HudAt("FlashbangFX") : nullptr) << c.weapon;
    }
}

TEST_F(GrenadeTest, TheLastGrenadeSwitchesToTheFirstWeaponLeftAndEmptiesTheSlot) {
    // A mode, which guns are left in the bag, and the weapon expected after the last grenade. In
    // the third row the main weapon is present but passed over, because that mode goes to the
    // pistol.
    struct Case {
        const char* mode;
        bool main, minor;
        std::uint8_t next;
    };
    for (const Case& c :
         {Case{"团队模式", true, true, WeaponFrame::kMain},
          Case{"团队模式", false, true, WeaponFrame::kMinor}, Case{"手枪战", true, true, WeaponFrame::kMinor},
          Case{"团队模式", false, false, WeaponFrame::kMelee}}) {
        FreshEngine();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
        WeaponFrame* frame = UserWithGrenade(c.mode);
        // Cuts the two grenades down to one, so the next throw is the last.
        frame->WeaponItme->MaimAmmo = 1;
        // The slots are emptied on the running frame, not in the store, so the grenade already in
        // hand is left alone and only the choice of the next weapon changes.
        if (!c.main) frame->FrontBagMain.clear();
        if (!c.minor) frame->FrontBagMinor.clear();
        ASSERT_NE(Throw(frame), nullptr) << c.mode;
        EXPECT_EQ(frame->WeaponType, c.next) << c.mode << c.main << c.minor;
        // SelectA follows the new weapon while SelectB is the blade in every row. In the last row,
        // where no gun is left, both are the blade.
        EXPECT_EQ(frame->SelectA, c.next);
        EXPECT_EQ(frame->SelectB, WeaponFrame::kMelee);
        EXPECT_TRUE(frame->FrontBagGrenade.empty());
        EXPECT_EQ(StripSprite(4), frame->NullSelectImage->name);
        EXPECT_FALSE(HudAt("Android/SelectGrenadeButton")->activeSelf());
        // The slot is empty now, so asking for the grenade must leave the weapon in hand
        // unchanged.
        frame->Grenade_();
        EXPECT_EQ(frame->WeaponType, c.next) << "no grenade to switch to until the respawn";
    }
}

TEST_F(GrenadeTest, ABotThrowsOneGrenadeALifeWhateverItCarries) {
    StartMatch();
    Floor();
    WeaponFrame* bot = AddSoldier({.name = "Bot"});
    Frames(1);
    bot->Grenade_();
    Drawn(bot);
    ASSERT_EQ(bot->WeaponType, WeaponFrame::kGrenade);
    // Five in hand rule out that the slot empties because the bot ran out. One throw must empty it
    // although four would remain.
    bot->WeaponItme->MaimAmmo = 5;
    ASSERT_NE(Throw(bot), nullptr);
    EXPECT_TRUE(bot->FrontBagGrenade.empty());
    EXPECT_NE(bot->WeaponType, WeaponFrame::kGrenade);
    bot->Grenade_();
    // Throw returns null only after both of its waits have run out, so the bot had up to 240
    // frames to throw again.
    EXPECT_EQ(Throw(bot), nullptr) << "the second grenade never comes";
}

TEST_F(GrenadeTest, AThrowThirtyDegreesAboveLevelLandsTwentyToThirtyMetresAway) {
    WeaponFrame* frame = UserWithGrenade();
    // The user's view pitch is the frame's to steer (recoil); tilt the whole soldier instead.
    SoldierOf(frame)->transform()->set_eulerAngles({-30, 0, 0});
    Grenade* thrown = Throw(frame);
    ASSERT_NE(thrown, nullptr);
    // A negative value means not landed yet, and the first landing ends the loop. If the grenade
    // never comes down, -1 fails the lower bound below.
    float landed = -1;
    for (int i = 0; i < 240 && landed < 0; ++i) {
        Frames(1);
        const Vector3 p = thrown->transform()->position();
        // The first 0.3 s are ignored so that the start of the throw cannot count as a landing.
        // The thrower stands at the origin, so the length of (x, z) is the distance thrown.
        if (thrown->GrenadeTime > 0.3f && p.y < 0.1f) landed = std::hypot(p.x, p.z);
    }
    EXPECT_GT(landed, 20.0f);
    EXPECT_LT(landed, 30.0f);
}

TEST_F(GrenadeTest, AGrenadeThrownAtAWallBouncesBackAndFallsInsteadOfStickingToIt) {
    WeaponFrame* frame = UserWithGrenade();
    engine::GameObject* wall = scene().CreateGameObject("Wall");
    // The wall is 0.6 thick and centred at z = 5, so its near face lies at 4.7, the value used for
    // the distance below.
    wall->transform()->set_position({0, 2, 5});
    wall->AddComponent<engine::BoxCollider>()->set_size({10, 4, 0.6f});
    Grenade* thrown = Throw(frame);
    ASSERT_NE(thrown, nullptr);
    float nearest = 1e9f;
    // Leaves time for the flight, the bounce and the fall before the distance is measured.
    Step(1.2f);
    // Keeps the smallest distance over thirty frames, so a grenade that drifts back to the wall
    // fails as well. A centre at z = 4.0 gives 0.7 and passes.
    for (int i = 0; i < 30; ++i, Frames(1))
        nearest = std::min(nearest, 4.7f - thrown->transform()->position().z);
    EXPECT_GT(nearest, 0.5f) << "it came away from the wall";
    EXPECT_LT(thrown->transform()->position().y, 0.3f) << "and lies on the ground";
}

// Sets grenades down next to soldiers instead of throwing them, which fixes the distances and
// leaves only the fuse to wait for. Start puts the user at the origin and a team mate 2 m to the
// side; Enemy adds opponents where a test wants them.
class BlastTest : public combat_test::ThrownTest {
  protected:
    void SetUp() override {
        ThrownTest::SetUp();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
    }
    void Start(const std::string& mode = "团队模式") {
        StartMatch(mode);
        Floor();
        user = SoldierOf(AddSoldier({.name = "User", .player = true, .hitBoxes = true}));
        mate = SoldierOf(AddSoldier({.name = "Mate", .position = {2, 0, 0}, .hitBoxes = true}));
        Frames(1);
    }
    StandInSoldier* Enemy(const std::string& name, const Vector3& at) {
        return SoldierOf(AddSoldier(
            {.name = name, .camp = combat::Playercamp::BL, .position = at, .yaw = 180, .hitBoxes = true}));
    }
    engine::Transform* Feed() const { return HudAt("KillRecord/Viewport/Content")->transform(); }

    StandInSoldier *user = nullptr, *mate = nullptr;
};

TEST_F(BlastTest, TheBlastHurtsTheThrowerAndItsTeamByFiftyOnceEachThenExplodesHarmlessly) {
    Start();
    // Seen from above, the grenade is equally far from both soldiers: one metre along each axis,
    // about 1.41 m from the user and from the mate.
    Grenade* g = Place("Grenade", {1, 0.1f, 1}, user);
    // Stops while the blast is still going on, before the grenade is parked. The next step, 0.4 s,
    // carries it past its end and shows that the health does not fall again.
    Step(g->GrenadeBooTime + 0.25f);
    EXPECT_TRUE(g->isStrat);
    EXPECT_EQ(user->HP, 50) << "every box of the thrower met the blast; it hurts once";
    EXPECT_EQ(mate->HP, 50);
    Step(0.4f);
    EXPECT_TRUE(Parked(g));
    EXPECT_EQ(user->HP, 50);
    EXPECT_TRUE(match->kills.empty());
    EXPECT_EQ(Feed()->childCount(), 0);
    bool exploded = false;
    // The explosion is an object apart from the grenade, which is parked by now, so it is looked
    // for by name among the scene's billboards.
    for (auto* fx : scene().FindObjectsOfType<engine::render::Billboard>())
        exploded |= fx->gameObject()->name() == "GrenadeFX";
    EXPECT_TRUE(exploded);
}

TEST_F(BlastTest, AGrenadeKillsOneEnemyAtMostAndIsCreditedAsAGrenadeKillInEveryMode) {
    for (const char* mode : {"团队模式", "爆破模式"}) {
        FreshEngine();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
        Start(mode);
        // Enemy1 is added first, so its boxes are the first the blast meets. It also stands
        // closer, 1 m from the grenade against about 1.41 m for Enemy2.
        StandInSoldier* first = Enemy("Enemy1", {0, 0, 2});
        StandInSoldier* second = Enemy("Enemy2", {-1, 0, 2});
        Frames(1);
        WeaponFrame* frame = user->WeaponFrameOf();
        Grenade* g = Place("Grenade", {0, 0.1f, 1}, user);
        // A grenade that was placed has not been through the throw that fills in its picture, so
        // the picture is set by hand for the feed row to show.
        g->GrenadeSpr = frame->ModelOf(WeaponFrame::kGrenade)->GetComponent<combat::WeaponItme>()->SelectUpUI;
        Step(g->GrenadeBooTime + 0.1f);
        EXPECT_TRUE(Parked(g)) << mode << ": the kill ends the grenade";
        EXPECT_LE(first->HP, 0) << mode;
        EXPECT_EQ(second->HP, 100) << mode << ": the grenade was gone before it met the second";
        EXPECT_EQ(first->ModelAnimation, "Dead_Grenade");
        EXPECT_EQ(match->kills, std::vector<std::string>{"GR"}) << mode;
        EXPECT_EQ(user->KillNumber, 1);
        EXPECT_EQ(frame->KillNumber, 1);
        // The call-out is the one for a first kill, not the headshot line that a gun's kill on the
        // head gives.
        EXPECT_EQ(user->voices.back(), "MultiKill_1_");
        EXPECT_EQ(HudAt("KillDisplay")->transform()->childCount(), 1);
        // Has to stop the test when the feed is empty, because the next line takes the first row
        // without checking it.
        ASSERT_EQ(Feed()->childCount(), 1);
        auto* row = Feed()->GetChild(0)->gameObject()->GetComponent<combat::KillRecord>();
        EXPECT_EQ(row->Text_0->text, "User");
        EXPECT_EQ(row->Text_1->text, "Enemy1");
        EXPECT_EQ(row->WeaponUpImage->sprite, g->GrenadeSpr);
        EXPECT_FALSE(row->Hand->activeSelf());
        EXPECT_NEAR(row->Text_0->color.b, 1.0f, 1e-3f) << "the user's team is blue";
        // None of the gun kill's extras.
        EXPECT_EQ(engine::Prefs::GetInt(save::records::kFrontKill), 0);
        EXPECT_EQ(match->serviceKills, 0);
        EXPECT_EQ(frame->KillTargeet, 0);
        // Another second after the kill, in which the parked grenade must not add a second one.
        Step(1.0f);
        EXPECT_EQ(match->kills.size(), 1u) << "credited once";
    }
}

TEST_F(BlastTest, ABotsGrenadeKillingTheUserTurnsTheDamageArrowToTheGrenade) {
    Start();
    StandInSoldier* enemy = Enemy("Enemy", {0, 0, 20});
    Frames(1);
    // With 60 left, the 50 that a grenade costs its own team would leave the user alive at 10.
    // Death here shows that the blast counts as an enemy's.
    user->HP = 60;
    // The arrow is hidden first, so finding it shown afterwards can only come from the blast.
    HudAt("DamageUI")->SetActive(false);
    Grenade* g = Place("Grenade", {0, 0.1f, 0.5f}, enemy);
    Step(g->GrenadeBooTime + 0.1f);
    EXPECT_LE(user->HP, 0);
    // The bot stands on the same line, 20 m behind the grenade, so the direction alone could not
    // tell them apart. The check therefore compares the transform itself.
    EXPECT_EQ(user->WeaponFrameOf()->DamageRotateTransfrom.get(), g->transform());
    EXPECT_TRUE(HudAt("DamageUI")->activeSelf());
    EXPECT_EQ(match->kills, std::vector<std::string>{"BL"});
    EXPECT_EQ(HudAt("KillDisplay")->transform()->childCount(), 0) << "not the user's kill";
    auto* row = Feed()->GetChild(0)->gameObject()->GetComponent<combat::KillRecord>();
    EXPECT_NEAR(row->Text_1->color.b, 1.0f, 1e-3f) << "the victim of an enemy is named in blue";
}

TEST_F(BlastTest, AFlashbangBlindsTheUserOnlyWhenTheUsersBoxIsTheFirstItMeets) {
    struct Case {
        bool botFirst;
        bool blinded;
    };
    // Both cases have the flash go off near the user. The second adds a bot whose boxes are made
    // earlier, so the flash ends on the bot and the user keeps clear sight.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        FreshEngine();
        StartMatch();
        Floor();
        // Contacts come in the order the colliders were made.
        if (c.botFirst) AddSoldier({.name = "Bot", .position = {1, 0, 0}, .hitBoxes = true});
        StandInSoldier* me = SoldierOf(AddSoldier({.name = "User", .player = true, .hitBoxes = true}));
        Frames(1);
        engine::GameObject* white = HudAt("FlashbangFX");
        // Starts hidden, so that an active picture after the burst means the flash turned it on.
        white->SetActive(false);
        Grenade* g = Place("闪光弹", {0, 0.1f, 0.5f}, me);
        // Placing the grenade skips the throw that would hand over the picture, so the test
        // supplies it. The case that is not blinded then cannot pass merely for lack of a picture.
        g->FlashbangFX = white;
        Step(g->GrenadeBooTime + 0.1f);
        EXPECT_TRUE(Parked(g)) << "the first box ends the flash";
        EXPECT_EQ(white->activeSelf(), c.blinded) << "bot first: " << c.botFirst;
        EXPECT_EQ(me->HP, 100);
    }
}

// Each test starts with one smoke grenade lying at z = 10 with its fuse running and no thrower.
// The sight lines run at eye height from z = 0 to z = 20, so the cloud stands halfway along them.
class SmokeTest : public combat_test::ThrownTest {
  protected:
    void SetUp() override {
        ThrownTest::SetUp();
        StartMatch();
        Floor();
        Frames(1);
        smoke = Place("烟雾弹", {0, 0.05f, 10}, nullptr);
        Frames(1);
    }
    float PuffAlpha() const {
        // Takes the first puff below the cloud to stand for its density; the test compares two
        // readings of the same puff.
        return smoke->SmokeFX->transform()
            ->GetChild(0)
            ->gameObject()
            ->GetComponent<engine::render::Billboard>()
            ->color.a;
    }

    Grenade* smoke = nullptr;
    const Vector3 eye{0, 1.6f, 0};
    const Vector3 across{0, 1.6f, 20};  // straight through the cloud
    const Vector3 aside{8, 1.6f, 20};   // well clear of it
};

TEST_F(SmokeTest, TheCloudHidesWhatIsBehindItOnlyOnceItHasFilledAndUntilItThins) {
    EXPECT_FALSE(combat::SmokeBlocksLine(eye, across)) << "before the fuse there is no cloud";
    Step(smoke->GrenadeBooTime + 0.2f);
    EXPECT_TRUE(smoke->SmokeFX->activeSelf());
    EXPECT_FALSE(combat::SmokeBlocksLine(eye, across)) << "just burst, still thin";
    // Read just after the burst as the base value. Two seconds later the same puff must be more
    // than three times as opaque.
    const float thin = PuffAlpha();
    Step(2.0f);
    EXPECT_TRUE(combat::SmokeBlocksLine(eye, across));
    // The same line from the other end: the smoke has to hide both sides from each other.
    EXPECT_TRUE(combat::SmokeBlocksLine(across, eye));
    EXPECT_FALSE(combat::SmokeBlocksLine(eye, aside));
    EXPECT_FALSE(combat::SmokeBlocksLine(eye, {0, 1.6f, 5})) << "the line ends before the cloud";
    EXPECT_GT(PuffAlpha(), thin * 3);
    EXPECT_EQ(smoke->SmokeFX->transform()->rotation(), engine::Quaternion::identity()) << "it stands upright";
    // GrenadeTime is the grenade's age, so this step ends 0.3 s before the end of the smoke, when
    // it is already too thin to block. The 0.5 s after it run 0.2 s past the end, and the grenade
    // is parked.
    Step(Grenade::kSmokeSeconds - smoke->GrenadeTime - 0.3f);
    EXPECT_FALSE(combat::SmokeBlocksLine(eye, across)) << "thinning out";
    Step(0.5f);
    EXPECT_TRUE(Parked(smoke));
    EXPECT_TRUE(combat::SmokeClouds().empty());
}

TEST_F(SmokeTest, TwoCloudsAreEachAsk) {
    Grenade* other = Place("烟雾弹", {12, 0.05f, 10}, nullptr);
    Step(smoke->GrenadeBooTime + 2.0f);
    EXPECT_EQ(combat::SmokeClouds().size(), 2u);
    // This line runs at x = 12, far from the first cloud at x = 0, so only the second cloud can
    // block it.
    EXPECT_TRUE(combat::SmokeBlocksLine({12, 1.6f, 0}, {12, 1.6f, 20}));
    // Destroys the grenade outright instead of letting it burn out, so the cloud must leave the
    // list without the usual return to the pool.
    engine::Destroy(other->gameObject());
    Frames(1);
    EXPECT_EQ(combat::SmokeClouds().size(), 1u) << "a destroyed grenade leaves no cloud behind";
}

TEST_F(GrenadeTest, AGrenadeOrPickupOffTheMapGoesBackToThePoolWithOneLogLine) {
    StartMatch();
    Floor(5);
    Frames(1);
    // Capturing starts before either object is let go, so no line about them can be missed.
    engine::LogCapture log;
    Grenade* smoke = Place("烟雾弹", {50, 2, 0}, nullptr);
    engine::GameObject* pickup = combat::DropWeaponPickup(
        {.pickup = combat::PoolTemplates::Get(scene(), "M16_P"), .position = {-50, 2, 0}, .isDis = false});
    ASSERT_NE(pickup, nullptr);
    Step(3.0f);
    EXPECT_TRUE(Parked(smoke));
    EXPECT_TRUE(Parked(pickup->GetComponent<combat::WeaponQV>()));
    const std::string& text = log.Text();
    size_t lines = 0;
    // Counts how often the phrase occurs by searching on from one character after the last find.
    // When nothing more is found the position is npos and the loop ends.
    for (size_t at = text.find("fell out of the map"); at != std::string::npos;
         at = text.find("fell out of the map", at + 1))
        ++lines;
    // One line for the grenade and one for the pickup. A message repeated on every frame below the
    // map would push the count past 2.
    EXPECT_EQ(lines, 2u) << text;
    EXPECT_NE(text.find("烟雾弹_P fell out of the map"), std::string::npos) << text;
}

}  // namespace
