#pragma once
// What a screen says: the texts of the active text widgets under active canvases, by object path,
// for every loaded scene. The run report carries it as "screenTexts":
//   { "Start": [ { "path": "UI/ServerState", "text": "加载中" }, ... ], "DontDestroyOnLoad": [...] }
#include <nlohmann/json.hpp>

namespace engine::app {

nlohmann::json ScreenTexts();

}  // namespace engine::app
