#include "combat/frame/hit_box.h"

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "match/player/player_move.h"
#include "match/player/scene_fields.h"

namespace combat {

void HitBox::Awake() {
    if (!Move) Move = GetComponentInParent<match::PlayerMove>();
}

void HitBox::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    isHand = engine::ReadBool(f, "isHand", isHand);
    match::fields::ReadComponent(f, "Move", ctx, gameObject(), Move);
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
