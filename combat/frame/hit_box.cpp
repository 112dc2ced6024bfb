#include "combat/frame/hit_box.h"

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"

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

void ThirdHit::RemapReferences(const engine::CloneMap& map) {
    map.Remap(HitTrans_1);
    map.Remap(HitTrans_2);
    map.Remap(HitTrans_3);
}

}  // namespace combat
