#include "match/hud/hud_builder.h"

#include <nlohmann/json.hpp>

#include "engine/core/serialize.h"
#include "engine/ui/canvas.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_parts.h"

namespace hud {

namespace {

// Builds under an inactive holder, so that no component wakes before the whole tree and every
// attached component's fields are in place; then moves the root to `parent` (which wakes it).
template <class Build>
GameObject* BuildDetached(engine::Scene& scene, engine::Transform* parent, Build build) {
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    HudKit kit(scene);
    GameObject* root = build(kit, holder);
    kit.Finish(root);
    root->transform()->SetParent(parent, false);
    scene.DestroyImmediate(holder);
    return root;
}

}  // namespace

void MakeChoiceLook(engine::ui::Button* button) {
    button->colors.normalColor = {0.55f, 0.60f, 0.68f, 1.0f};
    button->colors.highlightedColor = {0.70f, 0.75f, 0.82f, 1.0f};
    button->colors.pressedColor = {0.85f, 0.88f, 0.92f, 1.0f};
    button->colors.selectedColor = button->colors.normalColor;
    button->colors.disabledColor = Color::white();
}

GameObject* BuildHud(engine::Scene& scene, engine::Transform* parent) {
    return BuildDetached(scene, parent, [](HudKit& kit, GameObject* holder) {
        GameObject* ui = kit.Fill(holder, "UI");
        ui->set_tag("UI");
        ui->AddComponent<engine::ui::Canvas>();
        auto* scaler = ui->AddComponent<engine::ui::CanvasScaler>();
        scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = kReference;
        scaler->screenMatchMode = engine::ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->matchWidthOrHeight = 0.5f;
        // Children draw in order: what comes later lies on top and takes touches first.
        BuildUnderlays(kit, ui);
        BuildMatchInfo(kit, ui);
        BuildCombatCentre(kit, ui);
        BuildSoldierStatus(kit, ui);
        BuildTouchControls(kit, ui);
        BuildMatchOverlays(kit, ui);
        BuildBagPanel(kit, ui);
        BuildMenus(kit, ui);
        BuildAssist(kit, ui);
        BuildTouchEditor(kit, ui);
        return ui;
    });
}

GameObject* BuildHelpText(engine::Scene& scene, engine::Transform* parent) {
    return BuildDetached(scene, parent, [](HudKit& kit, GameObject* holder) {
        GameObject* banner = kit.Node(holder, "HelpText", at::kCentre, {0, 0}, {1600, 56});
        auto* text = kit.Label(banner, "", 34, colour::kText);
        text->richText = true;
        // Shown by whoever fills it in; the timed removal counts from then.
        banner->InitActiveSelf(false);
        kit.Attach(banner, "Destroy", {{"Time", 5.0f}, {"isPool", false}});
        return banner;
    });
}

void RegisterHudResource() {
    RegisterHudComponents();
    engine::Resources::RegisterBuilder(
        "UI", [](engine::Scene& scene, engine::Transform* parent) { return BuildHud(scene, parent); });
    engine::Resources::RegisterBuilder("HelpText", [](engine::Scene& scene, engine::Transform* parent) {
        return BuildHelpText(scene, parent);
    });
}

}  // namespace hud
