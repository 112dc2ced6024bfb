/*
 * Hangs two square images under the minimap disc, each naming the render texture it shows. Sibling
 * indices 0 and 1 put them before the disc's other children, the markers after the map.
 */
#include "match/mapvisuals/minimap_picture.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace match {

namespace {

void AddPicture(engine::Scene& scene, engine::GameObject* disc, const char* name, const char* texture,
                float side, engine::Color colour, int siblingIndex) {
    engine::GameObject* go = scene.CreateGameObject(name, disc->transform());
    go->transform()->SetSiblingIndex(siblingIndex);
    go->set_layer(disc->layer());
    auto* rect = go->AddComponent<engine::ui::RectTransform>();
    // With both anchors on the centre, the size delta is the picture's full size and does not
    // depend on the disc's.
    rect->set_anchorMin({0.5f, 0.5f});
    rect->set_anchorMax({0.5f, 0.5f});
    rect->set_pivot({0.5f, 0.5f});
    rect->set_sizeDelta({side, side});
    rect->set_anchoredPosition({0, 0});
    auto* image = go->AddComponent<engine::ui::RenderTextureImage>();
    image->textureName = texture;
    image->color = colour;
    image->raycastTarget = false;
}

}  // namespace

void AddMinimapPictures(engine::Scene& scene) {
    engine::GameObject* disc = scene.Find("UI/Minmap/MinmapDown", true);
    if (!disc) return;
    auto* rect = disc->GetComponent<engine::ui::RectTransform>();
    // The shorter side counts as the diameter. A diameter of 290 gives a side of 179.8 and a
    // diagonal of about 254, which leaves a margin inside the circle at any angle.
    float diameter = rect ? std::min(rect->sizeDelta().x, rect->sizeDelta().y) : 290.0f;
    // A square that stays inside the disc however the disc turns.
    float side = diameter * 0.62f;
    AddPicture(scene, disc, "MapPicture", "MinmapTexture", side, {1, 1, 1, 0.85f}, 0);
    AddPicture(scene, disc, "MarkPicture", "MinmapPointTexture", side, engine::Color::white(), 1);
}

}  // namespace match
