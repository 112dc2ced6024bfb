#include "app/install.h"

#include "engine/core/engine.h"

namespace skirmish {

void InstallGame(const engine::app::Options& /*options*/) {}

void SetupRun(const engine::app::Options& /*options*/) {}

}  // namespace skirmish
