#pragma once
// The touch-layout editor as the match needs it, until the settings code exists: the match runs
// its set-up on the HUD panel "UserTouchPanel"; it publishes the instance and changes nothing.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace settings {

class UserTouchManager final : public engine::ComponentT<UserTouchManager> {
  public:
    static inline engine::Handle<UserTouchManager> _this;

    void Awake() override { Setup(); }
    void OnDestroy() override {
        if (_this.get() == this) _this.reset();
    }

    // The creation step: publish the instance, then apply the stored layout.
    void Setup() {
        _this = this;
        InitTouch();
    }
    // Applies the stored layout records to the controls (nothing to apply yet).
    void InitTouch() {}
};

}  // namespace settings
