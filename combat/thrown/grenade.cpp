/*
 * Runs a thrown grenade from leaving the pool to going back. OnEnable makes it new, Update
 * advances the clock and runs the fuse of its type, and FixedUpdate turns the flight at surfaces.
 * The explosive and flashbang fuses arm the trigger, after which OnTriggerEnter passes the
 * soldiers it meets to Blast or Flash. Burst smoke grenades share one list, which ShowSmoke fills,
 * ActiveSmoke reads and Withdraw clears. Each ending goes through BackToPool, which blocks further
 * contacts before the object is pooled.
 */
#include "combat/thrown/grenade.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "combat/frame/frame_hud.h"
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "combat/seam/soldier.h"
#include "combat/seam/teams_and_layers.h"
#include "combat/thrown/lost.h"
#include "combat/thrown/smoke.h"
#include "engine/audio/components.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace combat {

namespace {

using engine::GameObject;
using engine::Transform;
using nlohmann::json;

// Smoke grenades whose cloud is out, in the order they burst.
std::vector<engine::Handle<Grenade>>& SmokeInTheAir() {
    // One list for all grenades. It holds handles, so an entry whose grenade is gone reads as null
    // and is skipped by ActiveSmoke.
    static std::vector<engine::Handle<Grenade>> clouds;
    return clouds;
}

// The layers a grenade's body bounces off.
int SolidLayersOfGrenades() {
    constexpr int kLayers = 32;
    int mask = 0;
    // Built from the collision matrix on each call, so the pairs switched off by
    // SetThrownCollisionLayers drop out and the probe does not stop on soldiers or hit boxes.
    for (int layer = 0; layer < kLayers; ++layer)
        if (layer != kThrownLayer && layer != kTriggerLayer &&
            !engine::Physics::GetIgnoreLayerCollision(kThrownLayer, layer))
            mask |= LayerBit(layer);
    return mask;
}

void Withdraw(Grenade* g) {
    auto& clouds = SmokeInTheAir();
    // Drops dead handles as well. A grenade that is not listed is no problem, so every type may
    // call this.
    std::erase_if(clouds, [g](const engine::Handle<Grenade>& h) { return !h || h.get() == g; });
}

// The soldier a hit box belongs to, when the collider is a body-part box with a physics body.
Soldier* SoldierOfBox(engine::Collider* other) {
    if (!other || !other->CompareTag("HitBox") || !other->attachedRigidbody()) return nullptr;
    const HitBox* box = other->GetComponent<HitBox>();
    return box ? box->Move.get() : nullptr;
}

template <class T>
void ReadRef(const json& f, std::string_view key, engine::SceneLoadContext& ctx, GameObject* self,
             engine::Handle<T>& out) {
    std::string path;
    // Without a path `out` keeps its value; a path that resolves to nothing sets it to null.
    if (!engine::ReadPathField(f, key, path)) return;
    GameObject* go = engine::ResolvePath(ctx, self, path);
    if constexpr (std::is_same_v<T, GameObject>)
        out = go;
    else
        out = go ? go->GetComponent<T>() : nullptr;
}

void ReadTemplate(const json& f, std::string_view key, engine::SceneLoadContext& ctx,
                  engine::Handle<GameObject>& out) {
    const std::string name = engine::ReadString(f, key);
    if (!name.empty()) out = PoolTemplates::Get(ctx.scene(), name);
}

}  // namespace

void Grenade::OnEnable() {
    isStrat = false;
    spent_ = false;
    GrenadeTime = 0.0f;
    hurt_.clear();
    // A reused body could still carry the speed and spin of its last flight.
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->set_velocity(engine::Vector3::zero());
        body->set_angularVelocity(engine::Vector3::zero());
    }
    if (Type == Grenadetype::Grenade)
        if (engine::SphereCollider* range = Range.get()) {
            range->set_radius(kBlastRadius);
            range->set_enabled(false);
        }
    if (Type == Grenadetype::Smoke) Show(SmokeFX.get(), false);
    lowestPoint_ = LowestPointOfMap(*gameObject()->scene());
    // The sphere's own radius brought to world size by the x scale, which assumes an even scale: 2
    // at scale 0.1 gives 0.2. Without a sphere it is 0, which turns BounceOffWalls off.
    const auto* body = GetComponent<engine::SphereCollider>();
    bodyRadius_ = body ? body->radius() * transform()->lossyScale().x : 0.0f;
}

void Grenade::OnDisable() {
    Withdraw(this);
}

Soldier* Grenade::Thrower() const {
    GameObject* thrower = ShotPlayer.get();
    return thrower ? thrower->GetComponent<Soldier>() : nullptr;
}

void Grenade::FixedUpdate() {
    BounceOffWalls();
}

// Looks one step ahead along the flight: a surface it would reach turns the velocity back.
void Grenade::BounceOffWalls() {
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body || bodyRadius_ <= 0.0f) return;
    const engine::Vector3 v = body->velocity();
    const float step = v.magnitude() * engine::Time::fixedDeltaTime;
    // Slow flight is left to the physics step: with radius 0.1 and steps of 0.02 s, anything up to
    // 2.5 units per second. A grenade at rest also leaves here, before its zero velocity would be
    // normalized.
    if (step <= bodyRadius_ * 0.5f) return;
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(transform()->position(), bodyRadius_, v.normalized(), hit, step,
                                     SolidLayersOfGrenades(), engine::QueryTriggerInteraction::Ignore))
        return;
    const float into = engine::Vector3::Dot(v, hit.normal);
    // Already moving away from or along the surface; turning it now would push it back in.
    if (into >= 0.0f) return;
    // Splits the velocity into the part along the surface and the part into it. (10, -10, 0) on a
    // floor with normal (0, 1, 0) gives into = -10 and across = (10, 0, 0), so the grenade leaves
    // at (6, 3.5, 0).
    const engine::Vector3 across = v - hit.normal * into;
    body->set_velocity(across * kSlide - hit.normal * (into * kBounce));
}

void Grenade::Update() {
    GrenadeTime += engine::Time::deltaTime;
    // A lost grenade is already back in the pool, so its fuse must not run.
    if (Lost()) return;
    switch (Type) {
        case Grenadetype::Grenade:
            ExplosiveFuse();
            break;
        case Grenadetype::Flashbang:
            FlashbangFuse();
            break;
        case Grenadetype::Smoke:
            SmokeFuse();
            break;
    }
}

bool Grenade::Lost() {
    const char* why = nullptr;
    if (transform()->position().y < lowestPoint_) why = "fell out of the map";
    // With the default fuse of 2 s an explosive ends at about 2.5 s and smoke at 13 s, both well
    // inside this limit. When both reasons hold, this one is logged.
    if (GrenadeTime > kLostSeconds) why = "was still about long after its fuse";
    if (!why) return false;
    LogLost(*gameObject(), why);
    BackToPool();
    return true;
}

// Runs on every frame from the fuse on, so it must stay harmless to repeat. OnTriggerEnter ignores
// contacts until `isStrat` is set.
void Grenade::Arm() {
    if (engine::SphereCollider* range = Range.get()) range->set_enabled(true);
    isStrat = true;
}

void Grenade::ExplosiveFuse() {
    if (GrenadeTime < GrenadeBooTime) return;
    Arm();
    if (GrenadeTime < GrenadeBooTime + kBlastSeconds) return;
    Explode();
    BackToPool();
}

void Grenade::FlashbangFuse() {
    if (GrenadeTime < GrenadeBooTime) return;
    Arm();
    if (GrenadeTime < GrenadeBooTime + kFlashSeconds) return;
    if (FlashSound) engine::audio::AudioSource::PlayClipAtPoint(FlashSound, transform()->position());
    BackToPool();
}

void Grenade::SmokeFuse() {
    // Counted from the throw, not from the fuse: with a fuse of 2 s the cloud is out for 11 s.
    if (GrenadeTime >= kSmokeSeconds) {
        BackToPool();
        return;
    }
    if (GrenadeTime < GrenadeBooTime) return;
    ShowSmoke();
    FadeSmoke();
}

void Grenade::OnTriggerEnter(engine::Collider* other) {
    // One physics step can report several boxes; `spent_` stops those that come after the grenade
    // has ended.
    if (!isStrat || spent_) return;
    Soldier* victim = SoldierOfBox(other);
    if (!victim) return;
    if (Type == Grenadetype::Grenade) Blast(victim, other->gameObject()->name());
    if (Type == Grenadetype::Flashbang) Flash(victim);
}

void Grenade::Flash(Soldier* victim) {
    // Only the user sees the flash, but a bot's box uses the grenade up too.
    if (victim->isPlayer) Restart(FlashbangFX.get());
    BackToPool();
}

void Grenade::Blast(Soldier* victim, const std::string& part) {
    // Every box of a soldier meets the blast; the soldier is hurt once. The dead are not hurt again.
    if (victim->HP < 1) return;
    if (std::any_of(hurt_.begin(), hurt_.end(), [victim](const auto& h) { return h.get() == victim; }))
        return;
    hurt_.emplace_back(victim);
    Soldier* thrower = Thrower();
    // A grenade whose thrower is gone counts as the victim's own team. From 100 HP a teammate is
    // left with 50, while an enemy drops to 0 and dies.
    const bool sameTeam = !thrower || thrower->PlayerCamp == victim->PlayerCamp;
    const std::int32_t damage = sameTeam ? kTeamDamage : kEnemyDamage;
    victim->HP -= damage;
    WeaponFrame* frame = thrower ? thrower->WeaponFrameOf() : nullptr;
    if (frame) frame->RecordCombat("hit", victim, WeaponName(), part, damage);
    if (victim->HP >= 1) return;
    // Once back in the pool nothing reaches the grenade: one kill at most.
    spent_ = true;
    if (frame) {
        frame->RecordCombat("kill", victim, WeaponName(), part, 0);
        frame->GrenadeKill(victim, *this);
    }
    Explode();
    BackToPool();
}

std::string Grenade::WeaponName() const {
    std::string name = gameObject()->name();
    // An empty weapon name yields the bare suffix, so the naming rule stays in ThrownTemplateName.
    // A name that is nothing but the suffix is kept whole.
    const std::string suffix = ThrownTemplateName("");
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

void Grenade::Explode() {
    GameObject* fx = GrenadeFX.get();
    if (!fx) return;
    if (GameObject* blast =
            Pool::Instantiate_Pool(fx, transform()->position(), engine::Quaternion::identity()))
        blast->transform()->set_localScale(fx->transform()->localScale());
}

void Grenade::BackToPool() {
    // State first, pool last: contacts still to be delivered then find the grenade spent. OnEnable
    // clears the flag for the next throw.
    spent_ = true;
    isStrat = false;
    Withdraw(this);
    Pool::Destroy_Pool(transform());
}

void Grenade::Deserialize(const json& f, engine::SceneLoadContext& ctx) {
    const std::string type = engine::ReadString(f, "Type");
    if (type == "Grenade") Type = Grenadetype::Grenade;
    if (type == "Flashbang") Type = Grenadetype::Flashbang;
    if (type == "Smoke") Type = Grenadetype::Smoke;
    GrenadeBooTime = engine::ReadFloat(f, "GrenadeBooTime", GrenadeBooTime);
    ReadRef(f, "Range", ctx, gameObject(), Range);
    ReadRef(f, "SmokeFX", ctx, gameObject(), SmokeFX);
    ReadTemplate(f, "KillRecordItme", ctx, KillRecordItme);
    ReadTemplate(f, "GrenadeFX", ctx, GrenadeFX);
    ReadTemplate(f, "KillDisplayItme", ctx, KillDisplayItme);
    if (auto it = f.find("KillDisplaySpr"); it != f.end() && it->is_array()) {
        KillDisplaySpr.clear();
        // An entry that is not a string still takes a slot, so the later pictures keep their
        // index.
        for (const json& e : *it)
            KillDisplaySpr.push_back(e.is_string() ? engine::ui::SpriteLibrary::Find(e.get<std::string>())
                                                   : nullptr);
    }
    if (f.contains("FlashSound")) FlashSound = engine::audio::ReadClip(f, "FlashSound");
}

// A clone must use its own trigger and cloud, not the source's. The puffs point at the source's
// sprites, so they are dropped and ShowSmoke gathers them anew.
void Grenade::RemapReferences(const engine::CloneMap& map) {
    map.Remap(Range);
    map.Remap(SmokeFX);
    puffs_.clear();
}

// ---- Smoke ----

std::vector<Grenade*> Grenade::ActiveSmoke() {
    std::vector<Grenade*> out;
    for (const engine::Handle<Grenade>& h : SmokeInTheAir())
        if (Grenade* g = h.get()) out.push_back(g);
    return out;
}

float Grenade::SmokeDensity() const {
    if (Type != Grenadetype::Smoke || !SmokeFX || !SmokeFX->activeInHierarchy()) return 0.0f;
    // Passes the cloud's age and its whole life: 5 s after the throw with a 2 s fuse, that is 3 of
    // 11.
    return SmokeDensityAt(GrenadeTime - GrenadeBooTime, kSmokeSeconds - GrenadeBooTime);
}

void Grenade::ShowSmoke() {
    GameObject* smoke = SmokeFX.get();
    // SmokeFuse calls this every frame; the active check lets it through once per throw, so the
    // grenade is listed once.
    if (!smoke || smoke->activeSelf()) return;
    // Gathered only once and kept through the pool, because after the first throw the sprites hold
    // faded colours that must not become the new base. The cloud is still hidden here, hence the
    // search includes inactive objects.
    if (puffs_.empty())
        for (auto* sprite : smoke->GetComponentsInChildren<engine::render::SpriteBase>(true))
            puffs_.push_back({sprite, sprite->color, sprite->size});
    smoke->SetActive(true);
    SmokeInTheAir().emplace_back(this);
}

void Grenade::FadeSmoke() {
    Transform* smoke = SmokeFX ? SmokeFX->transform() : nullptr;
    if (!smoke) return;
    // The grenade rolls; its cloud stands upright.
    smoke->set_rotation(engine::Quaternion::identity());
    const float density = SmokeDensity();
    const float grown = SmokeGrowth(GrenadeTime - GrenadeBooTime);
    for (const Puff& puff : puffs_)
        if (engine::render::SpriteBase* sprite = puff.sprite.get()) {
            // Worked out from the stored colour, not the current one, or the fade would compound
            // each frame. Alpha 0.8 at density 0.5 gives 0.4.
            sprite->color = {puff.colour.r, puff.colour.g, puff.colour.b, puff.colour.a * density};
            sprite->size = puff.size * grown;
        }
}

}  // namespace combat
