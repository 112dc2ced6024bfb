#pragma once
// What the game asks of the device itself: toasts, the device identifier,
// vibration and opening the two chat applications. The game checks no result
// except the identifier's length, and a failing call never stops the game.
#include <string>

namespace platform {

class DeviceBridge {
  public:
    virtual ~DeviceBridge() = default;
    // Shows `text` briefly over whatever is on screen; returns at once.
    virtual void ShowToast(const std::string& text) = 0;
    // This device's identifier: the same text on every call and every run.
    virtual std::string GetIMEI() = 0;
    // One short vibration.
    virtual void SetVibrator() = 0;
    virtual void OpenQQ() = 0;
    virtual void OpenWX() = 0;
    // Opens a web address in the system browser; false when no browser could be started.
    virtual bool OpenAddress(const std::string& /*address*/) { return false; }
};

// The bridge of the running platform (the desktop one on Linux).
DeviceBridge& Device();
// Puts another bridge in its place (tests); nullptr goes back to the platform's own.
// The caller keeps ownership and keeps it alive while it is set.
void SetDevice(DeviceBridge* device);

}  // namespace platform
