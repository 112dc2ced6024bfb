#pragma once
// The device bridge of the desktop build.
//
// - ShowToast writes the text to the log and queues it for the renderer, which
//   draws ActiveToasts() over the scene; Tick(dt) ages them (about 2 s each).
// - GetIMEI gives 15 decimal digits that stand for this installation: a salted
//   SHA-256 of the machine id, or, without one, a random number kept in the file
//   "device-id" of the data folder. The machine id itself never leaves.
// - SetVibrator runs the rumble handler (a gamepad rumble, set by the input layer).
// - OpenQQ/OpenWX open the configured addresses with the desktop's opener,
//   started without a shell and without waiting for it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device_bridge.h"

namespace platform {

struct DesktopDeviceOptions {
    // Read in order; the first that holds an id is used.
    std::vector<std::filesystem::path> machineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    // Where "device-id" is kept when there is no machine id; empty: config::DataDir().
    std::filesystem::path dataDir;
    std::string idSalt;
    std::string qqAddress;
    std::string wxAddress;
    // The program and leading arguments that open an address (the address is appended).
    std::vector<std::string> opener = {"xdg-open"};

    // Salt and addresses from the current settings.
    static DesktopDeviceOptions FromSettings();
};

struct Toast {
    std::string text;
    float remaining = 0.0f;  // seconds left on screen
    std::chrono::system_clock::time_point shownAt;
};

class DesktopDevice : public DeviceBridge {
  public:
    static constexpr float kToastSeconds = 2.0f;
    // Toasts beyond this many push the oldest out (nothing ticks them in some headless runs).
    static constexpr size_t kMaxToasts = 8;

    explicit DesktopDevice(DesktopDeviceOptions options);

    void ShowToast(const std::string& text) override;
    std::string GetIMEI() override;
    void SetVibrator() override;
    void OpenQQ() override;
    void OpenWX() override;

    void Tick(float dt);
    const std::vector<Toast>& ActiveToasts() const { return toasts_; }

    void SetRumbleHandler(std::function<void()> handler) { rumble_ = std::move(handler); }

    // Starts the opener on `address`; false (logged) when it could not be started.
    bool OpenAddress(const std::string& address) override;

  private:
    std::optional<std::string> IdFromMachineId() const;
    std::string IdFromDataFile() const;

    DesktopDeviceOptions options_;
    std::vector<Toast> toasts_;
    std::function<void()> rumble_;
    std::optional<std::string> imei_;
};

// The desktop bridge that Device() returns unless SetDevice replaced it.
// Made from the current settings on first use.
DesktopDevice& Desktop();
// Shortcut for Desktop().SetRumbleHandler.
void SetRumbleHandler(std::function<void()> handler);

// Starts argv[0] (looked up in PATH) with the given arguments in its own session,
// without a shell, and returns without waiting for it to end. False, with the
// reason in `error`, when it could not be started.
bool LaunchDetached(const std::vector<std::string>& argv, std::string& error);

}  // namespace platform
