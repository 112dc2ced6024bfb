/*
 * Works out smoke clouds from the active smoke grenades each time it is asked, keeping no state of
 * its own. CloudOf turns a grenade's timers and smoke object into a sphere, which SmokeClouds
 * collects and SmokeBlocksLine tests against a segment.
 */
#include "combat/thrown/smoke.h"

#include <optional>

#include <algorithm>

#include "combat/thrown/grenade.h"
#include "engine/core/gameobject.h"
#include "engine/core/transform.h"

namespace combat {

namespace {

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float DistanceToSegment(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 ab = b - a;
    const float length2 = engine::Vector3::Dot(ab, ab);
    // A segment of no length would divide by zero; t of 0 then gives the distance to `a`.
    const float t = length2 > 0.0f ? std::clamp(engine::Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return engine::Vector3::Distance(p, a + ab * t);
}

}  // namespace

float SmokeDensityAt(float age, float life) {
    if (age < 0.0f || age > life) return 0.0f;
    // The rise and the fall are multiplied. With a life of 10 the density is 0.5 at age 0.75, 1
    // from 1.5 to 7.5, and 0.5 again at 8.75.
    return SmoothStep(0.0f, kSmokeFillSeconds, age) *
           (1.0f - SmoothStep(life - kSmokeThinSeconds, life, age));
}

float SmokeGrowth(float age) {
    // Starts at 0.4, passes 0.7 at 0.75 seconds and stays at 1 from 1.5 seconds on.
    return 0.4f + 0.6f * SmoothStep(0.0f, kSmokeFillSeconds, age);
}

namespace {

// The cloud of an active smoke grenade, or nothing while it has no smoke object.
std::optional<SmokeCloud> CloudOf(const Grenade& g) {
    const engine::GameObject* smoke = g.SmokeFX.get();
    if (!smoke) return std::nullopt;
    const float age = g.GrenadeTime - g.GrenadeBooTime;
    return SmokeCloud{smoke->transform()->position() + engine::Vector3{0.0f, kSmokeHeight, 0.0f},
                      kSmokeRadius * SmokeGrowth(age), g.SmokeDensity()};
}

}  // namespace

std::vector<SmokeCloud> SmokeClouds() {
    std::vector<SmokeCloud> clouds;
    for (const Grenade* g : Grenade::ActiveSmoke())
        if (auto c = CloudOf(*g)) clouds.push_back(*c);
    return clouds;
}

// Asked by every bot that checks its line of fire: walks the grenades without gathering them.
bool SmokeBlocksLine(const engine::Vector3& from, const engine::Vector3& to) {
    for (const Grenade* g : Grenade::ActiveSmoke()) {
        auto c = CloudOf(*g);
        if (c && c->density >= kSmokeHides && DistanceToSegment(c->centre, from, to) < c->radius) return true;
    }
    return false;
}

}  // namespace combat
