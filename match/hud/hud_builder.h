#pragma once
// The in-match interface "UI" and the announcement banner "HelpText", as resources.
//
//   hud::RegisterHudResource();                 // once, before the match scene starts
//   GameObject* ui = engine::Instantiate("UI"); // GameStay names the copy "UI" and tags it "UI"
//
// The tree holds every object path of hud_paths.h with the widget its reader expects, laid out on a
// 1920 x 1080 reference (canvas scaler matching width and height by half). Components that other
// parts of the game own are attached by their registered names when those are known at build time:
//   BPUpMuber       BlastUpNumber     UIList01, UIList02 (9 image paths, slot 0 unused), GRSpr, BLSpr, UINo
//   UserTouchPanel  UserTouchManager  MoveSpeed, Touchs, TouchsAlps, SelectUI, background, sliderSize,
//                                     sliderSpeed, sliderAlp, UITouchs, LockPanel
//   each of the 13 editable controls  UserTouchItem  data ("x,y,scale,alpha": its default placement)
//   BagUI/BAG n Button  ButtonInput
//   HelpInGame      HelpInGame
//   ETCButtwnew     ETCButtwnew       HelpText (the decline button's caption)
//   EcsUI/辅助口令  OPcons
// Object fields are paths from the tree's root ("UI/..."), pictures are sprite names. Panels whose
// component is not registered start hidden instead of waiting for it to hide them. Buttons that the
// scene itself wires call those components' methods by name (CloseHelp, On_Yes, On_No, oBStart,
// OpenPanel, Move_Up, Move_Down, Move_Left, Move_Rigth, SetSize, SetAlp, ResAll, Save).
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace hud {

// Registers the builders of "UI" and "HelpText" and the HUD's own components. Safe to call again.
void RegisterHudResource();

// Builds the in-match interface (root "UI") under `parent`, or as a root of the scene when null.
engine::GameObject* BuildHud(engine::Scene& scene, engine::Transform* parent);
// Builds the announcement banner (root "HelpText"): a hidden text that a timed removal takes away
// once it is shown.
engine::GameObject* BuildHelpText(engine::Scene& scene, engine::Transform* parent);

}  // namespace hud
