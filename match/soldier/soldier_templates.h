#pragma once
// The soldier template and the visible soldier models are content files:
//
//   soldier::RegisterSoldierTemplates();          // once, after the engine systems are installed
//   engine::Instantiate("Soldier", parent);       // content/prefabs/Soldier.json (layout: soldier_layout.h)
//   engine::Instantiate("刀锋GRModel", soldier);  // content/prefabs/SoldierModel.json for 刀锋 and GR
//
// The 16 models (model + team + "Model") are one file whose parameters "model" and "team" each
// name binds. Both files make their bones with the generator "SoldierRig" from the art library's
// soldier of that model and team; a model's parts are the art's procedural meshes on those bones.
// Behaviour components are named in the files and marked optional: types not registered yet are
// left out (logged once). Loading "Soldier" checks that every path of soldier_layout.h is there.
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"

namespace soldier {

// Registers the generator "SoldierRig", the 16 model names, the pictures, material and component
// ("MinimapFollow") the files name, and the load check of "Soldier". Safe to call again.
void RegisterSoldierTemplates();

// Adds a problem for every path of soldier_layout.h that `soldier` lacks.
void CheckSoldierTree(engine::GameObject* soldier, std::vector<engine::LoadError>& problems);

}  // namespace soldier
