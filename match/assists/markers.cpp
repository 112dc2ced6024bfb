/*
 * Components that keep markers, heads and boxes aligned with soldiers or the camera, and one that
 * names the map area the user enters. Objects that may not exist yet when a component starts, such
 * as the camera or the match's user, are looked up again when they are needed.
 */
#include "match/assists/markers.h"

#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/seam/match.h"
#include "combat/seam/scene_fields.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::Vector3;

void MinMapPoint::Awake() {
    _transform = transform();
    if (!image) image = GetComponent<engine::ui::Image>();
}

void MinMapPoint::Update() {
    if (!This || !Enemy) return;
    // This is turned in the world first, then its yaw is carried over with the sign reversed as
    // the marker's z angle: a yaw of 90 becomes z = -90. The marker's own x and y stay.
    This->LookAt(Enemy->position());
    Vector3 e = _transform->localEulerAngles();
    _transform->set_localEulerAngles({e.x, e.y, -This->localEulerAngles().y});
}

void MinMapPoint::RemapReferences(const engine::CloneMap& map) {
    map.Remap(This);
    map.Remap(Enemy);
    map.Remap(image);
}

void BigHead::Start() {
    _transform = transform();
    // In other modes the component switches itself off, so the head keeps its size.
    if (engine::Prefs::GetString(rec::kGameMode) != rec::kModeBigHead) set_enabled(false);
}

// Written anew each frame, replacing a scale set earlier in the frame.
void BigHead::LateUpdate() {
    if (_transform) _transform->set_localScale({4, 4, 4});
}

void EspBox::Start() {
    _transform = transform();
    if (engine::render::Camera* cam = engine::render::Camera::main()) _camera = cam->transform();
}

void EspBox::Update() {
    if (!_camera)
        if (engine::render::Camera* cam = engine::render::Camera::main()) _camera = cam->transform();
    // Copies the camera's rotation instead of looking at its position, so boxes at the screen's
    // edge stay parallel to the view as well.
    if (_camera && _transform) _transform->set_rotation(_camera->rotation());
}

namespace {

// Null while no match is running; callers must check.
combat::Soldier* UserOfTheMatch() {
    combat::Match* game = combat::Match::Current();
    return game ? game->User() : nullptr;
}

}  // namespace

void MapPointName::Start() {
    // The user's soldier, through the hit box on the main camera.
    if (engine::render::Camera* cam = engine::render::Camera::main())
        if (auto* box = cam->gameObject()->GetComponent<combat::HitBox>()) Player = box->Move;
    if (!Player) Player = UserOfTheMatch();
    if (!Name)
        if (engine::GameObject* ui = gameObject()->scene()->Find("UI", true))
            if (engine::Transform* t = ui->transform()->Find(kDefaultNamePath))
                Name = t->gameObject()->GetComponent<engine::ui::Text>();
}

void MapPointName::OnTriggerEnter(engine::Collider* other) {
    // The user's body (its controller), not the wide trigger a soldier notices others by.
    if (!other || other->isTrigger() || !other->CompareTag("Player")) return;
    if (!Player) Player = UserOfTheMatch();
    // The user is recognised by object name, so the soldiers' names must differ for bots not to
    // trigger the label.
    if (!Player || other->gameObject()->name() != Player->gameObject()->name()) return;
    // The text shown is the name of the trigger object itself; renaming it in the scene changes
    // what the player reads.
    if (Name) Name->text = gameObject()->name();
}

void MapPointName::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    combat::fields::ReadComponent(f, "Name", ctx, gameObject(), Name);
}

}  // namespace match
