#pragma once
// The components the pooled templates carry, with the fields their templates author. What they
// do once taken from the pool (the feed row's timed layout, the grenade's fuse, the pickup's
// contact) belongs to the kill feed and the grenades; here they are the records those rules fill.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/sprite.h"

namespace engine {
class GameObject;
class Transform;
class SphereCollider;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace combat {

// A row of the kill feed (template "KillRecordItme"). Each time it is taken from the pool its texts
// clear; 0.02 s later (its texts set by then) it leaves again if it is not among the feed's first
// four rows, else it lays its icons out by the widths of the names; 4 s after that it goes back.
class KillRecord final : public engine::ComponentT<KillRecord> {
  public:
    static constexpr float kLayoutWait = 0.02f;
    static constexpr float kShownSeconds = 4.0f;

    engine::Handle<engine::ui::Image> WeaponUpImage;
    engine::Handle<engine::ui::Text> Text_0;  // the killer
    engine::Handle<engine::ui::Text> Text_1;  // the victim
    engine::Handle<engine::Transform> _transform;
    engine::Handle<engine::GameObject> Hand;  // the headshot mark
    engine::Handle<engine::ui::Image> KillIocn;
    std::vector<engine::ui::SpriteRef> UpKillIocn;  // multi-kill icons by streak count

    void OnEnable() override;
    // Fields: "WeaponUpImage", "Text_0", "Text_1", "Hand", "KillIocn" (paths), "UpKillIocn"
    // (picture names, index = streak count).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::Task Life();
    void Place();
};

// The thrown grenade (the P_Model of a grenade weapon).
class Grenade final : public engine::ComponentT<Grenade> {
  public:
    enum class Grenadetype : std::uint8_t { Grenade = 0, Flashbang = 1, Smoke = 2 };

    Grenadetype Type = Grenadetype::Grenade;
    engine::Handle<engine::GameObject> ShotPlayer;
    engine::ui::SpriteRef GrenadeSpr;
    float GrenadeBooTime = 2.0f;
    engine::Handle<engine::SphereCollider> Range;
    engine::Handle<engine::GameObject> KillRecordItme;
    engine::Handle<engine::GameObject> GrenadeFX;
    engine::Handle<engine::GameObject> KillDisplayItme;
    std::vector<engine::ui::SpriteRef> KillDisplaySpr;
    engine::Handle<engine::GameObject> SmokeFX;
    engine::audio::ClipPtr FlashSound;
    bool isStrat = false;
    float GrenadeTime = 0.0f;
    engine::Handle<engine::Transform> KillRecordContent;
    engine::Handle<engine::Transform> KillDisplayContent;
    engine::Handle<engine::GameObject> FlashbangFX;

    // Fields: "Type" ("Grenade", "Flashbang", "Smoke"), "GrenadeBooTime", "Range" and "SmokeFX"
    // (paths), "KillRecordItme", "GrenadeFX", "KillDisplayItme" (pool template names),
    // "KillDisplaySpr" (picture names), "FlashSound" (a sound name).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// A dropped main or minor weapon that a soldier without one takes by touching it.
class WeaponQV final : public engine::ComponentT<WeaponQV> {
  public:
    std::uint8_t WeaponType = 1;
    std::string WeaponName;
    std::int32_t MainAmmo = 0;
    std::int32_t MinorAmmo = 0;
    bool isStart = false;

    // Fields: "WeaponType" (1 main, 2 minor), "WeaponName".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace combat
