#pragma once
// The minimap cameras' pictures on the interface: images of their render textures, drawn by the
// renderer straight from the textures every frame.
#include "engine/core/scene.h"

namespace match {

// Puts the minimap cameras' pictures on the disc "UI/Minmap/MinmapDown": the map from above, then
// the markers over it, inside the disc and turning with it. Nothing happens without the disc.
void AddMinimapPictures(engine::Scene& scene);

}  // namespace match
