#pragma once
// Markers and shapes that follow the soldiers: the minimap arrow of a far teammate, big heads,
// the outline box that faces the camera, and the map-area names.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"

namespace engine {
class Collider;
}

namespace combat {
class Soldier;
}

namespace match {

// A bot's marker on the minimap: points from the user toward the bot.
class MinMapPoint final : public engine::ComponentT<MinMapPoint> {
  public:
    engine::Handle<engine::Transform> This;   // the pivot that turns toward the soldier
    engine::Handle<engine::Transform> Enemy;  // the soldier shown
    engine::Handle<engine::ui::Image> image;
    engine::Transform* _transform = nullptr;

    void Awake() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// On a head bone: four times larger in the big-head mode.
class BigHead final : public engine::ComponentT<BigHead> {
  public:
    engine::Transform* _transform = nullptr;

    void Start() override;
    void LateUpdate() override;
};

// A bot's outline box, turned the way the main camera looks.
class EspBox final : public engine::ComponentT<EspBox> {
  public:
    engine::Transform* _transform = nullptr;
    engine::Handle<engine::Transform> _camera;

    void Start() override;
    void Update() override;
};

// On an area trigger of the map: shows the area's name when the user walks in.
class MapPointName final : public engine::ComponentT<MapPointName> {
  public:
    engine::Handle<engine::ui::Text> Name;
    engine::Handle<combat::Soldier> Player;

    // Where the area name is shown when the scene gives no widget: under the in-match interface.
    static constexpr const char* kDefaultNamePath = "Minmap/MapName";

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Fields: "Name" (path of a text widget).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace match
