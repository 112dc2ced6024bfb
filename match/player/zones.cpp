#include "match/player/zones.h"

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/physics/collider.h"
#include "match/player/player_move.h"

namespace match {

void JumpTesting::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    PlayerMove* move = other->gameObject()->GetComponent<PlayerMove>();
    if (!move) return;
    move->moveDirection.y = h;
    if (!isUp) move->moveDirection.z = kForwardLaunch;
}

void JumpTesting::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    isUp = engine::ReadBool(f, "isUp", isUp);
    h = engine::ReadFloat(f, "h", h);
}

void Testing::OnTriggerEnter(engine::Collider* other) {
    if (other && other->CompareTag("Player")) isPlayer = true;
}

void Testing::OnTriggerExit(engine::Collider* other) {
    if (other && other->CompareTag("Player")) isPlayer = false;
}

}  // namespace match
