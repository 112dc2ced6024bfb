#pragma once
// The pass field that reveals the debug button: typing the configured pass text (the setting
// debug.pass) and confirming shows "OP", the child of the field's grandparent.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace settings {

class OPcons final : public engine::ComponentT<OPcons> {
  public:
    std::string PASS;

    void Awake() override;
    void oBStart();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace settings
