#pragma once
// Small components of the HUD itself: one-shot effects that replay whenever their object is
// switched on (flash white-out, damage arrow, kill bursts), rows that stack their children (kill
// feed, kill-count row), buttons that repeat while held (layout editor), a guard that puts an
// animated child back at rest when its animator is switched off (health-bar flash), and the
// frame-rate label.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_event.h"

namespace hud {

// On every enable: holds the start values for `delay` seconds, then moves scale and opacity to the
// end values over `duration` seconds (unscaled time); optionally switches its object off at the end.
class HudEffect final : public engine::ComponentT<HudEffect> {
  public:
    float delay = 0.0f;
    float duration = 0.5f;
    engine::Vector3 fromScale = engine::Vector3::one();
    engine::Vector3 toScale = engine::Vector3::one();
    float fromAlpha = 1.0f;
    float toAlpha = 1.0f;
    bool hideAtEnd = false;

    void OnEnable() override;
    void Update() override;
    // Seconds since the effect last started.
    float elapsed() const { return time_; }
    // Fields: "delay", "duration", "fromScale", "toScale", "fromAlpha", "toAlpha", "hideAtEnd".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

  private:
    void Apply();
    float time_ = 0.0f;
    bool done_ = false;
};

// Places its active children one after another every frame, in child order: downward from the
// top (vertical) or rightward (horizontal), `spacing` apart. `cross` places them across the run
// (0 left or bottom, 1 right or top); `centre` centres a horizontal run.
class HudStack final : public engine::ComponentT<HudStack> {
  public:
    bool vertical = true;
    float spacing = 6.0f;
    float cross = 0.5f;
    bool centre = false;

    void LateUpdate() override;
    // Lays the children out now.
    void Arrange();
    // Fields: "vertical", "spacing", "cross", "centre".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

// Runs its calls every frame while the button on its object is held down.
class HudHoldRepeat final : public engine::ComponentT<HudHoldRepeat> {
  public:
    std::vector<engine::ui::PersistentCall> whileHeld;

    void Update() override;
    // Fields: "whileHeld" (a list of calls, as widget events take them).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// Remembers the scale of its object's direct children and writes it back once whenever the
// animator on the object is off, so a blink stopped half way does not stay on screen.
class HudAnimatorRest final : public engine::ComponentT<HudAnimatorRest> {
  public:
    void Awake() override;
    void LateUpdate() override;

  private:
    std::vector<engine::Vector3> rest_;
    bool atRest_ = false;
};

// Shows the frame rate in the text on its object, twice a second.
class HudFpsLabel final : public engine::ComponentT<HudFpsLabel> {
  public:
    void Update() override;

  private:
    float elapsed_ = 0.0f;
    int frames_ = 0;
};

// Registers the components above by name (scene files and clones use them). Safe to call again.
void RegisterHudComponents();

}  // namespace hud
