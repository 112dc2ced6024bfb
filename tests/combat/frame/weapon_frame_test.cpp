// The weapon frame on a stand-in soldier and match: what it writes into its soldier, what it asks
// of it, and how the match's mode and end decide the weapon in hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/seam/match.h"
#include "combat/seam/soldier.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace {

using combat::WeaponFrame;

class StandInSoldier final : public engine::ComponentT<StandInSoldier, combat::Soldier> {
  public:
    std::vector<bool> fireButtonHeld;

    engine::Transform* HudRoot() const override { return nullptr; }
    engine::Transform* ViewCamera() const override { return nullptr; }
    engine::Transform* PitchPivot() const override { return nullptr; }
    bool IsTurningView() const override { return false; }
    engine::CharacterController* Controller() const override { return nullptr; }
    bool Grounded() const override { return true; }
    engine::anim::Animator* UpperBodyAnimator() const override { return nullptr; }
    engine::Transform* BodyModel() const override { return nullptr; }
    bool InBagZone() const override { return false; }
    bool AliveAndNotInMenu() const override { return HP > 0; }
    engine::GameObject* DeathScreen() const override { return nullptr; }
    void PlayVoice(std::string_view) override {}
    void SetFireButtonHeld(bool held) override { fireButtonHeld.push_back(held); }
    void Flinch() override {}
    void SetAimAssistUpdate(bool) override {}
};

class StandInMatch final : public engine::ComponentT<StandInMatch, combat::Match> {
  public:
    std::vector<std::string> kills;

    void Awake() override { Publish(); }
    void OnDestroy() override { Withdraw(); }
    void AddKill(const std::string& tame) override { kills.push_back(tame); }
    void BlastUpdateUI(const std::string&) override {}
    bool RoundDecided() const override { return false; }
    combat::Soldier* User() const override { return nullptr; }
    std::vector<combat::Soldier*> SoldiersInMatch() const override { return {}; }
    void CountServiceKill() override {}
    void Abandon(std::string_view) override {}
};

class WeaponFrameTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    // A bot (its loadout needs no stored records) carrying the default bag, in a match of `mode`.
    WeaponFrame* Soldier(const std::string& mode) {
        engine::Scene& scene = engine::ActiveScene();
        match = scene.CreateGameObject("Match")->AddComponent<StandInMatch>();
        match->GameMode = mode;
        engine::GameObject* body = scene.CreateGameObject("Bot");
        soldier = body->AddComponent<StandInSoldier>();
        soldier->isPlayer = false;
        WeaponFrame* frame =
            scene.CreateGameObject("WeaponRoot", body->transform())->AddComponent<WeaponFrame>();
        frame->Game = match;
        return frame;
    }
    static void Frame() { engine::Engine::Get().Frame(0.02f); }

    StandInMatch* match = nullptr;
    StandInSoldier* soldier = nullptr;
};

TEST_F(WeaponFrameTest, FindsItsSoldierAndCopiesTheHandWeaponsMovementEveryFrame) {
    WeaponFrame* frame = Soldier("团队模式");
    EXPECT_EQ(frame->Move.get(), soldier);
    EXPECT_EQ(soldier->WeaponFrameOf(), frame);
    Frame();
    ASSERT_EQ(frame->WeaponType, WeaponFrame::kMain);
    ASSERT_TRUE(frame->WeaponItme);
    frame->WeaponItme->MoveSpeed = 2.5f;
    frame->WeaponItme->JumpHight = 4.0f;
    Frame();
    EXPECT_EQ(soldier->maxSpeed, 2.5f);
    EXPECT_EQ(soldier->jumpForce, 4.0f);
}

TEST_F(WeaponFrameTest, TheModeAndTheMatchEndDecideTheWeaponInHand) {
    struct Case {
        const char* mode;
        std::uint8_t kind;
    };
    for (const Case c : {Case{"团队模式", WeaponFrame::kMain}, Case{"手枪战", WeaponFrame::kMinor},
                         Case{"刀战模式", WeaponFrame::kMelee}}) {
        engine::Engine::Reset();
        WeaponFrame* frame = Soldier(c.mode);
        Frame();
        EXPECT_EQ(frame->WeaponType, c.kind) << c.mode;
        EXPECT_EQ(frame->FrontWeaponName, frame->NameOf(c.kind));
        EXPECT_TRUE(frame->ModelOf(c.kind)->activeSelf());
        frame->isEnd = true;
        Frame();
        EXPECT_EQ(frame->WeaponType, WeaponFrame::kMelee) << "a finished match puts the knife in hand";
    }
}

TEST_F(WeaponFrameTest, TheTriggerTellsTheSoldierAndADeadSoldierLetsGo) {
    WeaponFrame* frame = Soldier("团队模式");
    Frame();
    frame->IsShotDown();
    EXPECT_TRUE(frame->isShot);
    frame->IsShotUp();
    EXPECT_EQ(soldier->fireButtonHeld, (std::vector<bool>{true, false}));

    frame->isInSetButton = true;
    frame->IsShotDown();
    EXPECT_FALSE(frame->isShot) << "the touch-layout editor is open";
    frame->isInSetButton = false;

    frame->IsShotDown();
    soldier->HP = 0;
    Frame();
    EXPECT_FALSE(frame->isShot);
    EXPECT_EQ(frame->ShotCD, 0);
}

TEST_F(WeaponFrameTest, AHitBoxBelongsToTheSoldierAboveIt) {
    Soldier("团队模式");
    engine::GameObject* head = engine::ActiveScene().CreateGameObject("Head", soldier->transform());
    auto* box = head->AddComponent<combat::HitBox>();
    EXPECT_EQ(box->Move.get(), soldier);
    EXPECT_EQ(combat::Match::Current(), match);
    match->AddKill(soldier->TeamName());
    EXPECT_EQ(match->kills, (std::vector<std::string>{"GR"}));
}

}  // namespace
