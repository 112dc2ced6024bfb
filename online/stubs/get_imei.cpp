/*
 * Reads the device identifier into a static string and keeps one instance reachable across scene
 * loads.
 */
#include "online/stubs/get_imei.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "platform/device/device_bridge.h"

namespace online {

void GetIMEI::Awake() {
    _this = this;
    ThisIMEI = platform::Device().GetIMEI();
}

// Clears the handle only for the published instance, so destroying an older one leaves its
// successor reachable.
void GetIMEI::OnDestroy() {
    if (_this.get() == this) _this.reset();
}

GetIMEI& GetIMEI::Ensure() {
    if (GetIMEI* g = _this.get()) return *g;
    engine::GameObject* go = engine::ActiveScene().CreateGameObject("GetIMEI");
    engine::DontDestroyOnLoad(go);
    return *go->AddComponent<GetIMEI>();
}

}  // namespace online
