/*
 * Turns the level's data components into things that can be drawn. A visible MapGeometry gets a
 * child object with the cube mesh and a material from a cache that lives for one call. A
 * MapLighting gets the sky and fog on its own object and a directional light on a child. Each call
 * adds its objects anew, so a scene takes one call.
 */
#include "match/mapvisuals/map_visuals.h"

#include <cstdio>
#include <map>

#include "engine/render/components.h"
#include "match/maploader/map_scene.h"

namespace match {

namespace {

using engine::render::Library;
using engine::render::Material;
using engine::render::MaterialPtr;

// Each channel is rounded to the nearest of 256 steps: 0.5 gives 127.5 + 0.5 = 128, written as 80.
// Channels from 0 to 1 make six digits, which fit the buffer with room to spare.
std::string ColourKey(const engine::Color& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                  static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
    return buf;
}

MaterialPtr MaterialFor(const MapGeometry& g, std::map<std::string, MaterialPtr>& cache) {
    std::string key = g.material + "#" + ColourKey(g.colour);
    // The slot is a reference into the cache and null for a new key, so filling it also stores the
    // material for the next box with that key.
    auto& slot = cache[key];
    if (!slot) {
        slot = std::make_shared<Material>();
        slot->name = "map:" + key;
        slot->color = g.colour;
    }
    return slot;
}

}  // namespace

void AddMapVisuals(engine::Scene& scene) {
    std::map<std::string, MaterialPtr> materials;
    auto cube = Library::FindMesh("Cube");
    for (MapGeometry* g : scene.FindObjectsOfType<MapGeometry>(true)) {
        engine::GameObject* box = g->gameObject();
        // Trigger volumes (bag zones, pads, area names) carry a clear colour: nothing to draw.
        if (g->colour.a <= 0.0f || box->layer() == combat::kTriggerLayer) continue;
        engine::GameObject* visual = scene.CreateGameObject("_mesh", box->transform());
        visual->set_layer(box->layer());
        // The size scales the child alone, so the box's own transform keeps its scale.
        visual->transform()->set_localScale(g->size);
        visual->AddComponent<engine::render::MeshFilter>()->set_mesh(cube);
        visual->AddComponent<engine::render::MeshRenderer>()->set_sharedMaterial(MaterialFor(*g, materials));
    }
    for (MapLighting* l : scene.FindObjectsOfType<MapLighting>(true)) {
        const MapEnvironment& env = l->environment;
        engine::GameObject* go = l->gameObject();
        auto* sky = go->AddComponent<engine::render::RenderEnvironment>();
        sky->ambient = env.ambient;
        // Each sky colour moves part of the way toward a fixed one. For the top, a red of 0.4
        // becomes 0.4 + (0.20 - 0.4) * 0.35 = 0.33.
        sky->skyTop = engine::Color::Lerp(env.sky, engine::Color{0.20f, 0.36f, 0.66f, 1}, 0.35f);
        sky->skyHorizon = engine::Color::Lerp(env.sky, engine::Color::white(), 0.35f);
        sky->skyGround = engine::Color::Lerp(env.ambient, engine::Color::black(), 0.3f);
        sky->fog = env.fog;
        sky->fogColor = env.fogColour;
        sky->fogStart = env.fogStart;
        sky->fogEnd = env.fogEnd;
        sky->Apply();
        engine::GameObject* sun = scene.CreateGameObject("Sun", go->transform());
        sun->transform()->set_eulerAngles(env.sunRotation);
        auto* light = sun->AddComponent<engine::render::Light>();
        light->type = engine::render::LightType::Directional;
        light->color = env.sunColour;
        light->intensity = env.sunIntensity;
    }
}

}  // namespace match
