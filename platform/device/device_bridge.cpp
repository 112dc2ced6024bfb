/*
 * Device() checks the replacement on every call, so SetDevice takes effect at once, even after
 * earlier calls.
 */
#include "platform/device/device_bridge.h"

#include "platform/device/desktop_device.h"

namespace platform {

namespace {
DeviceBridge* replacement = nullptr;
}

DeviceBridge& Device() {
    return replacement != nullptr ? *replacement : Desktop();
}

void SetDevice(DeviceBridge* device) {
    replacement = device;
}

}  // namespace platform
