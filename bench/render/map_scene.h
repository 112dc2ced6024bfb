/*
 * Fills a scene from one reseeded random stream, so the builders and the draws inside them must
 * keep their order: an extra draw changes everything placed after it. Layers connect the pieces:
 * the map stays on 0, soldiers go on 9 and the weapon on 8, and the camera masks split 8 from the
 * rest. The returned struct holds plain pointers into the scene, through which the benchmarks turn
 * the soldiers each frame or adjust the weapon camera, so it must not be used after the scene's
 * objects are gone.
 */
#pragma once
// The map-like scene both renderer benchmarks draw: a floor and ~300 boxes in a dozen materials,
// 20 soldiers of 20 parts each (two part sets, one per team), a sun, fog, and an 8-part
// first-person weapon on its own depth-cleared camera under the main camera.
#include <memory>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"

namespace render_bench {

using namespace engine;
using namespace engine::render;

struct MapScene {
    std::vector<Transform*> soldiers;
    Camera* weaponCamera = nullptr;
};

// Position and scale are local to the parent, or world values when there is none. Mesh and
// material are shared with the caller's other boxes rather than made per box.
inline GameObject* AddBox(Scene& s, const MeshPtr& mesh, const MaterialPtr& mat, Vector3 pos, Vector3 scale,
                          Transform* parent = nullptr, int layer = 0) {
    GameObject* go = s.CreateGameObject("Box", parent);
    go->set_layer(layer);
    go->transform()->set_localPosition(pos);
    go->transform()->set_localScale(scale);
    go->AddComponent<MeshFilter>()->set_mesh(mesh);
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(mat);
    return go;
}

// Returns the main camera's object because the weapon is later parented to it; the weapon camera
// is handed back through the map struct.
inline GameObject* AddCameras(Scene& s, MapScene& map) {
    GameObject* cam = s.CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position({0, 1.7f, -30});
    cam->transform()->set_eulerAngles({5, 0, 0});
    Camera* main = cam->AddComponent<Camera>();
    // Every layer but 8. The weapon camera's mask is exactly the missing bit, so neither camera
    // draws the other's objects.
    main->cullingMask = ~(1u << 8);
    main->farClipPlane = 300;
    GameObject* wcam = s.CreateGameObject("WeaponCamera", cam->transform());
    map.weaponCamera = wcam->AddComponent<Camera>();
    map.weaponCamera->cullingMask = 1u << 8;
    map.weaponCamera->depth = 1;
    // Clearing depth alone keeps the main camera's picture, and lets the weapon show even where a
    // wall stands closer.
    map.weaponCamera->clearFlags = CameraClearFlags::Depth;
    map.weaponCamera->nearClipPlane = 0.01f;
    map.weaponCamera->fieldOfView = 55;
    return cam;
}

inline void AddMapGeometry(Scene& s) {
    MeshPtr cube = Library::FindMesh("Cube");
    std::vector<MaterialPtr> mats;
    for (int i = 0; i < 12; ++i) {
        auto m = std::make_shared<Material>();
        m->color = Color(Random::Range(0.2f, 0.9f), Random::Range(0.2f, 0.9f), Random::Range(0.2f, 0.9f));
        mats.push_back(m);
    }
    // Centred at -0.2 and 0.4 thick, the floor has its top at y = 0, where the boxes and soldiers
    // stand.
    AddBox(s, cube, mats[0], {0, -0.2f, 0}, {120, 0.4f, 120});
    for (int i = 0; i < 300; ++i) {
        Vector3 size{Random::Range(0.5f, 6.0f), Random::Range(0.5f, 4.0f), Random::Range(0.5f, 6.0f)};
        // Half the height lifts a box onto the floor: one 3 high is centred at 1.5. The z range
        // starts at -20, ahead of the main camera at -30.
        Vector3 pos{Random::Range(-55.0f, 55.0f), size.y * 0.5f, Random::Range(-20.0f, 55.0f)};
        AddBox(s, cube, mats[i % mats.size()], pos, size);
    }
}

inline void AddSoldiers(Scene& s, MapScene& map) {
    for (int team = 0; team < 2; ++team) {
        std::vector<MeshPtr> parts;
        // The sizes are baked into the meshes, so the parts are added at scale one. Ten soldiers
        // share each team's 20 meshes and single material, giving 400 parts from 40 meshes.
        for (int p = 0; p < 20; ++p)
            parts.push_back(std::make_shared<MeshData>(
                MakeCube({Random::Range(0.1f, 0.4f), Random::Range(0.1f, 0.5f), Random::Range(0.1f, 0.3f)})));
        auto mat = std::make_shared<Material>();
        mat->color = team == 0 ? Color(0.3f, 0.4f, 0.2f) : Color(0.2f, 0.3f, 0.5f);
        for (int n = 0; n < 10; ++n) {
            GameObject* root = s.CreateGameObject("Soldier");
            root->transform()->set_position({Random::Range(-20.0f, 20.0f), 0, Random::Range(-15.0f, 30.0f)});
            Transform* spine = s.CreateGameObject("Spine", root->transform())->transform();
            spine->set_localPosition({0, 1.0f, 0});
            for (int p = 0; p < 20; ++p) {
                // Half the parts hang from the spine, one unit up, and half from the root, so
                // turning the root moves parts at two depths of the hierarchy.
                Transform* parent = p < 10 ? spine : root->transform();
                AddBox(s, parts[p], mat, {Random::Range(-0.3f, 0.3f), Random::Range(0.0f, 0.8f), 0},
                       Vector3::one(), parent, 9);
            }
            map.soldiers.push_back(root->transform());
        }
    }
}

inline void AddWeapon(Scene& s, Transform* camera) {
    MeshPtr cube = Library::FindMesh("Cube");
    auto gunMat = std::make_shared<Material>();
    gunMat->color = Color(0.15f, 0.15f, 0.17f);
    // The boxes are 0.1 long but 0.08 apart, so they overlap into one barrel running from about
    // 0.35 to 1.01 in front of the camera.
    for (int p = 0; p < 8; ++p)
        AddBox(s, cube, gunMat, {0.25f, -0.25f, 0.4f + p * 0.08f}, {0.06f, 0.08f, 0.1f}, camera, 8);
}

inline MapScene BuildMapScene(Scene& s) {
    MapScene map;
    // Must come before the first random draw, or the scene would depend on what ran earlier.
    Random::InitState(7);
    GameObject* cam = AddCameras(s, map);
    GameObject* sun = s.CreateGameObject("Sun");
    sun->transform()->set_eulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    RenderSettings::fog = true;
    AddMapGeometry(s);
    AddSoldiers(s, map);
    AddWeapon(s, cam->transform());
    return map;
}

// Turns the soldiers a little, as a running match does every frame.
inline void TurnSoldiers(MapScene& map, float t) {
    // The angle is set from the time, not added to, so equal times give equal poses. At t = 0.5,
    // soldier 2 faces 20 + 34 = 54 degrees.
    for (size_t i = 0; i < map.soldiers.size(); ++i)
        map.soldiers[i]->set_eulerAngles({0, t * 40 + i * 17, 0});
}

}  // namespace render_bench
