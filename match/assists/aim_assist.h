#pragma once
// The aim assist of the user's soldier: after every frame it turns the view a little toward the
// aim-assist target an enemy carries when the view's centre ray finds one, unless the user is
// turning the view that frame or the enemy team plays "困难".
#include <nlohmann/json_fwd.hpp>

#include "combat/seam/soldier.h"
#include "combat/seam/teams_and_layers.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/selectable.h"

namespace match {

inline constexpr float kAimAssistReach = 300.0f;

class AimAssist final : public engine::ComponentT<AimAssist> {
  public:
    bool isupdate = true;
    engine::Handle<combat::Soldier> move;
    engine::Handle<engine::Transform> Player;    // turned in yaw
    engine::Handle<engine::Transform> cameraUP;  // turned in pitch
    int MarkRadial_Mask_static = 1 << 0 | 1 << combat::kWallLayer | 1 << combat::kAimAssistLayer;
    engine::Handle<engine::ui::Slider> X, Y;
    // Strengths used while the panel's sliders are missing.
    float defaultX = 1.0f, defaultY = 1.0f;

    void Start() override;
    void LateUpdate() override;

    float StrengthX() const { return X ? X->value() : defaultX; }
    float StrengthY() const { return Y ? Y->value() : defaultY; }

    // Fields: "isupdate", "move", "Player", "cameraUP" (paths), "MarkRadial_Mask_static".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// Turns `current` toward `target` by at most `maxRadians` (the directions only).
engine::Vector3 RotateDirectionTowards(const engine::Vector3& current, const engine::Vector3& target,
                                       float maxRadians);

}  // namespace match
