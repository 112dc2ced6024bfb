/*
 * Turns the user's soldier and its camera pivot a little toward whatever the centre ray of the
 * view hits outside the wall layer. Start settles whether the help runs at all and finds the two
 * strength sliders; LateUpdate then casts the ray, and RotateDirectionTowards limits each turn.
 * Yaw goes to Player and pitch to cameraUP, each with its own strength and its own starting point.
 */
#include "match/assists/aim_assist.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::Quaternion;
using engine::Vector3;

// Blends the unit vectors along the arc between them. With 90 degrees between them and a limit of
// 30, t is 1/3 and the result is 0.866a + 0.5b, again of unit length. A zero vector has no
// direction, so current comes back unchanged.
Vector3 RotateDirectionTowards(const Vector3& current, const Vector3& target, float maxRadians) {
    Vector3 a = current.normalized(), b = target.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return current;
    // Rounding can push the dot product just past 1, where acos would give NaN.
    float cosAngle = engine::Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(cosAngle);
    if (angle <= maxRadians || angle < 1e-6f) return b;
    float s = std::sin(angle);
    if (s < 1e-6f) return b;  // opposite: no unique way round
    float t = maxRadians / angle;
    return (a * std::sin((1.0f - t) * angle) + b * std::sin(t * angle)) / s;
}

void AimAssist::Start() {
    if (!move) move = GetComponentInParent<combat::Soldier>();
    // No help against hard bots.
    const bool userOnGR = engine::Prefs::GetString(rec::kMyTeam) == rec::kTeamGR;
    // The difficulty read is that of the team opposite the user's.
    const std::string enemyDifficulty =
        engine::Prefs::GetString(userOnGR ? rec::kBLDifficulty : rec::kGRDifficulty);
    if (enemyDifficulty == rec::kDifficultyHard) isupdate = false;
    if (engine::GameObject* ui = gameObject()->scene()->Find("UI", true)) {
        if (engine::Transform* x = ui->transform()->Find("OP/Image/SliderX"))
            X = x->gameObject()->GetComponent<engine::ui::Slider>();
        if (engine::Transform* y = ui->transform()->Find("OP/Image/SliderY"))
            Y = y->gameObject()->GetComponent<engine::ui::Slider>();
    }
}

void AimAssist::LateUpdate() {
    if (!isupdate) return;
    if (combat::Soldier* m = move.get()) {
        // Transforms already set by the scene are kept; the soldier fills in just the missing
        // ones.
        if (!Player) Player = m->transform();
        if (!cameraUP) cameraUP = m->PitchPivot();
    }
    if (!cameraUP || !Player) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cameraUP->position(), cameraUP->forward(), hit, kAimAssistReach,
                                  MarkRadial_Mask_static, engine::QueryTriggerInteraction::Collide))
        return;
    engine::GameObject* target = hit.gameObject();
    // Walls are in the default mask so that they stop the ray: an enemy behind one is not
    // followed.
    if (!target || target->layer() == combat::kWallLayer) return;
    if (combat::Soldier* m = move.get())
        if (m->IsTurningView()) return;
    const Vector3 targetPosition =
        hit.transform() ? hit.transform()->position() : target->transform()->position();
    const float dt = engine::Time::deltaTime;

    // At strength 1 and 60 frames a second the limit is 2/60 radian, about 1.9 degrees a frame.
    Vector3 d = targetPosition - Player->position();
    Vector3 forward = RotateDirectionTowards(Player->forward(), d, 2.0f * StrengthX() * dt);
    Quaternion yaw = Quaternion::LookRotation(forward);
    // Dropping x and z and normalizing again leaves the turn about the vertical axis, so the body
    // never tilts.
    yaw.x = 0.0f;
    yaw.z = 0.0f;
    Player->set_rotation(yaw.normalized());

    // The direction is taken anew because the pivot and the body have different positions.
    d = targetPosition - cameraUP->position();
    forward = RotateDirectionTowards(cameraUP->forward(), d, 1.5f * StrengthY() * dt);
    Quaternion pitch = Quaternion::LookRotation(forward);
    pitch.y = 0.0f;
    pitch.z = 0.0f;
    cameraUP->set_localRotation(pitch.normalized());
}

void AimAssist::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    isupdate = engine::ReadBool(f, "isupdate", isupdate);
    combat::fields::ReadComponent(f, "move", ctx, gameObject(), move);
    combat::fields::ReadComponent(f, "Player", ctx, gameObject(), Player);
    combat::fields::ReadComponent(f, "cameraUP", ctx, gameObject(), cameraUP);
    MarkRadial_Mask_static =
        combat::fields::ReadLayerMask(f, "MarkRadial_Mask_static", MarkRadial_Mask_static);
}

// The sliders are left out here; Start looks them up by path.
void AimAssist::RemapReferences(const engine::CloneMap& map) {
    map.Remap(move);
    map.Remap(Player);
    map.Remap(cameraUP);
}

}  // namespace match
