/*
 * Prepares what the in-match interface needs and checks its object tree against the table of paths
 * the game looks up. RegisterHudResource does the set-up and hands CheckHudTree to the resource
 * system as the check for "UI". The check finds each path, then uses the Needs table to turn the
 * path's bit mask into component tests. It gathers all problems in one pass instead of stopping at
 * the first.
 */
#include "match/hud/hud_resource.h"

#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "match/hud/hud_animation.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_paths.h"
#include "match/hud/hud_pictures.h"

namespace hud {

namespace {

using engine::GameObject;

// Ties one bit of a path's needs mask to the component's name for messages and the test for its
// presence.
struct Need {
    uint32_t bit;
    const char* what;
    std::function<bool(const GameObject*)> has;
};

template <class T>
bool Has(const GameObject* go) {
    return go->GetComponent<T>() != nullptr;
}

// Built on the first call and shared afterwards. A bit without a row here is never tested, so a
// new need bit must also get a row.
const std::vector<Need>& Needs() {
    static const std::vector<Need> needs = {
        {need::kRect, "RectTransform", Has<engine::ui::RectTransform>},
        {need::kText, "Text", Has<engine::ui::Text>},
        {need::kImage, "Image", Has<engine::ui::Image>},
        {need::kButton, "Button", Has<engine::ui::Button>},
        {need::kTouchButton, "TouchButton", Has<engine::touch::TouchButton>},
        {need::kToggle, "Toggle", Has<engine::ui::Toggle>},
        {need::kSlider, "Slider", Has<engine::ui::Slider>},
        {need::kDropdown, "Dropdown", Has<engine::ui::Dropdown>},
        {need::kInputField, "InputField", Has<engine::ui::InputField>},
        {need::kJoystick, "Joystick", Has<engine::touch::Joystick>},
        {need::kTouchPad, "TouchPad", Has<engine::touch::TouchPad>},
        {need::kAnimator, "Animator", Has<engine::anim::Animator>},
        {need::kCanvasGroup, "CanvasGroup", Has<engine::ui::CanvasGroup>},
    };
    return needs;
}

}  // namespace

void CheckHudTree(GameObject* ui, std::vector<engine::LoadError>& problems) {
    // With a null tree the name falls back to "UI" and every path in the table is reported
    // missing.
    const std::string root = ui ? ui->name() : "UI";
    for (const HudPath& p : AllHudPaths()) {
        const std::string path = root + "/" + std::string(p.path);
        // The lookup is relative to the root, while the path in the messages has the root's name
        // in front.
        engine::Transform* found = ui ? ui->transform()->Find(p.path) : nullptr;
        if (!found) {
            problems.push_back({"", path, "", "missing (the game looks it up)"});
            // There is no object whose components could be tested, so a missing path gives just
            // this one problem.
            continue;
        }
        // Each absent component is its own problem: a path needing an Image and a Button on a bare
        // object adds two. A mask of 0 only requires the path to exist.
        for (const Need& n : Needs())
            if ((p.needs & n.bit) && !n.has(found->gameObject()))
                problems.push_back({"", path, "", std::string("needs a ") + n.what + " (the game reads it)"});
    }
}

void RegisterHudResource() {
    RegisterHudComponents();
    auto& animations = engine::anim::AnimationLibrary::Get();
    animations.AddController(SelectStripController());
    animations.AddController(HealthFlashController());
    UseHudPictures();
    // The flag limits the check's registration to the first call; the steps above run on every
    // call.
    static bool checked = false;
    if (!checked) engine::Resources::RegisterCheck("UI", CheckHudTree);
    checked = true;
}

}  // namespace hud
