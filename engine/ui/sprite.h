#pragma once
// Sprites: named pictures (or parts of one) that images and buttons show. The content code draws
// them procedurally and registers them by name; scene files refer to them by that name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/image.h"
#include "engine/ui/drawlist.h"

namespace engine::ui {

struct Sprite {
    std::string name;
    std::shared_ptr<const engine::Image> texture;
    // The part of the picture, in pixels from its top-left corner; zero size means all of it.
    int x = 0, y = 0, width = 0, height = 0;
    // 9-slice border in pixels; sliced images keep these edges unstretched.
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    uint64_t textureId = 0;

    bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }

    float pixelWidth() const {
        return static_cast<float>(width > 0 ? width : (texture ? texture->width : 0));
    }
    float pixelHeight() const {
        return static_cast<float>(height > 0 ? height : (texture ? texture->height : 0));
    }
    TextureRef Ref() const { return {texture.get(), textureId, 0}; }
    // UVs of the part (v = 0 at the top).
    void UVs(float& u0, float& v0, float& u1, float& v1) const;
};

using SpriteRef = std::shared_ptr<const Sprite>;

// A sprite over a whole picture (not registered).
SpriteRef MakeSprite(std::string name, engine::Image image);
SpriteRef MakeSprite(std::string name, std::shared_ptr<const engine::Image> texture, int x = 0, int y = 0,
                     int width = 0, int height = 0);
// A sprite over a picture the caller keeps alive for as long as the sprite is shown.
SpriteRef WrapPicture(std::string name, const engine::Image* picture);

class SpriteLibrary {
  public:
    // Registers (or replaces) a sprite by name and returns it.
    static SpriteRef Add(SpriteRef sprite);
    static SpriteRef Add(const std::string& name, engine::Image image);
    // Null when no sprite has that name (after asking the resolver, whose answers are kept).
    static SpriteRef Find(std::string_view name);
    static void Clear();
    // Makes sprites on demand for names not registered (the content's picture library).
    using Resolver = std::function<SpriteRef(std::string_view name)>;
    static void SetResolver(Resolver resolver);
};

}  // namespace engine::ui
