#pragma once
// The in-match interface "UI" and the announcement banner "HelpText" are content files
// (content/ui/UI.json, content/ui/HelpText.json; the format is in content/ui/README.md):
//
//   hud::RegisterHudResource();                 // once, before the match scene starts
//   GameObject* ui = engine::Instantiate("UI"); // GameStay names the copy "UI" and tags it "UI"
//
// Loading "UI" checks the tree against the path table of hud_paths.h: a path that is missing, or
// an object without the widget its reader expects, is a load error naming the file and the path.
// Components that other parts of the game own are attached by their registered names and marked
// optional in the file; a panel whose component is not there starts hidden instead of waiting for
// it to hide the panel.
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"

namespace hud {

// Registers the HUD's components, its animator controllers ("HudSelectStrip", "HudHealthFlash"),
// its own pictures and the load check of "UI". Safe to call again.
void RegisterHudResource();

// Adds a problem for every path of the table that `ui` lacks or that lacks what its reader needs.
void CheckHudTree(engine::GameObject* ui, std::vector<engine::LoadError>& problems);

}  // namespace hud
