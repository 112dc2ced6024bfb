/*
 * Runs the two steps that add pictures to a built scene and inspects the objects they leave
 * behind, with no window open. The first test loads a map, builds its scene and only then adds
 * visuals, comparing each box's mesh child with the box's geometry. The second makes by hand the
 * few UI objects the minimap step looks for. Both reset the engine before and after, since the
 * active scene is shared state.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_scene.h"
#include "match/mapvisuals/map_visuals.h"
#include "match/mapvisuals/minimap_picture.h"

using namespace engine;

namespace {

TEST(MapVisuals, BoxesAreDrawnAndTriggersAreNot) {
    Engine::Reset();
    match::MapData map;
    std::string error;
    ASSERT_TRUE(match::LoadMapFile(Engine::ContentDir() + "/maps/竞技场.json", map, error)) << error;
    Scene& scene = ActiveScene();
    // The scene objects must exist before AddMapVisuals, which is given only the scene and has to
    // find the boxes there.
    match::MapSceneObjects objects = match::BuildMapScene(map, scene);
    match::AddMapVisuals(scene);
    ASSERT_FALSE(objects.boxes.empty());
    for (GameObject* box : objects.boxes) {
        Transform* mesh = box->transform()->Find("_mesh");
        ASSERT_NE(mesh, nullptr) << box->name();
        auto* geometry = box->GetComponent<match::MapGeometry>();
        // The mesh child's scale carries the box's size, so the drawn shape matches the geometry
        // component.
        EXPECT_EQ(mesh->localScale(), geometry->size) << box->name();
        EXPECT_EQ(mesh->gameObject()->layer(), box->layer());
        auto* renderer = mesh->gameObject()->GetComponent<render::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial()->color, geometry->colour);
    }
    // Bag zones are areas to step into, so a mesh child here would draw a solid block where a
    // player can walk.
    for (GameObject* zone : objects.bagZones) EXPECT_EQ(zone->transform()->Find("_mesh"), nullptr);
    EXPECT_EQ(scene.FindObjectsOfType<render::Light>().size(), 1u);
    Engine::Reset();
}

TEST(MapVisuals, MinimapPicturesSitInsideTheDisc) {
    Engine::Reset();
    Scene& scene = ActiveScene();
    GameObject* ui = scene.CreateGameObject("UI");
    GameObject* minimap = scene.CreateGameObject("Minmap", ui->transform());
    GameObject* disc = scene.CreateGameObject("MinmapDown", minimap->transform());
    disc->AddComponent<ui::RectTransform>()->set_sizeDelta({290, 290});
    // North is there first so that the test can show the pictures going in before it. They take
    // indices 0 and 1 and push it to 2, and later siblings are drawn over earlier ones.
    scene.CreateGameObject("North", disc->transform());
    match::AddMinimapPictures(scene);
    ASSERT_EQ(disc->transform()->childCount(), 3);
    EXPECT_EQ(disc->transform()->GetChild(0)->gameObject()->name(), "MapPicture");
    EXPECT_EQ(disc->transform()->GetChild(1)->gameObject()->name(), "MarkPicture");
    for (int i = 0; i < 2; ++i) {
        GameObject* pic = disc->transform()->GetChild(i)->gameObject();
        // The side times the square root of two is the diagonal, which must fit the disc's 290
        // units, so the side may be at most about 205.
        Vector2 size = pic->GetComponent<ui::RectTransform>()->sizeDelta();
        // The square's corners stay inside the disc at any turn.
        EXPECT_LE(size.x * 1.41421356f, 290.0f);
        auto* image = pic->GetComponent<ui::RenderTextureImage>();
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->raycastTarget);
        EXPECT_EQ(image->textureName, i == 0 ? "MinmapTexture" : "MinmapPointTexture");
    }
    for (int f = 0; f < 10; ++f) Engine::Get().Frame(1.0f / 60);  // no window: nothing drawn, no harm
    Engine::Reset();
}

}  // namespace
