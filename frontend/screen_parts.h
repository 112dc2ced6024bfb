#pragma once
// Small components of the front end's screens: a row of choice buttons that marks the chosen
// one, a grid that places the active entries of a list, and the turntable the soldier model
// preview stands on.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/input/keycode.h"

namespace frontend {

// The child buttons of its object form one choice: the chosen one is not interactable (shown
// lit by the "choice" style), the others are. `chosen` is the index it starts with.
class ChoiceRow final : public engine::ComponentT<ChoiceRow> {
  public:
    int chosen = 0;
    void Start() override;
    void Choose(int index);
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

// Places the active children in rows of `columns` cells from the top left, and makes its own
// height fit them (the content of a scroll view).
class GridArrange final : public engine::ComponentT<GridArrange> {
  public:
    int columns = 4;
    float cellWidth = 200, cellHeight = 200, spacing = 12, padding = 12;
    void LateUpdate() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

// Turns its object about the vertical axis.
class ModelTurntable final : public engine::ComponentT<ModelTurntable> {
  public:
    float degreesPerSecond = 30.0f;
    void Update() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace frontend

namespace frontend {

// Makes its screen (a template of content/ui) when the scene starts, so that the screen's file
// is read with its palette and styles and checked like every template.
class ScreenSpawner final : public engine::ComponentT<ScreenSpawner> {
  public:
    std::string screen;
    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace frontend

namespace frontend {

// Presses the button on its object when one of `keys` goes down, while the button can be pressed
// and none of the `unless` objects (dialogs over it) is shown. Not in the frame it appeared in,
// so one key press does not go through a button and the one it opens.
class ButtonKey final : public engine::ComponentT<ButtonKey> {
  public:
    std::vector<engine::input::KeyCode> keys;
    std::vector<engine::Handle<engine::GameObject>> unless;
    void OnEnable() override;
    void Update() override;
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    long shownFrame_ = -1;
};

}  // namespace frontend
