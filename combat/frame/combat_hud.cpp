// The user's combat HUD: the crosshair that opens while firing and flashes on a hit, the name tag
// of the soldier under the crosshair, the scope, and the arrow toward the last attacker.
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"

namespace combat {

using engine::Color;
using engine::GameObject;
using engine::Transform;

namespace {

constexpr float kNameReach = 500.0f;
// CrossHairRed counts before it compares, so a counter set to 0 stays red for seven calls, at 1 to
// 7, and gets its own colour back on the eighth.
constexpr std::uint8_t kRedFrames = 7;
constexpr Color kHitRed{1.0f, 0.0f, 0.0f, 122 / 255.0f};
constexpr Color kCrosshairColours[3] = {
    {0.0f, 1.0f, 0.0f, 122 / 255.0f},
    {1.0f, 214 / 255.0f, 22 / 255.0f, 122 / 255.0f},
    {0.0f, 217 / 255.0f, 236 / 255.0f, 122 / 255.0f},
};
constexpr Color kEnemyName{1.0f, 0.0f, 37 / 255.0f, 1.0f};
constexpr Color kMateName{0.0f, 160 / 255.0f, 1.0f, 1.0f};
constexpr float kScopeDown = 60.0f, kScopeUp = 25.0f, kStrongZoom = 10.0f;
constexpr int kScopedLayer = 0, kWeaponLayer = 8;

// The premium overlay of a scoped rifle (1 to 3), or 0.
size_t OverlayOf(const std::string& weapon) {
    if (weapon == "AWM-天龙") return 1;
    if (weapon == "M82A1-毁灭") return 2;
    if (weapon == "王者之怒") return 3;
    return 0;
}

}  // namespace

// Gives the sprite list itself, not a copy. An unknown CrossHairType gives null, and the caller
// then leaves the current sprite in place.
const std::vector<engine::ui::SpriteRef>* WeaponFrame::CrossHairList() const {
    switch (CrossHairType) {
        case 0:
            return &CrossHairSpr_0;
        case 1:
            return &CrossHairSpr_1;
        case 2:
            return &CrossHairSpr_2;
        default:
            return nullptr;
    }
}

// The sprite is set before the counter moves, and a counter past the end of the list keeps the
// last picture. While the trigger is up, the counter falls one step a call to MaxCrossHairByte,
// which serves as the floor. With the floor at 0, a 9 becomes 7 and then 6 in one call.
void WeaponFrame::Cross_Hair_Update() {
    engine::ui::Image* cross = hud_.CrossHair.get();
    const std::vector<engine::ui::SpriteRef>* list = CrossHairList();
    if (cross && list && CrossHairByte < list->size()) cross->sprite = (*list)[CrossHairByte];
    if (CrossHairByte > 8) CrossHairByte = 7;
    if (!isShot && MaxCrossHairByte < CrossHairByte) --CrossHairByte;
}

// The counter stops at 253, so it can't wrap round to 0 and flash red again by itself. It advances
// even when there is no crosshair image.
void WeaponFrame::CrossHairRed() {
    if (CrossHairRedByte <= 252) ++CrossHairRedByte;
    engine::ui::Image* cross = hud_.CrossHair.get();
    if (!cross) return;
    if (CrossHairRedByte <= kRedFrames) {
        cross->color = kHitRed;
        return;
    }
    if (CrossHairColour >= 0 && CrossHairColour <= 2) cross->color = kCrosshairColours[CrossHairColour];
}

// Also works the trigger when isAutoShoot is on: an enemy under the ray presses it, and a hit on
// something without a soldier releases it and clears the tag. A miss, or a hit on the user, leaves
// both as they were.
void WeaponFrame::NameRadial() {
    Transform* probe = Muzzle_static.get();
    if (!probe) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(probe->position(), probe->forward(), hit, kNameReach,
                                  MarkRadial_Mask_static))
        return;
    engine::ui::Text* tag = hud_.CrossHairName.get();
    GameObject* go = hit.gameObject();
    HitBox* box = go && go->tag() == "HitBox" ? go->GetComponent<HitBox>() : nullptr;
    Soldier* other = box ? box->Move.get() : nullptr;
    if (other) {
        if (other == Move.get() || other->isPlayer) return;
        const bool enemy = Move && other->PlayerCamp != Move->PlayerCamp;
        if (tag) {
            tag->color = enemy ? kEnemyName : kMateName;
            if (tag->text != other->gameObject()->name()) tag->text = other->gameObject()->name();
        }
        if (enemy && isAutoShoot) IsShotDown();
        return;
    }
    if (isAutoShoot) IsShotUp();
    if (tag && !tag->text.empty()) tag->text.clear();
}

// Type 0 lowers the scope (field of view 60), 1 raises it (25) and 2 is the strong zoom (10). Bots
// return at once, since the cameras and widgets belong to the user. SniperShot and AWM call it
// with 0 to restore the normal view.
void WeaponFrame::SniperType(int type) {
    if (!IsPlayer()) return;
    const size_t overlay = OverlayOf(FrontWeaponName);
    if (engine::ui::Image* scope = hud_.SniperImage.get(); scope && overlay < SniperTypes.size())
        scope->sprite = SniperTypes[overlay];
    if (type < 0 || type > 2) return;
    const bool down = type == 0;
    if (overlay != 0 && WeaponItme && type <= 1) WeaponItme->VVIPAWMhid(down);
    const float fov = down ? kScopeDown : (type == 1 ? kScopeUp : kStrongZoom);
    if (SceneMainCamera) SceneMainCamera->fieldOfView = fov;
    if (SceneMainCameraTS) SceneMainCameraTS->fieldOfView = fov;
    if (engine::ui::Image* scope = hud_.SniperImage.get()) Show(scope->gameObject(), !down);
    if (engine::ui::Image* cross = hud_.CrossHair.get()) Show(cross->gameObject(), down);
    if (GameObject* main = FrontBagMainGameObject.get()) {
        for (Transform* child : main->transform()->children())
            child->gameObject()->set_layer(down ? kWeaponLayer : kScopedLayer);
        // The main camera draws the scoped layer too, so the model itself goes out of view.
        for (auto* renderer : main->GetComponentsInChildren<engine::render::MeshRenderer>(true))
            renderer->set_enabled(down);
    }
}

// The helper transform is turned to face the attacker, and its local yaw becomes the arrow's roll
// with the sign reversed: a yaw of 90 gives a roll of -90.
void WeaponFrame::DamageRotate() {
    Transform* attacker = DamageRotateTransfrom.get();
    Transform* lookat = damageLookat_.get();
    if (!attacker || !lookat) return;
    lookat->LookAt(attacker->position());
    if (GameObject* arrow = hud_.DamageUI.get())
        arrow->transform()->set_localEulerAngles({0, 0, -lookat->localEulerAngles().y});
}

}  // namespace combat
