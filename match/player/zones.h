#pragma once
// Trigger volumes of the map that act on soldiers: jump pads and the teams' bag zones.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace engine {
class Collider;
}

namespace match {

// A jump pad: a soldier entering it is launched upward with `h`; a pad whose `isUp` is false
// also launches it forward at full speed. Only the user's soldier moves by its velocity.
class JumpTesting final : public engine::ComponentT<JumpTesting> {
  public:
    // The forward velocity a forward pad gives; the next movement step clamps it to maxSpeed.
    static constexpr float kForwardLaunch = 66669.0f;

    bool isUp = true;
    float h = 10.0f;

    void OnTriggerEnter(engine::Collider* other) override;
    // Fields: "isUp", "h".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

// A team's bag zone: whether the user's soldier stands in it.
class Testing final : public engine::ComponentT<Testing> {
  public:
    bool isPlayer = false;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace match
