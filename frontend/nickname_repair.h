#pragma once
// Two small widgets beside the nickname dialog: a repair button that gives the profile a generated
// nickname (`regxiufu`), and a decorative random identifier (`RandomID`).
#include <string>

#include "engine/core/component.h"

namespace frontend {

class regxiufu final : public engine::ComponentT<regxiufu> {
  public:
    void OnClick();
};

class RandomID final : public engine::ComponentT<RandomID> {
  public:
    bool isIDName = false;

    void Start() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

// The identifier RandomID shows for its two draws.
std::string RandomIdText(bool isIDName, int a, int b);

}  // namespace frontend
