#pragma once
// Things that leave a soldier's hand and may leave the map too: below the lowest point of the
// map's solid geometry nothing can land any more.
#include <string_view>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace combat {

// How far below the map's lowest point a falling thing is given up.
inline constexpr float kBelowMapMargin = 10.0f;

// The height under which `scene` has nothing to land on: the lowest point of its static solid
// colliders less the margin; the lowest float when it has none.
float LowestPointOfMap(const engine::Scene& scene);

// Says once, in the log, that `what` was lost and why; the caller returns it to the pool.
void LogLost(const engine::GameObject& what, std::string_view why);

}  // namespace combat
