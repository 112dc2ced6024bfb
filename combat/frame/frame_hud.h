#pragma once
// The widgets of the in-match interface that the user's weapon frame writes, found once under the
// HUD root when the frame starts. A path the interface lacks leaves its handle empty, and whatever
// writes it then does nothing.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"

namespace engine::anim {
class Animator;
}

namespace combat {

namespace hud_path {
inline constexpr std::string_view kKillIcon = "KillIcon/Kill";
inline constexpr std::string_view kKillIconFX[8] = {"KillIcon/Kill_1", "KillIcon/Kill_2",  "KillIcon/Kill_3",
                                                    "KillIcon/Kill_4", "KillIcon/Kill_5",  "KillIcon/Kill_6",
                                                    "KillIcon/Kill_7", "KillIcon/Kill_Max"};
inline constexpr std::string_view kWeaponText = "WeaponDown/WeaponText";
inline constexpr std::string_view kAmmoMainText = "WeaponDown/AMMOUI/MainText";
inline constexpr std::string_view kAmmoMinorText = "WeaponDown/AMMOUI/MinorText";
inline constexpr std::string_view kWeaponUI = "WeaponDown/WeaponUI";
inline constexpr std::string_view kAmmoUI = "WeaponDown/AMMOUI";
inline constexpr std::string_view kSelectStrip[4] = {"SelectUIAnimatoin/UI_001", "SelectUIAnimatoin/UI_002",
                                                     "SelectUIAnimatoin/UI_003", "SelectUIAnimatoin/UI_004"};
inline constexpr std::string_view kOpenBagUI = "OpenBagUI";
inline constexpr std::string_view kKillDisplay = "KillDisplay";
inline constexpr std::string_view kDamageUI = "DamageUI";
inline constexpr std::string_view kCrossHair = "CrossHair";
inline constexpr std::string_view kCrossHairName = "CrossHairName";
inline constexpr std::string_view kSniperImage = "SniperImage";
inline constexpr std::string_view kKillRecordContent = "KillRecord/Viewport/Content";
inline constexpr std::string_view kMeleeType = "Android/MeleeType";
inline constexpr std::string_view kReloadButton = "Android/ReloadButton";
inline constexpr std::string_view kGiveUpButton = "Android/GiveUpButton";
inline constexpr std::string_view kSelectButtons[4] = {
    "Android/SelectMainButton", "Android/SelectMinorButton", "Android/SelectMeleeButton",
    "Android/SelectGrenadeButton"};
inline constexpr std::string_view kFlashbangFX = "FlashbangFX";
}  // namespace hud_path

struct FrameHud {
    engine::Handle<engine::ui::Image> KillIcon;
    std::array<engine::Handle<engine::GameObject>, 9> KillIconFX;  // 1..8
    engine::Handle<engine::ui::Text> WeaponText, MainText, MinorText;
    engine::Handle<engine::ui::Image> WeaponUI;
    engine::Handle<engine::GameObject> AMMOUI;
    std::array<engine::Handle<engine::GameObject>, 5> SetlectAnimationUI;  // 1..4
    std::array<engine::Handle<engine::ui::Image>, 5> StripImage;           // 1..4
    engine::Handle<engine::GameObject> OpenBagUI;
    engine::Handle<engine::Transform> KillDisplayContent;
    engine::Handle<engine::GameObject> DamageUI;
    engine::Handle<engine::ui::Image> CrossHair;
    engine::Handle<engine::ui::Text> CrossHairName;
    engine::Handle<engine::ui::Image> SniperImage;
    engine::Handle<engine::GameObject> MeleeType, ReloadButton, GiveUpButton;
    engine::Handle<engine::ui::Image> MeleeTypeImage;
    std::array<engine::Handle<engine::GameObject>, 5> SelectButtons;  // 1..4
    engine::Handle<engine::GameObject> FlashbangFX;

    // Finds every widget under `root` (null: all empty).
    void Find(engine::Transform* root);
};

// The feed container "KillRecord/Viewport/Content" under a HUD root, or null.
engine::GameObject* FindKillFeed(engine::Transform* root);

// Restarts a widget's animation: off and on again.
inline void Restart(engine::GameObject* go) {
    if (!go) return;
    go->SetActive(false);
    go->SetActive(true);
}

inline void Show(engine::GameObject* go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// The kill feed as gun and grenade kills write it: the names' colours, the streak window, the
// longest streak and the rows kept.
inline constexpr engine::Color kFeedBlue{81 / 255.0f, 147 / 255.0f, 1.0f, 1.0f};
inline constexpr engine::Color kFeedCream{1.0f, 253 / 255.0f, 190 / 255.0f, 1.0f};
inline constexpr float kStreakSeconds = 5.0f;
inline constexpr int kMaxStreak = 8;
inline constexpr int kFeedRows = 4;

// Shows picture `index` of `list` on `image`; an index outside the list leaves it as it is.
template <class T>
void SetSprite(T* image, const std::vector<engine::ui::SpriteRef>& list, int index) {
    if (image && index >= 0 && static_cast<size_t>(index) < list.size())
        image->sprite = list[static_cast<size_t>(index)];
}

// A pooled icon or row under `parent`, with the scale its template has.
engine::GameObject* TakeInto(engine::GameObject* templ, engine::Transform* parent);

}  // namespace combat
