#pragma once
// Full screen is remembered: every switch of the window (Alt+Enter) is stored in the record
// "FullScreen" ("True" / "False"), and the next start opens the window the way it was left.
#include <string_view>

namespace settings {

inline constexpr std::string_view kFullScreenRecord = "FullScreen";

// Whether the last run ended in full screen (false when it never switched).
bool StoredFullScreen();
// Adds the engine system that stores every switch.
void InstallFullScreenMemory();

}  // namespace settings
