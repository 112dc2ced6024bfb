#pragma once
// Key hints on the touch controls: while a keyboard is in use (a key was pressed since the last
// touch) every touch button below this object shows its first key in a corner, and the movement
// joystick its four keys; a touch hides them again. The hint labels are made when the object
// starts, from the binding table.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"

namespace settings {

class KeyHints final : public engine::ComponentT<KeyHints> {
  public:
    int fontSize = 20;
    engine::Color colour{1.0f, 0.85f, 0.3f, 0.95f};

    void Start() override;
    void Update() override;

    bool shown() const { return shown_; }
    const std::vector<engine::Handle<engine::GameObject>>& labels() const { return labels_; }

    // Fields: "fontSize", "colour".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

  private:
    void AddLabel(engine::GameObject* control, const std::string& text);
    void SetShown(bool shown);
    std::vector<engine::Handle<engine::GameObject>> labels_;
    bool shown_ = false;
};

}  // namespace settings
