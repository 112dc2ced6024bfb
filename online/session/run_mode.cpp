/*
 * Holds the run mode and the hooks for the whole process; a mode set through SetDevelopmentRun
 * outranks the setting, which is otherwise read on every call.
 */
#include "online/session/run_mode.h"

#include <optional>

#include "engine/config/settings.h"
#include "online/session/hooks.h"

namespace online {

namespace {
std::optional<bool> developmentRun;
}

bool IsDevelopmentRun() {
    if (developmentRun) return *developmentRun;
    return engine::config::Current().GetBool("server.development", false);
}

void SetDevelopmentRun(bool on) {
    developmentRun = on;
}

SessionHooks& Hooks() {
    static SessionHooks hooks;
    return hooks;
}

}  // namespace online
