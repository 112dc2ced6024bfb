#pragma once
// Weapon frames on stand-in soldiers and a stand-in match, with the real weapon models (clips and
// events included), a physics world, the pool, and for the user a HUD that carries the widgets
// the frame writes. Soldiers can be given hit boxes and placed facing each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/seam/match.h"
#include "combat/seam/soldier.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "tests/combat/combat_fixture.h"
#include "tests/engine/config/temp_dir.h"

namespace combat_test {

class StandInSoldier final : public engine::ComponentT<StandInSoldier, combat::Soldier> {
  public:
    std::vector<bool> fireButtonHeld;
    std::vector<std::string> voices;
    int flinches = 0;
    bool inBagZone = true;
    engine::Handle<engine::Transform> hud, eye;
    engine::Handle<engine::GameObject> deathScreen;

    engine::Transform* HudRoot() const override { return hud.get(); }
    engine::Transform* ViewCamera() const override { return eye.get(); }
    engine::Transform* PitchPivot() const override { return eye.get(); }
    bool IsTurningView() const override { return false; }
    engine::CharacterController* Controller() const override { return nullptr; }
    bool Grounded() const override { return true; }
    engine::anim::Animator* UpperBodyAnimator() const override { return nullptr; }
    engine::Transform* BodyModel() const override { return nullptr; }
    bool InBagZone() const override { return inBagZone; }
    bool AliveAndNotInMenu() const override { return HP > 0 && !isBanMouse; }
    engine::GameObject* DeathScreen() const override { return deathScreen.get(); }
    void PlayVoice(std::string_view line) override { voices.emplace_back(line); }
    void SetFireButtonHeld(bool held) override { fireButtonHeld.push_back(held); }
    void Flinch() override { ++flinches; }
    void SetAimAssistUpdate(bool) override {}
};

class StandInMatch final : public engine::ComponentT<StandInMatch, combat::Match> {
  public:
    std::vector<std::string> kills;
    std::vector<std::string> abandoned;
    int serviceKills = 0;
    std::vector<combat::Soldier*> soldiers;

    void Awake() override { Publish(); }
    void OnDestroy() override { Withdraw(); }
    void AddKill(const std::string& tame) override { kills.push_back(tame); }
    void BlastUpdateUI(const std::string&) override {}
    bool RoundDecided() const override { return false; }
    combat::Soldier* User() const override {
        for (combat::Soldier* s : soldiers)
            if (s->isPlayer) return s;
        return nullptr;
    }
    std::vector<combat::Soldier*> SoldiersInMatch() const override { return soldiers; }
    void CountServiceKill() override { ++serviceKills; }
    void Abandon(std::string_view toast) override { abandoned.emplace_back(toast); }
};

struct SoldierSetup {
    std::string name = "Bot";
    bool player = false;
    combat::Playercamp camp = combat::Playercamp::GR;
    engine::Vector3 position{};
    float yaw = 0.0f;
    bool hitBoxes = false;
};

class FrameTest : public CombatTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The engine, the store and the HUD as a new test finds them.
    void FreshEngine();
    // A match of `mode` (and `target`) with a pool.
    StandInMatch* StartMatch(const std::string& mode = "团队模式", const std::string& target = "杀敌100");
    // A soldier with its weapon frame (started on the next frame). The user gets the HUD.
    combat::WeaponFrame* AddSoldier(const SoldierSetup& setup);
    static StandInSoldier* SoldierOf(combat::WeaponFrame* frame) {
        return static_cast<StandInSoldier*>(frame->Move.get());
    }
    // The user's HUD widget at `path`, or null.
    engine::GameObject* HudAt(const std::string& path) const;
    // Stores the user's bag `n` and makes it the bag in use.
    static void StoreBag(int n, const std::string& main, const std::string& minor, const std::string& melee,
                         const std::string& grenade);
    // Frames until the weapon in hand is drawn (its "Select" clip is over).
    void Drawn(combat::WeaponFrame* frame);

    testing_support::TempDir dir;
    StandInMatch* match = nullptr;
    engine::Handle<engine::Transform> hud;
};

}  // namespace combat_test
