#pragma once
// What the player sees of a map: a mesh for every level box and the map's sky, light and fog.
#include "engine/core/scene.h"

namespace match {

// Gives every box of the map's "Map" tree (objects with MapGeometry) a drawn box of its size and
// colour, and the "MapEnvironment" object the sun and the sky. Boxes of one colour share one
// material, so the renderer draws them in one batch. Safe to call headless.
void AddMapVisuals(engine::Scene& scene);

}  // namespace match
