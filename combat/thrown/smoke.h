#pragma once
// The clouds of smoke grenades as sight sees them: a sphere over the spot where the grenade
// burst, thick enough to hide what is behind it from when it has filled until it starts to thin.
#include <vector>

#include "engine/core/math.h"

namespace combat {

inline constexpr float kSmokeFillSeconds = 1.5f;  // from the burst to the full cloud
inline constexpr float kSmokeThinSeconds = 2.5f;  // the cloud thins out over its last seconds
inline constexpr float kSmokeRadius = 2.6f;       // metres, once the cloud has filled
inline constexpr float kSmokeHeight = 1.6f;       // the cloud's centre above the grenade
inline constexpr float kSmokeHides = 0.5f;        // the density from which nobody sees through

struct SmokeCloud {
    engine::Vector3 centre;
    float radius = 0.0f;
    float density = 0.0f;  // 0 clear .. 1 full
};

// How thick a cloud is `age` seconds after its burst, for a cloud that lasts `life` seconds.
float SmokeDensityAt(float age, float life);
// How far a cloud has spread `age` seconds after its burst, from a little over a third to 1.
float SmokeGrowth(float age);

// Every cloud now in the air.
std::vector<SmokeCloud> SmokeClouds();
// Whether a cloud thick enough to hide what is behind it lies across the segment from `from` to
// `to` (a line of sight: eye to eye, or eye to target).
bool SmokeBlocksLine(const engine::Vector3& from, const engine::Vector3& to);

}  // namespace combat
