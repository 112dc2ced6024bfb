#pragma once
// The soldier template and the visible soldier models, as Resources builders:
//
//   soldier::RegisterSoldierTemplates();          // once, after the engine systems are installed
//   engine::Instantiate("Soldier", parent);       // the soldier of a match (layout: soldier_layout.h)
//   engine::Instantiate("刀锋GRModel", soldier);  // one of the 16 visible models, model + team + "Model"
//
// Behaviour components are attached by their registered names ("PlayerMove", "HitBox", ...) with
// their authored fields; types not registered yet are left out (logged once).
#include <string_view>

#include "engine/core/scene.h"

namespace soldier {

// Registers "Soldier", the 16 model builders and the "MinimapFollow" component. Safe to call
// again (the builders are replaced).
void RegisterSoldierTemplates();

// The builders themselves; the object is made active under `parent` (null: a scene root) once
// every part and field is in place.
engine::GameObject* BuildSoldier(engine::Scene& scene, engine::Transform* parent);
engine::GameObject* BuildSoldierModel(engine::Scene& scene, engine::Transform* parent, std::string_view model,
                                      std::string_view team);

}  // namespace soldier
