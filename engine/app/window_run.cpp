#include "engine/app/app.h"
#include "engine/core/log.h"

namespace engine::app {

// Until the window exists every run is headless.
bool RunWindowed(const Options& options, long frameLimit, std::string& error) {
    (void)options;
    (void)frameLimit;
    error = "this build has no window support; use --headless";
    return false;
}

}  // namespace engine::app
