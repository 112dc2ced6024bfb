#pragma once
// Small scene chores: a panel shown and hidden by buttons, a picture loaded from the application's
// files, and a scene change after a while.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/image.h"
#include "engine/core/object.h"

namespace settings {

class ShowHidPanel final : public engine::ComponentT<ShowHidPanel> {
  public:
    engine::Handle<engine::GameObject> MainPanel;

    void Show();
    void Hid();

    // Field: "MainPanel" (path).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// The picture `Path` of the read-only asset folder (the content folder) in the image widget of the
// same object. A missing or unreadable file leaves the widget as it was.
class UserGameImage final : public engine::ComponentT<UserGameImage> {
  public:
    std::string Path;
    std::string path;

    void Start() override;

    // Field: "Path".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

class ToScene final : public engine::ComponentT<ToScene> {
  public:
    float time = 0.0f;
    std::string sceneName;

    void Start() override;
    // The delayed call: loads `sceneName`.
    void s();

    // Fields: "time", "sceneName".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace settings
