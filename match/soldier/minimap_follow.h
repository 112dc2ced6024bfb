#pragma once
// Keeps a minimap camera above its soldier, looking straight down with north up: it follows the
// soldier's position but not its turns (the minimap disc turns with the soldier instead).
// Registered as "MinimapFollow"; field "height".
#include "engine/core/component.h"

namespace soldier {

class MinimapFollow final : public engine::ComponentT<MinimapFollow> {
  public:
    float height = 60.0f;

    void LateUpdate() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;
};

}  // namespace soldier
