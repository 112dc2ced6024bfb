#pragma once
// The thrown grenade (the P_Model of a grenade weapon, taken from the pool by the thrower's frame).
//
// Each time it leaves the pool it is unarmed, still and new: the fuse counts from 0, the explosive's
// blast trigger is off at its full radius, the smoke is hidden. Then, every frame, by type:
//   - explosive: at the fuse the blast trigger comes on and the grenade is armed; every soldier whose
//     hit box the armed trigger meets is hurt (50 for the thrower's team, the thrower included, 100
//     for the enemy), until the first kill, which is credited to the thrower and ends the grenade;
//     half a second after the fuse it explodes harmlessly and goes back to the pool.
//   - flashbang: at the fuse its trigger comes on; the first hit box it meets ends it, and blinds the
//     user when that box is the user's; 0.21 s after the fuse it bangs and goes back.
//   - smoke: from the fuse on its cloud shows, fading in and out, and hides what is behind it from
//     SmokeBlocksLine (combat/thrown/smoke.h); 13 s after the throw it goes back.
// A grenade bounces off what it flies into, faster than the physics step would see it stop.
// A grenade that falls below the lowest point of the map, or is still about far too long after
// the throw, goes back to the pool with one log line.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/components.h"
#include "engine/ui/sprite.h"

namespace engine {
class GameObject;
class Transform;
class SphereCollider;
}  // namespace engine

namespace combat {

class Soldier;

class Grenade final : public engine::ComponentT<Grenade> {
  public:
    enum class Grenadetype : std::uint8_t { Grenade = 0, Flashbang = 1, Smoke = 2 };

    static constexpr float kBlastRadius = 500.0f;  // in the grenade's own (scaled) units
    static constexpr float kBlastSeconds = 0.5f;   // the blast hurts this long after the fuse
    static constexpr float kFlashSeconds = 0.21f;
    static constexpr float kSmokeSeconds = 13.0f;
    static constexpr std::int32_t kTeamDamage = 50;
    static constexpr std::int32_t kEnemyDamage = 100;
    // No grenade is meant to be about this long after its throw.
    static constexpr float kLostSeconds = 30.0f;
    // Off a wall or the floor a grenade keeps this much of its speed into the surface, and this
    // much along it.
    static constexpr float kBounce = 0.35f;
    static constexpr float kSlide = 0.6f;

    Grenadetype Type = Grenadetype::Grenade;
    engine::Handle<engine::GameObject> ShotPlayer;
    engine::ui::SpriteRef GrenadeSpr;
    float GrenadeBooTime = 2.0f;
    engine::Handle<engine::SphereCollider> Range;
    engine::Handle<engine::GameObject> KillRecordItme;
    engine::Handle<engine::GameObject> GrenadeFX;
    engine::Handle<engine::GameObject> KillDisplayItme;
    std::vector<engine::ui::SpriteRef> KillDisplaySpr;
    engine::Handle<engine::GameObject> SmokeFX;
    engine::audio::ClipPtr FlashSound;
    bool isStrat = false;
    float GrenadeTime = 0.0f;
    engine::Handle<engine::Transform> KillRecordContent;
    engine::Handle<engine::Transform> KillDisplayContent;
    engine::Handle<engine::GameObject> FlashbangFX;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // The soldier who threw it, or null.
    Soldier* Thrower() const;
    // How thick the smoke is now, 0 (none, or not a smoke grenade) to 1.
    float SmokeDensity() const;
    // The smoke grenades whose cloud is out.
    static std::vector<Grenade*> ActiveSmoke();

    // Fields: "Type" ("Grenade", "Flashbang", "Smoke"), "GrenadeBooTime", "Range" and "SmokeFX"
    // (paths), "KillRecordItme", "GrenadeFX", "KillDisplayItme" (pool template names),
    // "KillDisplaySpr" (picture names), "FlashSound" (a sound name).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    struct Puff {
        engine::Handle<engine::render::SpriteBase> sprite;
        engine::Color colour;
        engine::Vector2 size;
    };

    void ExplosiveFuse();
    void FlashbangFuse();
    void SmokeFuse();
    void Arm();
    void ShowSmoke();
    void FadeSmoke();
    void Blast(Soldier* victim, const std::string& part);
    // The weapon this grenade was thrown from: its template's name without the "_P".
    std::string WeaponName() const;
    void Flash(Soldier* victim);
    void Explode();
    void BackToPool();
    bool Lost();
    void BounceOffWalls();

    std::vector<Puff> puffs_;
    std::vector<engine::Handle<Soldier>> hurt_;  // soldiers this blast has hurt
    float lowestPoint_ = 0.0f;
    float bodyRadius_ = 0.0f;
    bool spent_ = false;
};

}  // namespace combat
