#pragma once
// The settings' part of the run report: every option record as stored, what the user's soldier
// and weapon logic hold now, the screen (quality level, interface reference size, resolution, the
// weapon camera's image effects), which menus are shown, the assist mark, and the place, scale
// and opacity of every editable touch control.
#include <nlohmann/json_fwd.hpp>

namespace settings {

void WriteReport(nlohmann::json& report);
// Adds WriteReport to the run report (once).
void AddReport();

}  // namespace settings
