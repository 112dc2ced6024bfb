#pragma once
// Registers every engine system and game component the executable uses.
#include "engine/app/app.h"

namespace skirmish {

// Component types, scene sources and resources: before any scene loads.
void InstallGame(const engine::app::Options& options);

}  // namespace skirmish
