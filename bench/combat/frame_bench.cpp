// Weapon frames of a match: building the loadouts of 17 soldiers as the match load does, one frame
// of 17 frames (holding still, then all firing automatic rifles), 1,000 shots through the whole
// path (ray, hit box, damage, kill check), and a frame with 20 grenades in the air among soldiers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "combat/catalogue/weapon_templates.h"
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "combat/seam/match.h"
#include "combat/seam/soldier.h"
#include "combat/thrown/grenade.h"
#include "combat/thrown/install.h"
#include "content/art/library.h"
#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/touch/install.h"
#include "engine/ui/install.h"
#include "engine/ui/sprite.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr int kSoldiers = 17;
constexpr float kFrame = 1.0f / 60.0f;

// The least a weapon frame can run on: a soldier that stands still on the ground, has no
// interface, body model or controller, and ignores voice, flinch and aim-assist calls. Its only
// real part is the eye, which serves both as view camera and as pitch pivot.
class BenchSoldier final : public engine::ComponentT<BenchSoldier, combat::Soldier> {
  public:
    // Set by AddBot for soldiers that shoot; AddTarget leaves it unset, as targets only take hits.
    engine::Handle<engine::Transform> eye;
    engine::Transform* HudRoot() const override { return nullptr; }
    engine::Transform* ViewCamera() const override { return eye.get(); }
    engine::Transform* PitchPivot() const override { return eye.get(); }
    bool IsTurningView() const override { return false; }
    engine::CharacterController* Controller() const override { return nullptr; }
    bool Grounded() const override { return true; }
    engine::anim::Animator* UpperBodyAnimator() const override { return nullptr; }
    engine::Transform* BodyModel() const override { return nullptr; }
    bool InBagZone() const override { return false; }
    // True whatever HP says, so a soldier whose health runs out during a benchmark still counts as
    // alive here.
    bool AliveAndNotInMenu() const override { return true; }
    engine::GameObject* DeathScreen() const override { return nullptr; }
    void PlayVoice(std::string_view) override {}
    void SetFireButtonHeld(bool) override {}
    void Flinch() override {}
    void SetAimAssistUpdate(bool) override {}
};

// A match that never ends and has no user. It only counts kills, so the weapon code can report to
// it without any round logic adding to the measured time.
class BenchMatch final : public engine::ComponentT<BenchMatch, combat::Match> {
  public:
    int kills = 0;
    // Publish and Withdraw are paired over the component's life, so the match is withdrawn when
    // its object is destroyed.
    void Awake() override { Publish(); }
    void OnDestroy() override { Withdraw(); }
    void AddKill(const std::string&) override { ++kills; }
    void BlastUpdateUI(const std::string&) override {}
    // Stays false however many kills come in, so a long run is not cut short by a decided round.
    bool RoundDecided() const override { return false; }
    combat::Soldier* User() const override { return nullptr; }
    std::vector<combat::Soldier*> SoldiersInMatch() const override { return {}; }
    void CountServiceKill() override {}
    void Abandon(std::string_view) override {}
};

// Beyond engine, art and weapons this also registers the thrown components and their collision
// layers, which the grenade benchmarks need.
void InstallEngine() {
    engine::Engine::Reset();
    engine::anim::Install();
    engine::physics::Install();
    engine::render::RegisterComponents();
    engine::ui::Install();
    engine::touch::Install();
    engine::audio::AudioSystem::Install(engine::audio::DeviceKind::Null);
    engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
        const engine::Image* picture = art::Library::Get().FindImage(name);
        return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
    });
    combat::RegisterWeaponTemplates();
    combat::RegisterThrownComponents();
    combat::SetThrownCollisionLayers();
    // A fixed seed makes random draws start from the same point each time a benchmark function is
    // entered, including when the library calls it again with a larger iteration count.
    engine::Random::InitState(5);
}

// Makes the two objects the weapon code works against, the match and the pool. Call it once after
// InstallEngine and before adding bots.
BenchMatch* StartMatch(engine::Scene& scene) {
    auto* match = scene.CreateGameObject("Match")->AddComponent<BenchMatch>();
    match->GameMode = "团队模式";
    scene.CreateGameObject("Pool")->AddComponent<combat::Pool>();
    return match;
}

// A bot (its loadout drawn as bots draw theirs) at `position`, facing +z, its frame not started yet.
combat::WeaponFrame* AddBot(engine::Scene& scene, BenchMatch* match, int n, const Vector3& position) {
    // The parts are nested as body, then eye and weapon root, then muzzle under the root, so
    // destroying the body removes the whole bot.
    GameObject* body = scene.CreateGameObject("Bot" + std::to_string(n));
    body->transform()->set_position(position);
    auto* soldier = body->AddComponent<BenchSoldier>();
    soldier->isPlayer = false;
    // Teams alternate by number: bot 0 is GR, bot 1 is BL, and 17 bots make 9 GR and 8 BL.
    soldier->PlayerCamp = n % 2 ? combat::Playercamp::BL : combat::Playercamp::GR;
    GameObject* eye = scene.CreateGameObject("Camera", body->transform());
    // Eye height equals the height of a target's chest box centre, so a level shot along +z meets
    // the middle of the box.
    eye->transform()->set_localPosition({0, 1.6f, 0});
    soldier->eye = eye->transform();
    GameObject* root = scene.CreateGameObject("1PWeapon", body->transform());
    scene.CreateGameObject("Muzzle", root->transform());
    auto* frame = root->AddComponent<combat::WeaponFrame>();
    // These fields are filled in before the next engine frame, in which the weapon frame starts.
    frame->Game = match;
    frame->Muzzle = root->transform()->Find("Muzzle");
    // Shots can meet layer 0, where untagged scenery such as a floor lies, and the enemy's hit
    // layer. The bot's own side is left out of the mask.
    frame->MarkRadial_Mask =
        combat::LayerBit(0) | combat::LayerBit(combat::EnemyHitLayerOf(soldier->PlayerCamp));
    return frame;
}

// A standing target with a chest box (a kinematic body, as on the soldier template), 3 m in front
// of the origin unless placed elsewhere.
combat::Soldier* AddTarget(engine::Scene& scene, const Vector3& position = {0, 0, 3}) {
    GameObject* body = scene.CreateGameObject("Target");
    body->transform()->set_position(position);
    auto* soldier = body->AddComponent<BenchSoldier>();
    soldier->isPlayer = false;
    soldier->PlayerCamp = combat::Playercamp::BL;
    GameObject* chest = scene.CreateGameObject("Chest", body->transform());
    // Tag, layer and HitBox component go together: the layer lets a GR bot's ray find the box, and
    // the component leads from the box to the soldier.
    chest->set_tag("HitBox");
    chest->set_layer(combat::kHitLayerBL);
    chest->transform()->set_localPosition({0, 1.6f, 0});
    // Around the centre at y 1.6 the box spans y 1.2 to 2.0. With the default position it reaches
    // from z 2.8 to 3.2, so a ray from the origin's eye point travels 2.8 m to its front face.
    chest->AddComponent<engine::BoxCollider>()->set_size({0.8f, 0.8f, 0.4f});
    auto* box = chest->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, so the box stays at chest height while frames and blasts run.
    box->set_isKinematic(true);
    box->set_useGravity(false);
    // Move is the soldier who owns the box.
    chest->AddComponent<combat::HitBox>()->Move = soldier;
    return soldier;
}

void BM_LoadoutsOf17Soldiers(benchmark::State& state) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    BenchMatch* match = StartMatch(scene);
    std::vector<combat::WeaponFrame*> frames;
    for (auto _ : state) {
        state.PauseTiming();
        // Move is the soldier the frame belongs to. It is followed only for frames that went
        // through a timed engine frame in the pass before; on the first pass the list is empty.
        for (combat::WeaponFrame* f : frames) engine::Destroy(f->Move->gameObject());
        // This frame has to run before the new bots are added. Run after them, it would start them
        // off the clock and leave the timed frame with nothing to build.
        engine::Engine::Get().Frame(kFrame);
        // The old pointers refer to destroyed frames by now and must not be kept for the next
        // pass.
        frames.clear();
        for (int s = 0; s < kSoldiers; ++s) frames.push_back(AddBot(scene, match, s, {2.0f * s, 0, 0}));
        state.ResumeTiming();
        // The frames start: bags drawn, eight models each made, the starting weapon drawn.
        engine::Engine::Get().Frame(kFrame);
        benchmark::DoNotOptimize(frames.back()->WeaponItme.get());
    }
    state.counters["soldiers"] = kSoldiers;
    engine::Engine::Reset();
}
BENCHMARK(BM_LoadoutsOf17Soldiers)->Unit(benchmark::kMillisecond);

// 17 soldiers with rifles drawn; `firing` holds every trigger (magazines refilled now and then).
void FrameOf17(benchmark::State& state, bool firing) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    BenchMatch* match = StartMatch(scene);
    std::vector<combat::WeaponFrame*> frames;
    for (int s = 0; s < kSoldiers; ++s) frames.push_back(AddBot(scene, match, s, {2.0f * s, 0, 0}));
    // 90 frames are 1.5 s of play, which puts starting up and drawing the first weapon before the
    // timed loop.
    for (int i = 0; i < 90; ++i) engine::Engine::Get().Frame(kFrame);
    // Triggers are pulled only after the warm-up, so both variants enter this point in the same
    // state.
    for (combat::WeaponFrame* f : frames) f->isShot = firing;
    int frame = 0;
    for (auto _ : state) {
        engine::Engine::Get().Frame(kFrame);
        // Every 100 frames is about 1.7 s of play. The refill keeps the rifles from running dry
        // and is done for idle soldiers too, so both variants carry the same small overhead.
        if (++frame % 100 == 0)
            for (combat::WeaponFrame* f : frames)
                if (f->WeaponItme) f->WeaponItme->AddAmmo();
    }
    state.counters["soldiers"] = kSoldiers;
    engine::Engine::Reset();
}

void BM_FrameOf17WeaponFrames(benchmark::State& state) {
    FrameOf17(state, false);
}
BENCHMARK(BM_FrameOf17WeaponFrames)->Unit(benchmark::kMicrosecond);

void BM_FrameOf17SoldiersFiring(benchmark::State& state) {
    FrameOf17(state, true);
}
BENCHMARK(BM_FrameOf17SoldiersFiring)->Unit(benchmark::kMicrosecond);

void BM_Shots1000(benchmark::State& state) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    BenchMatch* match = StartMatch(scene);
    // Bot 0 is GR and the target BL, so they are enemies and the bot's mask takes in the target's
    // layer.
    combat::WeaponFrame* shooter = AddBot(scene, match, 0, {0, 0, 0});
    combat::Soldier* target = AddTarget(scene);
    // Lets the bot start and draw its weapon: WeaponItme is used without a null check from the
    // next line on.
    for (int i = 0; i < 10; ++i) engine::Engine::Get().Frame(kFrame);
    shooter->WeaponItme->Ballistic_X = shooter->WeaponItme->Ballistic_Y = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Health is put back to 1,073,741,824 before every shot. Damage is dealt and the kill
            // check runs, but hits never add up to a kill that would change the path of later
            // shots.
            target->HP = 1 << 30;
            // Refilled before every shot, since 1,000 shots would empty a magazine of 30 many
            // times over.
            shooter->WeaponItme->MaimAmmo = 30;
            // Called directly with no engine frame in the loop, so fire rate and other per-frame
            // work stay out of the figure.
            shooter->HitRadial(1);
        }
    }
    state.counters["shots"] = 1000;
    benchmark::DoNotOptimize(target->HP);
    engine::Engine::Reset();
}
// At 1,000 shots per iteration, the microseconds reported read directly as nanoseconds per shot.
BENCHMARK(BM_Shots1000)->Unit(benchmark::kMicrosecond);

// `grenades` explosive grenades always in the air over a floor among 16 standing soldiers: each is
// thrown again as soon as it is back in the pool, with a short fuse, so that about half of them
// have their blast trigger on at any time. Soldiers never die (their health is kept high).
void GrenadesInFlight(benchmark::State& state, int grenades) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    StartMatch(scene);
    GameObject* floor = scene.CreateGameObject("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y 0, where the soldiers stand.
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->set_size({80, 1, 80});
    std::vector<combat::Soldier*> soldiers;
    // One soldier every 2 m from x -15 to 15, in three rows at z 0, 5 and 10. Soldier 4, for
    // example, stands at x -7, z 5.
    for (int s = 0; s < 16; ++s) soldiers.push_back(AddTarget(scene, {-15.0f + 2.0f * s, 0, 5.0f * (s % 3)}));
    engine::Engine::Get().Frame(kFrame);
    GameObject* templ = combat::PoolTemplates::Get(scene, combat::ThrownTemplateName("Grenade"));
    // Handles, not raw pointers, so that a slot whose grenade has been destroyed tests as empty.
    // All start empty, so the first pass throws every grenade; with a count of 0 nothing is ever
    // thrown.
    std::vector<engine::Handle<combat::Grenade>> flying(static_cast<size_t>(grenades));
    auto throwAgain = [&](engine::Handle<combat::Grenade>& slot) {
        // Thrown from eye height 2 m in front of the first row, at a random x within the width the
        // soldiers cover.
        const Vector3 from{engine::Random::Range(-15.0f, 15.0f), 1.6f, -2.0f};
        GameObject* go = combat::Pool::Instantiate_Pool(templ, from, engine::Quaternion::identity());
        auto* g = go->GetComponent<combat::Grenade>();
        // Set on each throw, because the object may come from the pool with values from an earlier
        // flight.
        g->GrenadeBooTime = 0.5f;
        g->ShotPlayer = soldiers.front()->gameObject();
        // VelocityChange ignores mass: the push adds 4 m/s up and 8 m/s forward. Half a second in
        // the air carries a grenade about 4 m, from z -2 to z 2, in among the soldiers.
        go->GetComponent<engine::Rigidbody>()->AddForce({0, 4, 8}, engine::ForceMode::VelocityChange);
        slot = g;
    };
    for (auto _ : state) {
        // A slot is free when its grenade is gone or inactive, which is how one returned to the
        // pool shows. Rethrowing is part of the timed frame.
        for (auto& slot : flying)
            if (!slot || !slot->gameObject()->activeSelf()) throwAgain(slot);
        // Restored every frame, so the blasts of a long run cannot add up to a death.
        for (combat::Soldier* s : soldiers) s->HP = 1 << 30;
        engine::Engine::Get().Frame(kFrame);
    }
    state.counters["grenades"] = grenades;
    engine::Engine::Reset();
}

void BM_FrameWith20GrenadesInFlight(benchmark::State& state) {
    GrenadesInFlight(state, 20);
}
BENCHMARK(BM_FrameWith20GrenadesInFlight)->Unit(benchmark::kMicrosecond);

// The baseline: same floor, soldiers and match without grenades. Its time subtracted from the run
// with 20 gives what the grenades cost.
void BM_FrameWithNoGrenade(benchmark::State& state) {
    GrenadesInFlight(state, 0);
}
BENCHMARK(BM_FrameWithNoGrenade)->Unit(benchmark::kMicrosecond);

}  // namespace
