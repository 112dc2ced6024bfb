#pragma once
// The kill-feed row, a component of a pooled template. The thrown grenade and the dropped-weapon
// pickup, the other pooled components, live with the weapon frame (combat/thrown).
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
    // Lays the weapon picture and the icons out by the widths of the names, measured from the
    // row's middle.
    void Place();

  private:
    engine::Task Life();
};

}  // namespace combat
