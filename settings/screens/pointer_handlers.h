#pragma once
// Pointer handlers of buttons: a sound on enter and on click, and whether the pointer is over the
// control (the loadout bags read it to know which bag the pointer is over).
#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace settings {

class ButtonSound final : public engine::ComponentT<ButtonSound>, public engine::ui::PointerReceiver {
  public:
    engine::audio::ClipPtr Sound_0, Sound_1;

    unsigned PointerEventMask() const override {
        return engine::ui::kPointerEnter | engine::ui::kPointerClick;
    }
    void OnPointerEnter(const engine::PointerEventData& e) override;
    void OnPointerClick(const engine::PointerEventData& e) override;

    // Fields: "Sound_0", "Sound_1" (clip names).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

class ButtonInput final : public engine::ComponentT<ButtonInput> {
  public:
    bool isEnter = false;

    void OnPointerEnter(const engine::PointerEventData& e) override;
    void OnPointerExit(const engine::PointerEventData& e) override;
    void OnDisable() override;
};

}  // namespace settings
