/*
 * Concurrent first callers wait for a single ENet start and share its result.
 */
#include "engine/net/enet_init.h"

#include <enet/enet.h>

#include <cstdlib>
#include <mutex>

namespace engine::net {

bool EnsureEnet() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // A failure sticks: later calls return false without retrying.
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
    });
    return ok;
}

}  // namespace engine::net
