#pragma once
// Distance rules shared by every mixer, so the null device reports the gains a real
// one would play.
#include "engine/core/math.h"

namespace engine::audio {

// Gain of a 3D sound at `distance`: full inside `minDistance`, falling as
// minDistance / distance beyond it, and no longer falling past `maxDistance`.
float DistanceAttenuation(float distance, float minDistance, float maxDistance);

// Mixes the flat (2D) gain with the distance-attenuated one: blend 0 is a plain
// 2D sound, 1 a fully positional one.
float SpatialGain(float gain, float spatialBlend, float attenuation);

}  // namespace engine::audio
