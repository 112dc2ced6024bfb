/*
 * Looks up the combat HUD's widgets by their paths under one root and keeps them in FrameHud, so
 * the per-frame code doesn't search the tree. A path that isn't found gives null instead of an
 * error, and users of the fields have to test for that. The kill feed is looked up by a separate
 * function and returned, not stored.
 */
#include "combat/frame/frame_hud.h"

namespace combat {

namespace {

engine::GameObject* At(engine::Transform* root, std::string_view path) {
    engine::Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// Null means either that the path is missing or that its object has no such component.
template <class T>
T* WidgetAt(engine::Transform* root, std::string_view path) {
    engine::GameObject* go = At(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace

// Can be run again for another root: each field it fills is overwritten, and a null root sets them
// all to null.
void FrameHud::Find(engine::Transform* root) {
    using engine::ui::Image;
    using engine::ui::Text;
    KillIcon = WidgetAt<Image>(root, hud_path::kKillIcon);
    // Entries count from 1 while the paths count from 0, so path 0 fills entry 1 and entry 0 isn't
    // touched.
    for (int i = 0; i < 8; ++i) KillIconFX[static_cast<size_t>(i + 1)] = At(root, hud_path::kKillIconFX[i]);
    WeaponText = WidgetAt<Text>(root, hud_path::kWeaponText);
    MainText = WidgetAt<Text>(root, hud_path::kAmmoMainText);
    MinorText = WidgetAt<Text>(root, hud_path::kAmmoMinorText);
    WeaponUI = WidgetAt<Image>(root, hud_path::kWeaponUI);
    AMMOUI = At(root, hud_path::kAmmoUI);
    // Same shift for the four weapon slots: entry 4 is the one the grenade code uses.
    for (int i = 0; i < 4; ++i) {
        SetlectAnimationUI[static_cast<size_t>(i + 1)] = At(root, hud_path::kSelectStrip[i]);
        StripImage[static_cast<size_t>(i + 1)] = WidgetAt<Image>(root, hud_path::kSelectStrip[i]);
        SelectButtons[static_cast<size_t>(i + 1)] = At(root, hud_path::kSelectButtons[i]);
    }
    OpenBagUI = At(root, hud_path::kOpenBagUI);
    engine::GameObject* display = At(root, hud_path::kKillDisplay);
    KillDisplayContent = display ? display->transform() : nullptr;
    DamageUI = At(root, hud_path::kDamageUI);
    CrossHair = WidgetAt<Image>(root, hud_path::kCrossHair);
    CrossHairName = WidgetAt<Text>(root, hud_path::kCrossHairName);
    SniperImage = WidgetAt<Image>(root, hud_path::kSniperImage);
    MeleeType = At(root, hud_path::kMeleeType);
    MeleeTypeImage = WidgetAt<Image>(root, hud_path::kMeleeType);
    ReloadButton = At(root, hud_path::kReloadButton);
    GiveUpButton = At(root, hud_path::kGiveUpButton);
    FlashbangFX = At(root, hud_path::kFlashbangFX);
}

engine::GameObject* FindKillFeed(engine::Transform* root) {
    return At(root, hud_path::kKillRecordContent);
}

}  // namespace combat
