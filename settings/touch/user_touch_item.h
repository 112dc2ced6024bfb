#pragma once
// An editable touch control: its default placement (`data`: anchored x, anchored y, scale,
// opacity) and the tap that selects it in the layout editor. While the editor is shown a finger
// or the mouse can also drag the selected control.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace settings {

class UserTouchItem final : public engine::ComponentT<UserTouchItem>, public engine::ui::PointerReceiver {
  public:
    std::string data = "0,0,0,0";

    unsigned PointerEventMask() const override { return engine::ui::kPointerDown | engine::ui::kDrag; }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;

    // Field: "data".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace settings
