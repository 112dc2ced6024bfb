/*
 * Computes distance falloff and blends it into a gain.
 */
#include "engine/audio/audio_math.h"

#include <algorithm>

namespace engine::audio {

// With limits 1 and 500, distance 4 gives 0.25. The 1e-4 floor prevents dividing by zero.
float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
    const float minD = std::max(minDistance, 1e-4f);
    const float maxD = std::max(maxDistance, minD);
    const float d = std::clamp(distance, minD, maxD);
    return minD / d;
}

// Gain 0.8, blend 0.5 and attenuation 0.25 give 0.5.
float SpatialGain(float gain, float spatialBlend, float attenuation) {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    return gain * ((1.0f - blend) + blend * attenuation);
}

}  // namespace engine::audio
