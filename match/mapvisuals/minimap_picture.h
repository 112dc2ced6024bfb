#pragma once
// Shows what a minimap camera drew into its render texture on an interface image. The picture is
// read back a few times a second (a minimap needs no more) and handed to the image as a new sprite.
#include <string>

#include "engine/core/component.h"
#include "engine/core/image.h"
#include "engine/core/scene.h"

namespace match {

class MinimapPicture final : public engine::ComponentT<MinimapPicture> {
public:
    std::string textureName;  // a render texture named by its camera ("MinmapTexture")
    int everyFrames = 6;

    void LateUpdate() override;

private:
    engine::Image picture_;
    int frame_ = 0;
};

// Puts the minimap cameras' pictures on the disc "UI/Minmap/MinmapDown": the map from above, then
// the markers over it, inside the disc and turning with it. Nothing happens without the disc.
void AddMinimapPictures(engine::Scene& scene);

void RegisterMinimapComponents();

}  // namespace match
