#pragma once
// The areas of the in-match interface, each built under the root "UI" in draw order by BuildHud.
#include "match/hud/hud_kit.h"

namespace hud {

// Scope overlay, layout editor backdrop, damage arrow (under everything else).
void BuildUnderlays(HudKit& kit, GameObject* ui);
// Minimap, score and clock, bomb-mode rows, kill-count row, kill feed, watermark, frame rate.
void BuildMatchInfo(HudKit& kit, GameObject* ui);
// Crosshair, name tag, kill icons.
void BuildCombatCentre(HudKit& kit, GameObject* ui);
// Health and portrait, weapon strip, weapon name and ammunition.
void BuildSoldierStatus(HudKit& kit, GameObject* ui);
// The touch-control layer "Android" and the bag button.
void BuildTouchControls(HudKit& kit, GameObject* ui);
// Death screen, result banners, flashbang white-out.
void BuildMatchOverlays(HudKit& kit, GameObject* ui);
// Debug button with its assist panel, the unlock dialog and the in-match notice.
void BuildAssist(HudKit& kit, GameObject* ui);
// Bag panel.
void BuildBagPanel(HudKit& kit, GameObject* ui);
// In-match menu and options panel.
void BuildMenus(HudKit& kit, GameObject* ui);
// Touch-layout editor.
void BuildTouchEditor(HudKit& kit, GameObject* ui);

// A button look for choices: dim while it can be pressed, bright once it is the chosen one (the
// options mark the chosen button by making it not interactable).
void MakeChoiceLook(engine::ui::Button* button);

}  // namespace hud
