/*
 * Ties body-part colliders to the soldier they hurt, and swings three bones of a bot's model when
 * it is struck. A hit box takes its owner from the scene fields, or else from the hierarchy above
 * it when it wakes.
 */
#include "combat/frame/hit_box.h"

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"

namespace combat {

void HitBox::Awake() {
    if (!Move) Move = GetComponentInParent<Soldier>();
}

void HitBox::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    isHand = engine::ReadBool(f, "isHand", isHand);
    fields::ReadComponent(f, "Move", ctx, gameObject(), Move);
    Damiage = engine::ReadInt(f, "Damiage", Damiage);
    DeadAnimation = engine::ReadString(f, "DeadAnimation", DeadAnimation);
}

void HitBox::RemapReferences(const engine::CloneMap& map) {
    map.Remap(Move);
}

// The angles are added to the pose the bones have at this moment, so this has to run after the
// animation has posed them. With 0.02 s frames f goes 0, -8, -16 down to -40, then isback flips
// and it climbs by 8 a frame; at -0.3 or above the component goes off.
void ThirdHit::LateUpdate() {
    auto turn = [](engine::Transform* bone, float degrees) {
        if (!bone) return;
        engine::Vector3 e = bone->localEulerAngles();
        bone->set_localEulerAngles({e.x, e.y + degrees, e.z});
    };
    turn(HitTrans_1.get(), f);
    turn(HitTrans_2.get(), -f);
    turn(HitTrans_3.get(), 2.0f * f);
    const float step = kSwingSpeed * engine::Time::deltaTime;
    if (f <= kSwingOut) {
        isback = true;
    } else if (f >= 0.0f) {
        isback = false;
        f -= step;
    } else if (!isback) {
        f -= step;
    }
    if (isback) {
        f += step;
        if (f >= -0.3f) set_enabled(false);
    }
}

void ThirdHit::RemapReferences(const engine::CloneMap& map) {
    map.Remap(HitTrans_1);
    map.Remap(HitTrans_2);
    map.Remap(HitTrans_3);
}

}  // namespace combat
