/*
 * Builds sprites, works out which part of a texture they cover, and keeps one program-wide table
 * from name to sprite. Both MakeSprite overloads and WrapPicture end in the same function, which
 * takes a texture id for each new sprite. Find looks in the table first and then asks the
 * resolver, storing any sprite it gets under the name that was asked for.
 */
#include "engine/ui/sprite.h"

#include <map>

namespace engine::ui {

void Sprite::UVs(float& u0, float& v0, float& u1, float& v1) const {
    u0 = v0 = 0.0f;
    u1 = v1 = 1.0f;
    if (!texture || texture->empty() || width <= 0 || height <= 0) return;
    // A part 64 pixels wide at x = 32 of a 128 pixel texture gives u0 = 0.25 and u1 = 0.75.
    u0 = static_cast<float>(x) / texture->width;
    v0 = static_cast<float>(y) / texture->height;
    u1 = static_cast<float>(x + width) / texture->width;
    v1 = static_cast<float>(y + height) / texture->height;
}

SpriteRef MakeSprite(std::string name, engine::Image image) {
    return MakeSprite(std::move(name), std::make_shared<const engine::Image>(std::move(image)));
}

SpriteRef MakeSprite(std::string name, std::shared_ptr<const engine::Image> texture, int x, int y, int width,
                     int height) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->texture = std::move(texture);
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    s->textureId = NewTextureId();
    return s;
}

SpriteRef WrapPicture(std::string name, const engine::Image* picture) {
    if (!picture) return nullptr;
    // The empty deleter keeps the shared_ptr from freeing a picture that belongs to the caller.
    return MakeSprite(std::move(name),
                      std::shared_ptr<const engine::Image>(picture, [](const engine::Image*) {}));
}

namespace {
std::map<std::string, SpriteRef, std::less<>>& Library() {
    static std::map<std::string, SpriteRef, std::less<>> lib;
    return lib;
}
}  // namespace

SpriteRef SpriteLibrary::Add(SpriteRef sprite) {
    // A null sprite is not stored, only handed back.
    if (sprite) Library()[sprite->name] = sprite;
    return sprite;
}

SpriteRef SpriteLibrary::Add(const std::string& name, engine::Image image) {
    return Add(MakeSprite(name, std::move(image)));
}

SpriteLibrary::Resolver& TheResolver() {
    static SpriteLibrary::Resolver r;
    return r;
}

SpriteRef SpriteLibrary::Find(std::string_view name) {
    auto it = Library().find(name);
    if (it != Library().end()) return it->second;
    if (!TheResolver() || name.empty()) return nullptr;
    SpriteRef s = TheResolver()(name);
    // A null answer is not stored, so the next Find for that name asks the resolver again.
    if (s) Library()[std::string(name)] = s;
    return s;
}

void SpriteLibrary::SetResolver(Resolver resolver) {
    TheResolver() = std::move(resolver);
}

void SpriteLibrary::Clear() {
    // The resolver stays set, and sprites still held elsewhere live on.
    Library().clear();
}

}  // namespace engine::ui
