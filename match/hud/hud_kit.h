#pragma once
// The small toolkit the HUD builder lays its tree out with: rectangles on a 1920 x 1080 reference,
// pictures from the art library, labels, buttons, toggles, sliders, drop-downs and input fields in
// one look, and the components of other parts of the game, attached by their registered names.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_event.h"

namespace hud {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

inline constexpr Vector2 kReference{1920.0f, 1080.0f};

// Anchor points of the screen (and of any parent rectangle).
namespace at {
inline constexpr Vector2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};
inline constexpr Vector2 kLeft{0, 0.5f}, kCentre{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vector2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1};
}  // namespace at

// One palette for the whole interface.
namespace colour {
inline constexpr Color kPanel{0.05f, 0.07f, 0.10f, 0.78f};
inline constexpr Color kModal{0.06f, 0.08f, 0.11f, 1.0f};  // panels of menus, over a shade
inline constexpr Color kPanelSoft{0.05f, 0.07f, 0.10f, 0.45f};
inline constexpr Color kPanelRow{1.0f, 1.0f, 1.0f, 0.05f};
inline constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
inline constexpr Color kButton{0.17f, 0.21f, 0.28f, 0.95f};
inline constexpr Color kPrimary{0.11f, 0.47f, 0.90f, 0.97f};
inline constexpr Color kDanger{0.74f, 0.20f, 0.18f, 0.97f};
inline constexpr Color kAccent{1.0f, 0.78f, 0.25f, 1.0f};    // gold: titles, selection
inline constexpr Color kFriend{0.318f, 0.576f, 1.0f, 1.0f};  // (81, 147, 255)
inline constexpr Color kEnemy{1.0f, 0.36f, 0.28f, 1.0f};
inline constexpr Color kCream{1.0f, 0.992f, 0.745f, 1.0f};  // (255, 253, 190)
inline constexpr Color kText{0.94f, 0.96f, 1.0f, 1.0f};
inline constexpr Color kTextDim{0.68f, 0.73f, 0.80f, 1.0f};
inline constexpr Color kHealth{55 / 255.0f, 167 / 255.0f, 92 / 255.0f, 1.0f};
inline constexpr Color kCrosshair{0.0f, 1.0f, 0.0f, 122 / 255.0f};
inline constexpr Color kInvisible{1.0f, 1.0f, 1.0f, 0.0f};  // catches touches, draws nothing
}  // namespace colour

// A picture by its art-library name, shared through the sprite library so that code comparing
// sprites (the melee-style button) sees the same one. Null when the art has no such picture.
engine::ui::SpriteRef Sprite(std::string_view name);

class HudKit {
  public:
    explicit HudKit(engine::Scene& scene) : scene_(scene), ctx_(scene) {}

    engine::Scene& scene() const { return scene_; }
    engine::SceneLoadContext& context() { return ctx_; }

    // A rectangle anchored at one point of its parent, `pos` from that point to its pivot.
    GameObject* Node(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos, Vector2 size,
                     Vector2 pivot = at::kCentre);
    // A rectangle that fills its parent, inset by `inset` on every side.
    GameObject* Fill(GameObject* parent, std::string_view name, float inset = 0.0f);

    // Widgets on an existing object.
    engine::ui::Image* Picture(GameObject* go, std::string_view sprite, Color tint = Color::white(),
                               bool raycast = false);
    engine::ui::Image* Panel(GameObject* go, Color c, bool raycast = false);
    // A panel with rounded corners (the art's light 9-slice, tinted).
    engine::ui::Image* Rounded(GameObject* go, Color c, bool raycast = false);
    engine::ui::Text* Label(GameObject* go, std::string_view text, int size, Color c,
                            engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter);

    // A rectangle holding a label.
    GameObject* TextNode(GameObject* parent, std::string_view name, std::string_view text, int size, Color c,
                         engine::ui::TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box,
                         Vector2 pivot = at::kCentre);
    // A flat button with a centred caption in a child "Text".
    engine::ui::Button* CaptionButton(GameObject* parent, std::string_view name, std::string_view caption,
                                      Vector2 anchor, Vector2 pos, Vector2 size, Color face = colour::kButton,
                                      int fontSize = 32);
    // A toggle: a box with a check mark and a label to its right.
    engine::ui::Toggle* MakeToggle(GameObject* parent, std::string_view name, std::string_view label,
                                   Vector2 anchor, Vector2 pos, float width, bool on, int fontSize = 28);
    // A horizontal slider with a track, a fill and a handle.
    engine::ui::Slider* MakeSlider(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos,
                                   Vector2 size, float min, float max, float value);
    engine::ui::Dropdown* MakeDropdown(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos,
                                       Vector2 size, const std::vector<std::string>& options);
    engine::ui::InputField* MakeInputField(GameObject* parent, std::string_view name,
                                           std::string_view placeholder, Vector2 anchor, Vector2 pos,
                                           Vector2 size);

    // The path of an object from the root of the tree ("UI/EcsUI/设定"), as other files name it.
    static std::string PathOf(const GameObject* go);
    // A call of a registered method on a component of `target`, run by a widget event.
    static engine::ui::PersistentCall Call(GameObject* target, std::string_view component,
                                           std::string_view method);

    // Attaches a component of another part of the game by its registered name, with fields read
    // once the whole tree exists. Returns false (and attaches nothing) when the type is unknown.
    bool Attach(GameObject* go, std::string_view type, nlohmann::json fields = nlohmann::json::object());
    // Reads the fields of every attached component. The tree's root must be registered first.
    void Finish(GameObject* root);

  private:
    engine::Scene& scene_;
    engine::SceneLoadContext ctx_;
    struct Pending {
        engine::Handle<engine::Component> component;
        nlohmann::json fields;
    };
    std::vector<Pending> pending_;
};

}  // namespace hud
