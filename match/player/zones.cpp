#include "match/player/zones.h"

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/physics/collider.h"
#include "match/player/player_move.h"

namespace match {

namespace {

// A soldier's body is its solid controller; the trigger by which a bot notices others (on the same
// object, and far wider) is not the soldier standing in a zone.
bool IsBody(const engine::Collider* other) {
    return other && !other->isTrigger();
}

}  // namespace

void JumpTesting::OnTriggerEnter(engine::Collider* other) {
    if (!IsBody(other)) return;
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
    if (IsBody(other) && other->CompareTag("Player")) isPlayer = true;
}

void Testing::OnTriggerExit(engine::Collider* other) {
    if (IsBody(other) && other->CompareTag("Player")) isPlayer = false;
}

}  // namespace match
