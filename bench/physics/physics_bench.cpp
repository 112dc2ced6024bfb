// Cost of the physics a match leans on: the shots' ray casts into a map with soldiers in it, and
// one physics step with every soldier walking and grenades in the air.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

constexpr int kGr = 13;
constexpr int kBl = 14;

// A small deterministic generator, so every run casts the same rays.
struct Lcg {
    uint32_t state = 12345;
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

struct Match {
    std::vector<CharacterController*> soldiers;
    std::vector<Transform*> muzzles;
    std::vector<Rigidbody*> grenades;
};

// 200 boxes over a 100 x 100 floor (walls, crates, platforms) and 20 soldiers, each with a
// controller and 10 capsule hit boxes on a kinematic body under a small bone chain.
Match BuildMatch(int grenades) {
    Engine::Reset();
    physics::Install();
    Scene& s = ActiveScene();
    Lcg rng;
    Match m;
    GameObject* floor = s.CreateGameObject("Floor");
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({100, 1, 100});
    for (int i = 0; i < 199; ++i) {
        GameObject* go = s.CreateGameObject("Box");
        go->set_tag(i % 3 == 0 ? "Map_Metal" : (i % 3 == 1 ? "Map_Wood" : "Map"));
        Vector3 size{rng.Next(0.5f, 6.0f), rng.Next(0.5f, 4.0f), rng.Next(0.5f, 6.0f)};
        go->transform()->set_position({rng.Next(-48, 48), size.y * 0.5f, rng.Next(-48, 48)});
        go->transform()->set_eulerAngles({0, rng.Next(0, 90), 0});
        go->AddComponent<BoxCollider>()->set_size(size);
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* soldier = s.CreateGameObject("Soldier");
        soldier->transform()->set_position({-40.0f + 4.0f * i, 1.1f, i % 2 ? 30.0f : -30.0f});
        m.soldiers.push_back(soldier->AddComponent<CharacterController>());
        int team = i % 2 ? kGr : kBl;
        Transform* bone = soldier->transform();
        for (int b = 0; b < 10; ++b) {
            GameObject* part = s.CreateGameObject("Bone", b < 4 ? bone : soldier->transform());
            part->transform()->set_localPosition({(b % 3 - 1) * 0.2f, 0.15f * (b % 4), 0});
            part->set_layer(team);
            part->set_tag("HitBox");
            auto* cap = part->AddComponent<CapsuleCollider>();
            cap->set_radius(0.12f);
            cap->set_height(0.5f);
            part->AddComponent<Rigidbody>()->set_isKinematic(true);
            if (b < 4) bone = part->transform();
        }
        GameObject* muzzle = s.CreateGameObject("Muzzle", soldier->transform());
        muzzle->transform()->set_localPosition({0, 0.6f, 0.6f});
        m.muzzles.push_back(muzzle->transform());
    }
    for (int i = 0; i < grenades; ++i) {
        GameObject* g = s.CreateGameObject("Grenade");
        g->transform()->set_position({rng.Next(-40, 40), rng.Next(1, 4), rng.Next(-40, 40)});
        g->AddComponent<SphereCollider>()->set_radius(0.08f);
        auto* rb = g->AddComponent<Rigidbody>();
        rb->set_mass(0.4f);
        rb->set_velocity({rng.Next(-12, 12), rng.Next(2, 6), rng.Next(-12, 12)});
        m.grenades.push_back(rb);
    }
    Physics::IgnoreLayerCollision(0, kGr);
    Physics::IgnoreLayerCollision(0, kBl);
    Physics::SyncTransforms();
    return m;
}

// 1,000 shots, each from a soldier's muzzle towards a point on the map, against the level and
// the enemy team's hit boxes.
void BM_ThousandShotRays(benchmark::State& state) {
    Match m = BuildMatch(0);
    Lcg rng;
    struct Shot {
        Vector3 origin, direction;
        int mask;
    };
    std::vector<Shot> shots;
    for (int i = 0; i < 1000; ++i) {
        int shooter = i % 20;
        Vector3 origin = m.muzzles[static_cast<size_t>(shooter)]->position();
        Vector3 target{rng.Next(-45, 45), rng.Next(0, 2.5f), rng.Next(-45, 45)};
        int enemy = shooter % 2 ? kBl : kGr;
        shots.push_back({origin, (target - origin).normalized(), 1 | (1 << enemy)});
    }
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const Shot& s : shots) hits += Physics::Raycast(s.origin, s.direction, 400.0f, s.mask, &hit);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 1000);
    Engine::Reset();
}
BENCHMARK(BM_ThousandShotRays)->Unit(benchmark::kMicrosecond);

// One physics step: 20 soldiers walk (their hit boxes follow), 20 grenades fly and bounce, one
// grenade is thrown again each step so the air never empties.
void BM_StepWithTwentySoldiersAndGrenades(benchmark::State& state) {
    Match m = BuildMatch(20);
    Lcg rng;
    long step = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < m.soldiers.size(); ++i) {
            float phase = static_cast<float>((step / 50 + static_cast<long>(i)) % 4);
            Vector3 dir = phase < 1   ? Vector3{1, 0, 0}
                          : phase < 2 ? Vector3{0, 0, 1}
                          : phase < 3 ? Vector3{-1, 0, 0}
                                      : Vector3{0, 0, -1};
            m.soldiers[i]->Move(dir * 0.12f + Vector3{0, -0.05f, 0});
        }
        Rigidbody* g = m.grenades[static_cast<size_t>(step % 20)];
        g->transform()->set_position({rng.Next(-40, 40), 2.0f, rng.Next(-40, 40)});
        g->set_velocity({rng.Next(-12, 12), rng.Next(2, 6), rng.Next(-12, 12)});
        Physics::Simulate(0.02f);
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_StepWithTwentySoldiersAndGrenades)->Unit(benchmark::kMicrosecond);

}  // namespace
