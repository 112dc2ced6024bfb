#pragma once
// Body-part colliders and the flinch of a bot's visible model.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "combat/seam/soldier.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace combat {

// On every body-part collider (tag "HitBox"), and on the user's main camera, where it names the
// user's soldier.
class HitBox final : public engine::ComponentT<HitBox> {
  public:
    bool isHand = false;  // the head box
    engine::Handle<Soldier> Move;
    std::int32_t Damiage = 0;  // added to every hit on this box
    std::string DeadAnimation;

    // Without an authored owner the box belongs to the soldier above it.
    void Awake() override;
    // Fields: "isHand", "Move" (path), "Damiage", "DeadAnimation".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// The flinch of a bot's visible model when it is hit: after each frame's animation the three bones
// swing out to -40 degrees (the third twice as far) in a tenth of a second and back in another
// tenth, then the component switches itself off. It starts off; a hit enables it.
class ThirdHit final : public engine::ComponentT<ThirdHit> {
  public:
    static constexpr float kSwingSpeed = 400.0f;  // degrees per second
    static constexpr float kSwingOut = -40.0f;

    engine::Handle<engine::Transform> HitTrans_1, HitTrans_2, HitTrans_3;
    float f = 0.0f;
    bool isback = false;

    void Start() override { set_enabled(false); }
    void LateUpdate() override;
    // Starts the flinch.
    void Hit() {
        f = 0.0f;
        isback = false;
    }
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace combat
