#pragma once
// The templates the pool hands out, as resources by name, built from content/weapons/pool/*.json
// ("${name}" in a file stands for the template's name, "${weapon}" for the weapon it is made for):
//
//   "Mark_Metal", "Mark_Wood", "Mark_Plain"  bullet holes by surface       (Mark.json)
//   "Mark_Slash"                              the slash mark of a blade      (Mark.json)
//   "KillRecordItme"                          a kill-feed row                (KillRecordItme.json)
//   "KillDisplayItme"                         a kill-count icon              (KillDisplayItme.json)
//   "GrenadeFX", "FlashFX"                    explosion and flash effects    (GrenadeFX.json, FlashFX.json)
//   "<grenade>_P"                             the thrown grenade             (Grenade_P.json, 烟雾弹_P.json,
//   闪光弹_P.json)
//   "<main or minor weapon>_P"                the dropped-weapon pickup      (Pickup.json)
//
// A pool takes a template object: PoolTemplates::Get keeps one of each, built on first use, under
// an inactive holder of the scene.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace combat {

inline constexpr const char* kMarkTemplates[4] = {"Mark_Metal", "Mark_Wood", "Mark_Plain", "Mark_Slash"};
inline constexpr const char* kKillRecordTemplate = "KillRecordItme";
inline constexpr const char* kKillDisplayTemplate = "KillDisplayItme";
inline constexpr const char* kGrenadeFxTemplate = "GrenadeFX";
inline constexpr const char* kFlashFxTemplate = "FlashFX";

// What a weapon's P_Model is called: the grenade it throws, or the pickup it drops.
std::string ThrownTemplateName(std::string_view weapon);

// Every pool template name (the pickups of the catalogue's main and minor weapons included).
std::vector<std::string> PoolTemplateNames();

class PoolTemplates {
  public:
    // The scene's template object of that name (inactive, exactly that name), made on first use.
    // Null, logged, for a name no template has.
    static engine::GameObject* Get(engine::Scene& scene, const std::string& name);
};

// Registers the pool's components ("Pool", "Destroy", "Lookat", "KillRecord") and the templates
// above as resources. Safe to call again. The grenade and pickup components ("Grenade",
// "WeaponQV") come with the weapon frame (combat/thrown/install.h).
void RegisterPoolTemplates();

// Builds an object description under an inactive holder, so that nothing wakes before its fields
// are applied and `finish` has run, then moves it under `parent`.
engine::GameObject* BuildTemplate(engine::Scene& scene, engine::Transform* parent, const nlohmann::json& desc,
                                  const std::function<void(engine::GameObject*)>& finish = {});

// `desc` with every "${key}" in its strings replaced.
nlohmann::json FillTemplate(const nlohmann::json& desc,
                            const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace combat
